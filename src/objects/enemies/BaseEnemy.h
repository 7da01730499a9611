#pragma once
// The enemy family (kinds 25 to 41): walkers, climbers, fliers, swimmers,
// plants, traps, webs, bosses and the burn blast. The base carries the
// values read from enemy.json, the attack cooldown, the not-hurt window, the
// death fall and fade, the knock-off, and the hook through which an enemy
// hands its projectiles to the map. The map moves every enemy against the
// cells, decides when it attacks and resolves its contacts with the hero.
#include <string>

#include "engine/core/Callbacks.h"
#include "engine/core/Log.h"
#include "engine/core/Value.h"
#include "game/GameObject.h"

namespace stage {
class SkeletonAnimation;
}

class BaseEnemy : public GameObject {
public:
    // Enemies draw behind the terrain's front layer and above the scenery.
    static constexpr int ENEMY_GLOBAL_Z = -37;
    // Skeletons of the kinds are authored at four times their size.
    static constexpr float SKELETON_SCALE = 0.25f;
    // A dead walker falls through the floor, gaining this much a frame
    // (points per frame).
    static constexpr float DEATH_FALL_ACCELERATION_PT = 0.4f;
    // A dead enemy that lands fades away over this long (seconds).
    static constexpr float DEATH_FADE_SECONDS = 1.f;
    // A walker knocked off a bumped block first jumps up this fast
    // (points per frame).
    static constexpr float TERRAIN_KNOCK_VELOCITY_PT = 4.f;
    // The knock-off: a 1 s arc half a cell-pair sideways and 96 points up,
    // ending below the map.
    static constexpr float KNOCK_OFF_SECONDS = 1.f;
    static constexpr float KNOCK_OFF_SIDE_PT = 64.f;
    static constexpr float KNOCK_OFF_RISE_PT = 96.f;
    static constexpr float KNOCK_OFF_END_Y_PT = -32.f;
    // Above this not-hurt time an enemy cannot be stomped (seconds).
    static constexpr float STOMP_PROOF_NOT_HURT_SECONDS = 1.5f;

    // "ObjectType" through the enemy names, then "MoveDirection"; absent or
    // unknown names write nothing.
    static void parse(const stage::ValueMap& properties, TILE_MAP_DATA& record);
    // The kind's object for a record of types 25 to 41; null for any other
    // type, a kind not built yet or a missing frame.
    static GameObject* create(TILE_MAP_DATA& record);

    // ---- operations the kinds give their meaning, in slot order
    // Faces `direction` (the monkey re-faces the hero every frame).
    virtual void setAniamte(MOVE_DIRECTION direction);
    // Killed by a block bumped from below: knocked upward, then dies.
    virtual void runAnimateDeathbyTerrain(stage::Ref* target, stage::SEL_CallFuncN member);
    // Knocked off by `other`: no body, upside down, an arc away from it and
    // out of the map, then clean().
    virtual void applyForce(GameObject* other, float force);
    virtual void setVerticalVelocity(float velocity) { _verticalVelocity = velocity; }
    virtual void revertDirectionVertical();
    // Starts an attack; the receiver gets the projectiles it fires.
    virtual void Attack(stage::Ref* target, stage::SEL_CallFuncN member);
    // The bite or sting played on contact with the hero.
    virtual void runAnimateAttack() {}
    // Blood a contact without a stomp takes from the hero.
    virtual int enemyDamage() { return getDamage(); }
    virtual void setNotHurt(float seconds) { _notHurt = seconds; }
    virtual float getSpeed() { return _speed; }
    virtual void setSpeed(float speed) { _speed = speed; }
    virtual int getDamage() { return _damage; }
    virtual void setDamage(int damage) { _damage = damage; }
    virtual float getGap() { return _gap; }
    virtual void setGap(float gap) { _gap = gap; }
    virtual int getFreeze() { return _freeze; }
    virtual void setFreeze(int freeze) { _freeze = freeze; }
    // Facing from the move direction text, no vertical velocity, no flips,
    // not busy, drawn at the enemies' depth, no shooting.
    virtual void selfInit();
    // Mirror the sprite (and its skeleton) sideways / upside down.
    virtual void flipX();
    virtual void flipY();
    // Leaves play for good (the map's clean-instance callback, then the node).
    virtual void clean();
    virtual float getInterAttack() { return _interAttack; }
    virtual void setInterAttack(float seconds) { _interAttack = seconds; }
    virtual float getTimeAttack() { return _timeAttack; }
    virtual void setTimeAttack(float seconds) { _timeAttack = seconds; }

