#pragma once
// The shared vocabulary of everything on a level map: the kinds of map objects
// and their fixed numbers, the two headings, the projectile kinds, the record
// every object is built from and saved into, the grid cell and its address,
// and the tables that turn the names written in level maps into kinds.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"

class GameObject;

// Cells are squares of 32 points; physics runs at 32 points per metre.
constexpr float CELL_SIZE = 32.f;
constexpr float PTM_RATIO = 32.f;
constexpr float METRES_PER_POINT = 1.f / PTM_RATIO;

// The kinds of map objects. The numbers are stored in level data and every
// dispatch of the map reads them, so they never change.
enum GAME_OBJECT_TYPE_2 : int32_t {
    GAME_OBJECT_TYPE_2_NONE = 0,
    GAME_OBJECT_TYPE_2_COMPLETE = 1,
    GAME_OBJECT_TYPE_2_START_POINT = 2,
    GAME_OBJECT_TYPE_2_ROCK = 3,
    GAME_OBJECT_TYPE_2_ROCK_WATER = 4,
    GAME_OBJECT_TYPE_2_WEAK_ROCK = 5,
    GAME_OBJECT_TYPE_2_TREASURE_ROCK = 6,
    GAME_OBJECT_TYPE_2_TREASURE_SECRET = 7,
    GAME_OBJECT_TYPE_2_DEPTH = 8,
    GAME_OBJECT_TYPE_2_ROPE = 9,
    GAME_OBJECT_TYPE_2_RIVIVAL_POINT = 10,
    GAME_OBJECT_TYPE_2_INVISIBLE = 11,
    GAME_OBJECT_TYPE_2_ROCK_TO_JUMP = 12,
    GAME_OBJECT_TYPE_2_LOCK_ROCK = 13,
    GAME_OBJECT_TYPE_2_TUTORIAL = 14,
    GAME_OBJECT_TYPE_2_SPINE_ROOT = 15,
    GAME_OBJECT_TYPE_2_ROCK_BG = 16,
    GAME_OBJECT_TYPE_2_GHOST_ROCK = 17,
    GAME_OBJECT_TYPE_2_WATER_ENVIRONMENT = 18,
    GAME_OBJECT_TYPE_2_COIN = 19,
    GAME_OBJECT_TYPE_2_KEM = 20,
    GAME_OBJECT_TYPE_2_GEM = 21,
    GAME_OBJECT_TYPE_2_LIFE = 22,
    GAME_OBJECT_TYPE_2_BLOOD = 23,
    GAME_OBJECT_TYPE_2_STAR = 24,
    GAME_OBJECT_TYPE_2_BUG = 25,
    GAME_OBJECT_TYPE_2_SPINE_TURTLE = 26,
    GAME_OBJECT_TYPE_2_SPINE_PORCUPINE = 27,
    GAME_OBJECT_TYPE_2_POISON_BUTTERFLY = 28,
    GAME_OBJECT_TYPE_2_RED_FACE_MONKEY = 29,
    GAME_OBJECT_TYPE_2_CANIVOROUS_FLOWER = 30,
    GAME_OBJECT_TYPE_2_TEETH_FISH = 31,
    GAME_OBJECT_TYPE_2_LONG_XAY_DA = 32,
    GAME_OBJECT_TYPE_2_BRAKK_LAO_DAI_BOSS = 33,
    GAME_OBJECT_TYPE_2_TESK_DAI_CA_BOSS = 34,
    GAME_OBJECT_TYPE_2_VOMM_SAT_THU_BOSS = 35,
    GAME_OBJECT_TYPE_2_ZUV_SIEU_NHAN_BOSS = 36,
    GAME_OBJECT_TYPE_2_BOX_TRAP = 37,
    GAME_OBJECT_TYPE_2_WEB = 38,
    GAME_OBJECT_TYPE_2_SPINE_TRAP = 39,
    GAME_OBJECT_TYPE_2_SPINE_TRAP1 = 40,
    GAME_OBJECT_TYPE_2_BURN_OBJECT = 41,
    GAME_OBJECT_TYPE_2_BANANA = 42,
    GAME_OBJECT_TYPE_2_SPINE_BULLET = 43,
    GAME_OBJECT_TYPE_2_ICREAM = 44,
    GAME_OBJECT_TYPE_2_PLAYER = 45,
    GAME_OBJECT_TYPE_2_WATER = 46,
};
constexpr int GAME_OBJECT_TYPE_2_COUNT = 47;

