// The UI kit and the lives: utilities, numbered transitions, the back-key
// exit, the popup base, the lives stock with its mirror and the full-life
// countdown.
#include <climits>

#include "UiTestSupport.h"
#include "data/GamePreferences.h"
#include "data/ShopItem.h"
#include "desktop/HostToast.h"
#include "engine/core/RefArray.h"
#include "engine/scene/Transitions.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "map/AlivePopup.h"
#include "map/Lives.h"
#include "map/NoLifePopup.h"
#include "platform/NotificationNames.h"
#include "ui/BasePopup.h"
#include "ui/DoubleBackKeyExitUtil.h"
#include "ui/TransitionsManager.h"
#include "ui/UiFactory.h"

using namespace stage;
using ui_test::UiTest;

namespace {

// 2024-12-31 22:00:00 UTC and 2025-01-01 08:00 / 23:00 UTC.
constexpr double NEW_YEARS_EVE_22H = 1735682400.0;
constexpr double NEW_YEAR_8H = 1735718400.0;
constexpr double NEW_YEAR_23H = 1735772400.0;

} // namespace

// Multi-byte UTF-8 characters are treated byte by byte. The two bytes of the accented letter in
// the second safeUrl case turn into two underscores, while toLowerCase leaves both bytes of its
// accented capital as they are.
TEST(MobileUtilsText, SafeUrlKeepsLettersAndDigitsAndLowerCaseTouchesOnlyAscii)
{
    EXPECT_EQ(MobileUtils::safeUrl("x1-Yz"), "x1_Yz");
    EXPECT_EQ(MobileUtils::safeUrl("10205 fb/ID\xC3\xA9"), "10205_fb_ID__");
    // Ids that differ in one digit must stay different, as two players would otherwise share one
    // cleaned-up name.
    EXPECT_NE(MobileUtils::safeUrl("id12"), MobileUtils::safeUrl("id13"));
    EXPECT_EQ(MobileUtils::toLowerCase("Pocko ADVENTURE \xC3\x89-9"), "pocko adventure \xC3\x89-9");
}

TEST_F(UiTest, DayTestsFollowTheUtcCalendar)
{
    // The two times are only ten hours apart but lie on either side of midnight UTC, so a test on
    // 24 elapsed hours would give the wrong answer here. The later pair, 08:00 and 23:00, is
    // fifteen hours apart and still one day.
    now = NEW_YEAR_8H;
    EXPECT_TRUE(MobileUtils::isAnotherDay(NEW_YEARS_EVE_22H));
    EXPECT_FALSE(MobileUtils::isToday(NEW_YEARS_EVE_22H));
    EXPECT_TRUE(MobileUtils::isToday(NEW_YEAR_8H - 3600.0));
    now = NEW_YEAR_23H;
    EXPECT_FALSE(MobileUtils::isAnotherDay(NEW_YEAR_8H));
    // A time after now is no other day.
    EXPECT_FALSE(MobileUtils::isAnotherDay(NEW_YEAR_23H + 86400.0 * 40));
}

TEST_F(UiTest, DescendantSearchIsDepthFirstAndRemovalTakesEveryTaggedNode)
{
    Node* root = Node::create();
    scene->addChild(root);
    Node* branch = Node::create();
    root->addChild(branch);
    Node* deep = Node::create();
    deep->setTag(7);
    branch->addChild(deep);
    Node* shallowLater = Node::create();
    shallowLater->setTag(7);
    root->addChild(shallowLater);
    // Both deep and shallowLater carry tag 7. The search goes down into branch before it looks at
    // its next sibling, so the grandchild wins over the direct child; a level-by-level search
    // would return shallowLater.
    EXPECT_EQ(MobileUtils::getChildEx(root, 7), deep);
    EXPECT_EQ(MobileUtils::getChildEx(root, 8), nullptr);

    RefArray* list = RefArray::create();
    list->addObject(deep);
    EXPECT_TRUE(MobileUtils::ObjectInArray(deep, list));
    EXPECT_FALSE(MobileUtils::ObjectInArray(shallowLater, list));

    // The check is made on the grandchild, since hiding has to reach the descendants and not just
    // root itself.
    MobileUtils::setVisibleEx(root, false);
    EXPECT_FALSE(deep->isVisible());
    MobileUtils::removeChildByTagEx(root, 7);
    EXPECT_EQ(MobileUtils::getChildEx(root, 7), nullptr);
    // root keeps branch, which has no tag 7, and loses shallowLater. branch loses deep, so removal
    // goes on after the first match and through all levels.
    EXPECT_EQ(root->getChildrenCount(), 1u);
    EXPECT_EQ(branch->getChildrenCount(), 0u);
}

