#pragma once
// Actions built from other actions: one after another (Sequence), side by
// side (Spawn), a fixed number of times (Repeat) or until stopped
// (RepeatForever).
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/core/Log.h"
#include "engine/core/Vector.h"

namespace stage {

namespace detail {

// Gathers the arguments of the null-ended variadic factories; the list ends
// at the first null, and anything after it is reported and ignored.
inline void collectActions(Vector<FiniteTimeAction*>&, bool&) {}

template <class First, class... Rest>
void collectActions(Vector<FiniteTimeAction*>& list, bool& ended, First first, Rest... rest)
{
    FiniteTimeAction* action = nullptr;
    if constexpr (std::is_pointer_v<First>) {
        action = first;
    } else {
        static_assert(std::is_integral_v<First> || std::is_null_pointer_v<First>,
                      "action lists take actions and a null end");
    }
    if (!action) {
        ended = true;
    } else if (ended) {
        STAGE_LOG_WARN("action list: an action after the null end is ignored");
    } else {
        list.pushBack(action);
    }
    collectActions(list, ended, rest...);
}

} // namespace detail

// Runs its actions one after another. Instant actions inside run in the frame
// the sequence reaches them. Progress that goes back (an overshooting ease)
// moves the current action back but never re-runs a finished one.
class Sequence : public ActionInterval {
public:
    // Sequence::create(a, b, c, nullptr)
    template <class... Rest>
    static Sequence* create(FiniteTimeAction* first, Rest... rest)
    {
        Vector<FiniteTimeAction*> list;
        bool ended = false;
        detail::collectActions(list, ended, first, rest...);
        return create(list);
    }
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    // Null when the list is empty.
    static Sequence* create(const Vector<FiniteTimeAction*>& actions);
    bool initWithActions(const Vector<FiniteTimeAction*>& actions);

    Sequence* clone() const override;
    // Null when one of the actions has no reverse.
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    const Vector<FiniteTimeAction*>& getActions() const { return _actions; }

private:
    enum class ChildState : uint8_t { Waiting, Running, Finished };
    Vector<FiniteTimeAction*> _actions;
    std::vector<double> _starts;
    std::vector<ChildState> _states;
};

// Runs its actions at the same time; it lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    template <class... Rest>
    static Spawn* create(FiniteTimeAction* first, Rest... rest)
    {
        Vector<FiniteTimeAction*> list;
        bool ended = false;
        detail::collectActions(list, ended, first, rest...);
        return create(list);
    }
    static Spawn* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    static Spawn* create(const Vector<FiniteTimeAction*>& actions);
    bool initWithActions(const Vector<FiniteTimeAction*>& actions);

    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    Vector<FiniteTimeAction*> _actions;
    std::vector<bool> _finished;
};

// Runs an action a number of times back to back, restarting it from where
// the previous run left the node.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    bool initWithAction(FiniteTimeAction* action, unsigned int times);
    ~Repeat() override;

    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    FiniteTimeAction* getInnerAction() const { return _inner; }

private:
    FiniteTimeAction* _inner = nullptr;
    unsigned int _times = 0;
    unsigned int _completed = 0;
    bool _innerRunning = false;
};

// Restarts an interval each time it ends, until the action is stopped. The
// time past the end of one run carries into the next, so the period is exact.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    bool initWithAction(ActionInterval* action);
    ~RepeatForever() override;

    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    ActionInterval* getInnerAction() const { return _inner; }

private:
    ActionInterval* _inner = nullptr;
};

} // namespace stage
