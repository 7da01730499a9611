/*
 * Chooses a builder for a map record by its kind and remembers which kinds no family can build. A
 * family's create() reports such a kind through noFactoryFor(), and build() reads that mark back
 * when it gets no object.
 */
#include "game/MapObjectFactory.h"

#include <bitset>

#include "engine/core/Log.h"
#include "game/GameObject.h"
#include "objects/bonus/BaseBonus.h"
#include "objects/enemies/BaseEnemy.h"
#include "objects/terrain/BaseTerrain.h"
#include "objects/terrain/BaseWaterEnviroment.h"

namespace {

struct FactoryState {
    MapObjectFactory::Builder override;
    std::bitset<GAME_OBJECT_TYPE_2_COUNT> waiting;
    std::bitset<GAME_OBJECT_TYPE_2_COUNT> logged;
};

// Created on first use, so it is ready however early a caller arrives.
FactoryState& state()
{
    static FactoryState s;
    return s;
}

// Guards the bitsets, whose set() and test() throw for a position out of range.
bool validType(int type)
{
    return type >= 0 && type < GAME_OBJECT_TYPE_2_COUNT;
}

} // namespace

GameObject* MapObjectFactory::build(TILE_MAP_DATA& record, bool& waiting)
{
    waiting = false;
    FactoryState& s = state();
    const int type = record.type;
    GameObject* object = nullptr;
    // An override answers for every kind, and its null is not passed on to the families. Water is
    // tested by its exact kind ahead of the group tests.
    if (s.override) object = s.override(record);
    else if (type == GAME_OBJECT_TYPE_2_WATER_ENVIRONMENT) object = BaseWaterEnviroment::create(record);
    else if (isBonusType(type)) object = BaseBonus::create(record);
    else if (isEnemyType(type)) object = BaseEnemy::create(record);
    else if (isTerrainType(type)) object = BaseTerrain::create(record);
    // Read only after the build, since the mark may be set during it.
    if (!object) waiting = isWaitingForFactory(record.type);
    return object;
}

GameObject* MapObjectFactory::noFactoryFor(GAME_OBJECT_TYPE_2 type)
{
    if (!validType(type)) return nullptr;
    FactoryState& s = state();
    s.waiting.set(static_cast<std::size_t>(type));
    if (!s.logged.test(static_cast<std::size_t>(type))) {
        s.logged.set(static_cast<std::size_t>(type));
        STAGE_LOG_WARN("MapObjectFactory: no factory builds kind %d yet; its records stay in their cells",
                       static_cast<int>(type));
    }
    return nullptr;
}

bool MapObjectFactory::isWaitingForFactory(GAME_OBJECT_TYPE_2 type)
{
    return validType(type) && state().waiting.test(static_cast<std::size_t>(type));
}

void MapObjectFactory::setBuilderOverride(Builder builder)
{
    FactoryState& s = state();
    s.override = std::move(builder);
    // Each set of builders says for itself which kinds it lacks.
    s.waiting.reset();
}