// ---- Transitions by number ----

struct TransitionCase {
    int number;
    const char* name;   // class of the transition, "" for none
    // Depth test state expected of the Director once the transition has been created.
    bool depthTest;
};

// Each table row runs as its own test with a fresh UiTest fixture, so the scene and Director
// settings of one number don't decide the result of the next.
class TransitionsByNumber : public UiTest, public testing::WithParamInterface<TransitionCase> {};

TEST_P(TransitionsByNumber, NumberMakesItsTransition)
{
    const TransitionCase& c = GetParam();
    Scene* next = Scene::create();
    // The Director starts in the opposite state to the expected one. A createTransition that left
    // the setting alone would then fail the check below for page turns and for the other classes
    // alike.
    Director::getInstance()->setDepthTest(!c.depthTest);
    TransitionScene* transition = TransitionsManager::sharedManager()->createTransition(c.number, 0.5f, next);
    if (!*c.name) {
        EXPECT_EQ(transition, nullptr);
        // A number without a transition must leave the running scene in place, even when it goes
        // through transitionScene. The two frames give a scene change time to show up before the
        // check.
        TransitionsManager::sharedManager()->transitionScene(c.number, 0.5f, next);
        runFrames(2);
        EXPECT_EQ(Director::getInstance()->getRunningScene(), scene);
        return;
    }
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(RunReport::getClassName(transition), c.name);
    EXPECT_EQ(Director::getInstance()->getDepthTest(), c.depthTest);
    // The two fade numbers make the same class, so the class name can't tell them apart; the
    // colour does.
    if (c.number == TRANSITION_FADE_WHITE) {
        EXPECT_EQ(static_cast<TransitionFade*>(transition)->getColor(), Color3B::WHITE);
    }
    if (c.number == TRANSITION_FADE) {
        EXPECT_EQ(static_cast<TransitionFade*>(transition)->getColor(), Color3B::BLACK);
    }
}

// Numbers 0 to 40 run without a gap, and 41 and -1 test just past both ends. The two page turns, 8
// and 9, are the rows that expect depth testing. They share a class name, so their direction is
// checked in PageTurnsDifferInDirection.
const TransitionCase TRANSITION_CASES[] = {
    {0, "TransitionJumpZoom", false},         {1, "TransitionProgressRadialCCW", false},
    {2, "TransitionProgressRadialCW", false}, {3, "TransitionProgressHorizontal", false},
    {4, "TransitionProgressVertical", false}, {5, "TransitionProgressInOut", false},
    {6, "TransitionProgressOutIn", false},    {7, "TransitionCrossFade", false},
    {8, "TransitionPageTurn", true},          {9, "TransitionPageTurn", true},
    {10, "TransitionFadeTR", false},          {11, "TransitionFadeBL", false},
    {12, "TransitionFadeUp", false},          {13, "TransitionFadeDown", false},
    {14, "TransitionTurnOffTiles", false},    {15, "TransitionSplitRows", false},
    {16, "TransitionSplitCols", false},       {17, "TransitionFade", false},
    {18, "TransitionFade", false},            {19, "TransitionFlipX", false},
    {20, "TransitionFlipX", false},           {21, "TransitionFlipY", false},
    {22, "TransitionFlipY", false},           {23, "TransitionFlipAngular", false},
    {24, "TransitionFlipAngular", false},     {25, "TransitionZoomFlipX", false},
    {26, "TransitionZoomFlipX", false},       {27, "TransitionZoomFlipY", false},
    {28, "TransitionZoomFlipY", false},       {29, "TransitionZoomFlipAngular", false},
    {30, "TransitionZoomFlipAngular", false}, {31, "TransitionShrinkGrow", false},
    {32, "TransitionRotoZoom", false},        {33, "TransitionMoveInL", false},
    {34, "TransitionMoveInR", false},         {35, "TransitionMoveInT", false},
    {36, "TransitionMoveInB", false},         {37, "TransitionSlideInL", false},
    {38, "TransitionSlideInR", false},        {39, "TransitionSlideInT", false},
    {40, "TransitionSlideInB", false},        {41, "", false},
    {-1, "", false},
};

