// Every path of the game-services API over loopback, against each back end:
// the answers the game relies on, the merge rules, and the refusals.
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <jpeglib.h>

#include "ServerFixture.h"

namespace pocko::server::test {
namespace {

// A JSON string literal of any text, quotes and backslashes escaped.
std::string q(const std::string& text) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    // The writer adds the surrounding quotes itself, so callers paste the result straight into a
    // body.
    writer.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
    return buffer.GetString();
}

// The two members that identify a player, without braces: callers wrap them and append what their
// path needs.
std::string who(const std::string& email) { return "\"fbAppId\":\"app\",\"fbEmail\":" + q(email); }

// Values go in unchecked, so that tests can also send levels, points and stars the server has to
// turn down.
std::string score(int level, int points, int stars) {
    return "{\"level\":" + std::to_string(level) + ", \"score\":" + std::to_string(points) +
           ", \"star\":" + std::to_string(stars) + "}";
}

// The flags are sent as the numbers 0 and 1, while the server answers them as booleans.
std::string item(const std::string& tag, int quantity, int purchased = 0, const std::string& name = "") {
    return "{\"name\":" + q(name) + ",\"tag\":" + q(tag) + ",\"is_equipped\":0,\"is_purchased\":" +
           std::to_string(purchased) + ",\"quantity\":" + std::to_string(quantity) + "}";
}

const char* ANN = "ann@example.org";
const char* BOB = "bob@example.org";

// Runs a server over storage that belongs to one test. The address of the storage outlives the
// server object, so a test can call start() again with other profiles or settings and find its
// earlier data.
class ServerApi : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        POCKO_REQUIRE_BACKEND(GetParam());
        url = databaseUrl(GetParam(), dir);
        start();
    }
    void start(const std::string& profiles = DEFAULT_PROFILES, ServerSettings settings = {}) {
        // The old server goes first. Assigning alone would build the new one while the old one
        // still had the same storage open.
        server.reset();
        server = std::make_unique<RunningServer>(url, profiles, settings);
    }
    // Registers the three default players, which the other paths require. An ASSERT that fails
    // here leaves this helper only, not the test that called it.
    void registerAll() {
        for (const char* token : {"token-ann", "token-bob", "token-cid"}) {
            ASSERT_EQ(server->post("/post_facebook_token", "{\"fbToken\":" + q(token) + ",\"fbAppId\":\"app\"}")
                          .status(),
                      200);
        }
    }
    // The "high_scores" of an answer as level -> (score, stars).
    static std::map<std::string, std::pair<int, int>> highScores(const Reply& reply) {
        // Levels are sent as numbers but answered as strings, so the map orders them as text, "10"
        // before "2".
        std::map<std::string, std::pair<int, int>> out;
        for (const auto& entry : reply.json["high_scores"].GetArray()) {
            out[entry["level"].GetString()] = {entry["myscore"].GetInt(), entry["star"].GetInt()};
        }
        return out;
    }

    // Members are destroyed in reverse order, so the server is gone before the directory is.
    TempDir dir;
    std::string url;
    std::unique_ptr<RunningServer> server;
};

// A refusal travels as HTTP 200 with 401 in the body's own status, so http and status() are
// checked apart.
TEST_P(ServerApi, TokenRegistrationAnswersTheIdentityAndRefusesUnknownTokens) {
    Reply ok = server->post("/post_facebook_token", "{\"fbToken\":\"token-bob\",\"fbAppId\":\"app\"}");
    ASSERT_EQ(ok.http, 200);
    ASSERT_EQ(ok.status(), 200);
    EXPECT_STREQ(ok.json["fbId"].GetString(), "1002");
    EXPECT_STREQ(ok.json["fbEmail"].GetString(), BOB);
    EXPECT_STREQ(ok.json["fbName"].GetString(), "Bob");
    EXPECT_STREQ(ok.json["fbAvatar"].GetString(), "http://pictures.invalid/bob.png");

    // An unknown token, a real token presented for another application, and an empty one get the
    // same answer.
    for (const char* body : {"{\"fbToken\":\"token-nobody\",\"fbAppId\":\"app\"}",
                             "{\"fbToken\":\"token-bob\",\"fbAppId\":\"another-app\"}",
                             "{\"fbToken\":\"\",\"fbAppId\":\"app\"}"}) {
        Reply refused = server->post("/post_facebook_token", body);
        EXPECT_EQ(refused.http, 200) << body;
        EXPECT_EQ(refused.status(), 401) << body;
        EXPECT_TRUE(refused.json["message"].IsString()) << body;
    }
}

