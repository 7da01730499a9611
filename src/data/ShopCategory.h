#pragma once
// A category of the shop catalog: a row of the table "shop_categories" keyed
// by its tag, carrying in memory the catalog's packs and their shop items.
#include <string>

#include "data/ShopItem.h"
#include "data/ShopItemPrice.h"
#include "data/SqlQuery.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"

class ShopCategory : public stage::Ref {
public:
    static constexpr const char* TABLE_NAME = "shop_categories";
    static constexpr int COLUMN_COUNT = 3;

    // The category of that tag, read from its row; a new tag gets a row now.
    static ShopCategory* create(const std::string& tag);
    // Every stored category; false (and an empty list) when the read failed.
    static bool getCategoryList(stage::Vector<ShopCategory*>& list);

    ShopCategory() = default;
    bool init();

    const std::string& getCategoryName() const { return _categoryName; }
    void setCategoryName(const std::string& name) { _categoryName = name; }
    const std::string& getCategoryTag() const { return _categoryTag; }
    void setCategoryTag(const std::string& tag) { _categoryTag = tag; }
    bool getIsEquipUnique() const { return _isEquipUnique; }
    void setIsEquipUnique(bool unique) { _isEquipUnique = unique; }
    const stage::Vector<ShopItem*>& getShopItems() const { return _shopItems; }
    void setShopItems(const stage::Vector<ShopItem*>& items) { _shopItems = items; }
    const stage::Vector<ShopItemPrice*>& getShopItemPrices() const { return _shopItemPrices; }
    void setShopItemPrices(const stage::Vector<ShopItemPrice*>& prices) { _shopItemPrices = prices; }
    void addShopItem(ShopItem* item) { _shopItems.pushBack(item); }
    void addShopItemPrice(ShopItemPrice* price) { _shopItemPrices.pushBack(price); }

    void getOrCreateShopCategory();
    // Updates the row of the tag, or inserts it when missing; whether it was written.
    bool createOrUpdateShopCategory();
    bool deleteShopCategory();

    static std::string getCreateTableQuery();
    static std::string getSelectAllQuery();
    static SqlQuery getSelectByTagQuery(const std::string& tag);
    SqlQuery getInsertQuery() const;
    // Inserts the row only while no row holds the tag (the table has no key).
    SqlQuery getInsertIfMissingQuery() const;
    SqlQuery getUpdateQuery() const;
    SqlQuery getDeleteQuery() const;

private:
    std::string _categoryName;
    std::string _categoryTag;
    bool _isEquipUnique = false;
    stage::Vector<ShopItem*> _shopItems;
    stage::Vector<ShopItemPrice*> _shopItemPrices;
};