// GoogleTest needs unique test names without a minus sign. Number -1 gives "NMinus1_None" and 8
// gives "N8_TransitionPageTurn"; the number keeps rows with the same class distinct.
INSTANTIATE_TEST_SUITE_P(Numbers, TransitionsByNumber, testing::ValuesIn(TRANSITION_CASES),
                         [](const testing::TestParamInfo<TransitionCase>& param) {
                             const TransitionCase& c = param.param;
                             std::string number = c.number < 0 ? "Minus" + std::to_string(-c.number)
                                                                : std::to_string(c.number);
                             return "N" + number + "_" + (*c.name ? c.name : "None");
                         });

TEST_F(UiTest, PageTurnsDifferInDirection)
{
    // dynamic_cast gives null for a wrong class as well as for a missing transition, so the single
    // assertion below covers both before the pointers are used.
    auto* forward = dynamic_cast<TransitionPageTurn*>(
        TransitionsManager::sharedManager()->createTransition(TRANSITION_PAGE_TURN_FORWARD, 1.f, Scene::create()));
    auto* backward = dynamic_cast<TransitionPageTurn*>(
        TransitionsManager::sharedManager()->createTransition(TRANSITION_PAGE_TURN_BACKWARD, 1.f, Scene::create()));
    ASSERT_TRUE(forward && backward);
    EXPECT_FALSE(forward->isBackwards());
    EXPECT_TRUE(backward->isBackwards());
}

// ---- Back key ----

struct BackKeyCase {
    const char* name;
    // Times counted from the start of the test, not gaps between presses. They must ascend,
    // because the loop runs the difference between neighbours.
    std::vector<float> pressesAtSeconds;
    bool enabled;
    int exitsOnPress;  // 1-based; 0: never
};

class DoubleBackKeyWithHost : public UiTest, public testing::WithParamInterface<BackKeyCase> {};

TEST_P(DoubleBackKeyWithHost, SecondPressWithinTwoSecondsEndsTheGame)
{
    const BackKeyCase& c = GetParam();
    startHost("{}");
    DoubleBackKeyExitUtil* util = DoubleBackKeyExitUtil::create(scene);
    ASSERT_NE(util, nullptr);
    util->setEnabled(c.enabled);
    float clock = 0.f;
    int exitedOn = 0;
    int toasts = 0;
    for (std::size_t i = 0; i < c.pressesAtSeconds.size(); ++i) {
        // Runs just the gap up to this press. For presses at 1, 2.5 and 4 seconds the steps are 1,
        // 1.5 and 1.5 seconds.
        runSeconds(c.pressesAtSeconds[i] - clock);
        clock = c.pressesAtSeconds[i];
        const bool hadToast = scene->getChildByTag(pocko::HostToast::TOAST_TAG) != nullptr;
        key(KeyCode::KEY_BACK);
        // Once the Director has ended, no further key may be sent, so the loop stops and keeps the
        // 1-based number of the press.
        if (Director::getInstance()->isEnded()) {
            exitedOn = static_cast<int>(i) + 1;
            break;
        }
        if (!hadToast && scene->getChildByTag(pocko::HostToast::TOAST_TAG)) ++toasts;
    }
    EXPECT_EQ(exitedOn, c.exitsOnPress);
    // Each press that doesn't exit shows one hint. An exit on press 2 leaves 1 toast, three
    // presses without an exit leave 3, and a disabled util leaves 0.
    const int expectedToasts = !c.enabled ? 0 : c.exitsOnPress ? c.exitsOnPress - 1 : static_cast<int>(c.pressesAtSeconds.size());
    EXPECT_EQ(hostCalls("showToast"), expectedToasts);
}

