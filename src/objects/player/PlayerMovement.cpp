// The hero's movement: what it asks the map for each frame, how it answers
// the jump button and what the map tells it after the cells are tested, its
// timed states (shock, web, immortality, star) and its state looks.
#include <algorithm>

#include "data/ConfigInfo.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "game/LevelScore.h"
#include "objects/enemies/BaseEnemy.h"
#include "objects/player/Player.h"

using namespace stage;

namespace {

// The numbers of the state looks; a look asked for during a glide's close
// waits under its number.
enum StateLook : int {
    // Numbering starts at 1, which is also the initial _pendingAnimation; runStateAnimation()
    // plays idle for a number it has no case for.
    LOOK_IDLE = 1,
    LOOK_WALK = 2,
    LOOK_RUN = 3,
    LOOK_JUMP = 4,
    LOOK_CLIMB = 5,
    LOOK_FALLING = 6,
    LOOK_SWIM = 7,
    LOOK_SHOCK = 8,
};

const char* const JUMP_SOUND = "sync_assets/sound/Jump.ogg";
const char* const SWIM_SOUND = "sync_assets/sound/Swim.ogg";

} // namespace

// ---------------------------------------------------------------- helpers

void Player::playSound(const char* file)
{
    // Silent when there is no config or the sound setting is off, so callers need not test either.
    ConfigInfo* config = ConfigInfo::getInstance();
    if (config && config->getTurnOnSound()) AudioEngine::getInstance()->playEffect(file);
}

// The growing speed is clamped to the limit: in the air 2.45 + 0.133 gives 2.5, while a hero who
// takes off running at 3.75 keeps 3.75 because that is already above the air limit.
void Player::accelerate(float step, float limit)
{
    // Only a speed below the limit grows, so a faster one is kept as it is.
    if (_forwardSpeed < limit) _forwardSpeed = std::min(_forwardSpeed + step, limit);
}

Vec2 Player::forward() const
{
    // _forwardSpeed is a magnitude and the facing supplies the sign: 3 points facing left gives x
    // = -3. Changing _facing without zeroing the speed would therefore reverse the motion at once.
    return Vec2(_facing == MOVE_DIRECTION_RIGHT ? _forwardSpeed : -_forwardSpeed, _verticalVelocity);
}

// Callers brake first and come here once the speed has dropped below zero, so the negative
// remainder is wiped before the facing changes. The vertical velocity is kept, so a turn in
// mid-air does not interrupt the fall.
Vec2 Player::turn(MOVE_DIRECTION direction)
{
    _forwardSpeed = 0.f;
    _facing = direction;
    flipX();
    return Vec2(0.f, _verticalVelocity);
}

// One vertical step, run before the frame's displacement is built, so the map gets the updated
// velocity. _descending splits it: the rising branch watches for the apex, the falling branch
// limits the speed and runs the glide delay.
void Player::airborne(bool held)
{
    if (_descending) {
        // The limit is tested before the step, so the speed can pass 16 by up to one step of
        // gravity: -15.9 becomes -16.53 at full gravity.
        if (_verticalVelocity > -MAX_FALL_SPEED_PT) _verticalVelocity -= _gravity;
        // The delay runs on frames with a move button held and pauses on the others. At 0.0167 a
        // frame, 0.15 seconds run out on the ninth such frame, and the glide then replaces both
        // speeds with its own.
        if (held && _diveCounting) {
            _diveDelay -= FRAME_SECONDS;
            if (_diveDelay < 0.f) {
                _verticalVelocity = GLIDE_START_FALL_PT;
                _forwardSpeed = GLIDE_START_SPEED_PT;
                _diveTime = GLIDE_SECONDS;
                _diveCounting = false;
                _skyDiving = true;
                _playerStatus = PLAYER_STATUS_SKY_DIVING;
                pibSkyDiving();
            }
        }
        return;
    }
    // Take-off speed 8.94 with the held gravity 0.3 rises for 29 frames, about 129 points; with
    // full gravity 0.63 it rises for 14 frames, about 59 points. That difference is the high and
    // the low jump.
    _verticalVelocity -= _gravity;
    if (_verticalVelocity < 0.f) {
        _descending = 1;
        pibFalling();
        // The glide delay counts from the apex, and only while the jump
        // button is still held (a release disarms it).
        if (held && _diveArmed) {
            _diveArmed = false;
            _diveCounting = true;
        }
    }
}

