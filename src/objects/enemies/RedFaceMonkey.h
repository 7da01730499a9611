#pragma once
// The red-faced monkey (kind 29): climbs up and down a column and throws
// bananas at the hero, turning to face the hero whenever it is on screen.
#include "objects/enemies/BaseEnemy.h"

class RedFaceMonkey : public BaseEnemy {
public:
    static constexpr const char* FRAME = "sprite_khi_do.png";
    // The second world has no monkey of its own and wears the first's.
    static constexpr const char* SKELETON = "spine/khido/khido_%d";
    static constexpr int ATTACK_RANGE_COLUMNS = 6;
    // The first banana waits this long after the monkey appears (seconds).
    static constexpr float FIRST_ATTACK_DELAY_SECONDS = 2.f;
    // The skeleton hangs off-centre on its trunk, so a turn moves the monkey
    // to the trunk's other side (points).
    static constexpr float SKELETON_X_PT = 5.f;
    static constexpr float TURN_SHIFT_PT = 32.f;
    static constexpr float DEATH_DROP_PT = 5.f;

    // Null when the frame is missing.
    static GameObject* create(TILE_MAP_DATA& record);
    bool selfInit(TILE_MAP_DATA& record);
    using BaseEnemy::selfInit;

    // Faces `direction`: a turn mirrors it and shifts it 32 points.
    void setAniamte(MOVE_DIRECTION direction) override;
    // "attack", a banana, then climbing again; the cooldown is the gap.
    void Attack(stage::Ref* target, stage::SEL_CallFuncN member) override;
    stage::Vec2 move() override;
    // Blocked sideways: climbs the other way; false (no landing this frame).
    bool revertDirection() override;
    // At the bottom of its climb it goes up again; a dead monkey fades away.
    bool resetVerticalVelocity() override;
    void update(float dt) override;
    void runAnimateDeath(stage::Ref* target, stage::SEL_CallFuncN member) override;
    // Saved into the cell it started from.
    stage::Vec2 getSavePosition() override { return _startPosition; }
    void createBody(b2World* world) override { GameObject::createBody(world); }

protected:
    template <typename Kind>
    friend Kind* createEnemyKind(TILE_MAP_DATA& record, const std::string& frame);
    RedFaceMonkey() = default;

    stage::Vec2 _startPosition;
};
