/*
 * Keeps a flyer patrolling with two independent counters, one sideways and one vertical, each
 * cleared by its own turn. move returns the step to take and does not apply it. Once the butterfly
 * is dead, move leaves the counters alone and yields a plain drop, while runAnimateDeath switches
 * the skeleton.
 */
#include "objects/enemies/PoisonButterfly.h"

#include "engine/skeleton/SkeletonAnimation.h"
#include "objects/enemies/EnemyLooks.h"

using namespace stage;

GameObject* PoisonButterfly::create(TILE_MAP_DATA& record)
{
    return createEnemyKind<PoisonButterfly>(record, FRAME);
}

bool PoisonButterfly::selfInit(TILE_MAP_DATA& record)
{
    initFromRecord(record);
    setObjectType(GAME_OBJECT_TYPE_2_POISON_BUTTERFLY);
    const Size size = getContentSize();
    // The frame's own picture is hidden only when the skeleton loads; otherwise it remains as the
    // visible look.
    if (loadSkeleton(enemy_looks::skeletonStem(SKELETON), SKIN, "fly", Vec2(size.width / 2.f, size.height / 2.f)))
        setOpacity(0);
    // The art faces left.
    if (_currentDirection == MOVE_DIRECTION_RIGHT) setScaleX(-getScaleX());
    // It never attacks: its touch alone shocks the hero.
    setCanAttack(false);
    setBulletType(BULLET_TYPE_NONE);
    setCanShoot(false);
    loadEnemyConfig();
    placeFromRecord(record, false);
    return true;
}

Vec2 PoisonButterfly::move()
{
    if (getIsDeath()) return Vec2(0.f, -DEATH_DROP_PT);
    const float step = HORIZONTAL_SPEED_FACTOR * getSpeed();
    if (_distance >= _maxDistance) revertDirection();
    else _distance += step;
    // 32 calls of 2 points fill the 64; the 33rd turns and already moves the new way, uncounted,
    // so later legs last 33 calls.
    if (_heigh >= _maxHeigh) revertJum();
    else _heigh += VERTICAL_STEP_PT;
    const float dx = _currentDirection == MOVE_DIRECTION_LEFT ? -step : step;
    const float dy = _jumpDirection == JUMP_DIRECTION_DOWN ? -VERTICAL_STEP_PT : VERTICAL_STEP_PT;
    return Vec2(dx, dy);
}

bool PoisonButterfly::revertDirection()
{
    BaseEnemy::revertDirection();
    _distance = 0.f;
    return true;
}

void PoisonButterfly::revertJum()
{
    revertDirectionVertical();
    _heigh = 0.f;
}

void PoisonButterfly::runAnimateDeath(Ref* target, SEL_CallFuncN member)
{
    BaseEnemy::runAnimateDeath(target, member);
    if (_skeleton) _skeleton->setAnimation(0, "death", true);
}

void PoisonButterfly::serializedInstanceData(TILE_MAP_DATA& record)
{
    BaseEnemy::serializedInstanceData(record);
    // Set after the base call, so the current position is what the record ends up with.
    record.position = getPosition();
}
