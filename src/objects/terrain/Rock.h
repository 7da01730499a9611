#pragma once
// A solid block (kind 3) showing one tile frame. Hit from below it hops up
// and back, and while it is up it carries a force that the map uses to
// knock out walkers standing on it.
#include "objects/terrain/BaseTerrain.h"

class Rock : public BaseTerrain {
public:
    // The hop: up this far, then back, each half taking this long.
    static constexpr float BUMP_HEIGHT_PT = 4.f;
    static constexpr float BUMP_HALF_SECONDS = 0.1f;

    // "ImageIndex" is the frame; without one nothing is built.
    static void parse(const stage::ValueMap& properties, TILE_MAP_DATA& record);
    static Rock* create(TILE_MAP_DATA& record);

    virtual void selfInit(TILE_MAP_DATA& record);
    // The hero's head hit the block: one hop at a time.
    void collideAtBottom(stage::Ref* target, stage::SEL_CallFuncN member) override;
    void serializedInstanceData(TILE_MAP_DATA& record) override;

    bool isBumping() const { return _bumping; }
    const std::string& getImageName() const { return _imageName; }

protected:
    template <typename Kind>
    friend Kind* createTerrainKind(TILE_MAP_DATA& record, const std::string& frame);

    Rock() = default;

    std::string _imageName;
    bool _bumping = false;
};
