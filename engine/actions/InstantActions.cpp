/*
 * Does the work of each action in a single update() call, which changes one thing about the target
 * or makes one callback and ignores the progress value. The create functions build through make(),
 * so they return autoreleased objects that a caller must retain to keep. clone() rebuilds an
 * action from its stored settings, while reverse() gives the opposite where there is one and
 * otherwise an action that does the same again. Callbacks run from update() through the virtual
 * execute(), so CallFuncN replaces that step and inherits the rest.
 */
#include "engine/actions/InstantActions.h"

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace stage {

namespace {

template <class T, class... Args>
T* make(Args... args)
{
    T* action = new T(args...);
    action->autorelease();
    return action;
}

} // namespace

// Show, Hide, ToggleVisibility

Show* Show::create()
{
    return make<Show>();
}

void Show::update(float /*t*/)
{
    if (_target) _target->setVisible(true);
}

Show* Show::clone() const
{
    return create();
}

ActionInstant* Show::reverse() const
{
    return Hide::create();
}

Hide* Hide::create()
{
    return make<Hide>();
}

void Hide::update(float /*t*/)
{
    if (_target) _target->setVisible(false);
}

Hide* Hide::clone() const
{
    return create();
}

ActionInstant* Hide::reverse() const
{
    return Show::create();
}

ToggleVisibility* ToggleVisibility::create()
{
    return make<ToggleVisibility>();
}

void ToggleVisibility::update(float /*t*/)
{
    if (_target) _target->setVisible(!_target->isVisible());
}

ToggleVisibility* ToggleVisibility::clone() const
{
    return create();
}

// Toggling twice restores the first state, so the action is its own reverse.
ToggleVisibility* ToggleVisibility::reverse() const
{
    return create();
}

// RemoveSelf

RemoveSelf* RemoveSelf::create(bool cleanup)
{
    RemoveSelf* action = make<RemoveSelf>();
    action->_cleanup = cleanup;
    return action;
}

void RemoveSelf::update(float /*t*/)
{
    if (_target) _target->removeFromParentAndCleanup(_cleanup);
}

RemoveSelf* RemoveSelf::clone() const
{
    return create(_cleanup);
}

// The old parent is not remembered, so the node cannot be put back. Returning a copy instead of
// null lets a Sequence that holds this action still be reversed.
RemoveSelf* RemoveSelf::reverse() const
{
    return create(_cleanup);
}

// Place

Place* Place::create(const Vec2& position)
{
    Place* action = make<Place>();
    action->_position = position;
    return action;
}

void Place::update(float /*t*/)
{
    if (_target) _target->setPosition(_position);
}

Place* Place::clone() const
{
    return create(_position);
}

// The position before the jump is not stored, so the reverse places the node at the same point
// again.
Place* Place::reverse() const
{
    return create(_position);
}

// FlipX, FlipY

FlipX* FlipX::create(bool flipped)
{
    FlipX* action = make<FlipX>();
    action->_flipped = flipped;
    return action;
}

void FlipX::update(float /*t*/)
{
    // The cast gives null both for a missing target and for a node that is not a sprite, so one
    // test covers both.
    if (auto* sprite = dynamic_cast<Sprite*>(_target)) sprite->setFlippedX(_flipped);
}

FlipX* FlipX::clone() const
{
    return create(_flipped);
}

// Sets the opposite flag, not the state the sprite had before: the reverse of FlipX(true) unflips
// even a sprite that was flipped from the start.
FlipX* FlipX::reverse() const
{
    return create(!_flipped);
}

FlipY* FlipY::create(bool flipped)
{
    FlipY* action = make<FlipY>();
    action->_flipped = flipped;
    return action;
}

void FlipY::update(float /*t*/)
{
    if (auto* sprite = dynamic_cast<Sprite*>(_target)) sprite->setFlippedY(_flipped);
}

FlipY* FlipY::clone() const
{
    return create(_flipped);
}

FlipY* FlipY::reverse() const
{
    return create(!_flipped);
}

// CallFunc

CallFunc* CallFunc::create(const std::function<void()>& function)
{
    CallFunc* action = make<CallFunc>();
    action->_function = function;
    return action;
}

CallFunc* CallFunc::create(Ref* selectorTarget, SEL_CallFunc selector)
{
    CallFunc* action = make<CallFunc>();
    action->setSelectorTarget(selectorTarget);
    action->_selector = selector;
    return action;
}

CallFunc::~CallFunc()
{
    // Balances the retain taken through setSelectorTarget().
    STAGE_SAFE_RELEASE_NULL(_selectorTarget);
}

void CallFunc::setSelectorTarget(Ref* selectorTarget)
{
    assignRetained(_selectorTarget, selectorTarget);
}

void CallFunc::update(float /*t*/)
{
    execute();
}

// A stored function wins over the selector, and with neither set nothing happens. Since a copy is
// run, changes the function makes to values it captured by value are gone the next time.
void CallFunc::execute()
{
    if (_function) {
        // A copy, so the call may replace or drop this action's function.
        std::function<void()> function = _function;
        function();
    } else if (_selectorTarget && _selector) {
        (_selectorTarget->*_selector)();
    }
}

CallFunc* CallFunc::clone() const
{
    if (_function) return create(_function);
    return create(_selectorTarget, _selector);
}

CallFunc* CallFunc::reverse() const
{
    return clone();
}

// CallFuncN

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& function)
{
    CallFuncN* action = make<CallFuncN>();
    action->_functionN = function;
    return action;
}

CallFuncN* CallFuncN::create(Ref* selectorTarget, SEL_CallFuncN selector)
{
    CallFuncN* action = make<CallFuncN>();
    action->setSelectorTarget(selectorTarget);
    action->_selectorN = selector;
    return action;
}

// Uses its own function and selector fields and shares just _selectorTarget with the base class.
// The callback receives a null node when the action has no target.
void CallFuncN::execute()
{
    Node* node = _target;
    if (_functionN) {
        std::function<void(Node*)> function = _functionN;
        function(node);
    } else if (_selectorTarget && _selectorN) {
        (_selectorTarget->*_selectorN)(node);
    }
}

CallFuncN* CallFuncN::clone() const
{
    if (_functionN) return create(_functionN);
    return create(_selectorTarget, _selectorN);
}

CallFuncN* CallFuncN::reverse() const
{
    return clone();
}

} // namespace stage
