#pragma once
// The mouse wheel: every mouse listener of a running node hears each turn,
// in notches (positive y away from the user, positive x to the right).
#include <functional>

#include "engine/events/EventListener.h"

namespace stage {

class Event;

class EventListenerMouse : public EventListener {
public:
    static EventListenerMouse* create();

    std::function<void(float scrollX, float scrollY, Event*)> onMouseScroll;

private:
    EventListenerMouse() : EventListener(Type::MOUSE) {}
};

} // namespace stage
