/*
 * Builds a walking, shooting enemy from a map record and drives it frame by frame. move() returns
 * the step, update() runs down the attack cooldown and the hurt timer, and Attack() fires and
 * starts the cooldown again. The two halves form a loop: Attack() clears the can-attack flag, and
 * update() sets it once the cooldown is spent.
 */
#include "objects/enemies/SpinePorcupine.h"

#include "engine/actions/Actions.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "objects/enemies/EnemyLooks.h"

using namespace stage;

GameObject* SpinePorcupine::create(TILE_MAP_DATA& record)
{
    return createEnemyKind<SpinePorcupine>(record, FRAME);
}

bool SpinePorcupine::selfInit(TILE_MAP_DATA& record)
{
    initFromRecord(record);
    setObjectType(GAME_OBJECT_TYPE_2_SPINE_PORCUPINE);
    const Size size = getContentSize();
    // The flat frame turns transparent only when the skeleton has loaded, so a failed load leaves
    // something to see.
    if (loadSkeleton(enemy_looks::skeletonStem(SKELETON, true), "", "run", Vec2(size.width / 2.f, SKELETON_Y_PT)))
        setOpacity(0);
    // The art faces left.
    if (_currentDirection == MOVE_DIRECTION_RIGHT) setScaleX(-getScaleX());
    setAttackRange(ATTACK_RANGE_COLUMNS);
    setBulletType(BULLET_TYPE_SPINE);
    setCanShoot(true);
    setInterAttack(0.f);
    loadEnemyConfig();
    placeFromRecord(record, true);
    return true;
}

void SpinePorcupine::Attack(Ref* target, SEL_CallFuncN member)
{
    setAttackReceiver(target, member);
    // Drops a sequence still pending, so a second attack cannot release the first one's quill as
    // well.
    stopAllActions();
    if (_skeleton) _skeleton->setAnimation(0, "attack", false);
    runAction(Sequence::create(DelayTime::create(QUILL_DELAY_SECONDS), CallFunc::create([this] { createBullet(); }),
                               CallFunc::create([this] {
                                   if (_skeleton) _skeleton->setAnimation(0, "run", true);
                               })));
    setInterAttack(getGap());
    setCanAttack(false);
}

Vec2 SpinePorcupine::move()
{
    if (getIsDeath()) return deathFall();
    const float s = getSpeed();
    return Vec2(_currentDirection == MOVE_DIRECTION_LEFT ? -s : s, -GROUND_PUSH_PT);
}

void SpinePorcupine::update(float dt)
{
    if (getIsDeath()) return;
    // With 0.01 s left and a dt of 0.016 the cooldown drops below zero here, and the flag is set
    // on the next update.
    if (_interAttack > 0.f) _interAttack -= dt;
    else setCanAttack(true);
    if (_notHurt > 0.f) _notHurt -= dt;
}

void SpinePorcupine::runAnimateDeath(Ref* target, SEL_CallFuncN member)
{
    BaseEnemy::runAnimateDeath(target, member);
    // A quill still on its way is not fired by a dead porcupine.
    stopAllActions();
    if (!_skeleton) return;
    // Track 0 plays "run" once, without looping, so that the queued "death" gets its turn.
    _skeleton->setAnimation(0, "run", false);
    _skeleton->addAnimation(0, "death", false);
}
