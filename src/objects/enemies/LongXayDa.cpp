/*
 * Runs a boss fight as a cycle of states held in flags. The boss walks in, pauses for an angry
 * animation, then walks until Attack() starts a charge; the charge ends in a rest, the one time
 * hit() can hurt it. move() drives the walk-in and the charge by distance, while timed actions end
 * the rest, the turn lock and the flicker. Death goes in two parts: runAnimateDeath() hands out
 * the prizes and drops the body, and the next landing starts the fade and removal. Derived bosses
 * reuse the protected steps, so the flags must stay consistent between them.
 */
#include "objects/enemies/LongXayDa.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "data/ConfigInfo.h"
#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/TrackEntry.h"
#include "engine/ui/ProgressTimer.h"
#include "game/EnemyConfigInfo.h"
#include "objects/bonus/BonusCoin.h"
#include "objects/bonus/BonusGem.h"
#include "objects/bonus/BonusGun.h"
#include "objects/enemies/SkeletonPool.h"
#include "objects/player/Player.h"

using namespace stage;

namespace {

bool soundOn()
{
    ConfigInfo* config = ConfigInfo::getInstance();
    return config && config->getTurnOnSound();
}

bool musicOn()
{
    ConfigInfo* config = ConfigInfo::getInstance();
    return config && config->getTurnOnMusic();
}

// A percentage the draws of the boss are made with: the process's C
// generator, which the run's seed seeds, so a replay draws the same.
int drawPercent()
{
    return std::rand() % 100;
}

} // namespace

LongXayDa* LongXayDa::create(TILE_MAP_DATA& record)
{
    return createEnemyKind<LongXayDa>(record, FRAME);
}

// Gives back the references that buildHealthBar() retained; either may be null when its frame was
// missing.
LongXayDa::~LongXayDa()
{
    if (_healthBar) _healthBar->release();
    if (_healthBarBorder) _healthBarBorder->release();
}

// ---------------------------------------------------------------- set-up

void LongXayDa::setOwnObjectType()
{
    setObjectType(GAME_OBJECT_TYPE_2_LONG_XAY_DA);
}

bool LongXayDa::selfInit(TILE_MAP_DATA& record)
{
    initFromRecord(record);
    // Virtual, so a derived boss sets its own kind. It has to come first, because the skeleton and
    // the config values below are looked up by that kind.
    setOwnObjectType();
    // The boss stands on its feet: its position is the middle of its bottom.
    setAnchorPoint(Vec2(0.5f, 0.f));
    initSpineSkeleton();
    // The art faces left.
    if (_currentDirection == MOVE_DIRECTION_RIGHT) setScaleX(-std::fabs(getScaleX()));
    _walkInLength = WALK_IN_LENGTH_PT;
    _walked = 0.f;
    _walkingIn = true;
    _angry = false;
    _interAttack = 0.f;
    _canAttack = true;
    setBulletType(BULLET_TYPE_NONE);
    _chargeDistance = 0.f;
    _chargeLength = 0.f;

    const EnemyConfigInfo* config = EnemyConfigInfo::getInstance();
    const GAME_OBJECT_TYPE_2 type = getObjectType();
    // At least 1, since updateHealthBar() divides by it.
    _maxHitPoints = std::max(1, static_cast<int>(config->getHp(type)));
    // A boss saved out of view comes back as hurt as it was.
    _hitPoints = record.intValue > 0 ? std::min(record.intValue, _maxHitPoints) : _maxHitPoints;
    _coinDrop = config->getCoinDrop(type);
    _icecreamDrop = config->getIcecreamDrop(type);
    _gemDrop = config->getGemDrop(type);
    _gemDropRate = config->getGemDropRate(type);
    const float low = config->getMinAcceleration(type);
    const float high = config->getMaxAcceleration(type);
    // A draw of 50 between 1 and 2 gives 1.5. The draw stops at 99, so the upper bound itself is
    // not reached.
    _acceleration = low + (static_cast<float>(drawPercent()) / 100.f) * (high - low);
    loadEnemyConfig();
    // Set after loadEnemyConfig() so that this value is the one that stays.
    _attackRange = config->getAttackRange(type);

    // A boss rebuilt after a trip out of view does not restart its music.
    AudioEngine* audio = AudioEngine::getInstance();
    if (musicOn() && audio->getPlayingMusicPath() != MUSIC) {
        audio->stopBackgroundMusic();
        audio->playBackgroundMusic(MUSIC, true);
    }

    buildHealthBar();
    updateHealthBar();

    setInitCoordinate(CELL_COORDINATE(record.row, record.column));
    // The anchor is at the feet, so half a cell is taken off the record's height to stand the boss
    // lower than its record's point.
    setPosition(Vec2(record.position.x, record.position.y - CELL_SIZE / 2.f));
    return true;
}

