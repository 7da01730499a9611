#pragma once
// The red-faced monkey (kind 29): climbs up and down a column and throws
// bananas at the hero.
#include "objects/enemies/BaseEnemy.h"

class RedFaceMonkey : public BaseEnemy {
public:
    // Null when the frame is missing (or while the kind is not built).
    static GameObject* create(TILE_MAP_DATA& record);

protected:
    RedFaceMonkey() = default;
};
