#pragma once
// What the player owns of one kind of thing: a row of the table "shop_items",
// identified by its tag. The six wallet tags mirror the player record's wallet.
#include <string>

#include "data/SqlQuery.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"

inline constexpr const char* SHOP_ITEM_MOX_LIFE = "mox_life";
inline constexpr const char* SHOP_ITEM_MOX_ICE_CREAM = "mox_ice_cream";
inline constexpr const char* SHOP_ITEM_MOX_COIN = "mox_coin";
inline constexpr const char* SHOP_ITEM_MOX_GEM = "mox_gem";
inline constexpr const char* SHOP_ITEM_MOX_MAGNET = "mox_magnet";
inline constexpr const char* SHOP_ITEM_MOX_X2SCORE = "mox_x2score";

class ShopItem : public stage::Ref {
public:
    static constexpr const char* TABLE_NAME = "shop_items";
    static constexpr int COLUMN_COUNT = 6;

    // The item of that tag, read from its row; a new tag gets a row now (empty
    // name and category, quantity 0, both flags false).
    static ShopItem* create(const std::string& tag);
    // Every stored item / the items of one category; false (and an empty
    // list) when the read failed.
    static bool getAllItems(stage::Vector<ShopItem*>& list);
    static bool getItemByCategoryTag(const std::string& categoryTag, stage::Vector<ShopItem*>& list);

    ShopItem() = default;
    bool init();

    const std::string& getItemTag() const { return _itemTag; }
    void setItemTag(const std::string& tag) { _itemTag = tag; }
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    const std::string& getCatTag() const { return _catTag; }
    void setCatTag(const std::string& tag) { _catTag = tag; }
    int getQuantity() const { return _quantity; }
    void setQuantity(int quantity) { _quantity = quantity; }
    bool getIsPurchased() const { return _isPurchased; }
    void setIsPurchased(bool purchased) { _isPurchased = purchased; }
    bool getIsEquipped() const { return _isEquipped; }
    void setIsEquipped(bool equipped) { _isEquipped = equipped; }

    // Reads the row of the record's tag into it, or inserts the record.
    void getOrCreateShopItem();
    // Updates the row of the tag, or inserts it when missing; whether it was written.
    bool createOrUpdateShopItem();
    bool updateShopItem();
    bool deleteShopItem();
    // {"name":…,"tag":…,"is_equipped":0|1,"is_purchased":0|1,"quantity":n}
    std::string serializeJson() const;

    static std::string getCreateTableQuery();
    static std::string getSelectAllQuery();
    static SqlQuery getSelectByTagQuery(const std::string& tag);
    static SqlQuery getSelectByCategoryTagQuery(const std::string& categoryTag);
    SqlQuery getInsertQuery() const;
    // Inserts the row only while no row holds the tag (the table has no key).
    SqlQuery getInsertIfMissingQuery() const;
    SqlQuery getUpdateQuery() const;
    SqlQuery getDeleteQuery() const;

private:
    std::string _name;
    std::string _itemTag;
    bool _isPurchased = false;
    bool _isEquipped = false;
    int _quantity = 0;
    std::string _catTag;
};
