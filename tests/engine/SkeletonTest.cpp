// Skeleton runtime: file readers, posing, track timing and events, drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonClip.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonPose.h"
#include "engine/skeleton/SkeletonTracks.h"

using namespace stage;

namespace {

// Loads a small two-bone skeleton from a JSON file and an atlas and checks everything from parsing
// to drawn pixels. Most playback tests call load, then setAnimation or addAnimation, then step,
// and compare the pose, the current entry or a log of listener events with values worked out
// beforehand. The step counter stamps each logged event, so the lists fix both the order of events
// and the update they fall in. Parser tests feed inline text instead, and the last two tests read
// back rendered pixels and run the node through the Director's main loop.
constexpr float kFrame = 1.f / 60.f;
// kJson and kAtlas are built from this string, so it has to stay above them: globals in one source
// file are initialised in the order they are written.
const std::string kDir = std::string(POCKO_FIXTURES) + "/skeleton";
const std::string kJson = kDir + "/two_bones.json";
const std::string kAtlas = kDir + "/two_bones.atlas";
// Every length and position of the fixture is halved.
constexpr float kScale = 0.5f;

// Fixture for the tests that need a playing node. GoogleTest builds a new instance for each test,
// so the frame counter and the event log start empty every time.
class Skeleton : public ::testing::Test {
protected:
    // The Director is a singleton that outlives each test, so it is reset here to keep one test's
    // scene from reaching the next.
    void TearDown() override { Director::getInstance()->reset(); }

    // Uses EXPECT because ASSERT returns without a value and only compiles in a void function. A
    // failed load therefore still returns null, and callers have to check the pointer before using
    // it.
    SkeletonAnimation* load()
    {
        SkeletonAnimation* node = SkeletonAnimation::createWithFile(kJson, kAtlas, kScale);
        EXPECT_NE(node, nullptr);
        return node;
    }

    // Steps the node as the scheduler does, counting updates from 1.
    void step(SkeletonAnimation* node, int updates)
    {
        for (int i = 0; i < updates; ++i) {
            // Counted before the update, so an event fired inside the first update is stamped @1.
            // An event fired by a call made between steps carries the number of the last finished
            // update.
            ++frame;
            node->update(kFrame);
        }
    }

    // Node-wide listeners that log "<event> <animation>[ <count>] @<frame>".
    void recordNodeEvents(SkeletonAnimation* node)
    {
        // Start is reported by the first update that plays the entry, not by setAnimation. That is
        // why the expected lists begin with @1 rather than @0.
        node->setStartListener([this](TrackEntry* e) { log("start " + e->getAnimationName()); });
        node->setCompleteListener([this](TrackEntry* e, int loops) {
            log("complete " + e->getAnimationName() + " " + std::to_string(loops));
        });
        node->setEndListener([this](TrackEntry* e) { log("end " + e->getAnimationName()); });
    }

    // Shared by the node-wide and the entry listeners, so one list shows the order in which the
    // two kinds are called.
    void log(const std::string& line) { events.push_back(line + " @" + std::to_string(frame)); }

    int frame = 0;
    std::vector<std::string> events;
};

// World position of the bone's tip (its origin plus its length along its x axis).
Vec2 tipOf(const SkeletonPose& pose, const SkeletonData* data, const std::string& bone)
{
    // The bone must exist in the data, since the index is used without a check. The same index
    // serves the pose and the data, which keep their bones in the same order.
    int index = data->findBone(bone);
    // The length is a point on the bone's own x axis, so the world transform applies scale, turn
    // and position together. For the arm at setup, (30, 0) scaled by 2 and turned 30 degrees lands
    // 51.96 right of and 30 above its origin (50, 0), which gives (101.96, 30).
    return pose.getBones()[static_cast<std::size_t>(index)].world.apply(
        Vec2(data->getBones()[static_cast<std::size_t>(index)].length, 0.f));
}

// One row plays an animation once for a number of updates and lists the pose expected then. Origin
// and tip are both given because the origin depends on the parent alone, while the tip also shows
// the arm's own turn and scale.
struct PoseCase {
    const char* animation;
    int updates;
    Vec2 armOrigin;
    Vec2 armTip;
    float bodyAlpha;
    bool flagShown;
};

// Worked out by hand from the fixture: arm at (50, 0) from the root, length
// 30, set up turned 30 degrees with x scale 2.
const PoseCase kPoseCases[] = {
    // At the first key: everything at its setup value.
    {"swing", 0, {50.f, 0.f}, {101.9615f, 30.f}, 1.f, true},
    // Root turned 22.5; its translation is stepped, so it has not moved yet;
    // the arm's own -22.5 keeps it at 30 in the world, its scale is 2 x 1.25.
    {"swing", 15, {46.1940f, 19.1342f}, {111.1459f, 56.6342f}, 1.f, true},
    // On the translate key: root at (20, 0) turned 45; arm scale 2 x 1.5.
    {"swing", 30, {55.3553f, 35.3553f}, {133.2977f, 80.3553f}, 1.f, true},
    // Long after the end the last pose stays: root turned 90, arm scale 4,
    // and the flag hidden by the key at 0.75.
    {"swing", 120, {20.f, 50.f}, {123.9230f, 110.f}, 1.f, false},
    // A bezier key plays as a straight line: 12 of 30 degrees at 0.1 s; the
    // body fades out over the whole 0.5 s.
    {"short", 6, {50.f, 0.f}, {94.5887f, 40.1478f}, 0.8f, true},
    {"short", 15, {50.f, 0.f}, {80.f, 51.9615f}, 0.5f, true},
};

} // namespace

