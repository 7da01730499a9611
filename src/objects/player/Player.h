#pragma once
// The hero (kind 45): the one object the user steers. Its own sprite only
// gives the body box and stays transparent; what is seen is a skeleton
// child, and four dust effects that live on the map layer. The map builds it
// when a level loads, places it and tells it about the map it belongs to;
// every frame the map asks it for a displacement and reports what it hit.
#include <functional>

#include "game/GameObject.h"

namespace stage {
class SkeletonAnimation;
}

enum PLAYER_STATUS : int32_t {
    PLAYER_STATUS_IDLE = 0,
    PLAYER_STATUS_WALK = 1,
    PLAYER_STATUS_RUN = 2,
    PLAYER_STATUS_JUMP = 3,
    PLAYER_STATUS_SWIM = 4,
    PLAYER_STATUS_BOUND = 5,
    PLAYER_STATUS_SHOCK = 6,
    PLAYER_STATUS_SKY_DIVING = 7,
    PLAYER_STATUS_CLIMB = 8,
};

class Player : public GameObject {
public:
    static constexpr const char* FRAME = "player.png";
    static constexpr const char* SKELETON_JSON = "pib/mox.json";
    static constexpr const char* SKELETON_ATLAS = "pib/mox.atlas";
    static constexpr const char* DUST_JSON = "pib/effect_bui.json";
    static constexpr const char* DUST_ATLAS = "pib/effect_bui.atlas";
    static constexpr float SKELETON_SCALE = 0.25f;
    static constexpr float SKELETON_GLOBAL_Z = -35.f;
    static constexpr const char* NORMAL_SKIN = "skin1";
    static constexpr const char* HIT_SKIN = "skin2";
    // Movement tuning at rest (points per frame).
    static constexpr float GRAVITY_PT = 0.63f;
    static constexpr float MAX_FORWARD_SPEED_PT = 3.75f;
    // Half-width and height used to place the dust and the magnet's target.
    static constexpr float HALF_WIDTH_PT = 12.f;
    static constexpr float HEIGHT_PT = 50.f;
    // Taps a web takes to break by default.
    static constexpr float WEB_TAPS = 8.f;
    static constexpr float BODY_RADIUS_M = 0.01f;
    static constexpr int DUST_COUNT = 4;

    // From the sprite frame "player.png"; null when the frame is missing.
    static Player* create();
    ~Player() override;

    // Every field back to its start, the skeleton, the dust and the idle look.
    virtual void selfInit();
    // A sensor box the size of the hero standing on its feet.
    void createBody(b2World* world) override;
    // The body, then the node; the map is not called back.
    void removeInstance() override;
    BULLET_TYPE getBulletType() override { return _heroBulletType; }
    void setBulletType(BULLET_TYPE type) override { _heroBulletType = type; }

    // Puts the dust effects on the hero's parent, the map layer, so that
    // they stay where they were started while the hero moves on.
    virtual void setSmoke();
    void setMap(void* map) { _map = map; }
    void* getMap() const { return _map; }
    // Called when the finish dance and the death fall have played out.
    void setPlayerAtFinishCallBack(std::function<void()> callback) { _atFinish = std::move(callback); }
    void setPlayerDieCompleteCallBack(std::function<void()> callback) { _dieComplete = std::move(callback); }

    // Timed states.
    virtual bool getIsNormal() { return _isNormal; }
    virtual void setIsNormal(bool normal) { _isNormal = normal; }
    virtual bool getIsImmotal() { return _isImmortal; }
    virtual void setIsImmotal(bool immortal) { _isImmortal = immortal; }
    virtual bool getIsShock() { return _isShock; }
    virtual void setIsShock(bool shock) { _isShock = shock; }
    virtual bool getIsInvulnerable() { return _isInvulnerable; }
    virtual void setIsInvulnerable(bool invulnerable) { _isInvulnerable = invulnerable; }
    virtual bool getIsBindingWed() { return _isBindingWeb; }
    virtual void setIsBindingWed(bool binding) { _isBindingWeb = binding; }
    virtual float getTimeWebBinding() { return _webTaps; }
    virtual void setTimeWebBinding(float taps) { _webTaps = taps; }
    virtual float getTimeWebHur() { return _webHurtInterval; }
    virtual void setTimeWebHur(float seconds) { _webHurtInterval = seconds; }
    virtual float getHeight() { return _height; }
    virtual float getWidth() { return _width; }

