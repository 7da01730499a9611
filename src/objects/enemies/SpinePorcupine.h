#pragma once
// The porcupine (kind 27): walks, and shoots a quill at a hero ahead of it.
#include "objects/enemies/BaseEnemy.h"

class SpinePorcupine : public BaseEnemy {
public:
    static constexpr const char* FRAME = "sprite_nhim.png";
    // The second world has no porcupine of its own and wears the first's.
    static constexpr const char* SKELETON = "spine/nhim/nhim_%d";
    static constexpr int ATTACK_RANGE_COLUMNS = 6;
    // The quill leaves this long after the attack starts (seconds).
    static constexpr float QUILL_DELAY_SECONDS = 0.5f;
    static constexpr float GROUND_PUSH_PT = 5.f;
    static constexpr float SKELETON_Y_PT = 3.f;

    // Null when the frame is missing.
    static GameObject* create(TILE_MAP_DATA& record);
    bool selfInit(TILE_MAP_DATA& record);
    using BaseEnemy::selfInit;

    // "attack", the quill half a second later, then walking again; the
    // cooldown is the gap.
    void Attack(stage::Ref* target, stage::SEL_CallFuncN member) override;
    stage::Vec2 move() override;
    void update(float dt) override;
    void runAnimateDeath(stage::Ref* target, stage::SEL_CallFuncN member) override;
    void createBody(b2World* world) override { GameObject::createBody(world); }

protected:
    template <typename Kind>
    friend Kind* createEnemyKind(TILE_MAP_DATA& record, const std::string& frame);
    SpinePorcupine() = default;
};
