#pragma once
// The content catalogs ("sync_assets/json/map_level.json" for the worlds and
// levels of the world map, "sync_assets/json/shop.json" for the shop) merged
// with their database records; the server's item list merged into the wallet;
// and the readers of Facebook friend pages.
#include <string>

#include <rapidjson/document.h>

#include "data/ShopCategory.h"
#include "data/WorldInfo.h"
#include "engine/core/Vector.h"
#include "social/InvitedFriend.h"

class JsonUtils {
public:
    static constexpr const char* MAP_LEVEL_FILE = "sync_assets/json/map_level.json";
    static constexpr const char* SHOP_FILE = "sync_assets/json/shop.json";

    // Whole-file read through the search paths, parsed into `document`; false
    // (logged with the file name) for a missing file or malformed text.
    static bool readFileJson(const std::string& path, rapidjson::Document& document);
    static bool stringToJson(const std::string& text, rapidjson::Document& document);

    // First run: every world and level of the catalog gets its row, level
    // positions come from the catalog, world 1 and level 1 are unlocked.
    static bool initLevelWorldData();
    // Fills `list` with the stored worlds (by id), each paired with the
    // catalog's world at the same position for its width, pictures,
    // decorations and stored levels. False when the worlds could not be read
    // (empty list) or the catalog could not (stored worlds only).
    static bool updateWorlds(stage::Vector<WorldInfo*>& list);
    // Fills `list` with the catalog's categories, their rows created or
    // renamed and each pack's item row created when missing; false (empty
    // list) when the catalog cannot be read.
    static bool parseCategories(stage::Vector<ShopCategory*>& list);
    // Merges the server's "items" into the shop items and the player's
    // wallet; false when the answer holds no item list.
    static bool syncInfoFromServer(const rapidjson::Value& document);

    // One ticked friend per entry of a Facebook friend page's "data".
    static void getInviteFriendResult(const rapidjson::Value& document, stage::Vector<InvitedFriend*>& list);
    static stage::Vector<InvitedFriend*> getInviteFriendResult(const rapidjson::Value& document);
    // The cursor of the next friend page, or "" when the page is the last.
    static std::string getNextPageID(const rapidjson::Value& document);
};
