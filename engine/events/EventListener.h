#pragma once
// Base of the touch, keyboard and mouse-wheel listeners the event dispatcher calls. A
// listener is registered either with a node (it follows the node's draw order
// and life) or with a fixed priority.
#include <cstdint>

#include "engine/core/Ref.h"

namespace stage {

class Node;

class EventListener : public Ref {
public:
    enum class Type { TOUCH_ONE_BY_ONE, TOUCH_ALL_AT_ONCE, KEYBOARD, MOUSE };

    Type getType() const { return _type; }
    // A disabled listener stays registered but is skipped.
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    // Paused with its node (see EventDispatcher::pauseEventListenersForTarget).
    bool isPaused() const { return _paused; }
    bool isRegistered() const { return _registered; }
    // The node it was registered with, or null for a fixed priority.
    Node* getAssociatedNode() const { return _node; }
    int getFixedPriority() const { return _fixedPriority; }

protected:
    explicit EventListener(Type type) : _type(type) {}

private:
    friend class EventDispatcher;
    Type _type;
    bool _enabled = true;
    bool _paused = false;
    bool _registered = false;
    Node* _node = nullptr;
    int _fixedPriority = 0;
    uint64_t _arrival = 0;
};

} // namespace stage
