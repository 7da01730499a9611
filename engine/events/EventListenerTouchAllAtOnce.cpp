/*
 * Creates autoreleased all-at-once touch listeners; registering one with the dispatcher retains
 * it.
 */
#include "engine/events/EventListenerTouchAllAtOnce.h"

namespace stage {

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create()
{
    auto* listener = new EventListenerTouchAllAtOnce();
    listener->autorelease();
    return listener;
}

} // namespace stage
