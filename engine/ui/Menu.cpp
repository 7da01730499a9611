/*
 * Turns one finger's touches into highlighting and activation of the menu's child items. A touch
 * that begins on an item is claimed, sliding moves the highlight, and lifting activates whichever
 * item is highlighted at that moment. _tracking marks a claimed touch in progress; _selectedItem
 * is the retained highlighted item and may be null during tracking, when the finger has slid off.
 * The touch listener is built in initWithArray and registered there, then again in onEnter if it
 * has been dropped. The align methods only position children.
 */
#include "engine/ui/Menu.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "engine/ui/MenuItem.h"

namespace stage {

Menu* Menu::create()
{
    return createWithArray(Vector<MenuItem*>());
}

Menu* Menu::createWithItem(MenuItem* item)
{
    // The trailing null selects the variadic overload and ends its list. A null item ends the list
    // at once and gives an empty menu.
    return create(item, nullptr);
}

Menu* Menu::createWithArray(const Vector<MenuItem*>& items)
{
    auto* menu = new Menu();
    if (menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

bool Menu::init()
{
    return initWithArray(Vector<MenuItem*>());
}

bool Menu::initWithArray(const Vector<MenuItem*>& items)
{
    if (!Node::init()) return false;
    Size win = Director::getInstance()->getWinSize();
    // The menu's own origin sits at its position, so items placed at (0, 0)
    // appear at the window centre.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(win);
    setPosition(Vec2(win.width * 0.5f, win.height * 0.5f));
    setCascadeOpacityEnabled(true);

    int z = 0;
    // Rising z puts later items in front, so where two items overlap the later one gets the touch.
    for (MenuItem* item : items) {
        addChild(item, z);
        ++z;
    }

    _touchListener = EventListenerTouchOneByOne::create();
    _touchListener->retain();
    _touchListener->setSwallowTouches(true);
    // The handlers capture a raw this, so the listener must not stay registered beyond the menu's
    // lifetime; the destructor takes it out of the dispatcher.
    _touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    _touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    _touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    _touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    registerTouchListener();
    return true;
}

Menu::~Menu()
{
    if (_touchListener) {
        if (_touchListener->isRegistered()) {
            if (EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher())
                dispatcher->removeEventListener(_touchListener);
        }
        _touchListener->release();
    }
    STAGE_SAFE_RELEASE_NULL(_selectedItem);
}

void Menu::registerTouchListener()
{
    // Both initWithArray and onEnter call this, and the isRegistered check keeps the listener from
    // being added twice.
    if (!_touchListener || _touchListener->isRegistered()) return;
    if (EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher())
        dispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
}

void Menu::onEnter()
{
    Node::onEnter();
    // A menu that was cleaned up (removed, then added again) gets its
    // listener back.
    registerTouchListener();
}

void Menu::onExit()
{
    // A finger still down when the menu leaves must not leave an item
    // highlighted when it comes back.
    if (_tracking) {
        if (_selectedItem) _selectedItem->unselected();
        setSelectedItem(nullptr);
        // Later move or end events of the same touch now return early, and a new touch can be
        // claimed once the menu is back.
        _tracking = false;
    }
    Node::onExit();
}

void Menu::removeChild(Node* child, bool cleanup)
{
    // Tracking goes on without a selection: the finger can still slide to another item, and
    // lifting it on none activates nothing.
    if (child && child == _selectedItem) setSelectedItem(nullptr);
    Node::removeChild(child, cleanup);
}

void Menu::setSelectedItem(MenuItem* item)
{
    assignRetained(_selectedItem, item);
}

bool Menu::isShownAlongPath() const
{
    for (const Node* node = this; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

MenuItem* Menu::itemForTouch(const Touch* touch) const
{
    const auto& children = getChildren().raw();
    // Children are in draw order; the last drawn is in front.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        // A hidden or disabled item does not block the search, so an enabled item behind it can
        // still take the touch.
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        if (item->containsWorldPoint(touch->getLocation())) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*)
{
    // While one finger is tracked a second is refused, which keeps a single selection at a time.
    if (_tracking || !_enabled || !isShownAlongPath()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    _tracking = true;
    setSelectedItem(item);
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*)
{
    if (!_tracking) return;
    MenuItem* item = itemForTouch(touch);
    // Also true when both are null, so selected() and unselected() run only when the highlight
    // changes, not on each move.
    if (item == _selectedItem) return;
    if (_selectedItem) _selectedItem->unselected();
    setSelectedItem(item);
    if (item) item->selected();
}

void Menu::onTouchEnded(Touch*, Event*)
{
    if (!_tracking) return;
    // Reset before the callback runs, so if the callback removes the menu, onExit finds no touch
    // left to undo.
    _tracking = false;
    MenuItem* item = _selectedItem;
    if (!item) return;
    // Keep both alive: the item's callback often removes the whole menu.
    item->retain();
    retain();
    setSelectedItem(nullptr);
    item->unselected();
    item->activate();
    release();
    item->release();
}

void Menu::onTouchCancelled(Touch*, Event*)
{
    if (!_tracking) return;
    _tracking = false;
    if (_selectedItem) _selectedItem->unselected();
    setSelectedItem(nullptr);
}

void Menu::alignItemsVertically()
{
    alignItemsVerticallyWithPadding(DEFAULT_PADDING);
}

void Menu::alignItemsVerticallyWithPadding(float padding)
{
    const auto& children = getChildren();
    if (children.empty()) return;
    // Starting at minus one padding cancels the extra gap the loop adds. Three items 20 high with
    // padding 5 give -5 + 3 * 25 = 70, so y starts at 35 and the items land at 25, 0 and -25.
    float height = -padding;
    for (Node* child : children) height += child->getContentSize().height * child->getScaleY() + padding;
    float y = height * 0.5f;
    for (Node* child : children) {
        float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(Vec2(0.f, y - h * 0.5f));
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontally()
{
    alignItemsHorizontallyWithPadding(DEFAULT_PADDING);
}

void Menu::alignItemsHorizontallyWithPadding(float padding)
{
    const auto& children = getChildren();
    if (children.empty()) return;
    float width = -padding;
    for (Node* child : children) width += child->getContentSize().width * child->getScaleX() + padding;
    // Widths 30 and 50 with padding 5 total 85, so x starts at -42.5 and the items are placed at
    // -27.5 and 17.5.
    float x = -width * 0.5f;
    for (Node* child : children) {
        float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(Vec2(x + w * 0.5f, 0.f));
        x += w + padding;
    }
}

} // namespace stage
