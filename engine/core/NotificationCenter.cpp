/*
 * Keeps observers in one list in registration order and delivers posts from it. Both addObserver
 * forms build a record and pass it to add, which refuses unnamed and repeated ones. Each record is
 * shared with the snapshot of a post in progress, so the removal methods set its removed flag
 * before dropping it from the list, and the post checks that flag before calling.
 */
#include "engine/core/NotificationCenter.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"

namespace stage {

NotificationCenter* NotificationCenter::getInstance()
{
    static NotificationCenter instance;
    return &instance;
}

void NotificationCenter::add(std::shared_ptr<Observer> observer)
{
    if (observer->name.empty()) {
        STAGE_LOG_WARN("NotificationCenter: observer without a name ignored");
        return;
    }
    // The sender is not part of the key: registering the same target and name for a second sender
    // leaves the first registration as it was.
    if (hasObserver(observer->target, observer->name)) return;
    _observers.push_back(std::move(observer));
}

void NotificationCenter::addObserver(Ref* target, SEL_CallFuncO selector, const std::string& name, Ref* sender)
{
    if (!target || !selector) {
        STAGE_LOG_WARN("NotificationCenter: observer of \"%s\" needs a target and a selector", name.c_str());
        return;
    }
    auto observer = std::make_shared<Observer>();
    observer->target = target;
    observer->name = name;
    observer->sender = sender;
    observer->selector = selector;
    add(std::move(observer));
}

// A null target is accepted here, since delivery calls the callable alone. It still counts in the
// key, so only one null-target observer per name can exist.
void NotificationCenter::addObserver(Ref* target, const std::string& name, std::function<void(Ref*)> callback,
                                     Ref* sender)
{
    if (!callback) {
        STAGE_LOG_WARN("NotificationCenter: observer of \"%s\" needs a callback", name.c_str());
        return;
    }
    auto observer = std::make_shared<Observer>();
    observer->target = target;
    observer->name = name;
    observer->sender = sender;
    observer->callback = std::move(callback);
    add(std::move(observer));
}

bool NotificationCenter::hasObserver(Ref* target, const std::string& name) const
{
    return std::any_of(_observers.begin(), _observers.end(), [&](const std::shared_ptr<Observer>& o) {
        return o->target == target && o->name == name;
    });
}

// One match is enough because add never stores the same target and name twice.
void NotificationCenter::removeObserver(Ref* target, const std::string& name)
{
    auto it = std::find_if(_observers.begin(), _observers.end(), [&](const std::shared_ptr<Observer>& o) {
        return o->target == target && o->name == name;
    });
    if (it == _observers.end()) return;
    (*it)->removed = true;
    _observers.erase(it);
}

int NotificationCenter::removeAllObservers(Ref* target)
{
    int count = 0;
    // The flag is set inside the predicate because remove_if moves the kept pointers forward,
    // after which the removed records can no longer be reached through the tail. The kept ones
    // stay in registration order.
    auto it = std::remove_if(_observers.begin(), _observers.end(), [&](const std::shared_ptr<Observer>& o) {
        if (o->target != target) return false;
        o->removed = true;
        ++count;
        return true;
    });
    _observers.erase(it, _observers.end());
    return count;
}

void NotificationCenter::removeAllObserversOfAllTargets()
{
    for (auto& observer : _observers) observer->removed = true;
    _observers.clear();
}

void NotificationCenter::postNotification(const std::string& name)
{
    postNotification(name, nullptr);
}

void NotificationCenter::postNotification(const std::string& name, Ref* object)
{
    // The snapshot keeps each observer record alive through the pass; its
    // removed flag tells whether it was dropped by an earlier delivery.
    std::vector<std::shared_ptr<Observer>> snapshot;
    for (const auto& observer : _observers)
        if (observer->name == name) snapshot.push_back(observer);
    for (const auto& observer : snapshot) {
        if (observer->removed) continue;
        // A null sender takes every post of the name; a set one also skips posts made without an
        // object.
        if (observer->sender && observer->sender != object) continue;
        if (observer->callback) {
            // A copy, so an observer that removes itself keeps its callable alive until it returns.
            auto callback = observer->callback;
            callback(object);
        } else {
            (observer->target->*(observer->selector))(object);
        }
    }
}

} // namespace stage
