/*
 * Combines actions into one action by driving the children from its own progress. Sequence, Spawn
 * and Repeat turn progress back into seconds, work out which children are due, and give each its
 * own progress from 0 to 1; RepeatForever has no end, so it passes raw time steps on instead. A
 * child is started before it is updated and gets a final update of 1 before it is stopped at its
 * end. Calls into children can stop or restart the composite, so the run id is compared after them
 * before state is touched again.
 */
#include "engine/actions/CompositeActions.h"

#include <algorithm>

#include "engine/scene/Node.h"

namespace stage {

namespace {

// Progress arrives as a float, so a time rebuilt from it is off by up to a
// float step of the whole duration; the slack grows with the duration so a
// child that ends on a frame boundary still ends in that frame.
double timeSlack(double duration)
{
    // Just below 1, neighbouring float values are about 6e-8 apart, so 1e-7 of the duration covers
    // one such step. For 100 s that part is 0.00001 s, on top of the fixed epsilon.
    return ActionInterval::TIME_EPSILON_SECONDS + duration * 1e-7;
}

// A composite keeps pointers to its children and each child holds its own run state, so a clone
// needs copies; sharing them would mix two runs.
Vector<FiniteTimeAction*> cloneAll(const Vector<FiniteTimeAction*>& actions)
{
    Vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* action : actions) copies.pushBack(action->clone());
    return copies;
}

// The shared factories of Sequence and Spawn: both are made from a list of
// actions, or from exactly two.
template <class T>
T* createFromList(const Vector<FiniteTimeAction*>& actions)
{
    T* composite = new T();
    if (composite->initWithActions(actions)) {
        composite->autorelease();
        return composite;
    }
    delete composite;
    return nullptr;
}

template <class T>
T* createFromTwo(FiniteTimeAction* first, FiniteTimeAction* second, const char* name)
{
    if (!first || !second) {
        STAGE_LOG_WARN("%s: createWithTwoActions needs two actions", name);
        return nullptr;
    }
    Vector<FiniteTimeAction*> list;
    list.pushBack(first);
    list.pushBack(second);
    return createFromList<T>(list);
}

} // namespace

// Sequence

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second)
{
    return createFromTwo<Sequence>(first, second, "Sequence");
}

Sequence* Sequence::create(const Vector<FiniteTimeAction*>& actions)
{
    return createFromList<Sequence>(actions);
}

// Lays the children end to end and keeps each start time as a running sum. Durations of 1, 0 and 2
// s give starts 0, 1, 1 and a total of 3 s, so a child without length shares its start with the
// next one.
bool Sequence::initWithActions(const Vector<FiniteTimeAction*>& actions)
{
    if (actions.empty()) {
        STAGE_LOG_WARN("Sequence: no actions given");
        return false;
    }
    _actions = actions;
    _starts.clear();
    double total = 0.0;
    for (FiniteTimeAction* action : _actions) {
        // This only warns: the repeat stays in the list, and creation goes on.
        if (dynamic_cast<RepeatForever*>(action))
            STAGE_LOG_WARN("Sequence: an endless repeat inside a sequence never runs; run it on its own");
        _starts.push_back(total);
        total += static_cast<double>(std::max(0.f, action->getDuration()));
    }
    _states.assign(_actions.size(), ChildState::Waiting);
    return ActionInterval::initWithDuration(static_cast<float>(total));
}

Sequence* Sequence::clone() const
{
    return create(cloneAll(_actions));
}

Sequence* Sequence::reverse() const
{
    Vector<FiniteTimeAction*> reversed;
    for (std::size_t i = _actions.size(); i-- > 0;) {
        // The order is turned round and each child is reversed too. One child without a reverse
        // makes the whole call return null rather than a partial sequence.
        FiniteTimeAction* r = _actions[i]->reverse();
        if (!r) {
            STAGE_LOG_WARN("Sequence: an action in the sequence has no reverse");
            return nullptr;
        }
        reversed.pushBack(r);
    }
    return create(reversed);
}

void Sequence::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // No child starts here. Each one starts in update when its time comes, so it sees the node as
    // the children before it left it.
    _states.assign(_actions.size(), ChildState::Waiting);
}

void Sequence::stop()
{
    for (std::size_t i = 0; i < _actions.size(); ++i) {
        // Waiting children were never started and finished ones are already done, so only a
        // running child needs a stop. Its state changes first, so a nested call to stop does not
        // stop it twice.
        if (_states[i] == ChildState::Running) {
            _states[i] = ChildState::Finished;
            _actions[i]->stop();
        }
    }
    ActionInterval::stop();
}

