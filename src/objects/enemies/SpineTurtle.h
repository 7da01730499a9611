#pragma once
// The spiny turtle (kind 26): walks and turns at walls; it never attacks.
#include "objects/enemies/BaseEnemy.h"

class SpineTurtle : public BaseEnemy {
public:
    // Null when the frame is missing (or while the kind is not built).
    static GameObject* create(TILE_MAP_DATA& record);

protected:
    SpineTurtle() = default;
};
