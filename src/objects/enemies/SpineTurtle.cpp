/*
 * Builds a walking enemy that neither shoots nor attacks, and gives the map its step through
 * move(). While alive it walks in its current direction at its configured speed; once dead,
 * deathFall() supplies the step instead. update() has only the hurt timer to run down.
 */
#include "objects/enemies/SpineTurtle.h"

#include "engine/skeleton/SkeletonAnimation.h"
#include "objects/enemies/EnemyLooks.h"

using namespace stage;

GameObject* SpineTurtle::create(TILE_MAP_DATA& record)
{
    return createEnemyKind<SpineTurtle>(record, FRAME);
}

bool SpineTurtle::selfInit(TILE_MAP_DATA& record)
{
    initFromRecord(record);
    setObjectType(GAME_OBJECT_TYPE_2_SPINE_TURTLE);
    const Size size = getContentSize();
    // The frame is hidden only if the skeleton loaded; otherwise it remains as the turtle's
    // picture.
    if (loadSkeleton(enemy_looks::skeletonStem(SKELETON), SKIN, "run", Vec2(size.width / 2.f, 0.f))) setOpacity(0);
    // The art faces left.
    if (_currentDirection == MOVE_DIRECTION_RIGHT) setScaleX(-getScaleX());
    setBulletType(BULLET_TYPE_NONE);
    setCanShoot(false);
    setCanAttack(false);
    loadEnemyConfig();
    placeFromRecord(record, true);
    return true;
}

Vec2 SpineTurtle::move()
{
    if (getIsDeath()) return deathFall();
    const float s = getSpeed();
    return Vec2(_currentDirection == MOVE_DIRECTION_LEFT ? -s : s, -GROUND_PUSH_PT);
}

void SpineTurtle::update(float dt)
{
    if (_notHurt > 0.f) _notHurt -= dt;
}

void SpineTurtle::runAnimateDeath(Ref* target, SEL_CallFuncN member)
{
    BaseEnemy::runAnimateDeath(target, member);
    if (!_skeleton) return;
    _skeleton->setAnimation(0, "death", true);
    // Lowers the skeleton alone; the turtle's own node is not moved by this line.
    _skeleton->setPositionY(DEATH_SKELETON_Y_PT);
}