// ---------------------------------------------------------------- per frame

Vec2 Player::runv2(MOVE_DIRECTION& d)
{
    // Taken before the switch because turn() and the idle case overwrite _facing.
    const bool same = d == _facing;
    switch (_playerStatus) {
    case PLAYER_STATUS_IDLE:
        _playerStatus = PLAYER_STATUS_WALK;
        pibWalk();
        // The first frame out of idle gives no advance and turns the hero without braking;
        // acceleration starts with the next frame.
        if (!same) {
            _facing = d;
            flipX();
        }
        return Vec2(0.f, _verticalVelocity);
    case PLAYER_STATUS_WALK:
        if (same) {
            accelerate(GROUND_ACCELERATION_PT, _maxForwardSpeed);
            // From rest, steps of 0.1 pass 1.85 at about the 19th frame. Dropping back to a walk
            // happens at 1.75 in idlev2(), and the gap keeps the status from flickering between
            // the two.
            if (_forwardSpeed > WALK_TOP_SPEED_PT) {
                _playerStatus = PLAYER_STATUS_RUN;
                pibRun();
            }
        } else {
            // Moving against the facing brakes before it turns: 0.5 goes to 0.3, 0.1, then -0.1,
            // and the third frame turns the hero. He passes through idle, so the next frame starts
            // a new walk.
            _forwardSpeed -= GROUND_BRAKE_PT;
            if (_forwardSpeed < 0.f) {
                _playerStatus = PLAYER_STATUS_IDLE;
                const Vec2 v = turn(d);
                pibIdle();
                return v;
            }
        }
        return forward();
    case PLAYER_STATUS_RUN:
        if (same) {
            accelerate(GROUND_ACCELERATION_PT, _maxForwardSpeed);
        } else {
            _forwardSpeed -= GROUND_BRAKE_PT;
            // Unlike the walk, a reversed run stays in the run status and speeds up again from
            // zero the other way.
            if (_forwardSpeed < 0.f) return turn(d);
        }
        return forward();
    case PLAYER_STATUS_JUMP:
        airborne(true);
        // The status may have become a glide; the horizontal part is the
        // jump's all the same this frame.
        if (same) {
            accelerate(AIR_ACCELERATION_PT, AIR_MAX_FORWARD_SPEED_PT);
        } else {
            // The air brake is three times the air acceleration: from 2.5 the hero turns on the
            // seventh frame.
            _forwardSpeed -= AIR_BRAKE_PT;
            if (_forwardSpeed < 0.f) return turn(d);
        }
        return forward();
    case PLAYER_STATUS_SWIM:
        // Sinking gains 0.1 a frame up to about 3. _descending is set once the velocity is
        // negative, and that is what lets swimInWater() accept the next stroke.
        if (_verticalVelocity > -SWIM_MAX_SINK_PT) _verticalVelocity -= SWIM_SINK_STEP_PT;
        if (_verticalVelocity < 0.f) _descending = 1;
        // In water a reversal turns at once, with no braking frames.
        if (!same) return turn(d);
        accelerate(GROUND_ACCELERATION_PT, _maxForwardSpeed);
        return forward();
    case PLAYER_STATUS_BOUND:
        return Vec2::ZERO;
    case PLAYER_STATUS_SHOCK:
        return Vec2(0.f, _verticalVelocity);
    case PLAYER_STATUS_SKY_DIVING:
        // Five seconds at 0.0167 a frame end on the 300th frame. Losing 0.01 a frame from -0.2,
        // the hero is then falling at about 3.2 points a frame, and he goes on from that speed as
        // an ordinary fall.
        _diveTime -= FRAME_SECONDS;
        if (_diveTime < 0.f) {
            _skyDiving = false;
            _playerStatus = PLAYER_STATUS_JUMP;
            pibFalling();
        }
        _verticalVelocity -= GLIDE_FALL_STEP_PT;
        if (same) {
            accelerate(GROUND_ACCELERATION_PT, GLIDE_MAX_FORWARD_SPEED_PT);
        } else {
            _forwardSpeed -= GLIDE_BRAKE_PT;
            if (_forwardSpeed < 0.f) return turn(d);
        }
        return forward();
    case PLAYER_STATUS_CLIMB:
        // Adds 0.5 a frame, so a hero with a move button held lets go on the 65th frame, the first
        // with a value above 32. The slide is a fixed 0.5 points and ignores gravity and the
        // direction held.
        _wallTime += CLIMB_TIME_STEP;
        if (_wallTime > CLIMB_HELD_LIMIT) setAnchorToWall(false);
        return Vec2(0.f, -CLIMB_SLIDE_PT);
    }
    return Vec2(0.f, _verticalVelocity);
}