// Compares world values, so an error in the root shows up in the arm as well. At 15 updates of
// "swing" the root's 22.5 degrees carry the arm's origin to 50 cos 22.5 = 46.19 and 50 sin 22.5 =
// 19.13.
TEST_F(Skeleton, BonesFollowTheKeysDownTheHierarchy)
{
    for (const PoseCase& c : kPoseCases) {
        SCOPED_TRACE(std::string(c.animation) + " after " + std::to_string(c.updates) + " updates");
        // A new node for each row, so no pose or track time is left over from the row before.
        SkeletonAnimation* node = load();
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->setAnimation(0, c.animation, false), nullptr);
        // With 0 updates this does nothing, and the row checks the pose as it stands right after
        // setAnimation.
        step(node, c.updates);
        const SkeletonPose& pose = node->getPose();
        const BonePose* arm = pose.findBone("arm");
        ASSERT_NE(arm, nullptr);
        EXPECT_NEAR(arm->getWorldPosition().x, c.armOrigin.x, 1e-3f);
        EXPECT_NEAR(arm->getWorldPosition().y, c.armOrigin.y, 1e-3f);
        Vec2 tip = tipOf(pose, node->getSkeletonData(), "arm");
        EXPECT_NEAR(tip.x, c.armTip.x, 1e-3f);
        EXPECT_NEAR(tip.y, c.armTip.y, 1e-3f);
        EXPECT_NEAR(pose.findSlot("body")->color.a, c.bodyAlpha, 1e-3f);
        // A negative attachment index means the slot shows nothing, which is how a key hides the
        // flag.
        EXPECT_EQ(pose.findSlot("flag")->attachment >= 0, c.flagShown);
    }
}

// The end time has to come from the longest timeline of whatever kind. Taking the bone keys alone
// would end "short" at 0.25 s, with its colour fade half done.
TEST_F(Skeleton, DurationIsTheLastKeyOfAnyTimeline)
{
    SkeletonAnimation* node = load();
    ASSERT_NE(node, nullptr);
    // "short" keys its bone until 0.25 s and its slot colour until 0.5 s.
    EXPECT_FLOAT_EQ(node->setAnimation(0, "short", false)->getEndTime(), 0.5f);
    EXPECT_FLOAT_EQ(node->setAnimation(1, "swing", false)->getEndTime(), 1.f);
}

// Pins the order within the last update: complete before end, and for each of them the entry's own
// listener before the node-wide one.
TEST_F(Skeleton, OnceThroughCompletesAndEndsInTheUpdateThatReachesTheEnd)
{
    SkeletonAnimation* node = load();
    ASSERT_NE(node, nullptr);
    recordNodeEvents(node);
    TrackEntry* entry = node->setAnimation(0, "short", false);
    ASSERT_NE(entry, nullptr);
    bool currentDuringComplete = false;
    entry->setCompleteListener([&](TrackEntry* e, int loops) {
        // The entry must still be current while its completion is reported, so a listener can look
        // it up or queue behind it. The track is emptied only afterwards.
        currentDuringComplete = node->getCurrent(0) == e;
        log("entry complete " + std::to_string(loops));
    });
    entry->setEndListener([&](TrackEntry*) { log("entry end"); });

    step(node, 29);
    // One update short of the end the entry is still playing. The 30 summed steps must then count
    // as 0.5 s despite float rounding, or the events would slip to update 31.
    EXPECT_EQ(node->getCurrent(0), entry);
    step(node, 1);
    // 0.5 s is 30 updates of 1/60 s.
    const std::vector<std::string> expected = {"start short @1",    "entry complete 1 @30", "complete short 1 @30",
                                               "entry end @30",     "end short @30"};
    EXPECT_EQ(events, expected);
    EXPECT_TRUE(currentDuringComplete);
    EXPECT_EQ(node->getCurrent(0), nullptr);
    // Another second of updates on the empty track must not report anything a second time.
    step(node, 60);
    EXPECT_EQ(events, expected);
}

// 100 updates are 1.67 s, which holds three whole passes of 0.5 s and part of a fourth. The count
// passed to the listener is the running total of passes, and a looping entry does not end by
// itself.
TEST_F(Skeleton, LoopingEntryCompletesEveryPassWithItsCount)
{
    SkeletonAnimation* node = load();
    ASSERT_NE(node, nullptr);
    std::vector<std::pair<int, int>> completions;
    TrackEntry* entry = node->setAnimation(0, "short", true);
    ASSERT_NE(entry, nullptr);
    entry->setCompleteListener([&](TrackEntry*, int loops) { completions.emplace_back(frame, loops); });
    bool ended = false;
    entry->setEndListener([&](TrackEntry*) { ended = true; });
    step(node, 100);
    const std::vector<std::pair<int, int>> expected = {{30, 1}, {60, 2}, {90, 3}};
    EXPECT_EQ(completions, expected);
    EXPECT_FALSE(ended);
    EXPECT_EQ(node->getCurrent(0), entry);
}

