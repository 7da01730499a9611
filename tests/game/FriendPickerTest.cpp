// The friend pickers: the search, the checks and the send button of their
// list; pages asked of the desktop host (40 for lives, 50 for invitations)
// until it has no more, the friends who play put first; the information
// line; and an invitation that counts only for the friends it reached.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FriendsTestSupport.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/RefDictionary.h"
#include "engine/core/RefString.h"
#include "engine/ui/MenuItemSprite.h"
#include "friends/InviteFriendPopup.h"
#include "friends/SendRequestPopup.h"
#include "friends/SendRequestTable.h"
#include "platform/NotificationNames.h"
#include "platform/SocialMessage.h"
#include "social/InvitedFriend.h"

namespace {

using friends_test::FriendsTest;
using stage::NotificationCenter;
using stage::Ref;
using stage::Vector;

// Ids are the prefix plus the position counted from 1, so {"Ann", "Bob"} gives f1 and f2. The
// table tells friends apart by id, so a second call with the same prefix repeats ids; pass another
// prefix when the next page must hold new friends.
Vector<InvitedFriend*> friendsNamed(const std::vector<std::string>& names, const std::string& idPrefix = "f")
{
    Vector<InvitedFriend*> list;
    for (std::size_t i = 0; i < names.size(); ++i)
        list.pushBack(InvitedFriend::create(idPrefix + std::to_string(i + 1), names[i], ""));
    return list;
}

std::vector<std::string> namesOf(const Vector<InvitedFriend*>& list)
{
    std::vector<std::string> names;
    for (InvitedFriend* f : list) names.push_back(f->getFbName());
    return names;
}

// The table's full list comes as a std::vector and its shown list as a Vector, so full lists are
// compared by id through this helper and shown lists by name through namesOf.
std::vector<std::string> idsOf(const std::vector<InvitedFriend*>& list)
{
    std::vector<std::string> ids;
    for (InvitedFriend* f : list) ids.push_back(f->getFbId());
    return ids;
}

// Puts one bare table in the scene, with no popup and no delegate, so these tests drive the list
// by direct calls. A fatal assertion in SetUp keeps the test body from running, so the bodies use
// table without a null check.
class SendRequestTableTest : public FriendsTest {
protected:
    void SetUp() override
    {
        FriendsTest::SetUp();
        table = SendRequestTable::create(stage::Size(350.f, 175.f));
        ASSERT_NE(table, nullptr);
        ASSERT_NE(table->getSendButton(), nullptr);
        ASSERT_NE(table->getSearchBox(), nullptr);
        scene->addChild(table);
    }
    SendRequestTable* table = nullptr;
};

// Typing goes through the search box rather than filterFriends, so this also covers the link from
// box to filter. The text is lowered to "an" and found anywhere in a name: Ann, Joanna and dan
// match, BOB does not. Emptying the box brings all four back.
TEST_F(SendRequestTableTest, TypedTextMatchesNamesInAnyCase)
{
    table->dataChanged(friendsNamed({"Ann", "BOB", "Joanna", "dan"}));
    table->getSearchBox()->setText("AN");
    EXPECT_EQ(table->getSearchText(), "an");
    EXPECT_EQ(namesOf(table->getShownFriends()), (std::vector<std::string>{"Ann", "Joanna", "dan"}));
    EXPECT_EQ(table->getTableView()->getNumberOfCells(), 3);
    table->getSearchBox()->setText("");
    EXPECT_EQ(table->getShownFriends().size(), 4u);
}

TEST_F(SendRequestTableTest, APageDuringASearchFillsTheFullListAndShowsOnlyMatches)
{
    table->dataChanged(friendsNamed({"Ann", "Bob"}));
    table->filterFriends("an");
    // The prefix "g" gives this page the ids g1 and g2. With the default prefix they would be f1
    // and f2 again, and the page would be dropped as already listed.
    table->dataChanged(friendsNamed({"ANTON", "Zed"}, "g"));
    EXPECT_EQ(table->getAllFriends().size(), 4u);
    EXPECT_EQ(namesOf(table->getShownFriends()), (std::vector<std::string>{"Ann", "ANTON"}));
}

// The tick lives in two places, the friend and the row that shows it, and the send button follows
// from the friends. The test checks all three after each change, since updating one without the
// others would let the screen disagree with what is sent.
TEST_F(SendRequestTableTest, AFreshPageIsCheckedAndSendAnswersUntilAllAreUnchecked)
{
    table->dataChanged(friendsNamed({"Ann", "Bob", "Cy"}));
    for (InvitedFriend* f : table->getShownFriends()) EXPECT_TRUE(f->getIsChecked());
    EXPECT_TRUE(table->getSendButton()->isEnabled());
    // The first check-all leaves everyone checked; the second unchecks all.
    table->onCheckAllClick();
    EXPECT_TRUE(table->getCheckAllFlag());
    EXPECT_TRUE(table->getSendButton()->isEnabled());
    table->onCheckAllClick();
    for (InvitedFriend* f : table->getShownFriends()) EXPECT_FALSE(f->getIsChecked());
    EXPECT_FALSE(table->getSendButton()->isEnabled());
    for (stage::TableViewCell* cell : table->getTableView()->getVisibleCells())
        EXPECT_FALSE(static_cast<FriendItemCell*>(cell)->getIsShownChecked());
    // One friend ticked again by its row's button.
    auto* second = static_cast<FriendItemCell*>(table->getTableView()->cellAtIndex(1));
    ASSERT_NE(second, nullptr);
    // Rows count from 0, so row 1 is Bob, whose id is f2. That single id is what getCheckedIds
    // returns below, with no separator around it.
    second->onBtnCheckClick();
    EXPECT_TRUE(table->getShownFriends().at(1)->getIsChecked());
    EXPECT_TRUE(table->getSendButton()->isEnabled());
    EXPECT_EQ(table->getCheckedIds(), "f2");
}

// Check-all touches only the friends the search shows, and the ticks belong to friends, not to row
// numbers. They must therefore survive the change from two shown rows back to three.
TEST_F(SendRequestTableTest, CheckAllThenASearchShowsEachFriendsOwnState)
{
    table->dataChanged(friendsNamed({"Ann", "Bob", "Joanna"}));
    table->filterFriends("an");
    table->onCheckAllClick();
    table->onCheckAllClick();  // Ann and Joanna unchecked, Bob untouched
    table->filterFriends("");
    ASSERT_EQ(table->getShownFriends().size(), 3u);
    EXPECT_FALSE(table->getShownFriends().at(0)->getIsChecked());
    EXPECT_TRUE(table->getShownFriends().at(1)->getIsChecked());
    EXPECT_FALSE(table->getShownFriends().at(2)->getIsChecked());
    runFrames(1);
    // During the search row 1 was Joanna, unchecked; now it is Bob, still checked. The row has to
    // take its tick from the friend it now shows, not keep the one it had.
    auto* bob = static_cast<FriendItemCell*>(table->getTableView()->cellAtIndex(1));
    ASSERT_NE(bob, nullptr);
    EXPECT_TRUE(bob->getIsShownChecked());
}

TEST_F(SendRequestTableTest, FriendsWhoPlayGoFirstAndNoFriendIsListedTwice)
{
    table->dataChanged(friendsNamed({"Ann", "Bob", "Cy"}));
    Vector<InvitedFriend*> players;
    players.pushBack(InvitedFriend::create("p1", "Pia", ""));
    players.pushBack(InvitedFriend::create("f2", "Bob", ""));
    table->dataChanged2(players);
    // The players go in front in their own order, and f2 moves up instead of appearing twice: f1,
    // f2, f3 with p1, f2 put first becomes p1, f2, f1, f3.
    EXPECT_EQ(idsOf(table->getAllFriends()), (std::vector<std::string>{"p1", "f2", "f1", "f3"}));
    // This friend has the id f1 under a new name. Duplicates are judged by id, so the list stays
    // at four.
    table->dataChanged(friendsNamed({"Ann again"}));
    EXPECT_EQ(table->getAllFriends().size(), 4u);
}

TEST_F(SendRequestTableTest, RemovingCheckedFriendsLeavesTheOthers)
{
    table->dataChanged(friendsNamed({"Ann", "Bob", "Cy"}));
    // All three start checked, so selecting row 1 unticks Bob. Ann and Cy are then removed, and as
    // the one friend left is unchecked, the send button goes off.
    table->friendItemCellSelected(1);
    table->removeCheckedFriends();
    EXPECT_EQ(idsOf(table->getAllFriends()), std::vector<std::string>{"f2"});
    EXPECT_FALSE(table->getSendButton()->isEnabled());
}

// Stands in for the popup as the table's delegate and counts the requests for more friends.
class BottomSpy : public SendRequestTableDelegate {
public:
    void tableDidScrollToBottom() override { ++pulls; }
    int pulls = 0;
};

TEST_F(SendRequestTableTest, PullingPastTheEndAsksForMoreAndPullingPastTheStartDoesNot)
{
    BottomSpy spy;
    table->setDelegate(&spy);
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) names.push_back("Friend " + std::to_string(i));
    table->dataChanged(friendsNamed(names));
    runFrames(1);
    // Sends one finger through the real touch path: down, ten equal moves with a frame after each,
    // then up. From 20 to 160 a move is 14 points, so the first lands at 34. The second of game
    // time at the end lets the list come to rest before the next drag.
    auto drag = [this](float fromY, float toY) {
        stage::EventDispatcher* events = stage::Director::getInstance()->getEventDispatcher();
        events->dispatchTouch(stage::TouchPhase::BEGAN, 1, stage::Vec2(100.f, fromY));
        for (int step = 1; step <= 10; ++step) {
            events->dispatchTouch(stage::TouchPhase::MOVED, 1, stage::Vec2(100.f, fromY + (toY - fromY) * step / 10.f));
            runFrames(1);
        }
        events->dispatchTouch(stage::TouchPhase::ENDED, 1, stage::Vec2(100.f, toY));
        runSeconds(1.f);
    };
    // The top rows show first: a finger moving down pulls past the start,
    // and one moving up part of the way stays within the list.
    drag(160.f, 20.f);
    drag(60.f, 160.f);
    EXPECT_EQ(spy.pulls, 0);
    // Moving up past all ten rows pulls past the end.
    drag(20.f, 160.f);
    // Each drag covers 140 points, 700 over the five. More than one of them may pull past the end,
    // so the check below asks for at least one pull and not an exact count.
    drag(20.f, 160.f);
    drag(20.f, 160.f);
    drag(20.f, 160.f);
    drag(20.f, 160.f);
    EXPECT_GT(spy.pulls, 0);
    // The spy is a local of this test while the table lives on in the scene, so the delegate is
    // cleared before the spy goes away.
    table->setDelegate(nullptr);
}

