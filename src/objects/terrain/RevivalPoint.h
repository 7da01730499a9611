#pragma once
// A checkpoint (kind 10). Its sensor body lets the map see the hero touch
// it; the first touch checks it for good (its flag turns, a sound plays, and
// the "Checkpoint" caption, shown until the player has reached a checkpoint
// once in any level, floats away). The map keeps the checkpoint's cell as
// the place to come back to. It never stops anyone.
#include "objects/terrain/SolidOrOpenTerrain.h"

namespace stage {
class Label;
class SkeletonAnimation;
}

class RevivalPoint : public OpenTerrain {
public:
    static constexpr const char* FRAME = "TRANSPARENT.png";
    static constexpr float CHECKPOINT_GLOBAL_Z = -47.f;
    static constexpr const char* SKELETON_JSON = "spine/background/checkpoint.json";
    static constexpr const char* SKELETON_ATLAS = "spine/background/checkpoint.atlas";
    static constexpr float SKELETON_SCALE = 0.25f;
    static constexpr float SKELETON_GLOBAL_Z = -39.f;
    static constexpr const char* CHECKED_ANIMATION = "check";
    static constexpr const char* UNCHECKED_ANIMATION = "chuacheck";
    static constexpr const char* SOUND = "sync_assets/sound/CheckPoint.ogg";
    // The caption over an unchecked checkpoint, and how it floats away.
    static constexpr const char* CAPTION = "Checkpoint";
    static constexpr const char* CAPTION_FONT = "BerlinSansFBDemi-Bold.ttf";
    static constexpr float CAPTION_FONT_SIZE_PT = 17.f;
    static constexpr float CAPTION_Y_PT = 40.f;
    static constexpr float CAPTION_RISE_PT = 48.f;
    static constexpr float CAPTION_RISE_SECONDS = 0.5f;
    static constexpr float CAPTION_FADE_SECONDS = 0.5f;

    // Reads nothing: every checkpoint starts unchecked.
    static void parse(const stage::ValueMap& properties, TILE_MAP_DATA& record);
    static RevivalPoint* create(TILE_MAP_DATA& record);

    virtual void selfInit(TILE_MAP_DATA& record);
    // A sensor box the size of the checkpoint, only while it is unchecked.
    void createBody(b2World* world) override;
    // The body goes before the checkpoint is saved.
    void saveInstaneState() override;
    // The hero touched it: checked, the first time only.
    void collideAtTop(stage::Ref* target, stage::SEL_CallFuncN member) override;
    // Kind 10 and the checked flag.
    void serializedInstanceData(TILE_MAP_DATA& record) override;

    bool getIsChecked() const { return _checked; }
    // Null when the skeleton files are missing.
    stage::SkeletonAnimation* getSkeleton() const { return _skeleton; }
    // Null when the caption is not shown.
    stage::Label* getCaption() const { return _caption; }

protected:
    template <typename Kind>
    friend Kind* createTerrainKind(TILE_MAP_DATA& record, const std::string& frame);

    RevivalPoint() = default;

    stage::SkeletonAnimation* _skeleton = nullptr;
    bool _checked = false;
    stage::Label* _caption = nullptr;
};