// The counterpart of runv2() for a frame with no move button: the same states, but the speed fades
// or is carried instead of being driven.
Vec2 Player::idlev2()
{
    switch (_playerStatus) {
    case PLAYER_STATUS_IDLE:
    case PLAYER_STATUS_SHOCK:
        return Vec2(0.f, _verticalVelocity);
    case PLAYER_STATUS_WALK:
        _forwardSpeed -= GROUND_FRICTION_PT;
        if (_forwardSpeed < 0.f) {
            _playerStatus = PLAYER_STATUS_IDLE;
            pibIdle();
            _forwardSpeed = 0.f;
            return Vec2(0.f, _verticalVelocity);
        }
        return forward();
    case PLAYER_STATUS_RUN:
        _forwardSpeed -= GROUND_FRICTION_PT;
        // About 20 frames of friction bring a full run of 3.75 down to 1.75, where the walk case
        // takes over and fades the rest.
        if (_forwardSpeed <= RUN_DOWN_TO_WALK_PT) {
            _playerStatus = PLAYER_STATUS_WALK;
            pibWalk();
        }
        return forward();
    case PLAYER_STATUS_JUMP:
        // No air friction: the take-off speed carries the hero on.
        airborne(false);
        return forward();
    case PLAYER_STATUS_SWIM:
        if (_verticalVelocity > -SWIM_MAX_SINK_PT) _verticalVelocity -= SWIM_SINK_STEP_PT;
        if (_verticalVelocity < 0.f) _descending = 1;
        // _forwardSpeed is not cleared here, so steering on the same way resumes from the old
        // speed.
        return Vec2(0.f, _verticalVelocity);
    case PLAYER_STATUS_BOUND:
        return Vec2::ZERO;
    case PLAYER_STATUS_SKY_DIVING:
        // _diveTime is left alone, so the glide's time limit does not run down on these frames.
        if (_verticalVelocity > -MAX_FALL_SPEED_PT) _verticalVelocity -= GLIDE_FALL_STEP_PT;
        return forward();
    case PLAYER_STATUS_CLIMB:
        _wallTime += CLIMB_TIME_STEP;
        // The same _wallTime is held against the shorter limit: from zero the hero slips off on
        // the 17th frame, and after 20 frames with a button held he slips off on the first frame
        // without it.
        if (_wallTime > CLIMB_IDLE_LIMIT) setAnchorToWall(false);
        return Vec2(0.f, -CLIMB_SLIDE_PT);
    }
    return Vec2(0.f, _verticalVelocity);
}