void Sequence::update(float t)
{
    if (!_target) return;
    // A child's callback may stop or restart this sequence; then this pass
    // must not touch the children any more.
    const uint32_t run = _runId;
    const double total = static_cast<double>(_duration);
    const bool atEnd = t >= 1.f;
    const double now = atEnd ? total : std::max(0.0, static_cast<double>(t) * total);
    const double slack = timeSlack(total);

    for (std::size_t i = 0; i < _actions.size(); ++i) {
        if (_states[i] == ChildState::Finished) continue;
        FiniteTimeAction* child = _actions[i];
        const double start = _starts[i];
        const double length = static_cast<double>(std::max(0.f, child->getDuration()));
        // Starts never decrease along the list, so once one child is not due, none after it is. At
        // the end this check is skipped, so that no child is left out.
        if (!atEnd && start > now + slack) break;
        if (_states[i] == ChildState::Waiting) {
            _states[i] = ChildState::Running;
            child->startWithTarget(_target);
            if (run != _runId) return;
        }
        // The loop goes on after a finished child, so one long frame can complete several. With
        // children of 1, 0 and 2 s, t = 0.5 means 1.5 s: the first two finish in this call and the
        // third gets (1.5 - 1) / 2 = 0.25. Testing for zero length here also protects the division
        // below.
        if (atEnd || length <= 0.0 || now >= start + length - slack) {
            _states[i] = ChildState::Finished;
            child->update(1.f);
            if (run != _runId) return;
            child->stop();
            continue;
        }
        child->update(static_cast<float>((now - start) / length));
        return;
    }
}

// Spawn

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second)
{
    return createFromTwo<Spawn>(first, second, "Spawn");
}

Spawn* Spawn::create(const Vector<FiniteTimeAction*>& actions)
{
    return createFromList<Spawn>(actions);
}

bool Spawn::initWithActions(const Vector<FiniteTimeAction*>& actions)
{
    if (actions.empty()) {
        STAGE_LOG_WARN("Spawn: no actions given");
        return false;
    }
    _actions = actions;
    // Children run side by side, so the longest sets the duration: 1 s and 3 s give 3 s, not 4.
    float longest = 0.f;
    for (FiniteTimeAction* action : _actions) {
        if (dynamic_cast<RepeatForever*>(action))
            STAGE_LOG_WARN("Spawn: an endless repeat inside a spawn never runs; run it on its own");
        longest = std::max(longest, action->getDuration());
    }
    _finished.assign(_actions.size(), false);
    return ActionInterval::initWithDuration(longest);
}

Spawn* Spawn::clone() const
{
    return create(cloneAll(_actions));
}

Spawn* Spawn::reverse() const
{
    Vector<FiniteTimeAction*> reversed;
    for (FiniteTimeAction* action : _actions) {
        FiniteTimeAction* r = action->reverse();
        if (!r) {
            STAGE_LOG_WARN("Spawn: an action in the spawn has no reverse");
            return nullptr;
        }
        reversed.pushBack(r);
    }
    return create(reversed);
}

void Spawn::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    const uint32_t run = _runId;
    _finished.assign(_actions.size(), false);
    for (FiniteTimeAction* action : _actions) {
        action->startWithTarget(target);
        // Starting a child may have stopped or restarted this spawn; going on would start the
        // remaining children for a run that is over.
        if (run != _runId) return;
    }
}

void Spawn::stop()
{
    for (std::size_t i = 0; i < _actions.size(); ++i) {
        if (!_finished[i]) {
            // Set before the call, so a nested stop skips this child.
            _finished[i] = true;
            _actions[i]->stop();
        }
    }
    ActionInterval::stop();
}

void Spawn::update(float t)
{
    if (!_target) return;
    const uint32_t run = _runId;
    const double total = static_cast<double>(_duration);
    const bool atEnd = t >= 1.f;
    const double now = atEnd ? total : std::max(0.0, static_cast<double>(t) * total);
    const double slack = timeSlack(total);
    for (std::size_t i = 0; i < _actions.size(); ++i) {
        if (_finished[i]) continue;
        FiniteTimeAction* child = _actions[i];
        const double length = static_cast<double>(std::max(0.f, child->getDuration()));
        // Shorter children finish early and are skipped from then on. With children of 1 s and 3
        // s, t = 0.5 means 1.5 s: the first gets its final update and stops, the second gets 1.5 /
        // 3 = 0.5.
        if (atEnd || length <= 0.0 || now >= length - slack) {
            _finished[i] = true;
            child->update(1.f);
            if (run != _runId) return;
            child->stop();
        } else {
            child->update(static_cast<float>(now / length));
            if (run != _runId) return;
        }
    }
}

// Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times)
{
    Repeat* repeat = new Repeat();
    if (repeat->initWithAction(action, times)) {
        repeat->autorelease();
        return repeat;
    }
    delete repeat;
    return nullptr;
}

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned int times)
{
    if (!action) {
        STAGE_LOG_WARN("Repeat: no action given");
        return false;
    }
    assignRetained(_inner, action);
    _times = times;
    // Zero times gives a total of 0; startWithTarget and update then leave the inner action alone.
    const double total = static_cast<double>(std::max(0.f, action->getDuration())) * times;
    return ActionInterval::initWithDuration(static_cast<float>(total));
}

