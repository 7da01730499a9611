#pragma once
// The collectible family (kinds 19 to 24): coins, ice creams, gems, lives,
// hearts and stars.
#include "engine/core/Value.h"
#include "game/GameObject.h"

class BaseBonus : public GameObject {
public:
    // "ObjectType" through the bonus names; absent or unknown writes nothing.
    static void parse(const stage::ValueMap& properties, TILE_MAP_DATA& record);
    static GameObject* create(TILE_MAP_DATA& record);

protected:
    BaseBonus() = default;
};