// Any value of j other than JUMP_DIRECTION_UP is taken as a release. A shocked or web-bound hero
// ignores the button, and in water the call becomes a stroke before the status is looked at.
void Player::jumpv2(JUMP_DIRECTION& j, MOVE_DIRECTION& d)
{
    if (_isShock || _isBindingWeb) return;
    if (_inWater) {
        swimInWater(j);
        return;
    }
    const bool press = j == JUMP_DIRECTION_UP;
    // Arms a glide when the take-off is fast enough. airborne() turns this into the delay count at
    // the apex, so the delay is loaded here but does not run during the rise.
    auto glideCheck = [this] {
        if (_forwardSpeed >= GLIDE_MIN_TAKEOFF_SPEED_PT) {
            _diveArmed = true;
            _diveDelay = GLIDE_DELAY_SECONDS;
        }
    };
    switch (_playerStatus) {
    case PLAYER_STATUS_JUMP:
        if (!press) {
            // Letting go ends the high jump: full gravity from here on.
            _gravity = GRAVITY_PT;
            _diveArmed = false;
            _diveCounting = false;
            return;
        }
        // A ground take-off grants one air jump. It uses full gravity from the start, so holding
        // the button does not lengthen it: 10.95 rises for 17 frames, about 90 points.
        if (_jumpsLeft < 1) return;
        _jumpsLeft -= 1;
        _verticalVelocity = AIR_JUMP_SPEED_PT;
        _gravity = GRAVITY_PT;
        _descending = 0;
        pibJump();
        glideCheck();
        return;
    case PLAYER_STATUS_CLIMB:
        if (!press) return;
        _verticalVelocity = JUMP_SPEED_PT;
        _gravity = HELD_JUMP_GRAVITY_PT;
        _playerStatus = PLAYER_STATUS_JUMP;
        _descending = 0;
        pibJump();
        // Cleared directly, because setAnchorToWall(false) would replace the jump look just
        // started with the falling one.
        _anchoredToWall = false;
        if (d != _facing) {
            // Jumping away from the wall: a push off and a new cling allowed.
            _forwardSpeed = WALL_JUMP_SPEED_PT;
            _facing = d;
            flipX();
            _canAnchorToWall = true;
        }
        return;
    case PLAYER_STATUS_SKY_DIVING:
        // Press and release are treated alike: either one closes the glide into an ordinary fall
        // and uses up no air jump.
        _skyDiving = false;
        _playerStatus = PLAYER_STATUS_JUMP;
        pibFalling();
        _diveArmed = false;
        _diveCounting = false;
        return;
    default:
        // _fallDown means there is no ground under the feet, so a take-off is refused until
        // balanceFallDownStatus() clears it.
        if (!press || _fallDown) return;
        _verticalVelocity = JUMP_SPEED_PT;
        _gravity = HELD_JUMP_GRAVITY_PT;
        _descending = 0;
        _playerStatus = PLAYER_STATUS_JUMP;
        pibJump();
        _jumpsLeft = 1;
        glideCheck();
        return;
    }
}

void Player::swimInWater(JUMP_DIRECTION& j)
{
    // A new stroke has to wait until the hero sinks: an upward 3 fading by 0.1 a frame lasts about
    // 30 frames. The status is tested below because a hero walking on the bottom can also start a
    // stroke.
    if (j != JUMP_DIRECTION_UP || !_descending) return;
    playSound(SWIM_SOUND);
    _descending = 0;
    _verticalVelocity = SWIM_STROKE_PT;
    if (_playerStatus != PLAYER_STATUS_SWIM) {
        pibSwim();
        _playerStatus = PLAYER_STATUS_SWIM;
    }
}

void Player::shoot(MOVE_DIRECTION&) {}

void Player::shoot() {}

// ---------------------------------------------------------------- map events

void Player::setAnchorToWall(bool anchored)
{
    // Repeated reports must not pass, or _wallTime would restart each time and the cling would not
    // run out.
    if (anchored == _anchoredToWall) return;
    _anchoredToWall = anchored;
    if (anchored) {
        _wallTime = 0.f;
        _playerStatus = PLAYER_STATUS_CLIMB;
        pibClimb();
        // Stops the hero from clinging again straight after slipping off. Landing or a wall jump
        // away from the wall allows it again.
        _canAnchorToWall = false;
        _diveArmed = false;
        _diveCounting = false;
        _descending = 1;
        _verticalVelocity = 0.f;
    } else {
        pibFalling();
        // The velocity was zeroed when the cling began and _descending is still set, so the fall
        // starts from rest.
        _playerStatus = PLAYER_STATUS_JUMP;
    }
}

