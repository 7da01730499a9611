#pragma once
// The enemy family (kinds 25 to 40): walkers, fliers, bosses and traps.
#include "engine/core/Value.h"
#include "game/GameObject.h"

class BaseEnemy : public GameObject {
public:
    // "ObjectType" through the enemy names, then "MoveDirection"; absent or
    // unknown names write nothing.
    static void parse(const stage::ValueMap& properties, TILE_MAP_DATA& record);
    static GameObject* create(TILE_MAP_DATA& record);

protected:
    BaseEnemy() = default;
};
