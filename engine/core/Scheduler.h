#pragma once
// Per-frame updates, interval timers and one-shot calls, keyed by target.
// One-shot calls with no delay run on the next frame, never inside the pass
// that scheduled them. Scheduling a callback that is already scheduled only
// changes its interval and keeps its clock.
// Anything scheduled before an update pass starts (input, actions) first runs
// in that pass; anything scheduled during a pass first runs in the next one.
// A timer with interval I fires once its gathered time reaches I (every pass
// for 0); with a delay, the first call comes once the delay has passed.
// Targets are not retained: a node unschedules itself in its cleanup.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Callbacks.h"

namespace stage {

class Ref;

class Scheduler {
public:
    static constexpr unsigned int REPEAT_FOREVER = 0xfffffffeu;

    Scheduler();
    ~Scheduler();

    // Runs, in order: per-frame updates by priority, then timers, then the
    // functions queued for the main thread.
    void update(float dt);

    void scheduleUpdate(Ref* target, int priority, bool paused,
                        std::function<void(float)> callback);
    void unscheduleUpdate(Ref* target);

    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat,
                  float delay, bool paused);
    void schedule(std::function<void(float)> callback, Ref* target, float interval, unsigned int repeat,
                  float delay, bool paused, const std::string& key);
    void unschedule(SEL_SCHEDULE selector, Ref* target);
    void unschedule(const std::string& key, Ref* target);
    bool isScheduled(SEL_SCHEDULE selector, const Ref* target) const;
    bool isScheduled(const std::string& key, const Ref* target) const;
    void unscheduleAllForTarget(Ref* target);
    void unscheduleAll();

    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(const Ref* target) const;

    // Queues a function to run at the end of the next scheduler update on the
    // main thread. Safe to call from any thread.
    void performFunctionInMainThread(std::function<void()> function);
    // Drops the queued main-thread functions (a director reset).
    void discardMainThreadFunctions();

    void setTimeScale(float scale) { _timeScale = scale; }
    float getTimeScale() const { return _timeScale; }

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    float _timeScale = 1.f;
};

} // namespace stage
