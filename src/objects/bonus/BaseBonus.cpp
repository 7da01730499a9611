/*
 * Turns map records into collectibles and gives them their common motion, sensor shape and pick-up
 * ending. parse writes the kind into the record, create picks the factory by it, and
 * createBonusKind does the shared building. Coins take their picture from two static counters that
 * updateFrame advances, so they spin in step and the state outlives a level until
 * resetCoinAnimation. Every ending passes through reportRemoval, whose flag lets it happen once.
 */
#include "objects/bonus/BaseBonus.h"

#include <box2d/box2d.h>

#include <cmath>
#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/ui/Label.h"
#include "objects/bonus/BonusCoin.h"
#include "objects/bonus/BonusGem.h"
#include "objects/bonus/BonusGun.h"
#include "objects/bonus/BonusHeath.h"
#include "objects/bonus/BonusLife.h"
#include "objects/bonus/BonusStar.h"

using namespace stage;

int BaseBonus::s_frameCountdown = BaseBonus::COIN_FRAME_HOLD;
int BaseBonus::s_currentCoinFrame = 0;

namespace {

// The sensor outline in metres, shared by every collectible.
const b2Vec2 OCTAGON[8] = {{-0.1625f, 0.48125f},   {-0.446875f, 0.16875f}, {-0.459375f, -0.209375f},
                           {-0.26875f, -0.446875f}, {0.275f, -0.434375f},   {0.4625f, -0.196875f},
                           {0.459375f, 0.1625f},    {0.159375f, 0.471875f}};
constexpr float OCTAGON_RADIUS_M = 0.01f;

const char* const EAT_EFFECT_JSON = "spine/other/eatbonus.json";
const char* const EAT_EFFECT_ATLAS = "spine/other/eatbonus.atlas";
constexpr float EAT_EFFECT_SCALE = 0.25f;
constexpr float EAT_EFFECT_LINGER_SECONDS = 0.1f;
const char* const EAT_LABEL_FONT = "fonts/font_eatbonus.fnt";
constexpr float EAT_LABEL_GAP_PT = 10.f;
constexpr float EAT_RISE_PT = 64.f;
constexpr float EAT_RISE_SECONDS = 0.5f;
constexpr float EAT_HOLD_SECONDS = 0.6f;
constexpr float EAT_FADE_SECONDS = 0.5f;

} // namespace

void BaseBonus::parse(const ValueMap& properties, TILE_MAP_DATA& record)
{
    auto name = properties.find("ObjectType");
    if (name == properties.end()) return;
    const GAME_OBJECT_TYPE_2 type = getBonusType(name->second.asString());
    if (type == GAME_OBJECT_TYPE_2_NONE) {
        STAGE_LOG("BaseBonus::parse: unknown ObjectType \"%s\"; nothing is built", name->second.asString().c_str());
        return;
    }
    record.type = type;
}

GameObject* BaseBonus::create(TILE_MAP_DATA& record)
{
    switch (record.type) {
    case GAME_OBJECT_TYPE_2_COIN:
        // Only coins take the shared frame, so one created in mid-spin matches those already on
        // the map.
        return BonusCoin::create(record, s_currentCoinFrame);
    case GAME_OBJECT_TYPE_2_KEM:
        return BonusGun::create(record);
    case GAME_OBJECT_TYPE_2_GEM:
        return BonusGem::create(record);
    case GAME_OBJECT_TYPE_2_LIFE:
        return BonusLife::create(record);
    case GAME_OBJECT_TYPE_2_BLOOD:
        return BonusHeath::create(record);
    case GAME_OBJECT_TYPE_2_STAR:
        return BonusStar::create(record);
    default:
        return nullptr;
    }
}

void BaseBonus::updateFrame(const std::vector<GameObject*>& bonuses)
{
    // Six calls out of seven stop here; the seventh brings the countdown to 0 and moves the spin
    // on. A whole turn of 7 frames therefore takes 49 calls.
    if (--s_frameCountdown > 0) return;
    s_frameCountdown = COIN_FRAME_HOLD;
    s_currentCoinFrame = (s_currentCoinFrame + 1) % COIN_FRAME_COUNT;
    for (GameObject* bonus : bonuses) {
        if (bonus && bonus->getObjectType() == GAME_OBJECT_TYPE_2_COIN) bonus->setFrame(s_currentCoinFrame);
    }
}

