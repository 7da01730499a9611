#pragma once
// A container of menu items that turns touches into item selection and
// activation. It claims (and then swallows) only touches that land on an
// enabled, visible item, and ignores every touch while it, or any node above
// it, is hidden, so closed popups stay inert. Placed at the window centre by
// default, with its children positioned relative to that point.
#include <initializer_list>

#include "engine/core/Vector.h"
#include "engine/scene/Node.h"

namespace stage {

class EventListenerTouchOneByOne;
class MenuItem;
class Touch;
class Event;

class Menu : public Node {
public:
    static constexpr float DEFAULT_PADDING = 5.f;  // points between aligned items

    static Menu* create();
    // Items up to the first null: Menu::create(play, quit, nullptr).
    template <class... Items>
    static Menu* create(MenuItem* item, Items... more)
    {
        Vector<MenuItem*> items;
        for (MenuItem* each : std::initializer_list<MenuItem*>{item, more...}) {
            if (!each) break;
            items.pushBack(each);
        }
        return createWithArray(items);
    }
    static Menu* createWithArray(const Vector<MenuItem*>& items);
    static Menu* createWithItem(MenuItem* item);

    bool init() override;
    bool initWithArray(const Vector<MenuItem*>& items);

    // A disabled menu ignores touches.
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

    // Stack the items around the menu's origin, in child order: top to bottom
    // or left to right, centred on the origin.
    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);

    // The item a finger is on right now, or null.
    MenuItem* getSelectedItem() const { return _selectedItem; }

    void removeChild(Node* child, bool cleanup = true) override;
    void onEnter() override;
    void onExit() override;
    ~Menu() override;

protected:
    Menu() = default;
    // The front-most enabled, visible item under the touch.
    MenuItem* itemForTouch(const Touch* touch) const;

private:
    bool isShownAlongPath() const;
    void registerTouchListener();
    void setSelectedItem(MenuItem* item);
    bool onTouchBegan(Touch* touch, Event* event);
    void onTouchMoved(Touch* touch, Event* event);
    void onTouchEnded(Touch* touch, Event* event);
    void onTouchCancelled(Touch* touch, Event* event);

    bool _enabled = true;
    bool _tracking = false;
    MenuItem* _selectedItem = nullptr;  // retained while a finger is down
    EventListenerTouchOneByOne* _touchListener = nullptr;
};

} // namespace stage
