#pragma once
// A question block (kind 6). Hit from below by the hero, or from a side by
// the hero's ice cream, it opens once: it releases what it holds (a bonus
// that pops out and up, or an enemy), scores the opening, plays its break and
// goes. A block holding nothing (treasure 15) shows its own tile and breaks
// the same way.
#include <string>

#include "objects/terrain/SolidOrOpenTerrain.h"

namespace stage {
class SkeletonAnimation;
}

class TreasureRock : public SolidOrOpenTerrain {
public:
    static constexpr float TREASURE_GLOBAL_Z = -44.f;
    static constexpr const char* FULL_FRAME = "tiledauhoi_1.png";
    static constexpr const char* FULL_FRAME_2 = "tiledauhoi_2.png";
    static constexpr float FULL_FRAME_SECONDS = 0.2f;
    static constexpr const char* SOUND = "sync_assets/sound/DestroyBrickBlock.ogg";
    // Break skeletons by world: an empty block crumbles, a full one bursts.
    static constexpr const char* EMPTY_BREAK_SKELETON = "spine/background/Wolrd%d_tile_dat";
    static constexpr const char* FULL_BREAK_SKELETON = "spine/background/World%d_tile_question_sign";
    static constexpr float BREAK_SCALE = 0.25f;
    // After its break the block waits this long before it leaves the scene.
    static constexpr float CLEAN_DELAY_S = 0.5f;
    // A bonus out of the block pops up and sideways (points per frame).
    static constexpr float POP_VERTICAL_VELOCITY = 6.f;
    static constexpr float POP_HORIZONTAL_VELOCITY = 2.5f;

    // "ImageIndex", "Treasure" and "Amount" are required; "RandomKey" and
    // "Seed" join the block to a random group when both are above 0.
    static void parse(const stage::ValueMap& properties, TILE_MAP_DATA& record);
    static TreasureRock* create(TILE_MAP_DATA& record);
    // The kind a treasure code releases (0 when it releases nothing).
    static GAME_OBJECT_TYPE_2 getObjectTypeForTreasure(int treasure);

    virtual void selfInit(TILE_MAP_DATA& record);

    // The hero's head: while solid, opens the block. A bonus pops out.
    void collideAtBottom(stage::Ref* target, stage::SEL_CallFuncN member) override;
    // The hero's ice cream from either side opens it too, with no pop.
    void collideAtLeft(stage::Ref* target, stage::SEL_CallFuncN member) override;
    void collideAtRight(stage::Ref* target, stage::SEL_CallFuncN member) override;
    // Opened: no longer solid and unseen; the map forgets it at once, and
    // the node leaves after its break. A second call changes nothing.
    void removeInstance() override;
    bool shouldRemoveTerrain() override { return !_solid; }
    void serializedInstanceData(TILE_MAP_DATA& record) override;

    bool stopsHero() override { return _solid; }

    // Scores the opening, builds what the block holds (null when it holds
    // nothing or the object cannot be built) and plays the breaking sound.
    GameObject* createObjectWhenCollide();
    void runAnim();
    void runAnimBreak();
    void clean();

    int getTreasureType() const { return _treasureType; }
    int getAmount() const { return _amount; }
    bool isSolid() const { return _solid; }
    stage::SkeletonAnimation* getBreakSkeleton() const { return _breakSkeleton; }

protected:
    template <typename Kind>
    friend Kind* createTerrainKind(TILE_MAP_DATA& record, const std::string& frame);

    TreasureRock() = default;

    // Opens the block for the target; `pop` gives a bonus its pop-out speed.
    void open(stage::Ref* target, stage::SEL_CallFuncN member, bool pop);

    int _treasureType = TREASURE_NONE;
    int _amount = 0;
    std::string _imageName;
    stage::SkeletonAnimation* _breakSkeleton = nullptr;
    bool _solid = true;
};