void LongXayDa::initSpineSkeleton()
{
    // A repeated call first undoes both the addChild and the retain made below, so the old
    // skeleton is neither shown nor leaked.
    if (_skeleton) {
        _skeleton->removeFromParentAndCleanup(true);
        _skeleton->release();
        _skeleton = nullptr;
    }
    const auto type = static_cast<GAME_OBJECT_TYPE_2>(getObjectType());
    SkeletonAnimation* skeleton = nullptr;
    if (SkeletonData* data = SkeletonPool::getInstance()->getSkeletonDataWithGameObjectType(type))
        skeleton = SkeletonAnimation::createWithData(data);
    if (!skeleton) {
        // The pool is filled by the level loading; a boss met without it
        // reads its own files.
        const std::string stem = SkeletonPool::getSkeletonPathStem(type);
        STAGE_LOG_INFO("LongXayDa: the skeleton pool holds nothing for kind %d; reading \"%s\"", static_cast<int>(type),
                       stem.c_str());
        if (!stem.empty())
            skeleton = SkeletonAnimation::createWithFile(stem + ".json", stem + ".atlas", SKELETON_SCALE);
    }
    if (!skeleton) {
        // Never an invisible boss: its hit box shows instead.
        STAGE_LOG_WARN("LongXayDa: no skeleton for kind %d; the boss shows its frame", static_cast<int>(type));
        setOpacity(255);
        return;
    }
    setOpacity(0);
    // A reference of its own, besides the one the parent takes in addChild, keeps _skeleton valid
    // until it is released.
    skeleton->retain();
    _skeleton = skeleton;
    skeleton->setAnimation(0, "walk", true);
    skeleton->setGlobalZOrder(static_cast<float>(ENEMY_GLOBAL_Z));
    skeleton->setMix("walk", "run", ANIMATION_MIX_SECONDS);
    skeleton->setMix("exhale", "run", ANIMATION_MIX_SECONDS);
    skeleton->setMix("angry", "walk", ANIMATION_MIX_SECONDS);
    const Size size = getContentSize();
    skeleton->setPosition(Vec2(SKELETON_X * size.width, SKELETON_Y * size.height));
    addChild(skeleton);
}

void LongXayDa::buildHealthBar()
{
    // Built once; a second bar would overwrite the retained pointer.
    if (_healthBar) return;
    Sprite* fill = Sprite::createWithSpriteFrameName(HEALTH_BAR_FRAME);
    if (!fill) {
        STAGE_LOG_WARN("LongXayDa: no frame \"%s\"; the boss has no health bar", HEALTH_BAR_FRAME);
        return;
    }
    ProgressTimer* bar = ProgressTimer::create(fill);
    if (!bar) return;
    bar->setType(ProgressTimer::Type::BAR);
    // The midpoint on the left edge and a change rate along x only make the bar shrink toward the
    // left at full height. With 30 of 120 hit points the left quarter remains.
    bar->setMidpoint(Vec2(0.f, 0.5f));
    bar->setBarChangeRate(Vec2(1.f, 0.f));
    const Size size = getContentSize();
    bar->setPosition(Vec2(HEALTH_BAR_X * size.width, HEALTH_BAR_Y * size.height));
    bar->retain();
    _healthBar = bar;
    addChild(bar, 1);
    if (Sprite* border = Sprite::createWithSpriteFrameName(HEALTH_BAR_BORDER_FRAME)) {
        const Size barSize = bar->getContentSize();
        border->setPosition(Vec2(barSize.width / 2.f, barSize.height / 2.f));
        border->retain();
        _healthBarBorder = border;
        // As a child of the bar, the border moves and flips with it.
        bar->addChild(border);
    }
    // A boss that starts mirrored still fills its bar from the left.
    bar->setScaleX(getScaleX() < 0.f ? -1.f : 1.f);
}