// With gaps of 3 seconds a press counts as a new first press, so the hint comes back each time. In
// the 1.5 second case the exit comes on press 2 and the press at 4 seconds isn't sent.
INSTANTIATE_TEST_SUITE_P(
    Presses, DoubleBackKeyWithHost,
    testing::Values(BackKeyCase{"OneSecondApart", {1.f, 2.f}, true, 2},
                    BackKeyCase{"ThreeAtOneAndAHalfSeconds", {1.f, 2.5f, 4.f}, true, 2},
                    BackKeyCase{"ThreeSecondsApartOnlyHint", {1.f, 4.f, 7.f}, true, 0},
                    BackKeyCase{"DisabledIgnoresPresses", {1.f, 1.5f}, false, 0}),
    [](const testing::TestParamInfo<BackKeyCase>& param) { return std::string(param.param.name); });

// ---- Popup base ----

TEST_F(UiTest, PopupSwallowsTouchesWhileShownAndShowingAgainClosesIt)
{
    UiFactory::loadSheet("popup_reuse.plist");
    int behindTaps = 0;
    MenuItem* behind = MenuItem::create([&](Ref*) { ++behindTaps; });
    behind->setContentSize(Size(640.f, 640.f));
    behind->setPosition(Vec2::ZERO);
    scene->addChild(Menu::create(behind, nullptr));
    BasePopup* popup = BasePopup::create();
    ASSERT_NE(popup, nullptr);
    scene->addChild(popup, 5);
    runFrames(1);
    // This tap before showing proves that the item can be reached at this point and that a popup
    // which is in the scene but not shown lets touches through. Without it the later unchanged
    // count would prove nothing.
    tap(Vec2(20.f, 20.f));
    EXPECT_EQ(behindTaps, 1);

    popup->showDialog(nullptr);
    EXPECT_TRUE(popup->isPopUpShowing());
    runSeconds(1.5f);
    tap(Vec2(20.f, 20.f));
    EXPECT_EQ(behindTaps, 1);
    EXPECT_EQ(UiStateReport::getOpenModalClassNames(), std::vector<std::string>{"BasePopup"});
    EXPECT_EQ(itemNames(), std::vector<std::string>{BasePopup::CLOSE_ICON});
    // The board came to rest at the centre of the window.
    const Vec2 board = popup->getBackground()->convertToWorldSpaceAR(Vec2::ZERO);
    EXPECT_NEAR(board.x, 320.f, 0.5f);
    EXPECT_NEAR(board.y, Director::getInstance()->getWinSize().height * 0.5f, 2.f);

    // The same call toggles. isPopUpShowing turns false at once, while the node stays visible
    // until the closing animation is over, hence the wait before isVisible is checked.
    popup->showDialog(nullptr);
    EXPECT_FALSE(popup->isPopUpShowing());
    runSeconds(0.6f);
    EXPECT_FALSE(popup->isVisible());
    tap(Vec2(20.f, 20.f));
    EXPECT_EQ(behindTaps, 2);
    EXPECT_TRUE(UiStateReport::getOpenModalClassNames().empty());
}

// ---- Lives ----

