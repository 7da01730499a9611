/*
 * Persists shop items, with their purchased and equipped flags and quantities, in a table looked
 * up by tag. Creating an item loads its row or inserts one; setters then change memory alone, and
 * createOrUpdateShopItem or updateShopItem sends the whole record back. Reads of one item, one
 * category and the full table pass through the same parser, so they must all return the six
 * columns in one order.
 */
#include "data/ShopItem.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "data/DatabaseManager.h"
#include "data/ShopItemParser.h"

using namespace stage;

namespace {

const char* const COLUMN_NAME = "name";
const char* const COLUMN_TAG = "tag";
const char* const COLUMN_IS_PURCHASED = "is_purchased";
const char* const COLUMN_IS_EQUIPPED = "is_equipped";
const char* const COLUMN_QUANTITY = "quantity";
const char* const COLUMN_CATEGORY_TAG = "category_tag";

} // namespace

ShopItem* ShopItem::create(const std::string& tag)
{
    auto* record = new ShopItem();
    if (!record->init()) {
        delete record;
        return nullptr;
    }
    record->autorelease();
    // The tag comes first because the load below selects by it and, with no row found, stores it
    // in the new one.
    record->setItemTag(tag);
    record->getOrCreateShopItem();
    return record;
}

bool ShopItem::init()
{
    return true;
}

void ShopItem::getOrCreateShopItem()
{
    ShopItemParser parser;
    if (auto* stored = dynamic_cast<ShopItem*>(executeGetOneRecord(getSelectByTagQuery(_itemTag), parser))) {
        _name = stored->getName();
        _itemTag = stored->getItemTag();
        _isPurchased = stored->getIsPurchased();
        _isEquipped = stored->getIsEquipped();
        _quantity = stored->getQuantity();
        _catTag = stored->getCatTag();
        return;
    }
    // Whatever this record holds goes into the new row; the query checks for the tag itself
    // because the table has no unique key to refuse a duplicate.
    executeNonQuery(getInsertIfMissingQuery());
}

bool ShopItem::createOrUpdateShopItem()
{
    return executeUpdateOrInsert(getUpdateQuery(), getInsertQuery());
}

bool ShopItem::updateShopItem()
{
    // There is no insert to fall back on, so an item whose row is missing is not stored;
    // createOrUpdateShopItem covers that case.
    return executeNonQuery(getUpdateQuery());
}

bool ShopItem::deleteShopItem()
{
    return executeNonQuery(getDeleteQuery());
}

bool ShopItem::getAllItems(Vector<ShopItem*>& list)
{
    ShopItemParser parser;
    return executeGetMultiRecord(SqlQuery(getSelectAllQuery()), parser, list);
}

bool ShopItem::getItemByCategoryTag(const std::string& categoryTag, Vector<ShopItem*>& list)
{
    ShopItemParser parser;
    return executeGetMultiRecord(getSelectByCategoryTagQuery(categoryTag), parser, list);
}

std::string ShopItem::serializeJson() const
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("name");
    // The length is passed so that text holding a zero byte is not cut short; the writer escapes
    // quotes and backslashes itself.
    writer.String(_name.c_str(), static_cast<rapidjson::SizeType>(_name.size()));
    writer.Key("tag");
    writer.String(_itemTag.c_str(), static_cast<rapidjson::SizeType>(_itemTag.size()));
    writer.Key("is_equipped");
    // Flags go out as the numbers 0 and 1, not as JSON true and false. A purchased, unequipped
    // item with 5 left ends in "is_equipped":0,"is_purchased":1,"quantity":5}. The category is
    // left out.
    writer.Int(_isEquipped ? 1 : 0);
    writer.Key("is_purchased");
    writer.Int(_isPurchased ? 1 : 0);
    writer.Key("quantity");
    writer.Int(_quantity);
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string ShopItem::getCreateTableQuery()
{
    // SELECT * returns this order, so it must stay equal to the named list in getSelectByTagQuery.
    // An existing table keeps the columns it was created with.
    return SqlQuery::format(
        "CREATE TABLE IF NOT EXISTS %s ( %s VARCHAR(200),%s VARCHAR(200),%s INTEGER DEFAULT 0,%s INTEGER DEFAULT 0,"
        "%s INTEGER DEFAULT 0,%s VARCHAR(200));",
        TABLE_NAME, COLUMN_NAME, COLUMN_TAG, COLUMN_IS_PURCHASED, COLUMN_IS_EQUIPPED, COLUMN_QUANTITY,
        COLUMN_CATEGORY_TAG);
}

