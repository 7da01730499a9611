#pragma once
// Base classes of actions: something that changes a node over time. Finite
// actions have a duration in seconds; intervals map elapsed time to progress
// 0..1 and call update(progress).
#include <cstdint>

#include "engine/core/Ref.h"

namespace stage {

class Node;

class Action : public Ref {
public:
    static const int INVALID_TAG = -1;

    virtual Action* clone() const = 0;
    virtual Action* reverse() const { return nullptr; }
    virtual bool isDone() const;
    // Called by the action manager when the action starts on a target; a
    // retained action run again restarts from its beginning.
    virtual void startWithTarget(Node* target);
    // Ends the run (restores what the action promises to restore) and drops
    // the target.
    virtual void stop();
    // Advances by dt seconds.
    virtual void step(float dt);
    // Applies progress t in 0..1.
    virtual void update(float t);

    Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    Node* getOriginalTarget() const { return _originalTarget; }
    void setOriginalTarget(Node* target) { _originalTarget = target; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

    // Changes on every start and stop. A callback inside an action may stop
    // or restart it; composites compare this before and after running a
    // child so they never touch a run that has already ended.
    uint32_t getRunId() const { return _runId; }

protected:
    Action() = default;
    Node* _originalTarget = nullptr;
    Node* _target = nullptr;
    int _tag = INVALID_TAG;
    uint32_t _runId = 0;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    float _duration = 0.f;
};

// Time-based action. The first step after a start applies progress 0 (the
// dt of that frame is not counted); every later step adds its dt. The run
// ends with update(1) exactly once the elapsed time reaches the duration;
// a zero duration ends on the first step.
class ActionInterval : public FiniteTimeAction {
public:
    // Slack that lets sums of 1/60 s steps land on round durations.
    static constexpr double TIME_EPSILON_SECONDS = 1e-6;

    bool initWithDuration(float duration);
    float getElapsed() const { return static_cast<float>(_elapsed); }
    bool isDone() const override;
    void step(float dt) override;
    void startWithTarget(Node* target) override;
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override { return nullptr; }

protected:
    double _elapsed = 0.0;
    bool _firstTick = true;
    bool _done = false;
};

// An action that happens at once: its only step applies update(1).
class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return _done; }
    void step(float dt) override;
    void startWithTarget(Node* target) override;
    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override { return nullptr; }

protected:
    bool _done = false;
};

} // namespace stage
