#include "game/PlayerConfigInfo.h"

#include "game/JsonUtil.h"

namespace {

const char* const kPlayerConfigFile = "sync_assets/json/player.json";
// The most of anything a new player may start with: enough for any offer,
// short of the overflows that adding a pickup to a huge stock would cause.
const int kMaxStartAmount = 1000000;

PlayerConfigInfo* s_playerConfig = nullptr;

} // namespace

PlayerConfigInfo::PlayerParam* PlayerConfigInfo::PlayerConfigInfoParse::parse(const rapidjson::Value& value)
{
    if (!value.IsObject()) return nullptr;
    auto* param = new PlayerParam();
    param->life = numbers.getInt(value, "life", 0, kMaxStartAmount, 0);
    param->kem = numbers.getInt(value, "kem", 0, kMaxStartAmount, 0);
    param->gem = numbers.getInt(value, "gem", 0, kMaxStartAmount, 0);
    param->coin = numbers.getInt(value, "coin", 0, kMaxStartAmount, 0);
    param->heath = numbers.getInt(value, "heath", 0, kMaxStartAmount, 0);
    param->magnet = numbers.getInt(value, "magnet", 0, kMaxStartAmount, 0);
    param->x2Score = numbers.getInt(value, "x2score", 0, kMaxStartAmount, 0);
    param->freeGemWatchVideo = numbers.getInt(value, "freegem_watchvideo", 0, kMaxStartAmount, 0);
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
