/*
 * Creates autoreleased one-by-one listeners and keeps the list of touches each has claimed. The
 * dispatcher adds a touch after a true onTouchBegan and removes it before the end callback;
 * touches are matched by address and not retained.
 */
#include "engine/events/EventListenerTouchOneByOne.h"

#include <algorithm>

namespace stage {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create()
{
    auto* listener = new EventListenerTouchOneByOne();
    listener->autorelease();
    return listener;
}

bool EventListenerTouchOneByOne::hasClaimed(const Touch* touch) const
{
    return std::find(_claimedTouches.begin(), _claimedTouches.end(), touch) != _claimedTouches.end();
}

void EventListenerTouchOneByOne::claim(Touch* touch)
{
    // Keeps entries unique, so the single erase in forget is enough.
    if (!hasClaimed(touch)) _claimedTouches.push_back(touch);
}

void EventListenerTouchOneByOne::forget(const Touch* touch)
{
    auto it = std::find(_claimedTouches.begin(), _claimedTouches.end(), touch);
    if (it != _claimedTouches.end()) _claimedTouches.erase(it);
}

} // namespace stage