// The ranges the map dispatches on.
inline bool isTerrainType(int type) { return type >= 1 && type <= 17; }
inline bool isBonusType(int type) { return type >= 19 && type <= 23; }
inline bool isEnemyType(int type) { return type >= 25 && type <= 40; }
inline bool isRegularEnemyType(int type) { return type >= 25 && type <= 31; }
inline bool isBossType(int type) { return type >= 32 && type <= 36; }
inline bool isTrapType(int type) { return type >= 37 && type <= 40; }
inline bool isProjectileType(int type) { return type >= 42 && type <= 44; }

enum MOVE_DIRECTION : int32_t {
    MOVE_DIRECTION_RIGHT = 0,
    MOVE_DIRECTION_LEFT = 1,
};

// Also the vertical heading of objects that climb or fly.
enum JUMP_DIRECTION : int32_t {
    JUMP_DIRECTION_UP = 0,
    JUMP_DIRECTION_DOWN = 1,
};

// The projectile an object fires.
enum BULLET_TYPE : int32_t {
    BULLET_TYPE_ICREAM = 0,
    BULLET_TYPE_SPINE = 1,
    BULLET_TYPE_BANANA = 2,
    BULLET_TYPE_NONE = 3,
};

// What a question block releases; a numbering of its own.
enum TREASURE_TYPE : int32_t {
    TREASURE_COIN = 0,
    TREASURE_KEM = 1,
    TREASURE_LIFE = 2,
    TREASURE_BLOOD = 3,
    TREASURE_GEM = 4,
    TREASURE_SPINE_TURTLE = 9,
    TREASURE_SPINE_PORCUPINE = 10,
    TREASURE_BUG = 11,
    TREASURE_POISON_BUTTERFLY = 12,
    TREASURE_BOX_TRAP = 13,
    TREASURE_NONE = 15,
};

// A cell address: row then column, counted from the bottom left. (-1, -1) is
// "no cell".
struct CELL_COORDINATE {
    int32_t row = -1;
    int32_t column = -1;

    CELL_COORDINATE() = default;
    CELL_COORDINATE(int32_t r, int32_t c) : row(r), column(c) {}
    bool operator==(const CELL_COORDINATE& other) const { return row == other.row && column == other.column; }
    bool operator!=(const CELL_COORDINATE& other) const { return !(*this == other); }
};

// One object to be built in one cell: read from the level file, or written
// back by a live object when its cell leaves the active window.
struct TILE_MAP_DATA {
    GAME_OBJECT_TYPE_2 type = GAME_OBJECT_TYPE_2_NONE;
    stage::Vec2 position;
    int32_t row = -1;
    int32_t column = -1;
    std::string moveDirection;
    std::string imageName;
    // Made during play: such records are left out of the cell's snapshot.
    bool isCreatedAtRuntime = false;
    std::string thirdFrameName;
    std::string secondFrameName;
    int32_t treasureType = TREASURE_NONE;
    // Amount, tutorial index, timer, hardness or z-order, by kind.
    int32_t intValue = 0;
    // Smoke, visibility, by kind.
    bool flag = true;
    int32_t randomKey = -1;
    // How many blocks of the random group keep their treasure.
    int32_t seed = -1;
};

// One grid cell, owned by the map. The object slots do not own: the nodes
// are children of the map.
struct CELL {
    std::vector<TILE_MAP_DATA> records;
    int32_t row = 0;
    int32_t column = 0;
    GameObject* terrain = nullptr;
    GameObject* background = nullptr;
    // Stops movement even when no object lives in it.
    bool solid = false;
    GAME_OBJECT_TYPE_2 terrainType = GAME_OBJECT_TYPE_2_NONE;
    bool hasSnapshot = false;

    stage::Rect getBound() const
    {
        return stage::Rect(static_cast<float>(column) * CELL_SIZE, static_cast<float>(row) * CELL_SIZE, CELL_SIZE,
                           CELL_SIZE);
    }
};

// A tutorial sign: the hero entering the trigger shows card `index`.
struct TUTORIAL_POINT {
    stage::Vec2 position;
    stage::Rect trigger;
    int32_t index = 0;
};

// Kills and pick-ups of one kind at one score factor.
struct GAME_OBJECT_MARK {
    GAME_OBJECT_TYPE_2 type = GAME_OBJECT_TYPE_2_NONE;
    int32_t count = 0;
    int32_t mark = 0;
    int32_t factor = 1;
};

// Names written in level maps ("ObjectType") to kinds; unknown names give 0.
GAME_OBJECT_TYPE_2 getTerrainType(const std::string& name);
GAME_OBJECT_TYPE_2 getWaterType(const std::string& name);
GAME_OBJECT_TYPE_2 getWaterEnvironmentType(const std::string& name);
GAME_OBJECT_TYPE_2 getBonusType(const std::string& name);
GAME_OBJECT_TYPE_2 getEnemyType(const std::string& name);
// A question block's contents; unknown names give TREASURE_NONE.
int32_t getTreasureType(const std::string& name);
