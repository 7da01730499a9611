#pragma once
// A crumbling block (kind 5). Each landing on it, and each bump from below,
// cracks it one stage, with a cooldown in between; once its hardness is used
// up it stops holding anyone a moment later, plays its break and leaves.
// Three frame families show hardness 3, 2 and 1, each with crack overlays
// named after the family ("w1_weak_1" + "1" ... + "3").
#include <string>
#include <vector>

#include "objects/terrain/SolidOrOpenTerrain.h"

namespace stage {
class Action;
class FiniteTimeAction;
}

class WeakRock : public SolidOrOpenTerrain {
public:
    static constexpr const char* SOUND = "sync_assets/sound/WeakRock.ogg";
    static constexpr const char* OVERLAY_FRAME = "BLANK.png";
    static constexpr const char* CRUMBLED_FRAME = "TRANSPARENT.png";
    // Seconds until the next crack may come, and until a spent block crumbles.
    static constexpr float CRACK_COOLDOWN_S = 3.f;
    static constexpr float CRUMBLE_DELAY_S = 1.f;
    // The cooldown runs down by this every frame, whatever the real frame
    // time: the world is stepped in fixed frames.
    static constexpr float COOLDOWN_STEP_S = 0.0167f;
    // Each crack or break frame shows this long.
    static constexpr float CRACK_FRAME_S = 0.2f;
    // The crack overlay sits over the block and draws above the terrain.
    static constexpr float OVERLAY_X_PT = 16.f;
    static constexpr float OVERLAY_GLOBAL_Z = -31.f;
    // The bump from below: up this far, then back, each half this long.
    static constexpr float BUMP_HEIGHT_PT = 4.f;
    static constexpr float BUMP_HALF_SECONDS = 0.1f;

    // "FrameLevel1" (the image name), "FrameLevel2", "FrameLevel3" and
    // "HardLevel" (> 0) are all required; without them nothing is built.
    static void parse(const stage::ValueMap& properties, TILE_MAP_DATA& record);
    static WeakRock* create(TILE_MAP_DATA& record);
    // A frame family's block frame: the stem with ".png".
    static std::string getFrame(const std::string& name);

    virtual void selfInit(TILE_MAP_DATA& record);

    // Landed on (or cracked by a bump, with no target): one stage of cracking
    // unless the cooldown is running or nothing is left to crack.
    void collideAtTop(stage::Ref* target, stage::SEL_CallFuncN member) override;
    // The hero's head: a hop that cracks the block at its top. Every bump
    // hops, even one that comes while the last is still running.
    void collideAtBottom(stage::Ref* target, stage::SEL_CallFuncN member) override;
    // Counts the cooldown down; at its end a spent block crumbles.
    void update(float dt) override;
    // A crumbled block opens its cell.
    bool shouldRemoveTerrain() override { return !_solid; }
    // Frame families and the hardness left (at least 1: a saved block comes
    // back whole enough to stand on, with no cooldown).
    void serializedInstanceData(TILE_MAP_DATA& record) override;

    bool stopsHero() override { return _solid; }

    // The overlay animations: the first and second cracks, and the break.
    stage::Action* createWeak1Action();
    stage::Action* createWeak2Action();
    stage::Action* createWeak3Action();
    void setChildVisible();
    void setChildInVisible();

    int getHardness() const { return _hardness; }
    float getCooldown() const { return _cooldown; }
    bool isSolid() const { return _solid; }
    stage::Sprite* getOverlay() const { return _overlay; }

protected:
    template <typename Kind>
    friend Kind* createTerrainKind(TILE_MAP_DATA& record, const std::string& frame);

    WeakRock() = default;

    // The overlay frames (each stem + ".png") once, 0.2 s each; frames the
    // sheets lack are left out, keeping the action's length.
    stage::FiniteTimeAction* createOverlayFrames(const std::vector<std::string>& stems);
    // Spent and cooled down: no longer solid, the break plays, then it goes.
    void crumble();

    int _hardness = 0;
    float _cooldown = 0.f;
    std::string _frameLevel1;
    std::string _frameLevel2;
    std::string _frameLevel3;
    stage::Sprite* _overlay = nullptr;
    bool _solid = true;
};