void Player::setPlayerInWater(bool inWater)
{
    // Acts on the change alone; otherwise each report would reset the vertical velocity and
    // restart the look.
    if (inWater == _inWater) return;
    _inWater = inWater;
    if (inWater) {
        _verticalVelocity = WATER_ENTRY_SPEED_PT;
        // The water cap of 1.75 lies below the 1.85 that starts a run, so a hero walking on the
        // bottom stays in the walk status.
        _maxForwardSpeed = WATER_MAX_FORWARD_SPEED_PT;
        _forwardSpeed = std::min(_forwardSpeed, WATER_MAX_FORWARD_SPEED_PT);
        // No air jump is left for the leap out of the water; the next ground take-off grants one
        // again.
        _jumpsLeft = 0;
        _playerStatus = PLAYER_STATUS_SWIM;
        // The swim look also ends a shock: water washes it off.
        pibSwim();
    } else {
        pibEndSwim();
        _playerStatus = PLAYER_STATUS_JUMP;
        _maxForwardSpeed = MAX_FORWARD_SPEED_PT;
        _descending = 0;
        // The hero leaps out of the water.
        _verticalVelocity = JUMP_SPEED_PT;
        _gravity = GRAVITY_PT;
    }
}

// The landing: drops every airborne and glide flag, then picks run, walk or idle from the forward
// speed the hero brought down. A landing at 2.5 runs on, and one at 1 walks.
void Player::balanceFallDownStatus()
{
    setFallDown(false);
    // A constant push into the ground keeps the map reporting a landing.
    _verticalVelocity = -GROUND_PUSH_PT;
    _canAnchorToWall = true;
    _anchoredToWall = false;
    _diveArmed = false;
    _diveCounting = false;
    _skyDiving = false;
    // A shocked hero keeps his status and look on the ground until update() ends the shock.
    if (_playerStatus == PLAYER_STATUS_SHOCK) return;
    if (_forwardSpeed > WALK_TOP_SPEED_PT) {
        _playerStatus = PLAYER_STATUS_RUN;
        pibRun();
    } else if (_forwardSpeed > 0.f) {
        pibWalk();
        _playerStatus = PLAYER_STATUS_WALK;
    } else {
        _forwardSpeed = 0.f;
        pibIdle();
        _playerStatus = PLAYER_STATUS_IDLE;
    }
}

void Player::setFallDown(bool fallDown)
{
    // Reacts to the change, so a fall reported again does not restart the falling look.
    if (fallDown == _fallDown) return;
    _fallDown = fallDown;
    if (!fallDown) return;
    if (_inWater) {
        if (_playerStatus != PLAYER_STATUS_SWIM) {
            pibSwim();
            _playerStatus = PLAYER_STATUS_SWIM;
        }
    } else if (_playerStatus != PLAYER_STATUS_JUMP && _playerStatus != PLAYER_STATUS_BOUND) {
        pibFalling();
        _playerStatus = PLAYER_STATUS_JUMP;
    }
}

void Player::forceFallDown()
{
    // Cuts the rise short: gravity pulls from zero on the next frame. In water the velocity is
    // kept, but the hero counts as sinking and may stroke again at once.
    _descending = 1;
    if (_inWater) return;
    _verticalVelocity = 0.f;
    smokeBreakBrick();
}

void Player::resetForwardVelocity()
{
    // In a jump a small speed is kept instead of zero, so the hero goes on asking for sideways
    // movement. At 0.8 it is below the 1 point that arms a glide.
    _forwardSpeed = _playerStatus == PLAYER_STATUS_JUMP ? STUCK_SPEED_PT : 0.f;
}

