#pragma once
// Touches one at a time. onTouchBegan returns true to claim the touch; only a
// claimer hears its moves, end or cancel. A claimer that swallows keeps the
// touch from every listener after it.
#include <functional>
#include <vector>

#include "engine/events/EventListener.h"

namespace stage {

class Event;
class Touch;

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { _swallowTouches = swallow; }
    bool isSwallowTouches() const { return _swallowTouches; }

    // The touches this listener claimed and that have not ended yet.
    const std::vector<Touch*>& getClaimedTouches() const { return _claimedTouches; }
    bool hasClaimed(const Touch* touch) const;

private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}
    void claim(Touch* touch);
    void forget(const Touch* touch);

    bool _swallowTouches = false;
    std::vector<Touch*> _claimedTouches;
};

} // namespace stage
