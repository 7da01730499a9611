/*
 * Builds the star, keeps it blinking for as long as it is in play, and takes it out without an
 * effect.
 */
#include "objects/bonus/BonusStar.h"

#include "engine/actions/Actions.h"

using namespace stage;

BonusStar* BonusStar::create(TILE_MAP_DATA& record)
{
    return createBonusKind<BonusStar>(record, FRAME, GAME_OBJECT_TYPE_2_STAR);
}

void BonusStar::selfInit()
{
    // One round lasts 0.4 s and ends back on FRAME, so each repeat starts from the same picture.
    auto* blink = Sequence::create(DelayTime::create(FRAME_SECONDS), CallFunc::create([this] { setSpriteFrame(SECOND_FRAME); }),
                                   DelayTime::create(FRAME_SECONDS), CallFunc::create([this] { setSpriteFrame(FRAME); }));
    runAction(RepeatForever::create(blink));
}

void BonusStar::removeInstance()
{
    // The body goes even when the report below returns false and the node stays.
    clearBody();
    if (!reportRemoval()) return;
    removeFromParentAndCleanup(true);
}