// The end events come from inside setAnimation, with no update in between, so they carry @5. The
// replacement has no start event yet because it has not been updated.
TEST_F(Skeleton, ReplacedEntryEndsAtOnce)
{
    SkeletonAnimation* node = load();
    ASSERT_NE(node, nullptr);
    recordNodeEvents(node);
    TrackEntry* swing = node->setAnimation(0, "swing", true);
    ASSERT_NE(swing, nullptr);
    swing->setEndListener([&](TrackEntry* e) { log("entry end " + e->getAnimationName()); });
    step(node, 5);
    TrackEntry* replacement = node->setAnimation(0, "short", false);
    const std::vector<std::string> expected = {"start swing @1", "entry end swing @5", "end swing @5"};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(node->getCurrent(0), replacement);
    EXPECT_FLOAT_EQ(replacement->getTrackTime(), 0.f);
}

// A delay of 0 asks for the end of the entry before it, here 0.5 s. The handover happens inside
// update 30, with the old entry's complete and end reported before the new entry's start.
TEST_F(Skeleton, QueuedEntryTakesOverWhenThePreviousOneEnds)
{
    SkeletonAnimation* node = load();
    ASSERT_NE(node, nullptr);
    recordNodeEvents(node);
    TrackEntry* first = node->setAnimation(0, "short", false);
    TrackEntry* queued = node->addAnimation(0, "swing", false, 0.f);
    ASSERT_NE(queued, nullptr);
    EXPECT_FLOAT_EQ(queued->getDelay(), 0.5f);
    step(node, 29);
    EXPECT_EQ(node->getCurrent(0), first);
    step(node, 1);
    const std::vector<std::string> expected = {"start short @1", "complete short 1 @30", "end short @30",
                                               "start swing @30"};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(node->getCurrent(0), queued);
    // The new entry begins with the time left over past its delay, 30/60 - 0.5 = 0, and is not
    // advanced a second time in the same update.
    EXPECT_NEAR(queued->getTrackTime(), 0.f, 1e-5f);
}

// One row gives the mix settings and the delay asked for, and the delay the queued entry should
// then report.
struct DelayCase {
    const char* name;
    float pairMix;       // "short" -> "swing"; negative: not set
    float defaultMix;
    float delay;         // asked of addAnimation
    float expectedDelay;
};

// For a delay of zero or less the result is the previous end, less the mix, plus the delay: 0.5 -
// 0.2 - 0.1 = 0.2 in the negative row. A positive delay is counted from the previous entry's start
// and taken as given, whatever the mix.
TEST_F(Skeleton, QueuedDelayIsThePreviousEndLessTheMix)
{
    const DelayCase cases[] = {
        {"no mix", -1.f, 0.f, 0.f, 0.5f},
        {"pair mix", 0.2f, 0.f, 0.f, 0.3f},
        {"default mix", -1.f, 0.1f, 0.f, 0.4f},
        {"pair mix wins over the default", 0.2f, 0.1f, 0.f, 0.3f},
        {"negative delay is added", 0.2f, 0.f, -0.1f, 0.2f},
        {"positive delay is kept", 0.2f, 0.f, 0.35f, 0.35f},
    };
    for (const DelayCase& c : cases) {
        SCOPED_TRACE(c.name);
        SkeletonAnimation* node = load();
        ASSERT_NE(node, nullptr);
        // A negative value leaves the pair unset, which differs from setting it to 0: an unset
        // pair falls back to the default mix.
        if (c.pairMix >= 0.f) node->setMix("short", "swing", c.pairMix);
        node->setDefaultMix(c.defaultMix);
        ASSERT_NE(node->setAnimation(0, "short", false), nullptr);
        TrackEntry* queued = node->addAnimation(0, "swing", false, c.delay);
        ASSERT_NE(queued, nullptr);
        EXPECT_NEAR(queued->getDelay(), c.expectedDelay, 1e-6f);
    }
}

// With a mix of 0.2 s the takeover is at 0.5 - 0.2 = 0.3 s, update 18. "swing" lasts 1 s, or 60
// updates, from there, so it completes at 18 + 60 = 78; the mix does not shorten it.
TEST_F(Skeleton, QueuedEntryFinishesAtItsDelayPlusItsEndTime)
{
    SkeletonAnimation* node = load();
    ASSERT_NE(node, nullptr);
    node->setMix("short", "swing", 0.2f);
    ASSERT_NE(node->setAnimation(0, "short", false), nullptr);
    TrackEntry* queued = node->addAnimation(0, "swing", false, 0.f);
    ASSERT_NE(queued, nullptr);
    int takeover = 0;
    int completed = 0;
    queued->setStartListener([&](TrackEntry*) { takeover = frame; });
    queued->setCompleteListener([&](TrackEntry*, int) { completed = frame; });
    step(node, 120);
    // 0.3 s and 0.3 + 1 s at 60 updates a second.
    EXPECT_EQ(takeover, 18);
    EXPECT_EQ(completed, 78);
    EXPECT_FLOAT_EQ(queued->getMixDuration(), 0.2f);
}

// The listener replaces the very entry that is calling it. Replacement ends that entry at once, so
// "end short @60" is logged before the node-wide listener hears of pass 2, and the entry must stay
// readable until that last call is done.
TEST_F(Skeleton, ListenerMaySetTheNextAnimationOnItsOwnTrack)
{
    SkeletonAnimation* node = load();
    ASSERT_NE(node, nullptr);
    recordNodeEvents(node);
    TrackEntry* looping = node->setAnimation(0, "short", true);
    ASSERT_NE(looping, nullptr);
    TrackEntry* last = nullptr;
    looping->setCompleteListener([&](TrackEntry*, int loops) {
        // Pass 1 is ignored, so the replacement is made only once, at update 60.
        if (loops != 2) return;
        last = node->setAnimation(0, "short", false);
        last->setCompleteListener([&](TrackEntry*, int) { log("last pass done"); });
    });
    step(node, 120);
    const std::vector<std::string> expected = {
        "start short @1", "complete short 1 @30", "end short @60", "complete short 2 @60",
        // The entry set from the listener first plays in the next update.
        "start short @61", "last pass done @90", "complete short 1 @90", "end short @90"};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(node->getCurrent(0), nullptr);
}

