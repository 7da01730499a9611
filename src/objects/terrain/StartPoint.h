#pragma once
// The level's start and finish portals (kinds 2 and 1): a looping portal
// animation over an empty frame. Nothing collides with a portal.
#include "objects/terrain/SolidOrOpenTerrain.h"

namespace stage {
class SkeletonAnimation;
}

class StartPoint : public OpenTerrain {
public:
    static constexpr const char* FRAME = "BLANK.png";
    static constexpr float PORTAL_GLOBAL_Z = -47.f;
    static constexpr float PORTAL_ART_GLOBAL_Z = -39.f;
    static constexpr float PORTAL_ART_Y_PT = 16.f;
    static constexpr float PORTAL_ART_SCALE = 0.25f;
    static constexpr const char* PORTAL_JSON = "spine/background/congkhonggian.json";
    static constexpr const char* PORTAL_ATLAS = "spine/background/congkhonggian.atlas";

    static StartPoint* create(TILE_MAP_DATA& record);

    virtual void selfInit(TILE_MAP_DATA& record);
    void serializedInstanceData(TILE_MAP_DATA& record) override;
    bool canCollideWith(GameObject*) override { return false; }

    // Null when the portal's skeleton files are missing.
    stage::SkeletonAnimation* getPortal() const { return _portal; }

protected:
    template <typename Kind>
    friend Kind* createTerrainKind(TILE_MAP_DATA& record, const std::string& frame);

    StartPoint() = default;

    stage::SkeletonAnimation* _portal = nullptr;
};