TEST_F(UiTest, LivesAreStoredInThePlayerRecordAndMirroredInMoxLife)
{
    ASSERT_TRUE(Lives::setLives(4));
    ASSERT_TRUE(Lives::addLives(2));
    // Dropping the singletons discards the values held in memory, so the 4 + 2 = 6 lives read
    // below must come from storage.
    ui_test::resetSingletons();
    DatabaseManager::getInstance()->prepareDatabase();
    EXPECT_EQ(PlayerInfo::getInstance()->getLife(), 6);
    EXPECT_EQ(Lives::getMirroredLives(), 6);

    // A negative count is stored as 0, in the player record and in the mirror.
    ASSERT_TRUE(Lives::setLives(-3));
    EXPECT_EQ(Lives::getLives(), 0);
    EXPECT_EQ(Lives::getMirroredLives(), 0);

    // The world map refills both copies, so a later sync cannot undo it.
    EXPECT_TRUE(Lives::refillOnWorldMap());
    // The first call has already filled the lives, so the second has nothing to change and reports
    // false.
    EXPECT_FALSE(Lives::refillOnWorldMap());
    ui_test::resetSingletons();
    DatabaseManager::getInstance()->prepareDatabase();
    EXPECT_EQ(PlayerInfo::getInstance()->getLife(), Lives::MAP_REFILL_LIFE_COUNT);
    EXPECT_EQ(Lives::getMirroredLives(), Lives::MAP_REFILL_LIFE_COUNT);
}

// A game over with no lives and no hearts at `now`.
void gameOver(double now)
{
    // Life, hearts and the game-over time are set before the countdown is scheduled, because the
    // remaining time is measured from that moment. The cast drops fractions of a second.
    PlayerInfo* player = PlayerInfo::getInstance();
    player->setLife(0);
    player->setHp(0);
    player->setTimeGameOver(static_cast<int64_t>(now));
    player->updatePlayerInfo();
    MobileUtils::scheduleNotifyFullLife();
}

TEST_F(UiTest, EachGameOverDoublesTheWaitOncePerRun)
{
    // The wait is 30 * 2^n seconds for the n-th game over: 60, 120, 240.
    const int64_t expected[] = {60, 120, 240};
    for (int run = 0; run < 3; ++run) {
        // A new run: the started flag is memory only.
        ConfigInfo::destroyInstance();
        gameOver(now);
        EXPECT_EQ(GamePreferences::getCountDownTimeInDay(0), run + 1);
        EXPECT_EQ(MobileUtils::getRemainSeconds(), expected[run]) << "game over " << run + 1;
        // A second game over in the same run changes nothing.
        gameOver(now);
        EXPECT_EQ(GamePreferences::getCountDownTimeInDay(0), run + 1);
        EXPECT_EQ(PlayerInfo::getInstance()->getLife(), 0);
        now += 10.0;
        EXPECT_EQ(MobileUtils::getRemainSeconds(), expected[run] - 10);
        // A million seconds is over eleven days, far past the wait; the remainder stops at 0 and
        // doesn't go negative. The next run still continues the count from there, so the gap
        // doesn't restart the doubling.
        now += 1e6;
        EXPECT_EQ(MobileUtils::getRemainSeconds(), 0);
    }
}

TEST_F(UiTest, CountdownLengthStopsAtADayAndNeverHandsOutLivesAtOnce)
{
    // These steps sit where plain doubling breaks down. 30 * 2^26 still fits 32 bits and 30 * 2^27
    // doesn't, 32 and 64 are full shift widths, and 2^1100 exceeds a double. An overflow to zero
    // or below would look like a finished wait.
    for (int step : {26, 27, 32, 64, 1100, INT_MAX}) {
        EXPECT_EQ(MobileUtils::getCountdownLength(step), MobileUtils::MAX_COUNTDOWN_SECONDS) << step;
    }
    EXPECT_EQ(MobileUtils::getCountdownLength(11), 61440);
    EXPECT_EQ(MobileUtils::getCountdownLength(0), 60);

    // The stored count goes on growing, 40 to 41, although the length derived from it is capped.
    GamePreferences::setCountDownTimeInDay(40);
    gameOver(now);
    EXPECT_EQ(GamePreferences::getCountDownTimeInDay(0), 41);
    EXPECT_EQ(PlayerInfo::getInstance()->getLife(), 0);
    EXPECT_EQ(MobileUtils::getRemainSeconds(), MobileUtils::MAX_COUNTDOWN_SECONDS);
    // A clock set back before the game over never stretches the wait.
    now -= 5000.0;
    EXPECT_EQ(MobileUtils::getRemainSeconds(), MobileUtils::MAX_COUNTDOWN_SECONDS);
}

