/*
 * Runs a chest that breaks into a random prize. The prize is drawn and built at the moment of
 * death, but waits in _prize until the break animation completes; handOverPrize then passes it to
 * the stored target and schedules the chest's removal. A bump from below makes a living chest hop
 * instead of die, with move and resetVerticalVelocity sharing _hopping and _verticalVelocity.
 */
#include "objects/enemies/BoxTrap.h"

#include <algorithm>
#include <cstdlib>

#include "data/ConfigInfo.h"
#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "objects/bonus/BaseBonus.h"

using namespace stage;

// The first number is the last draw, inclusive, that wins the row, so rows must stay in rising
// order and end at 99. The chances out of 100 are 28, 8, 11, 11, 30 and 12.
const BoxTrap::PRIZE BoxTrap::PRIZES[BoxTrap::PRIZE_COUNT] = {
    {27, GAME_OBJECT_TYPE_2_COIN, 10},
    {35, GAME_OBJECT_TYPE_2_GEM, 2},
    {46, GAME_OBJECT_TYPE_2_KEM, 5},
    {57, GAME_OBJECT_TYPE_2_LIFE, 1},
    {87, GAME_OBJECT_TYPE_2_BURN_OBJECT, 2},
    // An enemy walking left: bug, turtle, porcupine or butterfly.
    {99, GAME_OBJECT_TYPE_2_BUG, 0},
};

GAME_OBJECT_TYPE_2 BoxTrap::prizeTypeFor(int d, int e)
{
    d = std::clamp(d, 0, 99);
    for (const PRIZE& prize : PRIZES) {
        if (d > prize.lastDraw) continue;
        if (prize.type != GAME_OBJECT_TYPE_2_BUG) return prize.type;
        // The double modulo keeps a negative e in range: -1 gives 3. The four enemy types must
        // have consecutive values starting at the bug.
        return static_cast<GAME_OBJECT_TYPE_2>(GAME_OBJECT_TYPE_2_BUG + ((e % 4) + 4) % 4);
    }
    return GAME_OBJECT_TYPE_2_COIN;
}

TILE_MAP_DATA BoxTrap::prizeRecordFor(int d, int e, const Vec2& position)
{
    TILE_MAP_DATA record;
    record.position = position;
    record.flag = true;
    record.treasureType = TREASURE_NONE;
    record.randomKey = -1;
    record.seed = -1;
    record.type = prizeTypeFor(d, e);
    // Repeats the clamp and scan of prizeTypeFor, so the amount comes from the same row as the
    // type.
    d = std::clamp(d, 0, 99);
    for (const PRIZE& prize : PRIZES) {
        if (d > prize.lastDraw) continue;
        if (prize.type == GAME_OBJECT_TYPE_2_BUG) {
            record.moveDirection = "Left";
        } else {
            record.intValue = prize.amount;
        }
        break;
    }
    return record;
}

BoxTrap* BoxTrap::create(TILE_MAP_DATA& record)
{
    return createEnemyKind<BoxTrap>(record, FRAME);
}

BoxTrap::~BoxTrap()
{
    if (_prize) _prize->release();
}

bool BoxTrap::selfInit(TILE_MAP_DATA& record)
{
    initFromRecord(record);
    _attackRange = 1;
    setBulletType(BULLET_TYPE_NONE);
    setObjectType(GAME_OBJECT_TYPE_2_BOX_TRAP);
    _interAttack = 0.f;
    _prize = nullptr;
    const Size size = getContentSize();
    // Without its skeleton the chest shows its frame.
    if (SkeletonAnimation* skeleton = loadSkeleton(SKELETON_STEM, "", "", Vec2(size.width / 2.f, 0.f))) {
        setOpacity(0);
        skeleton->setCompleteListener([this](TrackEntry*, int) {
            // The listener hears every completed animation, so only one that ends after death
            // releases the prize.
            if (getIsDeath()) handOverPrize();
        });
    }
    placeFromRecord(record, true);
    return true;
}

Vec2 BoxTrap::move()
{
    if (!_hopping) return Vec2(0.f, -FALL_PT);
    _verticalVelocity -= HOP_GRAVITY_PT;
    // Once the hop falls as fast as the normal drop, it ends and the steady fall takes over.
    if (_verticalVelocity <= -FALL_PT) {
        _hopping = false;
        return Vec2(0.f, -FALL_PT);
    }
    return Vec2(0.f, _verticalVelocity);
}

bool BoxTrap::resetVerticalVelocity()
{
    _hopping = false;
    _verticalVelocity = 0.f;
    return true;
}

void BoxTrap::runAnimateDeathbyTerrain(Ref*, SEL_CallFuncN)
{
    if (getIsDeath()) return;
    setVerticalVelocity(HOP_SPEED_PT);
    _hopping = true;
}

void BoxTrap::update(float dt)
{
    if (_notHurt > 0.f) _notHurt -= dt;
}

void BoxTrap::runAnimateDeath(Ref* target, SEL_CallFuncN member)
{
    // Must precede the base call, which sets this flag; a second death would draw again and
    // overwrite the held prize.
    if (getIsDeath()) return;
    setOpacity(0);
    BaseEnemy::runAnimateDeath(target, member);
    _prizeTarget = target;
    _prizeMember = member;
    // The run's seeded generator draws, so a replay breaks into the same.
    const int d = std::rand() % 100;
    int e = 0;
    // Drawn only for 88 and above, the enemy row. An extra or missing draw would shift all later
    // random results in a replay.
    if (d > PRIZES[PRIZE_COUNT - 2].lastDraw) e = std::rand() % 4;
    TILE_MAP_DATA record = prizeRecordFor(d, e, getPosition());
    record.row = getInitCoordinate().row;
    record.column = getInitCoordinate().column;
    GameObject* prize = isBonusType(record.type) ? BaseBonus::create(record) : BaseEnemy::create(record);
    if (prize) {
        // The prize has to survive several frames until the handover, longer than an autoreleased
        // object would.
        prize->retain();
        _prize = prize;
    }
    const bool burn = record.type == GAME_OBJECT_TYPE_2_BURN_OBJECT;
    ConfigInfo* config = ConfigInfo::getInstance();
    if (config && config->getTurnOnSound()) AudioEngine::getInstance()->playEffect(burn ? BURN_SOUND : BREAK_SOUND);
    if (!_skeleton || !_skeleton->setAnimation(0, burn ? "break_dame" : "break", false)) {
        // Nothing to watch: the prize comes out at once.
        handOverPrize();
    }
}

void BoxTrap::handOverPrize()
{
    if (_handedOver) return;
    _handedOver = true;
    GameObject* prize = _prize;
    // Cleared before the callback, so the destructor cannot release the prize a second time.
    _prize = nullptr;
    if (prize) {
        if (_prizeTarget && _prizeMember) (_prizeTarget->*_prizeMember)(prize);
        // Gives up the chest's own hold; from here the receiver must be keeping the prize alive.
        prize->release();
    }
    runAction(Sequence::create(DelayTime::create(REMOVE_DELAY_SECONDS), CallFunc::create([this] { removeInstance(); })));
}