void Player::jumpWhenkillEnemy()
{
    if (_isShock) return;
    _diveArmed = false;
    _diveCounting = false;
    _canAnchorToWall = false;
    _anchoredToWall = false;
    // The ground jump's speed with full gravity gives the low rise of about 59 points. _jumpsLeft
    // is untouched, so an unused air jump is still there after the bounce.
    _verticalVelocity = JUMP_SPEED_PT;
    _gravity = GRAVITY_PT;
    _descending = 0;
    _playerStatus = PLAYER_STATUS_JUMP;
    pibJump();
}

// ---------------------------------------------------------------- timed states

void Player::update(float t)
{
    // No timer runs while _isNormal is true, so each timed state has to clear it on entry. The
    // branches are exclusive: immortality or star power holds back the web and shock timers.
    if (_isNormal) return;
    if (_isImmortal || _isInvulnerable) {
        _immortalTimer -= t;
        if (_immortalTimer < 0.f) {
            setUnImmotal();
            return;
        }
        _blinkCounter += 1.f;
        // The hit look is swapped for the normal one at count 5 and comes back at 10, where the
        // count restarts: five frames each. Whole steps of 1 keep the float comparison exact.
        if (_blinkCounter == static_cast<float>(BLINK_FRAMES)) {
            updatePibSkin(NORMAL_SKIN);
        } else if (_blinkCounter >= static_cast<float>(2 * BLINK_FRAMES)) {
            updatePibSkin(HIT_SKIN);
            _blinkCounter = 0.f;
        }
    } else if (_isBindingWeb) {
        _stateTimer -= t;
        if (_stateTimer < 0.f) {
            // Reloaded from the web's own interval, so a heart is lost each time it runs out; an
            // interval of 0 costs one every frame.
            _stateTimer = _webHurtInterval;
            LevelScore::getInstance()->changeNumberBlood(-1);
        }
    } else if (_isShock) {
        _stateTimer -= t;
        if (_stateTimer < 0.f) setUnShock();
    }
}

void Player::setShock(int seconds)
{
    if (_inWater) return;
    _isShock = true;
    _playerStatus = PLAYER_STATUS_SHOCK;
    _isNormal = false;
    // Neither runv2() nor idlev2() applies gravity to a shocked hero, so he drops at this constant
    // speed until a landing replaces it.
    _verticalVelocity = SHOCK_FALL_PT;
    _forwardSpeed = 0.f;
    _descending = 1;
    _stateTimer = static_cast<float>(seconds);
    pibShock();
}

void Player::setUnShock()
{
    _isNormal = true;
    _isShock = false;
    pibIdle();
    _playerStatus = PLAYER_STATUS_IDLE;
}

void Player::setImmotal()
{
    if (_isBindingWeb) return;
    // Left set, the shock would not time out: update() serves immortality first, and
    // setUnImmotal() then marks the hero normal, which stops the timers while jumpv2() still
    // refuses the button.
    if (_isShock) setUnShock();
    updatePibSkin(HIT_SKIN);
    _isImmortal = true;
    _isNormal = false;
    _immortalTimer = IMMORTAL_SECONDS;
}

void Player::setUnImmotal()
{
    _isNormal = true;
    _isImmortal = false;
    // Immortality and star power share one timer, so they end together.
    _isInvulnerable = false;
    updatePibSkin(NORMAL_SKIN);
}

void Player::setBindingWed(GameObject* web, SEL_CallFunc release)
{
    // The web is kept until the hero lets go of it, so that a web burnt
    // away meanwhile is still there to be called back.
    if (web) web->retain();
    // Released after the new web is retained, so binding the same web twice cannot drop its last
    // reference in between.
    if (_webReleaseTarget) _webReleaseTarget->release();
    _webReleaseTarget = web;
    _webReleaseMember = release;
    _isNormal = false;
    _playerStatus = PLAYER_STATUS_BOUND;
    _descending = 1;
    _verticalVelocity = 0.f;
    _forwardSpeed = 0.f;
    pibIdle();
    _isBindingWeb = true;
    // The taps to break free and the seconds between lost hearts are the
    // web's own.
    if (auto* trap = dynamic_cast<BaseEnemy*>(web)) {
        _webTaps = static_cast<float>(trap->getFreeze());
        _webHurtInterval = trap->getGap();
    }
    _stateTimer = _webHurtInterval;
}

