#pragma once
// The first boss (kind 32); the bosses of the other worlds derive from it.
// It walks in, pauses angrily, then patrols toward the hero; when the hero is
// in range ahead it charges 64 points past where the hero stood and stays
// exhausted for a while: only then does a stomp, an ice cream or a blast hurt
// it. Its hit points show on a bar above it and survive a trip out of view.
// Its last hit plays a slow-motion death, after which it drops coins, ice
// creams and sometimes a gem. The map hands it the hero as soon as it is
// built.
#include <string>

#include "objects/enemies/BaseEnemy.h"

class Player;

namespace stage {
class ProgressTimer;
class Sprite;
}

class LongXayDa : public BaseEnemy {
public:
    static constexpr const char* FRAME = "long_xay_da_frame.png";
    static constexpr const char* HEALTH_BAR_FRAME = "boss_healthbar.png";
    static constexpr const char* HEALTH_BAR_BORDER_FRAME = "boss_healthbar_border.png";
    static constexpr const char* MUSIC = "sync_assets/sound/LongXayDaBackground.ogg";
    static constexpr const char* ATTACK_SOUND = "sync_assets/sound/LongXayDaAttack.ogg";
    static constexpr const char* EXHAUSTED_SOUND = "sync_assets/sound/LongXayDaExhausted.ogg";
    static constexpr const char* HIT_SOUND = "sync_assets/sound/LongXayDaHit.ogg";
    static constexpr const char* DIE_SOUND = "sync_assets/sound/LongXayDaDie.ogg";

    // The walk-in before the angry pause (points).
    static constexpr float WALK_IN_LENGTH_PT = 64.f;
    // A charge ends this far past where the hero stood when it began (points).
    static constexpr float CHARGE_OVERSHOOT_PT = 64.f;
    // The boss turns round once the hero is this far behind it (points).
    static constexpr float TURN_DISTANCE_PT = 96.f;
    // After a turn it keeps its heading at least this long (seconds).
    static constexpr float TURN_LOCK_SECONDS = 2.f;
    // Gravity of the first boss, and the fastest it falls (points per frame).
    static constexpr float GRAVITY_PT = 5.f;
    static constexpr float MAX_FALL_PT = 16.f;
    // A hit makes the skeleton blink: 0.1 s hidden, 0.1 s shown, for 1.5 s.
    static constexpr float FLICKER_HALF_SECONDS = 0.1f;
    static constexpr float FLICKER_SECONDS = 1.5f;
    // Once landed dead, the boss fades over this long after its death
    // animation (seconds).
    static constexpr float DEATH_FADE_SECONDS = 1.f;
    // Where the drops appear beside the boss (points).
    static constexpr float DROP_SIDE_PT = 32.f;
    static constexpr float GEM_RISE_PT = 32.f;
    // Placement of the skeleton and of the health bar, in parts of the frame.
    static constexpr float SKELETON_X = 0.756f;
    static constexpr float SKELETON_Y = -0.146f;
    static constexpr float HEALTH_BAR_X = 0.677f;
    static constexpr float HEALTH_BAR_Y = 1.511f;
    // Crossfades between the walk, the charge, the rest and the angry pause
    // (seconds).
    static constexpr float ANIMATION_MIX_SECONDS = 0.5f;
    // The angry pause plays over the walk on its own track.
    static constexpr int ANGRY_TRACK = 1;
    // Action tags of the boss's timers.
    static constexpr int TURN_LOCK_TAG = 101;
    static constexpr int EXHAUSTED_TAG = 102;
    static constexpr int FLICKER_TAG = 103;
    static constexpr int FLICKER_STOP_TAG = 104;

    // Sprite "long_xay_da_frame.png" (the hit box of every boss), then its
    // selfInit; the boss stands on its record's cell. Null without the frame.
    static LongXayDa* create(TILE_MAP_DATA& record);