void LongXayDa::updateHealthBar()
{
    if (!_healthBar) return;
    // The casts come before the division; whole numbers would give 0 for anything below full
    // health.
    _healthBar->setPercentage(static_cast<float>(_hitPoints) / static_cast<float>(_maxHitPoints) * 100.f);
}

// ---------------------------------------------------------------- body

void LongXayDa::createBody(b2World* world)
{
    if (!world) return;
    // Kept so that recreateBody() can build a new body later without being handed the world.
    _world = world;
    GameObject::createBody(world);
}

// The position is at the feet but the body is placed by its centre, so half the height is added
// before converting to metres. At y 100 with a height of 64 the centre is at 132 points.
void LongXayDa::updateBodyPosition()
{
    if (!_body) return;
    const Vec2& p = getPosition();
    const float halfHeight = getBoundingBox().size.height / 2.f;
    _body->SetTransform(b2Vec2(p.x * METRES_PER_POINT, (p.y + halfHeight) * METRES_PER_POINT), 0.f);
}

void LongXayDa::destroyBody()
{
    clearBody();
}

// Before the first createBody() there is no world yet, and this only clears.
void LongXayDa::recreateBody()
{
    clearBody();
    if (_world) GameObject::createBody(_world);
}

// ---------------------------------------------------------------- sound

void LongXayDa::playSingleSound(const char* file, bool loop)
{
    if (!soundOn()) return;
    // One sound at a time: a looping sound whose id was overwritten could no longer be stopped.
    stopSingleSound();
    _singleSoundId = AudioEngine::getInstance()->playEffect(file, loop);
}

void LongXayDa::stopSingleSound()
{
    if (_singleSoundId == 0) return;
    AudioEngine::getInstance()->stopEffect(_singleSoundId);
    _singleSoundId = 0;
}

// ---------------------------------------------------------------- movement

Vec2 LongXayDa::stepAlongFacing(float step) const
{
    return Vec2(_currentDirection == MOVE_DIRECTION_LEFT ? -step : step, _verticalVelocity);
}

// The hero must be more than TURN_DISTANCE_PT behind the boss, which keeps it from flipping back
// and forth while the two overlap. Were the distance 50, a boss at 100 facing left would turn only
// once the hero is past 150.
void LongXayDa::turnTowardHero()
{
    if (_turnLock || !_player) return;
    const float heroX = _player->getPositionX();
    const float x = getPositionX();
    const bool behind = _currentDirection == MOVE_DIRECTION_LEFT ? heroX - TURN_DISTANCE_PT > x
                                                                 : x > heroX + TURN_DISTANCE_PT;
    if (behind) revertDirection();
}

// Returns the step a charge or a rest dictates, or -1 when neither is under way and the caller may
// choose. Callers test for a negative value, because 0 means stand still.
float LongXayDa::groundStep()
{
    if (_busy) {
        // A speed of 2 with an acceleration of 0.5 charges at 3 points a frame.
        const float step = _speed + _speed * _acceleration;
        // Refilled on each frame of the charge, so the cooldown starts to run down only after it.
        _interAttack = _gap;
        // Tested before the step is added, so the last step may pass the length: 100 points at 3 a
        // frame take 34 steps and cover 102.
        if (_chargeDistance < _chargeLength) {
            _chargeDistance += step;
            return step;
        }
        _chargeDistance = 0.f;
        _busy = false;
        _chargeLength = 0.f;
        exhausted();
        return 0.f;
    }
    if (_resting) return 0.f;
    return -1.f;
}

