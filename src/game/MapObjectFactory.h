#pragma once
// The one way the level map turns records into objects: it dispatches a
// record by kind to its family's factory (terrain, water scenery, bonus,
// enemy). A family that cannot build a kind yet says so through
// noFactoryFor(); the map then keeps such records in their cells, still
// waiting, instead of dropping them as it drops a record whose object failed
// to build (a missing frame).
#include <functional>

#include "game/GameObjectTypes.h"

class GameObject;

class MapObjectFactory {
public:
    using Builder = std::function<GameObject*(TILE_MAP_DATA&)>;

    // The family's object for the record, or null. `waiting` tells a kind
    // that no family builds yet (the record stays) from a failed build.
    static GameObject* build(TILE_MAP_DATA& record, bool& waiting);

    // For families: the kind has no factory yet. Logged once per kind.
    static GameObject* noFactoryFor(GAME_OBJECT_TYPE_2 type);
    static bool isWaitingForFactory(GAME_OBJECT_TYPE_2 type);

    // Replaces every family with one builder (tools and tests that run the
    // map without art); null restores the families.
    static void setBuilderOverride(Builder builder);
};
