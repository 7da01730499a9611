/*
 * Stores the name, tag and unique-equip flag of shop categories; the packs and items attached to a
 * record are not written here. The tag acts as the key although the table declares none, so an
 * update or delete reaches every row that holds it. Creating a record loads the tag's row or
 * inserts one through a query that checks for the tag itself.
 */
#include "data/ShopCategory.h"

#include "data/DatabaseManager.h"
#include "data/ShopCategoryParser.h"

using namespace stage;

namespace {

const char* const COLUMN_NAME = "name";
const char* const COLUMN_TAG = "tag";
const char* const COLUMN_IS_EQUIP_UNIQUE = "is_equip_unique";

} // namespace

ShopCategory* ShopCategory::create(const std::string& tag)
{
    auto* record = new ShopCategory();
    if (!record->init()) {
        delete record;
        return nullptr;
    }
    record->autorelease();
    record->setCategoryTag(tag);
    record->getOrCreateShopCategory();
    return record;
}

bool ShopCategory::init()
{
    return true;
}

void ShopCategory::getOrCreateShopCategory()
{
    ShopCategoryParser parser;
    // Copies the three stored columns alone; the pack and item lists of this record stay as they
    // were.
    if (auto* stored =
            dynamic_cast<ShopCategory*>(executeGetOneRecord(getSelectByTagQuery(_categoryTag), parser))) {
        _categoryName = stored->getCategoryName();
        _categoryTag = stored->getCategoryTag();
        _isEquipUnique = stored->getIsEquipUnique();
        return;
    }
    // A category fresh from create is stored with an empty name and the flag off, until
    // createOrUpdateShopCategory writes the real values.
    executeNonQuery(getInsertIfMissingQuery());
}

bool ShopCategory::createOrUpdateShopCategory()
{
    return executeUpdateOrInsert(getUpdateQuery(), getInsertQuery());
}

bool ShopCategory::deleteShopCategory()
{
    return executeNonQuery(getDeleteQuery());
}

bool ShopCategory::getCategoryList(Vector<ShopCategory*>& list)
{
    ShopCategoryParser parser;
    return executeGetMultiRecord(SqlQuery(getSelectAllQuery()), parser, list);
}

std::string ShopCategory::getCreateTableQuery()
{
    return SqlQuery::format("CREATE TABLE IF NOT EXISTS %s (%s VARCHAR(200),%s VARCHAR(200),%s INTEGER DEFAULT 0 );",
                            TABLE_NAME, COLUMN_NAME, COLUMN_TAG, COLUMN_IS_EQUIP_UNIQUE);
}

std::string ShopCategory::getSelectAllQuery()
{
    return SqlQuery::format("SELECT * FROM %s", TABLE_NAME);
}

SqlQuery ShopCategory::getSelectByTagQuery(const std::string& tag)
{
    return SqlQuery(SqlQuery::format("SELECT * FROM %s WHERE %s = ?", TABLE_NAME, COLUMN_TAG)).bind(tag);
}

SqlQuery ShopCategory::getInsertQuery() const
{
    return SqlQuery(SqlQuery::format("INSERT INTO %s (%s, %s, %s) VALUES (?, ?, ?)", TABLE_NAME, COLUMN_NAME,
                                     COLUMN_TAG, COLUMN_IS_EQUIP_UNIQUE))
        .bind(_categoryName)
        .bind(_categoryTag)
        .bind(_isEquipUnique);
}

SqlQuery ShopCategory::getInsertIfMissingQuery() const
{
    // With no row for "coin", the SELECT yields one row of bound values, which is inserted; with
    // one present, WHERE is false and the table is unchanged. The tag is bound twice, as the
    // second value and as the one tested.
    return SqlQuery(SqlQuery::format("INSERT INTO %s (%s, %s, %s) SELECT ?, ?, ? "
                                     "WHERE NOT EXISTS (SELECT 1 FROM %s WHERE %s = ?)",
                                     TABLE_NAME, COLUMN_NAME, COLUMN_TAG, COLUMN_IS_EQUIP_UNIQUE, TABLE_NAME,
                                     COLUMN_TAG))
        .bind(_categoryName)
        .bind(_categoryTag)
        .bind(_isEquipUnique)
        .bind(_categoryTag);
}

SqlQuery ShopCategory::getUpdateQuery() const
{
    // The tag is the condition and not a SET value: after setCategoryTag, an update looks for the
    // new tag's row and leaves the old one.
    return SqlQuery(SqlQuery::format("UPDATE %s SET %s = ?, %s = ? WHERE %s = ?", TABLE_NAME, COLUMN_NAME,
                                     COLUMN_IS_EQUIP_UNIQUE, COLUMN_TAG))
        .bind(_categoryName)
        .bind(_isEquipUnique)
        .bind(_categoryTag);
}

SqlQuery ShopCategory::getDeleteQuery() const
{
    return SqlQuery(SqlQuery::format("DELETE FROM %s WHERE %s = ?", TABLE_NAME, COLUMN_TAG)).bind(_categoryTag);
}
