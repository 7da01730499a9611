/*
 * Loads and saves world rows, with the column names kept in one place and the values bound
 * separately. create sets up a record and then lets getOrCreateWorldInfo either overwrite it from
 * its row or insert it as it stands. Later changes made through the setters stay in memory until
 * createOrUpdateWorldInfo is called.
 */
#include "data/WorldInfo.h"

#include "data/DatabaseManager.h"
#include "data/WorldInfoParser.h"

using namespace stage;

namespace {

const char* const COLUMN_ID = "id";
const char* const COLUMN_CONTENT_WIDTH = "content_width";
const char* const COLUMN_UNLOCKED = "unlocked";
const char* const COLUMN_ASK_FRIENDS = "ask_friends";

// The first world is open from the start.
const int kFirstWorldId = 1;

} // namespace

WorldInfo* WorldInfo::create(int worldId)
{
    auto* record = new WorldInfo();
    if (!record->init()) {
        delete record;
        return nullptr;
    }
    record->autorelease();
    record->setWorldId(worldId);
    // Has to come before the lookup, so that a newly inserted first world is stored unlocked. A
    // row that already exists still wins, because its flag is copied over this one.
    if (worldId == kFirstWorldId) record->setUnlocked(true);
    record->getOrCreateWorldInfo();
    return record;
}

bool WorldInfo::init()
{
    return true;
}

void WorldInfo::getOrCreateWorldInfo()
{
    WorldInfoParser parser;
    // Copies just the four stored fields, so icons, levels and decorations already set on this
    // record survive a reload.
    if (auto* stored = dynamic_cast<WorldInfo*>(executeGetOneRecord(getSelectByIdQuery(_worldId), parser))) {
        _worldId = stored->getWorldId();
        _unlocked = stored->getUnlocked();
        _askFriends = stored->getAskFriends();
        _widthContent = stored->getWidthContent();
        return;
    }
    executeNonQuery(getInsertQuery());
}

bool WorldInfo::createOrUpdateWorldInfo()
{
    // Both statements are built from the current fields up front, whichever of them ends up
    // running.
    return executeUpdateOrInsert(getUpdateQuery(), getInsertQuery());
}

bool WorldInfo::deleteWorldInfo()
{
    return executeNonQuery(getDeleteQuery());
}

bool WorldInfo::getWorldList(Vector<WorldInfo*>& list)
{
    WorldInfoParser parser;
    // Ordered by id: the map pairs the i-th stored world with the catalog's i-th.
    return executeGetMultiRecord(SqlQuery(getSelectAllQuery() + " ORDER BY " + COLUMN_ID), parser, list);
}

std::string WorldInfo::getCreateTableQuery()
{
    // The column order matters beyond this statement: the selects use * and WorldInfoParser reads
    // by position, so a column moved here must move there too. The primary key allows one row per
    // id.
    return SqlQuery::format(
        "CREATE TABLE IF NOT EXISTS %s (%s INTEGER PRIMARY KEY,%s INTEGER DEFAULT 0,%s INTEGER DEFAULT 0,"
        "%s INTEGER DEFAULT 0);",
        TABLE_NAME, COLUMN_ID, COLUMN_CONTENT_WIDTH, COLUMN_UNLOCKED, COLUMN_ASK_FRIENDS);
}

std::string WorldInfo::getSelectAllQuery()
{
    return SqlQuery::format("SELECT * FROM %s", TABLE_NAME);
}

SqlQuery WorldInfo::getSelectByIdQuery(int id)
{
    return SqlQuery(SqlQuery::format("SELECT * FROM %s WHERE %s=?", TABLE_NAME, COLUMN_ID)).bind(id);
}

SqlQuery WorldInfo::getInsertQuery() const
{
    // The bind calls follow the column list: id, width, unlocked, ask friends.
    return SqlQuery(SqlQuery::format("INSERT INTO %s(%s, %s, %s, %s) VALUES (?, ?, ?, ?)", TABLE_NAME, COLUMN_ID,
                                     COLUMN_CONTENT_WIDTH, COLUMN_UNLOCKED, COLUMN_ASK_FRIENDS))
        .bind(_worldId)
        .bind(_widthContent)
        .bind(_unlocked)
        .bind(_askFriends);
}

SqlQuery WorldInfo::getUpdateQuery() const
{
    // The id is bound last because its placeholder stands in the WHERE clause, after the three SET
    // values.
    return SqlQuery(SqlQuery::format("UPDATE %s SET %s = ?, %s = ?, %s = ? WHERE %s = ?", TABLE_NAME,
                                     COLUMN_CONTENT_WIDTH, COLUMN_UNLOCKED, COLUMN_ASK_FRIENDS, COLUMN_ID))
        .bind(_widthContent)
        .bind(_unlocked)
        .bind(_askFriends)
        .bind(_worldId);
}

SqlQuery WorldInfo::getDeleteQuery() const
{
    return SqlQuery(SqlQuery::format("DELETE FROM %s WHERE %s = ?", TABLE_NAME, COLUMN_ID)).bind(_worldId);
}
