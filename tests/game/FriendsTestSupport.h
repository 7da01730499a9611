#pragma once
// What the friends' tests share: the UI sandbox with a scripted game-services
// server on loopback, a logged-in player, frames run until the client's
// requests are answered, and the desktop host's calls read back.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "../engine/LoopbackHttpServer.h"
#include "UiTestSupport.h"
#include "data/ConfigInfo.h"
#include "engine/net/HttpClient.h"
#include "friends/FriendPictures.h"
#include "social/SocialAdapter.h"

namespace friends_test {

// Answers each path with its scripted reply ({"status":200} by default) and
// keeps every request it saw.
class ScriptedServer {
public:
    ScriptedServer()
        : _server([this](const testnet::HttpRequestSeen& request) {
              std::lock_guard<std::mutex> lock(_mutex);
              _seen.push_back(request);
              auto reply = _replies.find(request.target);
              return reply == _replies.end() ? testnet::HttpReply{200, "{\"status\":200}"} : reply->second;
          })
    {
    }
    void answer(const std::string& path, const std::string& body, int http = 200)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _replies[path] = testnet::HttpReply{http, body};
    }
    int count(const std::string& path) const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        int n = 0;
        for (const auto& request : _seen) n += request.target == path;
        return n;
    }
    std::string url() const { return _server.url(""); }
    void stop() { _server.stop(); }

private:
    mutable std::mutex _mutex;
    std::map<std::string, testnet::HttpReply> _replies;
    std::vector<testnet::HttpRequestSeen> _seen;
    testnet::LoopbackHttpServer _server;
};

class FriendsTest : public ui_test::UiTest {
protected:
    void SetUp() override
    {
        ui_test::UiTest::SetUp();
        server = std::make_unique<ScriptedServer>();
        SocialAdapter::setBaseUrl(server->url());
        stage::HttpClient::destroyInstance();
        SocialAdapter::destroyInstance();
        SocialAdapter::getInstance();
    }

    void TearDown() override
    {
        stage::HttpClient::destroyInstance();
        SocialAdapter::destroyInstance();
        server->stop();
        FriendPictures::setFactory(nullptr);
        ui_test::UiTest::TearDown();
    }

    void logIn(const std::string& id = "1001")
    {
        ConfigInfo* config = ConfigInfo::getInstance();
        ASSERT_NE(config, nullptr);
        config->setFbId(id);
        config->setFbEmail("player" + id + "@example.org");
        config->setFbAppId("app-friends");
        ASSERT_TRUE(config->updateConfigInfo());
    }

    // Frames until every request sent has been answered and handled (and a
    // few more for the answers' next-frame work).
    bool settle()
    {
        for (int frame = 0; frame < 600; ++frame) {
            runFrames(1);
            if (stage::HttpClient::getInstance()->getPendingCount() == 0) {
                runFrames(2);
                if (stage::HttpClient::getInstance()->getPendingCount() == 0) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // The host's calls of `method`, one JSON line each.
    std::vector<std::string> hostCallLines(const std::string& method) const
    {
        std::ifstream in(dir / "host-calls.jsonl");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            if (line.find("\"method\": \"" + method + "\"") != std::string::npos) lines.push_back(line);
        return lines;
    }

    std::unique_ptr<ScriptedServer> server;
};

} // namespace friends_test
