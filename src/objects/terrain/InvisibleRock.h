#pragma once
// An invisible wall (kind 11): the hero passes through it, while walkers
// turn at it and only the climbing monkey stands on it (the map's rules for
// other objects, BaseTerrain::canCollide...WithGameObject).
#include "objects/terrain/SolidOrOpenTerrain.h"

class InvisibleRock : public OpenTerrain {
public:
    static constexpr const char* FRAME = "TRANSPARENT.png";

    static void parse(const stage::ValueMap& properties, TILE_MAP_DATA& record);
    static InvisibleRock* create(TILE_MAP_DATA& record);

    virtual void selfInit(TILE_MAP_DATA& record);
    void serializedInstanceData(TILE_MAP_DATA& record) override;

protected:
    template <typename Kind>
    friend Kind* createTerrainKind(TILE_MAP_DATA& record, const std::string& frame);

    InvisibleRock() = default;
};
