/*
 * Narrows a level number to a world, the world to its boss types, and a type to a file stem whose
 * parsed data is stored under that type. Each load by type purges first, so the previous boss's
 * data goes before the new files are read. The pool holds one reference per entry, taken on
 * storing and given back by purgePool; lookups hand out the pointer without adding one.
 */
#include "objects/enemies/SkeletonPool.h"

#include "engine/core/Log.h"
#include "engine/skeleton/SkeletonData.h"

using namespace stage;

namespace {

// File stems of the boss skeletons by type.
const std::map<GAME_OBJECT_TYPE_2, const char*>& bossStems()
{
    static const std::map<GAME_OBJECT_TYPE_2, const char*> stems = {
        {GAME_OBJECT_TYPE_2_LONG_XAY_DA, "long_xay_da"},
        {GAME_OBJECT_TYPE_2_BRAKK_LAO_DAI_BOSS, "brakk_lao_dai"},
        {GAME_OBJECT_TYPE_2_TESK_DAI_CA_BOSS, "tesk_dai_ca"},
        {GAME_OBJECT_TYPE_2_VOMM_SAT_THU_BOSS, "vomm_sat_thu"},
        {GAME_OBJECT_TYPE_2_ZUV_SIEU_NHAN_BOSS, "zuv_sieu_nhan"},
    };
    return stems;
}

} // namespace

SkeletonPool* SkeletonPool::getInstance()
{
    static SkeletonPool* instance = nullptr;
    if (!instance) {
        instance = new SkeletonPool();
        instance->selfInit();
    }
    return instance;
}

void SkeletonPool::selfInit()
{
    initEnemyTypesForEachWorld();
}

void SkeletonPool::initEnemyTypesForEachWorld()
{
    // One type per world: loading a type empties the pool first, so a second type in a list would
    // replace the first.
    _typesForWorld = {
        {GAME_OBJECT_TYPE_2_LONG_XAY_DA},
        {GAME_OBJECT_TYPE_2_BRAKK_LAO_DAI_BOSS},
        {GAME_OBJECT_TYPE_2_TESK_DAI_CA_BOSS},
        {GAME_OBJECT_TYPE_2_VOMM_SAT_THU_BOSS},
        {GAME_OBJECT_TYPE_2_ZUV_SIEU_NHAN_BOSS},
    };
}

std::string SkeletonPool::getSkeletonPathStem(GAME_OBJECT_TYPE_2 type)
{
    auto it = bossStems().find(type);
    if (it == bossStems().end()) return std::string();
    return std::string("spine/") + it->second + "/" + it->second;
}

void SkeletonPool::loadDataWithLevelID(int level)
{
    // Level 0 would pass the remainder test, hence the separate check. Level 20 gives world 2;
    // level 15 returns here and leaves the pool as it was.
    if (level <= 0 || level % LEVELS_PER_WORLD != 0) return;
    loadDataWithWorldID(level / LEVELS_PER_WORLD);
}

void SkeletonPool::loadDataWithWorldID(int world)
{
    // Level 60 arrives as world 6 and stops here, with the current entry untouched.
    if (world < 1 || world > static_cast<int>(_typesForWorld.size())) {
        STAGE_LOG_WARN("SkeletonPool::loadDataWithWorldID: no world %d; nothing is loaded", world);
        return;
    }
    for (GAME_OBJECT_TYPE_2 type : _typesForWorld[static_cast<std::size_t>(world - 1)]) loadDataWithGameObjectType(type);
}

void SkeletonPool::loadDataWithGameObjectType(GAME_OBJECT_TYPE_2 type)
{
    purgePool();
    const std::string stem = getSkeletonPathStem(type);
    if (stem.empty()) return;
    if (_pool.count(type)) return;
    // The runtime logs which file is missing or malformed; the pool keeps no entry then.
    SkeletonData* data = SkeletonData::createFromFiles(stem + ".json", stem + ".atlas", SKELETON_SCALE);
    if (!data) {
        STAGE_LOG_WARN("SkeletonPool: no skeleton data for type %d (\"%s\")", static_cast<int>(type), stem.c_str());
        return;
    }
    // The pool's own reference, matched by the release in purgePool.
    data->retain();
    _pool[type] = data;
}

SkeletonData* SkeletonPool::getSkeletonDataWithGameObjectType(GAME_OBJECT_TYPE_2 type) const
{
    auto it = _pool.find(type);
    // A lookup with find adds nothing to the map, so purgePool never meets a null entry.
    return it == _pool.end() ? nullptr : it->second;
}

void SkeletonPool::purgePool()
{
    // The map holds raw pointers, so clearing it alone would not give the references back.
    for (auto& entry : _pool) entry.second->release();
    _pool.clear();
}
