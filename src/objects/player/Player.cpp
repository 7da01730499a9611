#include "objects/player/Player.h"

#include "engine/core/Log.h"

using namespace stage;

Player* Player::create()
{
    auto* hero = new Player();
    if (!hero->initWithSpriteFrameName("player.png")) {
        STAGE_LOG_WARN("Player::create: no sprite frame \"player.png\"; no hero");
        delete hero;
        return nullptr;
    }
    hero->selfInit();
    hero->autorelease();
    return hero;
}

void Player::selfInit()
{
    setObjectType(GAME_OBJECT_TYPE_2_PLAYER);
    setCanShoot(true);
    setBulletType(BULLET_TYPE_ICREAM);
    setAnchorPoint(Vec2(0.5f, 0.f));
    // The hero's own frame only gives its box; what is seen is drawn over it.
    setOpacity(0);
    setIsDeath(false);
}

void Player::setSmoke() {}
