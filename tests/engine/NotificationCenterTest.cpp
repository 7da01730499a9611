/*
 * Runs the shared NotificationCenter through registration, posting and removal, and reads the
 * result from a journal of names. A post calls each listener's callback, which appends the
 * listener's name and then runs an optional action, so the journal records the exact order of
 * delivery. The action is where a test removes, adds or posts while a delivery is still under way.
 * The center is a singleton that outlives each test, so the fixture empties it after every one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/NotificationCenter.h"
#include "engine/core/Ref.h"

namespace {

using stage::NotificationCenter;
using stage::Ref;

// An observer object that writes its name into a shared journal when called.
struct Listener : Ref {
    Listener(std::string name, std::vector<std::string>* journal) : name(std::move(name)), journal(journal) {}
    void onEvent(Ref* object)
    {
        journal->push_back(name);
        received = object;
        // Runs after the journal entry is written, so a nested post made by the action adds its
        // names behind this listener's own.
        if (action) action();
    }
    void onOther(Ref*) { journal->push_back(name + "-other"); }
    std::string name;
    std::vector<std::string>* journal;
    // Borrowed, not retained. Null means either that nothing arrived or that the post carried no
    // object.
    Ref* received = nullptr;
    std::function<void()> action;
};

class NotificationCenterTest : public ::testing::Test {
protected:
    // The listeners are locals of the test body and are already destroyed here. Entries left in
    // the center would carry dangling pointers into the next test.
    void TearDown() override { center->removeAllObserversOfAllTargets(); }

    void observe(Listener& listener, const std::string& name)
    {
        center->addObserver(&listener, callfuncO_selector(Listener::onEvent), name);
    }

    NotificationCenter* center = NotificationCenter::getInstance();
    std::vector<std::string> journal;
};

TEST_F(NotificationCenterTest, DeliversInRegistrationOrderWithTheObject)
{
    Listener a("a", &journal), b("b", &journal), c("c", &journal), elsewhere("x", &journal);
    // Registered as b, a, c although constructed as a, b, c, so the journal can tell registration
    // order from any other order.
    observe(b, "score");
    observe(a, "score");
    observe(elsewhere, "lives");
    observe(c, "score");
    Listener payload("payload", &journal);
    center->postNotification("score", &payload);
    EXPECT_EQ(journal, (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(a.received, &payload);
    EXPECT_EQ(elsewhere.received, nullptr);

    // A name nobody observes is dropped.
    center->postNotification("nobody");
    EXPECT_EQ(journal.size(), 3u);
}

TEST_F(NotificationCenterTest, SameTargetAndNameTwiceIsIgnored)
{
    Listener a("a", &journal);
    observe(a, "buy");
    observe(a, "buy");
    // A different member under the same name does not double up either.
    center->addObserver(&a, callfuncO_selector(Listener::onOther), "buy");
    // Target and name alone form the key, so a callable collides with a member callback too. The
    // count stays 1 and the first registration wins.
    center->addObserver(&a, "buy", [this](Ref*) { journal.push_back("lambda"); });
    EXPECT_EQ(center->getObserverCount(), 1u);
    center->postNotification("buy");
    EXPECT_EQ(journal, (std::vector<std::string>{"a"}));

    // The same target may still observe other names.
    center->addObserver(&a, callfuncO_selector(Listener::onOther), "video");
    center->postNotification("video");
    EXPECT_EQ(journal.back(), "a-other");
}

TEST_F(NotificationCenterTest, ObserverRemovedDuringAPostIsSkippedAndTheRestStillRun)
{
    Listener first("first", &journal), second("second", &journal), third("third", &journal);
    observe(first, "tick");
    observe(second, "tick");
    observe(third, "tick");
    // The first removes itself and the one after it while the post runs.
    first.action = [&] {
        // Both removals happen while the center is still working through "tick": first is in the
        // middle of its own call, second has not been reached, and third must not be lost when the
        // entries around it go.
        center->removeObserver(&first, "tick");
        center->removeObserver(&second, "tick");
    };
    center->postNotification("tick");
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "third"}));

    // Starting from an empty journal, the second post shows that the two removals are permanent
    // and not just skipped for one round.
    journal.clear();
    center->postNotification("tick");
    EXPECT_EQ(journal, (std::vector<std::string>{"third"}));
}

TEST_F(NotificationCenterTest, ObserverAddedDuringAPostWaitsForTheNextOne)
{
    Listener first("first", &journal), late("late", &journal);
    observe(first, "tick");
    // This runs on both posts. The second time it registers late again, which is ignored as a
    // duplicate, so the final journal holds "late" once.
    first.action = [&] { observe(late, "tick"); };
    center->postNotification("tick");
    EXPECT_EQ(journal, (std::vector<std::string>{"first"}));
    center->postNotification("tick");
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "first", "late"}));
}

TEST_F(NotificationCenterTest, PostingFromInsideADeliveryRunsTheInnerPostAtOnce)
{
    Listener outer("outer", &journal), inner("inner", &journal), after("after", &journal);
    observe(outer, "outer");
    observe(inner, "inner");
    observe(after, "outer");
    // Delivery is synchronous: "inner" lands before "after", although after was registered for the
    // outer name before the post began.
    outer.action = [&] { center->postNotification("inner"); };
    center->postNotification("outer");
    EXPECT_EQ(journal, (std::vector<std::string>{"outer", "inner", "after"}));
}

TEST_F(NotificationCenterTest, RemoveAllObserversOfATargetCountsAndStopsOnlyThem)
{
    Listener a("a", &journal), b("b", &journal);
    observe(a, "one");
    observe(a, "two");
    // A callable is filed under its target like a member callback, so it is part of the 3 removed
    // below.
    center->addObserver(&a, "three", [this](Ref*) { journal.push_back("a-three"); });
    observe(b, "one");
    EXPECT_EQ(center->removeAllObservers(&a), 3);
    EXPECT_EQ(center->removeAllObservers(&a), 0);
    // Of the three names only "one" still has an observer, b, which gives a single entry.
    for (const char* name : {"one", "two", "three"}) center->postNotification(name);
    EXPECT_EQ(journal, (std::vector<std::string>{"b"}));
    EXPECT_FALSE(center->hasObserver(&a, "one"));
    EXPECT_TRUE(center->hasObserver(&b, "one"));
}

TEST_F(NotificationCenterTest, SenderFilterLimitsDeliveryToThatObject)
{
    Listener a("a", &journal), unfiltered("u", &journal);
    Listener sender("sender", &journal), stranger("stranger", &journal);
    // The last argument restricts a to posts whose object is sender.
    center->addObserver(&a, callfuncO_selector(Listener::onEvent), "hit", &sender);
    observe(unfiltered, "hit");
    center->postNotification("hit", &stranger);
    center->postNotification("hit");
    center->postNotification("hit", &sender);
    // Stranger reaches only u, the post without an object again only u, and sender reaches a and
    // then u in registration order.
    EXPECT_EQ(journal, (std::vector<std::string>{"u", "u", "a", "u"}));
}

TEST_F(NotificationCenterTest, CallableObserverRemovingItselfFinishesItsCall)
{
    Listener owner("owner", &journal);
    std::string captured = "still here";
    // The string is captured by copy and so lives inside the callable. Were the callable destroyed
    // by the removal, the read after it would touch freed memory.
    center->addObserver(&owner, "once", [&, captured](Ref*) {
        center->removeObserver(&owner, "once");
        // The callable's own state must outlive its removal.
        journal.push_back(captured);
    });
    center->postNotification("once");
    center->postNotification("once");
    EXPECT_EQ(journal, (std::vector<std::string>{"still here"}));
}

} // namespace
