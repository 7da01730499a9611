#pragma once
// A star block (kind 7). The first head bump releases a star and turns the
// block into its used look; every later bump only makes it hop. It stays
// solid for good.
#include "objects/terrain/BaseTerrain.h"

class TreasureSecret : public BaseTerrain {
public:
    static constexpr const char* FRAME = "TRANSPARENT.png";
    // Per world: two frames alternate while the star is inside, the third
    // shows once it is out.
    static constexpr const char* STAR_FRAME_1 = "World%d_tile_star1.png";
    static constexpr const char* STAR_FRAME_2 = "World%d_tile_star2.png";
    static constexpr const char* USED_FRAME = "World%d_tile_star3.png";
    static constexpr float STAR_FRAME_SECONDS = 0.2f;
    static constexpr float TREASURE_GLOBAL_Z = -44.f;
    // The treasure state of a block whose star is out.
    static constexpr int STATE_USED = 14;
    // The hop: up this far, then back, each half this long.
    static constexpr float BUMP_HEIGHT_PT = 4.f;
    static constexpr float BUMP_HALF_SECONDS = 0.1f;

    // Reads nothing: every star block starts with its star inside.
    static void parse(const stage::ValueMap& properties, TILE_MAP_DATA& record);
    static TreasureSecret* create(TILE_MAP_DATA& record);

    virtual void selfInit(TILE_MAP_DATA& record);

    // The hero's head: a hop, and the star the first time.
    void collideAtBottom(stage::Ref* target, stage::SEL_CallFuncN member) override;
    // Only takes the block's solidity away; the block stays.
    void removeInstance() override { _solid = false; }
    bool shouldRemoveTerrain() override { return !_solid; }
    // Kind 7 with the treasure state.
    void serializedInstanceData(TILE_MAP_DATA& record) override;
    bool isAllowCollide() override { return _solid; }

    // The star, handed to the target's member when it could be built.
    void createObjectWhenCollide(stage::Ref* target, stage::SEL_CallFuncN member);
    // The star is out: the used look.
    void changeToZero();
    // The hop, unless one is running.
    void handleCollideAtBottom();
    void resetForce() { _force = 0.f; }
    void resetMove() { _bumping = false; }
    void runAnim();
    void clean() { cleanMe(); }

    int getTreasureState() const { return _treasureState; }
    bool isSolid() const { return _solid; }
    bool isBumping() const { return _bumping; }

protected:
    template <typename Kind>
    friend Kind* createTerrainKind(TILE_MAP_DATA& record, const std::string& frame);

    TreasureSecret() = default;

    static std::string worldFrame(const char* pattern);

    int _treasureState = TREASURE_NONE;
    bool _solid = true;
    bool _bumping = false;
};
