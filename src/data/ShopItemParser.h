#pragma once
// Reads a "shop_items" row (name, tag, is_purchased, is_equipped, quantity,
// category_tag) into a ShopItem.
#include "data/DataParser.h"

class ShopItemParser : public DataParser {
public:
    stage::Ref* parse(SQLite::Statement& statement) override;
};