void BaseBonus::resetCoinAnimation()
{
    s_frameCountdown = COIN_FRAME_HOLD;
    s_currentCoinFrame = 0;
}

void BaseBonus::initFromRecord(const TILE_MAP_DATA& record, GAME_OBJECT_TYPE_2 type)
{
    setObjectType(type);
    setInitCoordinate(CELL_COORDINATE(record.row, record.column));
    setPosition(record.position);
    setAmount(record.intValue > 0 ? record.intValue : 1);
}

// Moves along the straight line in steps of fixed length: from (0, 0) toward (30, 40) the distance
// is 50, k is 0.2 and the bonus lands on (6, 8).
void BaseBonus::moveToPlayer(const Vec2& target)
{
    const Vec2 from = getPosition();
    const float dx = target.x - from.x;
    const float dy = target.y - from.y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    // Snapping to the target prevents an overshoot and also covers distance 0, which would
    // otherwise be a divisor below.
    if (distance <= MAGNET_STEP_PT) {
        setPosition(target);
        return;
    }
    const float k = MAGNET_STEP_PT / distance;
    setPosition(Vec2(from.x + dx * k, from.y + dy * k));
}

void BaseBonus::createOctagonBody(b2World* world)
{
    if (!world) return;
    b2PolygonShape shape;
    // Eight corners is Box2D's default limit for one polygon, so the outline cannot gain another
    // without raising it.
    shape.Set(OCTAGON, 8);
    shape.m_radius = OCTAGON_RADIUS_M;
    createSensorBody(world, shape);
}

BaseBonus::~BaseBonus()
{
    // Balances the retain in playEatEffect.
    if (_effectNode) _effectNode->release();
}

bool BaseBonus::reportRemoval()
{
    if (_eaten) return false;
    // Set before the callback, so a removal triggered from inside it is refused as a repeat.
    _eaten = true;
    if (_cleanInstanceTarget && _cleanInstanceMember) (_cleanInstanceTarget->*_cleanInstanceMember)(this);
    return true;
}

void BaseBonus::removeInstance()
{
    clearBody();
    GameObject::removeInstance();
}

void BaseBonus::saveInstaneState()
{
    clearBody();
    GameObject::saveInstaneState();
}

// Updates the speeds and returns this frame's displacement; the position itself is not changed
// here.
Vec2 BaseBonus::move()
{
    // The limit is tested before the step: from rest the speeds are -5, -10, -15 and -20, and then
    // stay at -20.
    if (_verticalVelocity > -MAX_FALL_SPEED_PT) _verticalVelocity -= FALL_ACCELERATION_PT;
    if (_horizontalVelocity > 0.f) {
        _horizontalVelocity -= SLIDE_DECELERATION_PT;
        // The slide speed is a magnitude, with its side kept in _moveDirection. Falling below 0
        // would push the bonus backwards. A speed of 2 lasts about 40 frames.
        if (_horizontalVelocity < 0.f) _horizontalVelocity = 0.f;
    }
    const float dx = _moveDirection == MOVE_DIRECTION_LEFT ? -_horizontalVelocity : _horizontalVelocity;
    return Vec2(dx, _verticalVelocity);
}

// Stops the sideways slide as well as the fall.
bool BaseBonus::resetVerticalVelocity()
{
    _verticalVelocity = 0.f;
    _horizontalVelocity = 0.f;
    return true;
}

bool BaseBonus::revertDirection()
{
    // Only the side flips; the slide speed is kept.
    _moveDirection = _moveDirection == MOVE_DIRECTION_LEFT ? MOVE_DIRECTION_RIGHT : MOVE_DIRECTION_LEFT;
    return false;
}

// Row and column stay as the record had them, while the position is the current one, so a moved
// bonus can be rebuilt where it was.
void BaseBonus::serializedInstanceData(TILE_MAP_DATA& record)
{
    record.type = getObjectType();
    record.position = getPosition();
    record.intValue = getAmount();
}

