// Actions run frame by frame at the fixed step: timing of intervals and
// sequences, the action manager's bookkeeping, easing curves and composites.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

using namespace stage;

namespace {

// Frame counts in the tests rest on this step. An interval's first step gives progress 0 and
// advances no time, so a length of d seconds ends on frame ceil(d * 60) + 1: 0.5 s takes 30 steps
// of time after the zero step and ends on frame 31.
constexpr float kDt = 1.f / 60.f;

// Records every progress value it is given, with the frame it came in.
class ProbeAction : public ActionInterval {
public:
    // One call to update: the value of the frame counter at that moment and the progress passed
    // in. Tests use the pair to check both when a step happened and how far along it was.
    struct Sample {
        int frame;
        float t;
    };

    // Returns an autoreleased probe, so it has to be run or retained before the next frame()
    // drains the pool. The counter and the vector are borrowed, not owned, and both must outlive
    // the last step the probe takes.
    static ProbeAction* create(float duration, const int* frame, std::vector<Sample>* samples)
    {
        auto* probe = new ProbeAction();
        probe->initWithDuration(duration);
        probe->_frame = frame;
        probe->_samples = samples;
        probe->autorelease();
        return probe;
    }
    // Reads the counter through its pointer at each step, so a sample carries the frame being run
    // and not the frame in which the probe was created.
    void update(float t) override { _samples->push_back({*_frame, t}); }
    // The copy shares the counter and the vector with the source, so steps of either land in the
    // same list of samples.
    ProbeAction* clone() const override { return create(_duration, _frame, _samples); }

private:
    const int* _frame = nullptr;
    std::vector<Sample>* _samples = nullptr;
};

// Drives the director's action manager directly, one fixed step per frame,
// draining the autorelease pool like the real frame does.
class Actions : public ::testing::Test {
protected:
    // The node is retained because its creation reference belongs to the autorelease pool, which
    // frame() clears. Without this the pointer would not be sure to last past the first frame.
    void SetUp() override
    {
        manager = Director::getInstance()->getActionManager();
        node = Node::create();
        node->retain();
    }

    // The director is a singleton shared by the tests, so it is reset here to keep actions left
    // running by one test out of the next. The pool is cleared last, which also frees whatever
    // gets autoreleased during the reset.
    void TearDown() override
    {
        node->release();
        Director::getInstance()->reset();
        AutoreleasePool::getInstance()->clear();
    }

    // Passing false adds the action unpaused, so it takes its first step in the next frame().
    // Without a target the action goes to the fixture's own node.
    void run(Action* action, Node* target = nullptr) { manager->addAction(action, target ? target : node, false); }

    void frame()
    {
        // Counted before the update so that callbacks and probes running inside it see the number
        // of the current frame. The first frame of a test is therefore 1.
        ++frameNumber;
        manager->update(kDt);
        // Autoreleased objects that nobody else holds end here. A test that needs a pointer after
        // a frame must have retained it, or must know that the manager or a parent still holds it.
        AutoreleasePool::getInstance()->clear();
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i) frame();
    }

    ActionManager* manager = nullptr;
    Node* node = nullptr;
    int frameNumber = 0;
};

// ---- Interval timing ---------------------------------------------------

struct IntervalCase {
    float duration;
    int endFrame;  // the frame of the last step, counted from the start frame
};

// Joins the fixture's helpers with the parameter interface, so that a TEST_P body can call run()
// and frames() as well as GetParam().
class IntervalTiming : public Actions, public ::testing::WithParamInterface<IntervalCase> {};

// "Lasting500ms": a case by its length, in whole milliseconds.
std::string millisecondsName(const char* what, float seconds)
{
    // Rounds instead of truncating, since a product such as 0.04f * 1000 may land just under the
    // whole number. The result has no decimal point because GoogleTest accepts just letters,
    // digits and underscores in these names. Two cases of one suite must not round to the same
    // name.
    return what + std::to_string(static_cast<int>(std::lround(seconds * 1000.f))) + "ms";
}

// GoogleTest finds this through the type's namespace, so it has to stay beside IntervalCase. It
// puts readable values in failure messages.
void PrintTo(const IntervalCase& c, std::ostream* out)
{
    *out << c.duration << " s, ends on frame " << c.endFrame;
}

TEST_P(IntervalTiming, StepsFromZeroAndEndsWithOneOnItsFrame)
{
    const IntervalCase c = GetParam();
    std::vector<ProbeAction::Sample> samples;
    run(ProbeAction::create(c.duration, &frameNumber, &samples));
    // The three extra frames would add samples if the action went on stepping after its end, and
    // the size check below would then fail.
    frames(c.endFrame + 3);

    // An assertion and not an expectation, because the loop indexes samples up to endFrame and
    // must not run on a shorter list.
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(c.endFrame));
    for (int i = 0; i < c.endFrame; ++i) {
        EXPECT_EQ(samples[i].frame, i + 1);
        if (i + 1 < c.endFrame) {
            // Sample i comes after i whole steps of time. For 0.04 s the progress values are 0,
            // 0.417 and 0.833, and the fourth step would pass the end, so it is held at 1. A zero
            // length does not reach this division, as its single step is also its last.
            EXPECT_NEAR(samples[i].t, i * kDt / c.duration, 1e-5) << "frame " << i + 1;
            EXPECT_LT(samples[i].t, 1.f);
        }
    }
    // An action of no length has one step, and that step must already be the final 1, with no 0
    // before it.
    EXPECT_EQ(samples.front().t, c.endFrame == 1 ? 1.f : 0.f);
    EXPECT_EQ(samples.back().t, 1.f);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0u);
}

