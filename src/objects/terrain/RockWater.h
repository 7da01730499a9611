#pragma once
// An underwater block (kind 4): every block of the water terrain layer. It
// behaves as a rock but draws in front of the water surface.
#include "objects/terrain/Rock.h"

class RockWater : public Rock {
public:
    static constexpr float ROCK_WATER_GLOBAL_Z = -32.f;

    static RockWater* create(TILE_MAP_DATA& record);
    void selfInit(TILE_MAP_DATA& record) override;

protected:
    template <typename Kind>
    friend Kind* createTerrainKind(TILE_MAP_DATA& record, const std::string& frame);

    RockWater() = default;
};
