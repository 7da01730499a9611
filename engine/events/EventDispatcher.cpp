/*
 * Turns host touches, keys and wheel turns into listener callbacks. Registration retains a
 * listener and files it in one shared list; each dispatch picks out the listeners of the wanted
 * type, sorts them afresh and walks a retained snapshot, checking before each callback that the
 * listener is still live. Touches go to one-by-one listeners first and, unless swallowed or
 * stopped, to the all-at-once ones, with a Touch object kept from began to end so that claims can
 * be matched by its address. Held keys are recorded whoever listens, and keyboard listeners added
 * late are caught up by a separate call.
 */
#include "engine/events/EventDispatcher.h"

#include <algorithm>
#include <map>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/events/Event.h"
#include "engine/events/EventListener.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerMouse.h"
#include "engine/events/EventListenerTouchAllAtOnce.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/Node.h"

namespace stage {

namespace {

// The listeners of one dispatch pass, in the order they are asked. Each is
// retained for the pass, so a callback may remove any listener (or the node
// it belongs to) without leaving the loop holding a dead pointer.
class Snapshot {
public:
    explicit Snapshot(std::vector<EventListener*> listeners) : _listeners(std::move(listeners))
    {
        for (EventListener* listener : _listeners) listener->retain();
    }
    ~Snapshot()
    {
        for (EventListener* listener : _listeners) listener->release();
    }
    // A copy would release the same listeners twice.
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    std::vector<EventListener*>::const_iterator begin() const { return _listeners.begin(); }
    std::vector<EventListener*>::const_iterator end() const { return _listeners.end(); }

private:
    std::vector<EventListener*> _listeners;
};

} // namespace

struct EventDispatcher::Impl {
    // Every registered listener, retained, in the order of registration.
    std::vector<EventListener*> listeners;
    // The fingers that are down, by host id, retained.
    std::map<int, Touch*> touches;
    // Nodes whose listeners are paused, so that a listener added to a paused
    // node starts paused too.
    std::unordered_set<const Node*> pausedTargets;
    uint64_t nextArrival = 1;
    // Keys that are down, without duplicates, in the order they were pressed.
    std::vector<KeyCode> heldKeys;
    // Keyboard listeners added since the last catch-up, retained, with the
    // keys they have heard pressed since; the other keys down they missed.
    struct NewKeyboardListener {
        EventListener* listener;
        std::vector<KeyCode> heard;
    };
    std::vector<NewKeyboardListener> newKeyboardListeners;

