/*
 * Builds the SQL for the settings table and keeps the loaded row as one shared record.
 * getInstance() selects the row through ConfigInfoParser, or inserts a default one, then takes the
 * host's application id and holds its own reference in s_config. Setters change memory only;
 * insertConfigInfo() and updateConfigInfo() bind the fields to the generated statements. The
 * column order ties the select text to the parser's indexes and the insert and update texts to
 * bindRow(), so a new column must be added to all of them together.
 */
#include "data/ConfigInfo.h"

#include "data/ConfigInfoParser.h"
#include "data/DatabaseManager.h"
#include "platform/JniBridge.h"

using namespace stage;

namespace {

const char* const COLUMN_FB_ID = "fb_id";
const char* const COLUMN_FB_NAME = "fb_name";
const char* const COLUMN_FB_EMAIL = "fb_email";
const char* const COLUMN_FB_AVATAR = "fb_avatar";
const char* const COLUMN_FB_APP_ID = "fb_app_id";
const char* const COLUMN_FB_TOKEN = "fb_token";
const char* const COLUMN_ON_MUSIC = "on_music";
const char* const COLUMN_ON_SOUND = "on_sound";
const char* const COLUMN_IS_FIRST = "is_first";
const char* const COLUMN_MAX_LEVEL = "max_level";
const char* const COLUMN_LAST_RECEIVE_LIFE = "last_receive_life";
const char* const COLUMN_LIFE_RECEIVED = "life_received";

ConfigInfo* s_config = nullptr;

// The values of a row in column order; the token column always gets "".
SqlQuery& bindRow(SqlQuery& query, const ConfigInfo& record)
{
    // Values bind by position, so this order must match the column lists in getInsertQuery() and
    // getUpdateQuery(). Swapping two text fields would raise no SQL error and store, say, the name
    // under fb_email.
    return query.bind(record.getFbId())
        .bind(record.getFbName())
        .bind(record.getFbEmail())
        .bind(record.getFbAvatar())
        .bind(record.getFbAppId())
        .bind("")
        .bind(record.getTurnOnMusic())
        .bind(record.getTurnOnSound())
        .bind(record.getIsFirstTime())
        .bind(record.getMaxLevel())
        .bind(record.getLastReceiveLife())
        .bind(record.getLifeReceived());
}

} // namespace

ConfigInfo* ConfigInfo::getInstance()
{
    if (s_config) return s_config;
    ConfigInfoParser parser;
    auto* record = dynamic_cast<ConfigInfo*>(executeGetOneRecord(getSelectQuery().c_str(), parser));
    if (!record) {
        record = new ConfigInfo();
        record->autorelease();
        // The insert runs before init(), so the new row lacks the host's application id until a
        // later updateConfigInfo() writes it.
        if (!record->insertConfigInfo()) return nullptr;
    }
    record->init();
    // The record is autoreleased on both paths; without this extra reference the pool would free
    // it and leave s_config dangling.
    record->retain();
    s_config = record;
    return s_config;
}

void ConfigInfo::destroyInstance()
{
    // Changes not yet saved are lost with the record, and the next getInstance() reads the table
    // again.
    STAGE_SAFE_RELEASE_NULL(s_config);
}

ConfigInfo* ConfigInfo::create()
{
    auto* record = new ConfigInfo();
    if (!record->init()) {
        delete record;
        return nullptr;
    }
    record->autorelease();
    return record;
}

bool ConfigInfo::init()
{
    setFbAppId(jni_callGetFacebookAppId());
    return true;
}

bool ConfigInfo::insertConfigInfo()
{
    return executeNonQuery(getInsertQuery());
}

bool ConfigInfo::updateConfigInfo()
{
    return executeNonQuery(getUpdateQuery());
}

bool ConfigInfo::deleteConfigInfo()
{
    // Empties the table but leaves the record in s_config loaded; an update then finds no row to
    // change until insertConfigInfo() adds one.
    return executeNonQuery(getDeleteQuery().c_str());
}

