/*
 * Loads the enemy tuning table once and answers lookups by enemy kind. The first getInstance()
 * call creates the object and runs load(), which has the parser turn each JSON record into an
 * EnemyParam and stores a copy under its kind. The getters all go through getEnemyParam() and fall
 * back to a kNoRecord value when the kind is not in the map. So there are two sets of defaults:
 * those in EnemyParam for a key missing from a record, and those here for a missing record.
 */
#include "game/EnemyConfigInfo.h"

#include "game/JsonUtil.h"

namespace {

const char* const kEnemyConfigFile = "sync_assets/enemy.json";

// What a kind without a record gets (not the same as a record's key defaults).
const float kNoRecordSpeed = 0.0f;
const int kNoRecordDamage = 1;
const float kNoRecordGapSeconds = 5.0f;
const int kNoRecordFreeze = 5;
const int kNoRecordAttackRange = 4;
const float kNoRecordMaxAcceleration = 1.2f;
const float kNoRecordMinAcceleration = 0.5f;
const float kNoRecordHp = 6.0f;
// The two sets differ most for drops: a kind without a record drops 6 coins, while a record
// without "coin_drop" gives 200.
const int kNoRecordCoinDrop = 6;
const int kNoRecordIcecreamDrop = 2;
const int kNoRecordGemDrop = 2;
const float kNoRecordGemDropRate = 2.0f;

// What a record may hold: far beyond any tuning, short of the overflows and
// the endless drops an absurd number would cause.
const double kMaxSpeed = 100.0;           // points per frame
const int kMaxDamage = 1000;              // hearts per hit
const double kMaxGapSeconds = 3600.0;     // between two attacks
const int kMaxFreeze = 3600;              // seconds, or taps
const int kMaxAttackRange = 1000;         // columns
const double kMaxAcceleration = 100.0;    // speed factor
const int kMaxHp = 1000000;
const int kMaxDrop = 1000;                // pickups from one enemy
const double kMaxGemDropRate = 1000000.0;

// Null until the first getInstance() and again after destroyInstance().
EnemyConfigInfo* s_enemyConfig = nullptr;

} // namespace

// Returns a newly allocated object that the caller has to own, or null to have the record left
// out.
EnemyConfigInfo::EnemyParam* EnemyConfigInfo::EnemyConfigInfoParser::parse(const rapidjson::Value& value)
{
    if (!JsonUtil::hasString(value, "type")) return nullptr;
    GAME_OBJECT_TYPE_2 type = getEnemyType(JsonUtil::getString(value, "type", ""));
    // Both rejections come before the allocation, so a refused record leaves nothing to free.
    if (type == GAME_OBJECT_TYPE_2_NONE) return nullptr;

    auto* param = new EnemyParam();
    param->type = type;
    // Each read passes the key, the allowed range and, as the default, the value the new
    // EnemyParam already holds; changing a default in the struct therefore changes it here too.
    param->speed = numbers.getFloat(value, "speed", 0.0, kMaxSpeed, param->speed);
    param->damage = numbers.getInt(value, "damage", 0, kMaxDamage, param->damage);
    param->gap = numbers.getFloat(value, "gap", 0.0, kMaxGapSeconds, param->gap);
    param->freeze = numbers.getInt(value, "freeze", 0, kMaxFreeze, param->freeze);
    param->attackRange = numbers.getInt(value, "attack_range", 0, kMaxAttackRange, param->attackRange);
    param->maxAcceleration = numbers.getFloat(value, "max_acceleration", 0.0, kMaxAcceleration, param->maxAcceleration);
    param->minAcceleration = numbers.getFloat(value, "min_acceleration", 0.0, kMaxAcceleration, param->minAcceleration);
    // The range starts at 1 here, unlike the other numbers, which may be 0.
    param->hp = numbers.getInt(value, "hp", 1, kMaxHp, param->hp);
    param->coinDrop = numbers.getInt(value, "coin_drop", 0, kMaxDrop, param->coinDrop);
    param->icecreamDrop = numbers.getInt(value, "icecream_drop", 0, kMaxDrop, param->icecreamDrop);
    param->gemDrop = numbers.getInt(value, "gem_drop", 0, kMaxDrop, param->gemDrop);
    param->gemDropRate = numbers.getFloat(value, "gem_drop_rate", 0.0, kMaxGemDropRate, param->gemDropRate);
    return param;
}

