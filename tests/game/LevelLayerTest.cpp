// The world map over the packaged catalogue and a fresh database: what a new
// player sees and may tap, the world unlock after a world's last level, the
// rating question's cadence, the invitation reward and the lives refill in
// both wallet copies, drags that open nothing, friends on the map, the
// marker's walk and the state file's section.
#include <rapidjson/document.h>

#include "UiTestSupport.h"
#include "data/ConfigInfo.h"
#include "data/GamePreferences.h"
#include "data/JsonUtils.h"
#include "data/LevelInfo.h"
#include "data/PlayerInfo.h"
#include "data/ShopItem.h"
#include "data/Wallet.h"
#include "data/WorldInfo.h"
#include "engine/core/RefArray.h"
#include "engine/core/RefDictionary.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ScrollView.h"
#include "game/InfoDialog.h"
#include "map/LevelItem.h"
#include "map/LevelLayer.h"
#include "platform/NotificationNames.h"
#include "platform/SocialMessage.h"
#include "social/FriendLevel.h"
#include "social/SyncFacebookPopup.h"

using namespace ui_test;
using stage::Vec2;

namespace {

// Fixture for the map tests. It swaps the level popup for a recorder, so a test reads which levels
// opened from `opened`, and it holds the current map so that its state can still be read after
// scene changes.
class LevelLayerTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The hooks are static on LevelLayer, so one left by another test would still be in force
        // here. TearDown resets them too, because the opener set next captures this fixture and
        // must not outlive it.
        LevelLayer::resetHooks();
        LevelLayer::setLevelPopupOpener([this](stage::Node*, int level) { opened.push_back(level); });
        // The levels and worlds have to be loaded before a map is built. A failed ASSERT in SetUp
        // makes the test framework skip the test body.
        ASSERT_TRUE(JsonUtils::initLevelWorldData());
    }
    void TearDown() override
    {
        // Gives back the reference openMap() took, while the engine set up by UiTest is still
        // there. The macro also nulls the pointer.
        STAGE_SAFE_RELEASE_NULL(map);
        LevelLayer::resetHooks();
        UiTest::TearDown();
    }

    // Sets the highest completed level. Call it before openMap(): the map then puts the player's
    // marker one level further, so 3 leads to a marker on 4.
    void setMaxLevel(int level)
    {
        ConfigInfo* config = ConfigInfo::getInstance();
        config->setMaxLevel(level);
        config->updateConfigInfo();
    }

    // A new map as the running scene, held by the test.
    LevelLayer* openMap()
    {
        // Drops the map of the previous visit, so a test can call openMap() repeatedly to play a
        // series of visits.
        STAGE_SAFE_RELEASE_NULL(map);
        stage::Scene* next = LevelLayer::scene();
        // Callers wrap openMap() in ASSERT_NE, so a scene that cannot be built ends the test
        // before `map` is used.
        if (!next) return nullptr;
        map = dynamic_cast<LevelLayer*>(next->getChildren().front());
        // The scene owns the layer. This extra reference keeps `map` valid once a later scene
        // replaces this one.
        map->retain();
        stage::Director::getInstance()->replaceScene(next);
        runFrames(2);
        return map;
    }

    // The middle of level n's icon on screen, after scrolling it into view.
    Vec2 iconCentre(int level)
    {
        LevelItem* icon = map->getLevelIcon(level);
        // An unknown level gives a point far off the screen, so a tap there meets no icon and the
        // test fails on its expectations rather than on a null pointer.
        if (!icon) return Vec2(-1000.f, -1000.f);
        Vec2 point;
        map->getLevelPoint(level, point);
        // Moves the strip so that the level's x comes to 200: a level at x 500 needs an offset of
        // -300. The rect is read after this, since scrolling moves the icon on screen.
        map->getScrollView()->setContentOffset(Vec2(200.f - point.x, 0.f));
        const stage::Rect box = icon->rect();
        return Vec2(box.getMidX(), box.getMidY());
    }

    void touch(stage::TouchPhase phase, const Vec2& at)
    {
        // The same touch id, 1, goes with each phase, so the dispatcher sees began, moved and
        // ended as one finger.
        stage::Director::getInstance()->getEventDispatcher()->dispatchTouch(phase, 1, at);
    }

    // A finger down on level n, moved by `drag`, lifted; then the press
    // animation plays out.
    void tapLevel(int level, const Vec2& drag = Vec2::ZERO)
    {
        // Worked out once, before the finger goes down, so that the drag is measured from a fixed
        // start.
        const Vec2 at = iconCentre(level);
        touch(stage::TouchPhase::BEGAN, at);
        if (drag != Vec2::ZERO) touch(stage::TouchPhase::MOVED, at + drag);
        touch(stage::TouchPhase::ENDED, at + drag);
        runSeconds(0.3f);
    }

    // Retained by openMap() and released by the next openMap() or by TearDown.
    LevelLayer* map = nullptr;
    // Level numbers in the order they opened, filled by the opener set in SetUp. Comparing the
    // whole vector also catches a level that opened twice.
    std::vector<int> opened;
};

