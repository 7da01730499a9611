/*
 * Creates the hero, resets its state, and handles its dust effects, its sensor body and the
 * bonuses it collects. create() loads the frame first, because selfInit() measures it to place the
 * skeleton. The four dust puffs are owned by the hero but drawn by its parent, so setSmoke() has
 * to run once the hero has been added to the map. Position means the feet throughout, and the dust
 * and body offsets build on that.
 */
#include "objects/player/Player.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "data/ConfigInfo.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "game/LevelScore.h"
#include "objects/bonus/BaseBonus.h"

using namespace stage;

Player* Player::create()
{
    auto* hero = new Player();
    if (!hero->initWithSpriteFrameName(FRAME)) {
        STAGE_LOG_WARN("Player::create: no sprite frame \"%s\"; no hero", FRAME);
        // Deleted directly, since the hero has not been handed to the autorelease pool yet.
        delete hero;
        return nullptr;
    }
    hero->selfInit();
    hero->autorelease();
    return hero;
}

Player::~Player()
{
    if (_webReleaseTarget) _webReleaseTarget->release();
    for (SkeletonAnimation* dust : {_jumpDust, _brickDust, _runDust, _climbDust}) {
        if (!dust) continue;
        // The puffs may hang on the map rather than on the hero, so they are detached here;
        // otherwise they would outlive it there. The release matches the retain in createDust().
        dust->removeFromParentAndCleanup(true);
        dust->release();
    }
}

SkeletonAnimation* Player::createDust()
{
    SkeletonAnimation* dust = SkeletonAnimation::createWithFile(DUST_JSON, DUST_ATLAS, SKELETON_SCALE);
    if (!dust) {
        STAGE_LOG_WARN("Player: no dust effect \"%s\"", DUST_JSON);
        return nullptr;
    }
    // The hero's own reference keeps the puff alive while it has no parent, both before setSmoke()
    // and during a move between parents.
    dust->retain();
    dust->setGlobalZOrder(0.f);
    dust->setVisible(false);
    // A dust puff plays once and hides until it is started again.
    dust->setCompleteListener([dust](TrackEntry*, int) { dust->setVisible(false); });
    return dust;
}

SkeletonAnimation* Player::getDust(int index) const
{
    switch (index) {
    case 0:
        return _jumpDust;
    case 1:
        return _brickDust;
    case 2:
        return _runDust;
    case 3:
        return _climbDust;
    default:
        return nullptr;
    }
}

// Can be called again to reset a hero: state is overwritten, while the skeleton and the puffs are
// created only if still absent. The map pointer is cleared too and has to be set again afterwards.
void Player::selfInit()
{
    _isNormal = true;
    _isImmortal = false;
    _isShock = false;
    _isInvulnerable = false;
    _isBindingWeb = false;
    _webTaps = WEB_TAPS;
    _webHurtInterval = 0.f;
    _stateTimer = 0.f;
    if (_webReleaseTarget) _webReleaseTarget->release();
    // Cleared after the release, so neither the destructor nor another reset releases the target
    // twice.
    _webReleaseTarget = nullptr;
    _webReleaseMember = nullptr;
    _playerStatus = PLAYER_STATUS_IDLE;
    // Holds half the width, which is why the dust methods can add it straight to the centre x to
    // reach the hero's side.
    _width = HALF_WIDTH_PT;
    _height = HEIGHT_PT;
    _forwardSpeed = 0.f;
    _verticalVelocity = 0.f;
    _gravity = GRAVITY_PT;
    _maxForwardSpeed = MAX_FORWARD_SPEED_PT;
    _fallDown = false;
    _facing = MOVE_DIRECTION_RIGHT;
    _descending = 0;
    _wallTime = 0.f;
    _flyStopPending = false;
    _anchoredToWall = false;
    _canAnchorToWall = true;
    _jumpsLeft = 1;
    _skyDiving = false;
    _diveArmed = false;
    _diveCounting = false;
    _diveDelay = 0.f;
    _diveTime = 0.f;
    _inWater = false;
    _currentBound = Rect();
    _map = nullptr;
    _flying = false;
    _flyStopStarted = false;
    _pendingAnimation = 1;
    _immortalTimer = 0.f;
    _blinkCounter = 0.f;

    setObjectType(GAME_OBJECT_TYPE_2_PLAYER);
    _heroBulletType = BULLET_TYPE_ICREAM;
    setCanShoot(true);
    // Puts the node's position at the middle of the feet.
    setAnchorPoint(Vec2(0.5f, 0.f));

    if (!_skeleton) {
        _skeleton = SkeletonAnimation::createWithFile(SKELETON_JSON, SKELETON_ATLAS, SKELETON_SCALE);
        if (_skeleton) {
            _skeleton->setSkin(NORMAL_SKIN);
            _skeleton->setAnchorPoint(Vec2(0.5f, 0.f));
            // A child's position counts from the lower left corner of the frame, so half the width
            // centres the skeleton over the feet.
            _skeleton->setPosition(Vec2(getBoundingBox().size.width / 2.f, 0.f));
            _skeleton->setGlobalZOrder(SKELETON_GLOBAL_Z);
            // Blends between these pairs over the given seconds instead of jumping from one pose
            // to the next.
            _skeleton->setMix("run_fast", "idle", 0.1f);
            _skeleton->setMix("falling", "die", 0.2f);
            _skeleton->setMix("completed", "idle", 0.1f);
            addChild(_skeleton);
        } else {
            STAGE_LOG_WARN("Player: no skeleton \"%s\"; the hero is not seen", SKELETON_JSON);
        }
    }
    if (!_jumpDust) _jumpDust = createDust();
    if (!_brickDust) _brickDust = createDust();
    if (!_runDust) _runDust = createDust();
    if (!_climbDust) _climbDust = createDust();

    pibIdle();
    _collision = 0;
    // The hero's own frame only gives its box; what is seen is drawn over it.
    setOpacity(0);
    setIsDeath(false);
}