TEST_P(ServerApi, TokensAreKeptOnlyAsSaltedHashes) {
    registerAll();
    // The pair holds the salt first and the hash second.
    const auto stored = server->store().tokenHashOf("1001");
    ASSERT_TRUE(stored);
    // 16 random bytes written as two hex digits each make 32 characters.
    EXPECT_EQ(stored->first.size(), 32u);
    EXPECT_EQ(stored->second, hashToken(stored->first, "token-ann"));
    EXPECT_EQ(stored->second.find("token-ann"), std::string::npos);
    if (GetParam() == Backend::SQLITE) {
        // The server is taken down before its files are read. The scan then covers whatever the
        // directory holds, not just the main database file, because SQLite's write-ahead log could
        // carry the token as well.
        server.reset();
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(bytes.find("token-ann"), std::string::npos) << entry.path();
        }
    }
}

TEST_P(ServerApi, SyncDataStoresScoresAndItemsAndAnswersThem) {
    registerAll();
    Reply reply = server->post("/sync_data", "{" + who(ANN) + ",\"scores\":[" + score(1, 1200, 2) + "," +
                                                 score(2, 0, 0) + "," + score(3, 300, 1) + "],  \"items\":[" +
                                                 item("mox_gem", 7, 1, "Gem") + "," + item("mox_life", 3) +
                                                 "], \"first_time\":1}");
    ASSERT_EQ(reply.status(), 200) << reply.body;
    // Level 2 was sent with no points and no stars, and it is absent from the answer: such an
    // entry is no record.
    EXPECT_EQ(highScores(reply), (std::map<std::string, std::pair<int, int>>{{"1", {1200, 2}}, {"3", {300, 1}}}));
    const auto& items = reply.json["items"];
    ASSERT_EQ(items.Size(), 2u);
    EXPECT_STREQ(items[0]["tag"].GetString(), "mox_gem");
    EXPECT_STREQ(items[0]["name"].GetString(), "Gem");
    EXPECT_TRUE(items[0]["is_purchased"].IsBool());
    EXPECT_TRUE(items[0]["is_purchased"].GetBool());
    EXPECT_FALSE(items[0]["is_equipped"].GetBool());
    EXPECT_EQ(items[0]["quantity"].GetInt(), 7);
    EXPECT_EQ(items[1]["quantity"].GetInt(), 3);
}

// One merge: the stored pair is sent first, the sent pair after it, and the wanted pair is what
// must remain.
struct ScoreCase {
    const char* name;
    int storedScore, storedStars, sentScore, sentStars, wantScore, wantStars;
};

// A fixture of its own, because its parameter pairs a back end with a case. Without SetUp here,
// the test body starts the server itself.
class ScoreMerge : public ::testing::TestWithParam<std::tuple<Backend, ScoreCase>> {};

// Score and stars are merged separately, each keeping its larger value. With 900 points and 1 star
// stored, sending 100 points and 3 stars leaves 900 and 3, a pair that was never sent together.
TEST_P(ScoreMerge, ScoresAndStarsOnlyRise) {
    const auto [backend, c] = GetParam();
    POCKO_REQUIRE_BACKEND(backend);
    TempDir dir;
    RunningServer server(databaseUrl(backend, dir), DEFAULT_PROFILES);
    ASSERT_EQ(server.post("/post_facebook_token", "{\"fbToken\":\"token-ann\",\"fbAppId\":\"app\"}").status(), 200);
    // Sets the stored pair through the public API, as a first sync on an empty account.
    ASSERT_EQ(server.post("/sync_highscore", "{" + who(ANN) + ",\"scores\":[" + score(5, c.storedScore, c.storedStars) +
                                                 "]}")
                  .status(),
              200);
    // Both paths merge the same way.
    for (const char* path : {"/sync_highscore", "/sync_data"}) {
        // The larger request also carries the items and the first-time flag; leaving the scores
        // the same lets both answers be compared with one expectation.
        const std::string extra = std::string(path) == "/sync_data" ? ",\"items\":[],\"first_time\":0" : "";
        Reply reply = server.post(path, "{" + who(ANN) + ",\"scores\":[" + score(5, c.sentScore, c.sentStars) + "]" +
                                            extra + "}");
        ASSERT_EQ(reply.status(), 200) << reply.body;
        // One entry, not two: a second sync of a level updates its record. The second path also
        // meets the record the first path already merged, so repeating a sync must change nothing
        // more.
        ASSERT_EQ(reply.json["high_scores"].Size(), 1u) << path;
        EXPECT_EQ(reply.json["high_scores"][0]["myscore"].GetInt(), c.wantScore) << path;
        EXPECT_EQ(reply.json["high_scores"][0]["star"].GetInt(), c.wantStars) << path;
    }
}

