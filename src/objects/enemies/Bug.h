#pragma once
// The rolling bug (kind 25): walks, and charges rolling when the hero is
// ahead of it; a rolling bug hurts on contact and cannot be stomped.
#include "objects/enemies/FrameCooldownEnemy.h"

class Bug : public FrameCooldownEnemy {
public:
    static constexpr const char* FRAME = "sprite_bolan.png";
    static constexpr const char* ROLL_FRAME = "sprite_bolan_attack.png";
    static constexpr const char* SKELETON = "spine/bolan/bo_lan_%d";
    static constexpr const char* ROLL_SOUND = "sync_assets/sound/BugRolling.ogg";
    static constexpr int ATTACK_RANGE_COLUMNS = 6;
    // A charge covers this far (points), three times as fast as the walk.
    static constexpr float ROLL_LENGTH_PT = 288.f;
    static constexpr float ROLL_SPEED_FACTOR = 3.f;
    // Walkers keep pressing into the ground so the map reports a landing
    // (points per frame).
    static constexpr float GROUND_PUSH_PT = 5.f;
    // The skeleton's feet sit this far above the bottom of the box (points).
    static constexpr float SKELETON_Y_PT = 5.f;

    // Null when the frame is missing.
    static GameObject* create(TILE_MAP_DATA& record);
    bool selfInit(TILE_MAP_DATA& record);
    using BaseEnemy::selfInit;

    // The charge: rolling look and sound, the cooldown restarts.
    void Attack(stage::Ref* target, stage::SEL_CallFuncN member) override;
    // Rolling look: the rolling sound, "attacking", the wider frame with its
    // bottom kept, and a body of the new size.
    void runAttackAnimate();
    // Walking look again after a charge.
    void runDefaultAnimate();
    stage::Vec2 move() override;
    // The cooldown counts frames; the not-hurt time counts seconds.
    void update(float dt) override;
    void runAnimateDeath(stage::Ref* target, stage::SEL_CallFuncN member) override;
    void saveInstaneState() override;
    void createBody(b2World* world) override { GameObject::createBody(world); }
    void onExit() override;

    float getRollDistance() const { return _rollDistance; }
    float getRollLength() const { return _rollLength; }
    unsigned getRollingSoundId() const { return _rollingSoundId; }

protected:
    template <typename Kind>
    friend Kind* createEnemyKind(TILE_MAP_DATA& record, const std::string& frame);
    Bug() = default;

    // Swaps the sprite frame, keeping the bottom where it was, re-centres the
    // skeleton and rebuilds the body for the new size.
    void changeFrameKeepingBottom(const char* frame);

    float _rollDistance = 0.f;
    float _rollLength = ROLL_LENGTH_PT;
    unsigned _rollingSoundId = 0;
};
