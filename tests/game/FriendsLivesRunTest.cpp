// Lives between two friends from end to end on loopback: the reference
// game-services server and the desktop host's Facebook stand-in, one player
// after the other in this process, each with a data directory of its own.
// Ada logs in, completes a level and asks Bo for a life in the ask-lives
// picker; Bo's messages popup lists her request and Bo sends her a life; Ada
// accepts it in hers and has one more life, and the server has it served.
#include <gtest/gtest.h>


#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "../desktop/PockoRun.h"
#include "../support/GameServicesRun.h"
#include "FriendsTestSupport.h"
#include "data/ConfigInfo.h"
#include "data/DatabaseManager.h"
#include "data/LevelInfo.h"
#include "data/Wallet.h"
#include "engine/core/NotificationCenter.h"
#include "engine/platform/FileUtils.h"
#include "friends/FriendHelpTable.h"
#include "friends/FriendRequestTable.h"
#include "friends/NotifyPopup.h"
#include "friends/SendRequestPopup.h"
#include "map/Lives.h"
#include "platform/JniBridge.h"
#include "platform/NotificationNames.h"
#include "platform/SocialMessage.h"
#include "social/AsyncCallBack.h"
#include "social/FriendInfo.h"
#include "social/InvitedFriend.h"

namespace {

namespace fs = std::filesystem;

using services_test::ADA;
using services_test::Account;
using services_test::BO;
using services_test::facebookSection;

// The host's stand-in login takes two frames and each page of its friend
// list one.
const services_test::HostFrames HOST_FRAMES = {2, 1};

class FriendsLivesWithHost : public ui_test::UiTest {
protected:
    void SetUp() override
    {
        ui_test::UiTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(server.start(dir, &HOST_FRAMES));
        // The test stands in for the login's wait: it asks the host to log in
        // and resumes the login once the host holds a token.
        SocialAdapter::setLoginWatcher([this](AsyncCallBack* callback) {
            jni_callLoginFacebook();
            stage::assignRetained(loginCallback, callback);
            loginWaiting = true;
        });
    }

    void TearDown() override
    {
        dropSession();
        SocialAdapter::setLoginWatcher(nullptr);
        server.stop();
        ui_test::UiTest::TearDown();
    }

    std::string serverLog() const { return server.log(); }

    // Ends the running player's session: popups, client and host go, the
    // game's records are forgotten (they stay in the player's files).
    void dropSession()
    {
        for (stage::Node** popup : {reinterpret_cast<stage::Node**>(&notifyPopup),
                                    reinterpret_cast<stage::Node**>(&askPopup)}) {
            if (*popup) {
                (*popup)->removeFromParent();
                (*popup)->release();
                *popup = nullptr;
            }
        }
        STAGE_SAFE_RELEASE_NULL(loginCallback);
        stage::HttpClient::destroyInstance();
        SocialAdapter::destroyInstance();
        if (host.isRunning()) host.stop();
        sandbox_test::resetGameSingletons();
    }

    // `who` plays now, with the data directory named after them and the
    // host logged in or not.
    void play(const Account& who, const Account& other, bool loggedIn)
    {
        dropSession();
        const fs::path data = dir / who.name;
        fs::create_directories(data);
        stage::FileUtils::getInstance()->setWritablePath(data.string());
        DatabaseManager::getInstance()->prepareDatabase();
        SocialAdapter::setBaseUrl(server.url());
        SocialAdapter::getInstance();
        startHost(std::string("{\"network\": true, \"requests\": {\"accept\": true, \"frames\": 2}, \"facebook\": ") +
                  facebookSection(who, other, loggedIn, &HOST_FRAMES) + "}");
        notifyPopup = NotifyPopup::create();
        askPopup = SendRequestPopup::create();
        ASSERT_TRUE(notifyPopup && askPopup);
        notifyPopup->retain();
        askPopup->retain();
        scene->addChild(notifyPopup, 99);
        scene->addChild(askPopup, 99);
    }

