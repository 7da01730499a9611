/*
 * Checks how touches and keys travel from the dispatcher to listeners: the order in which
 * listeners are asked, who keeps a touch after claiming it, and what happens when listeners or
 * nodes are added, removed, paused or disabled. Tests build nodes under the running scene,
 * register listeners, run director->mainLoop() and then feed phases by hand through dispatchTouch
 * or dispatchKey. Callbacks append strings or pairs to a shared journal or a local vector, so one
 * comparison checks both who fired and in which order. Where order is not part of the expectation,
 * the vector is sorted first. The scene, director and dispatcher come from the base fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchAllAtOnce.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

using namespace stage;

// GoogleTest makes a fresh fixture for each test, so the journal starts empty. Callbacks made by
// recorder() capture `this`, so no touch may be dispatched to them once the fixture is gone.
class EventsTest : public engine_test::RunningSceneTest {
protected:
    // The parent keeps the node alive; the returned pointer is borrowed and is good only while
    // something still owns the node. A test that keeps a node outside the tree has to retain it
    // itself.
    Node* addNode(Node* parent, int localZ = 0, float globalZ = 0.f)
    {
        Node* node = Node::create();
        node->setGlobalZOrder(globalZ);
        parent->addChild(node, localZ);
        return node;
    }

    // A one-by-one listener on `node` that writes `name` into the journal on
    // every phase and claims when `claim` says so.
    EventListenerTouchOneByOne* recorder(Node* node, const std::string& name, bool claim, bool swallow)
    {
        // The result of onTouchBegan is the claim: a listener that returns false hears no later
        // phase of that touch. With a null `node` the listener comes back unregistered, and the
        // caller registers it by fixed priority or at a later moment.
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        // `name` and `claim` are captured by value because the callback runs long after recorder()
        // has returned.
        listener->onTouchBegan = [this, name, claim](Touch*, Event*) {
            journal.push_back(name + ":began");
            return claim;
        };
        listener->onTouchMoved = [this, name](Touch*, Event*) { journal.push_back(name + ":moved"); };
        listener->onTouchEnded = [this, name](Touch*, Event*) { journal.push_back(name + ":ended"); };
        listener->onTouchCancelled = [this, name](Touch*, Event*) { journal.push_back(name + ":cancelled"); };
        if (node) dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
        return listener;
    }

    // Writes one (phase, touch id) pair for each touch in a batch, so a callback with two touches
    // adds two entries. `seen` is kept as a raw pointer and must outlive every dispatch that can
    // reach the listener.
    EventListenerTouchAllAtOnce* allAtOnce(Node* node, std::vector<std::pair<std::string, int>>* seen)
    {
        auto* listener = EventListenerTouchAllAtOnce::create();
        // Builds the callback for one phase. Keeping `phase` as a bare pointer is fine because
        // string literals live as long as the program.
        auto record = [seen](const char* phase) {
            return [seen, phase](const std::vector<Touch*>& touches, Event*) {
                for (Touch* touch : touches) seen->emplace_back(phase, touch->getId());
            };
        };
        listener->onTouchesBegan = record("began");
        listener->onTouchesMoved = record("moved");
        listener->onTouchesEnded = record("ended");
        listener->onTouchesCancelled = record("cancelled");
        dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
        return listener;
    }

    // A whole gesture without movement: both phases use the same point, so no moved entry is
    // expected between them.
    void tap(int id, const Vec2& at)
    {
        dispatcher->dispatchTouch(TouchPhase::BEGAN, id, at);
        dispatcher->dispatchTouch(TouchPhase::ENDED, id, at);
    }

    // One "name:phase" entry per callback, in call order, shared by all listeners that recorder()
    // makes.
    std::vector<std::string> journal;
};

TEST_F(EventsTest, SwallowingClaimerHidesTheTouchFromLaterListeners)
{
    Node* back = addNode(scene, 0);
    Node* front = addNode(scene, 1);
    // The back listener is registered first, so a front-first result cannot come from registration
    // order. It would claim too, which means its silence is due to the swallowing alone.
    recorder(back, "back", true, false);
    recorder(front, "front", true, true);
    director->mainLoop();

    tap(1, Vec2(10, 10));
    EXPECT_EQ(journal, (std::vector<std::string>{"front:began", "front:ended"}));
}

TEST_F(EventsTest, ClaimWithoutSwallowLetsLaterListenersClaimToo)
{
    Node* back = addNode(scene, 0);
    Node* front = addNode(scene, 1);
    recorder(back, "back", true, false);
    recorder(front, "front", true, false);
    director->mainLoop();

    tap(1, Vec2(10, 10));
    // A phase visits both claimers before the next phase starts, so the entries interleave by
    // phase instead of grouping by listener.
    EXPECT_EQ(journal, (std::vector<std::string>{"front:began", "back:began", "front:ended", "back:ended"}));
}

// Each case builds a small tree and names the order in which the listeners
// must be asked: front-most (drawn last) first, global z above everything.
struct OrderCase {
    // Shown in failure traces and also used as the generated test's name, so it must be unique in
    // the table.
    const char* name;
    // Adds the nodes to the scene and fills the vector with those that get a listener, each under
    // its name. The order of the vector becomes the registration order.
    std::function<void(EventsTest&, Scene*, std::vector<std::pair<Node*, std::string>>&)> build;
    std::vector<std::string> expected;
};

// The parameter is an index into orderCases(), not a case. The table is rebuilt for the count, the
// test name and the test body, so it has to give the same cases in the same order on every call.
class EventsOrderTest : public EventsTest, public ::testing::WithParamInterface<int> {};

// The table is already built while tests are being registered, before any fixture or scene exists.
// Nodes must therefore be created inside the build lambdas, which run in the test body.
std::vector<OrderCase> orderCases()
{
    return {
        {"LocalZAmongSiblings",
         [](EventsTest& t, Scene* s, auto& out) {
             // Local z 0, 2 and -1 draw as c, a, b, and the listeners are asked in reverse: b, a,
             // c.
             Node* a = Node::create(); s->addChild(a, 0);
             Node* b = Node::create(); s->addChild(b, 2);
             Node* c = Node::create(); s->addChild(c, -1);
             out = {{a, "a"}, {b, "b"}, {c, "c"}};
             (void)t;
         },
         {"b", "a", "c"}},
        {"EqualZKeepsArrivalSoLaterAddedIsInFront",
         [](EventsTest&, Scene* s, auto& out) {
             // Both have the default z, so arrival decides: b is drawn after a and is asked before
             // it.
             Node* a = Node::create(); s->addChild(a);
             Node* b = Node::create(); s->addChild(b);
             out = {{a, "a"}, {b, "b"}};
         },
         {"b", "a"}},
        {"ChildDrawsOverParentUnlessNegativeZ",
         [](EventsTest&, Scene* s, auto& out) {
             // Drawing goes under (-1), parent, over (1), so asking goes over, parent, under.
             Node* parent = Node::create(); s->addChild(parent);
             Node* over = Node::create(); parent->addChild(over, 1);
             Node* under = Node::create(); parent->addChild(under, -1);
             out = {{parent, "parent"}, {over, "over"}, {under, "under"}};
         },
         {"over", "parent", "under"}},
        {"SubtreeOfAFrontSiblingBeatsDeepBackChildren",
         [](EventsTest&, Scene* s, auto& out) {
             // A local z is compared only among siblings. The 100 of `deep` counts inside `back`,
             // while `back` as a whole (0) lies behind `front` (1), so `front` is asked first.
             Node* back = Node::create(); s->addChild(back, 0);
             Node* deep = Node::create(); back->addChild(deep, 100);
             Node* front = Node::create(); s->addChild(front, 1);
             out = {{deep, "deep"}, {front, "front"}};
         },
         {"front", "deep"}},
        {"GlobalZBeatsLocalZ",
         [](EventsTest&, Scene* s, auto& out) {
             // Local z alone (9, 5, -5) would give sunk, top, raised. The global values 10, the
             // untouched default and -1 turn that into exactly the reverse.
             Node* top = Node::create(); s->addChild(top, 5);
             Node* raised = Node::create(); raised->setGlobalZOrder(10.f); s->addChild(raised, -5);
             Node* sunk = Node::create(); sunk->setGlobalZOrder(-1.f); s->addChild(sunk, 9);
             out = {{top, "top"}, {raised, "raised"}, {sunk, "sunk"}};
         },
         {"raised", "top", "sunk"}},
    };
}

TEST_P(EventsOrderTest, ListenersAreAskedFrontMostFirst)
{
    // `c` refers into this local copy, so the vector has to stay alive for the whole test body.
    const std::vector<OrderCase> cases = orderCases();
    const OrderCase& c = cases[static_cast<std::size_t>(GetParam())];
    SCOPED_TRACE(c.name);
    std::vector<std::pair<Node*, std::string>> nodes;
    c.build(*this, scene, nodes);
    // Everyone refuses, so no claim can cut the pass short and the journal shows the full asking
    // order. In each case the registration order differs from the expected one, so keeping
    // registration order would fail.
    for (auto& [node, name] : nodes) recorder(node, name, false, false);
    director->mainLoop();

    dispatcher->dispatchTouch(TouchPhase::BEGAN, 1, Vec2(5, 5));
    std::vector<std::string> expected;
    for (const std::string& name : c.expected) expected.push_back(name + ":began");
    EXPECT_EQ(journal, expected);
}

// Range covers 0 up to the table size, so a new case is picked up without touching this line. The
// case name becomes part of the test name, which GoogleTest wants unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(DrawOrder, EventsOrderTest, ::testing::Range(0, static_cast<int>(orderCases().size())),
                         [](const ::testing::TestParamInfo<int>& tested) {
                             return std::string(orderCases()[static_cast<std::size_t>(tested.param)].name);
                         });

// Negative priorities run before the scene graph listeners and positive ones after them, lowest
// number first: -9, -1, graph, 5.
TEST_F(EventsTest, FixedPrioritiesSurroundSceneGraphListeners)
{
    Node* node = addNode(scene);
    // These three have no node, so recorder() leaves them unregistered. They are then added as 5,
    // -1, -9, the reverse of the order in which they must be asked.
    auto* late = recorder(nullptr, "fixed+5", false, false);
    auto* early = recorder(nullptr, "fixed-1", false, false);
    auto* earliest = recorder(nullptr, "fixed-9", false, false);
    dispatcher->addEventListenerWithFixedPriority(late, 5);
    dispatcher->addEventListenerWithFixedPriority(early, -1);
    dispatcher->addEventListenerWithFixedPriority(earliest, -9);
    recorder(node, "graph", false, false);
    director->mainLoop();

    dispatcher->dispatchTouch(TouchPhase::BEGAN, 1, Vec2());
    EXPECT_EQ(journal, (std::vector<std::string>{"fixed-9:began", "fixed-1:began", "graph:began", "fixed+5:began"}));
}

TEST_F(EventsTest, AllAtOnceListenersGetOnlyTheTouchesNobodySwallowed)
{
    Node* controls = addNode(scene, 0);
    Node* dialog = addNode(scene, 1);
    std::vector<std::pair<std::string, int>> seen;
    // This listener sits on the rear node and hears whatever is left once the one-by-one listeners
    // have had their say.
    allAtOnce(controls, &seen);
    // The dialog swallows touches on its left half only.
    auto* shade = EventListenerTouchOneByOne::create();
    shade->setSwallowTouches(true);
    // The claim depends on where the finger lands: x 50 is below 100 and is claimed and swallowed,
    // x 150 is refused and goes on to `controls`.
    shade->onTouchBegan = [](Touch* touch, Event*) { return touch->getLocation().x < 100.f; };
    dispatcher->addEventListenerWithSceneGraphPriority(shade, dialog);
    director->mainLoop();

    dispatcher->dispatchTouch(TouchPhase::BEGAN, 1, Vec2(50, 10));
    dispatcher->dispatchTouch(TouchPhase::BEGAN, 2, Vec2(150, 10));
    // The swallowed finger stays swallowed when it moves where the dialog would not claim.
    dispatcher->dispatchTouch(TouchPhase::MOVED, 1, Vec2(300, 10));
    // Finger 2 was never claimed, so its move and its cancel both reach the all-at-once listener.
    dispatcher->dispatchTouch(TouchPhase::MOVED, 2, Vec2(160, 10));
    dispatcher->dispatchTouch(TouchPhase::ENDED, 1, Vec2(300, 10));
    dispatcher->dispatchTouch(TouchPhase::CANCELLED, 2, Vec2(160, 10));
    // Finger 1 leaves no trace in any phase. Ending and cancelling both close a touch, so with one
    // of each the active count returns to zero.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"began", 2}, {"moved", 2}, {"cancelled", 2}}));
    EXPECT_EQ(dispatcher->getActiveTouchCount(), 0u);
}

TEST_F(EventsTest, OnlyTheClaimerHearsMovesAndTheTouchKeepsItsIdentity)
{
    Node* back = addNode(scene, 0);
    Node* front = addNode(scene, 1);
    // Collects the pointer seen in each phase, so that the test can compare identities afterwards
    // and not just ids.
    std::vector<Touch*> touches;
    auto* claimer = EventListenerTouchOneByOne::create();
    claimer->onTouchBegan = [&](Touch* t, Event*) { touches.push_back(t); return true; };
    // The delta is current minus previous: (15, 28) - (10, 20) = (5, 8).
    claimer->onTouchMoved = [&](Touch* t, Event*) {
        touches.push_back(t);
        EXPECT_EQ(t->getPreviousLocation(), Vec2(10, 20));
        EXPECT_EQ(t->getLocation(), Vec2(15, 28));
        EXPECT_EQ(t->getDelta(), Vec2(5, 8));
    };
    // The start location stays at the landing point (10, 20) even though a move came in between,
    // unlike the previous location, which follows the finger.
    claimer->onTouchEnded = [&](Touch* t, Event*) {
        touches.push_back(t);
        EXPECT_EQ(t->getStartLocation(), Vec2(10, 20));
        EXPECT_EQ(t->getLocation(), Vec2(40, 40));
    };
    dispatcher->addEventListenerWithSceneGraphPriority(claimer, back);
    // The refuser is in front and is asked first. Its false both lets the touch go on to `back`
    // and shuts it out of the later phases, so it logs one entry.
    recorder(front, "refuser", false, false);
    director->mainLoop();

    dispatcher->dispatchTouch(TouchPhase::BEGAN, 7, Vec2(10, 20));
    dispatcher->dispatchTouch(TouchPhase::MOVED, 7, Vec2(15, 28));
    dispatcher->dispatchTouch(TouchPhase::ENDED, 7, Vec2(40, 40));
    // Moves and ends of a finger that never began are ignored.
    dispatcher->dispatchTouch(TouchPhase::MOVED, 8, Vec2(1, 1));
    dispatcher->dispatchTouch(TouchPhase::ENDED, 8, Vec2(1, 1));

    EXPECT_EQ(journal, (std::vector<std::string>{"refuser:began"}));
    ASSERT_EQ(touches.size(), 3u);
    // Same object in all three phases, so a listener may recognise a gesture by its Touch pointer
    // while the finger is down.
    EXPECT_EQ(touches[0], touches[1]);
    EXPECT_EQ(touches[1], touches[2]);
    EXPECT_EQ(touches[0]->getId(), 7);
}

TEST_F(EventsTest, ListenersAddedOrRemovedDuringDispatchAreSafe)
{
    Node* back = addNode(scene, 0);
    Node* middle = addNode(scene, 1);
    Node* front = addNode(scene, 2);
    // Sits behind the remover and would claim if asked, so its absence from the journal shows that
    // a removal already counts within the running pass.
    auto* victim = recorder(back, "victim", true, false);
    // Not registered until the pass below, so it needs an owner across frames.
    auto* late = recorder(nullptr, "late", false, false);
    late->retain();
    auto* remover = EventListenerTouchOneByOne::create();
    // Runs in the middle of the pass and changes the listener set in three ways: it removes a
    // listener still waiting its turn, adds one in front of itself, and takes its own node out of
    // the scene.
    remover->onTouchBegan = [&](Touch*, Event*) {
        journal.push_back("remover:began");
        dispatcher->removeEventListener(victim);
        dispatcher->addEventListenerWithSceneGraphPriority(late, front);
        // The node of the running listener leaves the scene in its own callback.
        middle->removeFromParent();
        return false;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(remover, middle);
    director->mainLoop();

    dispatcher->dispatchTouch(TouchPhase::BEGAN, 1, Vec2());
    // The new listener is not asked for the touch during which it was added, although its node is
    // in front. It has to wait for the next one.
    EXPECT_EQ(journal, (std::vector<std::string>{"remover:began"}));
    EXPECT_FALSE(victim->isRegistered());
    EXPECT_FALSE(remover->isRegistered());

    director->mainLoop();
    journal.clear();
    dispatcher->dispatchTouch(TouchPhase::BEGAN, 2, Vec2());
    // In the second pass only `late` remains: the victim was removed directly, and the remover
    // lost its registration when its node left the scene.
    EXPECT_EQ(journal, (std::vector<std::string>{"late:began"}));
    // Balances the retain above and gives up only the test's own reference.
    late->release();
}

TEST_F(EventsTest, RemovingAClaimerMidGestureStopsItsMoves)
{
    Node* node = addNode(scene);
    auto* claimer = recorder(node, "claimer", true, true);
    director->mainLoop();
    dispatcher->dispatchTouch(TouchPhase::BEGAN, 1, Vec2());
    // Removal with finger 1 still down drops the claim without a cancelled callback. The move and
    // the end find nobody, so the journal stops at the began entry.
    dispatcher->removeEventListenersForTarget(node);
    dispatcher->dispatchTouch(TouchPhase::MOVED, 1, Vec2(3, 3));
    dispatcher->dispatchTouch(TouchPhase::ENDED, 1, Vec2(3, 3));
    EXPECT_EQ(journal, (std::vector<std::string>{"claimer:began"}));
    EXPECT_TRUE(claimer->getClaimedTouches().empty());
}

TEST_F(EventsTest, PausedAndDetachedNodesDoNotFireButHiddenOnesDo)
{
    Node* paused = addNode(scene, 0);
    Node* hidden = addNode(scene, 1);
    Node* detached = Node::create();
    // The node has no parent yet, so this reference keeps it alive across the main loop until it
    // joins the scene.
    detached->retain();
    Node* disabled = addNode(scene, 2);
    recorder(paused, "paused", false, false);
    recorder(hidden, "hidden", false, false);
    recorder(detached, "detached", false, false);
    // The listener is switched off, not its node: it stays registered but must remain silent in
    // both passes below.
    recorder(disabled, "disabled", false, false)->setEnabled(false);
    // Visibility plays no part in dispatch, so a hidden node still gets its touches.
    hidden->setVisible(false);
    paused->pause();
    director->mainLoop();

    dispatcher->dispatchTouch(TouchPhase::BEGAN, 1, Vec2());
    EXPECT_EQ(journal, (std::vector<std::string>{"hidden:began"}));

    // Resuming a node and adding one to the scene both count for the very next dispatch; there is
    // deliberately no mainLoop() in between.
    paused->resume();
    scene->addChild(detached, -1);
    journal.clear();
    dispatcher->dispatchTouch(TouchPhase::BEGAN, 2, Vec2());
    // Sorting leaves only the question of who fired. The order in which they were asked has its
    // own tests.
    std::sort(journal.begin(), journal.end());
    EXPECT_EQ(journal, (std::vector<std::string>{"detached:began", "hidden:began", "paused:began"}));
    detached->release();
}

TEST_F(EventsTest, ListenerAddedToAPausedNodeStaysPausedUntilResume)
{
    Node* node = addNode(scene);
    // The pause comes before the registration, so the listener has to take over the paused state
    // of its node when it is added.
    node->pause();
    recorder(node, "late", false, false);
    director->mainLoop();
    dispatcher->dispatchTouch(TouchPhase::BEGAN, 1, Vec2());
    EXPECT_TRUE(journal.empty());
    // Resuming is enough by itself: the same listener hears touch 2 without being registered again
    // and without another main loop.
    node->resume();
    dispatcher->dispatchTouch(TouchPhase::BEGAN, 2, Vec2());
    EXPECT_EQ(journal, (std::vector<std::string>{"late:began"}));
}

TEST_F(EventsTest, KeysReachEveryKeyboardListenerOfARunningNode)
{
    Node* first = addNode(scene, 0);
    Node* second = addNode(scene, 1);
    Node* paused = addNode(scene, 2);
    std::vector<std::string> keys;
    for (auto [node, name] : {std::pair<Node*, std::string>{first, "first"}, {second, "second"}, {paused, "paused"}}) {
        auto* keyboard = EventListenerKeyboard::create();
        // `name` is copied because the loop variable ends with each iteration, while `keys` is
        // shared by reference and outlives the dispatches below.
        keyboard->onKeyPressed = [&keys, name](KeyCode code, Event*) {
            keys.push_back(name + ":down:" + std::to_string(static_cast<int>(code)));
        };
        keyboard->onKeyReleased = [&keys, name](KeyCode code, Event* event) {
            keys.push_back(name + ":up:" + std::to_string(static_cast<int>(code)));
            // Keys are not swallowed: stopping has no effect on the others.
            event->stopPropagation();
        };
        dispatcher->addEventListenerWithSceneGraphPriority(keyboard, node);
    }
    // Here the pause comes after the registration, the other order from the test above, and it
    // must silence the listener just the same.
    paused->pause();
    director->mainLoop();

    dispatcher->dispatchKey(KeyCode::KEY_BACK, true);
    dispatcher->dispatchKey(KeyCode::KEY_BACK, false);
    // Sorting groups the entries by listener name and drops the calling order. The 6 is the
    // numeric value of KEY_BACK.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"first:down:6", "first:up:6", "second:down:6", "second:up:6"}));
}

TEST_F(EventsTest, DisabledDispatcherDropsTouchesAndCancelsNothing)
{
    Node* node = addNode(scene);
    recorder(node, "l", true, false);
    director->mainLoop();

    dispatcher->dispatchTouch(TouchPhase::BEGAN, 1, Vec2());
    // Finger 1 is down and claimed at this point. Its move and end are dropped, no cancelled entry
    // appears, and yet the final active count must be zero, so the old gesture may not linger.
    dispatcher->setEnabled(false);
    dispatcher->dispatchTouch(TouchPhase::MOVED, 1, Vec2(1, 1));
    dispatcher->dispatchTouch(TouchPhase::ENDED, 1, Vec2(1, 1));
    dispatcher->dispatchTouch(TouchPhase::BEGAN, 2, Vec2());
    dispatcher->setEnabled(true);
    // The finger that landed while input was off stays unknown.
    dispatcher->dispatchTouch(TouchPhase::MOVED, 2, Vec2(2, 2));
    dispatcher->dispatchTouch(TouchPhase::ENDED, 2, Vec2(2, 2));
    EXPECT_EQ(journal, (std::vector<std::string>{"l:began"}));
    EXPECT_EQ(dispatcher->getActiveTouchCount(), 0u);
}

TEST_F(EventsTest, ABeganUnderAnIdStillDownCancelsTheOldGesture)
{
    Node* node = addNode(scene);
    std::vector<Touch*> begun;
    auto* listener = recorder(node, "l", true, false);
    // Replaces only the began callback, to collect the Touch pointers; the moved, ended and
    // cancelled callbacks from recorder() stay in place.
    listener->onTouchBegan = [&](Touch* t, Event*) {
        journal.push_back("l:began");
        begun.push_back(t);
        return true;
    };
    director->mainLoop();
    dispatcher->dispatchTouch(TouchPhase::BEGAN, 1, Vec2());
    // Id 1 never ended, so the old gesture has to be closed first: "l:cancelled" comes before the
    // second "l:began", and the ENDED that follows belongs to the new gesture.
    dispatcher->dispatchTouch(TouchPhase::BEGAN, 1, Vec2(9, 9));
    dispatcher->dispatchTouch(TouchPhase::ENDED, 1, Vec2(9, 9));
    EXPECT_EQ(journal, (std::vector<std::string>{"l:began", "l:cancelled", "l:began", "l:ended"}));
    ASSERT_EQ(begun.size(), 2u);
    // The new gesture gets a Touch of its own, so state from the cancelled one cannot carry over.
    EXPECT_NE(begun[0], begun[1]);
}

TEST_F(EventsTest, StopPropagationEndsTheTouchPass)
{
    Node* back = addNode(scene, 0);
    Node* front = addNode(scene, 1);
    std::vector<std::pair<std::string, int>> seen;
    recorder(back, "back", false, false);
    allAtOnce(back, &seen);
    auto* stopper = recorder(front, "front", false, false);
    // Returns false and does not swallow, so only stopPropagation() can keep the touch from the
    // listeners behind. That covers both kinds: the one-by-one listener and the all-at-once
    // listener on `back`.
    stopper->onTouchBegan = [&](Touch*, Event* event) {
        journal.push_back("front:began");
        // While a listener is being called, the event's current target is the node that the
        // listener was registered on.
        EXPECT_EQ(event->getCurrentTarget(), front);
        event->stopPropagation();
        return false;
    };
    director->mainLoop();
    dispatcher->dispatchTouch(TouchPhase::BEGAN, 1, Vec2());
    EXPECT_EQ(journal, (std::vector<std::string>{"front:began"}));
    EXPECT_TRUE(seen.empty());
}

TEST_F(EventsTest, RemoveListenersForTargetRecursiveClearsTheSubtree)
{
    Node* parent = addNode(scene);
    Node* child = addNode(parent);
    Node* other = addNode(scene);
    recorder(parent, "parent", false, false);
    recorder(child, "child", false, false);
    recorder(other, "other", false, false);
    director->mainLoop();
    // The second argument extends the removal from the node itself to its descendants. `other` is
    // a sibling and must keep its listener.
    dispatcher->removeEventListenersForTarget(parent, true);
    dispatcher->dispatchTouch(TouchPhase::BEGAN, 1, Vec2());
    EXPECT_EQ(journal, (std::vector<std::string>{"other:began"}));
}

} // namespace

// A key held down while a scene starts (pressed in the frame the scene
// enters, or before) counts as held there: the new listener hears it pressed
// before the first update, once; keys released meanwhile, or heard already,
// are not pressed again.
TEST_F(EventsTest, KeysHeldWhenAListenerArrivesArePressedForItBeforeTheNextUpdate)
{
    std::vector<std::string> keys;
    // Registers a keyboard listener that logs "name:down:code" and "name:up:code". It works for a
    // node outside the scene as well, which the test needs for `level`.
    auto listen = [&](Node* node, const std::string& name) {
        auto* keyboard = EventListenerKeyboard::create();
        keyboard->onKeyPressed = [&keys, name](KeyCode code, Event*) {
            keys.push_back(name + ":down:" + std::to_string(static_cast<int>(code)));
        };
        keyboard->onKeyReleased = [&keys, name](KeyCode code, Event*) {
            keys.push_back(name + ":up:" + std::to_string(static_cast<int>(code)));
        };
        dispatcher->addEventListenerWithSceneGraphPriority(keyboard, node);
    };
    // No listener exists yet, so these presses can only be remembered by the dispatcher. X is
    // released again at once and must never be reported.
    dispatcher->dispatchKey(KeyCode::KEY_RIGHT_ARROW, true);
    dispatcher->dispatchKey(KeyCode::KEY_X, true);
    dispatcher->dispatchKey(KeyCode::KEY_X, false);
    // A node made before it enters the scene, as a level's layer is.
    Node* level = Node::create();
    level->retain();
    listen(level, "level");
    // The level's listener is registered, but its node is not running. The press is kept for later
    // instead of being delivered.
    dispatcher->dispatchKey(KeyCode::KEY_SPACE, true);
    director->mainLoop();
    EXPECT_TRUE(keys.empty()) << "nothing reaches a node that is not running";
    // The scene owns the node from here on, so the test can give up its own reference.
    scene->addChild(level);
    level->release();
    // A listener that hears a press itself is not caught up on it again.
    Node* hud = addNode(scene);
    listen(hud, "hud");
    // Both nodes run now and hear this press directly. Clearing `keys` afterwards leaves only what
    // the next main loop adds, so a repeated UP_ARROW would show up in the comparison.
    dispatcher->dispatchKey(KeyCode::KEY_UP_ARROW, true);
    keys.clear();
    director->mainLoop();
    // Each listener is caught up on the right arrow (27) and space (59), the two keys that were
    // down before it could hear them.
    EXPECT_EQ(keys, (std::vector<std::string>{"level:down:27", "level:down:59", "hud:down:27", "hud:down:59"}));
    keys.clear();
    // A second loop must add nothing: catching up happens once per listener, so only the two
    // releases are left in `keys`.
    director->mainLoop();
    dispatcher->dispatchKey(KeyCode::KEY_RIGHT_ARROW, false);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"hud:up:27", "level:up:27"}));
    // The right arrow has just been released and X went up long before, so these two are the only
    // keys still down.
    EXPECT_EQ(dispatcher->getHeldKeys(), (std::vector<KeyCode>{KeyCode::KEY_SPACE, KeyCode::KEY_UP_ARROW}));
}
