#pragma once
// Key presses and releases; every keyboard listener hears every key.
#include <functional>

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"

namespace stage {

class Event;

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();

    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
};

} // namespace stage
