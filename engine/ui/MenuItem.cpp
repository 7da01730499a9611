/*
 * Keeps an item's enabled and highlighted flags and the one action it fires. The action is either
 * a callback or a target with a member function; setting one clears the other, so activate() runs
 * at most one. Hit testing works on the content box in the item's own space.
 */
#include "engine/ui/MenuItem.h"

namespace stage {

MenuItem* MenuItem::create()
{
    return create(Callback());
}

MenuItem* MenuItem::create(const Callback& callback)
{
    auto* item = new MenuItem();
    if (item->initWithCallback(callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

MenuItem* MenuItem::create(Ref* target, SEL_MenuHandler selector)
{
    auto* item = new MenuItem();
    if (item->initWithTarget(target, selector)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItem::initWithCallback(const Callback& callback)
{
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _callback = callback;
    _target = nullptr;
    _selector = nullptr;
    _enabled = true;
    _selected = false;
    return true;
}

bool MenuItem::initWithTarget(Ref* target, SEL_MenuHandler selector)
{
    // Has to come first, because initWithCallback clears the target and selector.
    if (!initWithCallback(Callback())) return false;
    setTarget(target, selector);
    return true;
}

void MenuItem::activate()
{
    if (!_enabled) return;
    // The callback may remove this item (or its whole menu); keep it alive
    // until the call returns.
    retain();
    if (_callback) {
        // The copy keeps the running function alive if it calls setCallback or setTarget on this
        // item, which would replace _callback in the middle of the call.
        Callback callback = _callback;
        callback(this);
    } else if (_target && _selector) {
        (_target->*_selector)(this);
    }
    release();
}

void MenuItem::selected()
{
    _selected = true;
}

void MenuItem::unselected()
{
    _selected = false;
}

void MenuItem::setEnabled(bool enabled)
{
    _enabled = enabled;
}

void MenuItem::setCallback(const Callback& callback)
{
    _callback = callback;
    _target = nullptr;
    _selector = nullptr;
}

void MenuItem::setTarget(Ref* target, SEL_MenuHandler selector)
{
    _callback = nullptr;
    _target = target;
    _selector = selector;
}

Rect MenuItem::rect() const
{
    return getNodeToWorldTransform().apply(Rect(Vec2::ZERO, getContentSize()));
}

bool MenuItem::containsWorldPoint(const Vec2& worldPoint) const
{
    // Moving the point into item space lets a plain box test handle rotation and scale. For an
    // unrotated item 100 wide at world scale 2, a point 80 right of its centre maps to x = 50 + 40
    // = 90, which is inside.
    Vec2 local = convertToNodeSpace(worldPoint);
    return Rect(Vec2::ZERO, getContentSize()).containsPoint(local);
}

} // namespace stage