INSTANTIATE_TEST_SUITE_P(Actions, IntervalTiming,
                         ::testing::Values(IntervalCase{0.5f, 31}, IntervalCase{0.1f, 7}, IntervalCase{0.f, 1},
                                           IntervalCase{1.f / 30.f, 3}, IntervalCase{0.04f, 4},
                                           IntervalCase{0.15f, 10}, IntervalCase{2.f, 121}),
                         [](const ::testing::TestParamInfo<IntervalCase>& tested) {
                             return millisecondsName("Lasting", tested.param.duration);
                         });

TEST_F(Actions, MoveByReachesItsEndOnFrameThirtyOne)
{
    node->setPosition(10.f, 20.f);
    run(MoveBy::create(0.5f, Vec2(0.f, 32.f)));
    frame();
    EXPECT_EQ(node->getPosition(), Vec2(10.f, 20.f));
    // Now at frame 30 with progress 29/30, which puts y at 20 + 32 * 29/30, about 50.93. The
    // bounds show that the move is one step short of its end.
    frames(29);
    EXPECT_LT(node->getPositionY(), 52.f);
    EXPECT_GT(node->getPositionY(), 50.f);
    frame();
    EXPECT_EQ(node->getPosition(), Vec2(10.f, 52.f));
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0u);
}

// ---- Sequences -----------------------------------------------------------

struct SequenceCase {
    float move;
    float delay;
    int moveEndFrame;
    int callFrame;
};

void PrintTo(const SequenceCase& c, std::ostream* out)
{
    *out << "move " << c.move << " s, delay " << c.delay << " s";
}

// Runs each pair of lengths through the same move, delay and call, to show that the parts of a
// sequence share one clock.
class ActionSequence : public Actions, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(ActionSequence, MoveDelayCallEndsOnTheRightFrame)
{
    const SequenceCase c = GetParam();
    int calledAt = -1;
    Vec2 positionAtCall;
    // The callback writes to locals by reference, so it must run before this test body returns.
    // The loop below goes past callFrame for that reason.
    run(Sequence::create(MoveBy::create(c.move, Vec2(0.f, 64.f)), DelayTime::create(c.delay),
                         CallFunc::create([&] {
                             calledAt = frameNumber;
                             positionAtCall = node->getPosition();
                         }),
                         nullptr));
    // Goes two frames past the call, which shows that the node stays put and that the finished
    // sequence has left the manager.
    while (frameNumber < c.callFrame + 2) {
        frame();
        if (frameNumber < c.moveEndFrame) {
            EXPECT_LT(node->getPositionY(), 64.f) << "frame " << frameNumber;
        } else {
            EXPECT_EQ(node->getPositionY(), 64.f) << "frame " << frameNumber;
        }
        // The sequence counts as one action whatever its parts, and it is gone in the same frame
        // that makes the call.
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), frameNumber < c.callFrame ? 1u : 0u)
            << "frame " << frameNumber;
    }
    EXPECT_EQ(calledAt, c.callFrame);
    // With a delay of 0 the move's end and the call fall on the same frame. The move must have
    // written its last position before the call runs, or this would read a value short of 64.
    EXPECT_EQ(positionAtCall, Vec2(0.f, 64.f));
}

// Only the total length pays for the one zero step, not each part. Moving 0.5 s and waiting 0.6 s
// is 66 steps, so the call comes on frame 67; with a zero step per part it would come later.
INSTANTIATE_TEST_SUITE_P(Actions, ActionSequence,
                         ::testing::Values(SequenceCase{0.5f, 0.6f, 31, 67}, SequenceCase{0.5f, 0.f, 31, 31},
                                           SequenceCase{0.1f, 0.5f, 7, 37}, SequenceCase{0.f, 1.f, 1, 61},
                                           SequenceCase{2.f, 0.3f, 121, 139}),
                         [](const ::testing::TestParamInfo<SequenceCase>& tested) {
                             return millisecondsName("Move", tested.param.move) +
                                    millisecondsName("Delay", tested.param.delay);
                         });

TEST_F(Actions, InstantsInsideASequenceRunWhenReached)
{
    // A flicker: hide after 0.1 s, show again 0.1 s later.
    run(Sequence::create(DelayTime::create(0.1f), Hide::create(), DelayTime::create(0.1f), Show::create(), nullptr));
    std::vector<int> changes;
    bool visible = node->isVisible();
    // Records only the frames where visibility flips. The first delay covers 6 steps and ends on
    // frame 7, the second ends after 12 steps on frame 13, and the remaining frames show that
    // nothing flips again.
    for (int i = 0; i < 20; ++i) {
        frame();
        if (node->isVisible() != visible) {
            visible = node->isVisible();
            changes.push_back(frameNumber);
        }
    }
    EXPECT_EQ(changes, (std::vector<int>{7, 13}));
    EXPECT_TRUE(node->isVisible());
}