// Two back ends times five cases give ten tests, each named after its back end and its case.
INSTANTIATE_TEST_SUITE_P(
    Backends, ScoreMerge,
    ::testing::Combine(::testing::Values(Backend::SQLITE, Backend::POSTGRES),
                       ::testing::Values(ScoreCase{"HigherRaises", 100, 1, 500, 2, 500, 2},
                                         ScoreCase{"LowerChangesNothing", 900, 3, 100, 1, 900, 3},
                                         ScoreCase{"ZeroChangesNothing", 900, 2, 0, 0, 900, 2},
                                         ScoreCase{"StarsRiseOnTheirOwn", 900, 1, 100, 3, 900, 3},
                                         ScoreCase{"ScoreRisesStarsKept", 100, 3, 900, 1, 900, 3})),
    [](const auto& testCase) { return backendName(std::get<0>(testCase.param)) + "_" + std::get<1>(testCase.param).name; });

// One bad entry does not spoil the request: it is dropped and the rest is stored. Here level 0,
// level -3, a score of -10, 9 stars, a level that is text, two entries that are no objects and a
// score given as the string "55" fall away, and level 8 alone remains.
TEST_P(ServerApi, ScoreEntriesThatAreNoLevelRecordAreSkipped) {
    registerAll();
    Reply reply = server->post(
        "/sync_highscore", "{" + who(ANN) + ",\"scores\":[" + score(0, 10, 1) + "," + score(-3, 10, 1) + "," +
                               score(4, -10, 1) + "," + score(6, 10, 9) + ",{\"level\":\"x\",\"score\":5},7,\"s\"," +
                               "{\"level\":2,\"score\":\"55\",\"star\":1}," + score(8, 80, 1) + "]}");
    ASSERT_EQ(reply.status(), 200) << reply.body;
    EXPECT_EQ(highScores(reply), (std::map<std::string, std::pair<int, int>>{{"8", {80, 1}}}));
}

// With first_time 0 the quantity sent replaces the stored one, so 50 gems become 20. With 1 the
// larger value wins for each item: 0 sent against 20 stored stays 20 and still purchased, 3
// against 1 becomes 3, and the unknown coin enters with 9. The last sync sends 2 coins with
// first_time 0, which lowers the 9 again.
TEST_P(ServerApi, ItemsFollowTheLatestSyncButAFirstSyncLosesNothing) {
    registerAll();
    // Sends one sync and returns the items answered, keyed by tag, so the expectations do not
    // depend on their order. Each call builds on what the calls before it stored.
    auto sync = [&](const std::string& items, int firstTime) {
        Reply reply = server->post("/shop_sync_information", "{" + who(ANN) + ", \"items\":[" + items +
                                                                 "], \"first_time\":" + std::to_string(firstTime) +
                                                                 "}");
        EXPECT_EQ(reply.status(), 200) << reply.body;
        std::map<std::string, std::pair<int, bool>> out;
        for (const auto& entry : reply.json["items"].GetArray()) {
            out[entry["tag"].GetString()] = {entry["quantity"].GetInt(), entry["is_purchased"].GetBool()};
        }
        return out;
    };
    using Items = std::map<std::string, std::pair<int, bool>>;
    EXPECT_EQ(sync(item("mox_gem", 50, 1) + "," + item("mox_life", 5), 0),
              (Items{{"mox_gem", {50, true}}, {"mox_life", {5, false}}}));
    // Spending on the device is the latest word.
    EXPECT_EQ(sync(item("mox_gem", 20, 1) + "," + item("mox_life", 1), 0),
              (Items{{"mox_gem", {20, true}}, {"mox_life", {1, false}}}));
    // A fresh install logging in keeps the larger counts and purchases.
    EXPECT_EQ(sync(item("mox_gem", 0, 0) + "," + item("mox_life", 3) + "," + item("mox_coin", 9), 1),
              (Items{{"mox_coin", {9, false}}, {"mox_gem", {20, true}}, {"mox_life", {3, false}}}));
    // Items the game did not send stay stored.
    EXPECT_EQ(sync(item("mox_coin", 2), 0),
              (Items{{"mox_coin", {2, false}}, {"mox_gem", {20, true}}, {"mox_life", {3, false}}}));
}