// ---------------------------------------------------------------- the popups

// What the information line says after an answer, by the list it finds.
struct InfoCase {
    const char* name;
    SOCIAL_MESSAGE_TYPE type;
    // Whether the table holds one friend before the answer arrives.
    bool listed;
    const char* text;
};

class PickerInfoLine : public FriendsTest, public testing::WithParamInterface<InfoCase> {};

// The answer is handed straight to the popup's handler with no payload, so neither a host nor an
// opened dialog is needed. An error or a missing network is told on an empty list, but a list
// already there keeps the line blank. A host failure stays silent even on an empty list.
TEST_P(PickerInfoLine, ToldOnlyWhileTheListIsEmpty)
{
    const InfoCase& c = GetParam();
    InviteFriendPopup* popup = InviteFriendPopup::create();
    ASSERT_NE(popup, nullptr);
    scene->addChild(popup);
    if (c.listed) popup->getTable()->dataChanged(friendsNamed({"Ann"}));
    popup->onGetInvitableFriendListFinished(SocialMessage::create(c.type, nullptr));
    EXPECT_EQ(popup->getInfoText(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PickerInfoLine,
    testing::Values(InfoCase{"ErrorOnEmpty", SOCIAL_MESSAGE_ERROR, false, FriendPickerPopup::ERROR_TEXT},
                    InfoCase{"ErrorKeepsAList", SOCIAL_MESSAGE_ERROR, true, ""},
                    InfoCase{"NoNetworkOnEmpty", SOCIAL_MESSAGE_NO_NETWORK, false, FriendPickerPopup::NO_NETWORK_TEXT},
                    InfoCase{"NoNetworkKeepsAList", SOCIAL_MESSAGE_NO_NETWORK, true, ""},
                    InfoCase{"HostFailureSaysNothing", SOCIAL_MESSAGE_FAILED, false, ""}),
    [](const testing::TestParamInfo<InfoCase>& run) { return std::string(run.param.name); });

class FriendPickerWithHost : public FriendsTest {
protected:
    // The host's settings: logged in, `friends` friends named "Friend N" (id fN).
    void startHostWithFriends(int friends, bool network = true)
    {
        // Ids and names count from 1, and the comma goes before each friend but the first, so the
        // JSON stays valid for any count, with 0 giving an empty array.
        std::string list;
        for (int i = 1; i <= friends; ++i) {
            if (i > 1) list += ",";
            list += "{\"id\": \"f" + std::to_string(i) + "\", \"name\": \"Friend " + std::to_string(i) +
                    "\", \"picture\": \"\"}";
        }
        startHost(std::string("{\"network\": ") + (network ? "true" : "false") +
                  ", \"facebook\": {\"logged_in\": true, \"page_frames\": 1, \"friends\": [" + list +
                  "]}, \"requests\": {\"accept\": true, \"frames\": 1}}");
    }
    // Frames until no page is loading and the client is answered.
    void settlePicker(FriendPickerPopup* popup)
    {
        // At most 200 frames, so a page that never arrives fails the last assertion instead of
        // hanging the run. Loading is checked again after settle, since an answer taken there
        // could start another load. A failed assertion here leaves only this helper; the calling
        // test is marked failed but goes on.
        for (int i = 0; i < 200 && popup->getIsLoading(); ++i) runFrames(1);
        ASSERT_TRUE(settle());
        ASSERT_FALSE(popup->getIsLoading());
    }
};

TEST_F(FriendPickerWithHost, AskLivesPagesByFortyAfterAtMostTenPlayers)
{
    logIn();
    // 95 friends make pages of 40, 40 and 15, so the last page is a short one.
    startHostWithFriends(95);
    std::string players = "{\"status\":200,\"friend_list\":[{\"fbId\":\"f3\",\"fbName\":\"Friend 3\",\"fbAvatar\":\"\"}";
    for (int i = 1; i <= 11; ++i)
        players += ",{\"fbId\":\"p" + std::to_string(i) + "\",\"fbName\":\"Player\",\"fbAvatar\":\"\"}";
    // The server names twelve players, f3 and p1 to p11. The popup takes the first ten, f3 and p1
    // to p9, so p10 and p11 must not show up.
    server->answer("/friend_list", players + "]}");
    SendRequestPopup* popup = SendRequestPopup::create();
    ASSERT_NE(popup, nullptr);
    scene->addChild(popup);

    // The player is logged in, so the dialog opens within this call, with no login wait before it.
    SocialAdapter::getInstance()->openAskFriendDialog();
    EXPECT_TRUE(popup->isPopUpShowing());
    settlePicker(popup);
    EXPECT_EQ(server->count("/friend_list"), 1);
    std::vector<std::string> ids = idsOf(popup->getTable()->getAllFriends());
    // Ten players first (f3 among them, listed once), then the host's first page.
    ASSERT_EQ(ids.size(), 10u + 40u - 1u);
    EXPECT_EQ(ids[0], "f3");
    EXPECT_EQ(ids[9], "p9");
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "f3"), 1);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "p10"), 0);

    // Pulled past the end twice more: 40, then the last 15; then no more asks.
    popup->tableDidScrollToBottom();
    // This second pull comes while the page is still loading and must be ignored; otherwise the
    // host would see four calls instead of the three counted below.
    popup->tableDidScrollToBottom();  // one page at a time
    settlePicker(popup);
    popup->tableDidScrollToBottom();
    settlePicker(popup);
    // An empty optional marks the end of the host's list. The pull that follows must therefore
    // make no call.
    EXPECT_FALSE(popup->getNextPageId().has_value());
    popup->tableDidScrollToBottom();
    settlePicker(popup);
    const std::vector<std::string> pages = hostCallLines("jni_callGetAllFriends");
    ASSERT_EQ(pages.size(), 3u);
    for (const std::string& line : pages) EXPECT_NE(line.find(", 40]"), std::string::npos) << line;
    // 10 players and 95 friends, less f3 which is in both, make 104.
    EXPECT_EQ(popup->getTable()->getAllFriends().size(), 10u + 95u - 1u);

    // One request to every checked friend shown; once the server has it,
    // they leave the list.
    popup->getTable()->filterFriends("friend 9");  // Friend 9, 90 ... 95
    popup->getTable()->friendItemCellSelected(0);  // Friend 9 unticked
    // Seven friends match the search and one is unticked, leaving six. The friends hidden by the
    // search are still checked, yet the request must not include them.
    popup->getTable()->onSendClick();
    settlePicker(popup);
    // Frames run between the two waits so that the host's answer to the dialog can arrive and the
    // server request it leads to is finished before anything is counted.
    runFrames(3);
    ASSERT_TRUE(settle());
    const std::vector<std::string> dialogs = hostCallLines("sendRequestDialog");
    ASSERT_EQ(dialogs.size(), 1u);
    // The match stops partway through the message, so its remaining words can change without
    // breaking this test.
    EXPECT_NE(dialogs[0].find("[2, \"f90,f91,f92,f93,f94,f95\", \"Pocko Adventure\", \"I'm out of live!"),
              std::string::npos)
        << dialogs[0];
    EXPECT_EQ(server->count("/ask_gift_request"), 1);
    EXPECT_EQ(idsOf(popup->getTable()->getAllFriends()).size(), 10u + 95u - 1u - 6u);
    // The search is still on after the removal, so of the 98 friends left only the unticked one
    // shows.
    EXPECT_EQ(namesOf(popup->getTable()->getShownFriends()), std::vector<std::string>{"Friend 9"});
}

