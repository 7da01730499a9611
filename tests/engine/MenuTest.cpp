/*
 * Sends made-up touches through the event dispatcher and checks which menu items are selected,
 * unselected and activated, which touches go on to listeners behind the menu, and how menus place
 * their items. Probe items write their hooks and callbacks into a journal, so a test can compare
 * the exact order of calls. Tests that touch a menu add it to the running scene and run a frame
 * first, because touch priority follows the order of drawing. The last tests cover items made of
 * pictures and of text, partly by calling their hooks directly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchAllAtOnce.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Label.h"
#include "engine/ui/MenuItemLabel.h"
#include "engine/ui/MenuItemSprite.h"

namespace {

using namespace stage;

// An item that reports its hooks, so tests see exactly what the menu calls.
class ProbeItem : public MenuItem {
public:
    // The journal is kept as a plain pointer and must outlive the item. The item is autoreleased,
    // so a menu should take it before the next frame drains the pool.
    static ProbeItem* create(std::vector<std::string>* journal, const std::string& name, const Size& size)
    {
        auto* item = new ProbeItem();
        // The callback has its own copies of the journal pointer and the name, so it does not
        // depend on the fields filled in below.
        item->initWithCallback([journal, name](Ref*) { journal->push_back(name + ":callback"); });
        item->_journal = journal;
        item->_name = name;
        item->setContentSize(size);
        item->autorelease();
        return item;
    }
    void selected() override
    {
        // The base hook keeps the state that isSelected() reports, which tests read beside the
        // journal.
        MenuItem::selected();
        _journal->push_back(_name + ":selected");
    }
    void unselected() override
    {
        MenuItem::unselected();
        _journal->push_back(_name + ":unselected");
    }

private:
    std::vector<std::string>* _journal = nullptr;
    std::string _name;
};

class MenuTest : public engine_test::RunningSceneTest {
protected:
    void SetUp() override
    {
        RunningSceneTest::SetUp();
        Size win = director->getWinSize();
        // Menus sit at the window's centre, so touch points are written as offsets from here.
        centre = Vec2(win.width * 0.5f, win.height * 0.5f);
    }
    // A menu holding one 100 × 40 item at the menu's origin.
    ProbeItem* singleItemMenu(Node* parent)
    {
        ProbeItem* item = ProbeItem::create(&journal, "item", Size(100, 40));
        menu = Menu::create(item, nullptr);
        parent->addChild(menu);
        // A frame must pass before touching, so that the menu has been visited and has its place
        // in the touch order.
        director->mainLoop();
        return item;
    }

    // The phases of one touch must share an id; tests that touch a second time pass a new one.
    void touch(TouchPhase phase, const Vec2& at, int id = 1) { dispatcher->dispatchTouch(phase, id, at); }

    // Not owned: the scene graph keeps the menu alive once it has been added.
    Menu* menu = nullptr;
    Vec2 centre;
    std::vector<std::string> journal;
};

TEST_F(MenuTest, SitsAtTheWindowCentreWithItemsAroundItsOrigin)
{
    ProbeItem* item = singleItemMenu(scene);
    EXPECT_EQ(menu->getPosition(), centre);
    EXPECT_TRUE(menu->isCascadeOpacityEnabled());
    EXPECT_TRUE(item->rect().containsPoint(centre));
}

TEST_F(MenuTest, TapSelectsThenUnselectsAndActivates)
{
    ProbeItem* item = singleItemMenu(scene);
    // Inside the item, which reaches 50 points to either side of the centre and 20 up and down.
    touch(TouchPhase::BEGAN, centre + Vec2(40, 15));
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(menu->getSelectedItem(), item);
    touch(TouchPhase::ENDED, centre + Vec2(40, 15));
    EXPECT_FALSE(item->isSelected());
    // The item is unselected before its callback runs, so a callback sees it already released.
    EXPECT_EQ(journal, (std::vector<std::string>{"item:selected", "item:unselected", "item:callback"}));
}

TEST_F(MenuTest, MovingSwitchesSelectionAndLiftingOffAnItemActivatesNothing)
{
    ProbeItem* left = ProbeItem::create(&journal, "left", Size(50, 50));
    ProbeItem* right = ProbeItem::create(&journal, "right", Size(50, 50));
    // The left item covers x from -125 to -75 and the right one from 75 to 125, which leaves a gap
    // around the centre.
    left->setPosition(-100, 0);
    right->setPosition(100, 0);
    menu = Menu::create(left, right, nullptr);
    scene->addChild(menu);
    director->mainLoop();

    touch(TouchPhase::BEGAN, centre + Vec2(-100, 0));
    touch(TouchPhase::MOVED, centre + Vec2(100, 10));
    // The centre lies in the gap, so this move unselects the right item and leaves nothing for the
    // lift to activate.
    touch(TouchPhase::MOVED, centre + Vec2(0, 0));
    touch(TouchPhase::ENDED, centre + Vec2(0, 0));
    EXPECT_EQ(journal, (std::vector<std::string>{"left:selected", "left:unselected", "right:selected",
                                                 "right:unselected"}));
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
}

TEST_F(MenuTest, CancelUnselectsWithoutActivating)
{
    ProbeItem* item = singleItemMenu(scene);
    touch(TouchPhase::BEGAN, centre);
    // Cancelled over the item, where an ordinary lift would have activated it.
    touch(TouchPhase::CANCELLED, centre);
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(journal, (std::vector<std::string>{"item:selected", "item:unselected"}));
}

// Touches the menu must ignore: it leaves them to the listeners behind it.
TEST_F(MenuTest, IgnoredTouchesPassThrough)
{
    // `arrange` makes the one change that should stop the menu from taking the touch; `offset` is
    // where the touch lands from the centre.
    struct Case {
        const char* name;
        std::function<void(Node* holder, Menu* m, MenuItem* item)> arrange;
        Vec2 offset;
    };
    // The first case touches at 51, one point past the item's half width of 50. The others touch
    // the centre, so the changed state alone decides.
    const std::vector<Case> cases = {
        {"outside every item", [](Node*, Menu*, MenuItem*) {}, Vec2(51, 0)},
        {"hidden ancestor", [](Node* holder, Menu*, MenuItem*) { holder->setVisible(false); }, Vec2()},
        {"hidden menu", [](Node*, Menu* m, MenuItem*) { m->setVisible(false); }, Vec2()},
        {"hidden item", [](Node*, Menu*, MenuItem* item) { item->setVisible(false); }, Vec2()},
        {"disabled item", [](Node*, Menu*, MenuItem* item) { item->setEnabled(false); }, Vec2()},
        {"disabled menu", [](Node*, Menu* m, MenuItem*) { m->setEnabled(false); }, Vec2()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene is built for a case by calling SetUp() and TearDown() by hand, on top of
        // the calls the framework makes around the whole test. Both must therefore bear being
        // repeated.
        SetUp();
        // SetUp() leaves the journal as it was, so entries of an earlier case are cleared here.
        journal.clear();
        // A full-screen listener behind the menu counts what gets through.
        Node* behind = Node::create();
        // Drawn before the holder at 1, so it comes after the menu in touch priority.
        scene->addChild(behind, -1);
        int passedThrough = 0;
        auto* backstop = EventListenerTouchAllAtOnce::create();
        backstop->onTouchesBegan = [&](const std::vector<Touch*>& touches, Event*) {
            passedThrough += static_cast<int>(touches.size());
        };
        dispatcher->addEventListenerWithSceneGraphPriority(backstop, behind);
        Node* holder = Node::create();
        scene->addChild(holder, 1);
        ProbeItem* item = singleItemMenu(holder);
        c.arrange(holder, menu, item);
        // A second frame lets the arranged change take effect before the touch.
        director->mainLoop();

        touch(TouchPhase::BEGAN, centre + c.offset);
        touch(TouchPhase::ENDED, centre + c.offset);
        EXPECT_TRUE(journal.empty());
        EXPECT_FALSE(item->isSelected());
        // One and not two, since the listener counts the beginning of a touch and not its end.
        EXPECT_EQ(passedThrough, 1);
        TearDown();
    }
}

TEST_F(MenuTest, ClaimedTouchIsSwallowed)
{
    Node* behind = Node::create();
    scene->addChild(behind, -1);
    int passedThrough = 0;
    auto* backstop = EventListenerTouchAllAtOnce::create();
    backstop->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { ++passedThrough; };
    dispatcher->addEventListenerWithSceneGraphPriority(backstop, behind);
    singleItemMenu(scene);
    touch(TouchPhase::BEGAN, centre);
    // The same kind of listener as in the pass-through cases hears nothing once an item takes the
    // touch.
    EXPECT_EQ(passedThrough, 0);
}

TEST_F(MenuTest, ScaledItemGrowsItsHitArea)
{
    ProbeItem* item = singleItemMenu(scene);
    // 70 lies past the half width of 50 but within the 100 that a scale of 2 gives.
    const Vec2 justOutside = centre + Vec2(70, 0);
    touch(TouchPhase::BEGAN, justOutside);
    touch(TouchPhase::ENDED, justOutside);
    EXPECT_TRUE(journal.empty());

    item->setScale(2.f);
    director->mainLoop();
    touch(TouchPhase::BEGAN, justOutside, 2);
    touch(TouchPhase::ENDED, justOutside, 2);
    EXPECT_EQ(journal, (std::vector<std::string>{"item:selected", "item:unselected", "item:callback"}));
}

TEST_F(MenuTest, DisabledItemDoesNotFireEvenWhenActivated)
{
    int calls = 0;
    MenuItem* item = MenuItem::create([&](Ref*) { ++calls; });
    item->setEnabled(false);
    // Called directly, with no menu to filter it, so the item itself has to check that it is
    // enabled.
    item->activate();
    EXPECT_EQ(calls, 0);
    item->setEnabled(true);
    item->activate();
    EXPECT_EQ(calls, 1);
}

TEST_F(MenuTest, CallbackMayRemoveTheMenu)
{
    int calls = 0;
    MenuItem* item = MenuItem::create([&](Ref*) {
        ++calls;
        // Runs while the menu is still handling the lifted touch, so the menu has to stay alive
        // until that handling returns.
        menu->removeFromParent();
    });
    item->setContentSize(Size(40, 40));
    menu = Menu::create(item, nullptr);
    scene->addChild(menu);
    director->mainLoop();
    touch(TouchPhase::BEGAN, centre);
    touch(TouchPhase::ENDED, centre);
    EXPECT_EQ(calls, 1);
    // Read before the next frame, because that frame may destroy the removed menu. The pointer is
    // not used after it.
    EXPECT_EQ(menu->getParent(), nullptr);
    director->mainLoop();
    // The removed menu no longer hears touches.
    touch(TouchPhase::BEGAN, centre, 2);
    touch(TouchPhase::ENDED, centre, 2);
    EXPECT_EQ(calls, 1);
}

TEST_F(MenuTest, TargetSelectorCallbackGetsTheItem)
{
    struct Target : Ref {
        void onPress(Ref* sender) { pressed = sender; }
        Ref* pressed = nullptr;
    } target;
    MenuItem* item = MenuItem::create(&target, menu_selector(Target::onPress));
    item->activate();
    // The sender handed to the selector is the item itself, so one target can serve several items.
    EXPECT_EQ(target.pressed, item);
}

TEST_F(MenuTest, AlignItemsVerticallyStacksAroundTheOrigin)
{
    ProbeItem* a = ProbeItem::create(&journal, "a", Size(10, 20));
    ProbeItem* b = ProbeItem::create(&journal, "b", Size(10, 40));
    b->setScale(0.5f);
    ProbeItem* c = ProbeItem::create(&journal, "c", Size(10, 30));
    menu = Menu::create(a, b, c, nullptr);
    menu->alignItemsVerticallyWithPadding(10.f);
    // Heights 20, 20 (scaled) and 30 with two gaps of 10: 90 in all.
    EXPECT_FLOAT_EQ(a->getPositionY(), 35.f);
    EXPECT_FLOAT_EQ(b->getPositionY(), 5.f);
    EXPECT_FLOAT_EQ(c->getPositionY(), -30.f);
    menu->alignItemsHorizontallyWithPadding(0.f);
    // Widths 10, 5 (scaled) and 10 make 25, so the row starts at -12.5 and the first centre is
    // -7.5.
    EXPECT_FLOAT_EQ(a->getPositionX(), -7.5f);
    EXPECT_FLOAT_EQ(b->getPositionX(), 0.f);
    EXPECT_FLOAT_EQ(c->getPositionX(), 7.5f);
    // Laying out a row also resets the height, which was -30 from the stack.
    EXPECT_FLOAT_EQ(c->getPositionY(), 0.f);
}

TEST_F(MenuTest, SpriteItemShowsOnlyThePictureOfItsState)
{
    auto picture = [](float w, float h) {
        Node* node = Node::create();
        node->setContentSize(Size(w, h));
        return node;
    };
    Node* normal = picture(60, 30);
    Node* pressed = picture(60, 30);
    Node* disabled = picture(60, 30);
    MenuItemSprite* item = MenuItemSprite::create(normal, pressed, disabled);
    EXPECT_EQ(item->getContentSize(), Size(60, 30));
    // Joins the letters of the visible pictures, so two shown at once would give a string such as
    // "ns". Missing pictures are skipped.
    auto shown = [&] {
        std::string s;
        for (auto [node, name] : {std::pair<Node*, const char*>{item->getNormalImage(), "n"},
                                  {item->getSelectedImage(), "s"}, {item->getDisabledImage(), "d"}})
            if (node && node->isVisible()) s += name;
        return s;
    };
    EXPECT_EQ(shown(), "n");
    item->selected();
    EXPECT_EQ(shown(), "s");
    item->unselected();
    item->setEnabled(false);
    EXPECT_EQ(shown(), "d");
    item->setEnabled(true);

    // Swapping the normal picture replaces the old child and refits the item.
    Node* bigger = picture(80, 50);
    item->setNormalImage(bigger);
    // The old picture can still be read, as no frame has run to drain the pool.
    EXPECT_EQ(normal->getParent(), nullptr);
    EXPECT_EQ(bigger->getParent(), item);
    EXPECT_EQ(item->getContentSize(), Size(80, 50));
    EXPECT_EQ(shown(), "n");

    // Without a selected picture the normal one stays up while pressed.
    item->setSelectedImage(nullptr);
    item->selected();
    EXPECT_EQ(shown(), "n");
}

TEST_F(MenuTest, LabelItemFitsItsTextSwellsWhilePressedAndGreysWhenDisabled)
{
    Label* label = Label::createWithBMFont(std::string(POCKO_FIXTURES) + "/fonts/tiny.fnt", "A");
    int calls = 0;
    MenuItemLabel* item = MenuItemLabel::create(label, [&](Ref*) { ++calls; });
    EXPECT_EQ(item->getContentSize(), Size(10, 12));
    item->setString("AB");
    EXPECT_EQ(item->getString(), "AB");
    // In this font the second letter adds 5 to the width of 10, and the item follows its label
    // without a frame.
    EXPECT_EQ(item->getContentSize(), Size(15, 12));

    menu = Menu::create(item, nullptr);
    scene->addChild(menu);
    director->mainLoop();
    touch(TouchPhase::BEGAN, centre);
    // The swelling is an animation, so frames must run before the full zoom is reached.
    for (int frame = 0; frame < 10; ++frame) director->mainLoop();
    EXPECT_FLOAT_EQ(item->getScale(), MenuItemLabel::SELECTED_ZOOM);
    touch(TouchPhase::ENDED, centre);
    EXPECT_EQ(calls, 1);
    // Checked with no frame in between: lifting restores the scale at once, without animating
    // back.
    EXPECT_FLOAT_EQ(item->getScale(), 1.f);

    item->setEnabled(false);
    EXPECT_EQ(label->getColor(), item->getDisabledColor());
    touch(TouchPhase::BEGAN, centre, 2);
    touch(TouchPhase::ENDED, centre, 2);
    EXPECT_EQ(calls, 1);
    item->setEnabled(true);
    // Enabling again brings back the label's own colour, white here, in place of the grey.
    EXPECT_EQ(label->getColor(), Color3B::WHITE);
}

} // namespace