TEST_F(Actions, SequenceFactoriesAgree)
{
    // No frame runs until the sequences have been compared, so the autoreleased actions made here
    // stay valid without being retained.
    Vector<FiniteTimeAction*> list;
    list.pushBack(MoveBy::create(0.25f, Vec2(8.f, 0.f)));
    list.pushBack(MoveBy::create(0.25f, Vec2(0.f, 8.f)));
    Sequence* fromList = Sequence::create(list);
    Sequence* fromTwo = Sequence::createWithTwoActions(MoveBy::create(0.25f, Vec2(8.f, 0.f)),
                                                       MoveBy::create(0.25f, Vec2(0.f, 8.f)));
    Sequence* fromArgs = Sequence::create(MoveBy::create(0.25f, Vec2(8.f, 0.f)),
                                          MoveBy::create(0.25f, Vec2(0.f, 8.f)), nullptr);
    for (Sequence* s : {fromList, fromTwo, fromArgs}) {
        ASSERT_NE(s, nullptr);
        EXPECT_FLOAT_EQ(s->getDuration(), 0.5f);
    }
    EXPECT_EQ(Sequence::create(Vector<FiniteTimeAction*>()), nullptr);
    // A missing second action makes the factory return null instead of a sequence with a hole in
    // it.
    EXPECT_EQ(Sequence::createWithTwoActions(DelayTime::create(1.f), nullptr), nullptr);

    Node* other = Node::create();
    // The manager lets go of a target once its actions end, so this reference keeps the node
    // readable after the frames below.
    other->retain();
    run(fromArgs);
    // The reverse moves by the opposite offsets, so from the origin it ends at (-8, -8), while the
    // original ends at (8, 8) on the other node.
    run(fromArgs->reverse(), other);
    frames(31);
    EXPECT_EQ(node->getPosition(), Vec2(8.f, 8.f));
    EXPECT_EQ(other->getPosition(), Vec2(-8.f, -8.f));
    other->release();
}

// ---- The manager ---------------------------------------------------------

TEST_F(Actions, ActionStartedDuringAFrameFirstStepsInTheNext)
{
    std::vector<ProbeAction::Sample> samples;
    int startedAt = -1;
    run(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
                             startedAt = frameNumber;
                             run(ProbeAction::create(0.5f, &frameNumber, &samples));
                         }),
                         nullptr));
    // The outer sequence calls on frame 7, and the probe then needs frames 8 to 38. Fifty frames
    // leave room to show that no sample follows the last one.
    frames(50);
    ASSERT_EQ(startedAt, 7);
    ASSERT_EQ(samples.size(), 31u);
    // The probe joins the manager in the middle of an update. If it were stepped in that same
    // pass, its first sample would carry frame 7 and its end would come one frame early.
    EXPECT_EQ(samples.front().frame, startedAt + 1);
    EXPECT_EQ(samples.front().t, 0.f);
    EXPECT_EQ(samples.back().frame, startedAt + 31);
    EXPECT_EQ(samples.back().t, 1.f);
}

TEST_F(Actions, RerunningARetainedActionRestartsIt)
{
    MoveBy* move = MoveBy::create(0.5f, Vec2(0.f, 32.f));
    // Needed because the action is run three times: after the first frame drains the pool and the
    // manager drops a finished action, this is the reference that keeps it alive.
    move->retain();
    run(move);
    // Eleven frames are ten steps of time, so the node has gone a third of the way, to about
    // 10.67. The restart takes that point as its new start and adds the full 32 to it.
    frames(11);
    const float midway = node->getPositionY();
    EXPECT_GT(midway, 0.f);

    // Running it again while it runs restarts it; it does not run twice.
    run(move);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1u);
    frames(30);
    EXPECT_LT(node->getPositionY(), midway + 32.f);
    frame();
    EXPECT_FLOAT_EQ(node->getPositionY(), midway + 32.f);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0u);

    // Once finished it can run again from the start.
    run(move);
    frames(31);
    EXPECT_FLOAT_EQ(node->getPositionY(), midway + 64.f);
    move->release();
}

TEST_F(Actions, TwoActionsRunTogetherOnOneNode)
{
    // Scale while a move-wait-fade sequence runs.
    run(ScaleTo::create(0.5f, 1.2f));
    run(Sequence::create(MoveBy::create(0.5f, Vec2(0.f, 32.f)), DelayTime::create(0.6f), FadeOut::create(0.5f),
                         nullptr));
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 2u);
    // Both half-second parts end on frame 31. The scale action leaves the manager, while the
    // sequence goes on into its delay, so one action remains.
    frames(31);
    EXPECT_EQ(node->getScale(), 1.2f);
    EXPECT_EQ(node->getPositionY(), 32.f);
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1u);
    // Frame 67 is where the fade begins, after 1.1 s or 66 steps. Its progress is 0 there, so the
    // opacity is still full, and the first drop shows on frame 68.
    frames(36);
    EXPECT_EQ(node->getOpacity(), 255);
    frame();
    EXPECT_LT(node->getOpacity(), 255);
    // Frame 97 is the end of the whole 1.6 s: 96 steps of time and the zero step.
    frames(29);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0u);
}

TEST_F(Actions, ConcurrentMovesAddUp)
{
    node->setPosition(5.f, 5.f);
    run(MoveBy::create(0.5f, Vec2(0.f, 32.f)));
    run(MoveBy::create(0.25f, Vec2(16.f, 32.f)));
    // The end offset comes first in BezierConfig, followed by the two control points. This curve
    // ends at (-8, 0), so it adds nothing to the final y, although it lifts the node on the way.
    run(BezierBy::create(0.5f, BezierConfig{Vec2(-8.f, 0.f), Vec2(0.f, 40.f), Vec2(-8.f, 40.f)}));
    frames(31);
    // Each move has to add its own change to wherever the others have put the node. Were each to
    // write its start plus its progress, the last one stepped would wipe out the rest. The sums
    // are 13 for x and 69 for y.
    EXPECT_NEAR(node->getPositionX(), 5.f + 16.f - 8.f, 1e-4);
    EXPECT_NEAR(node->getPositionY(), 5.f + 64.f, 1e-4);
}