    // ---- GameObject
    // The base builds no body; kinds that take part in contacts build theirs.
    void createBody(b2World*) override {}
    // A dead enemy is removed; a live one loses its body and is saved.
    void saveInstaneState() override;
    stage::Vec2 move() override;
    // Landed: no vertical velocity; a dead enemy fades out and is cleaned.
    bool resetVerticalVelocity() override;
    // Blocked sideways: turns around and mirrors; true (landing goes on).
    bool revertDirection() override;
    // Dead and bodiless; kinds add their death animation.
    void runAnimateDeath(stage::Ref* target, stage::SEL_CallFuncN member) override;
    // Type and move direction text.
    void serializedInstanceData(TILE_MAP_DATA& record) override;

    // Fires the projectile of the enemy's bullet type (none for type 3) at
    // its position and hands it to the attack receiver.
    void createBullet();

    // ---- plain accessors
    bool getIsBusy() const { return _busy; }
    void setIsBusy(bool busy) { _busy = busy; }
    int getAttackRange() const { return _attackRange; }
    void setAttackRange(int columns) { _attackRange = columns; }
    bool getCanAttack() const { return _canAttack; }
    void setCanAttack(bool canAttack) { _canAttack = canAttack; }
    float getNotHurt() const { return _notHurt; }
    float getVerticalVelocity() const { return _verticalVelocity; }
    bool getIsFlipX() const { return _flippedX; }
    bool getIsFlipY() const { return _flippedY; }
    stage::SkeletonAnimation* getSkeleton() const { return _skeleton; }
    // The map property "MoveDirection" ("Left" or "Right").
    const std::string& getMoveDirection() const { return _moveDirection; }
    void setMoveDirection(const std::string& text) { _moveDirection = text; }
    stage::Ref* getAttackTarget() const { return _attackTarget; }
    stage::SEL_CallFuncN getAttackMember() const { return _attackMember; }

    ~BaseEnemy() override;

protected:
    BaseEnemy() = default;

    // The common start of every kind's selfInit(record): the move direction
    // text, then the base selfInit().
    void initFromRecord(const TILE_MAP_DATA& record);
    // Cell and position: walkers stand on their cell (bottom at the cell's
    // bottom), fliers and climbers sit at the record's position.
    void placeFromRecord(const TILE_MAP_DATA& record, bool standsOnCell);
    // speed, gap, damage and freeze from enemy.json for the enemy's type.
    void loadEnemyConfig();
    // Keeps the attack receiver that createBullet() hands projectiles to.
    void setAttackReceiver(stage::Ref* target, stage::SEL_CallFuncN member);
    // Loads "<stem>.json" / "<stem>.atlas" at the kinds' scale, as a child at
    // the enemies' depth, playing `animation` looping (skin unless empty or
    // "default"); replaces any skeleton before. Null (logged by the runtime)
    // when the files are missing; the enemy then shows its sprite.
    stage::SkeletonAnimation* loadSkeleton(const std::string& stem, const std::string& skin,
                                           const std::string& animation, const stage::Vec2& position);
    // The fall of a dead walker: the vertical velocity grows downward each
    // call and is returned as this frame's displacement.
    stage::Vec2 deathFall();
    // The node that plays the death fade: the skeleton, or the enemy itself.
    stage::Node* fadeNode();

    bool _busy = false;
    int _attackRange = 0;
    bool _canAttack = false;
    float _notHurt = 0.f;
    float _speed = 0.f;
    int _damage = 1;
    float _gap = 0.f;
    int _freeze = 0;
    float _verticalVelocity = 0.f;
    bool _flippedX = false;
    bool _flippedY = false;
    // A child of the enemy, retained while the enemy lives.
    stage::SkeletonAnimation* _skeleton = nullptr;
    std::string _moveDirection;
    stage::Ref* _attackTarget = nullptr;
    stage::SEL_CallFuncN _attackMember = nullptr;
    float _interAttack = 0.f;
    float _timeAttack = 0.f;
};

// Builds one enemy kind the way every kind's factory does: the sprite from
// `frame`, then the kind's `bool selfInit(TILE_MAP_DATA&)` (which starts
// with initFromRecord() and places the enemy); null (and the object freed)
// when the frame is missing or the kind refuses the record. A kind with a
// protected constructor befriends this template.
template <typename Kind>
Kind* createEnemyKind(TILE_MAP_DATA& record, const std::string& frame)
{
    auto* enemy = new Kind();
    if (!enemy->initWithSpriteFrameName(frame)) {
        STAGE_LOG_WARN("enemy kind %d: no sprite frame \"%s\"; nothing is built", static_cast<int>(record.type),
                       frame.c_str());
        delete enemy;
        return nullptr;
    }
    if (!enemy->selfInit(record)) {
        delete enemy;
        return nullptr;
    }
    enemy->autorelease();
    return enemy;
}
