#pragma once
// The teeth fish (kind 31): swims at its depth, turns to chase the hero once
// it has swum far enough since its last turn, and bites on contact.
#include "objects/enemies/BaseEnemy.h"

class TeethFish : public BaseEnemy {
public:
    static constexpr const char* FRAME = "sprite_ca.png";
    static constexpr const char* SKELETON = "spine/ca/ca_%d";
    static constexpr const char* SKIN = "ca_1";
    static constexpr const char* CHASE_SOUND = "sync_assets/sound/FishChasing.ogg";
    static constexpr const char* BITE_SOUND = "sync_assets/sound/FishAttack.ogg";
    static constexpr int ATTACK_RANGE_COLUMNS = 5;
    // It may turn again only after swimming this far (points).
    static constexpr float TURN_DISTANCE_PT = 160.f;
    // A chase (the turn's rush) and a bite each last this long (seconds).
    static constexpr float CHASE_SECONDS = 1.f;
    static constexpr float BITE_SECONDS = 1.f;
    // A dead fish lingers, then fades (seconds).
    static constexpr float DEATH_LINGER_SECONDS = 1.f;
    static constexpr float DEATH_FADE_SECONDS = 1.f;

    // Null when the frame is missing.
    static GameObject* create(TILE_MAP_DATA& record);
    bool selfInit(TILE_MAP_DATA& record);
    using BaseEnemy::selfInit;

    stage::Vec2 move() override;
    // Turns round and chases: the rush look and its looping sound for 1 s.
    bool revertDirection() override;
    // The attack detection only turns it; there is nothing to fire.
    void Attack(stage::Ref*, stage::SEL_CallFuncN) override {}
    // The bite on contact, once at a time.
    void runAnimateAttack() override;
    // It swims at its depth: nothing lands it.
    bool resetVerticalVelocity() override { return true; }
    void update(float dt) override;
    void runAnimateDeath(stage::Ref* target, stage::SEL_CallFuncN member) override;
    void saveInstaneState() override;
    void createBody(b2World* world) override { GameObject::createBody(world); }
    void onExit() override;

    float getDistance() const { return _distance; }
    bool getAttacking() const { return _attacking; }
    bool getChasing() const { return _chasing; }
    float getChaseTimer() const { return _chaseTimer; }
    unsigned getChaseSoundId() const { return _chaseSoundId; }

protected:
    template <typename Kind>
    friend Kind* createEnemyKind(TILE_MAP_DATA& record, const std::string& frame);
    TeethFish() = default;

    float _distance = 0.f;
    bool _attacking = false;
    bool _chasing = false;
    float _chaseTimer = 0.f;
    unsigned _chaseSoundId = 0;
};
