#pragma once
// A background block (kind 16) behind the play area: a tile frame at the
// depth the loader gave its layer. Nothing collides with it.
#include "objects/terrain/SolidOrOpenTerrain.h"

class TerrainBg : public OpenTerrain {
public:
    // "ImageIndex" is the frame; without the property nothing is built.
    static void parse(const stage::ValueMap& properties, TILE_MAP_DATA& record);
    static TerrainBg* create(TILE_MAP_DATA& record);

    // The record's integer value is the depth.
    virtual void selfInit(TILE_MAP_DATA& record);
    void serializedInstanceData(TILE_MAP_DATA& record) override;

protected:
    template <typename Kind>
    friend Kind* createTerrainKind(TILE_MAP_DATA& record, const std::string& frame);

    TerrainBg() = default;

    std::string _imageName;
    int _depth = 0;
};
