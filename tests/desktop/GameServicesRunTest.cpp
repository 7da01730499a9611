// pocko against a real pocko-server on loopback, both run as black boxes: a
// player logged in through the desktop host's settings completes a level, the
// server holds the score, a friend sees it on the level's board, and lives
// asked for and sent between the two friends reach each other. The server is
// started on a free port with a fresh SQLite file and a profiles file that
// describes the same two accounts as the host's settings.
#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../support/GameServicesRun.h"
#include "PockoRun.h"

namespace {

namespace fs = std::filesystem;
using pocko_test::readFile;

using services_test::ADA;
using services_test::APP_ID;
using services_test::Account;
using services_test::BO;
using services_test::facebookSection;

// Bounds of every wait beside the server's own: one exchange, one pocko run.
constexpr int EXCHANGE_SECONDS = 15;
constexpr int POCKO_RUN_SECONDS = 240;

struct Answer {
    int http = 0;
    rapidjson::Document json;
    std::string body;

    int status() const
    {
        return json.IsObject() && json.HasMember("status") && json["status"].IsInt() ? json["status"].GetInt() : -1;
    }
    // The "fbId" members of the array `key`, with their scores.
    std::vector<std::pair<std::string, int>> players(const char* key) const
    {
        std::vector<std::pair<std::string, int>> found;
        if (!json.IsObject() || !json.HasMember(key) || !json[key].IsArray()) return found;
        for (const rapidjson::Value& entry : json[key].GetArray()) {
            if (!entry.IsObject() || !entry.HasMember("fbId") || !entry["fbId"].IsString()) continue;
            const int score = entry.HasMember("score") && entry["score"].IsInt() ? entry["score"].GetInt() : -1;
            found.emplace_back(entry["fbId"].GetString(), score);
        }
        return found;
    }
    std::vector<std::string> ids(const char* key) const
    {
        std::vector<std::string> found;
        for (const auto& [id, score] : players(key)) found.push_back(id);
        return found;
    }
};

class GameServicesRunWithHost : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pocko_test::makeScratchDir("pocko-services-", dir));
        ASSERT_NO_FATAL_FAILURE(server.start(dir));
    }

    void TearDown() override
    {
        server.stop();
        pocko_test::removeScratchDir(dir);
    }

    std::string serverLog() const { return server.log(); }

    // One POST to the server as the game sends it.
    Answer post(const std::string& path, const std::string& body) const
    {
        httplib::Client client("127.0.0.1", server.port);
        client.set_connection_timeout(EXCHANGE_SECONDS, 0);
        client.set_read_timeout(EXCHANGE_SECONDS, 0);
        Answer answer;
        if (auto reply = client.Post(path, body, "application/json; charset=utf-8")) {
            answer.http = reply->status;
            answer.body = reply->body;
            answer.json.Parse(reply->body.c_str());
        }
        return answer;
    }

    // A body naming `who` plus the text members `more`, written by a JSON writer.
    static std::string body(const Account& who, std::initializer_list<std::pair<const char*, std::string>> more = {})
    {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
        out.StartObject();
        out.Key("fbAppId");
        out.String(APP_ID);
        out.Key("fbEmail");
        out.String(who.email);
        for (const auto& [key, value] : more) {
            out.Key(key);
            out.String(value.c_str());
        }
        out.EndObject();
        return buffer.GetString();
    }

    // Registers `who`'s token the way the game does after a login.
    void registerPlayer(const Account& who) const
    {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
        out.StartObject();
        out.Key("fbToken");
        out.String(who.token);
        out.Key("fbAppId");
        out.String(APP_ID);
        out.EndObject();
        const Answer answer = post("/post_facebook_token", buffer.GetString());
        ASSERT_EQ(answer.http, 200) << answer.body;
        ASSERT_EQ(answer.status(), 200) << answer.body;
        ASSERT_STREQ(answer.json["fbId"].GetString(), who.id);
    }

    // pocko with `hostSettings` against the server; the parsed state file.
    // The data directory is `dataName` (default `name`) in the scratch one.
    rapidjson::Document playPocko(const std::string& name, const std::string& hostSettings,
                                  std::vector<std::string> extra, const std::string& dataName = "")
    {
        const fs::path data = dir / (dataName.empty() ? name : dataName);
        std::ofstream(dir / (name + ".host.json")) << hostSettings;
        std::vector<std::string> args = {POCKO_BIN,
                                         "--headless",
                                         "--data-dir",
                                         data.string(),
                                         "--host-config",
                                         (dir / (name + ".host.json")).string(),
                                         "--server",
                                         server.url(),
                                         "--state",
                                         (dir / (name + ".json")).string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const std::string err = (dir / (name + ".err")).string();
        EXPECT_EQ(pocko_test::runProgram(args, environ, "/dev/null", err, POCKO_RUN_SECONDS), 0) << readFile(err);
        pockoLog = readFile(data / "pocko.log");
        hostCalls = readFile(data / "host-calls.jsonl");
        rapidjson::Document state;
        state.Parse(readFile(dir / (name + ".json")).c_str());
        EXPECT_TRUE(state.IsObject()) << readFile(err);
        stateText = readFile(dir / (name + ".json"));
        return state;
    }

    // Waits (bounded) until the server's log shows `line`.
    bool serverLogged(const std::string& line) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(EXCHANGE_SECONDS);
        while (std::chrono::steady_clock::now() < deadline) {
            if (serverLog().find(line) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // No file of the run, nor the server's log, shows a token.
    void expectNoTokenWritten() const
    {
        for (const Account* who : {&ADA, &BO}) {
            EXPECT_EQ(pockoLog.find(who->token), std::string::npos) << pockoLog;
            EXPECT_EQ(hostCalls.find(who->token), std::string::npos) << hostCalls;
            EXPECT_EQ(stateText.find(who->token), std::string::npos) << stateText;
            EXPECT_EQ(serverLog().find(who->token), std::string::npos) << serverLog();
        }
    }

    fs::path dir;
    services_test::LoopbackServer server;
    std::string pockoLog;
    std::string hostCalls;
    std::string stateText;
};

TEST_F(GameServicesRunWithHost, LoggedInPlayersScoreReachesAFriendAndLivesGoBothWays)
{
    const std::string adaHost = std::string("{\"network\": true, \"facebook\": ") + facebookSection(ADA, BO, true) + "}";
    // Ada starts the game logged in on the host: her login is registered at
    // start and the identity the server answers is stored.
    const rapidjson::Document started = playPocko("ada-start", adaHost, {"--frames", "600"}, "ada");
    ASSERT_TRUE(started.IsObject());
    EXPECT_STREQ(started["config"]["fb_id"].GetString(), ADA.id) << pockoLog;
    EXPECT_STREQ(started["config"]["fb_email"].GetString(), ADA.email) << pockoLog;
    EXPECT_TRUE(serverLogged("POST /post_facebook_token 200 status=200")) << serverLog();
    // The first sync after the login sends what the device holds.
    EXPECT_TRUE(serverLogged("POST /sync_data 200 status=200")) << serverLog();
    EXPECT_TRUE(serverLogged("POST /top_user 200 status=200")) << serverLog();

    // Next time she plays the runway through to its end. Her id is stored,
    // so nothing registers again, and the score goes to the server when the
    // level is completed, the one request that carries it in this run.
    std::ofstream(dir / "ada.input") << "5 press right\n";
    const rapidjson::Document done =
        playPocko("ada-play", adaHost,
                  {"--map", (fs::path(POCKO_FIXTURES) / "maps" / "runway.tmx").string(), "--input",
                   (dir / "ada.input").string(), "--frames", "900"},
                  "ada");
    ASSERT_TRUE(done.IsObject());
    ASSERT_TRUE(done["dialogs"].IsArray());
    ASSERT_EQ(done["dialogs"].Size(), 1u) << stateText;
    EXPECT_STREQ(done["dialogs"][0].GetString(), "GameCompleteDialogv2");
    EXPECT_EQ(done["config"]["max_level"].GetInt(), 1);
    EXPECT_STREQ(done["config"]["fb_id"].GetString(), ADA.id);
    EXPECT_TRUE(serverLogged("POST /sync_highscore 200 status=200")) << serverLog() << pockoLog;
    const std::string log = serverLog();
    EXPECT_EQ(log.find("/post_facebook_token"), log.rfind("/post_facebook_token")) << log;
    EXPECT_EQ(log.find("/sync_data"), log.rfind("/sync_data")) << log;
    // The level keeps the total (time and wallet bonuses included).
    const int score = done["score"]["total_score"].GetInt();
    EXPECT_GT(score, 0) << stateText;
    const int stars = done["score"]["stars"].GetInt();

    // Bo, Ada's friend, sees her score on the level's board.
    registerPlayer(BO);
    const Answer board = post("/get_friend_by_level", body(BO, {{"levelId", "1"}}));
    ASSERT_EQ(board.status(), 200) << board.body;
    const auto ranked = board.players("friends");
    const auto ada = std::find_if(ranked.begin(), ranked.end(), [](const auto& p) { return p.first == ADA.id; });
    ASSERT_NE(ada, ranked.end()) << board.body;
    EXPECT_EQ(ada->second, score) << board.body;
    for (const rapidjson::Value& entry : board.json["friends"].GetArray()) {
        if (std::string(entry["fbId"].GetString()) == ADA.id) {
            EXPECT_EQ(entry["star"].GetInt(), stars) << board.body;
        }
    }
    // Ada's map position is the level she completed.
    const Answer top = post("/top_user", body(BO));
    ASSERT_EQ(top.status(), 200) << top.body;
    ASSERT_TRUE(top.json["top_users"].IsArray() && top.json["top_users"].Size() == 1u) << top.body;
    EXPECT_STREQ(top.json["top_users"][0]["fbId"].GetString(), ADA.id);
    EXPECT_EQ(top.json["top_users"][0]["level"].GetInt(), 1);

    // Ada asks Bo for a life (the host's ask dialog answers with a request id).
    const Answer asked =
        post("/ask_gift_request", body(ADA, {{"requestId", "desktop-request-1"}, {"recipients", BO.id}}));
    ASSERT_EQ(asked.status(), 200) << asked.body;
    Answer boInbox = post("/get_friend_request", body(BO));
    ASSERT_EQ(boInbox.status(), 200) << boInbox.body;
    EXPECT_EQ(boInbox.ids("request_gifts"), std::vector<std::string>{ADA.id}) << boInbox.body;
    EXPECT_TRUE(boInbox.ids("help_gifts").empty()) << boInbox.body;

    // Bo sends her one: Ada receives the gift, Bo's request from her is served.
    const Answer sent = post("/accept_request_gift", body(BO, {{"requestId", "desktop-request-2"},
                                                              {"fromFriends", ADA.id}}));
    ASSERT_EQ(sent.status(), 200) << sent.body;
    ASSERT_TRUE(sent.json["friends"].IsArray() && sent.json["friends"].Size() == 1u) << sent.body;
    EXPECT_STREQ(sent.json["friends"][0].GetString(), ADA.id);
    Answer adaInbox = post("/get_friend_request", body(ADA));
    ASSERT_EQ(adaInbox.status(), 200) << adaInbox.body;
    EXPECT_EQ(adaInbox.ids("help_gifts"), std::vector<std::string>{BO.id}) << adaInbox.body;
    boInbox = post("/get_friend_request", body(BO));
    EXPECT_TRUE(boInbox.ids("request_gifts").empty()) << boInbox.body;

    // Ada accepts her lives: the gift is served and gone.
    ASSERT_EQ(post("/mark_received_gift", body(ADA)).status(), 200);
    adaInbox = post("/get_friend_request", body(ADA));
    EXPECT_TRUE(adaInbox.ids("help_gifts").empty()) << adaInbox.body;

    expectNoTokenWritten();
}

// What start-up registers, by the host's state. Each run is long enough in
// frames for the server's answer to come back before it ends.
struct StartCase {
    const char* name;
    bool loggedIn;
    bool network;
    const char* token;   // the host's token; a stranger's is refused
    bool registers;      // the server sees a registration
    bool accepted;       // and the identity is stored
};

class GameServicesStartWithHost : public GameServicesRunWithHost,
                                  public testing::WithParamInterface<StartCase> {};

TEST_P(GameServicesStartWithHost, HostLoginAtStartIsRegisteredOnlyWhenThereIsOne)
{
    const StartCase& c = GetParam();
    Account who = ADA;
    who.token = c.token;
    const std::string settings = std::string("{\"network\": ") + (c.network ? "true" : "false") +
                                 ", \"facebook\": " + facebookSection(who, BO, c.loggedIn) + "}";
    // The answer arrives in real time: a frame count that outlasts it.
    const rapidjson::Document state = playPocko("start", settings, {"--frames", "600"});
    ASSERT_TRUE(state.IsObject());
    if (c.registers) {
        EXPECT_TRUE(serverLogged(std::string("POST /post_facebook_token 200 status=") + (c.accepted ? "200" : "401")))
            << serverLog();
    } else {
        EXPECT_EQ(serverLog().find("/post_facebook_token"), std::string::npos) << serverLog();
    }
    EXPECT_STREQ(state["config"]["fb_id"].GetString(), c.accepted ? ADA.id : "") << pockoLog;
    // A refused token logs the host out, so the next login starts afresh.
    EXPECT_EQ(hostCalls.find("\"logoutFacebook\"") != std::string::npos, c.registers && !c.accepted) << hostCalls;
    expectNoTokenWritten();
    EXPECT_EQ(pockoLog.find(c.token), std::string::npos) << pockoLog;
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, GameServicesStartWithHost,
    testing::Values(StartCase{"LoggedIn", true, true, ADA.token, true, true},
                    StartCase{"LoggedOut", false, true, ADA.token, false, false},
                    StartCase{"Offline", true, false, ADA.token, false, false},
                    StartCase{"UnknownToken", true, true, "stranger-token-0b9a", true, false}),
    [](const testing::TestParamInfo<StartCase>& run) { return std::string(run.param.name); });

} // namespace