TEST_F(Actions, RepeatForeverRunsUntilStopped)
{
    // The web pulse: 1.1 and back over 0.1 s each.
    Action* pulse = RepeatForever::create(
        Sequence::create(ScaleTo::create(0.1f, 1.1f), ScaleTo::create(0.1f, 1.f), nullptr));
    pulse->setTag(7);
    run(pulse);
    std::vector<int> peaks;
    std::vector<int> rests;
    for (int i = 0; i < 40; ++i) {
        frame();
        if (std::fabs(node->getScale() - 1.1f) < 1e-5f) peaks.push_back(frameNumber);
        // Frame 1 is left out because the zero step leaves the scale at its starting value of 1,
        // which is not yet a return to rest.
        if (std::fabs(node->getScale() - 1.f) < 1e-5f && frameNumber > 1) rests.push_back(frameNumber);
    }
    // One round is 0.2 s, or 12 frames, and the zero step is paid once at the very start. Peaks
    // and rests therefore stay 12 frames apart, with no extra frame at each turn.
    EXPECT_EQ(peaks, (std::vector<int>{7, 19, 31}));
    EXPECT_EQ(rests, (std::vector<int>{13, 25, 37}));
    EXPECT_EQ(manager->getActionByTag(7, node), pulse);

    // Frame 40 is halfway up a pulse, so the scale is between its two ends. Stopping must leave it
    // at that value and not snap it back.
    manager->removeActionByTag(7, node);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0u);
    // Removing the action drops the manager's reference, so the pulse pointer is not used from
    // here on.
    const float scale = node->getScale();
    frames(10);
    EXPECT_EQ(node->getScale(), scale);
}

TEST_F(Actions, RepeatForeverKeepsAnExactPeriod)
{
    run(RepeatForever::create(RotateBy::create(0.5f, 360.f)));
    // Four turns of 30 steps, and one zero step for the whole run. If each turn spent a zero step
    // of its own, four turns would need 124 frames and the angle would fall short here. The angle
    // is not wrapped, so it reaches 1440.
    frames(1 + 30 * 4);
    EXPECT_FLOAT_EQ(node->getRotation(), 4 * 360.f);
}

TEST_F(Actions, RemoveSelfEndsASequence)
{
    Node* parent = Node::create();
    // The parent is not on a scene, so this reference is what keeps it alive through the frames.
    // The node survives its removal thanks to the fixture's reference.
    parent->retain();
    parent->addChild(node);
    bool later = false;
    run(Sequence::create(DelayTime::create(0.5f), RemoveSelf::create(), CallFunc::create([&] { later = true; }),
                         nullptr));
    // On its own this would run until frame 121. It is here to show that the removal on frame 31
    // also ends actions outside the sequence that asked for it.
    run(MoveBy::create(2.f, Vec2(100.f, 0.f)));
    frames(30);
    EXPECT_EQ(node->getParent(), parent);
    frame();
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    // The cleanup stopped everything the node ran, the rest of the sequence too.
    EXPECT_FALSE(later);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0u);
    frames(5);
    EXPECT_FALSE(later);
    parent->release();
}

TEST_F(Actions, StoppingAnActionInsideItsOwnCallback)
{
    int calls = 0;
    // Declared ahead of the call that builds it, because the callback captures the variable by
    // reference and needs its final value when it runs.
    Action* loop = nullptr;
    loop = RepeatForever::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
                                                      if (++calls == 3) manager->removeAction(loop);
                                                  }),
                                                  MoveBy::create(0.1f, Vec2(1.f, 0.f)), nullptr));
    run(loop);
    // A second action on the node keeps running through the removal.
    run(MoveBy::create(1.f, Vec2(0.f, 10.f)));
    // The callback comes on frames 7, 19 and 31, and the third one removes the loop. Two of its
    // one-unit moves have finished by then, which gives x = 2. The other move ends on frame 61.
    frames(120);
    EXPECT_EQ(calls, 3);
    EXPECT_NEAR(node->getPositionX(), 2.f, 1e-4);
    EXPECT_NEAR(node->getPositionY(), 10.f, 1e-4);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0u);

    // Stopping everything on the node from a callback, with actions after it
    // in the same frame.
    bool ranAfter = false;
    // The two calls are added in this order and are both due in the next frame, so the first
    // empties the node's list while the manager is still going through it.
    run(CallFunc::create([&] { manager->removeAllActionsFromTarget(node); }));
    run(CallFunc::create([&] { ranAfter = true; }));
    frame();
    EXPECT_FALSE(ranAfter);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0u);
}

TEST_F(Actions, CountsTagsAndRemoval)
{
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0u);
    Action* a = MoveBy::create(0.5f, Vec2(1.f, 0.f));
    Action* b = FadeOut::create(1.f);
    Action* c = DelayTime::create(0.2f);
    // Needed for removeAction(a) near the end, which is handed a pointer the manager has already
    // dropped after the pool was drained.
    a->retain();
    a->setTag(1);
    b->setTag(2);
    // Shares its tag with b on purpose. Lookup and removal by tag take the first one added, so b
    // is found and removed first and c is left.
    c->setTag(2);
    run(a);
    run(b);
    run(c);
    // Counted as soon as they are added, before their first step.
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 3u);
    EXPECT_EQ(manager->getActionByTag(1, node), a);
    EXPECT_EQ(manager->getActionByTag(2, node), b);
    EXPECT_EQ(manager->getActionByTag(3, node), nullptr);

    manager->removeActionByTag(2, node);
    EXPECT_EQ(manager->getActionByTag(2, node), c);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 2u);
    // The 0.2 s delay ends on frame 13 and leaves the manager by itself, while the half-second
    // move is still under way.
    frames(13);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1u);
    manager->removeAllActionsByTag(1, node);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0u);
    // Removing what is not there is harmless.
    manager->removeAction(a);
    manager->removeActionByTag(1, node);
    manager->removeAllActionsFromTarget(node);
    a->release();
}