class LevelLayerWithHost : public LevelLayerTest {
protected:
    // The host's recorded calls of `method` whose line holds `text`.
    int hostCallsWith(const std::string& method, const std::string& text) const
    {
        // The log has one call per line. If the file cannot be opened, the loop ends at once and
        // the count is 0.
        std::ifstream in(dir / "host-calls.jsonl");
        int count = 0;
        // Counts lines, not occurrences, and matches plain text: the method must appear with
        // exactly one space after its colon, while `text` may stand anywhere in the line.
        for (std::string line; std::getline(in, line);)
            if (line.find("\"method\": \"" + method + "\"") != std::string::npos && line.find(text) != std::string::npos)
                ++count;
        return count;
    }
};

TEST_F(LevelLayerTest, FreshPlayerHasNoStarsTheMarkerOnLevelOneAndOnlyLevelOneOpens)
{
    ASSERT_NE(openMap(), nullptr);
    EXPECT_EQ(map->getMarkerLevel(), 1);
    Vec2 first;
    ASSERT_TRUE(map->getLevelPoint(1, first));
    ASSERT_NE(map->getPlayerMarker(), nullptr);
    EXPECT_EQ(map->getPlayerMarker()->getPosition(), first);
    EXPECT_TRUE(map->getPlayerMarker()->isVisible());
    // The strip rests on level 1 at once (no glide), so a new player sees it.
    EXPECT_EQ(map->getScroll(), std::min(0.f, LevelLayer::SCROLL_REST_X_PT - first.x));
    // Every level shows its icon, its diamond and its number, never a star.
    for (stage::Node* world : map->getContentNode()->getChildren())
        for (stage::Node* level : world->getChildren())
            if (level->getTag() == LevelLayer::LEVEL_NODE_TAG) {
                EXPECT_EQ(level->getChildrenCount(), 3u);
            }

    // The locked level is tapped first. The tap on level 1 afterwards shows that touches do
    // arrive, so the empty list is a real refusal.
    tapLevel(2);
    EXPECT_TRUE(opened.empty());
    tapLevel(1);
    EXPECT_EQ(opened, std::vector<int>{1});
}

TEST_F(LevelLayerTest, TheWheelScrollsTheStripWithinItsEnds)
{
    setMaxLevel(15);
    ASSERT_NE(openMap(), nullptr);
    // Lets the movement at opening end, so that `start` is a resting position.
    runSeconds(2.f);
    const float start = map->getScroll();
    stage::EventDispatcher* events = stage::Director::getInstance()->getEventDispatcher();
    // Towards the player scrolls on, away scrolls back.
    events->dispatchMouseScroll(0.f, -2.f);
    // A smaller offset means further along the map, as the content moves left.
    EXPECT_LT(map->getScroll(), start);
    events->dispatchMouseScroll(0.f, 2.f);
    EXPECT_FLOAT_EQ(map->getScroll(), start);
    // 200 steps of 5 are far more than the way back to the start. The offset has to stop at
    // exactly 0.
    for (int i = 0; i < 200; ++i) events->dispatchMouseScroll(0.f, 5.f);
    EXPECT_EQ(map->getScroll(), 0.f);
}

