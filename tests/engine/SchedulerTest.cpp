/*
 * Checks on which pass, and in what order, a scheduler runs timers, updates and functions queued
 * for the main thread. Most tests step a Scheduler by hand in passes of 1/60 s, while callbacks
 * captured by reference raise a counter or append to a journal that is then compared with exact
 * pass numbers or an exact order. Within one pass the expected order is updates by priority, then
 * timers, then queued functions. The last tests schedule through a node in a running scene, where
 * director->mainLoop() takes the place of update().
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>
#include <ostream>

#include "TestSupport.h"
#include "engine/core/Ref.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

using namespace stage;

constexpr float FRAME = 1.f / 60.f;

// Serves only as the identity a schedule is filed under, so two of these can each hold a timer
// with the same key.
struct Target : Ref {};

// Runs `frames` scheduler passes numbered from 1 and gives the numbers of
// the passes in which `fired` grew.
std::vector<int> framesThatFire(Scheduler& scheduler, int frames, const int& fired)
{
    std::vector<int> at;
    for (int frame = 1; frame <= frames; ++frame) {
        // `fired` is a reference to the counter the callbacks raise, so it has to be read again
        // around each pass. A pass with two calls would enter its number twice, which lets a
        // comparison catch double firing as well as a wrong frame.
        const int before = fired;
        scheduler.update(FRAME);
        for (int i = before; i < fired; ++i) at.push_back(frame);
    }
    return at;
}

struct TimerCase {
    const char* name;
    // Seconds between calls; 0 fires on every pass. With no delay the first call also waits one
    // interval, so 1 s first fires on pass 60.
    float interval;
    unsigned int repeat;
    // Seconds before the first call, in place of the first interval rather than on top of it:
    // delay 1 s with interval 1 s fires first on pass 60, not 120.
    float delay;
    int frames;
    // Pass numbers counted from 1. For example, a delay of 0.05 s is three steps of 1/60 s, so
    // with interval 0 and repeat 2 the calls fall on passes 3, 4 and 5.
    std::vector<int> expected;
};

// The case's name in failure messages, not its bytes.
void PrintTo(const TimerCase& c, std::ostream* out)
{
    *out << c.name;
}

class SchedulerTimerTest : public ::testing::TestWithParam<TimerCase> {};

TEST_P(SchedulerTimerTest, FiresOnTheExpectedFrames)
{
    const TimerCase& c = GetParam();
    Scheduler scheduler;
    Target target;
    int fired = 0;
    scheduler.schedule([&](float) { ++fired; }, &target, c.interval, c.repeat, c.delay, false, "timer");
    EXPECT_EQ(framesThatFire(scheduler, c.frames, fired), c.expected);
    // A timer that has made its last call is gone.
    if (c.repeat != Scheduler::REPEAT_FOREVER) {
        EXPECT_FALSE(scheduler.isScheduled("timer", &target));
    }
}

// The last argument turns each case's name into part of the test name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SchedulerTimerTest,
    ::testing::Values(
        TimerCase{"everyFrame", 0.f, Scheduler::REPEAT_FOREVER, 0.f, 3, {1, 2, 3}},
        TimerCase{"halfSecond", 0.5f, Scheduler::REPEAT_FOREVER, 0.f, 95, {30, 60, 90}},
        TimerCase{"everySecondFromTheStart", 1.f, Scheduler::REPEAT_FOREVER, 0.f, 125, {60, 120}},
        // Repeat n means n + 1 calls; the first after the delay.
        TimerCase{"repeatThreeAfterOneSecond", 1.f, 3, 1.f, 300, {60, 120, 180, 240}},
        TimerCase{"onceWithNoDelay", 0.f, 0, 0.f, 5, {1}},
        TimerCase{"onceAfterAQuarter", 0.f, 0, 0.25f, 30, {15}},
        TimerCase{"threeFramesInARow", 0.f, 2, 0.f, 10, {1, 2, 3}},
        TimerCase{"onceAfterItsInterval", 0.1f, 0, 0.f, 20, {6}},
        TimerCase{"delayThenEveryFrame", 0.f, 2, 0.05f, 10, {3, 4, 5}}),
    [](const ::testing::TestParamInfo<TimerCase>& param) { return std::string(param.param.name); });

TEST(Scheduler, OneShotFromInsideAnUpdateOrATimerWaitsForTheNextPass)
{
    Scheduler scheduler;
    Target updater;
    Target timerOwner;
    std::vector<std::string> journal;
    // Shared by the loop below and all callbacks, so a callback reads the number of the pass it
    // runs in. The one-shots read it when they fire, not when they are scheduled.
    int frame = 0;
    scheduler.scheduleUpdate(&updater, 0, false, [&](float) {
        // Updates run before timers, so a one-shot added here could still be reached by the timer
        // part of pass 1. The expected "fromUpdate@2" shows that it must wait.
        if (frame == 1) {
            scheduler.schedule([&](float) { journal.push_back("fromUpdate@" + std::to_string(frame)); },
                               &updater, 0.f, 0, 0.f, false, "once");
        }
    });
    scheduler.schedule(
        [&](float) {
            if (frame == 2) {
                scheduler.schedule([&](float) { journal.push_back("fromTimer@" + std::to_string(frame)); },
                                   &timerOwner, 0.f, 0, 0.f, false, "later");
            }
        },
        &timerOwner, 0.f, Scheduler::REPEAT_FOREVER, 0.f, false, "driver");
    // Passes 3 and 4 leave room for a late or repeated one-shot to show up in the journal.
    for (frame = 1; frame <= 4; ++frame) scheduler.update(FRAME);
    EXPECT_EQ(journal, (std::vector<std::string>{"fromUpdate@2", "fromTimer@3"}));
}

TEST(Scheduler, OneShotScheduledBetweenFramesRunsInTheNextPass)
{
    Scheduler scheduler;
    Target target;
    int calls = 0;
    scheduler.schedule([&](float) { ++calls; }, &target, 0.f, 0, 0.f, false, "once");
    EXPECT_EQ(calls, 0);
    scheduler.update(FRAME);
    EXPECT_EQ(calls, 1);
    scheduler.update(FRAME);
    EXPECT_EQ(calls, 1);
}

TEST(Scheduler, UnschedulingInsideACallbackIsSafe)
{
    Scheduler scheduler;
    Target a;
    Target b;
    std::vector<std::string> journal;
    // `a` runs first, removes itself and `b`'s timer before it runs, and
    // reschedules itself under the same key.
    scheduler.schedule(
        [&](float) {
            journal.push_back("a");
            scheduler.unschedule("tick", &a);
            // This works on a timer due later in the same pass, so "b" must never reach the
            // journal, not even once.
            scheduler.unschedule("tick", &b);
            scheduler.unscheduleUpdate(&b);
            // The key was freed just above, so this makes a new one-shot instead of changing the
            // running timer. It first runs in the second pass.
            scheduler.schedule([&](float) { journal.push_back("a2"); }, &a, 0.f, 0, 0.f, false, "tick");
        },
        &a, 0.f, Scheduler::REPEAT_FOREVER, 0.f, false, "tick");
    scheduler.schedule([&](float) { journal.push_back("b"); }, &b, 0.f, Scheduler::REPEAT_FOREVER, 0.f, false,
                       "tick");
    scheduler.scheduleUpdate(&a, 0, false, [&](float) { journal.push_back("update-a"); });
    scheduler.scheduleUpdate(&b, 1, false, [&](float) { journal.push_back("update-b"); });
    scheduler.update(FRAME);
    scheduler.update(FRAME);
    scheduler.update(FRAME);
    // Pass 1 gives both updates and "a", which removes everything of `b`. Pass 2 gives "update-a"
    // and "a2", and pass 3 only "update-a", because the one-shot is spent.
    EXPECT_EQ(journal, (std::vector<std::string>{"update-a", "update-b", "a", "update-a", "a2", "update-a"}));
    EXPECT_FALSE(scheduler.isScheduled("tick", &b));
}

TEST(Scheduler, ReschedulingKeepsTheClockAndTakesTheNewInterval)
{
    Scheduler scheduler;
    Target target;
    int fired = 0;
    auto callback = [&](float) { ++fired; };
    scheduler.schedule(callback, &target, 1.f, Scheduler::REPEAT_FOREVER, 0.f, false, "t");
    for (int i = 0; i < 30; ++i) scheduler.update(FRAME);
    // Half a second already gathered: the same interval fires 30 frames on.
    scheduler.schedule(callback, &target, 1.f, Scheduler::REPEAT_FOREVER, 0.f, false, "t");
    EXPECT_EQ(framesThatFire(scheduler, 30, fired), std::vector<int>{30});

    // A shorter interval counts from the same clock: 0.5 s gathered, 0.75 s due.
    for (int i = 0; i < 30; ++i) scheduler.update(FRAME);
    scheduler.schedule(callback, &target, 0.75f, Scheduler::REPEAT_FOREVER, 0.f, false, "t");
    // The 0.25 s still missing takes 15 passes; the next full 0.75 s takes 45 more, which gives
    // 60.
    EXPECT_EQ(framesThatFire(scheduler, 60, fired), (std::vector<int>{15, 60}));
}

TEST(Scheduler, PausedTargetsNeitherRunNorGatherTime)
{
    Scheduler scheduler;
    Target target;
    int fired = 0;
    int updates = 0;
    scheduler.schedule([&](float) { ++fired; }, &target, 0.5f, Scheduler::REPEAT_FOREVER, 0.f, false, "t");
    scheduler.scheduleUpdate(&target, 0, false, [&](float) { ++updates; });
    for (int i = 0; i < 20; ++i) scheduler.update(FRAME);
    scheduler.pauseTarget(&target);
    EXPECT_TRUE(scheduler.isTargetPaused(&target));
    for (int i = 0; i < 100; ++i) scheduler.update(FRAME);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(updates, 20);
    scheduler.resumeTarget(&target);
    // The 20 passes before the pause gathered a third of a second, and 10 more complete the half
    // second. Had the 100 paused passes counted, the timer would fire on the first pass after
    // resuming.
    EXPECT_EQ(framesThatFire(scheduler, 10, fired), std::vector<int>{10});
    EXPECT_EQ(updates, 30);
}

TEST(Scheduler, UpdatesRunByPriorityThenArrivalBeforeTimers)
{
    Scheduler scheduler;
    Target a, b, c, d;
    std::vector<std::string> journal;
    // Scheduled before any update yet expected last, which shows that the kind of schedule decides
    // the order and not arrival.
    scheduler.schedule([&](float) { journal.push_back("timer"); }, &d, 0.f, 0, 0.f, false, "t");
    scheduler.scheduleUpdate(&a, 5, false, [&](float) { journal.push_back("a5"); });
    scheduler.scheduleUpdate(&b, -1, false, [&](float) {
        journal.push_back("b-1");
        // Scheduled during the pass: first runs in the next one, in its place.
        scheduler.scheduleUpdate(&d, -10, false, [&](float) { journal.push_back("d-10"); });
    });
    scheduler.scheduleUpdate(&c, 5, false, [&](float) { journal.push_back("c5"); });
    scheduler.update(FRAME);
    // Lower priority numbers run first; `a` and `c` share 5 and keep the order in which they were
    // added.
    EXPECT_EQ(journal, (std::vector<std::string>{"b-1", "a5", "c5", "timer"}));
    journal.clear();
    scheduler.update(FRAME);
    EXPECT_EQ(journal, (std::vector<std::string>{"d-10", "b-1", "a5", "c5"}));
}

TEST(Scheduler, MainThreadFunctionsRunAfterTimersAndThoseTheyQueueWait)
{
    Scheduler scheduler;
    Target target;
    std::vector<std::string> journal;
    scheduler.schedule([&](float) { journal.push_back("timer"); }, &target, 0.f, 0, 0.f, false, "t");
    std::thread worker([&] {
        // `i` is captured by value because the job runs long after the loop has moved on. The
        // journal can be a reference, since the jobs only touch it inside update() on the test's
        // own thread.
        for (int i = 0; i < 100; ++i) scheduler.performFunctionInMainThread([&journal, i] {
            journal.push_back("job" + std::to_string(i));
        });
    });
    // Joining first makes sure all 100 jobs are queued before the pass that is expected to run
    // them.
    worker.join();
    scheduler.performFunctionInMainThread([&] {
        scheduler.performFunctionInMainThread([&] { journal.push_back("queuedByJob"); });
    });
    scheduler.update(FRAME);
    // One timer entry plus 100 jobs. A nested job run in the same pass would make it 102, and
    // stopping here on a wrong size protects the indexed reads below.
    ASSERT_EQ(journal.size(), 101u);
    EXPECT_EQ(journal.front(), "timer");
    EXPECT_EQ(journal[1], "job0");
    EXPECT_EQ(journal.back(), "job99");
    scheduler.update(FRAME);
    EXPECT_EQ(journal.back(), "queuedByJob");
}

TEST(Scheduler, TimeScaleStretchesTheStep)
{
    Scheduler scheduler;
    Target target;
    int fired = 0;
    scheduler.setTimeScale(2.f);
    scheduler.schedule([&](float) { ++fired; }, &target, 1.f, Scheduler::REPEAT_FOREVER, 0.f, false, "t");
    // Each step of 1/60 s counts as 1/30 s, so one second is gathered in 30 passes.
    EXPECT_EQ(framesThatFire(scheduler, 60, fired), (std::vector<int>{30, 60}));
}

// Node-level schedules go through the director's scheduler.
class Ticker : public Node {
public:
    // The node is handed to autorelease, so callers don't delete it; the tests add it to the scene
    // before they run the main loop.
    static Ticker* create()
    {
        auto* ticker = new Ticker();
        ticker->init();
        ticker->autorelease();
        return ticker;
    }
    void tick(float) { ++ticks; }
    int ticks = 0;
};

class NodeScheduleTest : public engine_test::RunningSceneTest {};

TEST_F(NodeScheduleTest, SelectorTimersOfAPausedNodeDoNotRun)
{
    Ticker* ticker = Ticker::create();
    scene->addChild(ticker);
    ticker->schedule(schedule_selector(Ticker::tick), 0.5f);
    EXPECT_TRUE(ticker->isScheduled(schedule_selector(Ticker::tick)));
    for (int i = 0; i < 30; ++i) director->mainLoop();
    EXPECT_EQ(ticker->ticks, 1);
    ticker->pause();
    // Sixty frames would be enough for two more ticks if the paused timer still ran.
    for (int i = 0; i < 60; ++i) director->mainLoop();
    EXPECT_EQ(ticker->ticks, 1);
    ticker->resume();
    for (int i = 0; i < 30; ++i) director->mainLoop();
    EXPECT_EQ(ticker->ticks, 2);
    ticker->unschedule(schedule_selector(Ticker::tick));
    EXPECT_FALSE(ticker->isScheduled(schedule_selector(Ticker::tick)));
}

TEST_F(NodeScheduleTest, OneShotFromAnUpdateRunsOnTheNextFrame)
{
    Ticker* ticker = Ticker::create();
    scene->addChild(ticker);
    std::vector<uint64_t> ranAt;
    uint64_t scheduledAt = 0;
    ticker->schedule(
        [&](float) {
            // Zero stands for "not scheduled yet". The driver runs on every frame, and this check
            // keeps it from queuing the one-shot again.
            if (scheduledAt) return;
            scheduledAt = director->getTotalFrames();
            ticker->scheduleOnce([&](float) { ranAt.push_back(director->getTotalFrames()); }, 0.f, "once");
        },
        "driver");
    for (int i = 0; i < 4; ++i) director->mainLoop();
    ASSERT_EQ(ranAt.size(), 1u);
    EXPECT_EQ(ranAt[0], scheduledAt + 1);
}

TEST_F(NodeScheduleTest, UnscheduleAllCallbacksStopsUpdatesAndTimers)
{
    Ticker* ticker = Ticker::create();
    scene->addChild(ticker);
    int calls = 0;
    ticker->schedule([&](float) { ++calls; }, "a");
    ticker->schedule([&](float) { ++calls; }, 0.1f, "b");
    ticker->scheduleUpdate();
    ticker->unscheduleAllCallbacks();
    // Ten frames are more than the 0.1 s timer needs, as it would be due on the sixth, so either
    // surviving timer would raise the count.
    for (int i = 0; i < 10; ++i) director->mainLoop();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(ticker->isScheduled("a"));
    EXPECT_FALSE(ticker->isScheduled("b"));
}

} // namespace