void Player::flipX()
{
    // Negates the current scale, so two calls cancel out. It does not touch _facing, and the
    // caller must keep the two in agreement.
    if (_skeleton) _skeleton->setScaleX(-_skeleton->getScaleX());
}

void Player::startDust(SkeletonAnimation* dust, const char* animation, const Vec2& position)
{
    if (!dust) return;
    // The position is in the parent's coordinates, which fits because setSmoke() gives the puffs
    // the same parent as the hero. A puff still playing is moved and started over.
    dust->setPosition(position);
    dust->setAnimation(0, animation, false);
    dust->setVisible(true);
}

void Player::smokeJump()
{
    startDust(_jumpDust, "bui_nhay", getPosition());
}

void Player::smokeBreakBrick()
{
    startDust(_brickDust, "bui_doi_gach", getPosition() + Vec2(0.f, _height));
}

void Player::smokeRun()
{
    const Vec2 p = getPosition();
    const float behind = _facing == MOVE_DIRECTION_RIGHT ? -_width : _width;
    // Rounds down to the bottom of the cell the feet are in: with a 32-point cell, a y of 70 gives
    // 64. The dust then lies on the cell line even if the hero is slightly above it.
    const float ground = std::floor(p.y / CELL_SIZE) * CELL_SIZE;
    startDust(_runDust, "bui_chay", Vec2(p.x + behind, ground));
}

void Player::smokeClimb()
{
    // The opposite side from smokeRun(): the wall is in front of the hero, while running dust
    // trails behind.
    const float wall = _facing == MOVE_DIRECTION_RIGHT ? _width : -_width;
    startDust(_climbDust, "bui_leo_tuong", getPosition() + Vec2(wall, 0.f));
}

void Player::updatePibSkin(const char* name)
{
    if (_skeleton) _skeleton->setSkin(name);
}

void Player::createBody(b2World* world)
{
    if (!world) return;
    const Rect box = getBoundingBox();
    // Box2D takes half extents in metres, and the lower bound keeps a tiny frame from producing a
    // degenerate box.
    const float halfWidth = std::max(box.size.width * 0.5f * METRES_PER_POINT, b2_linearSlop);
    const float halfHeight = std::max(box.size.height * 0.5f * METRES_PER_POINT, b2_linearSlop);
    // Centred half the hero's height above the feet, where the node sits.
    const b2Vec2 centre(0.f, getContentSize().height * 0.5f * METRES_PER_POINT);
    b2PolygonShape shape;
    shape.SetAsBox(halfWidth, halfHeight, centre, 0.f);
    shape.m_radius = BODY_RADIUS_M;
    createSensorBody(world, shape);
}

void Player::removeInstance()
{
    // The body is cleared first, so no member of the hero is used after cleanMe().
    clearBody();
    cleanMe();
}

void Player::setSmoke()
{
    Node* parent = getParent();
    if (!parent) {
        STAGE_LOG_WARN("Player::setSmoke: the hero has no parent yet; the dust stays off the map");
        return;
    }
    for (SkeletonAnimation* dust : {_jumpDust, _brickDust, _runDust, _climbDust}) {
        if (!dust) continue;
        // A node can have only one parent, so the puff leaves the old one first. Passing false
        // spares its running actions, and the hero's reference keeps it alive in between.
        if (dust->getParent()) dust->removeFromParentAndCleanup(false);
        parent->addChild(dust);
    }
}

void Player::eatBonus(GameObject* bonus)
{
    if (!bonus) return;
    const GAME_OBJECT_TYPE_2 type = bonus->getObjectType();
    auto* collectible = dynamic_cast<BaseBonus*>(bonus);
    // An object that is not a BaseBonus counts as one.
    const int amount = collectible ? collectible->getAmount() : 1;
    LevelScore* score = LevelScore::getInstance();
    const char* sound = nullptr;
    switch (type) {
    case GAME_OBJECT_TYPE_2_COIN:
        score->changeNumberCoin(amount);
        sound = "sync_assets/sound/GoldIceCreamHealthCollect.ogg";
        break;
    case GAME_OBJECT_TYPE_2_KEM:
        score->changeNumberKem(amount);
        sound = "sync_assets/sound/GoldIceCreamHealthCollect.ogg";
        break;
    case GAME_OBJECT_TYPE_2_GEM:
        score->changeNumberGem(amount);
        sound = "sync_assets/sound/GemLifeCollect.ogg";
        break;
    case GAME_OBJECT_TYPE_2_LIFE:
        score->changeNumberLife(amount);
        sound = "sync_assets/sound/GemLifeCollect.ogg";
        break;
    case GAME_OBJECT_TYPE_2_BLOOD:
        score->changeNumberBlood(amount);
        sound = "sync_assets/sound/GoldIceCreamHealthCollect.ogg";
        break;
    case GAME_OBJECT_TYPE_2_STAR:
        // The skin blinks through the hero's timers; it is not changed here.
        _isInvulnerable = true;
        _isNormal = false;
        // Set, not added: a second star during the first restarts the full time and does not
        // extend it.
        _immortalTimer = STAR_SECONDS;
        sound = "sync_assets/sound/Ngoisao.ogg";
        break;
    default:
        break;
    }
    ConfigInfo* config = ConfigInfo::getInstance();
    // Types without a case above leave the sound null and play nothing.
    if (sound && config && config->getTurnOnSound()) AudioEngine::getInstance()->playEffect(sound);
    // Reached for every type, including the star and those without a case, so each non-null object
    // passed in is recorded.
    score->insertAnObject(type, amount);
}
