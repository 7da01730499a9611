/*
 * Creates keyboard listeners with both callbacks empty.
 */
#include "engine/events/EventListenerKeyboard.h"

namespace stage {

EventListenerKeyboard* EventListenerKeyboard::create()
{
    auto* listener = new EventListenerKeyboard();
    // Lasts only if retained, as registering does.
    listener->autorelease();
    return listener;
}

} // namespace stage
