/*
 * Steps the director by hand, one mainLoop() per frame, and checks on which frame scenes change,
 * which hooks they hear and what is drawn. Scene requests are only noted when made and take effect
 * after that frame's update, so a transition of 0.5 s needs one frame to be swapped in and 30 more
 * to finish. Journal scenes write their hooks into one shared list, which makes the order across
 * scenes comparable. The director is a singleton, so the fixtures reset it before and after every
 * test. Scenes are autoreleased, so a test retains those it reads after the director has dropped
 * them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <ostream>

#include "engine/core/Ref.h"
#include "engine/core/Scheduler.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/View.h"
#include "engine/render/RenderBackend.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transitions.h"

namespace {

using namespace stage;

// A scene that notes its hooks in a shared journal.
class JournalScene : public Scene {
public:
    // The scene is handed out autoreleased: unless the director, a transition or the test holds
    // it, it dies when the pool drains. The journal is borrowed and must outlive the scene.
    static JournalScene* create(const std::string& name, std::vector<std::string>* journal)
    {
        auto* scene = new JournalScene();
        scene->init();
        scene->_label = name;
        scene->_journal = journal;
        scene->autorelease();
        return scene;
    }
    // Like the other hooks here, it calls the base first and notes afterwards, so an entry means
    // that the base part of the hook is done.
    void onEnter() override
    {
        Scene::onEnter();
        note("enter");
    }
    void onEnterTransitionDidFinish() override
    {
        Scene::onEnterTransitionDidFinish();
        note("finished");
    }
    void onExitTransitionDidStart() override
    {
        Scene::onExitTransitionDidStart();
        note("exitStarts");
    }
    void onExit() override
    {
        Scene::onExit();
        note("exit");
    }
    void cleanup() override
    {
        Scene::cleanup();
        note("cleanup");
    }

private:
    void note(const char* what)
    {
        // The pointer is null until create() has set it; a hook that runs earlier is simply not
        // noted.
        if (_journal) _journal->push_back(_label + ":" + what);
    }
    std::string _label;
    std::vector<std::string>* _journal = nullptr;
};

class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        director = Director::getInstance();
        director->reset();
    }
    // Runs while the fixture's members still exist, so hooks set off by this reset can still write
    // to the journal.
    void TearDown() override { director->reset(); }

    // Runs frames until `done` holds, at most `limit`; gives the count run.
    int runUntil(const std::function<bool()>& done, int limit)
    {
        int frames = 0;
        // The condition is tested before each frame, so the result is 0 if it already holds. A
        // result equal to the limit can mean that it was never met, which is why callers compare
        // the count.
        while (!done() && frames < limit) {
            director->mainLoop();
            ++frames;
        }
        return frames;
    }

    Director* director = nullptr;
    std::vector<std::string> journal;
};

TEST_F(DirectorTest, ReplaceTakesEffectAfterTheUpdateAndTheOldSceneExitsFirst)
{
    JournalScene* a = JournalScene::create("a", &journal);
    director->runWithScene(a);
    // Even the first scene waits for a frame: runWithScene() only records the request.
    EXPECT_EQ(director->getRunningScene(), nullptr);
    director->mainLoop();
    EXPECT_EQ(director->getRunningScene(), a);
    // Made after the frame: an unclaimed scene dies at the frame's drain.
    JournalScene* b = JournalScene::create("b", &journal);

    Scene* seenInUpdate = nullptr;
    Scene* seenInLaterTimer = nullptr;
    // With a delay of 0 the timer fires in the next frame's update, which is where game code
    // usually asks for a new scene.
    a->scheduleOnce(
        [&](float) {
            director->replaceScene(b);
            seenInUpdate = director->getRunningScene();
        },
        0.f, "swap");
    // A timer that runs after the one asking for the swap, in the same pass.
    a->scheduleOnce([&](float) { seenInLaterTimer = director->getRunningScene(); }, 0.f, "later");
    journal.clear();
    director->mainLoop();
    EXPECT_EQ(seenInUpdate, a);
    EXPECT_EQ(seenInLaterTimer, a);
    EXPECT_EQ(director->getRunningScene(), b);
    // The old scene goes through its whole exit, cleanup included, before the new one enters.
    // Without a transition, "finished" follows "enter" at once.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:exitStarts", "a:exit", "a:cleanup", "b:enter", "b:finished"}));
    // Replacing swaps the top of the scene stack instead of adding to it.
    EXPECT_EQ(director->getSceneCount(), 1u);
}

TEST_F(DirectorTest, PushKeepsTheCoveredSceneAndPopBringsItBack)
{
    JournalScene* game = JournalScene::create("game", &journal);
    director->runWithScene(game);
    director->mainLoop();
    int ticks = 0;
    // This timer shows when the game scene is stepped: the counter goes up once for each frame in
    // which it runs.
    game->schedule([&](float) { ++ticks; }, "tick");
    director->mainLoop();
    EXPECT_EQ(ticks, 1);

    journal.clear();
    JournalScene* shop = JournalScene::create("shop", &journal);
    director->pushScene(shop);
    director->mainLoop();
    EXPECT_EQ(director->getRunningScene(), shop);
    EXPECT_EQ(director->getSceneCount(), 2u);
    // Covered, not cleaned up: its timer stays, paused.
    EXPECT_EQ(journal, (std::vector<std::string>{"game:exitStarts", "game:exit", "shop:enter", "shop:finished"}));
    EXPECT_TRUE(game->isScheduled("tick"));
    // The push frame still stepped the game before the swap; then it stands still.
    EXPECT_EQ(ticks, 2);
    director->mainLoop();
    EXPECT_EQ(ticks, 2);

    journal.clear();
    director->popScene();
    director->mainLoop();
    EXPECT_EQ(director->getRunningScene(), game);
    // The popped scene is cleaned up, as it will not return. The game scene only enters again,
    // with the timer it had before.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"shop:exitStarts", "shop:exit", "shop:cleanup", "game:enter", "game:finished"}));
    director->mainLoop();
    // The pop frame stepped the shop and swapped afterwards, so it added no tick. The frame after
    // it brings the third.
    EXPECT_EQ(ticks, 3);
}

TEST_F(DirectorTest, SizesFollowTheViewWithTheFixedWidthPolicy)
{
    // With no view set, the director falls back to a square of 640 by 640.
    EXPECT_EQ(director->getWinSize(), Size(640, 640));
    EXPECT_EQ(director->getVisibleOrigin(), Vec2::ZERO);

    struct Frame {
        float width, height, expectedHeight;
    };
    // The width stays 640 and the height follows the window's shape: 640 * 720 / 1280 = 360, while
    // 640 x 480 and 1024 x 768 both give 480. The scales are 2, 1 and 1.6.
    for (const Frame& f : {Frame{1280, 720, 360}, Frame{640, 480, 480}, Frame{1024, 768, 480}}) {
        View view(createHeadlessBackend(static_cast<int>(f.width), static_cast<int>(f.height)),
                  Size(f.width, f.height), 160, 2048);
        view.setDesignResolutionSize(640, 640, ResolutionPolicy::FIXED_WIDTH);
        director->setView(&view);
        EXPECT_EQ(director->getWinSize(), Size(640, f.expectedHeight));
        EXPECT_EQ(director->getVisibleSize(), Size(640, f.expectedHeight));
        EXPECT_FLOAT_EQ(view.getScaleX(), f.width / 640.f);
        // Pixels (origin top left) and design points (origin bottom left).
        const Vec2 p = view.pixelToDesign(Vec2(0, f.height));
        EXPECT_NEAR(p.x, 0.f, 1e-3f);
        EXPECT_NEAR(p.y, 0.f, 1e-3f);
        const Vec2 back = view.designToPixel(Vec2(320, f.expectedHeight));
        EXPECT_NEAR(back.x, f.width / 2, 1e-3f);
        EXPECT_NEAR(back.y, 0.f, 1e-3f);
        // The view is local to this round of the loop, so the director has to let go of it before
        // it is destroyed.
        director->setView(nullptr);
    }
}

TEST_F(DirectorTest, PausedDirectorDrawsButDoesNotStepAndResumesWithAZeroStep)
{
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    director->mainLoop();
    std::vector<float> steps;
    scene->schedule([&](float dt) { steps.push_back(dt); }, "steps");
    director->mainLoop();
    director->pause();
    director->mainLoop();
    director->mainLoop();
    EXPECT_EQ(steps.size(), 1u);
    // One frame to enter the scene, one step and two paused frames: paused frames are counted
    // although no timer runs.
    EXPECT_EQ(director->getTotalFrames(), 4u);
    director->resume();
    director->mainLoop();
    director->mainLoop();
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_FLOAT_EQ(steps[0], 1.f / 60.f);
    // The first step after resuming is 0, so timers do not jump by the time spent paused. Normal
    // steps return with the next frame.
    EXPECT_EQ(steps[1], 0.f);
    EXPECT_FLOAT_EQ(steps[2], 1.f / 60.f);

    // Stopped: no frame at all.
    director->stopAnimation();
    director->mainLoop();
    // Two frames since resuming make 6; the stopped call adds none, unlike a paused one.
    EXPECT_EQ(director->getTotalFrames(), 6u);
    EXPECT_EQ(steps.size(), 3u);
    director->startAnimation();
    director->mainLoop();
    EXPECT_EQ(director->getTotalFrames(), 7u);
}

TEST_F(DirectorTest, ResetLeavesAFreshDirector)
{
    int deaths = 0;
    // Counts its own destruction. The pointer has to be set before the scene can die, since the
    // destructor writes through it unconditionally.
    struct Mortal : Scene {
        int* deaths = nullptr;
        ~Mortal() override { ++*deaths; }
    };
    auto* first = new Mortal();
    first->init();
    first->deaths = &deaths;
    first->autorelease();
    director->runWithScene(first);
    director->mainLoop();
    // From here on the test leaves something behind in as many places as it can: a covered scene,
    // a replacement not yet carried out, a timer, a queued function, a pause, a changed scale and
    // a request to end.
    director->pushScene(Scene::create());
    director->mainLoop();
    director->replaceScene(Scene::create());
    int calls = 0;
    first->schedule([&](float) { ++calls; }, "t");
    director->getScheduler()->performFunctionInMainThread([&] { ++calls; });
    director->pause();
    director->setContentScaleFactor(2.f);
    director->end();

    director->reset();
    // The first scene lies under the pushed one, so reset has to release the whole stack and not
    // just the running scene. Exactly 1 also rules out a second destruction.
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_EQ(director->getSceneCount(), 0u);
    EXPECT_EQ(director->getTotalFrames(), 0u);
    EXPECT_FALSE(director->isPaused());
    EXPECT_FALSE(director->isEnded());
    EXPECT_TRUE(director->isAnimating());
    EXPECT_EQ(director->getContentScaleFactor(), 1.f);
    EXPECT_EQ(AutoreleasePool::getInstance()->getObjectCount(), 0u);
    // One more frame shows that the timer and the queued function are really gone, not merely
    // waiting.
    director->mainLoop();
    EXPECT_EQ(calls, 0);
}

TEST_F(DirectorTest, FadeRunsAsTheTransitionUntilItsLastFrameWithTouchesOff)
{
    // 64 x 64 pixels onto the 640 x 640 design window.
    View view(createHeadlessBackend(64, 64), Size(64, 64), 160, 2048);
    view.setDesignResolutionSize(640, 640, ResolutionPolicy::FIXED_WIDTH);
    director->setView(&view);
    auto centre = [&] {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(view.getBackend()->readPixels(rgba, w, h));
        // Four bytes per pixel, row by row: in the 64-pixel-wide window, pixel (32, 32) starts at
        // (32 * 64 + 32) * 4 = 8320. Alpha is left out of the result.
        const std::size_t at = (32u * static_cast<std::size_t>(w) + 32u) * 4u;
        return std::vector<int>{rgba[at], rgba[at + 1], rgba[at + 2]};
    };

    JournalScene* a = JournalScene::create("a", &journal);
    a->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
    director->runWithScene(a);
    director->mainLoop();
    EXPECT_EQ(centre(), (std::vector<int>{255, 0, 0}));

    JournalScene* b = JournalScene::create("b", &journal);
    b->addChild(LayerColor::create(Color4B(0, 255, 0, 255)));

    TransitionFade* fade = TransitionFade::create(0.5f, b);
    ASSERT_NE(fade, nullptr);
    // Read after it has handed over, when the director no longer holds it.
    fade->retain();
    journal.clear();
    director->replaceScene(fade);
    director->mainLoop();
    // While it runs, the transition is itself the running scene; the incoming scene takes that
    // place only at the end.
    EXPECT_EQ(director->getRunningScene(), fade);
    EXPECT_FALSE(director->getEventDispatcher()->isEnabled());
    // The outgoing scene hears the transition start but stays up for now.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:exitStarts", "b:enter"}));
    EXPECT_EQ(centre(), (std::vector<int>{255, 0, 0}));

    // At the half the window is all colour; the incoming scene shows after.
    for (int i = 0; i < 15; ++i) director->mainLoop();
    EXPECT_EQ(centre(), (std::vector<int>{0, 0, 0}));
    for (int i = 0; i < 14; ++i) director->mainLoop();
    EXPECT_EQ(director->getRunningScene(), fade);
    EXPECT_FALSE(fade->isFinished());
    const std::vector<int> almost = centre();
    EXPECT_EQ(almost[0], 0);
    // 29 of 30 steps are done, 14 of the 15 in the second half. If the black thins evenly, green
    // is near 255 * 14 / 15 = 238, which is why the bounds are 200 and 255.
    EXPECT_GT(almost[1], 200);
    EXPECT_LT(almost[1], 255);

    // Frame 0.5 s x 60 after the swap: the incoming scene runs, as it was.
    director->mainLoop();
    EXPECT_TRUE(fade->isFinished());
    EXPECT_EQ(director->getRunningScene(), b);
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
    EXPECT_EQ(centre(), (std::vector<int>{0, 255, 0}));
    // The old scene is exited and cleaned up before the new one hears that the transition is over.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:exitStarts", "b:enter", "a:exit", "a:cleanup", "b:finished"}));
    EXPECT_EQ(director->getSceneCount(), 1u);
    fade->release();
}

TEST_F(DirectorTest, WhiteFadeFlashesWhiteAtTheHalf)
{
    View view(createHeadlessBackend(64, 64), Size(64, 64), 160, 2048);
    view.setDesignResolutionSize(640, 640, ResolutionPolicy::FIXED_WIDTH);
    director->setView(&view);
    director->runWithScene(Scene::create());
    director->mainLoop();
    director->replaceScene(TransitionFade::create(1.f, Scene::create(), Color3B::WHITE));
    // One frame swaps the fade in and 30 more cover half of its 60 steps.
    for (int i = 0; i < 31; ++i) director->mainLoop();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(view.getBackend()->readPixels(rgba, w, h));
    // The first pixel is enough, since at the half the whole window has the fade's colour.
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[1], 255);
    EXPECT_EQ(rgba[2], 255);
}

TEST_F(DirectorTest, ATransitionReplacedMidwayLeavesNeitherSceneEntered)
{
    // The replaced scenes are read after the director has let them go.
    JournalScene* a = JournalScene::create("a", &journal);
    a->retain();
    director->runWithScene(a);
    director->mainLoop();
    JournalScene* b = JournalScene::create("b", &journal);
    b->retain();
    director->replaceScene(TransitionSlideInL::create(1.f, b));
    // The swap frame and 9 of the 60 steps, so the slide is far from done and the incoming scene
    // is still off its place.
    for (int i = 0; i < 10; ++i) director->mainLoop();
    journal.clear();
    JournalScene* c = JournalScene::create("c", &journal);
    director->replaceScene(c);
    director->mainLoop();
    EXPECT_EQ(director->getRunningScene(), c);
    EXPECT_FALSE(a->isRunning());
    EXPECT_FALSE(b->isRunning());
    EXPECT_TRUE(c->isRunning());
    // The slide had moved this scene; being cut short must still put it back.
    EXPECT_EQ(b->getPosition(), Vec2::ZERO);
    // The transition switched touches off and never reached its end, so they have to be switched
    // on again when it is dropped.
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
    // Both scenes of the broken-off transition exit and are cleaned up before the third enters.
    // The incoming one never gets "finished".
    EXPECT_EQ(journal, (std::vector<std::string>{"a:exit", "a:cleanup", "b:exit", "b:cleanup", "c:enter", "c:finished"}));
    a->release();
    b->release();
}

TEST_F(DirectorTest, ATransitionStartedDuringAnotherTakesOverAndLeavesOnlyItsSceneRunning)
{
    // The scenes and the first fade are read after the director has let them go.
    Scene* a = Scene::create();
    a->retain();
    director->runWithScene(a);
    director->mainLoop();
    Scene* b = Scene::create();
    b->retain();
    TransitionScene* first = TransitionFade::create(0.5f, b);
    first->retain();
    director->replaceScene(first);
    director->mainLoop();
    int ticksOfB = 0;
    // Repeats on every step, so it can show later whether this scene was really stopped.
    b->schedule([&](float) { ++ticksOfB; }, "tick");
    for (int i = 0; i < 10; ++i) director->mainLoop();

    // The incoming scene's own logic moves on before the first fade is done.
    Scene* c = Scene::create();
    TransitionScene* second = TransitionFade::create(0.5f, c);
    director->replaceScene(second);
    director->mainLoop();
    ASSERT_EQ(director->getRunningScene(), second);
    // The second transition leaves from the first one itself, not from the scene that it was
    // bringing in.
    EXPECT_EQ(second->getOutScene(), first);
    // The first fade ends in the meantime; the second keeps the window and
    // touches stay off.
    for (int i = 0; i < 25; ++i) director->mainLoop();
    EXPECT_TRUE(first->isFinished());
    EXPECT_EQ(director->getRunningScene(), second);
    EXPECT_FALSE(director->getEventDispatcher()->isEnabled());

    const int frames = runUntil([&] { return director->getRunningScene() == c; }, 100);
    // 25 + 5 = 30: the second fade keeps its own full length, whatever the first one does.
    EXPECT_EQ(frames, 5);
    EXPECT_TRUE(c->isRunning());
    EXPECT_FALSE(a->isRunning());
    EXPECT_FALSE(b->isRunning());
    // Not running could mean merely paused; a timer that is gone shows that the scene was cleaned
    // up.
    EXPECT_FALSE(b->isScheduled("tick"));
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
    EXPECT_EQ(director->getSceneCount(), 1u);
    const int ticks = ticksOfB;
    director->mainLoop();
    // One more frame must leave the counter alone, or the dropped scene would still be stepped.
    EXPECT_EQ(ticksOfB, ticks);
    first->release();
    b->release();
    a->release();
}

TEST_F(DirectorTest, ReplacedAgainInTheFrameATransitionEndsItsSceneNeverRuns)
{
    Scene* a = Scene::create();
    director->runWithScene(a);
    director->mainLoop();
    Scene* b = Scene::create();
    b->retain();
    Scene* c = Scene::create();
    // Nothing else claims this scene until the timer asks for it half a second later, so without
    // the reference it would die at the first frame's drain.
    c->retain();
    // Fires in the very pass in which the fade hands over.
    b->scheduleOnce([&](float) { director->replaceScene(c); }, 0.5f, "leave");
    director->replaceScene(TransitionFade::create(0.5f, b));
    const int frames = runUntil([&] { return director->getRunningScene() == c; }, 100);
    // One swap frame and 30 steps. The handover and the new request fall into the same frame, and
    // the later request wins, so no extra frame passes in between.
    EXPECT_EQ(frames, 31);
    EXPECT_FALSE(b->isRunning());
    EXPECT_TRUE(c->isRunning());
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
    c->release();
    b->release();
}

TEST_F(DirectorTest, TheFirstSceneMayArriveThroughATransition)
{
    Scene* first = Scene::create();
    // There is no outgoing scene here, so the transition has to cope without one and still take
    // its usual 1 + 30 frames.
    director->runWithScene(TransitionFade::create(0.5f, first));
    const int frames = runUntil([&] { return director->getRunningScene() == first; }, 100);
    EXPECT_EQ(frames, 31);
    EXPECT_TRUE(first->isRunning());
}

TEST_F(DirectorTest, TransitionToTheRunningSceneOrToNothingIsRefused)
{
    Scene* a = Scene::create();
    director->runWithScene(a);
    director->mainLoop();
    // The scene already running cannot also be the incoming one, so create() gives null instead of
    // a transition. The same goes for no scene at all.
    EXPECT_EQ(TransitionFade::create(0.5f, a), nullptr);
    EXPECT_EQ(TransitionFade::create(0.5f, nullptr), nullptr);
    // A null request is ignored and the running scene stays.
    director->replaceScene(nullptr);
    director->mainLoop();
    EXPECT_EQ(director->getRunningScene(), a);
}

using Maker = std::function<TransitionScene*(float, Scene*)>;

// One row of the table below. The name also becomes part of the test's name, so it must be unique
// and use only letters, digits and underscores.
struct TransitionKind {
    const char* name;
    Maker make;
};

// The case's name in failure messages, not its bytes.
void PrintTo(const TransitionKind& c, std::ostream* out)
{
    *out << c.name;
}

// A fixture of its own, because value-parameterized tests need TestWithParam as the base.
class TransitionKindTest : public ::testing::TestWithParam<TransitionKind> {
protected:
    void SetUp() override { Director::getInstance()->reset(); }
    void TearDown() override { Director::getInstance()->reset(); }
};

TEST_P(TransitionKindTest, EndsWithTheIncomingSceneRunningAndUntouched)
{
    Director* director = Director::getInstance();
    // A real view, so every kind's drawing runs as well.
    View view(createHeadlessBackend(64, 36), Size(64, 36), 160, 2048);
    // 64 x 36 pixels give a design window of 640 x 360, so horizontal and vertical kinds cover
    // different distances.
    view.setDesignResolutionSize(640, 640, ResolutionPolicy::FIXED_WIDTH);
    director->setView(&view);

    // The outgoing scene (and its child) is read after the director has let it go.
    Scene* out = Scene::create();
    out->retain();
    // Red going out and blue coming in: the pixel check at the end tells the two apart by channel.
    out->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
    Node* outChild = Node::create();
    outChild->setPosition(5, 6);
    out->addChild(outChild);
    director->runWithScene(out);
    director->mainLoop();

    Scene* in = Scene::create();
    in->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
    // Given an unusual position, a mirrored scale and a rotation, so a transition that resets
    // nodes to defaults, rather than to what they had, is caught.
    Node* hero = Node::create();
    hero->setPosition(30, 40);
    hero->setScale(1.5f, -1.f);
    hero->setRotation(10);
    in->addChild(hero);
    // Taken before the transition can touch it. It serves for both scenes below, since both come
    // from Scene::create() and start with the same anchor.
    const Vec2 inAnchor = in->getAnchorPoint();

    TransitionScene* transition = GetParam().make(0.5f, in);
    ASSERT_NE(transition, nullptr);
    director->replaceScene(transition);
    director->mainLoop();
    ASSERT_EQ(director->getRunningScene(), transition);

    int frames = 0;
    // The cap of 100 stops a transition that never ends. Touches are checked before each step, so
    // they must be off for the whole run.
    while (director->getRunningScene() == transition && frames < 100) {
        EXPECT_FALSE(director->getEventDispatcher()->isEnabled());
        director->mainLoop();
        ++frames;
    }
    // 0.5 s * 60, counted after the swap frame. Each kind has to take the same time, however many
    // stages its animation has.
    EXPECT_EQ(frames, 30);
    EXPECT_EQ(director->getRunningScene(), in);
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
    EXPECT_TRUE(in->isRunning());
    EXPECT_FALSE(out->isRunning());

    // Both scenes and their nodes are exactly as they were.
    for (Scene* s : {in, out}) {
        EXPECT_EQ(s->getPosition(), Vec2::ZERO);
        EXPECT_EQ(s->getScaleX(), 1.f);
        EXPECT_EQ(s->getScaleY(), 1.f);
        EXPECT_EQ(s->getRotation(), 0.f);
        EXPECT_TRUE(s->isVisible());
        EXPECT_EQ(s->getAnchorPoint(), inAnchor);
    }
    EXPECT_EQ(hero->getPosition(), Vec2(30, 40));
    EXPECT_EQ(hero->getScaleX(), 1.5f);
    EXPECT_EQ(hero->getScaleY(), -1.f);
    EXPECT_EQ(hero->getRotation(), 10.f);
    EXPECT_TRUE(hero->isVisible());
    EXPECT_EQ(outChild->getPosition(), Vec2(5, 6));

    // And the window shows the incoming scene alone.
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(view.getBackend()->readPixels(rgba, w, h));
    // Released before the loop, because a failing ASSERT there leaves the test at once and would
    // skip it.
    out->release();
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        // Red left anywhere would be the outgoing scene, and blue below 255 would be a cover or
        // blend not quite gone. Every pixel is checked, as tiles and strips can leave gaps at the
        // edges.
        ASSERT_EQ(rgba[i], 0) << "pixel " << i / 4;
        ASSERT_EQ(rgba[i + 2], 255) << "pixel " << i / 4;
    }
}

using O = TransitionScene::Orientation;

// Runs the test once for each row. The lambdas fix the extra arguments, such as orientation,
// direction or colour, so all kinds fit one signature, and each variant gets a row of its own. The
// last argument names a test after its row instead of its index. A new kind needs only a row here.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TransitionKindTest,
    ::testing::Values(
        TransitionKind{"JumpZoom", [](float d, Scene* s) { return TransitionJumpZoom::create(d, s); }},
        TransitionKind{"ProgressRadialCCW", [](float d, Scene* s) { return TransitionProgressRadialCCW::create(d, s); }},
        TransitionKind{"ProgressRadialCW", [](float d, Scene* s) { return TransitionProgressRadialCW::create(d, s); }},
        TransitionKind{"ProgressHorizontal",
                       [](float d, Scene* s) { return TransitionProgressHorizontal::create(d, s); }},
        TransitionKind{"ProgressVertical", [](float d, Scene* s) { return TransitionProgressVertical::create(d, s); }},
        TransitionKind{"ProgressInOut", [](float d, Scene* s) { return TransitionProgressInOut::create(d, s); }},
        TransitionKind{"ProgressOutIn", [](float d, Scene* s) { return TransitionProgressOutIn::create(d, s); }},
        TransitionKind{"CrossFade", [](float d, Scene* s) { return TransitionCrossFade::create(d, s); }},
        TransitionKind{"PageTurn", [](float d, Scene* s) { return TransitionPageTurn::create(d, s, false); }},
        TransitionKind{"PageTurnBackwards", [](float d, Scene* s) { return TransitionPageTurn::create(d, s, true); }},
        TransitionKind{"FadeTR", [](float d, Scene* s) { return TransitionFadeTR::create(d, s); }},
        TransitionKind{"FadeBL", [](float d, Scene* s) { return TransitionFadeBL::create(d, s); }},
        TransitionKind{"FadeUp", [](float d, Scene* s) { return TransitionFadeUp::create(d, s); }},
        TransitionKind{"FadeDown", [](float d, Scene* s) { return TransitionFadeDown::create(d, s); }},
        TransitionKind{"TurnOffTiles", [](float d, Scene* s) { return TransitionTurnOffTiles::create(d, s); }},
        TransitionKind{"SplitRows", [](float d, Scene* s) { return TransitionSplitRows::create(d, s); }},
        TransitionKind{"SplitCols", [](float d, Scene* s) { return TransitionSplitCols::create(d, s); }},
        TransitionKind{"FadeBlack", [](float d, Scene* s) { return TransitionFade::create(d, s); }},
        TransitionKind{"FadeWhite", [](float d, Scene* s) { return TransitionFade::create(d, s, Color3B::WHITE); }},
        TransitionKind{"FlipXLeft", [](float d, Scene* s) { return TransitionFlipX::create(d, s, O::LEFT_OVER); }},
        TransitionKind{"FlipXRight", [](float d, Scene* s) { return TransitionFlipX::create(d, s, O::RIGHT_OVER); }},
        TransitionKind{"FlipYUp", [](float d, Scene* s) { return TransitionFlipY::create(d, s, O::UP_OVER); }},
        TransitionKind{"FlipYDown", [](float d, Scene* s) { return TransitionFlipY::create(d, s, O::DOWN_OVER); }},
        TransitionKind{"FlipAngularLeft",
                       [](float d, Scene* s) { return TransitionFlipAngular::create(d, s, O::LEFT_OVER); }},
        TransitionKind{"FlipAngularRight",
                       [](float d, Scene* s) { return TransitionFlipAngular::create(d, s, O::RIGHT_OVER); }},
        TransitionKind{"ZoomFlipXLeft",
                       [](float d, Scene* s) { return TransitionZoomFlipX::create(d, s, O::LEFT_OVER); }},
        TransitionKind{"ZoomFlipXRight",
                       [](float d, Scene* s) { return TransitionZoomFlipX::create(d, s, O::RIGHT_OVER); }},
        TransitionKind{"ZoomFlipYUp", [](float d, Scene* s) { return TransitionZoomFlipY::create(d, s, O::UP_OVER); }},
        TransitionKind{"ZoomFlipYDown",
                       [](float d, Scene* s) { return TransitionZoomFlipY::create(d, s, O::DOWN_OVER); }},
        TransitionKind{"ZoomFlipAngularLeft",
                       [](float d, Scene* s) { return TransitionZoomFlipAngular::create(d, s, O::LEFT_OVER); }},
        TransitionKind{"ZoomFlipAngularRight",
                       [](float d, Scene* s) { return TransitionZoomFlipAngular::create(d, s, O::RIGHT_OVER); }},
        TransitionKind{"ShrinkGrow", [](float d, Scene* s) { return TransitionShrinkGrow::create(d, s); }},
        TransitionKind{"RotoZoom", [](float d, Scene* s) { return TransitionRotoZoom::create(d, s); }},
        TransitionKind{"MoveInL", [](float d, Scene* s) { return TransitionMoveInL::create(d, s); }},
        TransitionKind{"MoveInR", [](float d, Scene* s) { return TransitionMoveInR::create(d, s); }},
        TransitionKind{"MoveInT", [](float d, Scene* s) { return TransitionMoveInT::create(d, s); }},
        TransitionKind{"MoveInB", [](float d, Scene* s) { return TransitionMoveInB::create(d, s); }},
        TransitionKind{"SlideInL", [](float d, Scene* s) { return TransitionSlideInL::create(d, s); }},
        TransitionKind{"SlideInR", [](float d, Scene* s) { return TransitionSlideInR::create(d, s); }},
        TransitionKind{"SlideInT", [](float d, Scene* s) { return TransitionSlideInT::create(d, s); }},
        TransitionKind{"SlideInB", [](float d, Scene* s) { return TransitionSlideInB::create(d, s); }}),
    [](const ::testing::TestParamInfo<TransitionKind>& param) { return std::string(param.param.name); });

} // namespace