void Player::setUnBindingWed()
{
    _isNormal = true;
    // Must come before setImmotal(), which does nothing while the hero is bound.
    _isBindingWeb = false;
    _playerStatus = PLAYER_STATUS_JUMP;
    setAnchorPoint(Vec2(0.5f, 0.f));
    setImmotal();
    Ref* target = _webReleaseTarget;
    SEL_CallFunc member = _webReleaseMember;
    // Cleared before the call, so a callback that binds the hero again does not have its new
    // target wiped afterwards. The reference taken in setBindingWed() is given up after the call,
    // which keeps the web alive during it.
    _webReleaseTarget = nullptr;
    _webReleaseMember = nullptr;
    if (target && member) (target->*member)();
    if (target) target->release();
}

void Player::playerDie()
{
    pibDie();
}

void Player::playerDie2()
{
    pibDie2();
}

// ---------------------------------------------------------------- looks

bool Player::deferWhileFlying(int animation)
{
    if (!_flying) return false;
    _flyStopPending = true;
    // The latest request wins: a fall followed by a landing at a walk during the close leaves
    // LOOK_WALK, and the falling look is skipped. Dust and sounds that belong to a look wait with
    // it.
    _pendingAnimation = animation;
    pibSkyDivingClose();
    return true;
}

void Player::runStateAnimation(int animation)
{
    switch (animation) {
    case LOOK_WALK:
        pibWalk();
        break;
    case LOOK_RUN:
        pibRun();
        break;
    case LOOK_JUMP:
        pibJump();
        break;
    case LOOK_CLIMB:
        pibClimb();
        break;
    case LOOK_FALLING:
        pibFalling();
        break;
    case LOOK_SWIM:
        pibSwim();
        break;
    case LOOK_SHOCK:
        pibShock();
        break;
    default:
        pibIdle();
        break;
    }
}

void Player::pibIdle()
{
    if (deferWhileFlying(LOOK_IDLE)) return;
    STAGE_LOG("Player:Idle");
    if (_skeleton) _skeleton->setAnimation(0, "idle", true);
}

void Player::pibWalk()
{
    if (deferWhileFlying(LOOK_WALK)) return;
    STAGE_LOG("Player:Run");
    // On land the walk and the run share one animation; in water the slower one is used.
    if (_skeleton) _skeleton->setAnimation(0, _inWater ? "walk" : "run_fast", true);
}

void Player::pibRun()
{
    if (deferWhileFlying(LOOK_RUN)) return;
    STAGE_LOG("Player:RunFast");
    if (_skeleton) _skeleton->setAnimation(0, "run_fast", true);
    smokeRun();
}

void Player::pibJump()
{
    if (deferWhileFlying(LOOK_JUMP)) return;
    STAGE_LOG("Player:Jump");
    if (_skeleton) _skeleton->setAnimation(0, "jump", false);
    smokeJump();
    playSound(JUMP_SOUND);
}

void Player::pibClimb()
{
    if (deferWhileFlying(LOOK_CLIMB)) return;
    STAGE_LOG("Player:Climb");
    if (_skeleton) _skeleton->setAnimation(0, "climb", false);
    smokeClimb();
}

void Player::pibFalling()
{
    if (deferWhileFlying(LOOK_FALLING)) return;
    STAGE_LOG("Player:Falling");
    if (_skeleton) _skeleton->setAnimation(0, "falling", false);
}

void Player::pibSwim()
{
    // Done before the wait for a closing glide, so the shock ends at once even if the swim look
    // comes later.
    if (_isShock) {
        _isShock = false;
        _isNormal = true;
    }
    if (deferWhileFlying(LOOK_SWIM)) return;
    STAGE_LOG("Player:Swim12");
    if (_skeleton) {
        _skeleton->setAnimation(0, "swim_1", false);
        _skeleton->addAnimation(0, "swim_2", true);
    }
    playSound(SWIM_SOUND);
}

