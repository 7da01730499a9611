/*
 * Carries an action through its run: a start binds the target and resets progress, steps turn time
 * into update() calls, and isDone() reports the end. Once an interval or instant is done, further
 * steps do nothing until startWithTarget() resets it.
 */
#include "engine/actions/Action.h"

#include <cmath>

#include "engine/core/Log.h"

namespace stage {

bool Action::isDone() const
{
    return true;
}

void Action::startWithTarget(Node* target)
{
    _originalTarget = target;
    _target = target;
    ++_runId;
}

void Action::stop()
{
    _target = nullptr;
    ++_runId;
}

void Action::step(float /*dt*/) {}

void Action::update(float /*t*/) {}

bool ActionInterval::initWithDuration(float duration)
{
    // Catches NaN and infinity as well as negative times; a duration of 0 then ends on the first
    // step.
    if (!std::isfinite(duration) || duration < 0.f) {
        STAGE_LOG_WARN("ActionInterval: duration %f is not a valid time, using 0", static_cast<double>(duration));
        duration = 0.f;
    }
    _duration = duration;
    _elapsed = 0.0;
    _firstTick = true;
    _done = false;
    return true;
}

bool ActionInterval::isDone() const
{
    return _done;
}

void ActionInterval::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.0;
    _firstTick = true;
    _done = false;
}

void ActionInterval::step(float dt)
{
    if (_done) return;
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0.0;
    } else {
        _elapsed += static_cast<double>(dt);
    }
    float progress;
    if (_duration <= 0.f || _elapsed >= static_cast<double>(_duration) - TIME_EPSILON_SECONDS) {
        // Set before update(), so code called from there already sees isDone() as true. With a
        // duration of 1 s, an elapsed 0.9999995 s counts as the end.
        _done = true;
        progress = 1.f;
    } else {
        progress = static_cast<float>(_elapsed / static_cast<double>(_duration));
        if (progress < 0.f) progress = 0.f;
        if (progress > 1.f) progress = 1.f;
    }
    update(progress);
}

void ActionInstant::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float /*dt*/)
{
    if (_done) return;
    _done = true;
    update(1.f);
}

} // namespace stage