TEST_F(FriendPickerWithHost, InvitePagesByFifty)
{
    logIn();
    startHostWithFriends(60);
    InviteFriendPopup* popup = InviteFriendPopup::create();
    ASSERT_NE(popup, nullptr);
    scene->addChild(popup);
    // Posts the opening message directly, without going through SocialAdapter. 60 friends then
    // come as pages of 50 and 10.
    NotificationCenter::getInstance()->postNotification(MESSAGE_SHOW_POPUP_INVITE_FRIEND);
    settlePicker(popup);
    EXPECT_EQ(popup->getTable()->getAllFriends().size(), 50u);
    popup->tableDidScrollToBottom();
    settlePicker(popup);
    EXPECT_EQ(popup->getTable()->getAllFriends().size(), 60u);
    // Unlike the picker for lives, this one does not ask the server who plays.
    EXPECT_EQ(server->count("/friend_list"), 0);
    const std::vector<std::string> pages = hostCallLines("jni_callGetAllFriends");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NE(pages[0].find("[\"\", 50]"), std::string::npos) << pages[0];
}

TEST_F(FriendPickerWithHost, NoNetworkOnFirstOpeningSaysSoAndAsksTheHostNothing)
{
    startHostWithFriends(5, false);
    InviteFriendPopup* popup = InviteFriendPopup::create();
    ASSERT_NE(popup, nullptr);
    scene->addChild(popup);
    popup->showDialog(popup);
    runFrames(3);
    EXPECT_EQ(popup->getInfoText(), FriendPickerPopup::NO_NETWORK_TEXT);
    EXPECT_TRUE(hostCallLines("jni_callGetAllFriends").empty());
    // A load that was never started must not leave the flag set, since pulls for another page are
    // ignored while it is.
    EXPECT_FALSE(popup->getIsLoading());
}