TEST_F(Actions, PausedTargetsDoNotStep)
{
    run(MoveBy::create(0.5f, Vec2(0.f, 30.f)));
    // Fifteen steps of time have passed, so the move is at half its length.
    frames(16);
    const float y = node->getPositionY();
    manager->pauseTarget(node);
    EXPECT_TRUE(manager->isTargetPaused(node));
    frames(20);
    EXPECT_EQ(node->getPositionY(), y);
    manager->resumeTarget(node);
    // The 15 steps still owed finish the move. If the 20 paused frames had counted as time, the
    // node would have jumped to its end on the first of these.
    frames(15);
    EXPECT_EQ(node->getPositionY(), 30.f);
}

TEST_F(Actions, ManagerKeepsActionAndTargetAlive)
{
    Node* temporary = Node::create();
    Action* move = MoveBy::create(0.2f, Vec2(1.f, 0.f));
    // Taken as a base instead of a fixed number, so the checks measure just what adding the action
    // changes: one more reference on the target and one on the action.
    const unsigned nodeCount = temporary->getReferenceCount();
    const unsigned actionCount = move->getReferenceCount();
    run(move, temporary);
    EXPECT_EQ(temporary->getReferenceCount(), nodeCount + 1);
    EXPECT_EQ(move->getReferenceCount(), actionCount + 1);
    // Taken while the manager still holds both objects. By frame 13 the pool and the manager have
    // given up their references, so the count of 1 that is left is the test's own.
    temporary->retain();
    move->retain();
    frames(13);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(temporary), 0u);
    EXPECT_EQ(temporary->getReferenceCount(), 1u);
    EXPECT_EQ(move->getReferenceCount(), 1u);
    // A finished action must not go on pointing at a node that may be destroyed before it.
    EXPECT_EQ(move->getTarget(), nullptr);
    temporary->release();
    move->release();
}

TEST_F(Actions, CallFuncHoldsItsTarget)
{
    struct Counter : Ref {
        int hits = 0;
        void hit() { ++hits; }
        void hitWith(Node*) { ++hits; }
    };
    auto* counter = new Counter();
    {
        CallFunc* call = CallFunc::create(counter, callfunc_selector(Counter::hit));
        CallFuncN* callN = CallFuncN::create(counter, callfuncN_selector(Counter::hitWith));
        // One reference from new and one from each of the two calls, which keep their target alive
        // until they are destroyed.
        EXPECT_EQ(counter->getReferenceCount(), 3u);
        run(Sequence::create(call, callN, nullptr));
    }
    // Neither call has any length, so both run in the first frame. The pool is drained at its end,
    // and that destroys the sequence and its calls and returns their references.
    frame();
    EXPECT_EQ(counter->hits, 2);
    // Both calls are gone with their sequence; only our own reference stays.
    EXPECT_EQ(counter->getReferenceCount(), 1u);
    counter->release();
    AutoreleasePool::getInstance()->clear();
}

TEST_F(Actions, CallFuncNPassesTheNode)
{
    Node* seen = nullptr;
    run(CallFuncN::create([&](Node* n) { seen = n; }));
    // Adding an instant does not run it; it waits for the first step like any other action.
    EXPECT_EQ(seen, nullptr);
    frame();
    EXPECT_EQ(seen, node);
}

TEST_F(Actions, NodesRunActionsThroughTheDirectorFrame)
{
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    // The scene given to the director becomes the running one in a pass of the main loop, so one
    // pass has to go by before the check.
    director->mainLoop();
    ASSERT_EQ(director->getRunningScene(), scene);

    // Off stage the action waits; it starts with the node's entry.
    Node* walker = Node::create();
    // The walker is not retained here. As the target of a running action it is held by the manager
    // until the scene takes it as a child.
    walker->runAction(MoveBy::create(0.5f, Vec2(0.f, 32.f)));
    EXPECT_EQ(walker->getNumberOfRunningActions(), 1u);
    director->mainLoop();
    EXPECT_EQ(walker->getPositionY(), 0.f);

    scene->addChild(walker);
    int frames = 0;
    // The limit of 100 keeps the test from hanging if the action does not end. The pass made while
    // the walker was off stage must not count, so the move still takes its full 31 frames.
    while (walker->getNumberOfRunningActions() > 0 && frames < 100) {
        director->mainLoop();
        ++frames;
    }
    EXPECT_EQ(frames, 31);
    EXPECT_EQ(walker->getPositionY(), 32.f);
}

// ---- Composites and the other intervals ------------------------------------

TEST_F(Actions, SpawnAndRepeatTiming)
{
    run(Spawn::create(MoveBy::create(0.5f, Vec2(0.f, 10.f)), FadeOut::create(0.25f), nullptr));
    run(Repeat::create(MoveBy::create(0.1f, Vec2(10.f, 0.f)), 3));
    frames(7);
    EXPECT_NEAR(node->getPositionX(), 10.f, 1e-4);
    // Frame 16 is 15 steps in, exactly the 0.25 s of the fade. The repeat has done two rounds of 6
    // steps and 3 steps of the third, so x is 20 + 5.
    frames(9);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_NEAR(node->getPositionX(), 20.f + 10.f * 3.f / 6.f, 1e-4);
    frames(3);
    EXPECT_NEAR(node->getPositionX(), 30.f, 1e-4);
    // The repeat ended on frame 19. The spawn lasts as long as its longest part, so it is still
    // running although its fade has finished.
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1u);
    frames(12);
    EXPECT_NEAR(node->getPositionY(), 10.f, 1e-4);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0u);
}

