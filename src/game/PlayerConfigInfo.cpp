#include "game/PlayerConfigInfo.h"

#include "game/JsonUtil.h"

namespace {

const char* const kPlayerConfigFile = "sync_assets/json/player.json";
PlayerConfigInfo* s_playerConfig = nullptr;

} // namespace

PlayerConfigInfo::PlayerParam* PlayerConfigInfo::PlayerConfigInfoParse::parse(const rapidjson::Value& value)
{
    if (!value.IsObject()) return nullptr;
    auto* param = new PlayerParam();
    param->life = JsonUtil::getInt(value, "life", 0);
    param->kem = JsonUtil::getInt(value, "kem", 0);
    param->gem = JsonUtil::getInt(value, "gem", 0);
    param->coin = JsonUtil::getInt(value, "coin", 0);
    param->heath = JsonUtil::getInt(value, "heath", 0);
    param->magnet = JsonUtil::getInt(value, "magnet", 0);
    param->x2Score = JsonUtil::getInt(value, "x2score", 0);
    param->freeGemWatchVideo = JsonUtil::getInt(value, "freegem_watchvideo", 0);
    return param;
}

PlayerConfigInfo* PlayerConfigInfo::getInstance()
{
    if (!s_playerConfig) {
        s_playerConfig = new PlayerConfigInfo();
        s_playerConfig->load();
    }
    return s_playerConfig;
}

void PlayerConfigInfo::destroyInstance()
{
    delete s_playerConfig;
    s_playerConfig = nullptr;
}

void PlayerConfigInfo::load()
{
    PlayerConfigInfoParse parser;
    auto params = JsonUtil::read(kPlayerConfigFile, parser);
    // The last object of the file holds the values in force.
    if (!params.empty()) _param = *params.back();
}
