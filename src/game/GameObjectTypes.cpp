/*
 * Turns the text name of an object into its numeric kind, with one function for each category.
 * Most of them search a constant table through lookUp, while the two water functions compare
 * against a single name. A name is known only within its category, so the caller chooses the
 * function first, and a miss comes back as the NONE value instead of an error.
 */
#include "game/GameObjectTypes.h"

#include <string_view>
#include <utility>

namespace {

// Scans in order and returns the first match, so a duplicate key further down would have no
// effect. The comparison covers the whole name and its case: "rock" does not find "Rock". N is
// deduced from the array, so a new row needs no count changed.
template <typename T, std::size_t N>
T lookUp(const std::pair<std::string_view, T> (&table)[N], const std::string& name, T fallback)
{
    for (const auto& [key, value] : table) {
        if (key == name) return value;
    }
    return fallback;
}

const std::pair<std::string_view, GAME_OBJECT_TYPE_2> TERRAIN_NAMES[] = {
    {"Rock", GAME_OBJECT_TYPE_2_ROCK},
    {"RockBg", GAME_OBJECT_TYPE_2_ROCK_BG},
    {"WeakRock", GAME_OBJECT_TYPE_2_WEAK_ROCK},
    {"TreasureRock", GAME_OBJECT_TYPE_2_TREASURE_ROCK},
    {"TreasureSecret", GAME_OBJECT_TYPE_2_TREASURE_SECRET},
    {"GhostRock", GAME_OBJECT_TYPE_2_GHOST_ROCK},
    {"Depth", GAME_OBJECT_TYPE_2_DEPTH},
    {"Rope", GAME_OBJECT_TYPE_2_ROPE},
    {"Invisible", GAME_OBJECT_TYPE_2_INVISIBLE},
    {"RockToJump", GAME_OBJECT_TYPE_2_ROCK_TO_JUMP},
    {"LockRock", GAME_OBJECT_TYPE_2_LOCK_ROCK},
    {"StartPoint", GAME_OBJECT_TYPE_2_START_POINT},
    {"Complete", GAME_OBJECT_TYPE_2_COMPLETE},
    {"Revival", GAME_OBJECT_TYPE_2_RIVIVAL_POINT},
    {"Tutorial", GAME_OBJECT_TYPE_2_TUTORIAL},
    {"SpineRoot", GAME_OBJECT_TYPE_2_SPINE_ROOT},
};

const std::pair<std::string_view, GAME_OBJECT_TYPE_2> BONUS_NAMES[] = {
    {"Coin", GAME_OBJECT_TYPE_2_COIN}, {"Kem", GAME_OBJECT_TYPE_2_KEM},     {"Gem", GAME_OBJECT_TYPE_2_GEM},
    {"Life", GAME_OBJECT_TYPE_2_LIFE}, {"Blood", GAME_OBJECT_TYPE_2_BLOOD},
};

// "SpineTrap" and "SpineTrap1" need separate rows, as a key is not matched as a prefix.
const std::pair<std::string_view, GAME_OBJECT_TYPE_2> ENEMY_NAMES[] = {
    {"SpineTurtle", GAME_OBJECT_TYPE_2_SPINE_TURTLE},
    {"SpineTrap", GAME_OBJECT_TYPE_2_SPINE_TRAP},
    {"SpineTrap1", GAME_OBJECT_TYPE_2_SPINE_TRAP1},
    {"SpinePorcupine", GAME_OBJECT_TYPE_2_SPINE_PORCUPINE},
    {"Bug", GAME_OBJECT_TYPE_2_BUG},
    {"RedFaceMonkey", GAME_OBJECT_TYPE_2_RED_FACE_MONKEY},
    {"PoisonButterfly", GAME_OBJECT_TYPE_2_POISON_BUTTERFLY},
    {"CanivorousFlower", GAME_OBJECT_TYPE_2_CANIVOROUS_FLOWER},
    {"TeethFish", GAME_OBJECT_TYPE_2_TEETH_FISH},
    {"Web", GAME_OBJECT_TYPE_2_WEB},
    {"BoxTrap", GAME_OBJECT_TYPE_2_BOX_TRAP},
    {"LongXayDa", GAME_OBJECT_TYPE_2_LONG_XAY_DA},
    {"BrakkLaoDaiBoss", GAME_OBJECT_TYPE_2_BRAKK_LAO_DAI_BOSS},
    {"TeskDaiCaBoss", GAME_OBJECT_TYPE_2_TESK_DAI_CA_BOSS},
    {"VommSatThuBoss", GAME_OBJECT_TYPE_2_VOMM_SAT_THU_BOSS},
    {"ZuvSieuNhanBoss", GAME_OBJECT_TYPE_2_ZUV_SIEU_NHAN_BOSS},
};

// Reuses names from the bonus and enemy tables but gives them treasure values: "Coin" yields
// TREASURE_COIN here and GAME_OBJECT_TYPE_2_COIN through getBonusType. Enemies without a row, such
// as "Web", come back as TREASURE_NONE.
const std::pair<std::string_view, int32_t> TREASURE_NAMES[] = {
    {"Coin", TREASURE_COIN},
    {"Kem", TREASURE_KEM},
    {"Life", TREASURE_LIFE},
    {"Blood", TREASURE_BLOOD},
    {"Gem", TREASURE_GEM},
    {"SpineTurtle", TREASURE_SPINE_TURTLE},
    {"SpinePorcupine", TREASURE_SPINE_PORCUPINE},
    {"Bug", TREASURE_BUG},
    {"PoisonButterfly", TREASURE_POISON_BUTTERFLY},
    {"BoxTrap", TREASURE_BOX_TRAP},
};

} // namespace

GAME_OBJECT_TYPE_2 getTerrainType(const std::string& name)
{
    return lookUp(TERRAIN_NAMES, name, GAME_OBJECT_TYPE_2_NONE);
}

GAME_OBJECT_TYPE_2 getWaterType(const std::string& name)
{
    return name == "Water" ? GAME_OBJECT_TYPE_2_WATER : GAME_OBJECT_TYPE_2_NONE;
}

GAME_OBJECT_TYPE_2 getWaterEnvironmentType(const std::string& name)
{
    return name == "WaterEnvironment" ? GAME_OBJECT_TYPE_2_WATER_ENVIRONMENT : GAME_OBJECT_TYPE_2_NONE;
}

GAME_OBJECT_TYPE_2 getBonusType(const std::string& name)
{
    return lookUp(BONUS_NAMES, name, GAME_OBJECT_TYPE_2_NONE);
}

GAME_OBJECT_TYPE_2 getEnemyType(const std::string& name)
{
    return lookUp(ENEMY_NAMES, name, GAME_OBJECT_TYPE_2_NONE);
}

int32_t getTreasureType(const std::string& name)
{
    // The cast is needed because lookUp deduces T from both the table and the fallback, and the
    // two must agree on int32_t.
    return lookUp(TREASURE_NAMES, name, static_cast<int32_t>(TREASURE_NONE));
}
