#pragma once
// The spiny turtle (kind 26): walks and turns at walls; it never attacks.
#include "objects/enemies/BaseEnemy.h"

class SpineTurtle : public BaseEnemy {
public:
    static constexpr const char* FRAME = "sprite_rua.png";
    static constexpr const char* SKELETON = "spine/rua/rua_%d";
    static constexpr const char* SKIN = "rua_1";
    // Walkers keep pressing into the ground (points per frame).
    static constexpr float GROUND_PUSH_PT = 5.f;
    // The dead turtle's skeleton sinks a little onto its back (points).
    static constexpr float DEATH_SKELETON_Y_PT = -2.f;

    // Null when the frame is missing.
    static GameObject* create(TILE_MAP_DATA& record);
    bool selfInit(TILE_MAP_DATA& record);
    using BaseEnemy::selfInit;

    stage::Vec2 move() override;
    void update(float dt) override;
    void runAnimateDeath(stage::Ref* target, stage::SEL_CallFuncN member) override;
    void createBody(b2World* world) override { GameObject::createBody(world); }

protected:
    template <typename Kind>
    friend Kind* createEnemyKind(TILE_MAP_DATA& record, const std::string& frame);
    SpineTurtle() = default;
};