TEST_F(UiTest, NoLifeCountdownLabelAndItsEnd)
{
    // From an hour up the seconds are dropped: 3725 is 1 h 2 min 5 s and shows as 01h 02m. Below a
    // minute the minutes part disappears as well.
    EXPECT_EQ(NoLifePopup::formatRemain(3725), "01h\n02m");
    EXPECT_EQ(NoLifePopup::formatRemain(3599), "59m\n59s");
    EXPECT_EQ(NoLifePopup::formatRemain(60), "01m\n00s");
    EXPECT_EQ(NoLifePopup::formatRemain(59), "59s");

    gameOver(now);
    int finished = 0;
    ui_test::Observer observer;
    NotificationCenter::getInstance()->addObserver(&observer, COUNTDOWN_FINISHED_MESSAGE, [&](Ref*) { ++finished; });
    NoLifePopup* popup = NoLifePopup::create();
    ASSERT_NE(popup, nullptr);
    scene->addChild(popup);
    popup->showDialog(nullptr);
    EXPECT_EQ(popup->getCountdownText(), "01m\n00s");
    // The label follows the wall clock in `now`, not the frames run: 60 - 15 = 45, and the second
    // of frames just gives the popup a chance to refresh.
    now += 15.0;
    runSeconds(1.f);
    EXPECT_EQ(popup->getCountdownText(), "45s");
    EXPECT_EQ(finished, 0);
    // 75 seconds have now passed of a 60 second wait. The popup sends the message once, stops
    // counting and closes itself.
    now += 60.0;
    runSeconds(1.f);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(popup->getIsCounting());
    EXPECT_FALSE(popup->isPopUpShowing());
    // The callback writes to a local counter, so it must be unregistered before the test returns.
    NotificationCenter::getInstance()->removeAllObservers(&observer);
}

TEST_F(UiTest, AliveRewardFillsBothCopiesAndClearsTheCountdownFlag)
{
    gameOver(now);
    // Makes sure the flag is set beforehand, so that finding it cleared later really shows the
    // effect of the reward.
    ASSERT_TRUE(ConfigInfo::getInstance()->getIsScheduleNotify());
    const int iceCreams = PlayerInfo::getInstance()->getIceCream();
    int refreshed = 0;
    ui_test::Observer observer;
    NotificationCenter::getInstance()->addObserver(&observer, UPDATE_INFO_WHEN_FILL_LIFE, [&](Ref*) { ++refreshed; });
    AlivePopup* popup = AlivePopup::create();
    ASSERT_NE(popup, nullptr);
    scene->addChild(popup);
    popup->showDialog(nullptr);
    runSeconds(1.5f);
    ASSERT_TRUE(tapItem("alive_btn_collect.png"));
    // A second tap while the first is still being handled must not pay out again. Its result is
    // ignored; the single refresh and the single ice cream reward below are what count.
    tapItem("alive_btn_collect.png");
    runSeconds(1.2f);
    EXPECT_EQ(refreshed, 1);
    // Read before the singletons are reset, because the flag lives in memory and a reset would
    // clear it anyway.
    EXPECT_FALSE(ConfigInfo::getInstance()->getIsScheduleNotify());
    ui_test::resetSingletons();
    DatabaseManager::getInstance()->prepareDatabase();
    EXPECT_EQ(PlayerInfo::getInstance()->getLife(), Lives::FULL_LIFE_COUNT);
    EXPECT_EQ(PlayerInfo::getInstance()->getIceCream(), iceCreams + Lives::ALIVE_REWARD_ICE_CREAM);
    EXPECT_EQ(Lives::getMirroredLives(), Lives::FULL_LIFE_COUNT);
    NotificationCenter::getInstance()->removeAllObservers(&observer);
}
