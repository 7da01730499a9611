#pragma once
// The shop catalog's categories with their packs and items, read from
// shop.json once per process, and the lookups the purchase flows make in it.
#include <string>

#include "data/ShopCategory.h"
#include "data/ShopItemPrice.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"

class ShopConfigInfo : public stage::Ref {
public:
    static ShopConfigInfo* getInstance();
    static void destroyInstance();

    const stage::Vector<ShopCategory*>& getShopCategories() const { return _shopCategories; }
    // The first pack, over the categories and their packs in order, sold under
    // that Android product id; null when none.
    ShopItemPrice* getIAPShopItemPriceById(const std::string& productId) const;
    // The first "mox_gem" pack of the first category tagged "coin" (the one
    // that holds the gem packs); null when there is none.
    ShopItemPrice* getFirstIAPShopItemPrice() const;

private:
    ShopConfigInfo() = default;
    bool init();

    stage::Vector<ShopCategory*> _shopCategories;
};
