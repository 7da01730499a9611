#pragma once
// The carnivorous flower (kind 30): stands still and bites on contact. The
// bite plays only when its cooldown allows; the hero is hurt either way.
#include "objects/enemies/FrameCooldownEnemy.h"

class CanivorousFlower : public FrameCooldownEnemy {
public:
    static constexpr const char* FRAME = "sprite_hoa.png";
    static constexpr const char* SKELETON = "spine/hoa_2_spine/hoa_%d";
    static constexpr const char* BITE_SOUND = "sync_assets/sound/FlowerAttack.ogg";
    static constexpr int ATTACK_RANGE_COLUMNS = 1;
    // After a bite the flower idles again this much later (seconds).
    static constexpr float BITE_SECONDS = 0.5f;
    // A dead flower lingers, then fades (seconds).
    static constexpr float DEATH_LINGER_SECONDS = 1.f;
    static constexpr float DEATH_FADE_SECONDS = 1.f;
    static constexpr float SKELETON_Y_PT = -5.f;

    // Null when the frame is missing.
    static GameObject* create(TILE_MAP_DATA& record);
    bool selfInit(TILE_MAP_DATA& record);
    using BaseEnemy::selfInit;

    // The bite, only while the cooldown allows; it restarts the cooldown.
    void runAnimateAttack() override;
    // The cooldown counts frames.
    void update(float dt) override;
    void runAnimateDeath(stage::Ref* target, stage::SEL_CallFuncN member) override;
    stage::Vec2 getSavePosition() override { return _startPosition; }
    void createBody(b2World* world) override { GameObject::createBody(world); }

protected:
    template <typename Kind>
    friend Kind* createEnemyKind(TILE_MAP_DATA& record, const std::string& frame);
    CanivorousFlower() = default;

    stage::Vec2 _startPosition;
};
