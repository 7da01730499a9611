#pragma once
// Reads a "shop_categories" row (name, tag, is_equip_unique) into a ShopCategory.
#include "data/DataParser.h"

class ShopCategoryParser : public DataParser {
public:
    stage::Ref* parse(SQLite::Statement& statement) override;
};
