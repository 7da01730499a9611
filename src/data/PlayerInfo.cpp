/*
 * Loads the single player row once and hands out the same record from then on. The first access
 * creates the table, reads the row and, if there is none, builds a player from the configured
 * defaults, copies the wallet into the shop items and inserts the row. Later changes stay in
 * memory until updatePlayerInfo writes all twelve fields back.
 */
#include "data/PlayerInfo.h"

#include "data/DatabaseManager.h"
#include "data/PlayerInfoParser.h"
#include "data/ShopItem.h"
#include "game/PlayerConfigInfo.h"

using namespace stage;

namespace {

const char* const COLUMN_WORLD = "world";
const char* const COLUMN_LEVEL = "level";
const char* const COLUMN_HP = "hp";
const char* const COLUMN_LIFE = "life";
const char* const COLUMN_ICE_CREAM = "ice_cream";
const char* const COLUMN_COIN = "coin";
const char* const COLUMN_GEM = "gem";
const char* const COLUMN_RESET_TIMES = "reset_times";
const char* const COLUMN_PASSED_CHECK_POINT = "passed_check_point";
const char* const COLUMN_TIME_GAME_OVER = "time_game_over";
const char* const COLUMN_MAGNET = "magnet";
const char* const COLUMN_X2SCORE = "x2score";

PlayerInfo* s_player = nullptr;

// Binds the twelve values in the order both query texts list their columns: world first, x2score
// last. A new column needs its place here, in both texts, in the table and the select, and in the
// parser's indexes; a swap would store one value under another's column without an SQL error.
SqlQuery& bindRow(SqlQuery& query, const PlayerInfo& record)
{
    return query.bind(record.getWorld())
        .bind(record.getLevel())
        .bind(record.getHp())
        .bind(record.getLife())
        .bind(record.getIceCream())
        .bind(record.getCoin())
        .bind(record.getGem())
        .bind(record.getResetTimes())
        .bind(record.getPassCheckPoint())
        .bind(record.getTimeGameOver())
        .bind(record.getMagnet())
        .bind(record.getX2Score());
}

// The new player's wallet goes to the shop items as well, so both agree.
void writeWalletItems(const PlayerInfo& player)
{
    const std::pair<const char*, int> wallet[] = {
        {SHOP_ITEM_MOX_LIFE, player.getLife()},     {SHOP_ITEM_MOX_ICE_CREAM, player.getIceCream()},
        {SHOP_ITEM_MOX_COIN, player.getCoin()},     {SHOP_ITEM_MOX_GEM, player.getGem()},
        {SHOP_ITEM_MOX_MAGNET, player.getMagnet()}, {SHOP_ITEM_MOX_X2SCORE, player.getX2Score()},
    };
    for (const auto& [tag, quantity] : wallet) {
        // The item's own row is loaded first, or inserted if new, so its name, category and flags
        // are kept and just the quantity changes.
        if (ShopItem* item = ShopItem::create(tag)) {
            item->setQuantity(quantity);
            item->createOrUpdateShopItem();
        }
    }
}

} // namespace

PlayerInfo* PlayerInfo::getInstance()
{
    if (s_player) return s_player;
    if (!executeNonQuery(getCreateTableQuery().c_str())) return nullptr;

    PlayerInfoParser parser;
    auto* record = dynamic_cast<PlayerInfo*>(executeGetOneRecord(getSelectAllQuery().c_str(), parser));
    if (!record) {
        PlayerConfigInfo* defaults = PlayerConfigInfo::getInstance();
        // World and level keep their in-class value 1, and the reset count, check point and
        // failure time stay 0; the rest is set from the defaults.
        record = new PlayerInfo();
        record->autorelease();
        record->setHp(defaults->getHeath());
        record->setLife(defaults->getLife());
        record->setIceCream(defaults->getKem());
        record->setCoin(defaults->getCoin());
        record->setGem(defaults->getGem());
        record->setMagnet(defaults->getMagnet());
        record->setX2Score(defaults->getX2Score());
        writeWalletItems(*record);
        // The wallet items are written by now; after a failed insert the next call runs the whole
        // sequence again, items included.
        if (!record->insertPlayerInfo()) return nullptr;
    }
    // Both paths give an autoreleased record; this reference keeps it alive between calls, and
    // destroyInstance gives it back.
    record->retain();
    s_player = record;
    return s_player;
}

