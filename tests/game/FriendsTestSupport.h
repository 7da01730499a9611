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

#include "../engine/ScriptedHttpServer.h"
#include "UiTestSupport.h"
#include "data/ConfigInfo.h"
#include "engine/net/HttpClient.h"
#include "friends/FriendPictures.h"
#include "social/SocialAdapter.h"

namespace friends_test {

using testnet::ScriptedServer;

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