    // ---- operations of the boss family, in slot order
    // The shared set-up: enemy.json values, hit points (the record's value
    // when not 0, else the maximum), skeleton, health bar, boss music.
    virtual bool selfInit(TILE_MAP_DATA& record);
    using BaseEnemy::selfInit;
    // The skeleton from the skeleton pool's data for the boss's kind; when
    // the pool holds none, from the boss's own files; the bare hit box (made
    // visible) when neither can be read.
    virtual void initSpineSkeleton();
    virtual void recreateBody();
    virtual void destroyBody();
    // Takes `points` hit points (truncated) while vulnerable: the hit look,
    // then the stun or, with none left, the death (getIsDeath). Ignored
    // otherwise.
    virtual void hit(float points);
    virtual void setOwnObjectType();
    // Back to the walk; the boss's sound stops.
    virtual void runDefaultAnimate();
    // The charge is over: vulnerable and resting for gap seconds.
    virtual void exhausted();
    // The skeleton blinks for a moment (once at a time).
    virtual void flicker();
    // The pause at the end of the walk-in.
    virtual void angry();
    virtual void updateHealthBar();
    // Seconds from the killing hit to the end of the death animation.
    virtual float getDyingTime() { return _dyingTime; }
    virtual int getCoinDrop() { return _coinDrop; }
    virtual void setPlayer(Player* hero) { _player = hero; }
    virtual float getDistanceAttack() { return _chargeDistance; }
    virtual void setDistanceAttack(float distance) { _chargeDistance = distance; }
    virtual float getMaxDistanceAttack() { return _chargeLength; }
    virtual void setMaxDistanceAttack(float length) { _chargeLength = length; }
    // Whether a stomp, an ice cream or a blast hurts it now.
    virtual bool getIsVulnerable() { return _vulnerable; }

    // ---- BaseEnemy and GameObject
    void createBody(b2World* world) override;
    // The body stands on the boss's feet: half its height above the node.
    void updateBodyPosition() override;
    stage::Vec2 move() override;
    bool resetVerticalVelocity() override;
    // A turn locks the heading for a while; the health bar keeps reading
    // from the left.
    bool revertDirection() override;
    // Type, move direction text and the hit points left.
    void serializedInstanceData(TILE_MAP_DATA& record) override;
    // Its sound, the drops to the receiver, no body, no timers.
    void runAnimateDeath(stage::Ref* target, stage::SEL_CallFuncN member) override;
    // Starts a charge toward the hero (not while walking in, charging,
    // resting or dead).
    void Attack(stage::Ref* target, stage::SEL_CallFuncN member) override;
    void runAnimateAttack() override;
    // A charging boss hits with its enemy.json damage, any other contact
    // takes one heart.
    int enemyDamage() override;
    // The attack cooldown and the not-hurt window.
    void update(float dt) override;

    // ---- plain accessors
    Player* getPlayer() const { return _player; }
    int getHitPoints() const { return _hitPoints; }
    int getMaxHitPoints() const { return _maxHitPoints; }
    float getAcceleration() const { return _acceleration; }
    bool getIsWalkingIn() const { return _walkingIn; }
    bool getIsResting() const { return _resting; }
    bool getIsFlickering() const { return _flickering; }
    bool getIsTurnLocked() const { return _turnLock; }
    unsigned getSingleSoundId() const { return _singleSoundId; }
    stage::ProgressTimer* getHealthBar() const { return _healthBar; }
    // What the boss is doing, for the state file: "walk_in", "angry",
    // "walking", "charging", "exhausted", "stunned", "jumping" or "dying".
    virtual std::string getStateName();
    // Plays `file` as the boss's one sound (the one before stops).
    void playSingleSound(const char* file, bool loop);
    void stopSingleSound();

    ~LongXayDa() override;

protected:
    template <typename Kind>
    friend Kind* createEnemyKind(TILE_MAP_DATA& record, const std::string& frame);
    LongXayDa() = default;

    // The walk-in, charge, rest and patrol of this frame: the step forward
    // (points, before the facing's sign), or a negative value when the
    // subclass decides the step itself.
    float groundStep();
    stage::Vec2 stepAlongFacing(float step) const;
    // A step of the walk-in at the boss's speed; it turns angry once it has
    // walked the walk-in's length.
    stage::Vec2 walkInStep();
    void buildHealthBar();
    void turnTowardHero();
    void startRemoval();

    Player* _player = nullptr;
    float _chargeDistance = 0.f;
    float _chargeLength = 0.f;
    float _acceleration = 0.f;
    unsigned _singleSoundId = 0;
    b2World* _world = nullptr;
    float _walked = 0.f;
    float _walkInLength = WALK_IN_LENGTH_PT;
    bool _walkingIn = true;
    bool _angry = false;
    float _savedSpeed = 0.f;
    stage::ProgressTimer* _healthBar = nullptr;
    stage::Sprite* _healthBarBorder = nullptr;
    int _maxHitPoints = 1;
    int _hitPoints = 1;
    int _coinDrop = 0;
    int _icecreamDrop = 0;
    int _gemDrop = 0;
    float _gemDropRate = 0.f;
    bool _vulnerable = false;
    bool _resting = false;
    bool _flickering = false;
    bool _turnLock = false;
    float _dyingTime = 0.f;
    bool _removalStarted = false;
};