TEST_F(LevelLayerTest, ADragOfTwentyFivePointsOpensNothing)
{
    ASSERT_NE(openMap(), nullptr);
    // The finger ends 25 points to the side, though it began on an icon that would open.
    tapLevel(1, Vec2(25.f, 0.f));
    EXPECT_TRUE(opened.empty());
    // A wobble within the tap's slack is still a tap.
    tapLevel(1, Vec2(12.f, 12.f));
    // One entry also proves that the earlier drag left nothing behind to open late. The wobble is
    // 12 points on each axis, about 17 in a straight line.
    EXPECT_EQ(opened, std::vector<int>{1});
}

TEST_F(LevelLayerTest, CompletingLevelTenUnlocksWorldTwoOnceWithTheLockAnimation)
{
    // Level 10 is the last of world 1, so opening the map with it done is what unlocks world 2.
    setMaxLevel(10);
    ASSERT_FALSE(WorldInfo::create(2)->getUnlocked());
    ASSERT_NE(openMap(), nullptr);
    EXPECT_TRUE(map->getWorldUnlockedNow());
    // A newly created WorldInfo is asked, so the unlock has to be recorded beyond the map's own
    // state.
    EXPECT_TRUE(WorldInfo::create(2)->getUnlocked());
    stage::Sprite* lock = map->getUnlockedWorldLock();
    ASSERT_NE(lock, nullptr);
    // Keeps the lock alive through its animation, because its scale and opacity are read at the
    // end whether or not the map still holds it.
    lock->retain();
    // Scrolled left by the full width of world 1, so world 2 begins at the left edge and its lock
    // is in view.
    EXPECT_EQ(map->getScroll(), -static_cast<float>(map->getWorlds().at(0)->getWidthContent()));
    runSeconds(0.4f);
    // After 0.4 seconds the lock still has its normal size: the growth starts later.
    EXPECT_FLOAT_EQ(lock->getScale(), 1.f);
    runSeconds(1.7f);
    // About 2.1 seconds in, the lock has reached its full growth and faded out completely.
    EXPECT_FLOAT_EQ(lock->getScale(), LevelLayer::LOCK_GROW_SCALE);
    EXPECT_EQ(lock->getOpacity(), 0);
    lock->release();
    EXPECT_EQ(map->getUnlockedWorlds(), (std::vector<int>{1, 2}));
    EXPECT_EQ(map->getMarkerLevel(), 11);

    // The next visit finds world 2 open already.
    ASSERT_NE(openMap(), nullptr);
    EXPECT_FALSE(map->getWorldUnlockedNow());
    EXPECT_EQ(map->getUnlockedWorldLock(), nullptr);
}


// What the question does on each map visit after the answer given, if any.
struct RateCase {
    // Used as the suffix of the test's name, so it has to be unique and free of spaces.
    const char* name;
    // 'L' answers Later, 'Y' answers Yes, '-' leaves the question alone.
    const char* answers;
    // The visits (1-based) on which the question shows.
    std::vector<int> shownOn;
    // Runs past the last expected question, so that the silence afterwards is tested as well.
    int visits;
};

class RateQuestion : public LevelLayerTest, public testing::WithParamInterface<RateCase> {};

TEST_P(RateQuestion, ComesOnEveryFifthVisitUntilAYesOrThreeLaters)
{
    const RateCase& c = GetParam();
    // Three completed levels are enough for the question; the test below shows that two are not.
    setMaxLevel(3);
    std::vector<int> shown;
    // Moves on with each question shown, not with each visit: "LY" gives L on visit 5 and Y on
    // visit 10.
    size_t answer = 0;
    for (int visit = 1; visit <= c.visits; ++visit) {
        ASSERT_NE(openMap(), nullptr);
        InfoDialog* dialog = map->getRateDialog();
        if (!dialog) continue;
        shown.push_back(visit);
        EXPECT_EQ(dialog->getType(), InfoDialog::INFO_DIALOG_TYPE_RATE);
        // Once the string is used up, the reply stays '-'. An unexpected extra question would then
        // remain open and fail the check below, besides adding a visit to `shown`.
        const char reply = c.answers[answer] ? c.answers[answer++] : '-';
        if (reply == 'L') map->rateMeLater();
        else if (reply == 'Y') map->rateMe();
        EXPECT_EQ(map->getRateDialog(), nullptr);
    }
    // Comparing the full list catches a question that is missing, extra or on the wrong visit.
    EXPECT_EQ(shown, c.shownOn);
}

