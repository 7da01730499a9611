#include "engine/core/Scheduler.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"

namespace stage {

namespace {

// Slack that lets sums of 1/60 s steps land on round intervals and delays.
constexpr double TIME_EPSILON_SECONDS = 1e-6;

struct TimerEntry {
    SEL_SCHEDULE selector = nullptr;
    std::function<void(float)> callback;
    std::string key;
    float interval = 0.f;
    unsigned int repeat = 0;
    float delay = 0.f;
    // Seconds gathered since the last call (or since scheduling).
    double elapsed = 0.0;
    bool waitingForDelay = false;
    unsigned int timesExecuted = 0;
    // The update pass during (or after) which it was scheduled; it first runs
    // in the pass after that.
    uint64_t schedulePass = 0;
    bool removed = false;
};

struct UpdateEntry {
    Ref* target = nullptr;
    int priority = 0;
    std::function<void(float)> callback;
    uint64_t schedulePass = 0;
    bool removed = false;
};

struct TargetEntry {
    Ref* target = nullptr;
    bool paused = false;
    UpdateEntry* update = nullptr;
    std::vector<std::unique_ptr<TimerEntry>> timers;

    bool hasLiveEntries() const
    {
        if (update && !update->removed) return true;
        for (const auto& timer : timers)
            if (!timer->removed) return true;
        return false;
    }
};

} // namespace

struct Scheduler::Impl {
    // Per-frame updates, lower priority first, equal priorities in the order
    // they were scheduled.
    std::vector<std::unique_ptr<UpdateEntry>> updates;
    // Targets in the order they first got something scheduled, so timers of
    // different nodes always fire in the same order.
    std::vector<std::unique_ptr<TargetEntry>> targets;
    std::unordered_map<const Ref*, TargetEntry*> byTarget;
    uint64_t pass = 0;
    bool updating = false;
    bool dirty = false;
    // Updates appended during a pass wait at the end of the list until the
    // pass is over, then take their place by priority.
    bool needsSort = false;

    std::mutex functionsMutex;
    std::vector<std::function<void()>> functions;

    TargetEntry* find(const Ref* target) const
    {
        auto it = byTarget.find(target);
        return it == byTarget.end() ? nullptr : it->second;
    }

    TargetEntry* findOrAdd(Ref* target, bool paused)
    {
        if (TargetEntry* entry = find(target)) return entry;
        auto entry = std::make_unique<TargetEntry>();
        entry->target = target;
        entry->paused = paused;
        TargetEntry* raw = entry.get();
        targets.push_back(std::move(entry));
        byTarget[target] = raw;
        return raw;
    }

    TimerEntry* findTimer(const Ref* target, SEL_SCHEDULE selector) const
    {
        TargetEntry* entry = find(target);
        if (!entry) return nullptr;
        for (const auto& timer : entry->timers)
            if (!timer->removed && !timer->callback && timer->selector == selector) return timer.get();
        return nullptr;
    }

    TimerEntry* findTimer(const Ref* target, const std::string& key) const
    {
        TargetEntry* entry = find(target);
        if (!entry) return nullptr;
        for (const auto& timer : entry->timers)
            if (!timer->removed && timer->callback && timer->key == key) return timer.get();
        return nullptr;
    }

    void removeTimer(TimerEntry* timer)
    {
        if (!timer || timer->removed) return;
        timer->removed = true;
        dirty = true;
    }

    void removeUpdate(TargetEntry* entry)
    {
        if (!entry || !entry->update || entry->update->removed) return;
        entry->update->removed = true;
        dirty = true;
    }

    // Frees removed entries and targets left with nothing. During a pass it
    // waits for the pass to end so the loops never lose their footing.
    void compact()
    {
        if (updating || !dirty) return;
        dirty = false;
        for (auto it = targets.begin(); it != targets.end();) {
            TargetEntry* entry = it->get();
            if (entry->update && entry->update->removed) entry->update = nullptr;
            auto& timers = entry->timers;
            timers.erase(std::remove_if(timers.begin(), timers.end(),
                                        [](const std::unique_ptr<TimerEntry>& t) { return t->removed; }),
                         timers.end());
            if (!entry->update && timers.empty()) {
                byTarget.erase(entry->target);
                it = targets.erase(it);
            } else {
                ++it;
            }
        }
        // Last: the targets above still looked at their removed updates.
        updates.erase(std::remove_if(updates.begin(), updates.end(),
                                     [](const std::unique_ptr<UpdateEntry>& u) { return u->removed; }),
                      updates.end());
    }

