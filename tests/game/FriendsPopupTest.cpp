// The messages popup against a scripted game-services server: the friends'
// requests and gifts it lists, lives sent one by one or to all, and accepted
// lives credited only once the server has marked them received, within the
// daily limit, with the day's count stored beside the lives.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FriendsTestSupport.h"
#include "data/ConfigInfo.h"
#include "data/Wallet.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/RefArray.h"
#include "engine/core/RefDictionary.h"
#include "engine/core/RefString.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "friends/FriendHelpTable.h"
#include "game/GameCompleteDialogv2.h"
#include "friends/FriendRequestTable.h"
#include "friends/HighScoreTable.h"
#include "friends/NotifyPopup.h"
#include "map/Lives.h"
#include "platform/NotificationNames.h"
#include "platform/SocialMessage.h"
#include "social/FriendInfo.h"

namespace {

using friends_test::FriendsTest;
using stage::NotificationCenter;
using stage::Ref;
using stage::RefArray;

constexpr double DAY_SECONDS = 24.0 * 60.0 * 60.0;

// A "/get_friend_request" answer with `gifts` friends who sent a life and
// `requests` who asked for one (ids 2001... and 3001...).
std::string requestsAnswer(int gifts, int requests)
{
    auto list = [](int count, int firstId) {
        std::string out = "[";
        for (int i = 0; i < count; ++i) {
            if (i) out += ",";
            const std::string id = std::to_string(firstId + i);
            out += "{\"fbId\":\"" + id + "\",\"fbName\":\"Friend " + id + "\",\"fbAvatar\":\"\",\"score\":0,\"star\":0}";
        }
        return out + "]";
    };
    return "{\"status\":200,\"help_gifts\":" + list(gifts, 2001) + ",\"request_gifts\":" + list(requests, 3001) + "}";
}

class FriendsPopupTest : public FriendsTest {
protected:
    void SetUp() override
    {
        FriendsTest::SetUp();
        logIn();
        popup = NotifyPopup::create();
        ASSERT_NE(popup, nullptr);
        popup->retain();
        scene->addChild(popup, 99);
        observer = new ui_test::Observer();
        NotificationCenter::getInstance()->addObserver(observer, FACEBOOK_HELP_FRIEND_SUCCESS_MESSAGE,
                                                       [this](Ref*) { ++helpSuccessPosts; });
        NotificationCenter::getInstance()->addObserver(observer, UPDATE_INFO_WHEN_FILL_LIFE,
                                                       [this](Ref*) { ++walletPosts; });
    }
    void TearDown() override
    {
        NotificationCenter::getInstance()->removeAllObservers(observer);
        observer->release();
        popup->removeFromParent();
        popup->release();
        FriendsTest::TearDown();
    }

    // Shows the popup with the server's lists and waits for the board to land.
    void showWith(int gifts, int requests)
    {
        server->answer("/get_friend_request", requestsAnswer(gifts, requests));
        popup->showDialog(popup);
        ASSERT_TRUE(settle());
        runSeconds(1.5f);
    }

    NotifyPopup* popup = nullptr;
    ui_test::Observer* observer = nullptr;
    int helpSuccessPosts = 0;
    int walletPosts = 0;
};

TEST_F(FriendsPopupTest, ShowingListsBothTabsAndReportsTheOpenPopup)
{
    showWith(2, 3);
    EXPECT_EQ(server->count("/get_friend_request"), 1);
    EXPECT_EQ(popup->getRequestTable()->getFriends().size(), 3u);
    EXPECT_EQ(popup->getHelpTable()->getFriends().size(), 2u);
    EXPECT_EQ(UiStateReport::getOpenModalClassNames(), std::vector<std::string>{"NotifyPopup"});
    // The request tab is in front: its rows, its send-all and the tab to the gifts.
    const std::vector<std::string> names = itemNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), FriendRequestTable::SEND_BUTTON), 3) << testing::PrintToString(names);
    EXPECT_NE(std::find(names.begin(), names.end(), "friend_help_tab.png"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), FriendHelpTable::ACCEPT_ALL_BUTTON), names.end());

    ASSERT_TRUE(tapItem("friend_help_tab.png"));
    EXPECT_TRUE(popup->getHelpTable()->getIsActive());
    EXPECT_FALSE(popup->getRequestTable()->getIsActive());
    runFrames(1);
    const std::vector<std::string> helpNames = itemNames();
    EXPECT_NE(std::find(helpNames.begin(), helpNames.end(), FriendHelpTable::ACCEPT_ALL_BUTTON), helpNames.end());
    EXPECT_EQ(std::find(helpNames.begin(), helpNames.end(), FriendRequestTable::SEND_BUTTON), helpNames.end());
}

TEST_F(FriendsPopupTest, EmptyListsHideTheAllButtonsAndSendNothing)
{
    showWith(0, 0);
    EXPECT_FALSE(popup->getRequestTable()->getSendAllButton()->isVisible());
    EXPECT_FALSE(popup->getHelpTable()->getAcceptAllButton()->isVisible());
    popup->getHelpTable()->setIsActive(true);
    popup->getHelpTable()->onAcceptAllClick();
    ASSERT_TRUE(settle());
    EXPECT_EQ(server->count("/mark_received_gift"), 0);
}

