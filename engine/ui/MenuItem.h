#pragma once
// A touchable entry of a Menu. The menu calls selected() when a finger lands
// on it, unselected() when the finger leaves or lifts, and activate() when it
// lifts on it; activate() fires the item's callback while the item is enabled.
// Subclasses override these to change the picture or to fire regardless.
#include <functional>

#include "engine/core/Callbacks.h"
#include "engine/scene/Node.h"

namespace stage {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref*)>;

    static MenuItem* create();
    static MenuItem* create(const Callback& callback);
    static MenuItem* create(Ref* target, SEL_MenuHandler selector);

    bool initWithCallback(const Callback& callback);
    bool initWithTarget(Ref* target, SEL_MenuHandler selector);

    virtual void activate();
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return _selected; }

    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }

    // Replaces the callback; the target is not retained.
    void setCallback(const Callback& callback);
    void setTarget(Ref* target, SEL_MenuHandler selector);

    // The item's content box in world points, and whether a world point falls
    // inside it (the box follows the item's scale and rotation).
    Rect rect() const;
    bool containsWorldPoint(const Vec2& worldPoint) const;

protected:
    MenuItem() = default;

    bool _selected = false;
    bool _enabled = true;

private:
    Callback _callback;
    Ref* _target = nullptr;
    SEL_MenuHandler _selector = nullptr;
};

} // namespace stage