// Three Laters end the question after visit 15, so 20 and 25 stay quiet. A Yes ends it at once:
// after visit 5 in the second case, after visit 10 in the third.
INSTANTIATE_TEST_SUITE_P(
    Answers, RateQuestion,
    testing::Values(RateCase{"ThreeLaters", "LLL", {5, 10, 15}, 25}, RateCase{"YesAtOnce", "Y", {5}, 15},
                    RateCase{"LaterThenYes", "LY", {5, 10}, 20}),
    [](const testing::TestParamInfo<RateCase>& param) { return std::string(param.param.name); });

TEST_F(LevelLayerTest, NoRatingQuestionBeforeThreeLevelsAreDone)
{
    setMaxLevel(2);
    // Six visits take in the fifth, on which the question would come if enough levels were done.
    for (int visit = 0; visit < 6; ++visit) {
        ASSERT_NE(openMap(), nullptr);
        EXPECT_EQ(map->getRateDialog(), nullptr);
    }
}

TEST_F(LevelLayerWithHost, RatingYesOpensTheStorePageAndStoreButtonSendsItsEvent)
{
    startHost("{}");
    setMaxLevel(3);
    // Sets the visit counter to its threshold, so the first visit already asks and the test need
    // not open the map five times.
    GamePreferences::setInLevelSceneTimesToCheckRateMe(LevelLayer::RATE_VISITS_BETWEEN);
    ASSERT_NE(openMap(), nullptr);
    ASSERT_NE(map->getRateDialog(), nullptr);
    map->rateMe();
    runFrames(2);
    EXPECT_EQ(hostCallsWith("openURL", "market://details?id=zq.quillfen.mossvale"), 1);
    EXPECT_EQ(hostCallsWith("analyticsSendEvent", "\"RateUsPopupCategory\""), 1);
    // The question was shown once, yet a Yes leaves the stored count at its maximum.
    EXPECT_EQ(GamePreferences::getMaxTimesShownRateUs(), LevelLayer::RATE_MAX_SHOWN);

    int shops = 0;
    // Returning no scene lets the test count the request without building a shop or leaving the
    // map.
    LevelLayer::setShopSceneFactory([&shops]() -> stage::Scene* {
        ++shops;
        return nullptr;
    });
    ASSERT_TRUE(tapItem(LevelLayer::STORE_FRAME));
    runFrames(2);
    EXPECT_EQ(shops, 1);
    EXPECT_EQ(hostCallsWith("analyticsSendEvent", "\"MapCategory\", \"Go Shop\", \"Go Shop\", 1"), 1);
}

TEST_F(LevelLayerTest, InvitationRewardIsTenGemsInBothCopiesOnlyOnce)
{
    // The balance before the reward. The checks are relative to it, so they don't depend on what a
    // new player starts with.
    const int gems = PlayerInfo::getInstance()->getGem();
    ASSERT_NE(openMap(), nullptr);
    ASSERT_NE(map->getInviteNotice(), nullptr);
    // The success message comes twice on the same visit, with time for the notice to go in
    // between. The second one must not pay.
    for (int i = 0; i < 2; ++i) {
        stage::NotificationCenter::getInstance()->postNotification(FACEBOOK_INVITE_FRIEND_SUCCESS_MESSAGE);
        runSeconds(1.2f);
    }
    EXPECT_EQ(map->getInviteNotice(), nullptr);
    // A later visit does not pay again either.
    ASSERT_NE(openMap(), nullptr);
    EXPECT_EQ(map->getInviteNotice(), nullptr);
    stage::NotificationCenter::getInstance()->postNotification(FACEBOOK_INVITE_FRIEND_SUCCESS_MESSAGE);
    runSeconds(1.2f);

    // Drops the objects in memory and opens the database again, so the checks below read what was
    // saved.
    ui_test::resetSingletons();
    DatabaseManager::getInstance()->prepareDatabase();
    // Three messages were posted over two visits, but the total rises by a single reward. The
    // player record and the shop item each hold a gem count, and the two must agree.
    EXPECT_EQ(PlayerInfo::getInstance()->getGem(), gems + LevelLayer::INVITE_REWARD_GEMS);
    EXPECT_EQ(ShopItem::create(SHOP_ITEM_MOX_GEM)->getQuantity(), gems + LevelLayer::INVITE_REWARD_GEMS);
    EXPECT_TRUE(GamePreferences::getInviteFriendBonusGiven());
}