// Cid gets the highest score on level 1, 9999, so a ranking that forgot to filter by friendship
// would put him first.
TEST_P(ServerApi, FriendsSeeEachOthersScoresAndLevels) {
    registerAll();
    ASSERT_EQ(server->post("/sync_highscore", "{" + who(ANN) + ",\"scores\":[" + score(1, 500, 2) + "," +
                                                  score(2, 700, 3) + "]}")
                  .status(),
              200);
    ASSERT_EQ(server->post("/sync_highscore", "{" + who(BOB) + ",\"scores\":[" + score(1, 900, 3) + "]}").status(), 200);
    ASSERT_EQ(server->post("/sync_highscore", "{\"fbAppId\":\"app\",\"fbEmail\":\"cid@example.org\",\"scores\":[" +
                                                  score(1, 9999, 3) + "]}")
                  .status(),
              200);

    // The level travels as text here, although the scores were sent with a number.
    Reply board = server->post("/get_friend_by_level", "{" + who(BOB) + ", \"levelId\":\"1\"}");
    ASSERT_EQ(board.status(), 200) << board.body;
    const auto& friends = board.json["friends"];
    // Bob ranked with his friend Ann, best first; Cid is no friend of his.
    ASSERT_EQ(friends.Size(), 2u) << board.body;
    EXPECT_STREQ(friends[0]["fbId"].GetString(), "1002");
    EXPECT_EQ(friends[0]["score"].GetInt(), 900);
    EXPECT_STREQ(friends[1]["fbId"].GetString(), "1001");
    EXPECT_STREQ(friends[1]["fbName"].GetString(), "Ann");
    EXPECT_EQ(friends[1]["score"].GetInt(), 500);
    EXPECT_EQ(friends[1]["star"].GetInt(), 2);
    EXPECT_TRUE(friends[1]["fbAvatar"].IsString());

    Reply top = server->post("/top_user", "{" + who(BOB) + "}");
    ASSERT_EQ(top.status(), 200);
    // Unlike the board of a level, this list leaves out the player who asks.
    ASSERT_EQ(top.json["top_users"].Size(), 1u) << top.body;
    EXPECT_STREQ(top.json["top_users"][0]["fbId"].GetString(), "1001");
    // Ann has scores on levels 1 and 2, and the higher of them is reported.
    EXPECT_EQ(top.json["top_users"][0]["level"].GetInt(), 2);

    Reply list = server->post("/friend_list", "{" + who(ANN) + "}");
    ASSERT_EQ(list.status(), 200);
    ASSERT_EQ(list.json["friend_list"].Size(), 1u);
    EXPECT_STREQ(list.json["friend_list"][0]["fbId"].GetString(), "1002");
    EXPECT_STREQ(list.json["friend_list"][0]["fbName"].GetString(), "Bob");
}

// Follows one life from request to gift to receipt. Requests and gifts are separate lists:
// accepting removes the request on Bob's side and adds a gift on Ann's, and only marking clears
// the gift.
TEST_P(ServerApi, LifeRequestsAndGiftsAreKeptUntilServed) {
    registerAll();
    // Ann asks Bob (and a stranger, who is left out) for a life.
    ASSERT_EQ(server->post("/ask_gift_request", "{" + who(ANN) + ", \"requestId\":\"r-1\", \"recipients\":\"1002,1003\"}")
                  .status(),
              200);
    // Kept across a restart of the server.
    start();
    Reply bobs = server->post("/get_friend_request", "{" + who(BOB) + "}");
    ASSERT_EQ(bobs.status(), 200);
    ASSERT_EQ(bobs.json["request_gifts"].Size(), 1u) << bobs.body;
    EXPECT_STREQ(bobs.json["request_gifts"][0]["fbId"].GetString(), "1001");
    EXPECT_EQ(bobs.json["help_gifts"].Size(), 0u);
    // Cid's id was in the recipients, yet nothing reached him, and the request as a whole still
    // succeeded.
    Reply cids = server->post("/get_friend_request", "{\"fbAppId\":\"app\",\"fbEmail\":\"cid@example.org\"}");
    EXPECT_EQ(cids.json["request_gifts"].Size(), 0u);

    // Bob sends Ann a life: his request list empties, her help list fills.
    Reply sent = server->post("/accept_request_gift", "{" + who(BOB) + ", \"fromFriends\":\"1001\"}");
    ASSERT_EQ(sent.status(), 200);
    // The answer names the friends who were served, which lets the game see whose gifts went out.
    ASSERT_EQ(sent.json["friends"].Size(), 1u);
    EXPECT_STREQ(sent.json["friends"][0].GetString(), "1001");
    EXPECT_EQ(server->post("/get_friend_request", "{" + who(BOB) + "}").json["request_gifts"].Size(), 0u);
    // This listing matters beyond its checks: a gift has to be shown to Ann before marking can
    // serve it.
    Reply anns = server->post("/get_friend_request", "{" + who(ANN) + "}");
    ASSERT_EQ(anns.json["help_gifts"].Size(), 1u);
    EXPECT_STREQ(anns.json["help_gifts"][0]["fbName"].GetString(), "Bob");

    // Until Ann marks them received, the gifts stay.
    EXPECT_EQ(server->post("/get_friend_request", "{" + who(ANN) + "}").json["help_gifts"].Size(), 1u);
    ASSERT_EQ(server->post("/mark_received_gift", "{" + who(ANN) + "}").status(), 200);
    EXPECT_EQ(server->post("/get_friend_request", "{" + who(ANN) + "}").json["help_gifts"].Size(), 0u);
    // A new gift after serving is pending again.
    server->post("/accept_request_gift", "{" + who(BOB) + ", \"fromFriends\":\"1001\"}");
    EXPECT_EQ(server->post("/get_friend_request", "{" + who(ANN) + "}").json["help_gifts"].Size(), 1u);
}

