#pragma once
// The poison butterfly (kind 28): patrols a 640 by 64 rectangle through the
// blocks; its touch shocks the hero. It comes back where it was when its
// cell is saved and rebuilt.
#include "objects/enemies/BaseEnemy.h"

class PoisonButterfly : public BaseEnemy {
public:
    static constexpr const char* FRAME = "sprite_buom.png";
    static constexpr const char* SKELETON = "spine/buom/buom_%d";
    static constexpr const char* SKIN = "buom_1";
    // The patrol: this far sideways at twice the kind's speed, and this far
    // up or down at a fixed step (points, points per frame).
    static constexpr float MAX_DISTANCE_PT = 640.f;
    static constexpr float MAX_HEIGHT_PT = 64.f;
    static constexpr float HORIZONTAL_SPEED_FACTOR = 2.f;
    static constexpr float VERTICAL_STEP_PT = 2.f;
    // A dead butterfly drops this fast (points per frame).
    static constexpr float DEATH_DROP_PT = 5.f;

    // Null when the frame is missing.
    static GameObject* create(TILE_MAP_DATA& record);
    bool selfInit(TILE_MAP_DATA& record);
    using BaseEnemy::selfInit;

    stage::Vec2 move() override;
    // Turns round and starts a new sideways leg.
    bool revertDirection() override;
    // Turns up or down and starts a new vertical leg.
    void revertJum();
    void runAnimateDeath(stage::Ref* target, stage::SEL_CallFuncN member) override;
    // Type, move direction text and the current position.
    void serializedInstanceData(TILE_MAP_DATA& record) override;
    void createBody(b2World* world) override { GameObject::createBody(world); }

    float getDistance() const { return _distance; }
    float getMaxDistance() const { return _maxDistance; }
    float getHeigh() const { return _heigh; }
    float getMaxHeigh() const { return _maxHeigh; }

protected:
    template <typename Kind>
    friend Kind* createEnemyKind(TILE_MAP_DATA& record, const std::string& frame);
    PoisonButterfly() = default;

    float _distance = 0.f;
    float _maxDistance = MAX_DISTANCE_PT;
    float _heigh = 0.f;
    float _maxHeigh = MAX_HEIGHT_PT;
};
