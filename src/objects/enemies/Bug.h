#pragma once
// The rolling bug (kind 25): walks, and charges rolling when the hero is
// ahead of it; a rolling bug hurts on contact and cannot be stomped.
#include "objects/enemies/BaseEnemy.h"

class Bug : public BaseEnemy {
public:
    // Null when the frame is missing (or while the kind is not built).
    static GameObject* create(TILE_MAP_DATA& record);

protected:
    Bug() = default;
};