Vec2 LongXayDa::walkInStep()
{
    // While the boss is angry its speed is 0, so the distance stands still and the _angry test
    // keeps the animation from starting again.
    _walked += _speed;
    if (_walked >= _walkInLength && !_angry) {
        _walked = 0.f;
        angry();
    }
    // Read after angry() has run, so the boss already stops on the frame that sets it off.
    return stepAlongFacing(_speed);
}

Vec2 LongXayDa::move()
{
    // Falls faster by GRAVITY_PT each frame, down to exactly -MAX_FALL_PT.
    _verticalVelocity = std::max(_verticalVelocity - GRAVITY_PT, -MAX_FALL_PT);
    if (_walkingIn) return walkInStep();
    if (getIsDeath()) return Vec2(0.f, _verticalVelocity);
    float step = groundStep();
    if (step < 0.f) {
        turnTowardHero();
        step = _speed;
    }
    return stepAlongFacing(step);
}

bool LongXayDa::revertDirection()
{
    // An unlock left over from an earlier turn would release the new lock too early.
    stopActionByTag(TURN_LOCK_TAG);
    _turnLock = true;
    Action* unlock = Sequence::create(DelayTime::create(TURN_LOCK_SECONDS), CallFunc::create([this] { _turnLock = false; }));
    unlock->setTag(TURN_LOCK_TAG);
    runAction(unlock);
    BaseEnemy::revertDirection();
    // The boss mirrors itself by a negative scale, which its children inherit. A second negative
    // scale on the bar cancels it, so the bar still empties toward the left.
    if (_healthBar) _healthBar->setScaleX(getScaleX() < 0.f ? -1.f : 1.f);
    return true;
}

bool LongXayDa::resetVerticalVelocity()
{
    _verticalVelocity = 0.f;
    // The removal waits for a landing, so a boss killed in the air falls to the ground first.
    if (getIsDeath()) startRemoval();
    return true;
}

void LongXayDa::startRemoval()
{
    // A dead boss lands every frame until the map lets it go: the fade is
    // started once.
    if (_removalStarted) return;
    _removalStarted = true;
    if (_cleanInstanceTarget && _cleanInstanceMember) (_cleanInstanceTarget->*_cleanInstanceMember)(this);
    // Forgotten after the call, so the receiver hears of this boss once.
    _cleanInstanceTarget = nullptr;
    _cleanInstanceMember = nullptr;
    Node* node = fadeNode();
    node->stopAllActions();
    // _dyingTime, worked out in hit(), lets the death animations play out before the fade.
    node->runAction(Sequence::create(DelayTime::create(_dyingTime), FadeOut::create(DEATH_FADE_SECONDS),
                                     CallFunc::create([this] { cleanMe(); })));
}

// ---------------------------------------------------------------- the fight

void LongXayDa::angry()
{
    _angry = true;
    // Has to be read before the speed is zeroed, as calmDown restores it from here.
    _savedSpeed = _speed;
    _speed = 0.f;
    auto calmDown = [this] {
        // A repeated completion must not restore the speed or restart the walk in the middle of a
        // later charge.
        if (!_angry) return;
        _angry = false;
        _speed = _savedSpeed;
        if (_skeleton) _skeleton->clearTrack(ANGRY_TRACK);
        runDefaultAnimate();
        // Ends the walk-in for good; from here on move() follows groundStep() and Attack() can
        // start a charge.
        _walkingIn = false;
    };
    TrackEntry* entry = _skeleton ? _skeleton->setAnimation(ANGRY_TRACK, "angry", false) : nullptr;
    if (!entry) {
        // Without the animation the pause is over at once.
        calmDown();
        return;
    }
    entry->setCompleteListener([calmDown](TrackEntry*, int) { calmDown(); });
}

