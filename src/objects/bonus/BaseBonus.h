#pragma once
// The collectible family (kinds 19 to 24): coins, ice creams, gems, lives,
// hearts and stars. A bonus may pop out of a block (it hops, falls and
// slides), is pulled toward the hero by the magnet, and plays its pick-up
// effect when the hero eats it.
#include <vector>

#include "engine/core/Value.h"
#include "game/GameObject.h"

namespace stage {
class SkeletonAnimation;
}

class BaseBonus : public GameObject {
public:
    // A popping bonus falls at most this fast, gaining this much a frame,
    // and slows sideways by this much a frame (points per frame).
    static constexpr float MAX_FALL_SPEED_PT = 16.f;
    static constexpr float FALL_ACCELERATION_PT = 5.f;
    static constexpr float SLIDE_DECELERATION_PT = 0.05f;
    // The magnet pulls this far each frame.
    static constexpr float MAGNET_STEP_PT = 10.f;
    // Coins show one frame of their spin for this many game frames.
    static constexpr int COIN_FRAME_HOLD = 7;
    static constexpr int COIN_FRAME_COUNT = 7;

    // "ObjectType" through the bonus names; absent or unknown writes nothing.
    static void parse(const stage::ValueMap& properties, TILE_MAP_DATA& record);
    // The kind's object (19 to 24), or null (another kind, a missing frame).
    static GameObject* create(TILE_MAP_DATA& record);
    // Steps the spin every coin shares; the map calls it once a frame with
    // its bonuses (only coins change).
    static void updateFrame(const std::vector<GameObject*>& bonuses);
    // The shared spin: the frame coins show now, and the frames left on it.
    static int getCurrentCoinFrame() { return s_currentCoinFrame; }
    static int getCoinFrameCountdown() { return s_frameCountdown; }
    // Back to the first frame (a new level, tests).
    static void resetCoinAnimation();

    virtual void animateShow() {}
    virtual void applyForce(GameObject*, float) {}
    // The magnet: a straight step toward `target`, never past it.
    virtual void moveToPlayer(const stage::Vec2& target);
    virtual MOVE_DIRECTION getMoveDirection() { return _moveDirection; }
    virtual void setMoveDirection(MOVE_DIRECTION direction) { _moveDirection = direction; }
    virtual int getAmount() { return _amount; }
    virtual void setAmount(int amount) { _amount = amount; }
    virtual void selfInit() {}

    void setVerticalVelocity(float velocity) { _verticalVelocity = velocity; }
    float getVerticalVelocity() const { return _verticalVelocity; }
    // Never negative.
    void setHorizontalVelocity(float velocity) { _horizontalVelocity = velocity > 0.f ? velocity : 0.f; }
    float getHorizontalVelocity() const { return _horizontalVelocity; }
    stage::SkeletonAnimation* getEffectNode() const { return _effectNode; }
    // Eaten already: a second removal (the map may queue a bonus twice)
    // changes nothing.
    bool isEaten() const { return _eaten; }

    // The base builds no body; every kind has the same eight-sided sensor.
    void createBody(b2World*) override {}
    // The body goes first, then the object leaves as any object does.
    void removeInstance() override;
    void saveInstaneState() override;
    stage::Vec2 move() override;
    bool resetVerticalVelocity() override;
    bool revertDirection() override;
    // Type, current position and amount.
    void serializedInstanceData(TILE_MAP_DATA& record) override;

    ~BaseBonus() override;

protected:
    template <typename Kind>
    friend Kind* createBonusKind(TILE_MAP_DATA& record, const std::string& frame, GAME_OBJECT_TYPE_2 type);

    BaseBonus() = default;

    // The common part of every kind's factory: kind, cell, position and the
    // amount (the record's value when above 0, else 1).
    void initFromRecord(const TILE_MAP_DATA& record, GAME_OBJECT_TYPE_2 type);
    void createOctagonBody(b2World* world);
    // Tells the map the bonus is gone, without leaving the scene yet; false
    // when it was eaten before.
    bool reportRemoval();
    // Ice creams, gems, lives and hearts: a star burst and "+N" rising with
    // the bonus, which then fades and goes.
    void playEatEffect();

    MOVE_DIRECTION _moveDirection = MOVE_DIRECTION_LEFT;
    int _amount = 1;
    float _verticalVelocity = 0.f;
    float _horizontalVelocity = 0.f;
    // Retained while the bonus lives: the burst may leave its parent first.
    stage::SkeletonAnimation* _effectNode = nullptr;
    bool _eaten = false;

    static int s_frameCountdown;
    static int s_currentCoinFrame;
};

// Builds one bonus kind the way every kind's factory does; null (and the
// object freed) when the frame is missing.
template <typename Kind>
Kind* createBonusKind(TILE_MAP_DATA& record, const std::string& frame, GAME_OBJECT_TYPE_2 type);