std::string ShopItem::getSelectAllQuery()
{
    return SqlQuery::format("SELECT * FROM %s", TABLE_NAME);
}

SqlQuery ShopItem::getSelectByTagQuery(const std::string& tag)
{
    return SqlQuery(SqlQuery::format("SELECT %s, %s, %s, %s, %s, %s FROM %s WHERE %s = ?", COLUMN_NAME, COLUMN_TAG,
                                     COLUMN_IS_PURCHASED, COLUMN_IS_EQUIPPED, COLUMN_QUANTITY, COLUMN_CATEGORY_TAG,
                                     TABLE_NAME, COLUMN_TAG))
        .bind(tag);
}

SqlQuery ShopItem::getSelectByCategoryTagQuery(const std::string& categoryTag)
{
    return SqlQuery(SqlQuery::format("SELECT * FROM %s WHERE %s = ?", TABLE_NAME, COLUMN_CATEGORY_TAG))
        .bind(categoryTag);
}

SqlQuery ShopItem::getInsertQuery() const
{
    return SqlQuery(SqlQuery::format("INSERT INTO %s (%s, %s, %s, %s, %s, %s) VALUES (?, ?, ?, ?, ?, ?)", TABLE_NAME,
                                     COLUMN_NAME, COLUMN_TAG, COLUMN_IS_PURCHASED, COLUMN_IS_EQUIPPED,
                                     COLUMN_QUANTITY, COLUMN_CATEGORY_TAG))
        .bind(_name)
        .bind(_itemTag)
        .bind(_isPurchased)
        .bind(_isEquipped)
        .bind(_quantity)
        .bind(_catTag);
}

SqlQuery ShopItem::getInsertIfMissingQuery() const
{
    // Seven values for seven placeholders: six for the row, then the tag again for the check. If
    // the tag is present the SELECT gives no rows, and the statement succeeds without adding or
    // changing anything.
    return SqlQuery(SqlQuery::format(
                        "INSERT INTO %s (%s, %s, %s, %s, %s, %s) SELECT ?, ?, ?, ?, ?, ? "
                        "WHERE NOT EXISTS (SELECT 1 FROM %s WHERE %s = ?)",
                        TABLE_NAME, COLUMN_NAME, COLUMN_TAG, COLUMN_IS_PURCHASED, COLUMN_IS_EQUIPPED, COLUMN_QUANTITY,
                        COLUMN_CATEGORY_TAG, TABLE_NAME, COLUMN_TAG))
        .bind(_name)
        .bind(_itemTag)
        .bind(_isPurchased)
        .bind(_isEquipped)
        .bind(_quantity)
        .bind(_catTag)
        .bind(_itemTag);
}

SqlQuery ShopItem::getUpdateQuery() const
{
    // Every column but the tag is overwritten, so a record loaded earlier also puts back its old
    // quantity and flags. The tag is bound last, for WHERE.
    return SqlQuery(SqlQuery::format("UPDATE %s SET %s = ?, %s = ?, %s = ?, %s = ?, %s = ? WHERE %s = ?", TABLE_NAME,
                                     COLUMN_NAME, COLUMN_IS_PURCHASED, COLUMN_IS_EQUIPPED, COLUMN_QUANTITY,
                                     COLUMN_CATEGORY_TAG, COLUMN_TAG))
        .bind(_name)
        .bind(_isPurchased)
        .bind(_isEquipped)
        .bind(_quantity)
        .bind(_catTag)
        .bind(_itemTag);
}

SqlQuery ShopItem::getDeleteQuery() const
{
    return SqlQuery(SqlQuery::format("DELETE FROM %s WHERE %s = ?", TABLE_NAME, COLUMN_TAG)).bind(_itemTag);
}
