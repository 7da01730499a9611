// Builds the packaged game database "database/gamedb" with the game's own data layer: every
// table of its schema, the settings row, and a new player's row holding the starting wallet of
// sync_assets/json/player.json (and the wallet's shop items).
//
//     make_gamedb ASSET_DIR
//
// ASSET_DIR is the packaged tree; the result is ASSET_DIR/database/gamedb. The database is
// built in a scratch folder and moved into place only when complete, so a failed run never
// leaves a half-made file for the game to copy.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "data/ConfigInfo.h"
#include "data/DatabaseManager.h"
#include "data/PlayerInfo.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/platform/FileUtils.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPlayerDefaults = "sync_assets/json/player.json";

int fail(const std::string& why)
{
    std::fprintf(stderr, "make_gamedb: %s\n", why.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_gamedb ASSET_DIR\n");
        return 2;
    }
    const fs::path assets = fs::absolute(argv[1]);
    const fs::path outDir = assets / "database";
    const fs::path scratch = outDir / ".gamedb-build";
    std::error_code error;
    fs::remove_all(scratch, error);
    fs::create_directories(scratch, error);
    if (error) return fail("cannot make " + scratch.string() + ": " + error.message());

    stage::Log::setMinLevel(stage::LogLevel::Warn);
    stage::FileUtils* files = stage::FileUtils::getInstance();
    files->setDefaultResourceRootPath(assets.string());
    files->setWritablePath(scratch.string());
    // Without the wallet file the new player would silently start with nothing.
    if (!files->isFileExist(files->fullPathForFilename(kPlayerDefaults))) {
        return fail(std::string("the starting wallet ") + kPlayerDefaults + " is missing under " + assets.string());
    }

    // Nothing to copy from: the data layer creates its schema.
    DatabaseManager::setAssetCopier([](const char*, const char*) { return false; });
    DatabaseManager* database = DatabaseManager::getInstance();
    database->prepareDatabase();
    if (!database->isUsingFile()) return fail("the schema could not be created in " + scratch.string());
    ConfigInfo* config = ConfigInfo::getInstance();
    PlayerInfo* player = PlayerInfo::getInstance();
    if (!config || !player) return fail("the settings or player row could not be written");
    std::printf("make_gamedb: player with %d lives, %d hearts, %d ice creams, %d coins, %d gems\n", player->getLife(),
                player->getHp(), player->getIceCream(), player->getCoin(), player->getGem());
    PlayerInfo::destroyInstance();
    ConfigInfo::destroyInstance();
    DatabaseManager::destroyInstance();
    stage::AutoreleasePool::getInstance()->clear();

    const fs::path built = scratch / "gamedb";
    fs::rename(built, outDir / "gamedb", error);
    if (error) return fail("cannot move " + built.string() + " into place: " + error.message());
    fs::remove_all(scratch, error);
    return 0;
}