TEST_F(FriendsPopupTest, LivesSentLeaveTheRequestListOnlyOnTheServersWord)
{
    showWith(0, 3);
    // The server took lives for 3001 and 3003 only.
    RefArray* ids = RefArray::create();
    ids->addObject(stage::RefString::create("3001"));
    ids->addObject(stage::RefString::create("3003"));
    NotificationCenter::getInstance()->postNotification(FACEBOOK_SEND_FRIEND_GIFT_MESSAGE,
                                                        SocialMessage::create(SOCIAL_MESSAGE_ERROR, nullptr));
    EXPECT_EQ(popup->getRequestTable()->getFriends().size(), 3u);
    NotificationCenter::getInstance()->postNotification(FACEBOOK_SEND_FRIEND_GIFT_MESSAGE,
                                                        SocialMessage::create(SOCIAL_MESSAGE_SUCCESS, ids));
    ASSERT_EQ(popup->getRequestTable()->getFriends().size(), 1u);
    EXPECT_EQ(popup->getRequestTable()->getFriendAt(0)->getFbId(), "3002");
    popup->closeDialog(popup);
    EXPECT_EQ(helpSuccessPosts, 1);
}

TEST_F(FriendsPopupTest, ClosingWithoutLivesSentAnnouncesNothing)
{
    showWith(1, 1);
    popup->closeDialog(popup);
    EXPECT_EQ(helpSuccessPosts, 0);
    EXPECT_TRUE(UiStateReport::getOpenModalClassNames().empty());
}

// Accepting the listed gifts, by the day's earlier count and the server's answer.
struct AcceptCase {
    const char* name;
    int receivedBefore;   // lives received on the day of the last credit
    double lastDaysAgo;   // when that was (< 0: never)
    int listed;
    bool marked;          // the server confirms the mark
    int gain;
    int countAfter;
};

class GiftsAccepted : public FriendsPopupTest, public testing::WithParamInterface<AcceptCase> {};

TEST_P(GiftsAccepted, CreditOnlyOnTheServersWordWithinTheDailyLimit)
{
    const AcceptCase& c = GetParam();
    ConfigInfo* config = ConfigInfo::getInstance();
    config->setLifeReceived(c.receivedBefore);
    config->setLastReceiveLife(c.lastDaysAgo < 0 ? 0.0 : static_cast<double>(now - c.lastDaysAgo * DAY_SECONDS));
    ASSERT_TRUE(config->updateConfigInfo());
    const double timeBefore = config->getLastReceiveLife();
    const int livesBefore = Wallet::get(Wallet::Kind::Life);
    if (!c.marked) server->answer("/mark_received_gift", "{\"status\":500,\"message\":\"database down\"}");

    showWith(c.listed, 0);
    ASSERT_TRUE(tapItem("friend_help_tab.png"));
    // The tab shown takes taps from the next frame on, once it has been drawn.
    runFrames(1);
    ASSERT_TRUE(tapItem(FriendHelpTable::ACCEPT_ALL_BUTTON));
    // Nothing is credited before the answer, and a second press waits for it.
    EXPECT_EQ(Wallet::get(Wallet::Kind::Life), livesBefore);
    EXPECT_TRUE(popup->getHelpTable()->getIsWaitingForMark());
    popup->getHelpTable()->onAcceptAllClick();
    ASSERT_TRUE(settle());
    EXPECT_EQ(server->count("/mark_received_gift"), 1);

    EXPECT_EQ(Wallet::get(Wallet::Kind::Life), livesBefore + c.gain);
    if (c.marked) {
        EXPECT_EQ(Lives::getMirroredLives(), livesBefore + c.gain);
    }
    EXPECT_EQ(walletPosts, c.marked ? 1 : 0);
    EXPECT_FALSE(popup->getHelpTable()->getIsWaitingForMark());
    // A failed mark keeps the gifts for another try.
    EXPECT_EQ(popup->getHelpTable()->getFriends().size(), c.marked ? 0u : static_cast<std::size_t>(c.listed));
    EXPECT_EQ(popup->getHelpTable()->getAcceptAllButton()->isEnabled(), !c.marked);

    // What a restart reads: the day's count and the time went with the lives.
    ConfigInfo::destroyInstance();
    PlayerInfo::destroyInstance();
    config = ConfigInfo::getInstance();
    EXPECT_EQ(config->getLifeReceived(), c.countAfter);
    if (c.marked) {
        // To the second: a time of today's epoch kept in a float was off by up to a minute.
        EXPECT_NEAR(config->getLastReceiveLife(), now, 2.0);
    } else {
        EXPECT_EQ(config->getLastReceiveLife(), timeBefore);
    }
    EXPECT_EQ(Wallet::get(Wallet::Kind::Life), livesBefore + c.gain);
}