struct RefillCase {
    const char* name;
    // Lives in the wallet before the map opens.
    int lives;
    // Lives expected in the counter and in both saved copies once it has opened.
    int after;
};

class LivesOnEntry : public LevelLayerTest, public testing::WithParamInterface<RefillCase> {};

TEST_P(LivesOnEntry, EmptyStockBecomesThreeInBothCopies)
{
    // Has to come before openMap(), since the refill happens on entry.
    ASSERT_TRUE(Wallet::set(Wallet::Kind::Life, GetParam().lives));
    ASSERT_NE(openMap(), nullptr);
    // The first counter on the map is the one for lives.
    EXPECT_EQ(map->getCounterTexts().front(), std::to_string(GetParam().after));
    ui_test::resetSingletons();
    DatabaseManager::getInstance()->prepareDatabase();
    EXPECT_EQ(PlayerInfo::getInstance()->getLife(), GetParam().after);
    EXPECT_EQ(ShopItem::create(SHOP_ITEM_MOX_LIFE)->getQuantity(), GetParam().after);
}

// The refill is for an empty stock: 0 becomes 3, but 1 stays 1 and is not topped up.
INSTANTIATE_TEST_SUITE_P(Lives, LivesOnEntry,
                         testing::Values(RefillCase{"NoneLeft", 0, 3}, RefillCase{"OneLeft", 1, 1}),
                         [](const testing::TestParamInfo<RefillCase>& param) { return std::string(param.param.name); });

TEST_F(LevelLayerTest, FriendsOnLevelsOutsideTheCatalogueAreSkipped)
{
    ASSERT_NE(openMap(), nullptr);
    stage::RefArray* friends = stage::RefArray::create();
    // Values on both sides of the valid range. Levels 3 and 50 are in the catalogue; -2, 0, 51 and
    // 100000 are not.
    for (int level : {-2, 0, 3, 50, 51, 100000})
        friends->addObject(FriendLevel::create("fb" + std::to_string(level), "", level));
    // The answer arrives twice. The second must replace the markers of the first, or there would
    // be four.
    for (int i = 0; i < 2; ++i)
        stage::NotificationCenter::getInstance()->postNotification(
            FACEBOOK_GET_FRIEND_LEVEL_TAG, SocialMessage::create(SOCIAL_MESSAGE_SUCCESS, friends));
    const std::vector<stage::Node*> markers = map->getFriendMarkers();
    ASSERT_EQ(markers.size(), 2u);
    Vec2 third;
    ASSERT_TRUE(map->getLevelPoint(3, third));
    // Markers follow the order of the friend list with the skipped ones left out, so the first
    // belongs to level 3.
    EXPECT_EQ(markers[0]->getPosition(), third);
}