// Complete is reported before the track looks for a successor, so an entry queued from the
// listener is still picked up in update 30. "swing" then takes 60 updates and completes at 90,
// inside the 100 that are run.
TEST_F(Skeleton, ListenerMayQueueAfterTheEntryThatJustCompleted)
{
    SkeletonAnimation* node = load();
    ASSERT_NE(node, nullptr);
    recordNodeEvents(node);
    TrackEntry* first = node->setAnimation(0, "short", false);
    ASSERT_NE(first, nullptr);
    first->setCompleteListener([&](TrackEntry*, int) { node->addAnimation(0, "swing", false, 0.f); });
    step(node, 100);
    // Queued behind an entry already at its end, "swing" takes over at once.
    const std::vector<std::string> expected = {"start short @1", "complete short 1 @30", "end short @30",
                                               "start swing @30", "complete swing 1 @90", "end swing @90"};
    EXPECT_EQ(events, expected);
}

// Clearing from a callback empties both tracks while the update is still going through them. Both
// entries get their end event in track order, and the 30 updates that follow report nothing.
TEST_F(Skeleton, ListenerMayClearTheTracks)
{
    SkeletonAnimation* node = load();
    ASSERT_NE(node, nullptr);
    recordNodeEvents(node);
    ASSERT_NE(node->setAnimation(0, "short", true), nullptr);
    ASSERT_NE(node->setAnimation(1, "swing", true), nullptr);
    // Takes the place of the complete listener set by recordNodeEvents, so these lines carry no
    // pass count. The start and end listeners stay as they were.
    node->setCompleteListener([&](TrackEntry* e, int) {
        log("complete " + e->getAnimationName());
        node->clearTracks();
    });
    step(node, 60);
    const std::vector<std::string> expected = {"start short @1", "start swing @1", "complete short @30",
                                               "end short @30", "end swing @30"};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(node->getCurrent(0), nullptr);
    EXPECT_EQ(node->getCurrent(1), nullptr);
}

// The two setAnimation calls are nested: the outer one puts in "short" and ends "swing", whose
// listener then puts in a new "swing". This ends "short" first, so its end is logged before that
// of the outer "swing", and without a start since it was never updated.
TEST_F(Skeleton, EndListenerMaySetAnimationWhileItsEntryIsReplaced)
{
    SkeletonAnimation* node = load();
    ASSERT_NE(node, nullptr);
    recordNodeEvents(node);
    TrackEntry* swing = node->setAnimation(0, "swing", true);
    ASSERT_NE(swing, nullptr);
    TrackEntry* fromListener = nullptr;
    // The listener belongs to the first entry only. The entry it creates has none, so the calls do
    // not go on nesting.
    swing->setEndListener([&](TrackEntry*) { fromListener = node->setAnimation(0, "swing", false); });
    step(node, 3);
    node->setAnimation(0, "short", false);
    // The later call wins; "short", replaced before it played, still ends.
    EXPECT_EQ(node->getCurrent(0), fromListener);
    const std::vector<std::string> expected = {"start swing @1", "end short @3", "end swing @3"};
    EXPECT_EQ(events, expected);
    step(node, 1);
    // One update after being set, the entry has played exactly one step, so neither setAnimation
    // call moved its time.
    EXPECT_NEAR(fromListener->getTrackTime(), kFrame, 1e-6f);
}

// The outgoing animation keeps running while it fades, from 0.5 s to 0.6 s at the half-way check.
// The arm is then the mean of the two, (-24 + 42) / 2 = 9 degrees.
TEST_F(Skeleton, CrossfadeLastsTheMixDuration)
{
    SkeletonAnimation* node = load();
    ASSERT_NE(node, nullptr);
    node->setMix("swing", "short", 0.2f);
    ASSERT_NE(node->setAnimation(0, "swing", true), nullptr);
    step(node, 30);
    TrackEntry* entry = node->setAnimation(0, "short", false);
    ASSERT_NE(entry, nullptr);
    EXPECT_FLOAT_EQ(entry->getMixDuration(), 0.2f);
    step(node, 6);
    // Half way: "swing" at 0.6 s turns the arm to 30 - 54, "short" at 0.1 s to
    // 30 + 12; the root is only keyed by "swing" (54).
    const SkeletonPose& halfway = node->getPose();
    EXPECT_NEAR(halfway.findBone("arm")->rotation, 9.f, 1e-2f);
    // A bone that the incoming animation does not key is not blended: it keeps the full value of
    // the outgoing one, 90 x 0.6 = 54 degrees, until the mix is over.
    EXPECT_NEAR(halfway.findBone("root")->rotation, 54.f, 1e-2f);
    step(node, 6);
    // Done at 0.2 s: "short" alone (30 + 24), the root back to its setup.
    const SkeletonPose& after = node->getPose();
    EXPECT_NEAR(after.findBone("arm")->rotation, 54.f, 1e-2f);
    EXPECT_NEAR(after.findBone("root")->rotation, 0.f, 1e-2f);
}

