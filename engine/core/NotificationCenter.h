#pragma once
// Named broadcasts inside the game: observers register for a name and are
// called, synchronously and in the order they registered, whenever that name
// is posted. Observers are not retained; an object removes its observers
// before it goes away (usually on exit). Main thread only.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Callbacks.h"

namespace stage {

class Ref;

class NotificationCenter {
public:
    static NotificationCenter* getInstance();

    // Calls (target->*selector)(object) for every post of `name`. A non-null
    // `sender` limits delivery to posts whose object is that sender. Adding
    // the same (target, name) again is ignored, so one-shot observers never
    // double up.
    void addObserver(Ref* target, SEL_CallFuncO selector, const std::string& name, Ref* sender = nullptr);
    // The same with a callable, keyed by (target, name) all the same.
    void addObserver(Ref* target, const std::string& name, std::function<void(Ref*)> callback,
                     Ref* sender = nullptr);
    void removeObserver(Ref* target, const std::string& name);
    // Returns how many observers were removed.
    int removeAllObservers(Ref* target);
    bool hasObserver(Ref* target, const std::string& name) const;
    std::size_t getObserverCount() const { return _observers.size(); }

    // Delivers to the observers registered when the post starts; one removed
    // during the pass before its turn is skipped, one added during it waits
    // for the next post. Posting from inside a delivery is allowed.
    void postNotification(const std::string& name);
    void postNotification(const std::string& name, Ref* object);

    // Forgets every observer (between tests and at exit).
    void removeAllObserversOfAllTargets();

private:
    NotificationCenter() = default;

    struct Observer {
        Ref* target = nullptr;
        std::string name;
        Ref* sender = nullptr;
        SEL_CallFuncO selector = nullptr;
        std::function<void(Ref*)> callback;
        bool removed = false;
    };
    void add(std::shared_ptr<Observer> observer);

    std::vector<std::shared_ptr<Observer>> _observers;
};

} // namespace stage
