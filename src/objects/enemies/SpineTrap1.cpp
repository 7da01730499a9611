/*
 * Runs spikes through a cycle of wait, slide out, wait, slide in, counted in calls to move()
 * rather than in seconds. The state is an offset from 0 to TRAVEL_PT, a wait counter and two
 * flags, and placeAtOffset() turns the offset into a y position. A static list of live spikes lets
 * a new one copy this state from an older spike with the same start flag, which keeps the group in
 * step.
 */
#include "objects/enemies/SpineTrap1.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "game/EnemyConfigInfo.h"

using namespace stage;

std::vector<SpineTrap1*>& SpineTrap1::instances()
{
    static std::vector<SpineTrap1*> live;
    return live;
}

SpineTrap1* SpineTrap1::create(TILE_MAP_DATA& record)
{
    SpineTrap1* spike = createEnemyKind<SpineTrap1>(record, FRAME);
    // Joins its group after taking its phase, so it never copies itself.
    if (spike) instances().push_back(spike);
    return spike;
}

SpineTrap1::~SpineTrap1()
{
    // startAnimation() reads through these pointers, so a destroyed spike must leave the list. One
    // that never joined it is simply not found.
    std::vector<SpineTrap1*>& live = instances();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

bool SpineTrap1::selfInit(TILE_MAP_DATA& record)
{
    initFromRecord(record);
    // Must come before startAnimation(), because outward() reads the flip to choose the direction
    // of travel.
    if (_moveDirection == "Down") flipY();
    _originVisible = record.flag;
    _startPosition = record.position;
    // A timer of 2 gives 120 frames; a negative one counts as 0, which still waits one frame, as
    // move() decrements before it tests.
    _period = std::max(record.intValue, 0) * FRAMES_PER_SECOND;
    _wait = _period;
    setBulletType(BULLET_TYPE_NONE);
    setGlobalZOrder(static_cast<float>(SPIKE_GLOBAL_Z));
    _canAttack = false;
    _waiting = true;
    _slidingOut = !_originVisible;
    _offset = _originVisible ? TRAVEL_PT : 0;
    setObjectType(GAME_OBJECT_TYPE_2_SPINE_TRAP1);
    setDamage(EnemyConfigInfo::getInstance()->getDamagePerHit(GAME_OBJECT_TYPE_2_SPINE_TRAP1));
    setInitCoordinate(CELL_COORDINATE(record.row, record.column));
    setPosition(record.position);
    startAnimation();
    return true;
}

float SpineTrap1::getRetractedY() const
{
    // Spikes that start out stand on their cell with their block's hole
    // 32 points behind them; hidden ones start in the hole.
    return _startPosition.y - (_originVisible ? outward() * static_cast<float>(TRAVEL_PT) : 0.f);
}

void SpineTrap1::placeAtOffset()
{
    setPositionY(getRetractedY() + outward() * static_cast<float>(_offset));
}

void SpineTrap1::startAnimation()
{
    for (SpineTrap1* other : instances()) {
        if (other == this || other->_originVisible != _originVisible) continue;
        // Only the phase is copied. The period stays the spike's own and is used from the end of
        // the current wait.
        _offset = other->_offset;
        _waiting = other->_waiting;
        _wait = other->_wait;
        _slidingOut = other->_slidingOut;
        break;
    }
    placeAtOffset();
}

Vec2 SpineTrap1::move()
{
    if (_waiting) {
        if (--_wait <= 0) {
            _wait = _period;
            _waiting = false;
        }
    } else if (_slidingOut) {
        if (++_offset >= TRAVEL_PT) {
            _offset = TRAVEL_PT;
            // The next direction is chosen before the wait begins, so the end of the wait only has
            // to clear _waiting.
            _slidingOut = false;
            _waiting = true;
        }
        placeAtOffset();
    } else {
        if (--_offset <= 0) {
            _offset = 0;
            _slidingOut = true;
            _waiting = true;
        }
        placeAtOffset();
    }
    return Vec2::ZERO;
}

void SpineTrap1::createBody(b2World* world)
{
    if (!world) return;
    const Rect box = getBoundingBox();
    b2PolygonShape shape;
    shape.SetAsBox(std::max(box.size.width * 0.5f * METRES_PER_POINT, b2_linearSlop),
                   std::max(box.size.height * BODY_HEIGHT_PART * 0.5f * METRES_PER_POINT, b2_linearSlop));
    createSensorBody(world, shape);
}

void SpineTrap1::serializedInstanceData(TILE_MAP_DATA& record)
{
    record.type = GAME_OBJECT_TYPE_2_SPINE_TRAP1;
    record.moveDirection = _moveDirection;
    // Turns frames back into the whole seconds that selfInit() multiplies, 120 into 2.
    record.intValue = _period / FRAMES_PER_SECOND;
    record.flag = _originVisible;
    record.position = _startPosition;
}
