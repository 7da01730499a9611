/*
 * Checks the scene graph's nodes: their transforms, child order, drawing, removal and lifetime,
 * scheduling, lifecycle hooks, and how opacity and colour pass down. Tests that need enter, exit
 * or frames use a fixture with a running scene and step it with mainLoop(), which also drains the
 * autorelease pool; the transform and opacity tests need no scene and drain the pool themselves.
 * Probe nodes report drawing and hooks to a journal, count their updates and can count their
 * deaths. The last tests draw colour layers with a headless backend and read the pixels back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include <ostream>

#include "TestSupport.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Ref.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

using namespace stage;

// Tolerance for float results, since the sine and cosine of a quarter turn do not come out exactly
// as 1 and 0.
constexpr float EPS = 1e-3f;

// A node that writes its name into a shared journal when drawn and when its
// hooks run.
class Probe : public Node {
public:
    // `journal` and `deaths` may be null. If given, they must outlive the node, which writes to
    // them on exit, on cleanup and in its destructor.
    static Probe* create(const std::string& name, std::vector<std::string>* journal, int* deaths = nullptr)
    {
        auto* probe = new Probe();
        probe->init();
        probe->_label = name;
        probe->_journal = journal;
        probe->_deaths = deaths;
        probe->autorelease();
        return probe;
    }
    ~Probe() override
    {
        if (_deaths) ++*_deaths;
    }
    void draw(Renderer*, const AffineTransform&, uint32_t) override { note("draw"); }
    void onEnter() override
    {
        // The base hook runs first, so the entry is written once the node's own handling is done.
        Node::onEnter();
        note("enter");
    }
    void onExit() override
    {
        Node::onExit();
        note("exit");
    }
    void cleanup() override
    {
        Node::cleanup();
        note("cleanup");
    }
    // Counted and not put in the journal, as tests compare it with the number of frames run.
    void update(float) override { ++updates; }
    int updates = 0;

private:
    void note(const char* what)
    {
        if (_journal) _journal->push_back(_label + ":" + what);
    }
    std::string _label;
    std::vector<std::string>* _journal = nullptr;
    int* _deaths = nullptr;
};

class NodeTest : public engine_test::RunningSceneTest {
protected:
    std::vector<std::string> journal;
};

struct TransformCase {
    // Also used as the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    Vec2 position;
    Vec2 anchor;
    Size size;
    float scaleX;
    float scaleY;
    float rotation;
    bool ignoreAnchor;
    // Where two local points land in the parent, and the bounding box.
    Vec2 localA, parentA;
    Vec2 localB, parentB;
    Rect box;
};

// The case's name in failure messages, not its bytes.
void PrintTo(const TransformCase& c, std::ostream* out)
{
    *out << c.name;
}

class NodeTransformTest : public ::testing::TestWithParam<TransformCase> {};

TEST_P(NodeTransformTest, LocalPointsLandWhereTheTransformSaysAndComeBack)
{
    const TransformCase& c = GetParam();
    // The node has no parent, so its world space is the space the expected points are given in.
    Node* node = Node::create();
    node->setContentSize(c.size);
    node->setAnchorPoint(c.anchor);
    node->setPosition(c.position);
    node->setScale(c.scaleX, c.scaleY);
    node->setRotation(c.rotation);
    node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);

    const Vec2 a = node->convertToWorldSpace(c.localA);
    const Vec2 b = node->convertToWorldSpace(c.localB);
    EXPECT_NEAR(a.x, c.parentA.x, EPS);
    EXPECT_NEAR(a.y, c.parentA.y, EPS);
    EXPECT_NEAR(b.x, c.parentB.x, EPS);
    EXPECT_NEAR(b.y, c.parentB.y, EPS);

    // The way back is checked with the second point, which must return to the local point it came
    // from.
    const Vec2 back = node->convertToNodeSpace(c.parentB);
    EXPECT_NEAR(back.x, c.localB.x, EPS);
    EXPECT_NEAR(back.y, c.localB.y, EPS);

    const Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.origin.x, c.box.origin.x, EPS);
    EXPECT_NEAR(box.origin.y, c.box.origin.y, EPS);
    EXPECT_NEAR(box.size.width, c.box.size.width, EPS);
    EXPECT_NEAR(box.size.height, c.box.size.height, EPS);
    // No director runs frames in this fixture, so the autoreleased node is freed by hand.
    AutoreleasePool::getInstance()->clear();
}

// The offset from the anchor is scaled first, then turned, then moved to the position. In
// "mirroredAndTurned" the anchor is at local (20, 10), so (0, 10) is (-20, 0) from it; mirroring
// gives (20, 0) and a clockwise quarter turn (0, -20). In "ignoresAnchorScaled" the unscaled
// corner at (10, 20) puts the pivot at (60, 45); doubling about it moves the corner to 60 - 100 =
// -40 and 45 - 50 = -5.
INSTANTIATE_TEST_SUITE_P(
    Cases, NodeTransformTest,
    ::testing::Values(
        // The anchor sits at the position; local (0, 0) is the bottom-left corner.
        TransformCase{"centreAnchor", {100, 50}, {0.5f, 0.5f}, {40, 20}, 1, 1, 0, false,
                      {0, 0}, {80, 40}, {40, 20}, {120, 60}, {80, 40, 40, 20}},
        TransformCase{"bottomLeftAnchor", {100, 50}, {0, 0}, {40, 20}, 1, 1, 0, false,
                      {0, 0}, {100, 50}, {40, 20}, {140, 70}, {100, 50, 40, 20}},
        TransformCase{"feetAnchor", {100, 50}, {0.5f, 0}, {40, 20}, 1, 1, 0, false,
                      {20, 0}, {100, 50}, {0, 20}, {80, 70}, {80, 50, 40, 20}},
        TransformCase{"scaledAboutTheAnchor", {100, 50}, {0.5f, 0.5f}, {40, 20}, 2, 2, 0, false,
                      {0, 0}, {60, 30}, {20, 10}, {100, 50}, {60, 30, 80, 40}},
        TransformCase{"stretchedVertically", {0, 0}, {0, 0}, {10, 10}, 1, 1.25f, 0, false,
                      {10, 10}, {10, 12.5f}, {0, 10}, {0, 12.5f}, {0, 0, 10, 12.5f}},
        // Clockwise: the right-hand edge turns to face down.
        TransformCase{"quarterTurnClockwise", {100, 50}, {0.5f, 0.5f}, {40, 20}, 1, 1, 90, false,
                      {40, 10}, {100, 30}, {20, 20}, {110, 50}, {90, 30, 20, 40}},
        TransformCase{"halfTurn", {100, 50}, {0.5f, 0.5f}, {40, 20}, 1, 1, 180, false,
                      {0, 0}, {120, 60}, {40, 20}, {80, 40}, {80, 40, 40, 20}},
        TransformCase{"spikeTurnedBack", {0, 0}, {0, 0}, {32, 16}, 1, 1, -90, false,
                      {32, 0}, {0, 32}, {0, 16}, {-16, 0}, {-16, 0, 16, 32}},
        // A negative x scale mirrors about the anchor; the box stays the same.
        TransformCase{"mirrored", {100, 50}, {0.5f, 0.5f}, {40, 20}, -1, 1, 0, false,
                      {0, 0}, {120, 40}, {40, 20}, {80, 60}, {80, 40, 40, 20}},
        TransformCase{"mirroredFeet", {100, 50}, {0.5f, 0}, {40, 20}, -2, 2, 0, false,
                      {0, 0}, {140, 50}, {40, 0}, {60, 50}, {60, 50, 80, 40}},
        TransformCase{"mirroredAndTurned", {0, 0}, {0.5f, 0.5f}, {40, 20}, -1, 1, 90, false,
                      {0, 10}, {0, -20}, {20, 20}, {10, 0}, {-10, -20, 20, 40}},
        // Layers and scenes: the unturned bottom-left corner sits at the
        // position and the anchor is only the pivot.
        TransformCase{"ignoresAnchor", {10, 20}, {0.5f, 0.5f}, {100, 50}, 1, 1, 0, true,
                      {0, 0}, {10, 20}, {100, 50}, {110, 70}, {10, 20, 100, 50}},
        TransformCase{"ignoresAnchorScaled", {10, 20}, {0.5f, 0.5f}, {100, 50}, 2, 2, 0, true,
                      {50, 25}, {60, 45}, {0, 0}, {-40, -5}, {-40, -5, 200, 100}}),
    [](const ::testing::TestParamInfo<TransformCase>& param) { return std::string(param.param.name); });

// The child's own scale and position apply first and the parent's turn and position after them;
// the way back undoes them in the opposite order.
TEST(NodeTransform, ChildPointsGoThroughEveryAncestor)
{
    Node* parent = Node::create();
    parent->setPosition(100, 100);
    parent->setRotation(90);
    Node* child = Node::create();
    child->setPosition(10, 0);
    child->setScale(2);
    child->setContentSize(Size(4, 4));
    parent->addChild(child);

    const Vec2 world = child->convertToWorldSpace(Vec2(1, 0));
    // (1, 0) scaled to (2, 0), moved to (12, 0), turned clockwise to (0, -12).
    EXPECT_NEAR(world.x, 100.f, EPS);
    // The parent sits at 100, so the -12 from the turn ends at 88.
    EXPECT_NEAR(world.y, 88.f, EPS);
    const Vec2 local = child->convertToNodeSpace(world);
    EXPECT_NEAR(local.x, 1.f, EPS);
    EXPECT_NEAR(local.y, 0.f, EPS);

    // The AR forms measure from the anchor, here the centre of the child.
    child->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // Changing the anchor shifts the content but not the position. The anchor stays at (10, 0) in
    // the parent, which the turn takes to (0, -10), so y is 90.
    const Vec2 anchorWorld = child->convertToWorldSpaceAR(Vec2::ZERO);
    EXPECT_NEAR(anchorWorld.x, 100.f, EPS);
    EXPECT_NEAR(anchorWorld.y, 90.f, EPS);
    const Vec2 ar = child->convertToNodeSpaceAR(anchorWorld);
    EXPECT_NEAR(ar.x, 0.f, EPS);
    EXPECT_NEAR(ar.y, 0.f, EPS);
    AutoreleasePool::getInstance()->clear();
}

TEST_F(NodeTest, EqualLocalZKeepsArrivalOrderAndReorderGoesToTheEndOfItsBand)
{
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    parent->addChild(a, 1);
    parent->addChild(b, 0);
    parent->addChild(c, 1);
    parent->addChild(d, 0);
    // Reads the children with no frame run in between, so the list has to be in order as soon as a
    // child is added or moved.
    auto order = [&] {
        std::vector<Node*> out;
        for (Node* n : parent->getChildren()) out.push_back(n);
        return out;
    };
    // The band at 0 comes first with b before d, then the band at 1 with a before c, as they were
    // added.
    EXPECT_EQ(order(), (std::vector<Node*>{b, d, a, c}));
    // The z stays 0, yet b moves behind d, because reordering counts as arriving again.
    parent->reorderChild(b, 0);
    EXPECT_EQ(order(), (std::vector<Node*>{d, b, a, c}));
    // From the band at 1 to a new one at -1, ahead of the band at 0.
    a->setLocalZOrder(-1);
    EXPECT_EQ(order(), (std::vector<Node*>{a, d, b, c}));
    EXPECT_EQ(a->getLocalZOrder(), -1);
}

TEST_F(NodeTest, NegativeZChildrenDrawBeforeTheParentAndHiddenSubtreesAreSkipped)
{
    Probe* parent = Probe::create("parent", &journal);
    Probe* badge = Probe::create("badge", &journal);
    Probe* front = Probe::create("front", &journal);
    Probe* hidden = Probe::create("hidden", &journal);
    Probe* underHidden = Probe::create("underHidden", &journal);
    scene->addChild(parent);
    parent->addChild(front, 1);
    parent->addChild(badge, -1);
    parent->addChild(hidden, 2);
    // This node's own flag stays visible, so its absence from the drawing must come from the
    // hidden parent.
    hidden->addChild(underHidden);
    hidden->setVisible(false);
    // Entering the running scene has already written to the journal, and just the drawing is
    // wanted below.
    journal.clear();

    director->mainLoop();
    EXPECT_EQ(journal, (std::vector<std::string>{"badge:draw", "parent:draw", "front:draw"}));
    // Visit order numbers follow the drawing and decide touch priority.
    EXPECT_LT(badge->getVisitOrder(), parent->getVisitOrder());
    EXPECT_LT(parent->getVisitOrder(), front->getVisitOrder());
}

TEST_F(NodeTest, RemovingTwiceOrWithoutAParentIsHarmless)
{
    int deaths = 0;
    Probe* child = Probe::create("child", &journal, &deaths);
    // The tag gives removeChildByTag() below something to look for.
    child->setTag(7);
    scene->addChild(child);
    journal.clear();

    child->removeFromParent();
    // The game may queue the same object twice; the second removal does nothing.
    child->removeFromParent();
    // The child no longer belongs to the scene, and neither of these calls may run its hooks a
    // second time.
    scene->removeChild(child);
    scene->removeChildByTag(7);
    // One exit and one cleanup in spite of four removals, with the exit first.
    EXPECT_EQ(journal, (std::vector<std::string>{"child:exit", "child:cleanup"}));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // Still alive for the rest of the frame, gone at the drain.
    EXPECT_EQ(deaths, 0);
    // The frame drains the pool and drops the last reference.
    director->mainLoop();
    EXPECT_EQ(deaths, 1);

    Node* orphan = Node::create();
    orphan->removeFromParent();
    EXPECT_EQ(orphan->getParent(), nullptr);
}

TEST_F(NodeTest, AddingANodeThatHasAParentOrUnderItselfIsRefused)
{
    Node* a = Node::create();
    Node* b = Node::create();
    Node* other = Node::create();
    a->addChild(b);
    // The refused call must leave both sides alone: b keeps its parent and `other` stays empty.
    other->addChild(b);
    EXPECT_EQ(b->getParent(), a);
    EXPECT_EQ(other->getChildrenCount(), 0u);
    // This would close a loop, as a is already the parent of b, and walks up or down the tree
    // would then not end.
    b->addChild(a);
    EXPECT_EQ(a->getParent(), nullptr);
    a->addChild(a);
    // The one child is still b.
    EXPECT_EQ(a->getChildrenCount(), 1u);
}

TEST_F(NodeTest, ChildrenFindByTagAndNameAndKnowTheirScene)
{
    Node* holder = Node::create();
    Node* tagged = Node::create();
    tagged->setName("badge");
    // The arguments after the child are its z and its tag.
    holder->addChild(tagged, 0, 42);
    EXPECT_EQ(holder->getChildByTag(42), tagged);
    EXPECT_EQ(holder->getChildByTag(Node::INVALID_TAG), nullptr);
    EXPECT_EQ(holder->getChildByName("badge"), tagged);
    // The holder is not in a scene yet. Once it is added, the tagged node finds the scene through
    // its parent.
    EXPECT_EQ(tagged->getScene(), nullptr);
    scene->addChild(holder);
    EXPECT_EQ(tagged->getScene(), scene);
}

TEST_F(NodeTest, ActionsAndSchedulesWaitUntilTheNodeEntersAndPauseAgainOnExit)
{
    Probe* node = Probe::create("node", &journal);
    int ticks = 0;
    // The update, the named schedule and the action are set up before the node has entered, so
    // they start out paused.
    node->scheduleUpdate();
    node->schedule([&](float) { ++ticks; }, "tick");
    node->runAction(MoveBy::create(1.f, Vec2(60, 0)));
    director->mainLoop();
    EXPECT_EQ(node->updates, 0);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(node->getPositionX(), 0.f);

    scene->addChild(node);
    director->mainLoop();
    EXPECT_EQ(node->updates, 1);
    EXPECT_EQ(ticks, 1);
    director->mainLoop();
    // Checked after the second frame, since the first one after entering need not move the node.
    EXPECT_GT(node->getPositionX(), 0.f);

    // Out of the scene without cleanup: everything is kept but stands still.
    node->retain();
    // False skips the cleanup, which would drop the schedules and the action. The retain() above
    // keeps the node alive without a parent while the frame below drains the pool.
    node->removeFromParentAndCleanup(false);
    // Taken after the removal, so a later change would mean the action ran outside the scene.
    const float x = node->getPositionX();
    director->mainLoop();
    // Still the two frames run while the node was in the scene.
    EXPECT_EQ(node->updates, 2);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(node->getPositionX(), x);
    EXPECT_TRUE(node->isScheduled("tick"));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);

    scene->addChild(node);
    // Released after it has been added again, when the scene holds its own reference.
    node->release();
    director->mainLoop();
    // One more than before: the frame spent outside the scene is not made up for.
    EXPECT_EQ(node->updates, 3);
    EXPECT_EQ(ticks, 3);
    // The action goes on from where it stood.
    EXPECT_GT(node->getPositionX(), x);
}

TEST_F(NodeTest, PauseStopsOnlyTheNodeItselfAndSurvivesReentering)
{
    Probe* parent = Probe::create("parent", &journal);
    Probe* child = Probe::create("child", &journal);
    parent->addChild(child);
    scene->addChild(parent);
    parent->scheduleUpdate();
    child->scheduleUpdate();
    // Affects the parent alone; the child's update goes on in the frame below.
    parent->pause();
    director->mainLoop();
    EXPECT_EQ(parent->updates, 0);
    EXPECT_EQ(child->updates, 1);

    // Re-entering the scene does not lift a pause the game asked for.
    parent->retain();
    // Leaving without cleanup keeps the schedules, so the pause is the one thing that can hold
    // back the update after the return.
    parent->removeFromParentAndCleanup(false);
    scene->addChild(parent);
    parent->release();
    director->mainLoop();
    EXPECT_EQ(parent->updates, 0);
    EXPECT_TRUE(parent->isPaused());

    parent->resume();
    director->mainLoop();
    EXPECT_EQ(parent->updates, 1);
    // The child was back in the scene before the next frame, so it counted the three frames of
    // this test.
    EXPECT_EQ(child->updates, 3);
}

TEST_F(NodeTest, CleanupStopsActionsSchedulesAndListenersOfTheWholeSubtree)
{
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    child->runAction(MoveBy::create(1.f, Vec2(10, 0)));
    // No frame runs in this test, so the callback does not fire and the schedule is still pending
    // at the removal.
    child->schedule([](float) {}, 1.f, "slow");
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, child);
    // Without this, the check below that it is unregistered could pass for a listener that had not
    // been added at all.
    ASSERT_TRUE(listener->isRegistered());

    // Cleanup is on by default and must reach the child, which holds the action, the schedule and
    // the listener. The nodes can still be read below, as the pool has not been drained.
    parent->removeFromParent();
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(child->isScheduled("slow"));
    EXPECT_FALSE(listener->isRegistered());
    EXPECT_FALSE(child->isRunning());
}

TEST_F(NodeTest, AChildAddedToARunningParentGetsBothEnterHooks)
{
    struct Hooks : Node {
        // Must be set before the node is added, because adding it to a running scene calls the
        // hooks at once.
        std::vector<std::string>* out = nullptr;
        void onEnter() override { Node::onEnter(); out->push_back("enter"); }
        void onEnterTransitionDidFinish() override
        {
            Node::onEnterTransitionDidFinish();
            out->push_back("finished");
        }
        void onExitTransitionDidStart() override
        {
            Node::onExitTransitionDidStart();
            out->push_back("exitStarts");
        }
        void onExit() override { Node::onExit(); out->push_back("exit"); }
    };
    auto* hooks = new Hooks();
    hooks->out = &journal;
    hooks->autorelease();
    scene->addChild(hooks);
    EXPECT_TRUE(hooks->isRunning());
    hooks->removeFromParent();
    // The scene is not in a transition, so "finished" follows entering directly, and leaving
    // starts with the matching transition hook.
    EXPECT_EQ(journal, (std::vector<std::string>{"enter", "finished", "exitStarts", "exit"}));
}

TEST(NodeOpacity, OpacityAndColourCascadeOnlyWhenTheParentSaysSo)
{
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    parent->setColor(Color3B(255, 0, 0));
    child->setOpacity(255);
    // The parent's values are set but not passed down yet, so the child shows its own.
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    // Turning the cascade on reaches existing children at once. The child's 255 is scaled by the
    // parent's 128, which gives 255 * 128 / 255 = 128; white takes on the parent's red in the same
    // way.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 0));
    child->setOpacity(0);
    // Zero scaled by any parent value stays zero.
    EXPECT_EQ(child->getDisplayedOpacity(), 0);
    AutoreleasePool::getInstance()->clear();
}

// Draws with its own renderer into a 64 x 64 picture, without a running scene. The director is
// shared, so it is reset before and after a test.
class LayerColorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Director::getInstance()->reset();
        backend = createHeadlessBackend(64, 64);
        ASSERT_NE(backend, nullptr);
        renderer.setBackend(backend.get());
        // 640 design points onto 64 pixels.
        renderer.setViewport(0.1f, 0.1f, 64.f);
    }
    void TearDown() override { Director::getInstance()->reset(); }

    // RGBA of a frame pixel (origin top left) after drawing `node`.
    std::vector<uint8_t> pixelAfterDrawing(Node* node, int x, int y)
    {
        // Visiting queues the drawing commands, and render() then draws them on a black
        // background.
        node->visit(&renderer, AffineTransform::IDENTITY, 0);
        renderer.render(Color4B::BLACK);
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(backend->readPixels(rgba, w, h));
        // Four bytes to a pixel, row by row: for x = 50 and y = 32 in a width of 64 this is (32 *
        // 64 + 50) * 4 = 8392. Alpha is left out of the result.
        const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x) * 4;
        return {rgba[at], rgba[at + 1], rgba[at + 2]};
    }

    // Declared before the renderer, which holds a raw pointer to it. Members are destroyed in
    // reverse order, so the renderer goes first.
    std::unique_ptr<RenderBackend> backend;
    Renderer renderer;
};

TEST_F(LayerColorTest, FillsItsRectangleWithItsColourAndOpacity)
{
    // 320 points are 32 pixels, so the left half is filled: x = 10 is inside and x = 50 outside.
    LayerColor* layer = LayerColor::create(Color4B(0, 255, 0, 255), 320, 640);
    EXPECT_EQ(layer->getContentSize(), Size(320, 640));
    EXPECT_EQ(pixelAfterDrawing(layer, 10, 32), (std::vector<uint8_t>{0, 255, 0}));
    EXPECT_EQ(pixelAfterDrawing(layer, 50, 32), (std::vector<uint8_t>{0, 0, 0}));

    // Now the full 64 pixels wide, so the same spot at x = 50 is covered.
    layer->changeWidth(640);
    layer->setColor(Color3B(0, 0, 255));
    EXPECT_EQ(pixelAfterDrawing(layer, 50, 32), (std::vector<uint8_t>{0, 0, 255}));

    layer->setOpacity(128);
    const std::vector<uint8_t> half = pixelAfterDrawing(layer, 50, 32);
    // 255 at an opacity of 128 over black gives about 128; the margin of 2 allows for rounding.
    EXPECT_NEAR(half[2], 128, 2);
    AutoreleasePool::getInstance()->clear();
}

TEST_F(LayerColorTest, PlainColourLayerIsWindowSizedAndTransparent)
{
    LayerColor* layer = LayerColor::create();
    EXPECT_EQ(layer->getContentSize(), Director::getInstance()->getWinSize());
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    layer->visit(&renderer, AffineTransform::IDENTITY, 0);
    // A layer with nothing to show queues no command instead of drawing an invisible rectangle.
    EXPECT_EQ(renderer.getQueuedCommandCount(), 0u);
    renderer.render(Color4B::BLACK);

    LayerColor* red = LayerColor::create(Color4B(255, 0, 0, 255));
    EXPECT_EQ(red->getContentSize(), Director::getInstance()->getWinSize());
    // The pixel in the top right corner shows that the layer reaches the edge of the picture.
    EXPECT_EQ(pixelAfterDrawing(red, 63, 0), (std::vector<uint8_t>{255, 0, 0}));
    AutoreleasePool::getInstance()->clear();
}

} // namespace
