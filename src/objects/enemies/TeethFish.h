#pragma once
// The teeth fish (kind 31): swims at its depth, turns to chase the hero and
// bites on contact.
#include "objects/enemies/BaseEnemy.h"

class TeethFish : public BaseEnemy {
public:
    // Null when the frame is missing (or while the kind is not built).
    static GameObject* create(TILE_MAP_DATA& record);

protected:
    TeethFish() = default;
};
