/*
 * Changes a node over time: startWithTarget() records the node's state, and update(t) then works
 * out the value for progress t from that record and writes it to the node. The create functions go
 * through initWithDuration() and return null when it refuses, otherwise an autoreleased action.
 * Changes that use lerp() stop at their end value, while MoveBy, RotateBy and BezierBy follow an
 * ease past 1. MoveBy and BezierBy also compare the node's position with the one they last left it
 * at, so startWithTarget() has to come before update().
 */
#include "engine/actions/IntervalActions.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"

namespace stage {

namespace {

// Straight blend that lands exactly on `to` at the end.
float lerp(float from, float to, float t)
{
    // Computing the end as from + (to - from) could miss it by a rounding error. Progress below 0
    // is not held back: from 2 to 10, t = -0.25 gives 0, while t = 1.25 gives 10.
    return t >= 1.f ? to : from + (to - from) * t;
}

Vec2 lerp(const Vec2& from, const Vec2& to, float t)
{
    return t >= 1.f ? to : from + (to - from) * t;
}

// Point on the cubic curve 0 → c1 → c2 → end at t.
Vec2 bezierPoint(const BezierConfig& c, float t)
{
    // The curve starts at the origin, so the u * u * u term of the start point drops out. At t =
    // 0.5 the three weights are 0.375, 0.375 and 0.125; at t = 1 they are 0, 0 and 1.
    const float u = 1.f - t;
    const float a = 3.f * u * u * t;
    const float b = 3.f * u * t * t;
    const float d = t * t * t;
    return c.controlPoint_1 * a + c.controlPoint_2 * b + c.endPosition * d;
}

// The arguments must match the initWithDuration() that T has or inherits; ScaleBy, FadeIn and
// FadeOut use the one of their base class.
template <class T, class... Args>
T* make(Args... args)
{
    T* action = new T();
    if (action->initWithDuration(args...)) {
        action->autorelease();
        return action;
    }
    // The action has not been autoreleased at this point, so it is deleted directly.
    delete action;
    return nullptr;
}

} // namespace

// MoveBy

MoveBy* MoveBy::create(float duration, const Vec2& delta)
{
    return make<MoveBy>(duration, delta);
}

bool MoveBy::initWithDuration(float duration, const Vec2& delta)
{
    if (!ActionInterval::initWithDuration(duration)) return false;
    _delta = delta;
    return true;
}

MoveBy* MoveBy::clone() const
{
    return create(_duration, _delta);
}

MoveBy* MoveBy::reverse() const
{
    return create(_duration, -_delta);
}

void MoveBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Both begin equal, so the first update() finds no outside movement unless something moves the
    // node in between.
    if (target) _startPosition = _previousPosition = target->getPosition();
}

void MoveBy::update(float t)
{
    if (!_target) return;
    // Whatever moved the node since our last frame shifts our path with it.
    const Vec2 current = _target->getPosition();
    // With a delta of 100 from x = 0, the node is at 50 at t = 0.5. If another action then pushes
    // it to 60, the start becomes 10 and t = 0.6 puts it at 70.
    _startPosition += current - _previousPosition;
    _target->setPosition(_startPosition + _delta * t);
    // Read back from the node, so the next comparison uses what the node itself reports and any
    // adjustment made by setPosition() is not mistaken for outside movement.
    _previousPosition = _target->getPosition();
}

// MoveTo

MoveTo* MoveTo::create(float duration, const Vec2& position)
{
    return make<MoveTo>(duration, position);
}

bool MoveTo::initWithDuration(float duration, const Vec2& position)
{
    if (!ActionInterval::initWithDuration(duration)) return false;
    _endPosition = position;
    return true;
}

MoveTo* MoveTo::clone() const
{
    return create(_duration, _endPosition);
}

void MoveTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target) _startPosition = target->getPosition();
}

void MoveTo::update(float t)
{
    // Writes a point on a fixed line, so movement from elsewhere is overwritten, not added as in
    // MoveBy.
    if (_target) _target->setPosition(lerp(_startPosition, _endPosition, t));
}

// ScaleTo