// Tracks are applied in rising order, and a later one replaces just the values it has keys for.
// Here the arm is keyed by both and follows track 1, while the root is left to track 0.
TEST_F(Skeleton, HigherTrackOverridesWhatItKeys)
{
    SkeletonAnimation* node = load();
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->setAnimation(0, "swing", true), nullptr);
    ASSERT_NE(node->setAnimation(1, "short", true), nullptr);
    step(node, 15);
    const SkeletonPose& pose = node->getPose();
    // Root from "swing" (turned 22.5), arm from "short" (30 + 30 of its own).
    EXPECT_NEAR(pose.findBone("root")->rotation, 22.5f, 1e-3f);
    EXPECT_NEAR(pose.findBone("arm")->rotation, 60.f, 1e-3f);
}

// A refused call must leave the track as it was, so "swing" stays current and goes on playing.
TEST_F(Skeleton, UnknownAnimationPlaysNothingAndReturnsNoEntry)
{
    SkeletonAnimation* node = load();
    ASSERT_NE(node, nullptr);
    TrackEntry* swing = node->setAnimation(0, "swing", true);
    EXPECT_EQ(node->setAnimation(0, "no_such", false), nullptr);
    EXPECT_EQ(node->addAnimation(0, "no_such", false, 0.f), nullptr);
    EXPECT_EQ(node->setAnimation(1, "no_such", true), nullptr);
    // The listener setters accept a null entry, so a caller may pass on the result of setAnimation
    // without checking it first.
    node->setTrackCompleteListener(nullptr, [](TrackEntry*, int) {});
    node->setTrackEndListener(nullptr, [](TrackEntry*) {});
    EXPECT_EQ(node->getCurrent(0), swing);
    EXPECT_EQ(node->getCurrent(1), nullptr);
    EXPECT_EQ(node->getCurrent(-1), nullptr);
    // Track numbers run from 0 to MAX_TRACKS - 1, so this is the first one past the end.
    EXPECT_EQ(node->setAnimation(SkeletonTracks::MAX_TRACKS, "swing", true), nullptr);
    step(node, 5);
    EXPECT_NEAR(swing->getTrackTime(), 5 * kFrame, 1e-5f);
}

// Covers each input failing on its own: no JSON, no atlas, a file that exists but is not JSON,
// null data and empty paths. Each gives null rather than a half-built node.
TEST_F(Skeleton, MissingOrBrokenFilesGiveNoNode)
{
    EXPECT_EQ(SkeletonAnimation::createWithFile(kDir + "/missing.json", kAtlas, kScale), nullptr);
    EXPECT_EQ(SkeletonAnimation::createWithFile(kJson, kDir + "/missing.atlas", kScale), nullptr);
    EXPECT_EQ(SkeletonAnimation::createWithFile(kAtlas, kAtlas, kScale), nullptr);
    EXPECT_EQ(SkeletonAnimation::createWithData(nullptr), nullptr);
    EXPECT_EQ(SkeletonData::createFromFiles("", "", kScale), nullptr);
}

// Errors in the structure refuse the whole file, while a wrong type in a single value only costs
// that value. A parent must be listed before its children, which is why a bone naming a "later"
// parent is refused.
TEST_F(Skeleton, MalformedJsonIsRefused)
{
    Atlas* atlas = Atlas::create(kAtlas);
    ASSERT_NE(atlas, nullptr);
    const char* cases[] = {
        "{",
        "[]",
        "{}",
        R"({"bones": 5})",
        R"({"bones": [{"x": 1}]})",
        R"({"bones": [{"name": "a", "parent": "later"}, {"name": "later"}]})",
        R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "nope"}]})",
        R"({"bones": [{"name": "a"}], "skins": 5})",
        R"({"bones": [{"name": "a"}], "animations": []})",
    };
    for (const char* json : cases) {
        SCOPED_TRACE(json);
        EXPECT_EQ(SkeletonData::createWithJson(json, atlas, 1.f, "inline"), nullptr);
    }
    // Wrong types inside an otherwise sound file fall back to defaults.
    SkeletonData* data = SkeletonData::createWithJson(
        R"({"bones": [{"name": "a", "x": "far", "scaleX": null}],
            "animations": {"idle": {"bones": {"a": {"rotate": [{"time": "soon", "angle": 5}], "nope": 3}}}}})",
        atlas, 1.f, "inline");
    ASSERT_NE(data, nullptr);
    // "far" is not a number, so x takes its default of 0. The null scale below becomes 1 rather
    // than 0, which would have flattened the bone.
    EXPECT_FLOAT_EQ(data->getBones()[0].x, 0.f);
    EXPECT_FLOAT_EQ(data->getBones()[0].scaleX, 1.f);
    ASSERT_NE(data->findAnimation("idle"), nullptr);
}

