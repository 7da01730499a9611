// A Facebook login from start to end, with the desktop host's Facebook
// stand-in and a loopback game-services server: the four token checks a
// second apart, the registration and the sync after it, the feature that
// asked for the login run once afterwards, the no-network path, logout, the
// sync popup's reactions, and the token kept out of every file and log.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "../engine/LoopbackHttpServer.h"
#include "../engine/TestSupport.h"
#include "UiTestSupport.h"
#include "data/ConfigInfo.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Sprite.h"
#include "platform/NotificationNames.h"
#include "social/LoadingPopup.h"
#include "social/SocialAdapter.h"
#include "social/SyncFacebookPopup.h"

namespace {

namespace fs = std::filesystem;
using stage::NotificationCenter;
using stage::Ref;
using testnet::HttpReply;
using testnet::HttpRequestSeen;
using testnet::LoopbackHttpServer;

const char* const TOKEN = "tok-5e1f-never-written";
const char* const IDENTITY =
    R"({"status":200,"fbId":"1001","fbEmail":"pocko@example.com","fbName":"Pocko","fbAvatar":""})";

// Every name a login, the sync popup or an entry point posts.
const char* const kNames[] = {
    FACEBOOK_LOGIN_RESUME_MESSAGE,   FACEBOOK_LOGIN_FAIL_MESSAGE,      FACEBOOK_LOGIN_SUCCESS_MESSAGE,
    FACEBOOK_SYNC_DATA_MESSAGE,      NO_NETWORK_CONNECTION_MESSAGE,    SHOW_FACEBOOK_SYNC_POPUP_MESSAGE,
    HIDE_FACEBOOK_SYNC_POPUP_MESSAGE, FACEBOOK_LOGOUT_MESSAGE,         MESSAGE_SHOW_POPUP_INVITE_FRIEND,
    MESSAGE_SHOW_POPUP_SEND_REQUEST,
};

std::string hostSettings(bool network, bool loginSucceeds, int loginFrames, bool loggedIn = false)
{
    return std::string("{\"network\": ") + (network ? "true" : "false") + R"(, "facebook": {"logged_in": )" +
           (loggedIn ? "true" : "false") + R"(, "login_succeeds": )" + (loginSucceeds ? "true" : "false") +
           R"(, "login_frames": )" + std::to_string(loginFrames) + R"(, "token": ")" + TOKEN +
           R"(", "app_id": "app-7"}})";
}

class FacebookLoginWithHost : public ui_test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        stage::Log::setMinLevel(stage::LogLevel::Debug);
        server = std::make_unique<LoopbackHttpServer>([this](const HttpRequestSeen& request) {
            std::lock_guard<std::mutex> lock(serverMutex);
            requests.push_back(request);
            if (request.target == "/post_facebook_token") return HttpReply{200, IDENTITY};
            return HttpReply{200, R"({"status":200})"};
        });
        savedBaseUrl = SocialAdapter::getBaseUrl();
        SocialAdapter::setBaseUrl(server->url(""));
        stage::HttpClient::destroyInstance();
        SocialAdapter::destroyInstance();
        adapter = SocialAdapter::getInstance();
        observer = new ui_test::Observer();
        for (const char* name : kNames) {
            NotificationCenter::getInstance()->addObserver(observer, name, [this, name](Ref*) { posts.push_back(name); });
        }
    }

    void TearDown() override
    {
        stage::HttpClient::destroyInstance();
        SocialAdapter::destroyInstance();
        server->stop();
        SocialAdapter::setBaseUrl(savedBaseUrl);
        NotificationCenter::getInstance()->removeAllObservers(observer);
        observer->release();
        UiTest::TearDown();
    }

    int count(const std::string& name) const
    {
        return static_cast<int>(std::count(posts.begin(), posts.end(), name));
    }
    std::vector<std::string> paths()
    {
        std::lock_guard<std::mutex> lock(serverMutex);
        std::vector<std::string> all;
        for (const HttpRequestSeen& request : requests) all.push_back(request.target);
        return all;
    }
    int sent(const std::string& path)
    {
        const std::vector<std::string> all = paths();
        return static_cast<int>(std::count(all.begin(), all.end(), path));
    }
    // Frames for `seconds` of game time, then until every request is answered.
    void play(float seconds)
    {
        runSeconds(seconds);
        ASSERT_TRUE(engine_test::pumpUntil([] { return stage::HttpClient::getInstance()->getPendingCount() == 0; },
                                           [this] { runFrames(1); }));
    }
    void storeIdentity()
    {
        ConfigInfo* config = ConfigInfo::getInstance();
        config->setFbId("1001");
        config->setFbEmail("pocko@example.com");
        config->setFbName("Pocko");
        config->setFbAvatar("http://pictures.invalid/1001");
        config->setFbAppId("app-7");
        config->setFbToken(TOKEN);
        ASSERT_TRUE(config->updateConfigInfo());
    }
    LoadingPopup* loginWait() const
    {
        return dynamic_cast<LoadingPopup*>(scene->getChildByTag(LoadingPopup::LOADING_POPUP_TAG));
    }

    std::unique_ptr<LoopbackHttpServer> server;
    std::mutex serverMutex;
    std::vector<HttpRequestSeen> requests;
    SocialAdapter* adapter = nullptr;
    ui_test::Observer* observer = nullptr;
    std::vector<std::string> posts;
    std::string savedBaseUrl;
};

