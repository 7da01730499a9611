/*
 * Fires a banana that copies its shooter's facing and level flag, then spins and moves by a
 * per-frame step.
 */
#include "objects/enemies/Banana.h"

#include "engine/actions/Actions.h"

using namespace stage;

Banana* Banana::create(GameObject* shooter)
{
    Banana* banana = createKind<Banana>(shooter, FRAME);
    if (!banana) return nullptr;
    banana->setCurrentDirection(shooter->getCurrentDirection());
    banana->setIsHorizalBullet(shooter->getIsHorizalBullet());
    // Must follow the two setters, because selfInit reads the direction to choose which way to
    // spin.
    banana->selfInit();
    return banana;
}

void Banana::selfInit()
{
    BaseBullet::selfInit();
    _verticalSpeed = 0.f;
    _startAnimate = true;
    setObjectType(GAME_OBJECT_TYPE_2_BANANA);
    const float turn = getCurrentDirection() == MOVE_DIRECTION_LEFT ? -360.f : 360.f;
    runAction(RepeatForever::create(RotateBy::create(SPIN_SECONDS, turn)));
    playStartSound(SOUND);
}

Vec2 Banana::move()
{
    // The speed grows before it is used: the first frames drop 0.2, 0.4 and 0.6 points, and ten
    // frames drop 11 in total.
    if (!_horizontal) _verticalSpeed += FALL_ACCELERATION_PT;
    return Vec2(getCurrentDirection() == MOVE_DIRECTION_LEFT ? -SIDE_STEP_PT : SIDE_STEP_PT, -_verticalSpeed);
}
