/*
 * Declares wrappers that play another interval action with its timing bent while the total
 * duration stays the same. ActionEase holds the inner action and passes start, stop and progress
 * on to it; each concrete class adds its curve in ease() and chooses the class of its reverse.
 * Objects come from create(), which sets the inner action before anything can start.
 */
#pragma once
// Easing: wraps an interval and reshapes its progress curve. Every curve
// starts at exactly 0 and ends at exactly 1; some overshoot in between
// (elastic, back).
#include "engine/actions/Action.h"

namespace stage {

// Base of the curves. It keeps time with its own ActionInterval clock and drives the inner action
// through update(), so the inner action should not be run separately at the same time.
class ActionEase : public ActionInterval {
public:
    // Returns false for a null action; the ease must then not be started.
    bool initWithAction(ActionInterval* action);
    ~ActionEase() override;

    // The ease keeps its reference, so a caller that needs the inner action for longer than the
    // ease lives must retain it.
    ActionInterval* getInnerAction() const { return _inner; }
    void startWithTarget(Node* target) override;
    void stop() override;
    // Takes the linear progress from step() and hands the inner action the curved value.
    void update(float t) override;
    // The curve for 0 < t < 1; the ends are pinned by update().
    virtual float ease(float t) const = 0;
    ActionEase* clone() const override = 0;

protected:
    // Null before initWithAction(), which retains it; released by the destructor.
    ActionInterval* _inner = nullptr;
};

// Ease with a rate: the power of the curve.
class EaseRateAction : public ActionEase {
public:
    // A rate that is not positive and finite is replaced by 1, which plays the action linearly.
    bool initWithAction(ActionInterval* action, float rate);
    float getRate() const { return _rate; }
    // Takes effect at the next update, so a change in mid-run makes the progress jump. The rate
    // must be positive and finite, because the check is made in initWithAction().
    void setRate(float rate) { _rate = rate; }

protected:
    float _rate = 2.f;
};

// Starts slowly: t^rate.
class EaseIn : public EaseRateAction {
public:
    static EaseIn* create(ActionInterval* action, float rate = 2.f);
    float ease(float t) const override;
    EaseIn* clone() const override;
    // Null if the inner action has no reverse, as for the other curves below.
    ActionEase* reverse() const override;
};

// Ends slowly: t^(1/rate).
class EaseOut : public EaseRateAction {
public:
    static EaseOut* create(ActionInterval* action, float rate = 2.f);
    float ease(float t) const override;
    EaseOut* clone() const override;
    ActionEase* reverse() const override;
};

// Slow at both ends.
class EaseInOut : public EaseRateAction {
public:
    static EaseInOut* create(ActionInterval* action, float rate = 2.f);
    float ease(float t) const override;
    EaseInOut* clone() const override;
    ActionEase* reverse() const override;
};

// Elastic curves swing around their end values; the period is the length of
// one swing in progress units.
class EaseElastic : public ActionEase {
public:
    static constexpr float DEFAULT_PERIOD = 0.3f;
    // A period that is not positive and finite becomes DEFAULT_PERIOD.
    bool initWithAction(ActionInterval* action, float period);
    float getPeriod() const { return _period; }
    // The period must be above 0, because the curves divide by it.
    void setPeriod(float period) { _period = period; }

protected:
    float _period = DEFAULT_PERIOD;
};

// Swings around 0 that start tiny and grow until the last one runs up to 1.
class EaseElasticIn : public EaseElastic {
public:
    static EaseElasticIn* create(ActionInterval* action, float period = DEFAULT_PERIOD);
    float ease(float t) const override;
    EaseElasticIn* clone() const override;
    ActionEase* reverse() const override;
};

// Shoots past 1 early, then swings around 1 with fading size.
class EaseElasticOut : public EaseElastic {
public:
    static EaseElasticOut* create(ActionInterval* action, float period = DEFAULT_PERIOD);
    float ease(float t) const override;
    EaseElasticOut* clone() const override;
    ActionEase* reverse() const override;
};

// Growing swings around 0 in the first half, fading swings around 1 in the second.
class EaseElasticInOut : public EaseElastic {
public:
    static EaseElasticInOut* create(ActionInterval* action, float period = DEFAULT_PERIOD);
    float ease(float t) const override;
    EaseElasticInOut* clone() const override;
    ActionEase* reverse() const override;
};

// Bounces against the start (in), the end (out) or both.
class EaseBounceIn : public ActionEase {
public:
    static EaseBounceIn* create(ActionInterval* action);
    float ease(float t) const override;
    EaseBounceIn* clone() const override;
    ActionEase* reverse() const override;
};

// Reaches 1 after about 36 % of the run, then drops back three times, to 0.75, 0.9375 and
// 0.984375.
class EaseBounceOut : public ActionEase {
public:
    static EaseBounceOut* create(ActionInterval* action);
    float ease(float t) const override;
    EaseBounceOut* clone() const override;
    ActionEase* reverse() const override;
};

// Bounces against the start until the halfway value 0.5, then against the end.
class EaseBounceInOut : public ActionEase {
public:
    static EaseBounceInOut* create(ActionInterval* action);
    float ease(float t) const override;
    EaseBounceInOut* clone() const override;
    ActionEase* reverse() const override;
};

// Quarter-sine curves.
class EaseSineIn : public ActionEase {
public:
    static EaseSineIn* create(ActionInterval* action);
    float ease(float t) const override;
    EaseSineIn* clone() const override;
    ActionEase* reverse() const override;
};

// Leaves at full speed and slows to a stop.
class EaseSineOut : public ActionEase {
public:
    static EaseSineOut* create(ActionInterval* action);
    float ease(float t) const override;
    EaseSineOut* clone() const override;
    ActionEase* reverse() const override;
};

// Uses a half turn of the cosine instead of a quarter, so that both ends are flat.
class EaseSineInOut : public ActionEase {
public:
    static EaseSineInOut* create(ActionInterval* action);
    float ease(float t) const override;
    EaseSineInOut* clone() const override;
    ActionEase* reverse() const override;
};

// Pulls back a little before going (in), overshoots a little before settling
// (out), or both.
class EaseBackIn : public ActionEase {
public:
    static EaseBackIn* create(ActionInterval* action);
    float ease(float t) const override;
    EaseBackIn* clone() const override;
    ActionEase* reverse() const override;
};

// Passes 1 after about 37 % of the run, peaks near 1.1 and settles back from above.
class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* action);
    float ease(float t) const override;
    EaseBackOut* clone() const override;
    ActionEase* reverse() const override;
};

// Dips to about -0.1 in the first half and rises to about 1.1 in the second.
class EaseBackInOut : public ActionEase {
public:
    static EaseBackInOut* create(ActionInterval* action);
    float ease(float t) const override;
    EaseBackInOut* clone() const override;
    ActionEase* reverse() const override;
};

// Exponential curves, scaled so they meet 0 and 1 exactly.
class EaseExponentialIn : public ActionEase {
public:
    static EaseExponentialIn* create(ActionInterval* action);
    float ease(float t) const override;
    EaseExponentialIn* clone() const override;
    ActionEase* reverse() const override;
};

// Covers most of the way early: halfway through the run it is already at about 0.97.
class EaseExponentialOut : public ActionEase {
public:
    static EaseExponentialOut* create(ActionInterval* action);
    float ease(float t) const override;
    EaseExponentialOut* clone() const override;
    ActionEase* reverse() const override;
};

// Slow at both ends with a very steep middle, passing 0.5 at half time.
class EaseExponentialInOut : public ActionEase {
public:
    static EaseExponentialInOut* create(ActionInterval* action);
    float ease(float t) const override;
    EaseExponentialInOut* clone() const override;
    ActionEase* reverse() const override;
};

} // namespace stage
