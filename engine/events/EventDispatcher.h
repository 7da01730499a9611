#pragma once
// Routes touches and keys to listeners. One-by-one touch listeners are asked
// front-most first (global z, then draw order); a claimed, swallowed touch
// reaches no later listener; all-at-once listeners get what is left. Every
// keyboard listener of a running node receives every key.
#include <memory>
#include <vector>

#include "engine/core/Geometry.h"

namespace stage {

class EventListener;
class Node;
class Touch;

enum class TouchPhase { BEGAN, MOVED, ENDED, CANCELLED };

// Key codes the game uses; KEY_BACK (the phone's back key, Escape here) is 6.
enum class KeyCode : int {
    KEY_NONE = 0,
    KEY_BACK = 6,
    KEY_SPACE = 59,
    KEY_LEFT_ARROW = 26,
    KEY_RIGHT_ARROW = 27,
    KEY_UP_ARROW = 28,
    KEY_DOWN_ARROW = 29,
    KEY_ENTER = 35,
    KEY_CTRL = 14,
    KEY_A = 124,
    KEY_D = 127,
    KEY_J = 133,
    KEY_P = 139,
    KEY_S = 142,
    KEY_W = 146,
    KEY_X = 147,
    KEY_OTHER = 1000,
};

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();

    // The listener follows the node: fires only while the node runs and is not
    // paused, and goes away with the node's cleanup. Retains the listener.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Fixed-priority listeners (lower first) are asked before scene-graph ones
    // when negative, after them otherwise.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);
    // Also forgets the fingers and keys that are down: nobody is left to hear
    // their end.
    void removeAllEventListeners();

    // Off while a transition runs.
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

    // Host input, in design points (origin bottom left).
    void dispatchTouch(TouchPhase phase, int id, const Vec2& location);
    void dispatchKey(KeyCode code, bool pressed);
    // A turn of the mouse wheel, in notches; every mouse listener hears it.
    void dispatchMouseScroll(float scrollX, float scrollY);
    // A keyboard listener added while keys are down hears them pressed, once
    // it is live: the director calls this at the start of every frame, before
    // the update, so a key held when a scene starts counts as held in its
    // first update.
    void dispatchHeldKeysToNewListeners();
    // Keys pressed and not yet released, in the order they went down.
    const std::vector<KeyCode>& getHeldKeys() const;
    // Fingers currently down (the ones that began and have not ended).
    std::size_t getActiveTouchCount() const;
    // Whether the key is down now: pressed and not yet released, whoever
    // heard it (a screen entered later can still see a key held before).
    bool isKeyPressed(KeyCode code) const;

private:
    void deliverTouch(TouchPhase phase, Touch* touch);
    void forgetTouch(const Touch* touch);

    struct Impl;
    std::unique_ptr<Impl> _impl;
    bool _enabled = true;
};

} // namespace stage