ScaleTo* ScaleTo::create(float duration, float scale)
{
    return make<ScaleTo>(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY)
{
    return make<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::initWithDuration(float duration, float scaleX, float scaleY)
{
    if (!ActionInterval::initWithDuration(duration)) return false;
    _endScaleX = scaleX;
    _endScaleY = scaleY;
    return true;
}

ScaleTo* ScaleTo::clone() const
{
    return create(_duration, _endScaleX, _endScaleY);
}

void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _startScaleX = target->getScaleX();
    _startScaleY = target->getScaleY();
}

void ScaleTo::update(float t)
{
    if (_target) _target->setScale(lerp(_startScaleX, _endScaleX, t), lerp(_startScaleY, _endScaleY, t));
}

// ScaleBy

ScaleBy* ScaleBy::create(float duration, float factor)
{
    return create(duration, factor, factor);
}

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY)
{
    // The factors also pass through ScaleTo's init as end scales, but startWithTarget() replaces
    // those before they are used.
    ScaleBy* action = make<ScaleBy>(duration, factorX, factorY);
    if (action) {
        action->_factorX = factorX;
        action->_factorY = factorY;
    }
    return action;
}

ScaleBy* ScaleBy::clone() const
{
    return create(_duration, _factorX, _factorY);
}

ScaleBy* ScaleBy::reverse() const
{
    if (_factorX == 0.f || _factorY == 0.f) {
        STAGE_LOG_WARN("ScaleBy: a zero factor has no reverse");
        return nullptr;
    }
    // Scaling by 4 is undone by scaling by 0.25, taken from whatever scale the node has when the
    // reverse starts.
    return create(_duration, 1.f / _factorX, 1.f / _factorY);
}

void ScaleBy::startWithTarget(Node* target)
{
    // The base class must run first, because it reads the start scale that the factors multiply: a
    // node at 2 with a factor of 1.5 ends at 3. A second run starts from 3 and ends at 4.5.
    ScaleTo::startWithTarget(target);
    _endScaleX = _startScaleX * _factorX;
    _endScaleY = _startScaleY * _factorY;
}

// FadeTo, FadeIn, FadeOut

FadeTo* FadeTo::create(float duration, uint8_t opacity)
{
    return make<FadeTo>(duration, opacity);
}

bool FadeTo::initWithDuration(float duration, uint8_t opacity)
{
    if (!ActionInterval::initWithDuration(duration)) return false;
    _toOpacity = opacity;
    return true;
}

FadeTo* FadeTo::clone() const
{
    return create(_duration, _toOpacity);
}

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target) _fromOpacity = target->getOpacity();
}

void FadeTo::update(float t)
{
    if (!_target) return;
    const float value = lerp(static_cast<float>(_fromOpacity), static_cast<float>(_toOpacity), t);
    // An ease that dips below 0 can leave the byte range: from 250 to 0 at t = -0.1 gives 275,
    // held at 255 here. The cast below is undefined for values a uint8_t cannot hold.
    const float clamped = std::fmin(255.f, std::fmax(0.f, std::round(value)));
    _target->setOpacity(static_cast<uint8_t>(clamped));
}

// Starts from the node's current opacity, not from 0, so a node that is already opaque shows no
// change.
FadeIn* FadeIn::create(float duration)
{
    return make<FadeIn>(duration, static_cast<uint8_t>(255));
}

FadeIn* FadeIn::clone() const
{
    return create(_duration);
}

FadeTo* FadeIn::reverse() const
{
    return FadeOut::create(_duration);
}

FadeOut* FadeOut::create(float duration)
{
    return make<FadeOut>(duration, static_cast<uint8_t>(0));
}

FadeOut* FadeOut::clone() const
{
    return create(_duration);
}

// Goes to full opacity, not back to the opacity the node had before it faded.
FadeTo* FadeOut::reverse() const
{
    return FadeIn::create(_duration);
}

// RotateBy

RotateBy* RotateBy::create(float duration, float deltaAngle)
{
    return make<RotateBy>(duration, deltaAngle);
}

bool RotateBy::initWithDuration(float duration, float deltaAngle)
{
    if (!ActionInterval::initWithDuration(duration)) return false;
    _deltaAngle = deltaAngle;
    return true;
}

RotateBy* RotateBy::clone() const
{
    return create(_duration, _deltaAngle);
}

RotateBy* RotateBy::reverse() const
{
    return create(_duration, -_deltaAngle);
}

void RotateBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target) _startAngle = target->getRotation();
}

