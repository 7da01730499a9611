#pragma once
// The water scenery family (kind 18): parses and builds the decorations of
// the water layers. Scenery has no contact body.
#include "engine/core/Value.h"
#include "game/GameObject.h"

class BaseWaterEnviroment : public GameObject {
public:
    // "ObjectType" "WaterEnvironment" with an "ImageIndex" makes a kind-18
    // record; anything else leaves the record empty.
    static void parse(const stage::ValueMap& properties, TILE_MAP_DATA& record);
    // Kind 18 through WaterEnvironment; null for any other kind or a
    // missing frame.
    static GameObject* create(TILE_MAP_DATA& record);

    void createBody(b2World*) override {}

protected:
    BaseWaterEnviroment() = default;
};
