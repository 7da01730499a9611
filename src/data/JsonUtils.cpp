/*
 * Turns JSON into the game's record objects, from two catalog files and from answers the caller
 * has already parsed. The catalog readers share one route: readCatalogArray loads the file and
 * finds its array, then a JsonNumberCheck holds numbers to the limits below and reports after the
 * loop. initLevelWorldData and parseCategories skip an entry without its id or tag instead of
 * giving up. updateWorlds creates no worlds but fills in those WorldInfo already lists.
 * syncInfoFromServer updates shop items and the player's wallet together, then has LevelScore read
 * the wallet again.
 */
#include "data/JsonUtils.h"

#include <algorithm>

#include "data/DecorationInfo.h"
#include "data/LevelInfo.h"
#include "data/PlayerInfo.h"
#include "data/ShopItem.h"
#include "data/ShopItemPrice.h"
#include "engine/core/Log.h"
#include "game/JsonNumberCheck.h"
#include "game/JsonUtil.h"
#include "game/LevelScore.h"
#include "platform/JniBridge.h"

using namespace stage;

namespace {

// The first level is always playable.
const int kFirstLevelId = 1;
// What the catalogs may hold: ids stay in the range the game keys levels and
// worlds by, places and sizes within a world map far larger than any drawn,
// amounts and prices short of the overflows of adding them up.
const int kMaxWorldId = 1000;
const int kMaxLevelId = 999;
const int kMaxMapPoint = 1000000;
const int kMaxDecorationSide = 10000;
// About 2,147 quantities of this size still add up within a 32-bit int.
const int kMaxQuantity = 1000000;
const double kMaxPrice = 1e9;

// On success `array` points into `document`, so the caller must keep the document alive and
// unchanged while it walks the array. On failure `array` is null and must not be read.
bool readCatalogArray(const char* path, const char* key, rapidjson::Document& document,
                      const rapidjson::Value*& array)
{
    array = nullptr;
    if (!JsonUtils::readFileJson(path, document)) return false;
    array = JsonUtil::getArray(document, key);
    if (!array) {
        STAGE_LOG_ERROR("JsonUtils: %s has no \"%s\" array", path, key);
        return false;
    }
    return true;
}

// A world without a "decorations" array gives an empty list, and list entries that are not objects
// are passed over.
Vector<DecorationInfo*> readDecorations(const rapidjson::Value& world, JsonNumberCheck& numbers)
{
    Vector<DecorationInfo*> decorations;
    const rapidjson::Value* list = JsonUtil::getArray(world, "decorations");
    if (!list) return decorations;
    for (const rapidjson::Value& item : list->GetArray()) {
        if (!item.IsObject()) continue;
        // One catalog number serves as both sides, so a "debug_width" of 50 gives a 50 by 50 size.
        float side = static_cast<float>(numbers.getInt(item, "debug_width", 0, kMaxDecorationSide, 0));
        // Animation is on unless the catalog turns it off: a missing "anim" or a 1 gives true, and
        // only a numeric 0 gives false.
        bool hasAnim = !JsonUtil::hasNumber(item, "anim") || JsonUtil::getInt(item, "anim", 0) != 0;
        decorations.pushBack(DecorationInfo::create(
            JsonUtil::getString(item, "src", ""),
            Vec2(static_cast<float>(numbers.getInt(item, "x", -kMaxMapPoint, kMaxMapPoint, 0)),
                 static_cast<float>(numbers.getInt(item, "y", -kMaxMapPoint, kMaxMapPoint, 0))),
            hasAnim, JsonUtil::getString(item, "anim_name", ""), Size(side, side)));
    }
    return decorations;
}

// The wallet field of the player record that mirrors a shop item's tag.
void mirrorIntoPlayer(PlayerInfo* player, const std::string& tag, int quantity)
{
    // Tags outside this chain leave the player record untouched. The setters only change the
    // object; syncInfoFromServer calls updatePlayerInfo afterwards.
    if (tag == SHOP_ITEM_MOX_ICE_CREAM) {
        player->setIceCream(quantity);
    } else if (tag == SHOP_ITEM_MOX_LIFE) {
        player->setLife(quantity);
        // Lives came back: the full-lives reminder has nothing left to announce.
        if (quantity > 0) jni_callCancelNotifyFullLife();
    } else if (tag == SHOP_ITEM_MOX_COIN) {
        player->setCoin(quantity);
    } else if (tag == SHOP_ITEM_MOX_GEM) {
        player->setGem(quantity);
    } else if (tag == SHOP_ITEM_MOX_MAGNET) {
        player->setMagnet(quantity);
    } else if (tag == SHOP_ITEM_MOX_X2SCORE) {
        player->setX2Score(quantity);
    }
}

} // namespace