INSTANTIATE_TEST_SUITE_P(
    Days, GiftsAccepted,
    testing::Values(AcceptCase{"SevenOnAFreshDayCreditFive", 0, -1, 7, true, 5, 5},
                    AcceptCase{"ThreeTodayAndFourListedCreditTwo", 3, 0.1, 4, true, 2, 5},
                    AcceptCase{"FiveTodayCreditNoneButStillMark", 5, 0.1, 2, true, 0, 5},
                    AcceptCase{"YesterdaysCountStartsAfresh", 5, 1.5, 3, true, 3, 3},
                    AcceptCase{"FailedMarkCreditsNothing", 0, -1, 7, false, 0, 0}),
    [](const testing::TestParamInfo<AcceptCase>& run) { return std::string(run.param.name); });

TEST_F(FriendsPopupTest, AFailedMarkCanBeAcceptedAgainOnce)
{
    server->answer("/mark_received_gift", "not json");
    const int livesBefore = Wallet::get(Wallet::Kind::Life);
    showWith(2, 0);
    popup->switchTab(NotifyPopup::HELP_TAB_TAG);
    popup->getHelpTable()->onAcceptAllClick();
    ASSERT_TRUE(settle());
    EXPECT_EQ(Wallet::get(Wallet::Kind::Life), livesBefore);

    server->answer("/mark_received_gift", "{\"status\":200}");
    popup->getHelpTable()->onAcceptAllClick();
    ASSERT_TRUE(settle());
    EXPECT_EQ(Wallet::get(Wallet::Kind::Life), livesBefore + 2);
    // A late second confirmation credits nothing more.
    NotificationCenter::getInstance()->postNotification(FACEBOOK_MARK_GIFT_RECEIVED_MESSAGE,
                                                        SocialMessage::create(SOCIAL_MESSAGE_SUCCESS, nullptr));
    EXPECT_EQ(Wallet::get(Wallet::Kind::Life), livesBefore + 2);
    EXPECT_EQ(server->count("/mark_received_gift"), 2);
}

// ---------------------------------------------------------------- high scores

class HighScoreTableTest : public FriendsTest {};

TEST_F(HighScoreTableTest, WithoutAFacebookIdOnlyTheLoginPromptShows)
{
    HighScoreTable* table = HighScoreTable::create(stage::Size(400.f, 300.f));
    ASSERT_NE(table, nullptr);
    scene->addChild(table);
    table->setLevelID(7);
    EXPECT_TRUE(table->getIsLoginPromptShown());
    EXPECT_FALSE(table->getTableView()->isVisible());
    // The prompt's button logs in first; the level's friends are asked for after.
    ASSERT_TRUE(tapItem(HighScoreTable::LOGIN_BUTTON)) << testing::PrintToString(itemNames());
    EXPECT_EQ(SocialAdapter::getInstance()->getPendingLoginCalls().size(), 1u);
    EXPECT_EQ(server->count("/get_friend_by_level"), 0);
}

TEST_F(HighScoreTableTest, AFriendsListReplacesThePrompt)
{
    logIn();
    HighScoreTable* table = HighScoreTable::create(stage::Size(400.f, 300.f));
    ASSERT_NE(table, nullptr);
    scene->addChild(table);
    EXPECT_FALSE(table->getIsLoginPromptShown());
    stage::Vector<Ref*> friends;
    friends.pushBack(FriendInfo::create("2001", "Ada", "", 1200, 3));
    friends.pushBack(FriendInfo::create("2002", "Bo", "", 900, 2));
    table->setFriends(friends);
    table->refresh();
    runFrames(1);
    EXPECT_TRUE(table->getTableView()->isVisible());
    EXPECT_EQ(table->getTableView()->getNumberOfCells(), 2);
    EXPECT_FALSE(table->getIsLoginPromptShown());
}

TEST_F(HighScoreTableTest, TheLevelCompleteDialogShowsTheFriendsOfItsLevel)
{
    logIn();
    GameCompleteDialogv2* dialog = GameCompleteDialogv2::create();
    ASSERT_NE(dialog, nullptr);
    scene->addChild(dialog);
    dialog->setHighScoreLevel(3);
    HighScoreTable* table = dialog->getHighScoreTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->getLevelID(), 3);
    RefArray* friends = RefArray::create();
    friends->addObject(FriendInfo::create("2001", "Ada", "", 1200, 3));
    // An error leaves the table as it was; the friends' list fills it.
    NotificationCenter::getInstance()->postNotification(FACEBOOK_GET_FRIEND_BY_LEVELID_MESSAGE,
                                                        SocialMessage::create(SOCIAL_MESSAGE_ERROR, nullptr));
    EXPECT_EQ(table->getFriends().size(), 0u);
    NotificationCenter::getInstance()->postNotification(FACEBOOK_GET_FRIEND_BY_LEVELID_MESSAGE,
                                                        SocialMessage::create(SOCIAL_MESSAGE_SUCCESS, friends));
    EXPECT_EQ(table->getFriends().size(), 1u);
    EXPECT_EQ(table->getTableView()->getNumberOfCells(), 1);
    dialog->removeFromParent();
}

} // namespace
