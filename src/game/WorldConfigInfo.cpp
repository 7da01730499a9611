#include "game/WorldConfigInfo.h"

#include "game/JsonUtil.h"

namespace {

const char* const kWorldConfigFile = "sync_assets/world.json";
// Seconds on the clock of a level that world.json does not list.
const int kDefaultTimeLimitSeconds = 300;
// What a record may hold. World and level make the record's key, where a
// level must stay under 1000; a clock runs at most a day.
const int kMaxWorld = 1000;
const int kMaxLevel = 999;
const int kMaxTimeLimitSeconds = 24 * 60 * 60;
const int kMaxStarScore = 1000000000;

WorldConfigInfo* s_worldConfig = nullptr;

} // namespace

WorldConfigInfo::WorldParam* WorldConfigInfo::WorldConfigInfoParser::parse(const rapidjson::Value& value)
{
    if (!JsonUtil::hasNumber(value, "world") || !JsonUtil::hasNumber(value, "level") ||
        !JsonUtil::hasNumber(value, "time")) {
        return nullptr;
    }
    // A record whose key is out of range is dropped: its level keeps the
    // defaults of an unlisted one.
    const int world = numbers.getInt(value, "world", 1, kMaxWorld, 0);
    const int level = numbers.getInt(value, "level", 1, kMaxLevel, 0);
    if (world == 0 || level == 0) return nullptr;
    auto* param = new WorldParam();
    param->world = world;
    param->level = level;
    param->time = numbers.getInt(value, "time", 1, kMaxTimeLimitSeconds, kDefaultTimeLimitSeconds);
    param->oneStar = numbers.getInt(value, "onestar", 0, kMaxStarScore, 0);
    param->twoStar = numbers.getInt(value, "twostar", 0, kMaxStarScore, 0);
    return param;
}

WorldConfigInfo* WorldConfigInfo::getInstance()
{
    if (!s_worldConfig) {
        s_worldConfig = new WorldConfigInfo();
        s_worldConfig->load();
    }
    return s_worldConfig;
}

void WorldConfigInfo::destroyInstance()
{
    delete s_worldConfig;
    s_worldConfig = nullptr;
}

void WorldConfigInfo::load()
{
    WorldConfigInfoParser parser;
    for (auto& param : JsonUtil::read(kWorldConfigFile, parser)) {
        // emplace keeps the first record of a repeated level.
        _params.emplace(getKey(param->world, param->level), *param);
    }
}

const WorldConfigInfo::WorldParam* WorldConfigInfo::getWorldParam(int world, int level) const
{
    // The numbers may come from a stored record: outside the key's range no
    // level is listed, and the key is never computed.
    if (world < 1 || world > kMaxWorld || level < 1 || level > kMaxLevel) return nullptr;
    auto it = _params.find(getKey(world, level));
    return it == _params.end() ? nullptr : &it->second;
}

int WorldConfigInfo::getTimeLimitForLevel(int world, int level) const
{
    const WorldParam* param = getWorldParam(world, level);
    return param ? param->time : kDefaultTimeLimitSeconds;
}

int WorldConfigInfo::getStar(int score, int world, int level) const
{
    const WorldParam* param = getWorldParam(world, level);
    if (!param) return 0;
    if (score <= param->oneStar) return 1;
    if (score <= param->twoStar) return 2;
    return 3;
}
