// The splash: the loading bar and the running hero, the way to the main menu
// with and without a stored Facebook id (what is sent, and that any answer,
// or none, ends the wait), the first-run rows, and the remote asset update
// against the reference pocko-server.
#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <rapidjson/document.h>

#include "../desktop/PockoRun.h"
#include "../engine/LoopbackHttpServer.h"
#include "UiTestSupport.h"
#include "data/ConfigInfo.h"
#include "data/LevelInfo.h"
#include "engine/core/Log.h"
#include "engine/net/AssetsManager.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "social/SocialAdapter.h"
#include "ui/MainScene.h"
#include "ui/SplashScene.h"
#include "ui/TransitionsManager.h"

namespace {

namespace fs = std::filesystem;
using testnet::HttpReply;
using testnet::HttpRequestSeen;
using testnet::LoopbackHttpServer;

// Frames from the splash's first frame to its change of scene: the start
// delay and the preload delay.
constexpr int FRAMES_TO_MENU =
    static_cast<int>((SplashScene::START_DELAY_S + SplashScene::PRELOAD_DELAY_S) * 60.f + 0.5f);
// Every wall-clock wait of these tests is bounded by this.
constexpr auto WALL_LIMIT = std::chrono::seconds(30);

// A loopback server that keeps what it was sent and answers every request
// with the reply set for it.
class RecordingServer {
public:
    explicit RecordingServer(HttpReply reply)
        : _reply(std::move(reply)), _server([this](const HttpRequestSeen& request) {
              std::lock_guard<std::mutex> lock(_mutex);
              _seen.push_back(request);
              return _reply;
          })
    {
    }
    std::vector<HttpRequestSeen> seen() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _seen;
    }
    std::string url() const { return _server.url(""); }

private:
    mutable std::mutex _mutex;
    HttpReply _reply;
    std::vector<HttpRequestSeen> _seen;
    LoopbackHttpServer _server;
};

