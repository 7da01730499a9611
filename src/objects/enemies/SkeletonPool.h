#pragma once
// The process-wide cache of the parsed skeleton of the current world's boss,
// so a boss's skeleton node is made from ready data instead of reading its
// JSON and atlas while the level runs. Filled by the level loading for boss
// levels, read by the bosses; it holds at most one boss at a time.
#include <map>
#include <string>
#include <vector>

#include "game/GameObjectTypes.h"

namespace stage {
class SkeletonData;
}

class SkeletonPool {
public:
    // Skeletons of the pool load at this scale.
    static constexpr float SKELETON_SCALE = 0.25f;
    // Levels per world; the last level of a world is its boss level.
    static constexpr int LEVELS_PER_WORLD = 10;

    // Created on first use and kept for the life of the process.
    static SkeletonPool* getInstance();

    // Loads only for a boss level (a multiple of ten): that world's skeletons.
    void loadDataWithLevelID(int level);
    // The skeletons world 1 to 5 needs; any other world loads nothing.
    void loadDataWithWorldID(int world);
    // Empties the pool, then reads the boss skeleton of `type` (32 to 36);
    // any other type leaves the pool empty. A missing or unreadable file is
    // logged by the skeleton runtime and leaves no entry.
    void loadDataWithGameObjectType(GAME_OBJECT_TYPE_2 type);
    // The stored data for the type, or null. Owned by the pool: retain it to
    // keep it past the next load or purge.
    stage::SkeletonData* getSkeletonDataWithGameObjectType(GAME_OBJECT_TYPE_2 type) const;
    // Releases every entry.
    void purgePool();
    int getEntryCount() const { return static_cast<int>(_pool.size()); }

    // "spine/<stem>/<stem>" of a boss type; empty for any other type.
    static std::string getSkeletonPathStem(GAME_OBJECT_TYPE_2 type);

private:
    SkeletonPool() = default;
    void selfInit();
    void initEnemyTypesForEachWorld();

    std::map<GAME_OBJECT_TYPE_2, stage::SkeletonData*> _pool;
    // Index world - 1: the enemy types whose skeletons that world needs.
    std::vector<std::vector<GAME_OBJECT_TYPE_2>> _typesForWorld;
};
