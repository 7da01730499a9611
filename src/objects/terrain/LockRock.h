#pragma once
// The lock at a boss arena's entrance (kind 13): invisible, and solid only
// for the hero walking right into its left face. The map then walls the hero
// in behind itself and takes the lock away.
#include "objects/terrain/BaseTerrain.h"

class LockRock : public BaseTerrain {
public:
    static constexpr const char* FRAME = "TRANSPARENT.png";

    static void parse(const stage::ValueMap& properties, TILE_MAP_DATA& record);
    static LockRock* create(TILE_MAP_DATA& record);

    virtual void selfInit(TILE_MAP_DATA& record);
    void serializedInstanceData(TILE_MAP_DATA& record) override;
    bool isAllowCollide() override { return true; }
    bool canCollideTopWith(GameObject*) override { return false; }
    bool canCollideBottomWith(GameObject*) override { return false; }
    bool canCollideLeftWith(GameObject*) override { return true; }
    bool canCollideRightWith(GameObject*) override { return false; }

protected:
    template <typename Kind>
    friend Kind* createTerrainKind(TILE_MAP_DATA& record, const std::string& frame);

    LockRock() = default;
};