bool JsonUtils::readFileJson(const std::string& path, rapidjson::Document& document)
{
    STAGE_LOG("readFileJson");
    return JsonUtil::readDocument(path, document);
}

bool JsonUtils::stringToJson(const std::string& text, rapidjson::Document& document)
{
    return JsonUtil::parseText(text, document, "JSON text");
}

// Returns false only when the catalog or its "worlds" array cannot be read; skipped entries still
// end in true.
bool JsonUtils::initLevelWorldData()
{
    rapidjson::Document document;
    const rapidjson::Value* worlds = nullptr;
    if (!readCatalogArray(MAP_LEVEL_FILE, "worlds", document, worlds)) return false;

    JsonNumberCheck numbers(MAP_LEVEL_FILE);
    for (const rapidjson::Value& worldJson : worlds->GetArray()) {
        if (!JsonUtil::hasNumber(worldJson, "id")) {
            STAGE_LOG_WARN("JsonUtils: a world of %s has no id; skipped", MAP_LEVEL_FILE);
            continue;
        }
        // A world or level whose id is out of range is left out.
        const int worldId = numbers.getInt(worldJson, "id", 1, kMaxWorldId, 0);
        // The fallback 0 lies outside the allowed 1 to 1000, so it can only mean a refused id:
        // 1001 comes back as 0 and the world is skipped with all its levels.
        if (worldId == 0) continue;
        STAGE_LOG("worldJson[id]: %d", worldId);
        WorldInfo::create(worldId);

        const rapidjson::Value* levels = JsonUtil::getArray(worldJson, "levels");
        // The world has been created by now, so one without a "levels" array still exists, just
        // without levels from here.
        if (!levels) continue;
        for (const rapidjson::Value& levelJson : levels->GetArray()) {
            if (!JsonUtil::hasNumber(levelJson, "id")) continue;
            const int levelId = numbers.getInt(levelJson, "id", 1, kMaxLevelId, 0);
            if (levelId == 0) continue;
            LevelInfo* level = LevelInfo::create(levelId);
            if (!level) continue;
            level->setWorldId(worldId);
            level->setLevelPosX(numbers.getInt(levelJson, "x", -kMaxMapPoint, kMaxMapPoint, 0));
            level->setLevelPosY(numbers.getInt(levelJson, "y", -kMaxMapPoint, kMaxMapPoint, 0));
            // Only the first level is touched; for the others the unlocked state stays as
            // LevelInfo::create gave it.
            if (level->getLevelId() == kFirstLevelId) level->setUnlocked(true);
            // Comes last so that the world id, position and unlocked state set above are part of
            // what is written.
            level->createOrUpdateLevelInfo();
        }
    }
    numbers.report();
    STAGE_LOG("initLevelWorldData: end");
    return true;
}