// "Received" serves the gifts the player was shown, never one that came after
// the list: the game grants the lives it listed, so a later gift would be lost.
TEST_P(ServerApi, GiftsArrivingAfterTheListAreNotServedUnseen) {
    // Each listing below is also a step of the scenario, because it is what turns a waiting gift
    // into a seen one. Dropping or reordering a /get_friend_request call would change what the
    // next marking serves.
    registerAll();
    const std::string annAsks = "{" + who(ANN) + "}";
    const std::string bobSends = "{" + who(BOB) + ", \"fromFriends\":\"1001\"}";
    // Ann's list is empty; Bob's gift comes before she accepts.
    EXPECT_EQ(server->post("/get_friend_request", annAsks).json["help_gifts"].Size(), 0u);
    // Ann never asked for this life: a gift can be sent without a request before it.
    ASSERT_EQ(server->post("/accept_request_gift", bobSends).status(), 200);
    // Marking succeeds although there is nothing to serve, since the last list Ann saw was empty.
    ASSERT_EQ(server->post("/mark_received_gift", annAsks).status(), 200);
    // Still there; once shown, it is served.
    ASSERT_EQ(server->post("/get_friend_request", annAsks).json["help_gifts"].Size(), 1u);
    ASSERT_EQ(server->post("/mark_received_gift", annAsks).status(), 200);
    EXPECT_EQ(server->post("/get_friend_request", annAsks).json["help_gifts"].Size(), 0u);
    // A gift after serving is a new one: unseen, it waits again.
    ASSERT_EQ(server->post("/accept_request_gift", bobSends).status(), 200);
    // The earlier gift was shown and served, but that does not carry over to the new one, so this
    // marking must pass it by.
    ASSERT_EQ(server->post("/mark_received_gift", annAsks).status(), 200);
    EXPECT_EQ(server->post("/get_friend_request", annAsks).json["help_gifts"].Size(), 1u);
    // Sent again while still pending, it stays the one gift she has seen.
    ASSERT_EQ(server->post("/accept_request_gift", bobSends).status(), 200);
    // The listing just before this showed the gift, and Bob's second sending neither added another
    // nor made it unseen, so the marking serves it and the list ends empty.
    ASSERT_EQ(server->post("/mark_received_gift", annAsks).status(), 200);
    EXPECT_EQ(server->post("/get_friend_request", annAsks).json["help_gifts"].Size(), 0u);
}

TEST_P(ServerApi, AnEmailThatNeverRegisteredIsRefusedOnEveryPath) {
    registerAll();
    // The part of each body that follows the identity. It is well formed for its path, so the
    // refusal can come from the email and not from a missing member.
    const std::vector<std::pair<const char*, std::string>> paths = {
        {"/friend_list", ""},
        {"/sync_highscore", ",\"scores\":[]"},
        {"/get_friend_by_level", ", \"levelId\":\"1\""},
        {"/top_user", ""},
        {"/sync_data", ",\"scores\":[],  \"items\":[], \"first_time\":1"},
        {"/ask_gift_request", ", \"requestId\":\"r\", \"recipients\":\"1001\""},
        {"/get_friend_request", ""},
        {"/accept_request_gift", ", \"fromFriends\":\"1001\""},
        {"/mark_received_gift", ""},
        {"/shop_sync_information", ", \"items\":[], \"first_time\":0"},
    };
    // An unknown address, an empty one, and Ann's with capitals: the last shows that emails are
    // matched with their case.
    for (const char* email : {"stranger@example.org", "", "ANN@example.org"}) {
        for (const auto& [path, rest] : paths) {
            Reply reply = server->post(path, "{" + who(email) + rest + "}");
            // As with a refused token, the refusal is in the body's status while HTTP itself says
            // 200.
            EXPECT_EQ(reply.http, 200) << path << " " << email;
            EXPECT_EQ(reply.status(), 403) << path << " " << email;
            EXPECT_TRUE(reply.json.HasMember("message") && reply.json["message"].IsString()) << path;
        }
    }
}