// Both layouts have to give the same lookups, so one set of checks runs over the fixture's skins
// and over an inline object.
TEST_F(Skeleton, SkinsMayBeAnObjectOrAnArray)
{
    Atlas* atlas = Atlas::create(kAtlas);
    ASSERT_NE(atlas, nullptr);
    SkeletonData* fromArray = SkeletonData::createFromFiles(kJson, kAtlas, kScale);
    SkeletonData* fromObject = SkeletonData::createWithJson(
        R"({"bones": [{"name": "root"}], "slots": [{"name": "body", "bone": "root", "attachment": "body"}],
            "skins": {"default": {"body": {"body": {"width": 80, "height": 80}}},
                      "blue": {"body": {"body": {"path": "body_blue", "width": 80, "height": 80}}}}})",
        atlas, kScale, "inline");
    for (SkeletonData* data : {fromArray, fromObject}) {
        ASSERT_NE(data, nullptr);
        int slot = data->findSlot("body");
        // Attachments are found by slot and by the name used in the skin, not by atlas region. The
        // blue skin keeps the name "body" and points its path at "body_blue", so one lookup finds
        // a different picture in each skin.
        int name = data->findAttachmentName(slot, "body");
        const RegionAttachment* plain = data->getDefaultSkin()->find(slot, name);
        ASSERT_NE(data->findSkin("blue"), nullptr);
        const RegionAttachment* blue = data->findSkin("blue")->find(slot, name);
        ASSERT_NE(plain, nullptr);
        ASSERT_NE(blue, nullptr);
        // The blue body sits in the right half of the page.
        EXPECT_FLOAT_EQ(plain->texCoords[0].x, 0.f);
        EXPECT_FLOAT_EQ(blue->texCoords[0].x, 0.5f);
        // 80 x 80 at half scale, centred on the bone.
        EXPECT_FLOAT_EQ(plain->corners[0].x, -20.f);
        EXPECT_FLOAT_EQ(plain->corners[3].y, 20.f);
    }
}

// The first page gives its region as bounds and offsets on one line each, the second as separate
// xy and size lines. A blank line ends a page, and the next page starts with its image name.
TEST_F(Skeleton, AtlasReadsBothRegionNotations)
{
    Atlas* atlas = Atlas::createWithText(
        "two_bones.png\nsize: 8, 8\nfilter: Linear, Linear\npma: true\n"
        "turned\n  bounds: 1, 2, 3, 4\n  offsets: 1, 1, 5, 6\n  rotate: 90\n"
        "\ntwo_bones.png\nsize: 8,8\n"
        "plain\n  rotate: false\n  xy: 4, 0\n  size: 4, 4\n  index: -1\n",
        kDir, "inline");
    ASSERT_NE(atlas, nullptr);
    ASSERT_EQ(atlas->getPages().size(), 2u);
    EXPECT_TRUE(atlas->getPages()[0].premultipliedAlpha);
    const AtlasRegion* turned = atlas->findRegion("turned");
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->degrees, 90);
    // Width and height stay those of the upright picture. Only the texture coordinates swap them,
    // so u2 = (1 + 4) / 8 and v2 = (2 + 3) / 8.
    EXPECT_EQ(turned->width, 3);
    EXPECT_EQ(turned->height, 4);
    EXPECT_EQ(turned->originalWidth, 5);
    EXPECT_EQ(turned->originalHeight, 6);
    EXPECT_FLOAT_EQ(turned->offsetX, 1.f);
    // Turned a quarter, the packed area is 4 wide and 3 high.
    EXPECT_FLOAT_EQ(turned->u, 1.f / 8.f);
    EXPECT_FLOAT_EQ(turned->v, 2.f / 8.f);
    EXPECT_FLOAT_EQ(turned->u2, 5.f / 8.f);
    EXPECT_FLOAT_EQ(turned->v2, 5.f / 8.f);
    const AtlasRegion* plain = atlas->findRegion("plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->page, 1);
    // Without an original size in the text, the packed size stands in for it.
    EXPECT_EQ(plain->originalWidth, 4);
    EXPECT_FLOAT_EQ(plain->u2, 1.f);
    EXPECT_EQ(atlas->findRegion("absent"), nullptr);

    // In turn: empty text, a page without an image name, a page size that is not a number, an
    // image that is not on disk, and an xy with one number instead of two.
    const char* broken[] = {"", "size: 8, 8\n", "two_bones.png\nsize: a, b\n", "missing.png\nr\n  xy: 0, 0\n",
                            "two_bones.png\nr\n  xy: 1\n"};
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Atlas::createWithText(text, kDir, "inline"), nullptr);
    }
}

// Atlases with numbers that no page could hold are refused with one line
// rather than laid out with sums past an int's range.
struct HostileAtlasCase {
    const char* name;
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// struct. It makes a parameter print as its name.
void PrintTo(const HostileAtlasCase& hostile, std::ostream* out)
{
    *out << hostile.name;
}

// Collects what the engine logs during a case, so a test can count the lines as well as check the
// result.
class HostileAtlas : public ::testing::TestWithParam<HostileAtlasCase> {
protected:
    void SetUp() override
    {
        Log::setSink([this](LogLevel, const std::string&, const std::string& line) { lines.push_back(line); });
    }
    // The sink holds a pointer to this fixture, so it must be gone before the fixture is
    // destroyed.
    void TearDown() override { Log::setSink(nullptr); }

    std::vector<std::string> lines;
};

// Exactly one line is expected, so the reader has to stop at the first bad number. The line must
// give the atlas name passed in and the word "line" after it.
TEST_P(HostileAtlas, IsRefusedWithOneLine)
{
    EXPECT_EQ(Atlas::createWithText(GetParam().text, kDir, "hostile.atlas"), nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"hostile.atlas\" line"), std::string::npos) << lines[0];
}