void LongXayDa::runDefaultAnimate()
{
    stopSingleSound();
    if (_skeleton) _skeleton->setAnimation(0, "walk", true);
}

void LongXayDa::Attack(Ref* target, SEL_CallFuncN member)
{
    // Runs before the state test, so the base also gets the call when no charge follows.
    BaseEnemy::Attack(target, member);
    // A charge starts from a walk: never during the walk-in, another charge,
    // the rest after one, or death.
    if (_walkingIn || _busy || _resting || getIsDeath()) return;
    runAnimateAttack();
    _interAttack = _gap;
    _busy = true;
    _canAttack = false;
    const float heroX = _player ? _player->getPositionX() : getPositionX();
    _chargeDistance = 0.f;
    // Fixed when the charge starts: the boss runs past where the hero stood, even if the hero
    // moves away. A hero 100 points off gives 100 plus the overshoot; without a hero only the
    // overshoot is left.
    _chargeLength = std::fabs(heroX - getPositionX()) + CHARGE_OVERSHOOT_PT;
}

void LongXayDa::runAnimateAttack()
{
    playSingleSound(ATTACK_SOUND, true);
    if (_skeleton) _skeleton->setAnimation(0, "run", true);
}

// Opens the window in which hit() counts. It lasts _gap seconds, the same time the cooldown was
// last set to, and closes by itself if nobody strikes.
void LongXayDa::exhausted()
{
    playSingleSound(EXHAUSTED_SOUND, true);
    _vulnerable = true;
    _resting = true;
    if (_skeleton) _skeleton->setAnimation(0, "exhale", true);
    stopActionByTag(EXHAUSTED_TAG);
    Action* rest = Sequence::create(DelayTime::create(_gap), CallFunc::create([this] {
                                        _vulnerable = false;
                                        // A hit leaves this action running, so it also ends the
                                        // stun and brings the walk back.
                                        _resting = false;
                                        runDefaultAnimate();
                                    }));
    rest->setTag(EXHAUSTED_TAG);
    runAction(rest);
}

void LongXayDa::hit(float points)
{
    if (!_vulnerable || getIsDeath()) return;
    playSingleSound(HIT_SOUND, false);
    // One hit counts per rest; further ones are ignored until the next charge has worn the boss
    // out.
    _vulnerable = false;
    // The fraction is dropped, so 2.9 points take 2.
    _hitPoints -= static_cast<int>(points);
    if (_hitPoints < 0) _hitPoints = 0;
    updateHealthBar();
    flicker();
    if (_hitPoints > 0) {
        // Stunned until the rest after the charge is over.
        if (_skeleton) _skeleton->setAnimation(0, "stun", true);
        return;
    }
    setIsDeath(true);
    // Stays 0 without a skeleton, and the fade then starts right at the landing.
    _dyingTime = 0.f;
    if (!_skeleton) return;
    _skeleton->clearTrack(ANGRY_TRACK);
    _skeleton->setAnimation(0, "slow_motion_death", false);
    // The death animation is queued behind the slow-motion one. Its delay plus its own end time
    // gives the whole wait: a delay of 2 seconds and a length of 1 make 3.
    if (TrackEntry* death = _skeleton->addAnimation(0, "death", false))
        _dyingTime = death->getDelay() + death->getEndTime();
}