class SplashTest : public ui_test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        savedBaseUrl = SocialAdapter::getBaseUrl();
    }
    void TearDown() override
    {
        STAGE_SAFE_RELEASE_NULL(splash);
        SocialAdapter::setBaseUrl(savedBaseUrl);
        SocialAdapter::destroyInstance();
        TransitionsManager::purgeSharedManager();
        UiTest::TearDown();
    }

    // Runs the splash as the running scene; it is held for the test.
    void showSplash()
    {
        stage::Scene* next = SplashScene::createScene();
        ASSERT_NE(next, nullptr);
        splash = dynamic_cast<SplashScene*>(next->getChildren().at(0));
        ASSERT_NE(splash, nullptr);
        splash->retain();
        stage::Director::getInstance()->replaceScene(next);
        runFrames(1);
    }

    // Frames until the splash starts leaving, at most `limit`; -1 if it never does.
    // Each frame gives the HTTP worker a moment, so answers come while frames run.
    int framesUntilLeaving(int limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + WALL_LIMIT;
        for (int frame = 1; frame <= limit && std::chrono::steady_clock::now() < deadline; ++frame) {
            runFrames(1);
            if (splash->getIsLeaving()) return frame;
            if (splash->getIsWaitingForSync()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return -1;
    }

    void storeIdentity()
    {
        ConfigInfo* config = ConfigInfo::getInstance();
        config->setFbId("4242");
        config->setFbEmail("pocko@example.org");
        config->setFbAppId("app-9");
        ASSERT_TRUE(config->updateConfigInfo());
    }

    SplashScene* splash = nullptr;
    std::string savedBaseUrl;
};

TEST_F(SplashTest, HeroRunsToTheSeventhSegmentWhileTheLitSegmentKeepsCycling)
{
    showSplash();
    ASSERT_EQ(splash->getSegments().size(), 10u);
    stage::SkeletonAnimation* hero = splash->getHero();
    ASSERT_NE(hero, nullptr);
    hero->retain();
    const float stopX = splash->getSegments()[SplashScene::HERO_STOP_SEGMENT]->getPositionX();
    EXPECT_FLOAT_EQ(splash->getHeroStopX(), stopX);

    std::vector<int> lit;
    for (int i = 0; i < 120; ++i) {
        runFrames(1);
        lit.push_back(splash->getLitSegment());
    }
    // The hero stood still once it reached the segment, and no further.
    EXPECT_GE(hero->getPositionX(), stopX);
    EXPECT_LT(hero->getPositionX(), stopX + SplashScene::HERO_STEP_PT);
    // One step every ten frames, round the ten segments and back to the first.
    EXPECT_EQ(lit[9] - lit[8], 1);
    EXPECT_EQ(lit[8], lit[0]);
    EXPECT_EQ(lit[109], (lit[9] + 10) % 10);
    hero->release();
}

TEST_F(SplashTest, WithoutAnIdTheMenuFollowsAfterTheDelaysAndNothingIsSent)
{
    RecordingServer server(HttpReply{200, "{\"status\":200}"});
    SocialAdapter::setBaseUrl(server.url());
    ASSERT_TRUE(ConfigInfo::getInstance()->getIsFirstTime());
    showSplash();
    // About 2.3 s after the splash is shown, not before.
    const int frames = framesUntilLeaving(FRAMES_TO_MENU + 5);
    EXPECT_GE(frames, FRAMES_TO_MENU - 2);
    EXPECT_LE(frames, FRAMES_TO_MENU + 1);
    // On the first run the level and world rows exist before the menu.
    LevelInfo* first = LevelInfo::create(1);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->getUnlocked());
    EXPECT_EQ(first->getWorldId(), 1);
    // The writable directory leads the search paths now.
    const std::vector<std::string> paths = stage::FileUtils::getInstance()->getSearchPaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(fs::path(paths.front()).lexically_normal(), fs::path(dir).lexically_normal());

    runSeconds(SplashScene::MENU_FADE_SECONDS + 0.1f);
    stage::Scene* running = stage::Director::getInstance()->getRunningScene();
    ASSERT_NE(running, nullptr);
    ASSERT_FALSE(running->getChildren().empty());
    EXPECT_NE(dynamic_cast<MainScene*>(running->getChildren().at(0)), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(server.seen().empty());
}

struct SyncAnswer {
    const char* name;
    HttpReply reply;
};

class SplashSync : public SplashTest, public testing::WithParamInterface<SyncAnswer> {};

TEST_P(SplashSync, WithAnIdTheSyncIsSentAndAnyAnswerEndsTheWait)
{
    RecordingServer server(GetParam().reply);
    SocialAdapter::setBaseUrl(server.url());
    storeIdentity();
    showSplash();
    // The wait is bounded by the splash's own limit (a silent server), plus a little.
    const int limit = FRAMES_TO_MENU + static_cast<int>(SplashScene::SYNC_WAIT_LIMIT_S * 60.f) + 10;
    const int frames = framesUntilLeaving(limit);
    ASSERT_GT(frames, 0) << "the splash never left";
    EXPECT_GE(frames, FRAMES_TO_MENU - 2);

    bool syncSeen = false;
    for (const HttpRequestSeen& request : server.seen()) {
        if (request.target != "/sync_data") continue;
        syncSeen = true;
        rapidjson::Document body;
        body.Parse(request.body.c_str());
        ASSERT_TRUE(body.IsObject()) << request.body;
        ASSERT_TRUE(body.HasMember("first_time") && body["first_time"].IsInt()) << request.body;
        EXPECT_EQ(body["first_time"].GetInt(), 0);
    }
    EXPECT_TRUE(syncSeen);
}

INSTANTIATE_TEST_SUITE_P(Answers, SplashSync,
                         testing::Values(SyncAnswer{"Accepted", {200, "{\"status\":200}"}},
                                         SyncAnswer{"Refused", {200, "{\"status\":500,\"message\":\"no\"}"}},
                                         SyncAnswer{"ServerFault", {500, "{\"status\":500}"}},
                                         SyncAnswer{"NotJson", {200, "<html>"}},
                                         SyncAnswer{"Silent", {200, "", true}}),
                         [](const testing::TestParamInfo<SyncAnswer>& param) { return std::string(param.param.name); });

TEST_F(SplashTest, VersionFileUrlCarriesTheEscapedApplicationId)
{
    EXPECT_EQ(SplashScene::makeVersionFileUrl("http://h:1", "123"), "http://h:1/asset_version?fbAppId=123");
    EXPECT_EQ(SplashScene::makeVersionFileUrl("http://h:1", "a b&c=d"), "http://h:1/asset_version?fbAppId=a%20b%26c%3Dd");
}

// The reference pocko-server publishing the files of `assets` ("version" and
// "package.zip"), on a free loopback port.
class ReferenceServer {
public:
    explicit ReferenceServer(const fs::path& work) : _work(work)
    {
        fs::create_directories(work / "published");
        std::ofstream(work / "profiles.json") << "{\"profiles\": []}";
        _pid = pocko_test::startProgram({POCKO_SERVER_BIN, "--port", "0", "--db",
                                         "sqlite:" + (work / "server.sqlite").string(), "--profiles",
                                         (work / "profiles.json").string(), "--assets",
                                         (work / "published").string()},
                                        environ, (work / "server.log").string());
        const std::string listening = "listening on http://127.0.0.1:";
        const auto deadline = std::chrono::steady_clock::now() + WALL_LIMIT;
        while (_pid > 0 && _port == 0 && std::chrono::steady_clock::now() < deadline) {
            const std::string log = pocko_test::readFile(work / "server.log");
            const std::size_t at = log.find(listening);
            if (at != std::string::npos && log.find('\n', at) != std::string::npos) {
                _port = std::atoi(log.c_str() + at + listening.size());
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    }
    ~ReferenceServer()
    {
        if (_pid > 0) pocko_test::stopProgram(_pid, 15);
    }
    int port() const { return _port; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(_port); }
    std::string log() const { return pocko_test::readFile(_work / "server.log"); }

    // Publishes `version` with a package of these (name, content) entries.
    void publish(const std::string& version, const std::vector<std::pair<std::string, std::string>>& entries)
    {
        const fs::path dir = _work / "published";
        int error = 0;
        zip_t* archive = zip_open((dir / "package.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(archive, nullptr);
        for (const auto& [name, content] : entries) {
            zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
            ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE), 0) << name;
        }
        ASSERT_EQ(zip_close(archive), 0);
        std::ofstream(dir / "version") << version << "\n";
    }

private:
    fs::path _work;
    pid_t _pid = -1;
    int _port = 0;
};

class SplashAssetUpdate : public SplashTest {
protected:
    // The splash asks the server for the package link (no shipped screen
    // does) and follows the answer through its asset manager to the end.
    void updateThroughTheSplash()
    {
        stage::AssetsManager* manager = splash->getAssetsManager();
        ASSERT_NE(manager, nullptr);
        splash->unschedule("SplashScene.preload");
        SocialAdapter::getInstance()->getLastestAssetLink();
        const auto deadline = std::chrono::steady_clock::now() + WALL_LIMIT;
        bool started = false;
        while (std::chrono::steady_clock::now() < deadline) {
            runFrames(1);
            started = started || manager->isUpdating();
            // Either outcome schedules the preload again.
            if (started && !manager->isUpdating() && splash->isScheduled("SplashScene.preload")) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        FAIL() << "the update did not end; started: " << started;
    }
    std::string stored(const std::string& name) const { return pocko_test::readFile(dir / name); }
};

TEST_F(SplashAssetUpdate, NewerPackageIsAppliedAndOneWithAParentEntryIsRefusedChangingNothing)
{
    ReferenceServer server(dir.parent_path() / (dir.filename().string() + "-server"));
    ASSERT_GT(server.port(), 0) << server.log();
    SocialAdapter::setBaseUrl(server.url());
    ConfigInfo::getInstance()->setFbAppId("app-9");

    // The splash is built but not shown: its timeline would leave for the menu.
    splash = SplashScene::create();
    ASSERT_NE(splash, nullptr);
    splash->retain();
    EXPECT_EQ(splash->getAssetsManager()->getVersionFileUrl(), server.url() + "/asset_version?fbAppId=app-9");
    EXPECT_EQ(splash->getAssetsManager()->getStoragePath(), stage::FileUtils::getInstance()->getWritablePath());
    EXPECT_EQ(splash->getAssetsManager()->getConnectionTimeout(), SplashScene::ASSET_CONNECT_TIMEOUT_S);

    server.publish("1", {{"sync_assets/news.txt", "first"}});
    updateThroughTheSplash();
    EXPECT_EQ(splash->getAssetsManager()->getVersion(), "1");
    EXPECT_EQ(stored("sync_assets/news.txt"), "first");

    server.publish("2", {{"sync_assets/news.txt", "second"}, {"sync_assets/extra.txt", "more"}});
    updateThroughTheSplash();
    EXPECT_EQ(splash->getAssetsManager()->getVersion(), "2");
    EXPECT_EQ(stored("sync_assets/news.txt"), "second");
    EXPECT_EQ(stored("sync_assets/extra.txt"), "more");

    server.publish("3", {{"sync_assets/news.txt", "third"}, {"../escaped.txt", "out"}});
    updateThroughTheSplash();
    EXPECT_EQ(splash->getAssetsManager()->getVersion(), "2");
    EXPECT_EQ(stored("sync_assets/news.txt"), "second");
    EXPECT_FALSE(fs::exists(dir.parent_path() / "escaped.txt"));
    EXPECT_FALSE(fs::exists(dir / "escaped.txt"));
}

} // namespace