// A macro rather than a constant, because the compiler joins only adjacent string literals and the
// case struct keeps a plain char pointer.
#define POCKO_PAGE "two_bones.png\nsize: 8, 8\nr\n"
// Some of these numbers would look valid if cut to 32 bits: 4294967386 is 2^32 + 90 and would
// become a quarter turn, and 4294967304 is 2^32 + 8 and would become the true page width. The
// corner at 2147483647 fits an int, but adding the size of 20 does not.
INSTANTIATE_TEST_SUITE_P(
    Numbers, HostileAtlas,
    ::testing::Values(HostileAtlasCase{"CornerAtIntMax", POCKO_PAGE "  xy: 2147483647, 0\n  size: 20, 20\n"},
                      HostileAtlasCase{"CornerPastInt", POCKO_PAGE "  xy: 99999999999, 0\n  size: 4, 4\n"},
                      HostileAtlasCase{"WidthAtIntMin", POCKO_PAGE "  bounds: 0, 0, -2147483648, 4\n"},
                      HostileAtlasCase{"TurnPastInt", POCKO_PAGE "  rotate: 4294967386\n"},
                      HostileAtlasCase{"OffsetPastFloat", POCKO_PAGE "  size: 4, 4\n  offset: 1e39, 0\n"},
                      HostileAtlasCase{"OffsetNotANumber", POCKO_PAGE "  offset: nan, 0\n"},
                      HostileAtlasCase{"PageWiderThanAnyTexture", "two_bones.png\nsize: 4294967304, 8\n"}),
    [](const ::testing::TestParamInfo<HostileAtlasCase>& testCase) { return std::string(testCase.param.name); });
#undef POCKO_PAGE

// Out-of-range numbers are treated like wrong types: each falls back to its own default and the
// file still loads. The length of 5 next to them shows that sound values in the same bone are
// kept.
TEST_F(Skeleton, NumbersPastAnyRealSkeletonGiveTheirDefaults)
{
    Atlas* atlas = Atlas::create(kAtlas);
    ASSERT_NE(atlas, nullptr);
    std::vector<std::string> lines;
    Log::setSink([&lines](LogLevel, const std::string&, const std::string& line) { lines.push_back(line); });
    SkeletonData* data = SkeletonData::createWithJson(
        R"({"bones": [{"name": "root", "x": 1e39, "y": -1e300, "rotation": 1e7, "scaleX": 1e39, "length": 5}],
            "animations": {
              "blink": {"bones": {"root": {"rotate": [{"time": 1e-30, "angle": 90}]}}},
              "late": {"bones": {"root": {"translate": [{"time": 0}, {"time": 1e30, "x": 1e39}, {"time": 2, "x": 3}]}}},
              "back": {"bones": {"root": {"rotate": [{"time": -4, "angle": 1e39}, {"time": 0.5, "angle": 45}]}}}}})",
        atlas, 1.f, "out-of-range.json");
    // The sink refers to a local vector, so it is removed before the first ASSERT, which could
    // leave the test early.
    Log::setSink(nullptr);
    ASSERT_NE(data, nullptr);
    const SkeletonBoneData& root = data->getBones()[0];
    EXPECT_FLOAT_EQ(root.x, 0.f);
    EXPECT_FLOAT_EQ(root.y, 0.f);
    EXPECT_FLOAT_EQ(root.rotation, 0.f);
    EXPECT_FLOAT_EQ(root.scaleX, 1.f);
    EXPECT_FLOAT_EQ(root.length, 5.f);

    // A clip over sooner than a millisecond is a still pose.
    ASSERT_NE(data->findAnimation("blink"), nullptr);
    EXPECT_FLOAT_EQ(data->findAnimation("blink")->duration, 0.f);
    // Times past an hour count as 0; the duration is the last sound key.
    const SkeletonClip* late = data->findAnimation("late");
    ASSERT_NE(late, nullptr);
    EXPECT_FLOAT_EQ(late->duration, 2.f);
    ASSERT_EQ(late->bones.size(), 1u);
    // A key with a bad time is kept, with its time set to 0, rather than dropped, so there are
    // still three keys.
    ASSERT_EQ(late->bones[0].translate.size(), 3u);
    EXPECT_FLOAT_EQ(late->bones[0].translate[1].time, 0.f);
    EXPECT_FLOAT_EQ(late->bones[0].translate[1].x, 0.f);
    const SkeletonClip* back = data->findAnimation("back");
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->duration, 0.5f);
    ASSERT_EQ(back->bones[0].rotate.size(), 2u);
    EXPECT_FLOAT_EQ(back->bones[0].rotate[0].time, 0.f);
    EXPECT_FLOAT_EQ(back->bones[0].rotate[0].angle, 0.f);

    int warnings = 0;
    for (const std::string& line : lines) warnings += line.find("replaced by their defaults") != std::string::npos;
    // All the replaced values in the file share one warning, so a badly broken file cannot flood
    // the log.
    EXPECT_EQ(warnings, 1);

    // The still pose loops; its passes are counted without running past an int.
    SkeletonAnimation* node = SkeletonAnimation::createWithData(data);
    ASSERT_NE(node, nullptr);
    node->retain();
    TrackEntry* entry = node->setAnimation(0, "blink", true);
    ASSERT_NE(entry, nullptr);
    int completions = 0;
    node->setCompleteListener([&completions](TrackEntry*, int) { ++completions; });
    step(node, 30);
    EXPECT_FLOAT_EQ(entry->getAnimationTime(), 0.f);
    // A loop of zero length counts one pass for each update. Dividing the elapsed time by the
    // duration would have no finite answer here.
    EXPECT_EQ(completions, 30);
    node->release();
}

// One pixel to check, with y counted downwards as in the image, while node positions count
// upwards.
struct Sample {
    int x;
    int y;   // pixels, from the top
    Color4B color;
};