Repeat::~Repeat()
{
    STAGE_SAFE_RELEASE_NULL(_inner);
}

Repeat* Repeat::clone() const
{
    FiniteTimeAction* copy = _inner->clone();
    return copy ? create(copy, _times) : nullptr;
}

Repeat* Repeat::reverse() const
{
    FiniteTimeAction* r = _inner->reverse();
    return r ? create(r, _times) : nullptr;
}

void Repeat::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _completed = 0;
    _innerRunning = false;
    if (_times == 0) return;
    const uint32_t run = _runId;
    _inner->startWithTarget(target);
    if (run != _runId) return;
    // Set after the run check, so an outdated start does not overwrite the flag of a newer run.
    _innerRunning = true;
}

void Repeat::stop()
{
    if (_innerRunning) {
        _innerRunning = false;
        _inner->stop();
    }
    ActionInterval::stop();
}

void Repeat::update(float t)
{
    if (!_target || _times == 0) return;
    const uint32_t run = _runId;
    const double length = static_cast<double>(std::max(0.f, _inner->getDuration()));
    // Built from the same length as the pass ends below, so progress and pass limits share one
    // scale.
    const double total = length * _times;
    const bool atEnd = t >= 1.f;
    const double now = atEnd ? total : std::max(0.0, static_cast<double>(t) * total);
    const double slack = timeSlack(total);

    while (_completed < _times) {
        const double end = length * (_completed + 1);
        // Pass number _completed ends at length × (_completed + 1). For 3 passes of 2 s, t = 0.75
        // means 4.5 s: a fresh run completes the passes ending at 2 and 4 s in this loop, then
        // gives the third (4.5 - 4) / 2 = 0.25.
        if (!(atEnd || length <= 0.0 || now >= end - slack)) {
            _inner->update(static_cast<float>((now - length * _completed) / length));
            return;
        }
        _inner->update(1.f);
        if (run != _runId) return;
        _innerRunning = false;
        _inner->stop();
        ++_completed;
        // The inner action is not started again after the last pass, so stop finds nothing
        // running.
        if (_completed < _times) {
            _inner->startWithTarget(_target);
            if (run != _runId) return;
            _innerRunning = true;
        }
        // Instant inner actions run once per update call; the rest of a
        // zero-length repeat finishes with the final update.
        if (length <= 0.0 && !atEnd) return;
    }
}

// RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action)
{
    RepeatForever* repeat = new RepeatForever();
    if (repeat->initWithAction(action)) {
        repeat->autorelease();
        return repeat;
    }
    delete repeat;
    return nullptr;
}

bool RepeatForever::initWithAction(ActionInterval* action)
{
    if (!action) {
        STAGE_LOG_WARN("RepeatForever: no action given");
        return false;
    }
    assignRetained(_inner, action);
    // An endless action has no length to report, so it is set up with 0; its timing comes from the
    // inner action in step.
    return ActionInterval::initWithDuration(0.f);
}

RepeatForever::~RepeatForever()
{
    STAGE_SAFE_RELEASE_NULL(_inner);
}

RepeatForever* RepeatForever::clone() const
{
    ActionInterval* copy = _inner->clone();
    return copy ? create(copy) : nullptr;
}

RepeatForever* RepeatForever::reverse() const
{
    ActionInterval* r = _inner->reverse();
    return r ? create(r) : nullptr;
}

void RepeatForever::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void RepeatForever::stop()
{
    // The inner action has a target only once it was started, so stopping a repeat that never ran
    // leaves it alone.
    if (_inner->getTarget()) _inner->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt)
{
    if (!_target) return;
    const uint32_t run = _runId;
    _inner->step(dt);
    if (run != _runId || !_inner->isDone()) return;
    const double length = static_cast<double>(_inner->getDuration());
    // Read before the restart, while the elapsed time still belongs to the finished pass. If a 1 s
    // action stands at 1.15 s, 0.15 s is carried over, so the loop does not fall behind by a bit
    // on every pass.
    const double carry = std::max(0.0, static_cast<double>(_inner->getElapsed()) - length);
    _inner->stop();
    _inner->startWithTarget(_target);
    if (run != _runId) return;
    // A zero-length inner action runs once a frame, not twice.
    if (length <= 0.0) return;
    // The new pass opens with a step of zero, and the carried time follows as a step of its own.
    // Either step can end this run, hence the check between them. A call restarts the inner action
    // at most once, however large dt is.
    _inner->step(0.f);
    if (run != _runId) return;
    if (carry > 0.0) _inner->step(static_cast<float>(carry));
}

} // namespace stage
