/*
 * Plays a wrapped interval action along a reshaped progress curve. The wrapper keeps the time
 * itself: its inherited step() calls update() with plain progress, update() bends that through the
 * subclass's ease(), and the inner action receives only the bent value. The create() methods go
 * through makeEase(), which gives back an autoreleased wrapper or null. clone() and reverse()
 * rebuild the wrapper around a cloned or reversed inner action; reversing swaps an in curve with
 * its out curve and keeps an in-out curve.
 */
#include "engine/actions/ActionEase.h"

#include <cmath>

#include "engine/core/Log.h"

namespace stage {

namespace {

constexpr float PI = 3.14159265358979f;
// How far the back curves pull past their ends (about 10 % of the range).
constexpr float BACK_OVERSHOOT = 1.70158f;
// The in-out back curve overshoots by the same share on each half.
constexpr float BACK_IN_OUT_SCALE = 1.525f;
// The exponential curves span 2^-10 .. 1 and are stretched onto 0 .. 1.
constexpr float EXPONENTIAL_FLOOR = 1.f / 1024.f;

// Hands the new ease to the autorelease pool, so a caller that keeps it must retain it. The extra
// parameters pick the initWithAction() that takes a rate or period; with none, the plain
// ActionEase version runs. A null action makes the init fail, and the object is deleted here
// because nothing else holds it yet.
template <class E, class... P>
E* makeEase(ActionInterval* action, P... params)
{
    E* ease = new E();
    if (ease->initWithAction(action, params...)) {
        ease->autorelease();
        return ease;
    }
    delete ease;
    return nullptr;
}

// ActionInterval::reverse() returns null unless a subclass overrides it. Callers pass that null on
// instead of wrapping it.
ActionInterval* reversedInner(const ActionInterval* inner)
{
    ActionInterval* r = inner->reverse();
    if (!r) STAGE_LOG_WARN("ActionEase: the eased action has no reverse");
    return r;
}

// t^rate. The rates levels use are whole numbers, mostly 2; a product costs a
// fraction of a pow call and comes at least as close to the true power.
float powRate(float t, float rate)
{
    if (rate == 2.f) return t * t;
    // The product is formed in double and rounded to float once, at the end.
    if (rate == 3.f) return static_cast<float>(static_cast<double>(t) * t * t);
    return std::pow(t, rate);
}

// Four parabolas of the same steepness laid end to end: a run up to 1, then three ever smaller
// rebounds. As 7.5625 is 2.75 squared, the first arc reaches 1 at t = 1/2.75; the others are
// centred on their low points 0.75, 0.9375 and 0.984375 and meet at 1. For t = 0.5 the second arc
// gives 7.5625 * 0.0455^2 + 0.75, about 0.766.
float bounceOut(float t)
{
    if (t < 1.f / 2.75f) return 7.5625f * t * t;
    if (t < 2.f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// bounceOut() mirrored in both time and value, so t = 0.5 gives 1 - 0.766 = 0.234.
float bounceIn(float t)
{
    return 1.f - bounceOut(1.f - t);
}

// Subtracting the floor brings the start down to 0, and the division brings the end back up to 1.
// At t = 0.5 this is (1/32 - 1/1024) / (1023/1024) = 1/33, about 0.03.
float exponentialIn(float t)
{
    return (std::pow(2.f, 10.f * (t - 1.f)) - EXPONENTIAL_FLOOR) / (1.f - EXPONENTIAL_FLOOR);
}

float exponentialOut(float t)
{
    return 1.f - exponentialIn(1.f - t);
}

} // namespace

// ActionEase

bool ActionEase::initWithAction(ActionInterval* action)
{
    if (!action) {
        STAGE_LOG_WARN("ActionEase: no action to ease");
        return false;
    }
    // The duration is read once, here; a later change to the inner action's duration does not
    // reach the wrapper.
    if (!ActionInterval::initWithDuration(action->getDuration())) return false;
    assignRetained(_inner, action);
    return true;
}

ActionEase::~ActionEase()
{
    STAGE_SAFE_RELEASE_NULL(_inner);
}

// The inner action gets the target too, but its step() is not called from here: its own clock
// stays at 0 and only update() moves it. A successful initWithAction() must come first, as it is
// what sets _inner.
void ActionEase::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void ActionEase::stop()
{
    // An inner action without a target counts as not running, so it is not stopped a second time.
    if (_inner->getTarget()) _inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t)
{
    // The ends bypass ease() because some formulas miss them slightly: EaseElasticIn with period
    // 0.3 gives about -0.0005 at t = 0, which would leave the target a little off. Between the
    // ends the value is passed on unclamped, so back and elastic curves send the inner action
    // progress below 0 or above 1.
    if (t <= 0.f) {
        _inner->update(0.f);
    } else if (t >= 1.f) {
        _inner->update(1.f);
    } else {
        _inner->update(ease(t));
    }
}

bool EaseRateAction::initWithAction(ActionInterval* action, float rate)
{
    if (!ActionEase::initWithAction(action)) return false;
    // Written as a negation so that NaN is caught too, since rate <= 0 would be false for it. Rate
    // 1 makes t^rate equal to t.
    if (!(rate > 0.f) || !std::isfinite(rate)) {
        STAGE_LOG_WARN("EaseRateAction: rate %f is not positive, easing linearly", static_cast<double>(rate));
        rate = 1.f;
    }
    _rate = rate;
    return true;
}

bool EaseElastic::initWithAction(ActionInterval* action, float period)
{
    if (!ActionEase::initWithAction(action)) return false;
    // The curves divide by the period, so zero must not get through. A bad value falls back to the
    // default instead of failing, and create() still returns an action.
    if (!(period > 0.f) || !std::isfinite(period)) {
        STAGE_LOG_WARN("EaseElastic: period %f is not positive, using %f", static_cast<double>(period),
                       static_cast<double>(DEFAULT_PERIOD));
        period = DEFAULT_PERIOD;
    }
    _period = period;
    return true;
}

// Rate curves

EaseIn* EaseIn::create(ActionInterval* action, float rate)
{
    return makeEase<EaseIn>(action, rate);
}

float EaseIn::ease(float t) const
{
    // With rate 2, t = 0.5 gives 0.25. A rate below 1 turns the shape round and starts fast.
    return powRate(t, _rate);
}

EaseIn* EaseIn::clone() const
{
    // The copy needs its own inner action, because the target and run state live in it. The
    // current rate is passed on, including one set later with setRate().
    ActionInterval* inner = _inner->clone();
    return inner ? create(inner, _rate) : nullptr;
}

ActionEase* EaseIn::reverse() const
{
    // Played backwards, a slow start becomes a slow end, hence EaseOut with the same rate around
    // the reversed inner action.
    ActionInterval* inner = reversedInner(_inner);
    return inner ? EaseOut::create(inner, _rate) : nullptr;
}

EaseOut* EaseOut::create(ActionInterval* action, float rate)
{
    return makeEase<EaseOut>(action, rate);
}

float EaseOut::ease(float t) const
{
    // With rate 2, t = 0.25 gives 0.5.
    return std::pow(t, 1.f / _rate);
}

EaseOut* EaseOut::clone() const
{
    ActionInterval* inner = _inner->clone();
    return inner ? create(inner, _rate) : nullptr;
}

ActionEase* EaseOut::reverse() const
{
    ActionInterval* inner = reversedInner(_inner);
    return inner ? EaseIn::create(inner, _rate) : nullptr;
}

EaseInOut* EaseInOut::create(ActionInterval* action, float rate)
{
    return makeEase<EaseInOut>(action, rate);
}

float EaseInOut::ease(float t) const
{
    // u runs from 0 to 2, one unit for each half. The second half is the first turned about the
    // midpoint: with rate 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
    const float u = 2.f * t;
    if (u < 1.f) return 0.5f * powRate(u, _rate);
    return 1.f - 0.5f * powRate(2.f - u, _rate);
}

EaseInOut* EaseInOut::clone() const
{
    ActionInterval* inner = _inner->clone();
    return inner ? create(inner, _rate) : nullptr;
}

ActionEase* EaseInOut::reverse() const
{
    // The curve is symmetric about its midpoint, so it serves as its own reverse and only the
    // inner action is turned round.
    ActionInterval* inner = reversedInner(_inner);
    return inner ? EaseInOut::create(inner, _rate) : nullptr;
}

// Elastic curves

EaseElasticIn* EaseElasticIn::create(ActionInterval* action, float period)
{
    return makeEase<EaseElasticIn>(action, period);
}

float EaseElasticIn::ease(float t) const
{
    // u runs from -1 to 0, so 2^(10u) grows from 1/1024 to 1 and the swings widen towards the end.
    // The quarter-period shift puts the sine at -1 when u = 0, which the leading minus turns into
    // an end value of 1. With period 0.3, t = 0.7 gives 0.125 and t = 0.85 about -0.35.
    const float u = t - 1.f;
    return -std::pow(2.f, 10.f * u) * std::sin((u - _period / 4.f) * 2.f * PI / _period);
}

EaseElasticIn* EaseElasticIn::clone() const
{
    ActionInterval* inner = _inner->clone();
    return inner ? create(inner, _period) : nullptr;
}

ActionEase* EaseElasticIn::reverse() const
{
    ActionInterval* inner = reversedInner(_inner);
    return inner ? EaseElasticOut::create(inner, _period) : nullptr;
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period)
{
    return makeEase<EaseElasticOut>(action, period);
}

float EaseElasticOut::ease(float t) const
{
    // The swing starts at full size and fades by 2^-10 over the run. At t = 0 the sine is -1, so
    // the value is 0; with period 0.3, t = 0.15 overshoots to about 1.35.
    return std::pow(2.f, -10.f * t) * std::sin((t - _period / 4.f) * 2.f * PI / _period) + 1.f;
}

EaseElasticOut* EaseElasticOut::clone() const
{
    ActionInterval* inner = _inner->clone();
    return inner ? create(inner, _period) : nullptr;
}

ActionEase* EaseElasticOut::reverse() const
{
    ActionInterval* inner = reversedInner(_inner);
    return inner ? EaseElasticIn::create(inner, _period) : nullptr;
}

EaseElasticInOut* EaseElasticInOut::create(ActionInterval* action, float period)
{
    return makeEase<EaseElasticInOut>(action, period);
}

float EaseElasticInOut::ease(float t) const
{
    const float u = 2.f * t - 1.f;
    // Both halves share this wave. It is -1 at u = 0, so either branch gives 0.5 there and the
    // curve has no jump. The period applies to u, which moves twice as fast as t: period 0.3 means
    // one swing per 0.15 of the run.
    const float wave = std::sin((u - _period / 4.f) * 2.f * PI / _period);
    if (u < 0.f) return -0.5f * std::pow(2.f, 10.f * u) * wave;
    return 0.5f * std::pow(2.f, -10.f * u) * wave + 1.f;
}

EaseElasticInOut* EaseElasticInOut::clone() const
{
    ActionInterval* inner = _inner->clone();
    return inner ? create(inner, _period) : nullptr;
}

ActionEase* EaseElasticInOut::reverse() const
{
    ActionInterval* inner = reversedInner(_inner);
    return inner ? EaseElasticInOut::create(inner, _period) : nullptr;
}

// Bounce curves

EaseBounceIn* EaseBounceIn::create(ActionInterval* action)
{
    return makeEase<EaseBounceIn>(action);
}

float EaseBounceIn::ease(float t) const
{
    return bounceIn(t);
}

EaseBounceIn* EaseBounceIn::clone() const
{
    ActionInterval* inner = _inner->clone();
    return inner ? create(inner) : nullptr;
}

ActionEase* EaseBounceIn::reverse() const
{
    ActionInterval* inner = reversedInner(_inner);
    return inner ? EaseBounceOut::create(inner) : nullptr;
}

EaseBounceOut* EaseBounceOut::create(ActionInterval* action)
{
    return makeEase<EaseBounceOut>(action);
}

float EaseBounceOut::ease(float t) const
{
    return bounceOut(t);
}

EaseBounceOut* EaseBounceOut::clone() const
{
    ActionInterval* inner = _inner->clone();
    return inner ? create(inner) : nullptr;
}

ActionEase* EaseBounceOut::reverse() const
{
    ActionInterval* inner = reversedInner(_inner);
    return inner ? EaseBounceIn::create(inner) : nullptr;
}

EaseBounceInOut* EaseBounceInOut::create(ActionInterval* action)
{
    return makeEase<EaseBounceInOut>(action);
}

float EaseBounceInOut::ease(float t) const
{
    // Each half plays a whole bounce curve at double speed and half height. bounceIn(1) is 1 and
    // bounceOut(0) is 0, so both halves meet at 0.5; t = 0.25 gives 0.5 * 0.234, about 0.117.
    if (t < 0.5f) return 0.5f * bounceIn(2.f * t);
    return 0.5f * bounceOut(2.f * t - 1.f) + 0.5f;
}

EaseBounceInOut* EaseBounceInOut::clone() const
{
    ActionInterval* inner = _inner->clone();
    return inner ? create(inner) : nullptr;
}

ActionEase* EaseBounceInOut::reverse() const
{
    ActionInterval* inner = reversedInner(_inner);
    return inner ? EaseBounceInOut::create(inner) : nullptr;
}

// Sine curves

EaseSineIn* EaseSineIn::create(ActionInterval* action)
{
    return makeEase<EaseSineIn>(action);
}

float EaseSineIn::ease(float t) const
{
    // Flat at the start and steepest at the end: t = 0.5 gives about 0.293.
    return 1.f - std::cos(t * PI / 2.f);
}

EaseSineIn* EaseSineIn::clone() const
{
    ActionInterval* inner = _inner->clone();
    return inner ? create(inner) : nullptr;
}

ActionEase* EaseSineIn::reverse() const
{
    ActionInterval* inner = reversedInner(_inner);
    return inner ? EaseSineOut::create(inner) : nullptr;
}

EaseSineOut* EaseSineOut::create(ActionInterval* action)
{
    return makeEase<EaseSineOut>(action);
}

float EaseSineOut::ease(float t) const
{
    // Mirrors EaseSineIn: t = 0.5 gives about 0.707, which is 1 - 0.293.
    return std::sin(t * PI / 2.f);
}

EaseSineOut* EaseSineOut::clone() const
{
    ActionInterval* inner = _inner->clone();
    return inner ? create(inner) : nullptr;
}

ActionEase* EaseSineOut::reverse() const
{
    ActionInterval* inner = reversedInner(_inner);
    return inner ? EaseSineIn::create(inner) : nullptr;
}

EaseSineInOut* EaseSineInOut::create(ActionInterval* action)
{
    return makeEase<EaseSineInOut>(action);
}

float EaseSineInOut::ease(float t) const
{
    // Half a cosine turn, flat at both ends: t = 0.25 gives about 0.146 and t = 0.75 about 0.854.
    return 0.5f * (1.f - std::cos(PI * t));
}

EaseSineInOut* EaseSineInOut::clone() const
{
    ActionInterval* inner = _inner->clone();
    return inner ? create(inner) : nullptr;
}

ActionEase* EaseSineInOut::reverse() const
{
    ActionInterval* inner = reversedInner(_inner);
    return inner ? EaseSineInOut::create(inner) : nullptr;
}

// Back curves

EaseBackIn* EaseBackIn::create(ActionInterval* action)
{
    return makeEase<EaseBackIn>(action);
}

float EaseBackIn::ease(float t) const
{
    const float s = BACK_OVERSHOOT;
    // The bracket is negative until t = s / (s + 1), about 0.63, so the curve stays below 0 until
    // then. Its lowest value is about -0.1, near t = 0.42.
    return t * t * ((s + 1.f) * t - s);
}

EaseBackIn* EaseBackIn::clone() const
{
    ActionInterval* inner = _inner->clone();
    return inner ? create(inner) : nullptr;
}

ActionEase* EaseBackIn::reverse() const
{
    ActionInterval* inner = reversedInner(_inner);
    return inner ? EaseBackOut::create(inner) : nullptr;
}

EaseBackOut* EaseBackOut::create(ActionInterval* action)
{
    return makeEase<EaseBackOut>(action);
}

float EaseBackOut::ease(float t) const
{
    const float s = BACK_OVERSHOOT;
    // u runs from -1 to 0, which with the changed sign of s gives the in curve mirrored: the peak
    // is about 1.1, near t = 0.58.
    const float u = t - 1.f;
    return u * u * ((s + 1.f) * u + s) + 1.f;
}

EaseBackOut* EaseBackOut::clone() const
{
    ActionInterval* inner = _inner->clone();
    return inner ? create(inner) : nullptr;
}

ActionEase* EaseBackOut::reverse() const
{
    ActionInterval* inner = reversedInner(_inner);
    return inner ? EaseBackIn::create(inner) : nullptr;
}

EaseBackInOut* EaseBackInOut::create(ActionInterval* action)
{
    return makeEase<EaseBackInOut>(action);
}

float EaseBackInOut::ease(float t) const
{
    // Halving the height of each half would halve the overshoot as well, so s is raised to about
    // 2.59 to keep it near 10 % of the full range.
    const float s = BACK_OVERSHOOT * BACK_IN_OUT_SCALE;
    float u = 2.f * t;
    if (u < 1.f) return 0.5f * u * u * ((s + 1.f) * u - s);
    // Moves u from 1..2 to -1..0 for the second half. At t = 0.5 the formula gives 0.5 * (-1 + 2)
    // = 0.5, just where the first half ends.
    u -= 2.f;
    return 0.5f * (u * u * ((s + 1.f) * u + s) + 2.f);
}

EaseBackInOut* EaseBackInOut::clone() const
{
    ActionInterval* inner = _inner->clone();
    return inner ? create(inner) : nullptr;
}

ActionEase* EaseBackInOut::reverse() const
{
    ActionInterval* inner = reversedInner(_inner);
    return inner ? EaseBackInOut::create(inner) : nullptr;
}

// Exponential curves

EaseExponentialIn* EaseExponentialIn::create(ActionInterval* action)
{
    return makeEase<EaseExponentialIn>(action);
}

float EaseExponentialIn::ease(float t) const
{
    return exponentialIn(t);
}

EaseExponentialIn* EaseExponentialIn::clone() const
{
    ActionInterval* inner = _inner->clone();
    return inner ? create(inner) : nullptr;
}

ActionEase* EaseExponentialIn::reverse() const
{
    ActionInterval* inner = reversedInner(_inner);
    return inner ? EaseExponentialOut::create(inner) : nullptr;
}

EaseExponentialOut* EaseExponentialOut::create(ActionInterval* action)
{
    return makeEase<EaseExponentialOut>(action);
}

float EaseExponentialOut::ease(float t) const
{
    // At t = 0.5 this gives 32/33, about 0.97.
    return exponentialOut(t);
}

EaseExponentialOut* EaseExponentialOut::clone() const
{
    ActionInterval* inner = _inner->clone();
    return inner ? create(inner) : nullptr;
}

ActionEase* EaseExponentialOut::reverse() const
{
    ActionInterval* inner = reversedInner(_inner);
    return inner ? EaseExponentialIn::create(inner) : nullptr;
}

EaseExponentialInOut* EaseExponentialInOut::create(ActionInterval* action)
{
    return makeEase<EaseExponentialInOut>(action);
}

float EaseExponentialInOut::ease(float t) const
{
    // Both halves meet at 0.5, because exponentialIn(1) is 1 and exponentialOut(0) is 0. t = 0.25
    // gives 1/66, about 0.015.
    if (t < 0.5f) return 0.5f * exponentialIn(2.f * t);
    return 0.5f * exponentialOut(2.f * t - 1.f) + 0.5f;
}

EaseExponentialInOut* EaseExponentialInOut::clone() const
{
    ActionInterval* inner = _inner->clone();
    return inner ? create(inner) : nullptr;
}

ActionEase* EaseExponentialInOut::reverse() const
{
    ActionInterval* inner = reversedInner(_inner);
    return inner ? EaseExponentialInOut::create(inner) : nullptr;
}

} // namespace stage