// A false result can still leave worlds in `list`: when only the catalog fails, they stay there
// without the catalog's details.
bool JsonUtils::updateWorlds(Vector<WorldInfo*>& list)
{
    STAGE_LOG("JsonUtils::updateWorlds");
    if (!WorldInfo::getWorldList(list)) return false;

    rapidjson::Document document;
    const rapidjson::Value* worlds = nullptr;
    bool catalogRead = readCatalogArray(MAP_LEVEL_FILE, "worlds", document, worlds);
    if (catalogRead) {
        JsonNumberCheck numbers(MAP_LEVEL_FILE);
        // Worlds and catalog entries are matched by position, not by id, so the list must be in
        // catalog order. The smaller count bounds the loop: with 3 worlds and 2 entries, the third
        // world is left as it was.
        const size_t pairs = std::min<size_t>(list.size(), worlds->Size());
        for (size_t i = 0; i < pairs; ++i) {
            const rapidjson::Value& worldJson = (*worlds)[static_cast<rapidjson::SizeType>(i)];
            WorldInfo* world = list.at(i);
            // The current width is the fallback, so a catalog without a usable "width_content"
            // does not reset it. The icons below fall back to an empty string instead.
            world->setWidthContent(
                numbers.getInt(worldJson, "width_content", 0, kMaxMapPoint, world->getWidthContent()));
            world->setWorldIcon(JsonUtil::getString(worldJson, "world_icon", ""));
            world->setLevelIcon(JsonUtil::getString(worldJson, "level_icon", ""));
            Vector<LevelInfo*> levels;
            LevelInfo::getLevelByWorldId(world->getWorldId(), levels);
            world->setLevels(levels);
            world->setDecorations(readDecorations(worldJson, numbers));
            STAGE_LOG("decors count: %d", static_cast<int>(world->getDecorations().size()));
        }
        numbers.report();
    }
    STAGE_LOG("worlds count: %d", static_cast<int>(list.size()));
    return catalogRead;
}

// Replaces the contents of `list` with one category per usable catalog entry, each carrying its
// items and their prices.
bool JsonUtils::parseCategories(Vector<ShopCategory*>& list)
{
    rapidjson::Document document;
    const rapidjson::Value* categories = nullptr;
    bool catalogRead = readCatalogArray(SHOP_FILE, "categories", document, categories);
    STAGE_LOG("parseCategories: categories size:%d", catalogRead ? static_cast<int>(categories->Size()) : 0);
    // Cleared before the failure check, so a failed read leaves an empty list rather than the old
    // categories.
    list.clear();
    if (!catalogRead) return false;

    JsonNumberCheck numbers(SHOP_FILE);
    for (const rapidjson::Value& categoryJson : categories->GetArray()) {
        if (!JsonUtil::hasString(categoryJson, "tag")) {
            STAGE_LOG_WARN("JsonUtils: a category of %s has no tag; skipped", SHOP_FILE);
            continue;
        }
        const std::string categoryTag = JsonUtil::getString(categoryJson, "tag", "");
        const std::string categoryName = JsonUtil::getString(categoryJson, "name", "");
        STAGE_LOG("jCat[name]: %s", categoryName.c_str());
        ShopCategory* category = ShopCategory::create(categoryTag);
        if (!category) continue;
        category->setCategoryName(categoryName);
        category->createOrUpdateShopCategory();

        if (const rapidjson::Value* items = JsonUtil::getArray(categoryJson, "items")) {
            for (const rapidjson::Value& itemJson : items->GetArray()) {
                if (!JsonUtil::hasString(itemJson, "tag")) continue;
                const std::string itemTag = JsonUtil::getString(itemJson, "tag", "");
                // Each tagged item adds two records to the category, a price entry and the shop
                // item itself, joined by the same tag. A missing quantity counts as 1 and a
                // missing price as 0.
                category->addShopItemPrice(ShopItemPrice::create(
                    JsonUtil::getString(itemJson, "name", ""), itemTag, JsonUtil::getString(itemJson, "icon", ""),
                    JsonUtil::getString(itemJson, "iap_id_ios", ""),
                    JsonUtil::getString(itemJson, "iap_id_android", ""),
                    JsonUtil::getString(itemJson, "iap_id_winphone", ""), categoryTag,
                    numbers.getInt(itemJson, "quantity", 0, kMaxQuantity, 1),
                    numbers.getFloat(itemJson, "coin_price", 0.0, kMaxPrice, 0.0f),
                    numbers.getFloat(itemJson, "gem_price", 0.0, kMaxPrice, 0.0f),
                    numbers.getFloat(itemJson, "money_price", 0.0, kMaxPrice, 0.0f),
                    JsonUtil::getString(itemJson, "description", "")));
                category->addShopItem(ShopItem::create(itemTag));
            }
        }
        list.pushBack(category);
    }
    numbers.report();
    STAGE_LOG("parseCategories: end");
    return true;
}

