/*
 * Names, sets and ends the coin's picture. Its removeInstance replaces the rising label of other
 * bonuses with a particle burst, still guarded by reportRemoval.
 */
#include "objects/bonus/BonusCoin.h"

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/particles/ParticleSystemQuad.h"

using namespace stage;

std::string BonusCoin::frameName(int frame)
{
    // Frame 0 gives "Coin_1.png", 6 gives "Coin_7.png" and 7 wraps to "Coin_1.png".
    return "Coin_" + std::to_string(frame % COIN_FRAME_COUNT + 1) + ".png";
}

BonusCoin* BonusCoin::create(TILE_MAP_DATA& record, int frame)
{
    if (frame < 0) frame = 0;
    BonusCoin* coin = createBonusKind<BonusCoin>(record, frameName(frame), GAME_OBJECT_TYPE_2_COIN);
    if (coin) coin->_frame = frame % COIN_FRAME_COUNT;
    return coin;
}

void BonusCoin::setFrame(int frame)
{
    // C++ keeps the sign in a remainder, hence the second step: -1 becomes -1 + 7 = 6.
    _frame = ((frame % COIN_FRAME_COUNT) + COIN_FRAME_COUNT) % COIN_FRAME_COUNT;
    setSpriteFrame(frameName(_frame));
}

void BonusCoin::removeInstance()
{
    if (!reportRemoval()) return;
    setOpacity(0);
    clearBody();
    if (Node* parent = getParent()) {
        if (ParticleSystemQuad* stars = ParticleSystemQuad::create(STARS_PARTICLES)) {
            stars->setPosition(getPosition());
            stars->setGlobalZOrder(0.f);
            // The stars hang on the parent and outlast the coin, so they must remove themselves.
            stars->setAutoRemoveOnFinish(true);
            parent->addChild(stars);
        } else {
            STAGE_LOG_WARN("BonusCoin: no particles \"%s\"", STARS_PARTICLES);
        }
    }
    runAction(Sequence::create(DelayTime::create(COIN_GONE_SECONDS), CallFunc::create([this] { cleanMe(); })));
}
