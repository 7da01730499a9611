// The game's JSON data: one input stands for every data file at once (the
// world map and shop catalogs, world, enemy, save-me and player tuning) and
// for the server's and Facebook's answers. Each reader takes it or falls back
// to its defaults with a log line; the game's database is built afresh in a
// scratch folder for every input that is a JSON object.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include <rapidjson/document.h>

#include "FuzzSupport.h"
#include "data/ConfigInfo.h"
#include "data/DatabaseManager.h"
#include "data/JsonUtils.h"
#include "data/PlayerInfo.h"
#include "data/ShopConfigInfo.h"
#include "data/WorldInfo.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "game/EnemyConfigInfo.h"
#include "game/GameObjectTypes.h"
#include "game/JsonUtil.h"
#include "game/PlayerConfigInfo.h"
#include "game/SaveMeGemConfig.h"
#include "game/WorldConfigInfo.h"

namespace {

const char* const kDataFiles[] = {
    "sync_assets/json/map_level.json", "sync_assets/json/shop.json", "sync_assets/json/player.json",
    "sync_assets/world.json",          "sync_assets/enemy.json",     "sync_assets/saveme.json",
};

std::filesystem::path assetsDirectory()
{
    return pocko_fuzz::scratchDirectory() / "assets";
}

std::filesystem::path dataDirectory()
{
    return pocko_fuzz::scratchDirectory() / "data";
}

void resetGame()
{
    ConfigInfo::destroyInstance();
    PlayerInfo::destroyInstance();
    ShopConfigInfo::destroyInstance();
    DatabaseManager::destroyInstance();
    WorldConfigInfo::destroyInstance();
    EnemyConfigInfo::destroyInstance();
    SaveMeGemConfig::destroyInstance();
    PlayerConfigInfo::destroyInstance();
    stage::UserDefault::purgeSharedUserDefault();
    stage::FileUtils::getInstance()->purgeCachedEntries();
    std::error_code ignored;
    std::filesystem::remove_all(dataDirectory(), ignored);
    std::filesystem::create_directories(dataDirectory(), ignored);
}

void readConfiguration()
{
    WorldConfigInfo* worlds = WorldConfigInfo::getInstance();
    for (const auto& [key, param] : worlds->getParams()) {
        worlds->getStar(param.oneStar + 1, param.world, param.level);
        worlds->getTimeLimitForLevel(param.world, param.level);
    }
    EnemyConfigInfo* enemies = EnemyConfigInfo::getInstance();
    for (int type = 0; type < GAME_OBJECT_TYPE_2_COUNT; ++type) {
        auto kind = static_cast<GAME_OBJECT_TYPE_2>(type);
        enemies->getSpeed(kind);
        enemies->getHp(kind);
    }
    SaveMeGemConfig* saveMe = SaveMeGemConfig::getInstance();
    for (const auto& [times, gems] : saveMe->getGems()) saveMe->getGemForTimes(times);
    PlayerConfigInfo::getInstance()->getFreeGemWatchVideo();
}

void readCatalogs()
{
    DatabaseManager::getInstance()->prepareDatabase();
    JsonUtils::initLevelWorldData();
    stage::Vector<WorldInfo*> worlds;
    JsonUtils::updateWorlds(worlds);
    stage::Vector<ShopCategory*> categories;
    JsonUtils::parseCategories(categories);
}

void readAnswers(const std::string& text)
{
    rapidjson::Document document;
    if (!JsonUtil::parseText(text, document, "fuzz answer")) return;
    JsonUtils::syncInfoFromServer(document);
    JsonUtils::getInviteFriendResult(document);
    JsonUtils::getNextPageID(document);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    pocko_fuzz::quietLog();
    stage::FileUtils* files = stage::FileUtils::getInstance();
    files->setDefaultResourceRootPath(assetsDirectory().string());
    files->setSearchPaths({""});
    files->setWritablePath(dataDirectory().string());
    // No packaged database: every input starts from the schema.
    DatabaseManager::setAssetCopier([](const char*, const char*) { return false; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pocko_fuzz::beginInput();
    resetGame();
    for (const char* file : kDataFiles) pocko_fuzz::writeFile(assetsDirectory() / file, data, size);
    readConfiguration();
    std::string text(reinterpret_cast<const char*>(data), size);
    // The catalogs and answers are objects; building the database for any
    // other text would only slow the run.
    rapidjson::Document document;
    if (JsonUtil::parseText(text, document, "fuzz input") && document.IsObject()) {
        readCatalogs();
        readAnswers(text);
    }
    resetGame();
    pocko_fuzz::endInput();
    return 0;
}
