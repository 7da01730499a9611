/*
 * Creates the shot and, after the base bullet's set-up, gives it its own step and kind.
 */
#include "objects/enemies/Icream.h"

using namespace stage;

Icream* Icream::create(GameObject* shooter)
{
    Icream* shot = createKind<Icream>(shooter, FRAME);
    if (shot) shot->selfInit();
    return shot;
}

void Icream::selfInit()
{
    BaseBullet::selfInit();
    setMoveStep(MOVE_STEP_PT);
    _startAnimate = false;
    setObjectType(GAME_OBJECT_TYPE_2_ICREAM);
}
