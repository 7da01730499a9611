#include "data/DataStateSections.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <string>

#include "data/ConfigInfo.h"
#include "data/DatabaseManager.h"
#include "data/PlayerInfo.h"
#include "engine/platform/RunReport.h"

using namespace stage;

namespace {

// Reports only a prepared database: a run that never reached the start-up's
// database step must not create "gamedb" just to write its state.
bool databaseReady()
{
    return DatabaseManager::getInstance()->isPrepared();
}

std::string playerSection()
{
    PlayerInfo* player = databaseReady() ? PlayerInfo::getInstance() : nullptr;
    if (!player) return "null";
    char text[256];
    std::snprintf(text, sizeof(text),
                  "{\"world\":%d,\"level\":%d,\"hp\":%d,\"life\":%d,\"ice_cream\":%d,\"coin\":%d,\"gem\":%d,"
                  "\"magnet\":%d,\"x2score\":%d}",
                  player->getWorld(), player->getLevel(), player->getHp(), player->getLife(), player->getIceCream(),
                  player->getCoin(), player->getGem(), player->getMagnet(), player->getX2Score());
    return text;
}

// The stored settings and the Facebook identity the player is known by (never
// the token); the identity's texts come from outside, so a JSON writer writes them.
std::string configSection()
{
    ConfigInfo* config = databaseReady() ? ConfigInfo::getInstance() : nullptr;
    if (!config) return "null";
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
    out.StartObject();
    out.Key("max_level");
    out.Int(config->getMaxLevel());
    out.Key("on_music");
    out.Bool(config->getTurnOnMusic());
    out.Key("on_sound");
    out.Bool(config->getTurnOnSound());
    out.Key("is_first");
    out.Bool(config->getIsFirstTime());
    out.Key("fb_id");
    out.String(config->getFbId().c_str(), static_cast<rapidjson::SizeType>(config->getFbId().size()));
    out.Key("fb_email");
    out.String(config->getFbEmail().c_str(), static_cast<rapidjson::SizeType>(config->getFbEmail().size()));
    out.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

} // namespace

void registerDataStateSections()
{
    RunReport::setSection("player", playerSection);
    RunReport::setSection("config", configSection);
}