// Covers text that is no JSON, JSON that is no object, trailing text, a byte that is not valid
// UTF-8, an escaped zero character, and members that are missing, of the wrong type or out of
// range. Unlike an unknown email, these are refused by the HTTP status as well.
TEST_P(ServerApi, BodiesThatAreNotTheRequestAreAnswered400) {
    registerAll();
    // A hundred thousand nested arrays: a parser that calls itself for each level without a bound
    // could run out of stack, so the server has to answer rather than end.
    const std::string deep(100000, '[');
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/sync_data", "{bad"},
        {"/sync_data", ""},
        {"/sync_data", "[]"},
        {"/sync_data", "\"text\""},
        {"/sync_data", "{" + who(ANN) + "} trailing"},
        {"/top_user", deep},
        {"/top_user", "{\"fbEmail\":\"ann@example.org\xff\"}"},
        {"/top_user", "{\"fbAppId\":\"app\"}"},
        {"/top_user", "{\"fbEmail\":7}"},
        {"/top_user", "{\"fbEmail\":\"ann@example.org\\u0000\"}"},
        {"/sync_data", "{" + who(ANN) + ",\"scores\":{}, \"items\":[], \"first_time\":0}"},
        {"/sync_data", "{" + who(ANN) + ",\"scores\":[], \"items\":[], \"first_time\":7}"},
        {"/get_friend_by_level", "{" + who(ANN) + ", \"levelId\":\"one\"}"},
        {"/post_facebook_token", "{\"fbAppId\":\"app\"}"},
    };
    for (const auto& [path, body] : cases) {
        Reply reply = server->post(path, body);
        // Only the first 60 characters go into the message, because one body is 100000 long.
        EXPECT_EQ(reply.http, 400) << path << " " << body.substr(0, 60);
        EXPECT_EQ(reply.status(), 400) << path << " " << body.substr(0, 60);
        EXPECT_TRUE(reply.json.IsObject() && reply.json["message"].IsString()) << reply.body;
    }
    // The server is still there.
    EXPECT_EQ(server->post("/top_user", "{" + who(ANN) + "}").status(), 200);
}

TEST_P(ServerApi, BodiesOverTheLimitAreRefused413) {
    ServerSettings settings;
    // 64 KiB, well under the scores built below, which pass 80 KiB before the loop stops.
    settings.maxBodyBytes = 64 * 1024;
    start(DEFAULT_PROFILES, settings);
    registerAll();
    std::string scores;
    // The entries are valid ones with rising levels, so size is the one reason to refuse them.
    for (int i = 1; scores.size() < 80 * 1024; ++i) scores += (i > 1 ? "," : "") + score(i, i, 1);
    Reply reply = server->post("/sync_highscore", "{" + who(ANN) + ",\"scores\":[" + scores + "]}");
    // The refusal keeps the usual JSON body, so the game can read the status there too.
    EXPECT_EQ(reply.http, 413);
    EXPECT_EQ(reply.status(), 413) << reply.body;
    // Nothing of it was stored.
    EXPECT_TRUE(server->store().scoresOf("1001").empty());
}