TEST_F(Actions, RepeatOfAnInstantRunsItEveryTime)
{
    int calls = 0;
    run(Repeat::create(CallFunc::create([&] { ++calls; }), 4));
    // Four calls have to fit in three frames, so the repeat cannot spend a frame on each round of
    // an action that has no length.
    frames(3);
    EXPECT_EQ(calls, 4);
}

TEST_F(Actions, ToActionsEndExactlyOnTheirValues)
{
    node->setPosition(3.3f, 7.7f);
    node->setRotation(350.f);
    node->setOpacity(10);
    run(MoveTo::create(0.3f, Vec2(101.1f, -20.9f)));
    run(RotateTo::create(0.3f, 20.f));
    run(ScaleTo::create(0.3f, 0.85f, 1.3f));
    run(FadeTo::create(0.3f, 200));
    // Nine of 18 steps are done. The turn from 350 to 20 goes up by 30 degrees and not down by
    // 330, so the angle is about 365 here.
    frames(10);
    // The short way round: from 350 up through 360.
    EXPECT_GT(node->getRotation(), 350.f);
    frames(9);
    // Compared exactly, with no tolerance. Adding the full difference to the start can miss the
    // goal by a rounding error, so the last step has to land on the given value itself.
    EXPECT_EQ(node->getPosition(), Vec2(101.1f, -20.9f));
    // The node keeps the unwrapped angle of 380, which is why it is reduced before the comparison.
    EXPECT_FLOAT_EQ(std::fmod(node->getRotation(), 360.f), 20.f);
    EXPECT_EQ(node->getScaleX(), 0.85f);
    EXPECT_EQ(node->getScaleY(), 1.3f);
    EXPECT_EQ(node->getOpacity(), 200);
}

TEST_F(Actions, BezierToFollowsTheCurveToItsEnd)
{
    // The knock-back arc: over the top and down past the start.
    node->setPosition(100.f, 50.f);
    BezierConfig arc{Vec2(164.f, -32.f), Vec2(100.f, 50.f), Vec2(132.f, 146.f)};
    // Unlike the By form, all three points are positions and not offsets from the start. Halfway
    // along, the cubic gives y = (50 + 3 * 50 + 3 * 146 - 32) / 8 = 75.75, well above the starting
    // 50.
    run(BezierTo::create(1.f, arc));
    float highest = 0.f;
    for (int i = 0; i < 61; ++i) {
        frame();
        highest = std::max(highest, node->getPositionY());
    }
    EXPECT_GT(highest, 50.f);
    EXPECT_EQ(node->getPosition(), Vec2(164.f, -32.f));
}

TEST_F(Actions, ScaleByAndItsReverseCancel)
{
    node->setScale(2.f);
    ScaleBy* grow = ScaleBy::create(0.1f, 1.5f);
    // The scale goes from 2 to 3 on frame 7 and back to 2 on frame 13. The empty delay between the
    // two must not cost a frame.
    run(Sequence::create(grow, DelayTime::create(0.f), grow->reverse(), nullptr));
    frames(7);
    EXPECT_FLOAT_EQ(node->getScale(), 3.f);
    frames(6);
    EXPECT_FLOAT_EQ(node->getScale(), 2.f);
    // Undoing a scale by 0 would need a division by 0, so there is no reverse and null comes back.
    EXPECT_EQ(ScaleBy::create(0.1f, 0.f)->reverse(), nullptr);
}

// ---- Easing -----------------------------------------------------------------

enum class Shape { In, Out, InOut };

// Describes one easing class by how to wrap an action in it and what its curve should look like.
// The overshoots flag says whether values leave the range 0 to 1 between the ends.
struct EaseCase {
    const char* name;
    std::function<ActionEase*(ActionInterval*)> make;
    Shape shape;
    bool overshoots;
};

std::vector<EaseCase> easeCases()
{
    return {
        {"EaseIn", [](ActionInterval* a) { return EaseIn::create(a, 5.f); }, Shape::In, false},
        {"EaseOut", [](ActionInterval* a) { return EaseOut::create(a, 3.f); }, Shape::Out, false},
        {"EaseInOut", [](ActionInterval* a) { return EaseInOut::create(a, 2.f); }, Shape::InOut, false},
        {"EaseElasticIn", [](ActionInterval* a) { return EaseElasticIn::create(a); }, Shape::In, true},
        {"EaseElasticOut", [](ActionInterval* a) { return EaseElasticOut::create(a); }, Shape::Out, true},
        {"EaseElasticInOut", [](ActionInterval* a) { return EaseElasticInOut::create(a); }, Shape::InOut, true},
        {"EaseBounceIn", [](ActionInterval* a) { return EaseBounceIn::create(a); }, Shape::In, false},
        {"EaseBounceOut", [](ActionInterval* a) { return EaseBounceOut::create(a); }, Shape::Out, false},
        {"EaseBounceInOut", [](ActionInterval* a) { return EaseBounceInOut::create(a); }, Shape::InOut, false},
        {"EaseSineIn", [](ActionInterval* a) { return EaseSineIn::create(a); }, Shape::In, false},
        {"EaseSineOut", [](ActionInterval* a) { return EaseSineOut::create(a); }, Shape::Out, false},
        {"EaseSineInOut", [](ActionInterval* a) { return EaseSineInOut::create(a); }, Shape::InOut, false},
        {"EaseBackIn", [](ActionInterval* a) { return EaseBackIn::create(a); }, Shape::In, true},
        {"EaseBackOut", [](ActionInterval* a) { return EaseBackOut::create(a); }, Shape::Out, true},
        {"EaseBackInOut", [](ActionInterval* a) { return EaseBackInOut::create(a); }, Shape::InOut, true},
        {"EaseExponentialIn", [](ActionInterval* a) { return EaseExponentialIn::create(a); }, Shape::In, false},
        {"EaseExponentialOut", [](ActionInterval* a) { return EaseExponentialOut::create(a); }, Shape::Out, false},
        {"EaseExponentialInOut", [](ActionInterval* a) { return EaseExponentialInOut::create(a); }, Shape::InOut,
         false},
    };
}