void BaseBonus::playEatEffect()
{
    if (!reportRemoval()) return;
    setGlobalZOrder(0.f);
    // Without its body the bonus can make no further contacts while the effect plays.
    clearBody();
    // The burst belongs to the map layer, so it stays while the bonus rises.
    Node* parent = getParent();
    _effectNode = parent ? SkeletonAnimation::createWithFile(EAT_EFFECT_JSON, EAT_EFFECT_ATLAS, EAT_EFFECT_SCALE)
                         : nullptr;
    if (_effectNode) {
        _effectNode->retain();
        // The listener captures the effect rather than the bonus, so it does not depend on the
        // bonus still existing.
        SkeletonAnimation* effect = _effectNode;
        effect->setPosition(getPosition());
        effect->setGlobalZOrder(0.f);
        parent->addChild(effect);
        effect->setAnimation(0, "sao", false);
        effect->setCompleteListener([effect](TrackEntry*, int) {
            effect->runAction(Sequence::create(DelayTime::create(EAT_EFFECT_LINGER_SECONDS), RemoveSelf::create()));
        });
    } else if (parent) {
        STAGE_LOG_WARN("BaseBonus: no pick-up effect \"%s\"", EAT_EFFECT_JSON);
    }
    char text[24];
    std::snprintf(text, sizeof text, "+%d", getAmount());
    if (Label* label = Label::createWithBMFont(EAT_LABEL_FONT, text)) {
        const Size size = getContentSize();
        // In the bonus's own coordinates: 10 points past its right edge, at half height. Being a
        // child, the label rises with it.
        label->setPosition(Vec2(size.width + EAT_LABEL_GAP_PT, size.height / 2.f));
        addChild(label);
    } else {
        STAGE_LOG_WARN("BaseBonus: no font \"%s\" for the pick-up label", EAT_LABEL_FONT);
    }
    // Rise, hold and fade take 0.5 + 0.6 + 0.5 = 1.6 seconds; only then does cleanMe run.
    runAction(Sequence::create(MoveBy::create(EAT_RISE_SECONDS, Vec2(0.f, EAT_RISE_PT)),
                               DelayTime::create(EAT_HOLD_SECONDS), FadeOut::create(EAT_FADE_SECONDS),
                               CallFunc::create([this] { cleanMe(); })));
}

template <typename Kind>
Kind* createBonusKind(TILE_MAP_DATA& record, const std::string& frame, GAME_OBJECT_TYPE_2 type)
{
    auto* bonus = new Kind();
    if (!bonus->initWithSpriteFrameName(frame)) {
        STAGE_LOG_WARN("bonus kind %d: no sprite frame \"%s\"; nothing is built", static_cast<int>(type),
                       frame.c_str());
        // Deleted directly because autorelease has not been called yet; after that call the pool
        // owns the reference.
        delete bonus;
        return nullptr;
    }
    // Runs before the record is applied, so the record's position and amount win over anything
    // selfInit sets.
    bonus->selfInit();
    bonus->initFromRecord(record, type);
    bonus->autorelease();
    return bonus;
}

// The template's body is visible only in this source file, so each kind must be instantiated here;
// a new kind without such a line fails to link.
template BonusCoin* createBonusKind<BonusCoin>(TILE_MAP_DATA&, const std::string&, GAME_OBJECT_TYPE_2);
template BonusGun* createBonusKind<BonusGun>(TILE_MAP_DATA&, const std::string&, GAME_OBJECT_TYPE_2);
template BonusGem* createBonusKind<BonusGem>(TILE_MAP_DATA&, const std::string&, GAME_OBJECT_TYPE_2);
template BonusLife* createBonusKind<BonusLife>(TILE_MAP_DATA&, const std::string&, GAME_OBJECT_TYPE_2);
template BonusHeath* createBonusKind<BonusHeath>(TILE_MAP_DATA&, const std::string&, GAME_OBJECT_TYPE_2);
template BonusStar* createBonusKind<BonusStar>(TILE_MAP_DATA&, const std::string&, GAME_OBJECT_TYPE_2);