// Fails only when "items" is missing. Entries without a tag are skipped, and an empty array still
// succeeds and refreshes the level state.
bool JsonUtils::syncInfoFromServer(const rapidjson::Value& document)
{
    const rapidjson::Value* items = JsonUtil::getArray(document, "items");
    if (!items) {
        STAGE_LOG_ERROR("JsonUtils::syncInfoFromServer: the answer has no \"items\" array");
        return false;
    }
    PlayerInfo* player = PlayerInfo::getInstance();
    for (const rapidjson::Value& itemJson : items->GetArray()) {
        if (!JsonUtil::hasString(itemJson, "tag")) continue;
        const std::string tag = JsonUtil::getString(itemJson, "tag", "");
        ShopItem* item = ShopItem::create(tag);
        if (!item) continue;
        item->setIsEquipped(JsonUtil::isTrue(itemJson, "is_equipped"));
        item->setIsPurchased(JsonUtil::isTrue(itemJson, "is_purchased"));
        // An answer without a quantity keeps the one the player has.
        item->setQuantity(JsonUtil::getInt(itemJson, "quantity", item->getQuantity()));
        item->createOrUpdateShopItem();
        // Without a player record the shop items are still updated; only the wallet copy is left
        // out.
        if (player) {
            // Takes the quantity from the item, not from the JSON, so both records agree. If the
            // item holds 7 and the answer names no quantity, the wallet also gets 7.
            mirrorIntoPlayer(player, tag, item->getQuantity());
            player->updatePlayerInfo();
        }
    }
    // The level state reads the wallet again so the screens show the server's numbers.
    LevelScore::getInstance()->syncPlayerInfo();
    return true;
}

// Appends to `list` without clearing it, so results of several pages can be gathered in one list.
// A document without a "data" array leaves it unchanged.
void JsonUtils::getInviteFriendResult(const rapidjson::Value& document, Vector<InvitedFriend*>& list)
{
    const rapidjson::Value* data = JsonUtil::getArray(document, "data");
    if (!data) return;
    for (const rapidjson::Value& entry : data->GetArray()) {
        if (!JsonUtil::hasString(entry, "id")) continue;
        // Stays empty unless the nested picture, data and url values are all there; the friend is
        // listed either way.
        std::string url;
        if (const rapidjson::Value* picture = JsonUtil::getObject(entry, "picture")) {
            if (const rapidjson::Value* pictureData = JsonUtil::getObject(*picture, "data")) {
                url = JsonUtil::getString(*pictureData, "url", "");
            }
        }
        list.pushBack(
            InvitedFriend::create(JsonUtil::getString(entry, "id", ""), JsonUtil::getString(entry, "name", ""), url));
    }
}

// Starts from an empty list, so the result holds this document's friends alone.
Vector<InvitedFriend*> JsonUtils::getInviteFriendResult(const rapidjson::Value& document)
{
    Vector<InvitedFriend*> list;
    getInviteFriendResult(document, list);
    return list;
}

// Returns the cursor for requesting the following page, or "" when there is none, which tells a
// paging caller to stop.
std::string JsonUtils::getNextPageID(const rapidjson::Value& document)
{
    const rapidjson::Value* paging = JsonUtil::getObject(document, "paging");
    // The "after" cursor alone is not enough, as a last page can carry one too. With "after" set
    // to "abc" but no "next", the result is "".
    if (!paging || !JsonUtil::getMember(*paging, "next")) return "";
    const rapidjson::Value* cursors = JsonUtil::getObject(*paging, "cursors");
    return cursors ? JsonUtil::getString(*cursors, "after", "") : "";
}