TEST_F(Actions, EveryEaseStartsAtZeroAndEndsAtOne)
{
    for (const EaseCase& c : easeCases()) {
        SCOPED_TRACE(c.name);
        std::vector<ProbeAction::Sample> samples;
        ActionEase* ease = c.make(ProbeAction::create(1.f, &frameNumber, &samples));
        ASSERT_NE(ease, nullptr);
        EXPECT_EQ(ease->getDuration(), 1.f);
        // Driven by hand and not by the manager, so exact progress values can be fed in. The frame
        // counter does not move here, and the frame numbers in the samples mean nothing.
        ease->startWithTarget(node);
        ease->update(0.f);
        ease->update(1.f);
        ASSERT_EQ(samples.size(), 2u);
        // Exact comparison on purpose: a formula that comes merely close to 0 or 1 at the ends
        // would leave an eased move slightly off its target.
        EXPECT_EQ(samples[0].t, 0.f);
        EXPECT_EQ(samples[1].t, 1.f);

        // The curve's character between the ends.
        samples.clear();
        bool outside = false;
        for (int i = 1; i < 100; ++i) {
            ease->update(i / 100.f);
            const float v = samples.back().t;
            EXPECT_TRUE(std::isfinite(v));
            // The small margin keeps rounding near the ends from being taken for an overshoot.
            outside = outside || v < -1e-4f || v > 1.f + 1e-4f;
        }
        EXPECT_EQ(outside, c.overshoots);
        const float quarter = samples[24].t;
        const float half = samples[49].t;
        // A curve that starts slowly is behind the straight line at a quarter of the time, and one
        // that starts fast is ahead of it. The two-sided curves are symmetric, so they cross the
        // middle at half.
        if (c.shape == Shape::In) {
            EXPECT_LT(quarter, 0.25f);
        } else if (c.shape == Shape::Out) {
            EXPECT_GT(quarter, 0.25f);
        } else {
            EXPECT_NEAR(half, 0.5f, 1e-4f);
        }
        ease->stop();

        // Clones and reverses are eases of the same length.
        ActionInterval* copy = ease->clone();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getDuration(), 1.f);
        EXPECT_EQ(ease->reverse(), nullptr);  // a probe has no reverse
        // Frees this round's ease, probe and clone. It has to stay at the end of the round,
        // because none of them was retained and the checks above still use them.
        AutoreleasePool::getInstance()->clear();
    }
}

TEST_F(Actions, EasedMoveRunsOnTheSameFrames)
{
    // Elastic-out panel drop: overshoots, then rests exactly on the end.
    node->setPosition(0.f, 100.f);
    run(EaseElasticOut::create(MoveBy::create(1.f, Vec2(0.f, -50.f))));
    float lowest = 100.f;
    for (int i = 0; i < 60; ++i) {
        frame();
        lowest = std::min(lowest, node->getPositionY());
    }
    // The move runs from 100 down to 50, so a value under 50 means that the eased progress went
    // beyond 1 on the way.
    EXPECT_LT(lowest, 50.f);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1u);
    frame();
    EXPECT_EQ(node->getPositionY(), 50.f);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0u);
}

}  // namespace

// ---- Frame animation -----------------------------------------------------

namespace {

// A sprite showing its own first frame, and four more frames to animate.
class ActionsAnimate : public Actions {
protected:
    void SetUp() override
    {
        // Goes first because it sets up the node and the manager used by run(). The assertions
        // below can leave this method early, which is why TearDown checks its pointers before
        // releasing them.
        Actions::SetUp();
        // Four bytes for each pixel of an image 8 wide and 2 high.
        const uint8_t pixels[4 * 8 * 2] = {};
        Texture2D* texture = Texture2D::createWithRGBA(pixels, 8, 2);
        ASSERT_NE(texture, nullptr);
        original = SpriteFrame::createWithTexture(texture, Rect(0.f, 0.f, 8.f, 2.f));
        ASSERT_NE(original, nullptr);
        original->retain();
        for (int i = 0; i < 4; ++i) {
            // The four frames are 2 by 2 squares side by side, at x = 0, 2, 4 and 6. They differ
            // from each other and from the full-width original, so shown() can tell them apart.
            SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(2.f * i, 0.f, 2.f, 2.f));
            ASSERT_NE(frame, nullptr);
            animationFrames.pushBack(frame);
        }
        sprite = Sprite::createWithSpriteFrame(original);
        ASSERT_NE(sprite, nullptr);
        sprite->retain();
    }

    void TearDown() override
    {
        if (sprite) sprite->release();
        if (original) original->release();
        // The frames and the sprite are released ahead of the base TearDown, which resets the
        // director and drains the pool.
        animationFrames.clear();
        Actions::TearDown();
    }

    // Index of the frame shown, or -1 for the sprite's own frame.
    int shown() const
    {
        SpriteFrame* frame = sprite->getSpriteFrame();
        if (frame == original) return -1;
        return static_cast<int>(animationFrames.getIndex(frame));
    }

    Sprite* sprite = nullptr;
    SpriteFrame* original = nullptr;
    Vector<SpriteFrame*> animationFrames;
};