// The prepare step changes the node after it is loaded and placed, and the samples are then looked
// up in one drawn frame.
struct DrawCase {
    const char* name;
    std::function<void(SkeletonAnimation*)> prepare;
    std::vector<Sample> samples;
};

// Four different colours in the flag's quarters reveal a wrong turn or flip that a plain picture
// would hide. Mirroring swaps x = 90 and x = 110 about the node's own x of 100, and the unmirrored
// rows keep their colours.
TEST_F(Skeleton, DrawsSlotsWithSkinOpacityAndMirroring)
{
    const Color4B red(255, 0, 0, 255), blue(0, 0, 255, 255), black(0, 0, 0, 255);
    const Color4B green(0, 255, 0, 255), yellow(255, 255, 0, 255), cyan(0, 255, 255, 255),
        magenta(255, 0, 255, 255);
    // The node sits at (100, 100) of a 200 x 200 frame: the body covers
    // 80..120 both ways, the flag 80..120 across and 150..170 up (pixel rows
    // 30..50), upright although its region is packed turned.
    const DrawCase cases[] = {
        {"setup pose", [](SkeletonAnimation*) {},
         {{100, 100, red}, {90, 35, green}, {110, 35, yellow}, {90, 45, cyan}, {110, 45, magenta}, {60, 100, black}}},
        {"skin switch shows at once", [](SkeletonAnimation* n) { EXPECT_TRUE(n->setSkin("blue")); },
         {{100, 100, blue}, {90, 35, green}}},
        {"back to the default skin",
         [](SkeletonAnimation* n) {
             n->setSkin("blue");
             n->setSkin("default");
         },
         {{100, 100, red}}},
        {"unknown skin is ignored", [](SkeletonAnimation* n) { EXPECT_FALSE(n->setSkin("nope")); },
         {{100, 100, red}}},
        {"negative x scale mirrors", [](SkeletonAnimation* n) { n->setScaleX(-1.f); },
         {{90, 35, yellow}, {110, 35, green}, {90, 45, magenta}}},
        {"opacity zero hides", [](SkeletonAnimation* n) { n->setOpacity(0); }, {{100, 100, black}, {90, 35, black}}},
        {"opacity dims", [](SkeletonAnimation* n) { n->setOpacity(128); }, {{100, 100, Color4B(128, 0, 0, 255)}}},
        {"slot colour keys fade", [](SkeletonAnimation* n) {
             n->setAnimation(0, "short", false);
             for (int i = 0; i < 15; ++i) n->update(kFrame);
         },
         {{100, 100, Color4B(128, 0, 0, 255)}}},
    };
    // Skin, scale and opacity stay on a node, so each case loads its own.
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        SkeletonAnimation* node = load();
        ASSERT_NE(node, nullptr);
        node->setPosition(100.f, 100.f);
        c.prepare(node);

        const int width = 200;
        const int height = 200;
        std::vector<uint8_t> pixels =
            engine_test::drawnPixels(node, width, height, Color4B::BLACK, FLAGS_TRANSFORM_DIRTY);
        // Checked before indexing, since a short buffer would make the pixel lookups below read
        // past its end.
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(width) * height * 4);
        for (const Sample& s : c.samples) {
            SCOPED_TRACE("pixel " + std::to_string(s.x) + "," + std::to_string(s.y));
            // Rows are stored from the top with four bytes a pixel, so pixel (90, 35) starts at
            // byte (35 x 200 + 90) x 4 = 28360.
            const uint8_t* p = &pixels[(static_cast<std::size_t>(s.y) * static_cast<std::size_t>(width) +
                                        static_cast<std::size_t>(s.x)) * 4];
            // The tolerance of 2 takes up rounding in the blend: half of 255 is 127.5, and the
            // fade case expects 128.
            EXPECT_NEAR(p[0], s.color.r, 2);
            EXPECT_NEAR(p[1], s.color.g, 2);
            EXPECT_NEAR(p[2], s.color.b, 2);
        }
    }
}

// The node is driven by the Director here, not by step, and each mainLoop call has to advance it
// by one kFrame while it is in the running scene.
TEST_F(Skeleton, PlaysOnlyWhileInTheRunningScene)
{
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    director->mainLoop();

    SkeletonAnimation* node = load();
    ASSERT_NE(node, nullptr);
    // The test's own reference keeps the node alive while it has no parent, both before addChild
    // and after removeFromParent.
    node->retain();
    TrackEntry* entry = node->setAnimation(0, "swing", true);
    // Not in a scene yet: nothing plays.
    director->mainLoop();
    EXPECT_FLOAT_EQ(entry->getTrackTime(), 0.f);

    scene->addChild(node);
    for (int i = 0; i < 10; ++i) director->mainLoop();
    EXPECT_NEAR(entry->getTrackTime(), 10 * kFrame, 1e-5f);

    node->removeFromParent();
    for (int i = 0; i < 5; ++i) director->mainLoop();
    // Time stands still while the node is out of the scene: the five loops add nothing, and the
    // entry is still there to be resumed.
    EXPECT_NEAR(entry->getTrackTime(), 10 * kFrame, 1e-5f);

    // Re-added after a cleanup, it plays on.
    scene->addChild(node);
    for (int i = 0; i < 5; ++i) director->mainLoop();
    // 10 updates before the removal and 5 after it make 15, so playback goes on from where it
    // stopped instead of starting over.
    EXPECT_NEAR(entry->getTrackTime(), 15 * kFrame, 1e-5f);
    node->release();
}
