#pragma once
// Root and bush decoration (kind 15): a bush stands on the bottom of its
// cell, every other root hangs from the top. Nothing collides with it.
#include "objects/terrain/SolidOrOpenTerrain.h"

class SpineRoot : public OpenTerrain {
public:
    static constexpr float ROOT_GLOBAL_Z = -42.f;
    static constexpr const char* BUSH_FRAME = "bui_cay.png";

    static void parse(const stage::ValueMap& properties, TILE_MAP_DATA& record);
    static SpineRoot* create(TILE_MAP_DATA& record);

    virtual void selfInit(TILE_MAP_DATA& record);
    void serializedInstanceData(TILE_MAP_DATA& record) override;

protected:
    template <typename Kind>
    friend Kind* createTerrainKind(TILE_MAP_DATA& record, const std::string& frame);

    SpineRoot() = default;

    std::string _imageName;
};
