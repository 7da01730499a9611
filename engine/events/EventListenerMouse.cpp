/*
 * Creates autoreleased mouse listeners, which live on only if registered or retained.
 */
#include "engine/events/EventListenerMouse.h"

namespace stage {

EventListenerMouse* EventListenerMouse::create()
{
    auto* listener = new EventListenerMouse();
    listener->autorelease();
    return listener;
}

} // namespace stage
