#pragma once
// One piece of water scenery (kind 18): a frame at the depth of the water
// layer it came from, behind the surface.
#include <string>

#include "objects/terrain/BaseWaterEnviroment.h"

class WaterEnvironment : public BaseWaterEnviroment {
public:
    // "ImageIndex" becomes the image name; without it nothing is built.
    static void parse(const stage::ValueMap& properties, TILE_MAP_DATA& record);
    static WaterEnvironment* create(TILE_MAP_DATA& record);

    // The record's integer value is the depth.
    virtual void selfInit(TILE_MAP_DATA& record);
    void serializedInstanceData(TILE_MAP_DATA& record) override;

    int getDepth() const { return _depth; }
    const std::string& getImageName() const { return _imageName; }

protected:
    WaterEnvironment() = default;

    int _depth = 0;
    std::string _imageName;
};