// When the host's token comes, against the four checks at 1, 2, 3 and 4 s.
struct CheckCase {
    const char* name;
    bool loginSucceeds;
    int loginFrames;   // frames from the login call to the host's token
    bool loggedIn;     // the login ends with the identity stored
    int tokenReads;    // the host is asked for its token this often
};

class FacebookLoginChecksWithHost : public FacebookLoginWithHost, public testing::WithParamInterface<CheckCase> {};

TEST_P(FacebookLoginChecksWithHost, TheTokenIsTakenByTheFourthCheckOrTheLoginFailsOnce)
{
    const CheckCase& c = GetParam();
    startHost(hostSettings(true, c.loginSucceeds, c.loginFrames));
    adapter->openInviteDialog();
    LoadingPopup* wait = loginWait();
    ASSERT_NE(wait, nullptr);
    EXPECT_TRUE(wait->getIsWaiting());
    EXPECT_EQ(hostCalls("loginFacebook"), 1);
    EXPECT_EQ(count(SHOW_FACEBOOK_SYNC_POPUP_MESSAGE), 1);
    EXPECT_EQ(count(MESSAGE_SHOW_POPUP_INVITE_FRIEND), 0);

    play(6.f);
    EXPECT_FALSE(wait->getIsWaiting());
    EXPECT_EQ(hostCalls("getFacebookToken"), c.tokenReads);
    if (c.loggedIn) {
        EXPECT_EQ(count(FACEBOOK_LOGIN_FAIL_MESSAGE), 0);
        EXPECT_EQ(count(FACEBOOK_LOGIN_RESUME_MESSAGE), 1);
        EXPECT_EQ(count(FACEBOOK_LOGIN_SUCCESS_MESSAGE), 1);
        EXPECT_TRUE(adapter->checkHasFBID());
        // The registration, then the sync and friends' levels.
        ASSERT_FALSE(paths().empty());
        EXPECT_EQ(paths()[0], "/post_facebook_token");
        EXPECT_EQ(sent("/post_facebook_token"), 1);
        EXPECT_EQ(sent("/sync_data"), 1);
        EXPECT_EQ(sent("/top_user"), 1);
        // The invitation that needed the login opens once, and waits no more.
        EXPECT_EQ(count(MESSAGE_SHOW_POPUP_INVITE_FRIEND), 1);
        EXPECT_TRUE(adapter->getPendingLoginCalls().empty());
    } else {
        EXPECT_EQ(count(FACEBOOK_LOGIN_FAIL_MESSAGE), 1);
        EXPECT_EQ(count(FACEBOOK_LOGIN_RESUME_MESSAGE), 0);
        EXPECT_FALSE(adapter->checkHasFBID());
        EXPECT_TRUE(paths().empty());
        EXPECT_EQ(count(MESSAGE_SHOW_POPUP_INVITE_FRIEND), 0);
        EXPECT_EQ(adapter->getPendingLoginCalls().size(), 1u);
    }
    // The wait stays in its scene after it ends.
    EXPECT_EQ(loginWait(), wait);
}

INSTANTIATE_TEST_SUITE_P(
    TokenArrives, FacebookLoginChecksWithHost,
    testing::Values(
        // One check, then the resume reads it once more to store it.
        CheckCase{"BeforeTheFirstCheck", true, 30, true, 2},
        // Between the third and the fourth check: taken, and no failure.
        CheckCase{"BeforeTheFourthCheck", true, 200, true, 5},
        CheckCase{"AfterTheFourthCheck", true, 300, false, 4},
        CheckCase{"Never", false, 30, false, 4}),
    [](const testing::TestParamInfo<CheckCase>& run) { return std::string(run.param.name); });