// Two tagged actions work together: one blinks without end, the other stops it after
// FLICKER_SECONDS. A call during a flicker is ignored, so the two do not pile up.
void LongXayDa::flicker()
{
    if (_flickering || !_skeleton) return;
    _flickering = true;
    SkeletonAnimation* skeleton = _skeleton;
    Action* blink = RepeatForever::create(Sequence::create(DelayTime::create(FLICKER_HALF_SECONDS),
                                                           CallFunc::create([skeleton] { skeleton->setVisible(false); }),
                                                           DelayTime::create(FLICKER_HALF_SECONDS),
                                                           CallFunc::create([skeleton] { skeleton->setVisible(true); })));
    blink->setTag(FLICKER_TAG);
    runAction(blink);
    Action* stop = Sequence::create(DelayTime::create(FLICKER_SECONDS), CallFunc::create([this] {
                                        stopActionByTag(FLICKER_TAG);
                                        // The blink may be stopped in its hidden half, so the
                                        // skeleton is shown again explicitly.
                                        if (_skeleton) _skeleton->setVisible(true);
                                        _flickering = false;
                                    }));
    stop->setTag(FLICKER_STOP_TAG);
    runAction(stop);
}

int LongXayDa::enemyDamage()
{
    // Touching the boss costs its full damage only during a charge, otherwise 1.
    return _busy ? getDamage() : 1;
}

void LongXayDa::update(float dt)
{
    if (getIsDeath()) return;
    if (_interAttack > 0.f) {
        _interAttack -= dt;
    } else {
        // Reached on the call after the cooldown has run out, not on the same one.
        _canAttack = true;
    }
    if (_notHurt > 0.f) _notHurt -= dt;
}

// ---------------------------------------------------------------- death

void LongXayDa::runAnimateDeath(Ref* target, SEL_CallFuncN member)
{
    playSingleSound(DIE_SOUND, false);
    setIsDeath(true);
    const Vec2 p = getPosition();
    // Without a receiver no prizes are created, but the rest of the death still runs.
    if (target && member) {
        TILE_MAP_DATA coins;
        coins.type = GAME_OBJECT_TYPE_2_COIN;
        coins.intValue = _coinDrop;
        // Coins go to the left of the boss and ice creams to the right, so they do not lie on top
        // of each other.
        coins.position = p - Vec2(DROP_SIDE_PT, 0.f);
        if (GameObject* coin = BonusCoin::create(coins, 0)) (target->*member)(coin);

        TILE_MAP_DATA icecreams;
        icecreams.type = GAME_OBJECT_TYPE_2_KEM;
        icecreams.intValue = _icecreamDrop;
        icecreams.position = p + Vec2(DROP_SIDE_PT, 0.f);
        if (GameObject* icecream = BonusGun::create(icecreams)) (target->*member)(icecream);

        if (static_cast<float>(drawPercent()) > _gemDropRate * 100.f) {
            TILE_MAP_DATA gems;
            gems.type = GAME_OBJECT_TYPE_2_GEM;
            gems.intValue = _gemDrop;
            gems.position = p + Vec2(DROP_SIDE_PT, GEM_RISE_PT);
            if (GameObject* gem = BonusGem::create(gems)) (target->*member)(gem);
        }
    }
    clearBody();
    // This also cancels the actions that would have ended the flicker and the turn lock, so their
    // flags and the skeleton's visibility are reset by hand below.
    stopAllActions();
    _flickering = false;
    _turnLock = false;
    if (_skeleton) _skeleton->setVisible(true);
}

// ---------------------------------------------------------------- saving

void LongXayDa::serializedInstanceData(TILE_MAP_DATA& record)
{
    BaseEnemy::serializedInstanceData(record);
    // selfInit() reads this back, capped at the maximum; a value of 0 there means full health.
    record.intValue = _hitPoints;
}

std::string LongXayDa::getStateName()
{
    // Death comes first because the other flags may still be set when the boss dies.
    if (getIsDeath()) return "dying";
    if (_walkingIn) return _angry ? "angry" : "walk_in";
    if (_busy) return "charging";
    // Both names belong to the rest after a charge; a hit clears _vulnerable and so turns
    // exhausted into stunned.
    if (_resting) return _vulnerable ? "exhausted" : "stunned";
    return "walking";
}
