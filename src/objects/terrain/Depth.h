#pragma once
// A pit cell (kind 8): whatever lands on it is reported to the map, which
// takes a life from the hero. Invisible unless the record names a look.
#include "objects/terrain/BaseTerrain.h"

class Depth : public BaseTerrain {
public:
    static constexpr const char* FRAME = "TRANSPARENT.png";

    // "HasSmoke" (default false) into the flag, "ImageIndex" as the look.
    static void parse(const stage::ValueMap& properties, TILE_MAP_DATA& record);
    static Depth* create(TILE_MAP_DATA& record);

    virtual void selfInit(TILE_MAP_DATA& record);
    // Something landed: the member is called on the target with the pit.
    void collideAtTop(stage::Ref* target, stage::SEL_CallFuncN member) override;
    void serializedInstanceData(TILE_MAP_DATA& record) override;

    bool getHasSmoke() const { return _hasSmoke; }

protected:
    template <typename Kind>
    friend Kind* createTerrainKind(TILE_MAP_DATA& record, const std::string& frame);

    Depth() = default;

    std::string _imageName;
    bool _hasSmoke = false;
};