// Each text serves as name and, with a prefix, as id, email, token and item tag, so it passes
// through storage, lookups and answers in turn. The profiles form a ring in which each one lists
// the next as a friend, and the last lists the first.
TEST_P(ServerApi, HostileStringsAreStoredAndReturnedAsText) {
    const std::vector<std::string> hostile = {
        "'; DROP TABLE players; --", "Robert\"); DELETE FROM scores; --", "back\\slash \\\" \\u0041",
        "quote\"inside", "percent %s %d %n", "? $1 :name @p; --", "Zoë 🎮 ‘curly’", "line\nbreak\ttab"};
    // Ids travel comma-separated in the life requests, so no text here holds a comma.
    std::string profiles = R"({"profiles": [)";
    for (size_t i = 0; i < hostile.size(); ++i) {
        profiles += (i ? "," : "") + std::string("{\"id\":") + q("id-" + hostile[i]) + ",\"name\":" + q(hostile[i]) +
                    ",\"email\":" + q("mail-" + hostile[i]) + ",\"token\":" + q("token-" + hostile[i]) +
                    ",\"app_id\":\"app\",\"friends\":[{\"id\":" + q("id-" + hostile[(i + 1) % hostile.size()]) + "}]}";
    }
    profiles += "]}";
    start(profiles);
    for (size_t i = 0; i < hostile.size(); ++i) {
        const std::string& text = hostile[i];
        // Lookup by token, and below by email, has to find the player by the exact text, not just
        // store it.
        Reply reg = server->post("/post_facebook_token", "{\"fbToken\":" + q("token-" + text) + ",\"fbAppId\":\"app\"}");
        ASSERT_EQ(reg.status(), 200) << text;
        EXPECT_EQ(reg.json["fbName"].GetString(), text);
        EXPECT_EQ(reg.json["fbId"].GetString(), "id-" + text);
        Reply sync = server->post("/sync_data", "{" + who("mail-" + text) + ",\"scores\":[" + score(3, 30, 1) +
                                                    "], \"items\":[" + item("tag-" + text, 4, 1, text) +
                                                    "], \"first_time\":0}");
        ASSERT_EQ(sync.status(), 200) << text;
        ASSERT_EQ(sync.json["items"].Size(), 1u);
        EXPECT_EQ(sync.json["items"][0]["tag"].GetString(), "tag-" + text);
        EXPECT_EQ(sync.json["items"][0]["name"].GetString(), text);
        // The recipient is the next player in the ring, who in most rounds has not registered yet.
        // The request must be accepted all the same and wait for the check further down.
        ASSERT_EQ(server->post("/ask_gift_request", "{" + who("mail-" + text) + ", \"requestId\":" + q(text) +
                                                        ", \"recipients\":" + q("id-" + hostile[(i + 1) % hostile.size()]) + "}")
                      .status(),
                  200);
    }
    // Every player's friend sees their name and score, exactly as sent.
    for (size_t i = 0; i < hostile.size(); ++i) {
        const std::string& text = hostile[i];
        Reply board = server->post("/get_friend_by_level", "{" + who("mail-" + text) + ", \"levelId\":\"3\"}");
        ASSERT_EQ(board.status(), 200);
        // The board holds the player, the next one in the ring and, as friendship goes both ways,
        // the previous one. A set lets the checks ask for names without fixing their order.
        std::set<std::string> names;
        for (const auto& entry : board.json["friends"].GetArray()) names.insert(entry["fbName"].GetString());
        EXPECT_TRUE(names.count(text)) << text;
        EXPECT_TRUE(names.count(hostile[(i + 1) % hostile.size()])) << text;
    }
    // Each request reached its friend, under the sender's exact id.
    for (size_t i = 0; i < hostile.size(); ++i) {
        // Player i asked player i + 1, so the list is read as the receiver and must name i. It has
        // one entry, because nobody else in the ring asked that player.
        Reply pending = server->post("/get_friend_request", "{" + who("mail-" + hostile[(i + 1) % hostile.size()]) + "}");
        ASSERT_EQ(pending.json["request_gifts"].Size(), 1u) << hostile[i];
        EXPECT_EQ(pending.json["request_gifts"][0]["fbId"].GetString(), "id-" + hostile[i]);
    }
    // The tables are all still there.
    EXPECT_EQ(server->store().scoresOf("id-" + hostile[0]).size(), 1u);
}

TEST_P(ServerApi, TheAssetLinkAndVersionFileFollowThePublishedPackage) {
    // No assets directory is set yet, so there is no package to point to.
    Reply none = server->post("/lastest_link", "{\"fbAppId\":\"app\"}");
    EXPECT_EQ(none.status(), 404);
    EXPECT_TRUE(none.json["message"].IsString());
    EXPECT_EQ(server->client().Get("/asset_version?fbAppId=app")->status, 404);

    const auto assets = dir.path() / "assets";
    std::filesystem::create_directories(assets);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // server starts. The leading blanks are there to be stripped: the answer below is "1.2.3\n".
    std::ofstream(assets / "version") << "  1.2.3\n";
    // Only the first bytes look like a zip; the rest is filler. The comparison below shows that
    // the package is sent as it is, without being opened or cut.
    const std::string package = std::string("PK\x03\x04", 4) + std::string(200000, 'z');
    std::ofstream(assets / "package.zip", std::ios::binary) << package;
    ServerSettings settings;
    settings.assetsDir = assets.string();
    start(DEFAULT_PROFILES, settings);

    Reply link = server->post("/lastest_link", "{\"fbAppId\":\"app\"}");
    ASSERT_EQ(link.status(), 200) << link.body;
    // Without a public address the link is built from the address and port the server listens on.
    const std::string expected = "http://127.0.0.1:" + std::to_string(server->port()) + "/asset_package";
    EXPECT_EQ(link.json["link"].GetString(), expected);
    auto version = server->client().Get("/asset_version?fbAppId=app");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->status, 200);
    EXPECT_EQ(version->body, "1.2.3\n");
    auto zip = server->client().Get("/asset_package");
    ASSERT_TRUE(zip);
    EXPECT_EQ(zip->status, 200);
    EXPECT_EQ(zip->body, package);

    // A configured public address takes the place of host and port, and the path stays the same.
    settings.publicUrl = "https://assets.example.org";
    start(DEFAULT_PROFILES, settings);
    EXPECT_STREQ(server->post("/lastest_link", "{\"fbAppId\":\"app\"}").json["link"].GetString(),
                 "https://assets.example.org/asset_package");
}