std::string ConfigInfo::getCreateTableQuery()
{
    // A table that already exists is left as it is, so a column added here does not reach older
    // databases. The defaults matter only to inserts that omit a column: getInsertQuery() binds
    // all twelve, so a new record stores max_level 0, not 1.
    return SqlQuery::format(
        "CREATE TABLE IF NOT EXISTS %s (%s VARCHAR(200),%s VARCHAR(200),%s VARCHAR(200),%s VARCHAR(200),"
        "%s VARCHAR(200),%s VARCHAR(200),%s INTEGER DEFAULT 1,%s INTEGER DEFAULT 1,%s INTEGER DEFAULT 1,"
        "%s INTEGER DEFAULT 1,%s REAL,%s INTEGER DEFAULT 0);",
        TABLE_NAME, COLUMN_FB_ID, COLUMN_FB_NAME, COLUMN_FB_EMAIL, COLUMN_FB_AVATAR, COLUMN_FB_APP_ID,
        COLUMN_FB_TOKEN, COLUMN_ON_MUSIC, COLUMN_ON_SOUND, COLUMN_IS_FIRST, COLUMN_MAX_LEVEL,
        COLUMN_LAST_RECEIVE_LIFE, COLUMN_LIFE_RECEIVED);
}

std::string ConfigInfo::getSelectQuery()
{
    // Columns are named rather than starred because the parser reads them by index, fb_id at 0 to
    // life_received at 11.
    return SqlQuery::format("SELECT %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s FROM %s", COLUMN_FB_ID,
                            COLUMN_FB_NAME, COLUMN_FB_EMAIL, COLUMN_FB_AVATAR, COLUMN_FB_APP_ID, COLUMN_FB_TOKEN,
                            COLUMN_ON_MUSIC, COLUMN_ON_SOUND, COLUMN_IS_FIRST, COLUMN_MAX_LEVEL,
                            COLUMN_LAST_RECEIVE_LIFE, COLUMN_LIFE_RECEIVED, TABLE_NAME);
}

std::string ConfigInfo::getSelectAllQuery()
{
    return SqlQuery::format("SELECT * FROM %s", TABLE_NAME);
}

std::string ConfigInfo::getDeleteQuery()
{
    return SqlQuery::format("DELETE FROM %s", TABLE_NAME);
}

SqlQuery ConfigInfo::getInsertQuery() const
{
    SqlQuery query(SqlQuery::format(
        "INSERT INTO %s(%s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        TABLE_NAME, COLUMN_FB_ID, COLUMN_FB_NAME, COLUMN_FB_EMAIL, COLUMN_FB_AVATAR, COLUMN_FB_APP_ID,
        COLUMN_FB_TOKEN, COLUMN_ON_MUSIC, COLUMN_ON_SOUND, COLUMN_IS_FIRST, COLUMN_MAX_LEVEL,
        COLUMN_LAST_RECEIVE_LIFE, COLUMN_LIFE_RECEIVED));
    return bindRow(query, *this);
}

SqlQuery ConfigInfo::getUpdateQuery() const
{
    // No condition: the table holds the one settings row.
    SqlQuery query(SqlQuery::format(
        "UPDATE %s SET %s=?, %s=?, %s=?, %s=?, %s=?, %s=?, %s=?, %s=?, %s=?, %s=?, %s=?, %s=?", TABLE_NAME,
        COLUMN_FB_ID, COLUMN_FB_NAME, COLUMN_FB_EMAIL, COLUMN_FB_AVATAR, COLUMN_FB_APP_ID, COLUMN_FB_TOKEN,
        COLUMN_ON_MUSIC, COLUMN_ON_SOUND, COLUMN_IS_FIRST, COLUMN_MAX_LEVEL, COLUMN_LAST_RECEIVE_LIFE,
        COLUMN_LIFE_RECEIVED));
    return bindRow(query, *this);
}
