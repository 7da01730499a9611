#include "data/DataStateSections.h"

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

std::string configSection()
{
    ConfigInfo* config = databaseReady() ? ConfigInfo::getInstance() : nullptr;
    if (!config) return "null";
    char text[128];
    std::snprintf(text, sizeof(text), "{\"max_level\":%d,\"on_music\":%s,\"on_sound\":%s,\"is_first\":%s}",
                  config->getMaxLevel(), config->getTurnOnMusic() ? "true" : "false",
                  config->getTurnOnSound() ? "true" : "false", config->getIsFirstTime() ? "true" : "false");
    return text;
}

} // namespace

void registerDataStateSections()
{
    RunReport::setSection("player", playerSection);
    RunReport::setSection("config", configSection);
}