void PlayerInfo::destroyInstance()
{
    // The next getInstance reads the row again, so setter changes not yet written are lost, and
    // earlier pointers that were not retained must no longer be used.
    STAGE_SAFE_RELEASE_NULL(s_player);
}

bool PlayerInfo::insertPlayerInfo()
{
    return executeNonQuery(getInsertQuery());
}

bool PlayerInfo::updatePlayerInfo()
{
    return executeNonQuery(getUpdateQuery());
}

std::string PlayerInfo::getCreateTableQuery()
{
    return SqlQuery::format(
        "CREATE TABLE IF NOT EXISTS %s (%s INT,%s INT,%s INT,%s INT,%s INT,%s INT,%s INT,%s INT,%s INT,%s INT,"
        "%s INT,%s REAL);",
        TABLE_NAME, COLUMN_WORLD, COLUMN_LEVEL, COLUMN_HP, COLUMN_LIFE, COLUMN_ICE_CREAM, COLUMN_COIN, COLUMN_GEM,
        COLUMN_RESET_TIMES, COLUMN_PASSED_CHECK_POINT, COLUMN_TIME_GAME_OVER, COLUMN_MAGNET, COLUMN_X2SCORE);
}

std::string PlayerInfo::getSelectAllQuery()
{
    // Columns are named rather than taken by *, so the parser's indexes 0 to 11 follow this list
    // whatever order the table has.
    return SqlQuery::format("SELECT %s, %s, %s, %s, %s, %s, %s, %s, %s, %s , %s, %s FROM %s", COLUMN_WORLD,
                            COLUMN_LEVEL, COLUMN_HP, COLUMN_LIFE, COLUMN_ICE_CREAM, COLUMN_COIN, COLUMN_GEM,
                            COLUMN_RESET_TIMES, COLUMN_PASSED_CHECK_POINT, COLUMN_TIME_GAME_OVER, COLUMN_MAGNET,
                            COLUMN_X2SCORE, TABLE_NAME);
}

SqlQuery PlayerInfo::getInsertQuery() const
{
    SqlQuery query(SqlQuery::format(
        "INSERT INTO %s(%s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
        TABLE_NAME, COLUMN_WORLD, COLUMN_LEVEL, COLUMN_HP, COLUMN_LIFE, COLUMN_ICE_CREAM, COLUMN_COIN, COLUMN_GEM,
        COLUMN_RESET_TIMES, COLUMN_PASSED_CHECK_POINT, COLUMN_TIME_GAME_OVER, COLUMN_MAGNET, COLUMN_X2SCORE));
    return bindRow(query, *this);
}

SqlQuery PlayerInfo::getUpdateQuery() const
{
    // No condition: the table holds the one player row.
    SqlQuery query(SqlQuery::format(
        "UPDATE %s SET %s=?, %s=?, %s=?, %s=?, %s=?, %s=?, %s=?, %s=?, %s=?, %s=?, %s=?, %s=? ", TABLE_NAME,
        COLUMN_WORLD, COLUMN_LEVEL, COLUMN_HP, COLUMN_LIFE, COLUMN_ICE_CREAM, COLUMN_COIN, COLUMN_GEM,
        COLUMN_RESET_TIMES, COLUMN_PASSED_CHECK_POINT, COLUMN_TIME_GAME_OVER, COLUMN_MAGNET, COLUMN_X2SCORE));
    return bindRow(query, *this);
}
