#pragma once
// The carnivorous flower (kind 30): stands still and bites on contact.
#include "objects/enemies/BaseEnemy.h"

class CanivorousFlower : public BaseEnemy {
public:
    // Null when the frame is missing (or while the kind is not built).
    static GameObject* create(TILE_MAP_DATA& record);

protected:
    CanivorousFlower() = default;
};
