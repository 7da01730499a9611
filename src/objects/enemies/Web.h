#pragma once
// The spider web (kind 38): it catches a hero that touches it, and lets go
// after the hero has tapped free (its enemy.json "freeze" is the number of
// taps, its "gap" the seconds between the hearts a caught hero loses). The
// map binds the hero to it; the web only changes its look while it holds the
// hero, and is not used up by a catch.
#include "objects/enemies/BaseEnemy.h"

class Web : public BaseEnemy {
public:
    static constexpr const char* FRAME = "mang_nhen_A_1x3.png";
    static constexpr const char* SKELETON_STEM = "spine/mangnhen/mang_nhen";
    // The attack cooldown a web starts with (seconds; it never attacks).
    static constexpr float INTER_ATTACK_SECONDS = 5.f;

    // Stands on its cell; null without the frame.
    static Web* create(TILE_MAP_DATA& record);
    bool selfInit(TILE_MAP_DATA& record);
    using BaseEnemy::selfInit;

    // Holding the hero.
    virtual void setAnimateBinding();
    // Let go; the hero calls it back when it breaks free.
    virtual void setNormalAnimate();
    virtual void runDefaultAnimate() {}
    virtual void runAttackAnimate() {}

    // Default sensor box of its frame.
    void createBody(b2World* world) override { GameObject::createBody(world); }
    bool revertDirection() override { return true; }
    void update(float) override {}
    // Then fades out over a second and leaves.
    void runAnimateDeath(stage::Ref* target, stage::SEL_CallFuncN member) override;
    stage::Vec2 getSavePosition() override { return _startPosition; }
    // Type 38 and where it was placed.
    void serializedInstanceData(TILE_MAP_DATA& record) override;

protected:
    template <typename Kind>
    friend Kind* createEnemyKind(TILE_MAP_DATA& record, const std::string& frame);
    Web() = default;

    stage::Vec2 _startPosition;
};