// The width and height of a JPEG, read by libjpeg; {0, 0} when it is not one.
std::pair<int, int> jpegSize(const std::string& bytes) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    // The error manager has to be in place before the decompressor is created, since creating it
    // can already report an error.
    info.err = jpeg_std_error(&errors);
    // A JPEG starts with the bytes FF D8. Anything else is turned away before libjpeg sees it,
    // because its standard error handler ends the process, which would take the whole test run
    // with it.
    if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF || static_cast<unsigned char>(bytes[1]) != 0xD8) {
        return {0, 0};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    std::pair<int, int> size{0, 0};
    // The header is enough for the size; no pixels are decoded.
    if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
        size = {static_cast<int>(info.image_width), static_cast<int>(info.image_height)};
    }
    jpeg_destroy_decompress(&info);
    return size;
}

TEST_P(ServerApi, StandInPlayersHaveTheirOwnPicturesAtTheAskedSize) {
    struct Case {
        const char* target;
        int http;
        std::pair<int, int> size;
    };
    // Sizes are held between 1 and 1024, so 99999 by 0 becomes 1024 by 1. A missing, negative or
    // non-numeric size falls back to 100. An unknown id, a path that climbs upwards, an encoded
    // slash in the id and a path without its last part give 404.
    const Case cases[] = {
        {"/pictures/1001/picture?width=100&height=100", 200, {100, 100}},
        // A friend listed by a profile, and a profile reached only as a friend.
        {"/pictures/1002/picture?width=64&height=32", 200, {64, 32}},
        {"/pictures/1003/picture", 200, {100, 100}},
        {"/pictures/1001/picture?width=99999&height=0", 200, {1024, 1}},
        {"/pictures/1001/picture?width=-5&height=abc", 200, {100, 100}},
        {"/pictures/4242/picture", 404, {0, 0}},
        {"/pictures/../1001/picture", 404, {0, 0}},
        {"/pictures/10%2F01/picture", 404, {0, 0}},
        {"/pictures/1001", 404, {0, 0}},
    };
    for (const Case& c : cases) {
        auto reply = server->client().Get(c.target);
        ASSERT_TRUE(reply) << c.target;
        EXPECT_EQ(reply->status, c.http) << c.target;
        // The error answers carry no picture, so type and size are not looked at.
        if (c.http != 200) continue;
        EXPECT_EQ(reply->get_header_value("Content-Type"), "image/jpeg") << c.target;
        EXPECT_EQ(jpegSize(reply->body), c.size) << c.target;
    }
    // The same picture every time for a player, and another for another.
    const std::string ann = server->client().Get("/pictures/1001/picture?width=40&height=40")->body;
    EXPECT_EQ(server->client().Get("/pictures/1001/picture?width=40&height=40")->body, ann);
    EXPECT_NE(server->client().Get("/pictures/1003/picture?width=40&height=40")->body, ann);
}

TEST_P(ServerApi, UnknownPathsAnswerJson404) {
    // The body is valid JSON, so the path alone is at fault, and the answer still has the status
    // member the game reads.
    Reply reply = server->post("/no_such_path", "{}");
    EXPECT_EQ(reply.http, 404);
    EXPECT_EQ(reply.status(), 404);
}

// Each ServerApi test runs once per back end, so behaviour that differs between the two databases
// fails under the name of one of them.
INSTANTIATE_TEST_SUITE_P(Backends, ServerApi, ::testing::Values(Backend::SQLITE, Backend::POSTGRES),
                         [](const auto& testCase) { return backendName(testCase.param); });

} // namespace
} // namespace pocko::server::test
