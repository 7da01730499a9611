/*
 * Builds a quill that takes its heading from the shooter once, at creation.
 */
#include "objects/enemies/SpineBullet.h"

using namespace stage;

SpineBullet* SpineBullet::create(GameObject* shooter)
{
    SpineBullet* quill = createKind<SpineBullet>(shooter, FRAME);
    if (!quill) return nullptr;
    // Must come before selfInit, which reads the direction to decide whether to mirror the art.
    quill->setCurrentDirection(shooter->getCurrentDirection());
    quill->selfInit();
    return quill;
}

void SpineBullet::selfInit()
{
    BaseBullet::selfInit();
    setMoveStep(MOVE_STEP_PT);
    _startAnimate = false;
    setObjectType(GAME_OBJECT_TYPE_2_SPINE_BULLET);
    // The art points right.
    if (getCurrentDirection() == MOVE_DIRECTION_LEFT) flipX();
    playStartSound(SOUND);
}