// One way of playing the four-frame animation, with the complete list of changes it should
// produce. A restored sprite ends the list with index -1.
struct AnimateCase {
    const char* name;
    unsigned loops;
    bool restore;
    bool forever;
    int stopFrame;  // 0: never stopped
    std::vector<std::pair<int, int>> changes;  // (frame, shown index)
};

// The case's name in failure messages, not its bytes.
void PrintTo(const AnimateCase& c, std::ostream* out)
{
    *out << c.name;
}

class AnimateFrames : public ActionsAnimate, public ::testing::WithParamInterface<AnimateCase> {};

TEST_P(AnimateFrames, ChangeOnTheDelayBoundaries)
{
    const AnimateCase& c = GetParam();
    // Each frame is shown for 0.2 s, or 12 steps, so the changes fall on frames 1, 13, 25 and 37,
    // and one pass ends on frame 49.
    Animation* animation = Animation::createWithSpriteFrames(animationFrames, 0.2f, c.loops);
    animation->setRestoreOriginalFrame(c.restore);
    Animate* animate = Animate::create(animation);
    ASSERT_NE(animate, nullptr);
    // The length of a single pass, which stays 0.8 s when the case asks for two loops.
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.8f);
    // The two branches have unrelated pointer types, so one is cast to the common base for the
    // conditional to compile.
    Action* action = c.forever ? static_cast<Action*>(RepeatForever::create(animate)) : animate;
    run(action, sprite);

    std::vector<std::pair<int, int>> changes;
    int last = shown();
    // Runs beyond frame 97, where the longest case ends, so a late change would show up in the
    // list.
    while (frameNumber < 110) {
        frame();
        // Comes before the look at the sprite, so a frame restored by the removal is recorded
        // under the stopping frame itself. frameNumber is at least 1 here, so a stopFrame of 0
        // matches nothing.
        if (frameNumber == c.stopFrame) manager->removeAction(action);
        if (shown() != last) {
            last = shown();
            changes.emplace_back(frameNumber, last);
        }
    }
    EXPECT_EQ(changes, c.changes);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(sprite), 0u);
}

// In TwoLoops the second pass begins on frame 49 with no return to the original between the
// passes. ForeverStopped is cut off on frame 60, one frame before index 1 would have come, and
// goes back to -1. StoppedEarlyKept has no restoring and simply stays on index 1.
INSTANTIATE_TEST_SUITE_P(
    Actions, AnimateFrames,
    ::testing::Values(
        AnimateCase{"OnceRestored", 1, true, false, 0, {{1, 0}, {13, 1}, {25, 2}, {37, 3}, {49, -1}}},
        AnimateCase{"OnceKept", 1, false, false, 0, {{1, 0}, {13, 1}, {25, 2}, {37, 3}}},
        AnimateCase{"TwoLoops",
                    2,
                    true,
                    false,
                    0,
                    {{1, 0}, {13, 1}, {25, 2}, {37, 3}, {49, 0}, {61, 1}, {73, 2}, {85, 3}, {97, -1}}},
        AnimateCase{"ForeverStopped", 1, true, true, 60, {{1, 0}, {13, 1}, {25, 2}, {37, 3}, {49, 0}, {60, -1}}},
        AnimateCase{"StoppedEarlyKept", 1, false, false, 20, {{1, 0}, {13, 1}}}),
    [](const ::testing::TestParamInfo<AnimateCase>& param) { return std::string(param.param.name); });

TEST_F(ActionsAnimate, RerunningARetainedAnimateRestartsIt)
{
    Animation* animation = Animation::createWithSpriteFrames(animationFrames, 0.2f);
    animation->setRestoreOriginalFrame(true);
    Action* loading = RepeatForever::create(Animate::create(animation));
    // Each round removes the action, and that drops the manager's reference, so the test holds its
    // own to start it again.
    loading->retain();
    for (int round = 0; round < 3; ++round) {
        run(loading, sprite);
        // After 30 frames 29 steps have passed. That is two full delays of 12 and part of a third,
        // so index 2 is shown.
        frames(30);
        EXPECT_EQ(shown(), 2);
        // A second start while running begins again from the first frame.
        run(loading, sprite);
        frame();
        EXPECT_EQ(shown(), 0);
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(sprite), 1u);
        manager->removeAction(loading);
        // The restart happened while index 2 was showing. The removal must still bring back the
        // sprite's own frame and not the one that was visible at the restart.
        EXPECT_EQ(shown(), -1);
    }
    loading->release();
}

TEST_F(ActionsAnimate, AnimateOnAPlainNodeDoesNothing)
{
    Animate* animate = Animate::create(Animation::createWithSpriteFrames(animationFrames, 0.2f));
    // Goes to the fixture's plain node, which has no sprite frame to change. The action still
    // takes its time and ends on frame 49, within the 60 run here.
    run(animate);
    frames(60);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0u);
    EXPECT_EQ(Animate::create(nullptr), nullptr);
    // An empty animation lasts nothing and leaves the sprite alone.
    run(Animate::create(Animation::create()), sprite);
    frame();
    EXPECT_EQ(shown(), -1);
}

TEST_F(ActionsAnimate, FlipsInASequence)
{
    run(Sequence::create(FlipX::create(true), DelayTime::create(0.1f), FlipY::create(true), nullptr), sprite);
    frame();
    EXPECT_TRUE(sprite->isFlippedX());
    EXPECT_FALSE(sprite->isFlippedY());
    // Reaches frame 7, when the 0.1 s delay is over and the second flip runs. The first flip
    // needed no time and was done on frame 1.
    frames(6);
    EXPECT_TRUE(sprite->isFlippedY());
}

}  // namespace