EnemyConfigInfo* EnemyConfigInfo::getInstance()
{
    if (!s_enemyConfig) {
        s_enemyConfig = new EnemyConfigInfo();
        // Runs once per instance; changes to the file are not seen until destroyInstance() and a
        // new getInstance().
        s_enemyConfig->load();
    }
    return s_enemyConfig;
}

void EnemyConfigInfo::destroyInstance()
{
    // Pointers from getInstance() and getEnemyParam() are invalid after this. Calling it with no
    // instance is harmless, as deleting null does nothing.
    delete s_enemyConfig;
    s_enemyConfig = nullptr;
}

// The map holds copies, so it does not depend on the parsed objects once the loop ends. For two
// records of one kind, the order in the file decides which counts.
void EnemyConfigInfo::load()
{
    EnemyConfigInfoParser parser;
    // emplace keeps the first record of a kind.
    for (auto& param : JsonUtil::read(kEnemyConfigFile, parser)) _params.emplace(param->type, *param);
}

const EnemyConfigInfo::EnemyParam* EnemyConfigInfo::getEnemyParam(GAME_OBJECT_TYPE_2 type) const
{
    auto it = _params.find(type);
    // Points into the map, whose entries stay in place, so the pointer holds until
    // destroyInstance().
    return it == _params.end() ? nullptr : &it->second;
}

float EnemyConfigInfo::getSpeed(GAME_OBJECT_TYPE_2 type) const
{
    const EnemyParam* param = getEnemyParam(type);
    // An unlisted kind gets 0, not the 0.8 of a record that lacks "speed".
    return param ? param->speed : kNoRecordSpeed;
}

int EnemyConfigInfo::getDamagePerHit(GAME_OBJECT_TYPE_2 type) const
{
    const EnemyParam* param = getEnemyParam(type);
    return param ? param->damage : kNoRecordDamage;
}

float EnemyConfigInfo::getGapBetweenTwoAttack(GAME_OBJECT_TYPE_2 type) const
{
    const EnemyParam* param = getEnemyParam(type);
    return param ? param->gap : kNoRecordGapSeconds;
}

int EnemyConfigInfo::getFreezeDuration(GAME_OBJECT_TYPE_2 type) const
{
    const EnemyParam* param = getEnemyParam(type);
    return param ? param->freeze : kNoRecordFreeze;
}

int EnemyConfigInfo::getAttackRange(GAME_OBJECT_TYPE_2 type) const
{
    const EnemyParam* param = getEnemyParam(type);
    return param ? param->attackRange : kNoRecordAttackRange;
}

float EnemyConfigInfo::getMaxAcceleration(GAME_OBJECT_TYPE_2 type) const
{
    const EnemyParam* param = getEnemyParam(type);
    return param ? param->maxAcceleration : kNoRecordMaxAcceleration;
}

float EnemyConfigInfo::getMinAcceleration(GAME_OBJECT_TYPE_2 type) const
{
    const EnemyParam* param = getEnemyParam(type);
    return param ? param->minAcceleration : kNoRecordMinAcceleration;
}

float EnemyConfigInfo::getHp(GAME_OBJECT_TYPE_2 type) const
{
    const EnemyParam* param = getEnemyParam(type);
    // Stored as an int but answered as a float; whole numbers up to kMaxHp are exact in a float.
    return param ? static_cast<float>(param->hp) : kNoRecordHp;
}

int EnemyConfigInfo::getCoinDrop(GAME_OBJECT_TYPE_2 type) const
{
    const EnemyParam* param = getEnemyParam(type);
    return param ? param->coinDrop : kNoRecordCoinDrop;
}

int EnemyConfigInfo::getIcecreamDrop(GAME_OBJECT_TYPE_2 type) const
{
    const EnemyParam* param = getEnemyParam(type);
    return param ? param->icecreamDrop : kNoRecordIcecreamDrop;
}

int EnemyConfigInfo::getGemDrop(GAME_OBJECT_TYPE_2 type) const
{
    const EnemyParam* param = getEnemyParam(type);
    return param ? param->gemDrop : kNoRecordGemDrop;
}

float EnemyConfigInfo::getGemDropRate(GAME_OBJECT_TYPE_2 type) const
{
    const EnemyParam* param = getEnemyParam(type);
    // An unlisted kind gets 2, against 200 for a record without "gem_drop_rate".
    return param ? param->gemDropRate : kNoRecordGemDropRate;
}
