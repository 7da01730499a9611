#pragma once
// A hanging rope (kind 9): decoration only, drawn from the record's frame
// beside the cell's corner. Nothing collides with it.
#include <string>

#include "objects/terrain/SolidOrOpenTerrain.h"

class Rope : public OpenTerrain {
public:
    static constexpr const char* FRAME = "BLANK.png";
    static constexpr float ROPE_X_PT = 16.f;

    // "ImageIndex"; without one nothing is built.
    static void parse(const stage::ValueMap& properties, TILE_MAP_DATA& record);
    static Rope* create(TILE_MAP_DATA& record);

    virtual void selfInit(TILE_MAP_DATA& record);
    void serializedInstanceData(TILE_MAP_DATA& record) override;

    // Null when the sheets lack the rope's frame.
    stage::Sprite* getRope() const { return _rope; }
    const std::string& getImageName() const { return _imageName; }

protected:
    template <typename Kind>
    friend Kind* createTerrainKind(TILE_MAP_DATA& record, const std::string& frame);

    Rope() = default;

    std::string _imageName;
    stage::Sprite* _rope = nullptr;
};