void Player::pibShock()
{
    if (deferWhileFlying(LOOK_SHOCK)) return;
    STAGE_LOG("Player:Shock");
    if (_skeleton) _skeleton->setAnimation(0, "shock", true);
}

void Player::pibEndSwim()
{
    STAGE_LOG("Player:pibEndSwim");
    if (!_skeleton) return;
    _skeleton->setAnimation(0, "swim_3", false);
    _skeleton->addAnimation(0, "jump", false);
}

void Player::pibSkyDiving()
{
    STAGE_LOG("Player:Skydiving");
    // Set even without a skeleton; the next look then goes through pibSkyDivingClose(), which
    // clears it and plays on.
    _flying = true;
    if (!_skeleton) return;
    if (!_glideListenerSet) {
        _glideListenerSet = true;
        // The look asked for during the close plays once "fly_stop" ends.
        _skeleton->setCompleteListener([this](TrackEntry*, int) {
            if (!_flyStopPending || !_skeleton) return;
            TrackEntry* current = _skeleton->getCurrent(0);
            // The listener stays on the skeleton for good and hears other animations finish too,
            // so the name check lets "fly_stop" alone release the waiting look.
            if (!current || current->getAnimationName() != "fly_stop") return;
            _flyStopPending = false;
            _flying = false;
            _flyStopStarted = false;
            runStateAnimation(_pendingAnimation);
        });
    }
    _skeleton->setAnimation(0, "fly_start", false);
    _skeleton->addAnimation(0, "fly", true);
}

void Player::pibSkyDivingClose()
{
    // Later requests during the close change the waiting number but must not restart "fly_stop".
    if (_flyStopStarted) return;
    _flyStopStarted = true;
    STAGE_LOG("Player:Skydiving close");
    if (_skeleton && _skeleton->setAnimation(0, "fly_stop", false)) return;
    // Without a look to close, the waiting one plays at once.
    _flyStopPending = false;
    // Cleared before the waiting look runs, or deferWhileFlying() would hold that look back again.
    _flying = false;
    _flyStopStarted = false;
    runStateAnimation(_pendingAnimation);
}

void Player::pibDie()
{
    STAGE_LOG("Player:Die");
    if (!_skeleton) {
        if (_dieComplete) _dieComplete();
        return;
    }
    _skeleton->setAnimation(0, "die", false);
    // The map is told when this second, queued animation ends. If it cannot be queued, or there is
    // no skeleton, the callable runs at once so the level is not left waiting.
    TrackEntry* last = _skeleton->addAnimation(0, "die2", false);
    if (!last) {
        if (_dieComplete) _dieComplete();
        return;
    }
    _skeleton->setTrackEndListener(last, [this](TrackEntry*) {
        if (_dieComplete) _dieComplete();
    });
}

void Player::pibDie2()
{
    STAGE_LOG("Player:Die2");
    // Plays the first part alone and does not call _dieComplete.
    if (_skeleton) _skeleton->setAnimation(0, "die", false);
}

void Player::pibAtFinish()
{
    STAGE_LOG("Player::AtFinish");
    // Without the look there is nothing to wait for.
    auto finished = [this] {
        if (_atFinish) _atFinish();
    };
    if (!_skeleton) {
        finished();
        return;
    }
    // Removes the hit look in case the level ends during a blink.
    _skeleton->setSkin(NORMAL_SKIN);
    TrackEntry* looping = _skeleton->setAnimation(0, "completed", true);
    if (!looping) {
        finished();
        return;
    }
    // Two looping passes, then a last one that tells the map.
    _skeleton->setTrackCompleteListener(looping, [this, finished](TrackEntry*, int loopCount) {
        // Pass 1 is ignored; at pass 2 the loop is replaced by a single run, whose completion
        // calls _atFinish, so the dance is seen three times.
        if (loopCount != FINISH_LOOPS) return;
        TrackEntry* last = _skeleton->setAnimation(0, "completed", false);
        if (!last) {
            finished();
            return;
        }
        _skeleton->setTrackCompleteListener(last, [finished](TrackEntry*, int) { finished(); });
    });
}