TEST_F(LevelLayerTest, FriendsMessagesOpenOnceAVisitWhenSomethingWaits)
{
    ASSERT_NE(openMap(), nullptr);
    // The hidden pickers and the sync popup are there for their messages.
    EXPECT_NE(map->getChildByTag(LevelLayer::INVITE_POPUP_TAG), nullptr);
    EXPECT_NE(map->getChildByTag(LevelLayer::ASK_LIVES_POPUP_TAG), nullptr);
    EXPECT_NE(map->getChildByTag(SyncFacebookPopup::SYNC_POPUP_TAG), nullptr);
    // Posts a successful answer with the given number of help gifts and an empty list of requests.
    auto answer = [](int helpGifts) {
        stage::RefDictionary* lists = stage::RefDictionary::create();
        stage::RefArray* help = stage::RefArray::create();
        for (int i = 0; i < helpGifts; ++i) help->addObject(FriendLevel::create("fb" + std::to_string(i), "", 1));
        lists->setObject(help, "help_gifts");
        lists->setObject(stage::RefArray::create(), "request_gifts");
        stage::NotificationCenter::getInstance()->postNotification(FACEBOOK_GET_FRIEND_REQUEST_MESSAGE,
                                                                   SocialMessage::create(SOCIAL_MESSAGE_SUCCESS, lists));
    };
    // With both lists empty nothing opens, and this does not use up the visit's one opening, as
    // the next answer shows.
    answer(0);
    EXPECT_EQ(map->getChildByTag(LevelLayer::MESSAGES_POPUP_TAG), nullptr);
    answer(2);
    stage::Node* messages = map->getChildByTag(LevelLayer::MESSAGES_POPUP_TAG);
    ASSERT_NE(messages, nullptr);
    // Taken away by hand, so that finding no popup after the next answer means it was not opened
    // again.
    messages->removeFromParent();
    answer(2);
    EXPECT_EQ(map->getChildByTag(LevelLayer::MESSAGES_POPUP_TAG), nullptr);
}

TEST_F(LevelLayerTest, MarkerWalksFromTheNewlyCompletedLevelToTheNext)
{
    setMaxLevel(3);
    // One behind the highest completed level, which marks level 3 as newly done and starts the
    // walk.
    ConfigInfo::getInstance()->setCurrMaxLevel(2);
    ASSERT_NE(openMap(), nullptr);
    Vec2 from;
    Vec2 to;
    ASSERT_TRUE(map->getLevelPoint(3, from));
    ASSERT_TRUE(map->getLevelPoint(4, to));
    stage::Sprite* marker = map->getPlayerMarker();
    ASSERT_NE(marker, nullptr);
    // Two frames after opening the marker still waits on level 3, because the walk begins after a
    // delay.
    EXPECT_EQ(marker->getPosition(), from);
    runSeconds(LevelLayer::MARKER_WALK_DELAY_S + LevelLayer::MARKER_WALK_SECONDS + 0.1f);
    EXPECT_EQ(marker->getPosition(), to);
    EXPECT_EQ(map->getMarkerLevel(), 4);
    // The walk brings this value up to the highest completed level, closing the gap that caused
    // it.
    EXPECT_EQ(ConfigInfo::getInstance()->getCurrMaxLevel(), 3);
}

TEST_F(LevelLayerTest, StateSectionListsTheIconsOnScreenWithTapableRects)
{
    setMaxLevel(1);
    // Stores two stars for level 1. If the record could not be created, the star check below would
    // fail.
    if (LevelInfo* first = LevelInfo::create(1)) {
        first->setStar(2);
        first->createOrUpdateLevelInfo();
    }
    ASSERT_NE(openMap(), nullptr);
    // Lets the opening movement end, so that the reported rects match where the icons rest.
    runSeconds(1.2f);
    rapidjson::Document state;
    // Called on the class, without `map`: the section describes whichever map is on stage.
    state.Parse(LevelLayer::makeStateJson().c_str());
    ASSERT_TRUE(state.IsObject());
    EXPECT_EQ(state["marker_level"].GetInt(), 2);
    ASSERT_TRUE(state["levels"].IsArray());
    // Must hold before element 0 is read, as indexing an empty array is an error in rapidjson.
    ASSERT_FALSE(state["levels"].Empty());
    const rapidjson::Value& first = state["levels"][0];
    EXPECT_EQ(first["level"].GetInt(), 1);
    EXPECT_EQ(first["stars"].GetInt(), 2);
    EXPECT_TRUE(first["unlocked"].GetBool());
    // The reported rect is where a tap lands on the level.
    const rapidjson::Value& rect = first["rect"];
    // The rect is x, y, width, height, so [100, 50, 60, 40] would be tapped at (130, 70).
    tap(Vec2(rect[0].GetFloat() + rect[2].GetFloat() / 2, rect[1].GetFloat() + rect[3].GetFloat() / 2));
    runSeconds(0.3f);
    EXPECT_EQ(opened, std::vector<int>{1});
}

} // namespace