TEST_F(FacebookLoginWithHost, WithoutANetworkOnlyTheMessageIsPosted)
{
    startHost(hostSettings(false, true, 30));
    SyncFacebookPopup* popup = SyncFacebookPopup::create();
    ASSERT_NE(popup, nullptr);
    scene->addChild(popup, 99, SyncFacebookPopup::SYNC_POPUP_TAG);
    adapter->openAskFriendDialog();
    play(2.f);

    EXPECT_EQ(posts, (std::vector<std::string>{NO_NETWORK_CONNECTION_MESSAGE}));
    EXPECT_EQ(loginWait(), nullptr);
    // The host is asked whether there is a network, and nothing else.
    EXPECT_EQ(hostCalls("loginFacebook"), 0);
    EXPECT_EQ(hostCalls("getFacebookToken"), 0);
    EXPECT_TRUE(paths().empty());
    // The sync popup tells the player, without running dots.
    EXPECT_TRUE(popup->isPopUpShowing());
    EXPECT_EQ(popup->getConnectionText()->getOpacity(), 255);
    EXPECT_EQ(popup->getSuccessText()->getOpacity(), 0);
    EXPECT_FALSE(popup->getMovingDot()->isVisible());
}

TEST_F(FacebookLoginWithHost, LogoutEmptiesTheFiveFieldsAndTellsThePlayer)
{
    startHost(hostSettings(true, true, 30, true));
    storeIdentity();
    SyncFacebookPopup* popup = SyncFacebookPopup::create();
    ASSERT_NE(popup, nullptr);
    scene->addChild(popup, 99, SyncFacebookPopup::SYNC_POPUP_TAG);

    adapter->logoutFacebook();
    runSeconds(1.f);
    EXPECT_EQ(hostCalls("logoutFacebook"), 1);
    EXPECT_EQ(count(FACEBOOK_LOGOUT_MESSAGE), 1);
    for (ConfigInfo* config : {ConfigInfo::getInstance(), static_cast<ConfigInfo*>(nullptr)}) {
        if (!config) {
            // And as stored: the record read back afresh.
            ui_test::resetSingletons();
            DatabaseManager::getInstance()->prepareDatabase();
            config = ConfigInfo::getInstance();
        }
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(config->getFbAvatar(), "");
        EXPECT_EQ(config->getFbEmail(), "");
        EXPECT_EQ(config->getFbName(), "");
        EXPECT_EQ(config->getFbToken(), "");
        EXPECT_EQ(config->getFbId(), "");
    }
    EXPECT_FALSE(adapter->checkHasFBID());
    EXPECT_TRUE(popup->isPopUpShowing());
    EXPECT_EQ(popup->getLogoutText()->getOpacity(), 255);
    EXPECT_FALSE(popup->getMovingDot()->isVisible());
}

// The entry points that need a login: each acts at once for a logged-in
// player, and otherwise logs in and then acts, once.
struct GateCase {
    const char* name;
    void (SocialAdapter::*entry)();
    const char* acted;  // the post of acting, or "" when the host is asked
    const char* hostMethod;
};

class FacebookLoginGateWithHost : public FacebookLoginWithHost, public testing::WithParamInterface<GateCase> {
protected:
    int acted()
    {
        const GateCase& c = GetParam();
        return *c.acted ? count(c.acted) : hostCalls(c.hostMethod);
    }
};

TEST_P(FacebookLoginGateWithHost, ActsAtOnceWhenLoggedInAndAfterTheLoginOtherwise)
{
    const GateCase& c = GetParam();
    startHost(hostSettings(true, true, 30));
    (adapter->*c.entry)();
    EXPECT_EQ(acted(), 0);
    EXPECT_EQ(hostCalls("loginFacebook"), 1);
    play(3.f);
    EXPECT_EQ(acted(), 1);
    EXPECT_TRUE(adapter->getPendingLoginCalls().empty());

    // Logged in now: at once, with no new login.
    (adapter->*c.entry)();
    EXPECT_EQ(acted(), 2);
    EXPECT_EQ(hostCalls("loginFacebook"), 1);

    // A stored id whose host login has gone logs in again.
    adapter->logoutFacebook();
    storeIdentity();
    (adapter->*c.entry)();
    EXPECT_EQ(acted(), 2);
    EXPECT_EQ(hostCalls("loginFacebook"), 2);
}