    // Frames until the client's requests are answered (and handled).
    bool settle()
    {
        for (int frame = 0; frame < 1200; ++frame) {
            runFrames(1);
            if (stage::HttpClient::getInstance()->getPendingCount() == 0) {
                runFrames(3);
                if (stage::HttpClient::getInstance()->getPendingCount() == 0) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // A login started at the main menu's button: the host logs in, its token
    // is registered and the identity the server answers is stored.
    void logIn(const Account& who)
    {
        SocialAdapter::getInstance()->doLoginFacebook(nullptr);
        ASSERT_TRUE(loginWaiting);
        for (int frame = 0; frame < 60 && jni_callGetFacebookToken().empty(); ++frame) runFrames(1);
        ASSERT_FALSE(jni_callGetFacebookToken().empty());
        loginWaiting = false;
        stage::NotificationCenter::getInstance()->postNotification(
            FACEBOOK_LOGIN_RESUME_MESSAGE, SocialMessage::create(SOCIAL_MESSAGE_SUCCESS, loginCallback));
        ASSERT_TRUE(settle());
        EXPECT_EQ(ConfigInfo::getInstance()->getFbId(), who.id) << serverLog();
    }

    bool serverLogged(const std::string& line) const { return serverLog().find(line) != std::string::npos; }

    // The token is in no file of the player and in none of the game's log lines.
    void expectNoTokenWritten(const Account& who)
    {
        for (const std::string& line : logLines) EXPECT_EQ(line.find(who.token), std::string::npos) << line;
        EXPECT_EQ(pocko_test::readFile(dir / "host-calls.jsonl").find(who.token), std::string::npos);
        EXPECT_EQ(pocko_test::readFile(dir / who.name / "gamedb").find(who.token), std::string::npos);
        EXPECT_EQ(serverLog().find(who.token), std::string::npos);
    }

    services_test::LoopbackServer server;
    AsyncCallBack* loginCallback = nullptr;
    bool loginWaiting = false;
    NotifyPopup* notifyPopup = nullptr;
    SendRequestPopup* askPopup = nullptr;
};

TEST_F(FriendsLivesWithHost, AdaAsksBoSendsAdaAcceptsAndHasOneMoreLife)
{
    // Ada logs in and completes level 1; the score reaches the server.
    play(ADA, BO, false);
    logIn(ADA);
    LevelInfo* level = LevelInfo::create(1);
    ASSERT_NE(level, nullptr);
    level->setMaxScore(4200);
    level->setStar(2);
    level->setUnlocked(true);
    ASSERT_TRUE(level->createOrUpdateLevelInfo());
    SocialAdapter::getInstance()->syncHighScore();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(serverLogged("POST /sync_highscore 200 status=200")) << serverLog();

    // She asks Bo for a life: the picker lists him (a player and a friend of
    // the host's, once) and sends one request to him.
    SocialAdapter::getInstance()->openAskFriendDialog();
    ASSERT_TRUE(askPopup->isPopUpShowing());
    ASSERT_TRUE(settle());
    runSeconds(1.5f);
    ASSERT_EQ(askPopup->getTable()->getAllFriends().size(), 1u);
    EXPECT_EQ(askPopup->getTable()->getAllFriends()[0]->getFbId(), BO.id);
    EXPECT_EQ(UiStateReport::getOpenModalClassNames(), std::vector<std::string>{"SendRequestPopup"});
    ASSERT_TRUE(tapItem(SendRequestTable::SEND_BUTTON)) << testing::PrintToString(itemNames());
    runFrames(4);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(serverLogged("POST /ask_gift_request 200 status=200")) << serverLog();
    EXPECT_TRUE(askPopup->getTable()->getAllFriends().empty());
    const int adaLives = Wallet::get(Wallet::Kind::Life);
    expectNoTokenWritten(ADA);

    // Bo logs in; his messages popup lists Ada's request and he sends her a life.
    play(BO, ADA, false);
    logIn(BO);
    notifyPopup->showDialog(notifyPopup);
    ASSERT_TRUE(settle());
    runSeconds(1.5f);
    ASSERT_EQ(notifyPopup->getRequestTable()->getFriends().size(), 1u);
    EXPECT_EQ(notifyPopup->getRequestTable()->getFriendAt(0)->getFbId(), ADA.id);
    EXPECT_EQ(UiStateReport::getOpenModalClassNames(), std::vector<std::string>{"NotifyPopup"});
    ASSERT_TRUE(tapItem(FriendRequestTable::SEND_BUTTON)) << testing::PrintToString(itemNames());
    runFrames(4);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(serverLogged("POST /accept_request_gift 200 status=200")) << serverLog();
    EXPECT_TRUE(notifyPopup->getRequestTable()->getFriends().empty());
    EXPECT_TRUE(notifyPopup->getIsLivesSent());
    expectNoTokenWritten(BO);

    // Ada again, still logged in: she accepts the life Bo sent.
    play(ADA, BO, true);
    ASSERT_EQ(ConfigInfo::getInstance()->getFbId(), ADA.id);
    EXPECT_EQ(Wallet::get(Wallet::Kind::Life), adaLives);
    notifyPopup->showDialog(notifyPopup);
    ASSERT_TRUE(settle());
    runSeconds(1.5f);
    ASSERT_EQ(notifyPopup->getHelpTable()->getFriends().size(), 1u);
    ASSERT_TRUE(tapItem("friend_help_tab.png"));
    runFrames(1);
    ASSERT_TRUE(tapItem(FriendHelpTable::ACCEPT_ALL_BUTTON)) << testing::PrintToString(itemNames());
    ASSERT_TRUE(settle());
    EXPECT_TRUE(serverLogged("POST /mark_received_gift 200 status=200")) << serverLog();
    EXPECT_EQ(Wallet::get(Wallet::Kind::Life), adaLives + 1);
    EXPECT_EQ(Lives::getMirroredLives(), adaLives + 1);
    EXPECT_EQ(ConfigInfo::getInstance()->getLifeReceived(), 1);

    // The gift is served: listed again, nothing is there.
    notifyPopup->closeDialog(notifyPopup);
    runSeconds(0.6f);
    notifyPopup->showDialog(notifyPopup);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(notifyPopup->getHelpTable()->getFriends().empty());
    EXPECT_TRUE(notifyPopup->getRequestTable()->getFriends().empty());
    EXPECT_EQ(Wallet::get(Wallet::Kind::Life), adaLives + 1);
    expectNoTokenWritten(ADA);
}

} // namespace
