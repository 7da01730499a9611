/*
 * Moves a boss that adds a jump to the walk and charge of LongXayDa. jump() loads the launch speed
 * and the rise still to cover, move() spends them frame by frame, and the other overrides hold
 * back landings and charges meanwhile. A charge or a rest, reported by groundStep(), takes
 * precedence over the jump's forward step.
 */
#include "objects/enemies/BrakkLaoDaiBoss.h"

#include <cmath>

#include "engine/skeleton/SkeletonAnimation.h"
#include "objects/player/Player.h"

using namespace stage;

BrakkLaoDaiBoss* BrakkLaoDaiBoss::create(TILE_MAP_DATA& record)
{
    return createEnemyKind<BrakkLaoDaiBoss>(record, FRAME);
}

void BrakkLaoDaiBoss::setOwnObjectType()
{
    setObjectType(GAME_OBJECT_TYPE_2_BRAKK_LAO_DAI_BOSS);
}

Vec2 BrakkLaoDaiBoss::move()
{
    if (_verticalVelocity > -MAX_FALL_PT) _verticalVelocity -= GRAVITY_PT;
    if (getIsDeath()) return Vec2(0.f, _verticalVelocity);
    if (_walkingIn) return walkInStep();
    float step = groundStep();
    if (step < 0.f) {
        if (_jumping) {
            step = _jumpSpeed;
            // Whole points of speed count, upward or downward. The first frame of a jump takes 10
            // off 160, since 11.31 less 0.4 is 10.91, cut to 10.
            _jumpRiseLeft -= std::trunc(std::fabs(_verticalVelocity));
            if (_jumpRiseLeft <= 0.f) {
                _jumping = false;
                runDefaultAnimate();
            }
        } else {
            turnTowardHero();
            step = _speed;
        }
    }
    return stepAlongFacing(step);
}

bool BrakkLaoDaiBoss::resetVerticalVelocity()
{
    // The inherited reset would zero the launch speed while the boss still touches the ground.
    if (_jumping) return true;
    return LongXayDa::resetVerticalVelocity();
}

bool BrakkLaoDaiBoss::playerIsAbove()
{
    return _player && _player->getPositionY() - getPositionY() > ABOVE_PT;
}

void BrakkLaoDaiBoss::jump()
{
    if (_jumping || getIsDeath()) return;
    _jumping = true;
    _jumpRiseLeft = JUMP_RISE_PT;
    _verticalVelocity = JUMP_SPEED_PT;
    _jumpSpeed = JUMP_FORWARD_PT;
    if (_skeleton) _skeleton->setAnimation(0, "jump", false);
}

void BrakkLaoDaiBoss::Attack(Ref* target, SEL_CallFuncN member)
{
    if (_jumping || playerIsAbove()) return;
    LongXayDa::Attack(target, member);
}

std::string BrakkLaoDaiBoss::getStateName()
{
    if (_jumping && !getIsDeath()) return "jumping";
    return LongXayDa::getStateName();
}