INSTANTIATE_TEST_SUITE_P(
    EntryPoints, FacebookLoginGateWithHost,
    testing::Values(GateCase{"Share", &SocialAdapter::shareGameLink, "", "shareGameLink"},
                    GateCase{"Invite", &SocialAdapter::openInviteDialog, MESSAGE_SHOW_POPUP_INVITE_FRIEND, ""},
                    GateCase{"AskFriends", &SocialAdapter::openAskFriendDialog, MESSAGE_SHOW_POPUP_SEND_REQUEST, ""}),
    [](const testing::TestParamInfo<GateCase>& run) { return std::string(run.param.name); });

TEST_F(FacebookLoginWithHost, TheTokenReachesTheServerAndNoFileOrLog)
{
    startHost(hostSettings(true, true, 30));
    adapter->doLoginFacebook(nullptr);
    play(3.f);
    ASSERT_TRUE(adapter->checkHasFBID());
    {
        std::lock_guard<std::mutex> lock(serverMutex);
        ASSERT_FALSE(requests.empty());
        EXPECT_NE(requests[0].body.find(TOKEN), std::string::npos) << "the registration lacks the token";
    }
    // Written out: the log, the host's call record, the database and its journal.
    for (const std::string& line : logLines) EXPECT_EQ(line.find(TOKEN), std::string::npos) << line;
    ui_test::resetSingletons();
    for (const auto& entry : fs::directory_iterator(dir)) {
        // The host's settings, written by this test, are where the token comes from.
        if (!entry.is_regular_file() || entry.path().filename() == "host.json") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find(TOKEN), std::string::npos) << entry.path().filename();
    }
    EXPECT_GT(hostCalls("getFacebookToken"), 0);
}

// The sync popup's own reactions, with no login behind them.
TEST_F(FacebookLoginWithHost, TheSyncPopupRunsItsDotsUntilTheSyncEnds)
{
    SyncFacebookPopup* popup = SyncFacebookPopup::create();
    ASSERT_NE(popup, nullptr);
    scene->addChild(popup, 99, SyncFacebookPopup::SYNC_POPUP_TAG);
    ASSERT_EQ(popup->getDots().size(), static_cast<std::size_t>(SyncFacebookPopup::DOT_COUNT));
    EXPECT_FALSE(popup->isVisible());
    NotificationCenter* center = NotificationCenter::getInstance();

    center->postNotification(SHOW_FACEBOOK_SYNC_POPUP_MESSAGE);
    EXPECT_TRUE(popup->isPopUpShowing());
    EXPECT_TRUE(popup->getMovingDot()->isVisible());
    for (stage::Sprite* dot : popup->getDots()) EXPECT_TRUE(dot->isVisible());
    // The moving dot steps once a second and comes back round after the sixth.
    const auto dotX = [popup](int i) { return popup->getDots().at(static_cast<std::size_t>(i))->getPositionX(); };
    EXPECT_FLOAT_EQ(dotX(0), -62.5f);
    EXPECT_FLOAT_EQ(dotX(5), 62.5f);
    runSeconds(3.05f);
    EXPECT_EQ(popup->getDotIndex(), 3);
    EXPECT_FLOAT_EQ(popup->getMovingDot()->getPositionX(), dotX(3));
    runSeconds(3.f);
    EXPECT_EQ(popup->getDotIndex(), 0);

    center->postNotification(FACEBOOK_LOGIN_SUCCESS_MESSAGE);
    center->postNotification(FACEBOOK_SYNC_DATA_MESSAGE);
    runSeconds(1.f);
    EXPECT_EQ(popup->getSuccessText()->getOpacity(), 255);
    EXPECT_EQ(popup->getConnectionText()->getOpacity(), 0);
    EXPECT_FALSE(popup->getMovingDot()->isVisible());
    EXPECT_EQ(popup->getVeil()->getOpacity(), 0);
    const int index = popup->getDotIndex();
    runSeconds(2.f);
    EXPECT_EQ(popup->getDotIndex(), index) << "the dots still run after the sync";
    EXPECT_TRUE(popup->isPopUpShowing());

    center->postNotification(FACEBOOK_LOGIN_FAIL_MESSAGE);
    EXPECT_FALSE(popup->isPopUpShowing());
    EXPECT_EQ(count(HIDE_FACEBOOK_SYNC_POPUP_MESSAGE), 1);
    runSeconds(1.f);
    EXPECT_FALSE(popup->isVisible());
}

} // namespace
