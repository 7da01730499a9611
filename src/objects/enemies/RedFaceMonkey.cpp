/*
 * Runs a climber that moves only vertically and throws on a cooldown. Attack starts the throw,
 * sets the timer and clears the permission to attack; update runs the timer down and gives the
 * permission back. Turning to face the hero is separate from climbing: setAniamte changes the
 * facing, while revertDirection changes only the climb.
 */
#include "objects/enemies/RedFaceMonkey.h"

#include "engine/actions/Actions.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "objects/enemies/EnemyLooks.h"

using namespace stage;

GameObject* RedFaceMonkey::create(TILE_MAP_DATA& record)
{
    return createEnemyKind<RedFaceMonkey>(record, FRAME);
}

bool RedFaceMonkey::selfInit(TILE_MAP_DATA& record)
{
    initFromRecord(record);
    setObjectType(GAME_OBJECT_TYPE_2_RED_FACE_MONKEY);
    if (loadSkeleton(enemy_looks::skeletonStem(SKELETON, true), "", "climb", Vec2(SKELETON_X_PT, 0.f)))
        setOpacity(0);
    // The art faces left.
    if (_currentDirection == MOVE_DIRECTION_RIGHT) setScaleX(-getScaleX());
    setAttackRange(ATTACK_RANGE_COLUMNS);
    setBulletType(BULLET_TYPE_BANANA);
    setCanShoot(true);
    setInterAttack(FIRST_ATTACK_DELAY_SECONDS);
    loadEnemyConfig();
    placeFromRecord(record, false);
    // Kept from the record because climbing changes the node's position, and getSavePosition must
    // still return the starting one.
    _startPosition = record.position;
    return true;
}

void RedFaceMonkey::setAniamte(MOVE_DIRECTION direction)
{
    if (direction == _currentDirection) return;
    setScaleX(-getScaleX());
    // _currentDirection still holds the old facing here, so it is updated last. Turning right at x
    // = 100 moves the monkey to 68; turning left again brings it back to 100.
    const float shift = _currentDirection == MOVE_DIRECTION_LEFT ? -TURN_SHIFT_PT : TURN_SHIFT_PT;
    setPositionX(getPositionX() + shift);
    _currentDirection = direction;
}

void RedFaceMonkey::Attack(Ref* target, SEL_CallFuncN member)
{
    setAttackReceiver(target, member);
    // Drops whatever an earlier throw still had pending before the new sequence starts.
    stopAllActions();
    // The throw plays through before the climb goes on.
    runAction(Sequence::create(CallFunc::create([this] {
                                   if (!_skeleton) return;
                                   _skeleton->setAnimation(0, "attack", false);
                                   _skeleton->addAnimation(0, "climb", true);
                               }),
                               CallFunc::create([this] { createBullet(); })));
    setInterAttack(getGap());
    setCanAttack(false);
}

Vec2 RedFaceMonkey::move()
{
    if (getIsDeath()) return Vec2(0.f, -DEATH_DROP_PT);
    const float s = getSpeed();
    return Vec2(0.f, _jumpDirection == JUMP_DIRECTION_UP ? s : -s);
}

bool RedFaceMonkey::revertDirection()
{
    revertDirectionVertical();
    return false;
}

bool RedFaceMonkey::resetVerticalVelocity()
{
    setJumpDirection(JUMP_DIRECTION_UP);
    return BaseEnemy::resetVerticalVelocity();
}

void RedFaceMonkey::update(float dt)
{
    if (getIsDeath()) return;
    // The call that brings the timer to zero only counts; the next one permits the attack. With 2
    // seconds left and dt 0.5, that is the fifth call.
    if (_interAttack > 0.f) _interAttack -= dt;
    else setCanAttack(true);
}

void RedFaceMonkey::runAnimateDeath(Ref* target, SEL_CallFuncN member)
{
    BaseEnemy::runAnimateDeath(target, member);
    // update returns early for a dead monkey, so it cannot switch this back on.
    setCanAttack(false);
    if (_skeleton) _skeleton->setAnimation(0, "death", false);
    // A banana still to come is not thrown by a dead monkey.
    stopAllActions();
}