    // The listeners of one type in the order they are asked: negative fixed
    // priorities, then scene-graph listeners front-most first, then the
    // remaining fixed priorities.
    std::vector<EventListener*> ordered(EventListener::Type type) const;
    // Retains a listener and files it under `node` (null for a fixed priority);
    // one that is registered already is left as it is.
    void enlist(EventListener* listener, Node* node, int fixedPriority);
    void unregister(EventListener* listener);
    void setTargetPaused(Node* target, bool paused, bool recursive);
};

// Builds the order anew on each call, so changes of z or draw order since the last event count.
// With fixed priorities -2, 0 and 3 and two nodes, the result is -2, the front node, the back
// node, 0, 3.
std::vector<EventListener*> EventDispatcher::Impl::ordered(EventListener::Type type) const
{
    std::vector<EventListener*> before;
    std::vector<EventListener*> graph;
    std::vector<EventListener*> after;
    for (EventListener* listener : listeners) {
        if (listener->getType() != type) continue;
        if (listener->_node) graph.push_back(listener);
        else if (listener->_fixedPriority < 0) before.push_back(listener);
        else after.push_back(listener);
    }
    // Arrival numbers are unique, which gives equal priorities a fixed order, oldest first;
    // std::sort alone promises none.
    auto byPriority = [](const EventListener* a, const EventListener* b) {
        if (a->_fixedPriority != b->_fixedPriority) return a->_fixedPriority < b->_fixedPriority;
        return a->_arrival < b->_arrival;
    };
    // Later-drawn nodes sit in front, so they are asked first.
    auto byDrawOrder = [](const EventListener* a, const EventListener* b) {
        // Global z decides before draw order: z 1 drawn 2nd is asked before z 0 drawn 7th, which
        // is asked before z 0 drawn 4th.
        float za = a->_node->getGlobalZOrder();
        float zb = b->_node->getGlobalZOrder();
        if (za != zb) return za > zb;
        uint32_t va = a->_node->getVisitOrder();
        uint32_t vb = b->_node->getVisitOrder();
        if (va != vb) return va > vb;
        return a->_arrival < b->_arrival;
    };
    std::sort(before.begin(), before.end(), byPriority);
    std::sort(graph.begin(), graph.end(), byDrawOrder);
    std::sort(after.begin(), after.end(), byPriority);
    before.insert(before.end(), graph.begin(), graph.end());
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

void EventDispatcher::Impl::enlist(EventListener* listener, Node* node, int fixedPriority)
{
    if (listener->_registered) {
        STAGE_LOG_WARN("EventDispatcher: listener already registered; ignored");
        return;
    }
    listener->retain();
    listener->_registered = true;
    listener->_node = node;
    listener->_fixedPriority = fixedPriority;
    listener->_arrival = nextArrival++;
    listener->_paused = node && pausedTargets.count(node) > 0;
    listeners.push_back(listener);
    if (listener->getType() == EventListener::Type::KEYBOARD) {
        // The catch-up list holds a reference of its own, so an entry stays valid even if the
        // listener is unregistered before dispatchHeldKeysToNewListeners reaches it.
        listener->retain();
        newKeyboardListeners.push_back({listener, {}});
    }
}

// Undoes enlist except for the catch-up entry, which is dropped later with its own reference. A
// pass under way still holds the listener in its snapshot and skips it because _registered is now
// false.
void EventDispatcher::Impl::unregister(EventListener* listener)
{
    auto it = std::find(listeners.begin(), listeners.end(), listener);
    if (it == listeners.end()) return;
    listeners.erase(it);
    listener->_registered = false;
    listener->_node = nullptr;
    // Claims are bare Touch pointers and forgetTouch reaches registered listeners only, so they
    // must go now, before those touches are freed.
    if (listener->getType() == EventListener::Type::TOUCH_ONE_BY_ONE)
        static_cast<EventListenerTouchOneByOne*>(listener)->_claimedTouches.clear();
    listener->release();
}

void EventDispatcher::Impl::setTargetPaused(Node* target, bool paused, bool recursive)
{
    if (!target) return;
    for (EventListener* listener : listeners)
        if (listener->_node == target) listener->_paused = paused;
    // Recorded even for a node without listeners, since enlist looks here when one is added later.
    if (paused) pausedTargets.insert(target);
    else pausedTargets.erase(target);
    if (recursive) {
        for (Node* child : target->getChildren()) setTargetPaused(child, paused, true);
    }
}

namespace {

// Registered, enabled, not paused, and its node (if any) is in the running scene.
bool isLive(const EventListener* listener)
{
    // The registered check has to go with the node test: unregister nulls the node, and a removed
    // scene-graph listener would otherwise pass for a fixed-priority one.
    if (!listener->isRegistered() || !listener->isEnabled() || listener->isPaused()) return false;
    const Node* node = listener->getAssociatedNode();
    return !node || node->isRunning();
}

} // namespace

EventDispatcher::EventDispatcher() : _impl(std::make_unique<Impl>()) {}

EventDispatcher::~EventDispatcher()
{
    removeAllEventListeners();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node)
{
    if (!listener || !node) {
        STAGE_LOG_ERROR("EventDispatcher: a scene-graph listener needs both a listener and a node");
        return;
    }
    _impl->enlist(listener, node, 0);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority)
{
    if (!listener) {
        STAGE_LOG_ERROR("EventDispatcher: null listener");
        return;
    }
    _impl->enlist(listener, nullptr, priority);
}

void EventDispatcher::removeEventListener(EventListener* listener)
{
    if (!listener || !listener->_registered) return;
    _impl->unregister(listener);
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive)
{
    if (!target) return;
    // Collected first, because unregister erases from the list being walked.
    std::vector<EventListener*> owned;
    for (EventListener* listener : _impl->listeners)
        if (listener->_node == target) owned.push_back(listener);
    for (EventListener* listener : owned) _impl->unregister(listener);
    // The set holds bare node pointers; a leftover entry would make listeners start paused on a
    // later node at the same address.
    _impl->pausedTargets.erase(target);
    if (recursive) {
        for (Node* child : target->getChildren()) removeEventListenersForTarget(child, true);
    }
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive)
{
    _impl->setTargetPaused(target, true, recursive);
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive)
{
    _impl->setTargetPaused(target, false, recursive);
}

void EventDispatcher::removeAllEventListeners()
{
    std::vector<EventListener*> all = _impl->listeners;
    for (EventListener* listener : all) _impl->unregister(listener);
    _impl->pausedTargets.clear();
    for (auto& entry : _impl->newKeyboardListeners) entry.listener->release();
    _impl->newKeyboardListeners.clear();
    _impl->heldKeys.clear();
    std::map<int, Touch*> touches;
    touches.swap(_impl->touches);
    for (auto& entry : touches) entry.second->release();
}

std::size_t EventDispatcher::getActiveTouchCount() const
{
    return _impl->touches.size();
}

// A Touch lives from its began to its ended or cancelled, held by the map under the host id; other
// phases for an id not in the map are dropped. Switching input off mutes the callbacks, but
// positions and ends are still tracked, so a finger does not stay listed after its end.
void EventDispatcher::dispatchTouch(TouchPhase phase, int id, const Vec2& location)
{
    auto& touches = _impl->touches;
    auto found = touches.find(id);

    if (phase == TouchPhase::BEGAN) {
        if (found != touches.end()) {
            // A finger landed under an id that never ended: the host lost the
            // end, so the old gesture is cancelled before the new one starts.
            Touch* old = found->second;
            touches.erase(found);
            if (_enabled) deliverTouch(TouchPhase::CANCELLED, old);
            // Claims are compared by address, and the next Touch may be allocated where this one
            // was, so they go before the release. This is needed even after a delivered cancel,
            // since paused or disabled listeners were skipped.
            forgetTouch(old);
            old->release();
        }
        // Touches that land while input is off are never seen, nor their moves.
        if (!_enabled) return;
        auto* touch = new Touch();
        touch->start(id, location);
        touches[id] = touch;
        deliverTouch(TouchPhase::BEGAN, touch);
        return;
    }

    if (found == touches.end()) return;
    Touch* touch = found->second;
    touch->moveTo(location);
    bool finished = phase == TouchPhase::ENDED || phase == TouchPhase::CANCELLED;
    // Taken off the map before the callbacks: with two fingers down, onTouchEnded for the first
    // sees getActiveTouchCount return 1.
    if (finished) touches.erase(found);
    if (_enabled) deliverTouch(phase, touch);
    if (finished) {
        forgetTouch(touch);
        touch->release();
    }
}

void EventDispatcher::forgetTouch(const Touch* touch)
{
    for (EventListener* listener : _impl->listeners) {
        if (listener->getType() == EventListener::Type::TOUCH_ONE_BY_ONE)
            static_cast<EventListenerTouchOneByOne*>(listener)->forget(touch);
    }
}

// Runs up to two passes with one shared Event: the one-by-one listeners, then the all-at-once ones
// if the touch was not swallowed nor the event stopped. A call to stopPropagation in the first
// pass therefore rules out the second.
void EventDispatcher::deliverTouch(TouchPhase phase, Touch* touch)
{
    Event event(Event::Type::TOUCH);
    bool swallowed = false;
    {
        Snapshot oneByOne(_impl->ordered(EventListener::Type::TOUCH_ONE_BY_ONE));
        for (EventListener* base : oneByOne) {
            if (event.isStopped()) break;
            if (!isLive(base)) continue;
            auto* listener = static_cast<EventListenerTouchOneByOne*>(base);
            event.setCurrentTarget(listener->getAssociatedNode());
            bool claimed = false;
            if (phase == TouchPhase::BEGAN) {
                if (listener->onTouchBegan && listener->onTouchBegan(touch, &event)) {
                    claimed = true;
                    // A listener removed inside its own began keeps no claim.
                    if (listener->isRegistered()) listener->claim(touch);
                }
            } else if (listener->hasClaimed(touch)) {
                claimed = true;
                // The claim is dropped before the callback, so the listener finds the finished
                // touch already gone from getClaimedTouches.
                if (phase != TouchPhase::MOVED) listener->forget(touch);
                const auto& callback = phase == TouchPhase::MOVED   ? listener->onTouchMoved
                                       : phase == TouchPhase::ENDED ? listener->onTouchEnded
                                                                    : listener->onTouchCancelled;
                if (callback) callback(touch, &event);
            }
            // Applies to every phase: the moves and end of a claimed touch stop at a swallowing
            // listener too. One that removed itself inside onTouchBegan but returned true still
            // stops that began here.
            if (claimed && listener->isSwallowTouches()) {
                swallowed = true;
                break;
            }
        }
    }
    if (swallowed || event.isStopped()) return;

    std::vector<Touch*> remaining{touch};
    // Ordered only now, so listeners added or removed during the first pass are taken into
    // account.
    Snapshot allAtOnce(_impl->ordered(EventListener::Type::TOUCH_ALL_AT_ONCE));
    for (EventListener* base : allAtOnce) {
        if (event.isStopped()) break;
        if (!isLive(base)) continue;
        auto* listener = static_cast<EventListenerTouchAllAtOnce*>(base);
        event.setCurrentTarget(listener->getAssociatedNode());
        const auto& callback = phase == TouchPhase::BEGAN   ? listener->onTouchesBegan
                               : phase == TouchPhase::MOVED ? listener->onTouchesMoved
                               : phase == TouchPhase::ENDED ? listener->onTouchesEnded
                                                            : listener->onTouchesCancelled;
        if (callback) callback(remaining, &event);
    }
}

bool EventDispatcher::isKeyPressed(KeyCode code) const
{
    const std::vector<KeyCode>& held = _impl->heldKeys;
    return std::find(held.begin(), held.end(), code) != held.end();
}

// Updates the held keys first, so isKeyPressed already gives the new state inside the callbacks.
// Neither setEnabled nor stopPropagation matters here: keys are delivered while input is off, and
// to every live listener.
void EventDispatcher::dispatchKey(KeyCode code, bool pressed)
{
    std::vector<KeyCode>& held = _impl->heldKeys;
    auto found = std::find(held.begin(), held.end(), code);
    // A repeated press is passed on to listeners but stored once, so one release clears it.
    if (pressed && found == held.end()) held.push_back(code);
    if (!pressed && found != held.end()) held.erase(found);
    // A new listener that hears this press is not behind on it.
    if (pressed) {
        for (auto& entry : _impl->newKeyboardListeners) {
            if (isLive(entry.listener)) entry.heard.push_back(code);
        }
    }
    Event event(Event::Type::KEYBOARD);
    Snapshot keyboard(_impl->ordered(EventListener::Type::KEYBOARD));
    for (EventListener* base : keyboard) {
        if (!isLive(base)) continue;
        auto* listener = static_cast<EventListenerKeyboard*>(base);
        event.setCurrentTarget(listener->getAssociatedNode());
        const auto& callback = pressed ? listener->onKeyPressed : listener->onKeyReleased;
        if (callback) callback(code, &event);
    }
}

void EventDispatcher::dispatchMouseScroll(float scrollX, float scrollY)
{
    if (!_enabled) return;
    Event event(Event::Type::MOUSE);
    Snapshot mice(_impl->ordered(EventListener::Type::MOUSE));
    for (EventListener* base : mice) {
        if (!isLive(base)) continue;
        auto* listener = static_cast<EventListenerMouse*>(base);
        event.setCurrentTarget(listener->getAssociatedNode());
        if (listener->onMouseScroll) listener->onMouseScroll(scrollX, scrollY, &event);
        if (event.isStopped()) break;
    }
}

const std::vector<KeyCode>& EventDispatcher::getHeldKeys() const
{
    return _impl->heldKeys;
}

// Gives each waiting listener the presses it missed. Say the left arrow is down, a listener is
// added and then hears space pressed: held is left and space, heard is space, so only left is
// sent. An entry is used up once its listener is live, or dropped if it was unregistered
// meanwhile.
void EventDispatcher::dispatchHeldKeysToNewListeners()
{
    if (_impl->newKeyboardListeners.empty()) return;
    std::vector<Impl::NewKeyboardListener> waiting;
    // Swapped out, so listeners added by a callback queue for the next call instead of growing the
    // vector being walked.
    waiting.swap(_impl->newKeyboardListeners);
    for (auto& entry : waiting) {
        EventListener* base = entry.listener;
        // Not live yet (its node has not entered, or is paused): it waits.
        if (base->isRegistered() && !isLive(base)) {
            _impl->newKeyboardListeners.push_back(std::move(entry));
            continue;
        }
        // A copy: a callback may press or release keys.
        const std::vector<KeyCode> held = _impl->heldKeys;
        auto* listener = static_cast<EventListenerKeyboard*>(base);
        for (KeyCode code : held) {
            // An unregistered listener fails at once and gets no key; a callback that pauses or
            // removes its listener ends the catch-up.
            if (!isLive(base)) break;
            if (std::find(entry.heard.begin(), entry.heard.end(), code) != entry.heard.end()) continue;
            Event event(Event::Type::KEYBOARD);
            event.setCurrentTarget(listener->getAssociatedNode());
            if (listener->onKeyPressed) listener->onKeyPressed(code, &event);
        }
        // Gives back the catch-up reference taken in enlist.
        base->release();
    }
}

} // namespace stage
