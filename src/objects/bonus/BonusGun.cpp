/*
 * Builds the ice cream pickup and, when shown, slides it upward.
 */
#include "objects/bonus/BonusGun.h"

#include "engine/actions/Actions.h"

BonusGun* BonusGun::create(TILE_MAP_DATA& record)
{
    return createBonusKind<BonusGun>(record, FRAME, GAME_OBJECT_TYPE_2_KEM);
}

void BonusGun::animateShow()
{
    // From the block's centre, this puts the sprite's bottom on the block's top edge.
    const float rise = CELL_SIZE / 2.f + getContentSize().height / 2.f;
    runAction(stage::MoveTo::create(SHOW_SECONDS, stage::Vec2(getPositionX(), getPositionY() + rise)));
}