    // What the map reports after moving the hero.
    virtual bool isFallDown() { return _fallDown; }
    // Nothing under the feet: the hero starts to fall (or to sink in water).
    virtual void setFallDown(bool fallDown);
    virtual PLAYER_STATUS getPlayerStatus() { return _playerStatus; }
    virtual void setPlayerStatus(PLAYER_STATUS status) { _playerStatus = status; }
    bool getAnchorToWall() const { return _anchoredToWall; }
    bool isPlayerCanAnchorToWall() const { return _canAnchorToWall; }
    bool isPlayerSkyDiving() const { return _skyDiving; }
    bool isPlayerInWater() const { return _inWater; }
    int getCollision() const { return _collision; }
    void setCollision(int mask) { _collision = mask; }
    void setCurrentBound(const stage::Rect& bound) { _currentBound = bound; }
    MOVE_DIRECTION getFacing() const { return _facing; }
    float getForwardSpeed() const { return _forwardSpeed; }
    float getVerticalVelocity() const { return _verticalVelocity; }
    float getGravity() const { return _gravity; }
    float getMaxForwardSpeed() const { return _maxForwardSpeed; }
    int getJumpsLeft() const { return _jumpsLeft; }
    // Seconds left of immortality or star power.
    float getImmortalTimer() const { return _immortalTimer; }

    // A bonus the hero touched: its amount goes to the level score with its
    // sound; the star gives a spell of invulnerability.
    virtual void eatBonus(GameObject* bonus);
    static constexpr float STAR_SECONDS = 15.f;

    // Stepped by the map once a frame and told what the hero hit; these
    // are defined with the hero's movement.
    stage::Vec2 runv2(MOVE_DIRECTION& direction);
    stage::Vec2 idlev2();
    void jumpv2(JUMP_DIRECTION& jump, MOVE_DIRECTION& direction);
    void balanceFallDownStatus();
    void forceFallDown();
    void resetForwardVelocity();
    void setAnchorToWall(bool anchored);
    void setPlayerInWater(bool inWater);
    void jumpWhenkillEnemy();
    void shoot();
    void playerDie();
    void playerDie2();
    void setImmotal();
    void setUnImmotal();
    void setShock(int seconds);
    void setUnShock();
    void setBindingWed(GameObject* web, stage::SEL_CallFunc release);
    void setUnBindingWed();

    // ---- movement: the frame-stepped state machine (PlayerMovement.cpp)
    // The timers of the timed states, stepped by the map once a frame.
    void update(float dt) override;
    // A jump press in water is a stroke once the hero has begun to sink.
    void swimInWater(JUMP_DIRECTION& jump);
    void shoot(MOVE_DIRECTION& direction);
    void playAnimEatBonus() {}
    bool isDescending() const { return _descending != 0; }
    float getWallTime() const { return _wallTime; }
    float getDiveTime() const { return _diveTime; }
    bool isDiveArmed() const { return _diveArmed; }
    bool isDiveCounting() const { return _diveCounting; }
    // Movement tuning (points per frame, seconds where named so).
    static constexpr float FRAME_SECONDS = 0.0167f;
    static constexpr float WALK_TOP_SPEED_PT = 1.85f;
    static constexpr float RUN_DOWN_TO_WALK_PT = 1.75f;
    static constexpr float WATER_MAX_FORWARD_SPEED_PT = 1.75f;
    static constexpr float GROUND_ACCELERATION_PT = 0.1f;
    static constexpr float GROUND_BRAKE_PT = 0.2f;
    static constexpr float GROUND_FRICTION_PT = 0.1f;
    static constexpr float AIR_ACCELERATION_PT = 0.133f;
    static constexpr float AIR_MAX_FORWARD_SPEED_PT = 2.5f;
    static constexpr float AIR_BRAKE_PT = 0.399f;
    static constexpr float MAX_FALL_SPEED_PT = 16.f;
    static constexpr float JUMP_SPEED_PT = 8.94f;
    static constexpr float HELD_JUMP_GRAVITY_PT = 0.3f;
    static constexpr float AIR_JUMP_SPEED_PT = 10.95f;
    static constexpr float GROUND_PUSH_PT = 0.63f;
    static constexpr float SWIM_SINK_STEP_PT = 0.1f;
    static constexpr float SWIM_MAX_SINK_PT = 3.f;
    static constexpr float SWIM_STROKE_PT = 3.f;
    static constexpr float WATER_ENTRY_SPEED_PT = -2.8f;
    static constexpr float GLIDE_FALL_STEP_PT = 0.01f;
    static constexpr float GLIDE_MAX_FORWARD_SPEED_PT = 2.f;
    static constexpr float GLIDE_BRAKE_PT = 0.3f;
    static constexpr float GLIDE_START_SPEED_PT = 2.f;
    static constexpr float GLIDE_START_FALL_PT = -0.2f;
    static constexpr float GLIDE_SECONDS = 5.f;
    static constexpr float GLIDE_DELAY_SECONDS = 0.15f;
    static constexpr float GLIDE_MIN_TAKEOFF_SPEED_PT = 1.f;
    static constexpr float CLIMB_SLIDE_PT = 0.5f;
    static constexpr float CLIMB_TIME_STEP = 0.5f;
    static constexpr float CLIMB_HELD_LIMIT = 32.f;
    static constexpr float CLIMB_IDLE_LIMIT = 8.f;
    static constexpr float WALL_JUMP_SPEED_PT = 2.5f;
    static constexpr float STUCK_SPEED_PT = 0.8f;
    static constexpr float SHOCK_FALL_PT = -4.8f;
    static constexpr float IMMORTAL_SECONDS = 3.f;
    static constexpr int BLINK_FRAMES = 5;
    // The state looks; each waits for a glide's closing animation first.
    void pibWalk();
    void pibRun();
    void pibJump();
    void pibClimb();
    void pibFalling();
    void pibSwim();
    void pibShock();
    void pibEndSwim();
    void pibSkyDiving();
    void pibSkyDivingClose();
    void pibDie();
    void pibDie2();
    // The level-complete dance: "completed" three times, then the at-finish
    // callable.
    void pibAtFinish();
    static constexpr int FINISH_LOOPS = 2;
    bool isFlying() const { return _flying; }

private:
    // True when a glide is closing and `animation` waits for it.
    bool deferWhileFlying(int animation);
    void runStateAnimation(int animation);
    void accelerate(float step, float limit);
    // Forward speed := 0, facing := d, mirrored; the frame gives no advance.
    stage::Vec2 turn(MOVE_DIRECTION direction);
    stage::Vec2 forward() const;
    // The airborne vertical step; `held` when a move button is held.
    void airborne(bool held);
    void playSound(const char* file);
    bool _glideListenerSet = false;
    // ---- end of movement
public:

    // The look.
    stage::SkeletonAnimation* getSkeleton() const { return _skeleton; }
    // Jump, brick, run and climb dust, in that order; any may be null when
    // the effect file is missing.
    stage::SkeletonAnimation* getDust(int index) const;
    // "skin1" normal, "skin2" the hit look.
    void updatePibSkin(const char* name);
    void pibIdle();
    // Mirrors the look (the hero turned round).
    void flipX();
    // One puff each, placed in map points: at the feet, at the top of the
    // head, behind the hero on the ground row, and at the wall it clings to.
    void smokeJump();
    void smokeBreakBrick();
    void smokeRun();
    void smokeClimb();

protected:
    Player() = default;

    stage::SkeletonAnimation* createDust();
    void startDust(stage::SkeletonAnimation* dust, const char* animation, const stage::Vec2& position);

    // Timed states.
    bool _isNormal = true;
    bool _isImmortal = false;
    bool _isShock = false;
    bool _isInvulnerable = false;
    bool _isBindingWeb = false;
    float _webTaps = WEB_TAPS;
    float _webHurtInterval = 0.f;
    float _stateTimer = 0.f;
    BULLET_TYPE _heroBulletType = BULLET_TYPE_ICREAM;
    stage::Ref* _webReleaseTarget = nullptr;
    stage::SEL_CallFunc _webReleaseMember = nullptr;
    PLAYER_STATUS _playerStatus = PLAYER_STATUS_IDLE;
    float _width = HALF_WIDTH_PT;
    float _height = HEIGHT_PT;
    std::function<void()> _dieComplete;
    std::function<void()> _atFinish;
    stage::SkeletonAnimation* _skeleton = nullptr;
    stage::SkeletonAnimation* _jumpDust = nullptr;
    stage::SkeletonAnimation* _brickDust = nullptr;
    stage::SkeletonAnimation* _runDust = nullptr;
    stage::SkeletonAnimation* _climbDust = nullptr;
    // Movement.
    float _forwardSpeed = 0.f;
    float _verticalVelocity = 0.f;
    float _gravity = GRAVITY_PT;
    float _maxForwardSpeed = MAX_FORWARD_SPEED_PT;
    bool _fallDown = false;
    MOVE_DIRECTION _facing = MOVE_DIRECTION_RIGHT;
    int32_t _descending = 0;
    float _wallTime = 0.f;
    bool _flyStopPending = false;
    bool _anchoredToWall = false;
    bool _canAnchorToWall = true;
    int _jumpsLeft = 1;
    bool _skyDiving = false;
    bool _diveArmed = false;
    bool _diveCounting = false;
    float _diveDelay = 0.f;
    float _diveTime = 0.f;
    bool _inWater = false;
    int _collision = 0;
    stage::Rect _currentBound;
    void* _map = nullptr;
    bool _flying = false;
    bool _flyStopStarted = false;
    int _pendingAnimation = 1;
    float _immortalTimer = 0.f;
    float _blinkCounter = 0.f;
};