void RotateBy::update(float t)
{
    if (_target) _target->setRotation(_startAngle + _deltaAngle * t);
}

// RotateTo

RotateTo* RotateTo::create(float duration, float angle)
{
    return make<RotateTo>(duration, angle);
}

bool RotateTo::initWithDuration(float duration, float angle)
{
    if (!ActionInterval::initWithDuration(duration)) return false;
    _endAngle = angle;
    return true;
}

RotateTo* RotateTo::clone() const
{
    return create(_duration, _endAngle);
}

void RotateTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _startAngle = target->getRotation();
    // The shorter way round: a turn of at most half a circle either way.
    float delta = std::fmod(_endAngle - _startAngle, 360.f);
    // fmod keeps the sign of the difference, so it can be anywhere between -360 and 360 until it
    // is folded. From 350 to 10 the difference is -340, which becomes +20, and the node finishes
    // at 370, the same heading as 10. A difference of exactly 180 keeps its sign.
    if (delta > 180.f) delta -= 360.f;
    if (delta < -180.f) delta += 360.f;
    _deltaAngle = delta;
}

void RotateTo::update(float t)
{
    if (_target) _target->setRotation(lerp(_startAngle, _startAngle + _deltaAngle, t));
}

// BezierBy

BezierBy* BezierBy::create(float duration, const BezierConfig& config)
{
    return make<BezierBy>(duration, config);
}

bool BezierBy::initWithDuration(float duration, const BezierConfig& config)
{
    if (!ActionInterval::initWithDuration(duration)) return false;
    _config = config;
    return true;
}

BezierBy* BezierBy::clone() const
{
    return create(_duration, _config);
}

BezierBy* BezierBy::reverse() const
{
    // The same curve walked from its end back to its start.
    BezierConfig r;
    r.endPosition = -_config.endPosition;
    // The control points swap places and are measured from the old end. With end (10, 0) and
    // controls (2, 5) and (8, 5), the reverse has end (-10, 0) and controls (-2, 5) and (-8, 5).
    r.controlPoint_1 = _config.controlPoint_2 - _config.endPosition;
    r.controlPoint_2 = _config.controlPoint_1 - _config.endPosition;
    return create(_duration, r);
}

void BezierBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target) _startPosition = _previousPosition = target->getPosition();
}

void BezierBy::update(float t)
{
    if (!_target) return;
    const Vec2 current = _target->getPosition();
    // Takes in outside movement the same way as MoveBy::update().
    _startPosition += current - _previousPosition;
    _target->setPosition(_startPosition + bezierPoint(_config, t));
    _previousPosition = _target->getPosition();
}

// BezierTo

BezierTo* BezierTo::create(float duration, const BezierConfig& config)
{
    return make<BezierTo>(duration, config);
}

bool BezierTo::initWithDuration(float duration, const BezierConfig& config)
{
    if (!ActionInterval::initWithDuration(duration)) return false;
    _toConfig = config;
    return true;
}

BezierTo* BezierTo::clone() const
{
    return create(_duration, _toConfig);
}

void BezierTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _startPosition = target->getPosition();
    // bezierPoint() expects a curve that starts at the origin. _toConfig keeps the given points,
    // so each start can work out the relative ones afresh and clone() can pass them on.
    _relative.endPosition = _toConfig.endPosition - _startPosition;
    _relative.controlPoint_1 = _toConfig.controlPoint_1 - _startPosition;
    _relative.controlPoint_2 = _toConfig.controlPoint_2 - _startPosition;
}

void BezierTo::update(float t)
{
    if (!_target) return;
    // Uses the given end point directly, since subtracting the start and adding it back could
    // leave a rounding error.
    _target->setPosition(t >= 1.f ? _toConfig.endPosition : _startPosition + bezierPoint(_relative, t));
}

// DelayTime

DelayTime* DelayTime::create(float duration)
{
    DelayTime* action = new DelayTime();
    if (action->initWithDuration(duration)) {
        action->autorelease();
        return action;
    }
    delete action;
    return nullptr;
}

DelayTime* DelayTime::clone() const
{
    return create(_duration);
}

// A wait of the same length keeps the timing of a reversed sequence.
DelayTime* DelayTime::reverse() const
{
    return create(_duration);
}

// Nothing to change on the node: the duration alone makes the wait.
void DelayTime::update(float /*t*/) {}

} // namespace stage
