/*
 * Keeps a level's progress in SQLite and moves it between a row and a ref-counted record. Creating
 * a record sets the id, then either copies the stored row over it or inserts its defaults. Setters
 * change memory alone; createOrUpdateLevelInfo writes the record back. The query builders put
 * table and column names into the text and bind the values to placeholders, so the order of the
 * binds has to follow the text.
 */
#include "data/LevelInfo.h"

#include <cstdio>

#include "data/DatabaseManager.h"
#include "data/LevelInfoParser.h"

using namespace stage;

namespace {

const char* const COLUMN_ID = "id";
const char* const COLUMN_MAX_SCORE = "max_score";
const char* const COLUMN_LASTEST_SCORE = "lastest_score";
const char* const COLUMN_STAR = "star";
const char* const COLUMN_UNLOCKED = "unlocked";
const char* const COLUMN_WORLD_ID = "world_id";
const char* const COLUMN_POS_X = "pos_x";
const char* const COLUMN_POS_Y = "pos_y";

} // namespace

LevelInfo* LevelInfo::create(int levelId)
{
    auto* record = new LevelInfo();
    if (!record->init()) {
        delete record;
        return nullptr;
    }
    record->autorelease();
    record->setLevelId(levelId);
    // The id has to be set by now: it is both the key looked up and the id of the row inserted
    // when none is found.
    record->getOrCreateLevelInfo();
    return record;
}

bool LevelInfo::init()
{
    return true;
}

void LevelInfo::copyFrom(const LevelInfo& other)
{
    _levelId = other._levelId;
    _maxScore = other._maxScore;
    _lastestScore = other._lastestScore;
    _star = other._star;
    _unlocked = other._unlocked;
    _worldId = other._worldId;
    _levelPosX = other._levelPosX;
    _levelPosY = other._levelPosY;
}

void LevelInfo::getOrCreateLevelInfo()
{
    LevelInfoParser parser;
    // The parsed record is autoreleased and serves just as a source: its fields are copied into
    // this one, so pointers held to this record stay valid.
    if (auto* stored = dynamic_cast<LevelInfo*>(executeGetOneRecord(getSelectByIdQuery(_levelId), parser))) {
        copyFrom(*stored);
        return;
    }
    executeNonQuery(getInsertQuery());
}

bool LevelInfo::createOrUpdateLevelInfo()
{
    return executeUpdateOrInsert(getUpdateQuery(), getInsertQuery());
}

bool LevelInfo::deleteLevelInfo()
{
    return executeNonQuery(getDeleteQuery());
}

bool LevelInfo::getLevelByWorldId(int worldId, Vector<LevelInfo*>& list)
{
    LevelInfoParser parser;
    return executeGetMultiRecord(getSelectByWorldIdQuery(worldId), parser, list);
}

bool LevelInfo::getAllLevel(Vector<LevelInfo*>& list)
{
    LevelInfoParser parser;
    return executeGetMultiRecord(SqlQuery(getSelectAllQuery()), parser, list);
}

std::string LevelInfo::serializeJson() const
{
    char text[96];
    // The fixed text is 29 characters and three ints take at most 11 each, so 62 plus the
    // terminator fits in 96. Level 3 with best score 1200 and 2 stars gives {"level":3,
    // "score":1200, "star":2}.
    std::snprintf(text, sizeof(text), "{\"level\":%d, \"score\":%d, \"star\":%d}", _levelId, _maxScore, _star);
    return text;
}

std::string LevelInfo::getCreateTableQuery()
{
    // LevelInfoParser reads SELECT * by position, so this order must match its indexes 0 to 7. A
    // table that already exists is left as it is: a column added here does not appear in it.
    return SqlQuery::format(
        "CREATE TABLE IF NOT EXISTS %s (%s INTEGER PRIMARY KEY,%s INTEGER DEFAULT 0,%s INTEGER DEFAULT 0,"
        "%s INTEGER DEFAULT 0,%s INTEGER DEFAULT 0,%s INTEGER,%s INTEGER DEFAULT 0,%s INTEGER DEFAULT 0);",
        TABLE_NAME, COLUMN_ID, COLUMN_MAX_SCORE, COLUMN_LASTEST_SCORE, COLUMN_STAR, COLUMN_UNLOCKED,
        COLUMN_WORLD_ID, COLUMN_POS_X, COLUMN_POS_Y);
}

std::string LevelInfo::getSelectAllQuery()
{
    return SqlQuery::format("SELECT * FROM %s", TABLE_NAME);
}

SqlQuery LevelInfo::getSelectByIdQuery(int id)
{
    return SqlQuery(SqlQuery::format("SELECT * FROM %s WHERE %s=?", TABLE_NAME, COLUMN_ID)).bind(id);
}

SqlQuery LevelInfo::getSelectByWorldIdQuery(int worldId)
{
    return SqlQuery(SqlQuery::format("SELECT * FROM %s WHERE %s=?", TABLE_NAME, COLUMN_WORLD_ID)).bind(worldId);
}

SqlQuery LevelInfo::getInsertQuery() const
{
    return SqlQuery(SqlQuery::format("INSERT INTO %s(%s, %s, %s, %s, %s, %s, %s, %s) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                                     TABLE_NAME, COLUMN_ID, COLUMN_MAX_SCORE, COLUMN_LASTEST_SCORE, COLUMN_STAR,
                                     COLUMN_UNLOCKED, COLUMN_WORLD_ID, COLUMN_POS_X, COLUMN_POS_Y))
        .bind(_levelId)
        .bind(_maxScore)
        .bind(_lastestScore)
        .bind(_star)
        .bind(_unlocked)
        .bind(_worldId)
        .bind(_levelPosX)
        .bind(_levelPosY);
}

SqlQuery LevelInfo::getUpdateQuery() const
{
    // The id is bound last because its placeholder is in WHERE, after the seven SET values.
    return SqlQuery(SqlQuery::format("UPDATE %s SET %s = ?, %s = ?, %s = ?, %s = ?, %s = ?, %s = ?, %s = ?  WHERE %s = ?",
                                     TABLE_NAME, COLUMN_MAX_SCORE, COLUMN_LASTEST_SCORE, COLUMN_STAR,
                                     COLUMN_UNLOCKED, COLUMN_WORLD_ID, COLUMN_POS_X, COLUMN_POS_Y, COLUMN_ID))
        .bind(_maxScore)
        .bind(_lastestScore)
        .bind(_star)
        .bind(_unlocked)
        .bind(_worldId)
        .bind(_levelPosX)
        .bind(_levelPosY)
        .bind(_levelId);
}

SqlQuery LevelInfo::getDeleteQuery() const
{
    return SqlQuery(SqlQuery::format("DELETE FROM %s WHERE %s = ?", TABLE_NAME, COLUMN_ID)).bind(_levelId);
}
