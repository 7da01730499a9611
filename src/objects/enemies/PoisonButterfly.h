#pragma once
// The poison butterfly (kind 28): patrols a 640 by 64 rectangle through the
// blocks; its touch shocks the hero.
#include "objects/enemies/BaseEnemy.h"

class PoisonButterfly : public BaseEnemy {
public:
    // Null when the frame is missing (or while the kind is not built).
    static GameObject* create(TILE_MAP_DATA& record);

protected:
    PoisonButterfly() = default;
};