// An invitation counts for the friends the host reports invited, and only
// when it reached someone.
TEST_F(FriendPickerWithHost, AnEmptyInvitationEarnsNothingAndRemovesOnlyTheIdsThatCameBack)
{
    logIn();
    startHostWithFriends(5);
    InviteFriendPopup* popup = InviteFriendPopup::create();
    ASSERT_NE(popup, nullptr);
    scene->addChild(popup);
    // The handler writes to the local rewards, so the observer has to be removed before the test
    // ends. It is created with new, and the release at the end gives up that reference once it no
    // longer observes.
    auto* observer = new ui_test::Observer();
    int rewards = 0;
    NotificationCenter::getInstance()->addObserver(observer, FACEBOOK_INVITE_FRIEND_SUCCESS_MESSAGE,
                                                   [&rewards](Ref*) { ++rewards; });
    popup->showDialog(popup);
    settlePicker(popup);
    ASSERT_EQ(popup->getTable()->getAllFriends().size(), 5u);

    // Plays the host's part: the invited ids go in as one comma-separated string, by the same
    // SocialAdapter call for a cancelled and a successful invitation.
    auto invited = [](const std::string& ids) {
        stage::RefDictionary* answer = stage::RefDictionary::create();
        answer->setObject(stage::RefString::create(ids), FACEBOOK_REQUEST_INVITED_FRIENDS);
        SocialAdapter::getInstance()->invitedFriends(answer);
    };
    // Cancelled: the host answers with no ids.
    invited("");
    runFrames(2);
    EXPECT_EQ(popup->getTable()->getAllFriends().size(), 5u);
    EXPECT_FALSE(popup->getIsInvited());
    popup->closeDialog(popup);
    EXPECT_EQ(rewards, 0);

    // Every friend was checked; the host invited two of them.
    popup->showDialog(popup);
    invited("f2,f5");
    runFrames(2);
    // All five were checked, but only f2 and f5 came back. The host's ids decide who leaves the
    // list, not the ticks.
    EXPECT_EQ(idsOf(popup->getTable()->getAllFriends()), (std::vector<std::string>{"f1", "f3", "f4"}));
    EXPECT_TRUE(popup->getIsInvited());
    popup->closeDialog(popup);
    // The count is read after each closing: still 0 after the cancelled invitation, and 1 after
    // this one, though it reached two friends.
    EXPECT_EQ(rewards, 1);
    NotificationCenter::getInstance()->removeAllObservers(observer);
    observer->release();
}

} // namespace
