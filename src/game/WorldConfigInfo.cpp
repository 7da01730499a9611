#include "game/WorldConfigInfo.h"

#include "game/JsonUtil.h"

namespace {

const char* const kWorldConfigFile = "sync_assets/world.json";
// Seconds on the clock of a level that world.json does not list.
const int kDefaultTimeLimitSeconds = 300;

WorldConfigInfo* s_worldConfig = nullptr;

} // namespace

WorldConfigInfo::WorldParam* WorldConfigInfo::WorldConfigInfoParser::parse(const rapidjson::Value& value)
{
    if (!JsonUtil::hasNumber(value, "world") || !JsonUtil::hasNumber(value, "level") ||
        !JsonUtil::hasNumber(value, "time")) {
        return nullptr;
    }
    auto* param = new WorldParam();
    param->world = JsonUtil::getInt(value, "world", 0);
    param->level = JsonUtil::getInt(value, "level", 0);
    param->time = JsonUtil::getInt(value, "time", 0);
    param->oneStar = JsonUtil::getInt(value, "onestar", 0);
    param->twoStar = JsonUtil::getInt(value, "twostar", 0);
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