    void addTimer(Ref* target, std::unique_ptr<TimerEntry> timer, bool paused)
    {
        if (timer->interval < 0.f) timer->interval = 0.f;
        if (timer->delay < 0.f) timer->delay = 0.f;
        timer->waitingForDelay = timer->delay > 0.f;
        timer->schedulePass = pass;
        TargetEntry* entry = findOrAdd(target, paused);
        entry->timers.push_back(std::move(timer));
    }

    // Advances one timer by dt and fires it when its time has come.
    void tick(TargetEntry* entry, TimerEntry* timer, float dt)
    {
        timer->elapsed += dt;
        const double due = timer->waitingForDelay ? timer->delay : timer->interval;
        if (timer->elapsed + TIME_EPSILON_SECONDS < due) return;

        const float sinceLast = static_cast<float>(timer->elapsed);
        timer->elapsed -= due;
        // A step longer than the interval fires once, not in a burst.
        if (timer->elapsed + TIME_EPSILON_SECONDS >= timer->interval || timer->elapsed < 0.0)
            timer->elapsed = 0.0;
        timer->waitingForDelay = false;
        ++timer->timesExecuted;
        const bool last = timer->repeat != REPEAT_FOREVER && timer->timesExecuted > timer->repeat;
        // The entry stays allocated until compact(), whatever the call does.
        if (timer->callback) {
            // A copy: the callback may reschedule its own key and swap this one.
            std::function<void(float)> callback = timer->callback;
            callback(sinceLast);
        } else if (timer->selector) {
            (entry->target->*(timer->selector))(sinceLast);
        }
        if (last) removeTimer(timer);
    }
};

Scheduler::Scheduler() : _impl(std::make_unique<Impl>()) {}

Scheduler::~Scheduler() = default;

void Scheduler::update(float dt)
{
    Impl& impl = *_impl;
    if (impl.updating) {
        STAGE_LOG_WARN("Scheduler: update called from inside an update, ignored");
        return;
    }
    dt *= _timeScale;
    impl.updating = true;
    const uint64_t pass = ++impl.pass;

    // Indexes, not iterators: callbacks may schedule more (appended, skipped
    // this pass) and removals only mark entries.
    for (std::size_t i = 0; i < impl.updates.size(); ++i) {
        UpdateEntry* update = impl.updates[i].get();
        if (update->removed || update->schedulePass >= pass) continue;
        TargetEntry* entry = impl.find(update->target);
        if (!entry || entry->paused) continue;
        std::function<void(float)> callback = update->callback;
        callback(dt);
    }

    for (std::size_t t = 0; t < impl.targets.size(); ++t) {
        TargetEntry* entry = impl.targets[t].get();
        for (std::size_t i = 0; i < entry->timers.size(); ++i) {
            if (entry->paused) break;
            TimerEntry* timer = entry->timers[i].get();
            if (timer->removed || timer->schedulePass >= pass) continue;
            impl.tick(entry, timer, dt);
        }
    }

    impl.updating = false;
    if (impl.needsSort) {
        impl.needsSort = false;
        // Stable: equal priorities keep the order they were scheduled in.
        std::stable_sort(impl.updates.begin(), impl.updates.end(),
                         [](const std::unique_ptr<UpdateEntry>& a, const std::unique_ptr<UpdateEntry>& b) {
                             return a->priority < b->priority;
                         });
    }
    impl.compact();

    // Deliveries queued from now on (also by these functions) wait for the
    // next update.
    std::vector<std::function<void()>> functions;
    {
        std::lock_guard<std::mutex> lock(impl.functionsMutex);
        functions.swap(impl.functions);
    }
    for (auto& function : functions) {
        if (function) function();
    }
}

void Scheduler::scheduleUpdate(Ref* target, int priority, bool paused, std::function<void(float)> callback)
{
    if (!target || !callback) {
        STAGE_LOG_ERROR("Scheduler: scheduleUpdate needs a target and a callback");
        return;
    }
    Impl& impl = *_impl;
    TargetEntry* entry = impl.findOrAdd(target, paused);
    if (entry->update && !entry->update->removed) {
        entry->update->callback = std::move(callback);
        if (entry->update->priority == priority) return;
        // A new priority moves the update to the end of its new band.
        impl.removeUpdate(entry);
    }
    auto update = std::make_unique<UpdateEntry>();
    update->target = target;
    update->priority = priority;
    update->callback = std::move(callback);
    update->schedulePass = impl.pass;
    entry->update = update.get();
    if (impl.updating) {
        // Inserting in the middle of the list during a pass would shift the
        // entry being run; a new entry is skipped this pass anyway, so it can
        // wait at the end until the pass is over.
        impl.updates.push_back(std::move(update));
        impl.needsSort = true;
        return;
    }
    auto at = std::upper_bound(impl.updates.begin(), impl.updates.end(), priority,
                               [](int p, const std::unique_ptr<UpdateEntry>& u) { return p < u->priority; });
    impl.updates.insert(at, std::move(update));
    impl.compact();
}

void Scheduler::unscheduleUpdate(Ref* target)
{
    Impl& impl = *_impl;
    impl.removeUpdate(impl.find(target));
    impl.compact();
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                         bool paused)
{
    if (!target || !selector) {
        STAGE_LOG_ERROR("Scheduler: schedule needs a target and a selector");
        return;
    }
    Impl& impl = *_impl;
    if (TimerEntry* timer = impl.findTimer(target, selector)) {
        timer->interval = std::max(0.f, interval);
        return;
    }
    auto timer = std::make_unique<TimerEntry>();
    timer->selector = selector;
    timer->interval = interval;
    timer->repeat = repeat;
    timer->delay = delay;
    impl.addTimer(target, std::move(timer), paused);
}

void Scheduler::schedule(std::function<void(float)> callback, Ref* target, float interval, unsigned int repeat,
                         float delay, bool paused, const std::string& key)
{
    if (!target || !callback) {
        STAGE_LOG_ERROR("Scheduler: schedule of \"%s\" needs a target and a callback", key.c_str());
        return;
    }
    Impl& impl = *_impl;
    if (TimerEntry* timer = impl.findTimer(target, key)) {
        timer->interval = std::max(0.f, interval);
        return;
    }
    auto timer = std::make_unique<TimerEntry>();
    timer->callback = std::move(callback);
    timer->key = key;
    timer->interval = interval;
    timer->repeat = repeat;
    timer->delay = delay;
    impl.addTimer(target, std::move(timer), paused);
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target)
{
    Impl& impl = *_impl;
    impl.removeTimer(impl.findTimer(target, selector));
    impl.compact();
}

void Scheduler::unschedule(const std::string& key, Ref* target)
{
    Impl& impl = *_impl;
    impl.removeTimer(impl.findTimer(target, key));
    impl.compact();
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, const Ref* target) const
{
    return _impl->findTimer(target, selector) != nullptr;
}

bool Scheduler::isScheduled(const std::string& key, const Ref* target) const
{
    return _impl->findTimer(target, key) != nullptr;
}

void Scheduler::unscheduleAllForTarget(Ref* target)
{
    Impl& impl = *_impl;
    TargetEntry* entry = impl.find(target);
    if (!entry) return;
    impl.removeUpdate(entry);
    for (auto& timer : entry->timers) impl.removeTimer(timer.get());
    impl.compact();
}

void Scheduler::unscheduleAll()
{
    Impl& impl = *_impl;
    for (auto& entry : impl.targets) {
        impl.removeUpdate(entry.get());
        for (auto& timer : entry->timers) impl.removeTimer(timer.get());
    }
    impl.compact();
}

void Scheduler::pauseTarget(Ref* target)
{
    if (TargetEntry* entry = _impl->find(target)) entry->paused = true;
}

void Scheduler::resumeTarget(Ref* target)
{
    if (TargetEntry* entry = _impl->find(target)) entry->paused = false;
}

bool Scheduler::isTargetPaused(const Ref* target) const
{
    TargetEntry* entry = _impl->find(target);
    return entry && entry->paused;
}

void Scheduler::performFunctionInMainThread(std::function<void()> function)
{
    if (!function) return;
    std::lock_guard<std::mutex> lock(_impl->functionsMutex);
    _impl->functions.push_back(std::move(function));
}

void Scheduler::discardMainThreadFunctions()
{
    std::lock_guard<std::mutex> lock(_impl->functionsMutex);
    _impl->functions.clear();
}

} // namespace stage
