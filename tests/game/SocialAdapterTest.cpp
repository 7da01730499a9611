// The game-services client against a scripted answer server on loopback: the
// bytes it sends, every kind of failed or odd answer, the merge of the
// player's progress, the wait for a Facebook login, and the notifications the
// answers become. The records live in a real SQLite file in a temporary
// directory, with a generated world catalogue of three worlds of ten levels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "../engine/ScriptedHttpServer.h"
#include "../engine/TestSupport.h"
#include "desktop/JavaHost.h"
#include "data/ConfigInfo.h"
#include "data/DatabaseManager.h"
#include "data/JsonUtils.h"
#include "data/LevelInfo.h"
#include "data/PlayerInfo.h"
#include "data/ShopConfigInfo.h"
#include "data/ShopItem.h"
#include "data/WorldInfo.h"
#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Ref.h"
#include "engine/core/RefArray.h"
#include "engine/core/RefDictionary.h"
#include "engine/core/RefString.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "game/PlayerConfigInfo.h"
#include "platform/NotificationNames.h"
#include "platform/OneTimeObserver.h"
#include "platform/SocialMessage.h"
#include "social/FriendInfo.h"
#include "social/FriendLevel.h"
#include "social/InvitedFriend.h"
#include "social/SocialAdapter.h"

namespace {

namespace fs = std::filesystem;
using stage::NotificationCenter;
using stage::Ref;
using stage::RefArray;
using stage::RefDictionary;
using stage::RefString;
using testnet::HttpReply;
using testnet::HttpRequestSeen;
using testnet::LoopbackHttpServer;

// Sends real HTTP requests through SocialAdapter and judges it by the requests the server saw, the
// notifications a Recorder collected and the rows in the database file. A typical test stores an
// identity, scripts an answer, makes a call and runs frames with settle() until nothing is
// pending; checks come after that, because answers are handled on the game thread. Adapter,
// client, configuration and notification centre are process-wide, so the fixture rebuilds them for
// each test in a fixed order. These sizes shape the generated catalogue, and literals such as
// level 31 in the tests rely on them.
constexpr int WORLDS = 3;
constexpr int LEVELS_PER_WORLD = 10;
constexpr int LAST_LEVEL = WORLDS * LEVELS_PER_WORLD;
const char* const APP_ID = "app-7";
const char* const EMAIL = "pocko@example.com";
// Success with no other member, for tests that need a request accepted but do not look at what it
// brings.
const char* const OK = "{\"status\":200}";

// Every name an answer of the client can be posted under.
const char* const kAnswerNames[] = {
    FACEBOOK_LOGIN_FAIL_MESSAGE,           FACEBOOK_LOGIN_SUCCESS_MESSAGE,        FACEBOOK_SYNC_DATA_MESSAGE,
    FACEBOOK_SYNC_HIGHSCORE_MESSAGE,       FACEBOOK_SHOP_SYNC_INFO_MESSAGE,       LASTEST_LINK_MESSAGE,
    FACEBOOK_GET_FRIEND_LEVEL_TAG,         FACEBOOK_GET_FRIEND_BY_LEVELID_MESSAGE, FACEBOOK_GET_FRIEND_REQUEST_MESSAGE,
    FACEBOOK_SUBMIT_FRIEND_REQUEST_MESSAGE, FACEBOOK_SEND_FRIEND_GIFT_MESSAGE,    FACEBOOK_MARK_GIFT_RECEIVED_MESSAGE,
    FRIEND_LIST_SUCCESS_MESSAGE,           FACEBOOK_INVITE_FRIEND_RESPONSE_MESSAGE, NO_NETWORK_CONNECTION_MESSAGE,
    SHOW_FACEBOOK_SYNC_POPUP_MESSAGE,      FACEBOOK_LOGOUT_MESSAGE,
};

// What one observer saw of one post.
struct Seen {
    std::string name;
    // Stays false when the post carried no SocialMessage, including a null object. The type and
    // content then keep their defaults and say nothing about the post.
    bool hasMessage = false;
    SOCIAL_MESSAGE_TYPE type = SOCIAL_MESSAGE_NONE;
    Ref* object = nullptr;   // the posted object (kept alive by the recorder)
    Ref* content = nullptr;  // the message's content, kept alive too
    std::thread::id thread;

    // A missing or non-text content gives a marker instead of "", so a test that expects "" also
    // proves that a string object was posted.
    std::string text() const
    {
        auto* string = dynamic_cast<RefString*>(content);
        return string ? string->getString() : "<not a string>";
    }
    // Null when the content is missing or is not an array, so a test that expects a list has to
    // check this before counting.
    RefArray* list() const { return dynamic_cast<RefArray*>(content); }
};

// Collects posts in the order they arrive. It is a Ref because the notification centre takes one
// as the observer, and its handlers capture a raw this, so the observers have to be removed before
// the last release.
class Recorder : public Ref {
public:
    // The retain keeps the array past the next clearing of the autorelease pool, and the
    // destructor gives that reference back.
    Recorder() { _kept = RefArray::create(); _kept->retain(); }
    ~Recorder() override { _kept->release(); }

    void listen(const std::string& name)
    {
        NotificationCenter::getInstance()->addObserver(this, name, [this, name](Ref* object) {
            Seen seen;
            seen.name = name;
            seen.object = object;
            seen.thread = std::this_thread::get_id();
            // The cast gives null both for a null object and for one of another class, so posts
            // without a message are recorded too instead of crashing the handler.
            if (auto* message = dynamic_cast<SocialMessage*>(object)) {
                seen.hasMessage = true;
                seen.type = message->getMessageType();
                seen.content = message->getMessageContent();
            }
            // Tests read the objects many frames after the post, when the autorelease pool may
            // have dropped its own reference. Clearing posts does not empty this array, so earlier
            // pointers stay valid until the recorder goes.
            if (seen.object) _kept->addObject(seen.object);
            if (seen.content) _kept->addObject(seen.content);
            posts.push_back(seen);
        });
    }
    // Listening to the whole list is what gives silence a meaning: an empty posts vector shows
    // that none of these names was used, not just that the expected one was absent.
    void listenToAnswers()
    {
        for (const char* name : kAnswerNames) listen(name);
    }
    // Keeps the order of arrival. Tests use this instead of names() when several requests are
    // answered together and other posts may lie between.
    std::vector<Seen> named(const std::string& name) const
    {
        std::vector<Seen> found;
        for (const Seen& seen : posts) {
            if (seen.name == name) found.push_back(seen);
        }
        return found;
    }
    // Comparing this whole list checks three things at once: which names were posted, how often,
    // and in what order.
    std::vector<std::string> names() const
    {
        std::vector<std::string> all;
        for (const Seen& seen : posts) all.push_back(seen.name);
        return all;
    }

    std::vector<Seen> posts;

private:
    RefArray* _kept = nullptr;
};

using testnet::ScriptedServer;

void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    // Binary mode keeps the bytes as given, and the temporary stream closes at the end of the
    // statement, so the file is complete when the function returns.
    std::ofstream(path, std::ios::binary) << text;
}

// Builds the JSON by hand, with a comma before each entry except the first, since a trailing comma
// would make the text invalid.
std::string catalogue()
{
    std::string text = "{\"worlds\": [";
    for (int world = 1; world <= WORLDS; ++world) {
        text += std::string(world > 1 ? "," : "") + "{\"id\": " + std::to_string(world) +
                ", \"width_content\": 900, \"world_icon\": \"w.png\", \"level_icon\": \"l.png\", \"levels\": [";
        for (int i = 1; i <= LEVELS_PER_WORLD; ++i) {
            // Ids run on from world to world: the fifth level of world 2 gets (2 - 1) * 10 + 5 =
            // 15, and the last level of world 3 gets 30.
            const int id = (world - 1) * LEVELS_PER_WORLD + i;
            text += std::string(i > 1 ? "," : "") + "{\"id\": " + std::to_string(id) + ", \"x\": " +
                    std::to_string(10 * i) + ", \"y\": 20}";
        }
        text += "], \"decorations\": []}";
    }
    return text + "]}";
}

// Drops the copies held in memory, so the next getInstance() has to start from the files. Some
// tests call it halfway through to imitate a restart; prepareDatabase() has to follow before
// records are read, and pointers taken earlier must not be used again.
void resetSingletons()
{
    ConfigInfo::destroyInstance();
    PlayerInfo::destroyInstance();
    ShopConfigInfo::destroyInstance();
    DatabaseManager::destroyInstance();
    PlayerConfigInfo::destroyInstance();
    stage::UserDefault::purgeSharedUserDefault();
    stage::FileUtils::getInstance()->purgeCachedEntries();
    stage::AutoreleasePool::getInstance()->clear();
}

// Gives each test its own directory, database, server, client, adapter and recorder. What it
// changes in process-wide objects is either saved and put back or rebuilt for the next test.
class SocialAdapterTest : public testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        // Parameterised tests have slashes in both suite and test name. Turning them into
        // underscores gives one flat folder per test instead of a nested tree.
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        dir = fs::path(testing::TempDir()) / ("social-" + std::to_string(::getpid())) / name;
        fs::remove_all(dir);
        const fs::path good = fs::path(POCKO_FIXTURES) / "data" / "good" / "sync_assets";
        fs::create_directories(dir / "assets" / "sync_assets" / "json");
        fs::create_directories(dir / "data");
        // The level map is missing from this list on purpose of the tests' numbers: it is
        // generated below, so its three worlds of ten levels match the constants above.
        for (const char* file : {"json/player.json", "json/shop.json", "world.json", "enemy.json", "saveme.json"}) {
            fs::copy_file(good / file, dir / "assets" / "sync_assets" / file);
        }
        writeFile(dir / "assets" / "sync_assets" / "json" / "map_level.json", catalogue());

        stage::FileUtils* files = stage::FileUtils::getInstance();
        // These settings belong to the whole process, so they are read before the first change and
        // restored in TearDown for whatever test runs next.
        savedRoot = files->getDefaultResourceRootPath();
        savedSearchPaths = files->getSearchPaths();
        savedWritable = files->getWritablePath();
        files->setDefaultResourceRootPath((dir / "assets").string());
        files->setSearchPaths({""});
        files->setWritablePath((dir / "data").string());

        savedLevel = stage::Log::getMinLevel();
        // Debug is let through so that logged() can also find low-priority lines, whatever minimum
        // an earlier test left.
        stage::Log::setMinLevel(stage::LogLevel::Debug);
        stage::Log::setSink([this](stage::LogLevel, const std::string&, const std::string& line) {
            // logged() takes the same mutex, so a line written from another thread cannot change
            // the vector while a test is searching it.
            std::lock_guard<std::mutex> lock(logMutex);
            logLines.push_back(line);
        });
        DatabaseManager::setAssetCopier([](const char*, const char*) { return false; });
        // Comes after the paths have been changed, so that the rebuilt objects read this test's
        // directory and not the data of the previous one.
        resetSingletons();
        // Has to come before the adapter is created further down. The adapter depends on observers
        // of its own, and clearing them after its creation would leave it deaf to the login's
        // resume message.
        NotificationCenter::getInstance()->removeAllObserversOfAllTargets();
        stage::Director::getInstance()->reset();
        DatabaseManager::getInstance()->prepareDatabase();

        server = std::make_unique<ScriptedServer>();
        SocialAdapter::setBaseUrl(server->url(""));
        // A fresh adapter: one made by an earlier test of this process may
        // have lost its observers.
        stage::HttpClient::destroyInstance();
        SocialAdapter::destroyInstance();
        adapter = SocialAdapter::getInstance();
        // The new object starts with one reference owned by the fixture, which TearDown releases.
        // Its listeners are in place before the test body runs, so posts from the first call are
        // caught.
        recorder = new Recorder();
        recorder->listenToAnswers();
    }

    void TearDown() override
    {
        // The client goes first, then the adapter that its answers are handed to, and then the
        // server, so no exchange is left running towards an object that has already been
        // destroyed.
        stage::HttpClient::destroyInstance();
        SocialAdapter::destroyInstance();
        server->stop();
        // The handlers hold raw pointers to the recorder, so they are removed before its release
        // on the next line.
        NotificationCenter::getInstance()->removeAllObserversOfAllTargets();
        recorder->release();
        resetSingletons();
        stage::Director::getInstance()->reset();
        DatabaseManager::setAssetCopier(nullptr);
        // The sink captures this fixture and has to be gone before the fixture is. It is removed
        // late, so lines logged while the singletons are being reset still find the fixture alive.
        stage::Log::setSink(nullptr);
        stage::Log::setMinLevel(savedLevel);
        stage::FileUtils* files = stage::FileUtils::getInstance();
        files->setDefaultResourceRootPath(savedRoot);
        files->setSearchPaths(savedSearchPaths);
        files->setWritablePath(savedWritable);
        // With an error code the removal does not throw, so a file that cannot be deleted does not
        // fail a test that has already finished.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // A player the server knows.
    void logIn(const std::string& email = EMAIL)
    {
        // Writes the identity straight into the configuration instead of going through a login, so
        // no registration or sync request shows up among those the server saw. A failed ASSERT
        // here leaves this helper, not the calling test.
        ConfigInfo* config = ConfigInfo::getInstance();
        ASSERT_NE(config, nullptr);
        config->setFbId("1001");
        config->setFbEmail(email);
        config->setFbAppId(APP_ID);
        config->setFbName("Pocko");
        ASSERT_TRUE(config->updateConfigInfo());
    }

    // Frames run until every request sent has been answered and handled.
    bool settle()
    {
        // Requests that an answer sets off are waited for as well: one call covers a registration
        // and the sync that follows it. Callers assert the result, because checks made while a
        // request is still pending would depend on timing.
        return engine_test::pumpUntil([] { return stage::HttpClient::getInstance()->getPendingCount() == 0; });
    }

    bool logged(const std::string& part)
    {
        std::lock_guard<std::mutex> lock(logMutex);
        for (const std::string& line : logLines) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    // Direct reads of the file, outside the code under test.
    int column(const std::string& query)
    {
        // A separate read-only connection sees what has reached the file, not values still held in
        // memory. A query without a row gives -1, so expecting 0 also proves that the row exists.
        SQLite::Database db((dir / "data" / "gamedb").string(), SQLite::OPEN_READONLY);
        SQLite::Statement statement(db, query);
        return statement.executeStep() ? statement.getColumn(0).getInt() : -1;
    }
    // The name becomes part of the SQL text, so it has to be a plain column name. For a level with
    // no row the result is -1.
    int levelColumn(int level, const std::string& name)
    {
        return column("SELECT " + name + " FROM levels WHERE id = " + std::to_string(level));
    }
    void execute(const std::string& sql)
    {
        // Changes the file through its own connection, past the objects that the program keeps in
        // memory.
        SQLite::Database db((dir / "data" / "gamedb").string(), SQLite::OPEN_READWRITE);
        db.exec(sql);
    }

    // Goes through the program's own record class, so the row has the same form as one saved
    // during play. It overwrites the score, stars and lock state of a level that already exists.
    void storeLevel(int id, int score, int star, bool unlocked)
    {
        LevelInfo* level = LevelInfo::create(id);
        ASSERT_NE(level, nullptr);
        level->setMaxScore(score);
        level->setStar(star);
        level->setUnlocked(unlocked);
        ASSERT_TRUE(level->createOrUpdateLevelInfo());
    }

    fs::path dir;
    std::unique_ptr<ScriptedServer> server;
    SocialAdapter* adapter = nullptr;
    Recorder* recorder = nullptr;
    // Guards logLines, which the log sink fills and logged() reads.
    std::mutex logMutex;
    std::vector<std::string> logLines;

private:
    std::string savedRoot;
    std::vector<std::string> savedSearchPaths;
    std::string savedWritable;
    stage::LogLevel savedLevel = stage::LogLevel::Info;
};

// Has the shape in which request answers reach the adapter: a request id, plus one string with ids
// separated by commas, whose key depends on the kind of request.
RefDictionary* requestDictionary(const std::string& id, const char* key, const std::string& ids)
{
    RefDictionary* request = RefDictionary::create();
    request->setObject(RefString::create(id), FACEBOOK_REQUEST_ID_KEY);
    request->setObject(RefString::create(ids), key);
    return request;
}

// ------------------------------------------------------------ the bytes sent

struct WireCase {
    const char* name;
    // Makes one call on the adapter. The identity and records that the body is built from are set
    // up by the test just before, so the expected bodies match that data.
    std::function<void(SocialAdapter*)> send;
    const char* path;
    std::string body;
};

// The e-mail carries a quote and a backslash: they must reach the server as
// text, escaped, with the members in their fixed order and nothing else.
const char* const HOSTILE_EMAIL = "po\"c\\ko@example.com";
// The C++ escapes hide the real bytes: the server receives a backslash before the quote and two
// backslashes in place of one. Most requests begin with this pair; the friend list sends it in the
// opposite order, and the token and link requests carry no e-mail.
const std::string ID = "\"fbAppId\":\"app-7\",\"fbEmail\":\"po\\\"c\\\\ko@example.com\"";

// Each row states the whole body, so the types count too: levelId travels as the text "17", scores
// as bare numbers, and true or false as 1 or 0. The level and item in the lists are the single
// records stored by the test.
std::vector<WireCase> wireCases()
{
    return {
        {"Token", [](SocialAdapter* a) { a->registerToken(nullptr); }, "/post_facebook_token",
         "{\"fbToken\":\"tok\\\"en\\\\\",\"fbAppId\":\"app-7\"}"},
        {"FriendList", [](SocialAdapter* a) { a->getFriendList(); }, "/friend_list",
         "{\"fbEmail\":\"po\\\"c\\\\ko@example.com\",\"fbAppId\":\"app-7\"}"},
        {"FriendByLevel", [](SocialAdapter* a) { a->getFriendByLevelId(17); }, "/get_friend_by_level",
         "{" + ID + ",\"levelId\":\"17\"}"},
        {"TopUser", [](SocialAdapter* a) { a->getFriendLevel(); }, "/top_user", "{" + ID + "}"},
        {"AskGift",
         [](SocialAdapter* a) {
             // Pasted in raw, this id would close its string and add a member "x", and the
             // backslash ending the recipients would swallow the closing quote. Escaped, both
             // remain plain values.
             a->submitFriendRequest(
                 requestDictionary("r1\",\"x\":\"y", FACEBOOK_REQUEST_RECIPIENT_LIST, "11,22\\"));
         },
         "/ask_gift_request", "{" + ID + ",\"requestId\":\"r1\\\",\\\"x\\\":\\\"y\",\"recipients\":\"11,22\\\\\"}"},
        {"FriendRequest", [](SocialAdapter* a) { a->getFriendRequest(); }, "/get_friend_request", "{" + ID + "}"},
        {"AcceptGift",
         [](SocialAdapter* a) {
             // The request id "r2" is absent from the expected body: accepting a gift passes on
             // the friends' ids and not the id of the request.
             a->sendRequestGift(requestDictionary("r2", FACEBOOK_REQUEST_GIFT_FROM_FRIENDS, "33,\"44\""));
         },
         "/accept_request_gift", "{" + ID + ",\"fromFriends\":\"33,\\\"44\\\"\"}"},
        {"MarkGift", [](SocialAdapter* a) { a->markReceivedGift(); }, "/mark_received_gift", "{" + ID + "}"},
        {"HighScores", [](SocialAdapter* a) { a->syncHighScore(); }, "/sync_highscore",
         "{" + ID + ",\"scores\":[{\"level\":3,\"score\":120,\"star\":2}]}"},
        {"SyncData", [](SocialAdapter* a) { a->syncUserData(true); }, "/sync_data",
         "{" + ID +
             ",\"scores\":[{\"level\":3,\"score\":120,\"star\":2}],\"items\":[{\"name\":\"Big \\\"Gem\\\" pack\","
             "\"tag\":\"mox_gem\",\"is_equipped\":0,\"is_purchased\":1,\"quantity\":40}],\"first_time\":1}"},
        {"ShopSync", [](SocialAdapter* a) { a->shopSyncInformation(false); }, "/shop_sync_information",
         "{" + ID +
             ",\"items\":[{\"name\":\"Big \\\"Gem\\\" pack\",\"tag\":\"mox_gem\",\"is_equipped\":0,"
             "\"is_purchased\":1,\"quantity\":40}],\"first_time\":0}"},
        {"AssetLink", [](SocialAdapter* a) { a->getLastestAssetLink(); }, "/lastest_link",
         "{\"fbAppId\":\"app-7\"}"},
    };
}

class SocialAdapterWire : public SocialAdapterTest, public testing::WithParamInterface<WireCase> {};

TEST_P(SocialAdapterWire, SendsThePathAndTheExactBody)
{
    logIn(HOSTILE_EMAIL);
    // Set after logIn() has saved the configuration, so the token is held in memory alone.
    // registerToken(nullptr) in the token case has to pick it up from there.
    ConfigInfo::getInstance()->setFbToken("tok\"en\\");
    // A base URL with a path and a trailing slash.
    SocialAdapter::setBaseUrl(server->url("/api/"));
    // Both tables are emptied before one level and one item are stored, so the arrays in the
    // expected bodies have exactly one entry each.
    execute("DELETE FROM levels");
    execute("DELETE FROM shop_items");
    storeLevel(3, 120, 2, true);
    ShopItem* gem = ShopItem::create("mox_gem");
    ASSERT_NE(gem, nullptr);
    gem->setName("Big \"Gem\" pack");
    gem->setQuantity(40);
    gem->setIsPurchased(true);
    gem->createOrUpdateShopItem();

    GetParam().send(adapter);
    // SetUp destroyed the previous client, so timeouts left behind by an earlier test cannot
    // satisfy these two checks.
    EXPECT_EQ(stage::HttpClient::getInstance()->getTimeoutForConnect(), SocialAdapter::CONNECT_TIMEOUT_S);
    EXPECT_EQ(stage::HttpClient::getInstance()->getTimeoutForRead(), SocialAdapter::READ_TIMEOUT_S);
    ASSERT_TRUE(settle());

    const std::vector<HttpRequestSeen> seen = server->seen();
    // The full sync also asks for friends' levels; the two arrive in either order.
    const std::string target = std::string("/api") + GetParam().path;
    // The base ends in a slash and the paths begin with one. The exact match on a target such as
    // "/api/sync_data" proves that they are joined with a single slash.
    auto found = std::find_if(seen.begin(), seen.end(), [&](const HttpRequestSeen& r) { return r.target == target; });
    ASSERT_NE(found, seen.end()) << target;
    // Counting catches a request sent twice or an unexpected extra one. The std::string makes the
    // comparison look at the text instead of the two pointers.
    EXPECT_EQ(seen.size(), GetParam().path == std::string("/sync_data") ? 2u : 1u);
    const HttpRequestSeen& request = *found;
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.headers.at("content-type"), "application/json; charset=utf-8");
    // Compared as text rather than as parsed JSON, so a change in member order, spacing or
    // escaping fails as well.
    EXPECT_EQ(request.body, GetParam().body);
}

INSTANTIATE_TEST_SUITE_P(Operations, SocialAdapterWire, testing::ValuesIn(wireCases()),
                         [](const testing::TestParamInfo<WireCase>& tested) { return std::string(tested.param.name); });

TEST_F(SocialAdapterTest, NoRecordsAreSentAsEmptyArrays)
{
    logIn();
    execute("DELETE FROM levels");
    execute("DELETE FROM shop_items");
    adapter->syncUserData(false);
    ASSERT_TRUE(settle());
    // The sync asks for friends' levels right after (the two may arrive in
    // either order).
    std::vector<HttpRequestSeen> seen = server->seen();
    ASSERT_EQ(seen.size(), 2u);
    // Puts the sync first whichever request arrived first, so the checks below can use fixed
    // positions.
    if (seen[0].target != "/sync_data") std::swap(seen[0], seen[1]);
    EXPECT_EQ(seen[1].target, "/top_user");
    ASSERT_EQ(seen[0].target, "/sync_data");
    // With no records the two arrays are still present, as [], and are not left out or sent as
    // null. The argument false arrives as the number 0.
    EXPECT_EQ(seen[0].body, "{\"fbAppId\":\"app-7\",\"fbEmail\":\"pocko@example.com\",\"scores\":[],"
                                      "\"items\":[],\"first_time\":0}");
}

TEST_F(SocialAdapterTest, SyncsThatNeedAnIdSendNothingWithoutOne)
{
    // logIn() is not called, so there is no id. These four calls give up silently: nothing is
    // sent, no failure is posted and no login is started, unlike getFriendByLevelId(), which waits
    // for a login.
    adapter->syncHighScore();
    adapter->syncUserData(false);
    adapter->shopSyncInformation(false);
    adapter->getFriendLevel();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(server->paths().empty());
    EXPECT_TRUE(recorder->posts.empty());
}

// ------------------------------------------------------------ failed exchanges

struct FailureKind {
    const char* name;
    // Makes the exchange fail; the server's answer for every path.
    std::function<void(ScriptedServer&)> arrange;
    // True sends the request to a port that refuses connections, so the test's own server is not
    // reached and arrange has nothing to script.
    bool refused = false;
};

std::vector<FailureKind> failureKinds()
{
    // Each answer differs from a good one in one respect. The 500 carries a body that would count
    // as success, so the HTTP status alone has to fail it, and "[200]" is valid JSON that is not
    // an object.
    return {
        {"Refused", [](ScriptedServer&) {}, true},
        {"Status500", [](ScriptedServer& s) { s.script("/lastest_link", {500, "{\"status\":200,\"link\":\"x\"}"}); }},
        {"Status404", [](ScriptedServer& s) { s.script("/lastest_link", {404, ""}); }},
        {"MalformedJson", [](ScriptedServer& s) { s.answer("/lastest_link", "{\"status\":200,\"link\":"); }},
        {"EmptyBody", [](ScriptedServer& s) { s.answer("/lastest_link", ""); }},
        {"NotAnObject", [](ScriptedServer& s) { s.answer("/lastest_link", "[200]"); }},
        {"HugeBody",
         [](ScriptedServer& s) {
             // Valid JSON of exactly the refused size.
             std::string body = "{\"status\":200,\"link\":\"";
             // The text before the filler has 22 characters and the closing quote and brace take
             // 2, so a limit of 150000 needs 149976 filler characters to be met exactly.
             body += std::string(SocialAdapter::MAX_ANSWER_BYTES - body.size() - 2, 'a') + "\"}";
             s.answer("/lastest_link", body);
         }},
    };
}

class SocialAdapterFailure : public SocialAdapterTest, public testing::WithParamInterface<FailureKind> {};

TEST_P(SocialAdapterFailure, BecomesAnErrorWithEmptyText)
{
    // Lives until the end of the test, so the address stays a refusing one while the request is
    // under way.
    testnet::RefusingPort refusing;
    if (GetParam().refused) SocialAdapter::setBaseUrl(refusing.url(""));
    GetParam().arrange(*server);
    // This request works without a login, so the failure can be tested without an identity and
    // without other requests running beside it.
    adapter->getLastestAssetLink();
    ASSERT_TRUE(settle());
    // Comparing the whole list shows that a failed exchange is reported once and under no second
    // name.
    ASSERT_EQ(recorder->names(), std::vector<std::string>{LASTEST_LINK_MESSAGE});
    const Seen& seen = recorder->posts.front();
    EXPECT_EQ(seen.type, SOCIAL_MESSAGE_ERROR);
    EXPECT_EQ(seen.text(), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, SocialAdapterFailure, testing::ValuesIn(failureKinds()),
                         [](const testing::TestParamInfo<FailureKind>& tested) { return std::string(tested.param.name); });

TEST_F(SocialAdapterTest, HugeBodyIsRefusedWithALogLineAndOneByteLessIsRead)
{
    std::string body = "{\"status\":200,\"link\":\"";
    // One byte below the limit: 149999 - 24 = 149975 filler characters, which is also the length
    // of the link expected in the message.
    body += std::string(SocialAdapter::MAX_ANSWER_BYTES - 1 - body.size() - 2, 'b') + "\"}";
    ASSERT_EQ(body.size(), SocialAdapter::MAX_ANSWER_BYTES - 1);
    server->answer("/lastest_link", body);
    adapter->getLastestAssetLink();
    ASSERT_TRUE(settle());
    ASSERT_EQ(recorder->posts.size(), 1u);
    EXPECT_EQ(recorder->posts[0].type, SOCIAL_MESSAGE_SUCCESS);
    EXPECT_EQ(recorder->posts[0].text().size(), SocialAdapter::MAX_ANSWER_BYTES - 1 - 24);

    // A trailing space keeps the JSON valid and brings the body to 150000 bytes. It is now refused
    // for its size alone, so the limit itself is already too large.
    server->answer("/lastest_link", body + " ");
    adapter->getLastestAssetLink();
    ASSERT_TRUE(settle());
    ASSERT_EQ(recorder->posts.size(), 2u);
    EXPECT_EQ(recorder->posts[1].type, SOCIAL_MESSAGE_ERROR);
    EXPECT_TRUE(logged("answer of 150000 bytes refused"));
}

// Which message a failed exchange of each request becomes; the requests whose
// listeners are not told are sent too and must post nothing. The mark of
// received gifts is told, since the lives wait for its answer.
TEST_F(SocialAdapterTest, FailedExchangesPostTheirRequestsFailureOnly)
{
    // Without an id, several of these calls would wait for a login or send nothing, and the failed
    // exchange would not take place.
    logIn();
    for (const char* path : {"/post_facebook_token", "/friend_list", "/sync_highscore", "/get_friend_by_level",
                             "/top_user", "/sync_data", "/ask_gift_request", "/get_friend_request",
                             "/accept_request_gift", "/mark_received_gift", "/shop_sync_information"}) {
        // The exchange itself succeeds here; it is the text that cannot be parsed, which has to
        // count as a failure just like a broken connection.
        server->answer(path, "not json");
    }
    struct Case {
        std::function<void()> send;
        std::vector<std::string> posted;
    };
    // An empty list means that the request is sent and its failure stays unannounced. A failed
    // full sync posts one name, although a successful one posts three, and the friends' levels
    // asked for with it add nothing.
    const std::vector<Case> cases = {
        {[&] { adapter->registerToken(nullptr); }, {FACEBOOK_LOGIN_FAIL_MESSAGE}},
        {[&] { adapter->syncHighScore(); }, {FACEBOOK_SYNC_HIGHSCORE_MESSAGE}},
        {[&] { adapter->shopSyncInformation(false); }, {FACEBOOK_SHOP_SYNC_INFO_MESSAGE}},
        {[&] { adapter->syncUserData(false); }, {FACEBOOK_SYNC_DATA_MESSAGE}},
        {[&] { adapter->getFriendList(); }, {}},
        {[&] { adapter->getFriendByLevelId(2); }, {}},
        {[&] { adapter->getFriendLevel(); }, {}},
        {[&] { adapter->getFriendRequest(); }, {}},
        {[&] { adapter->markReceivedGift(); }, {FACEBOOK_MARK_GIFT_RECEIVED_MESSAGE}},
        {[&] { adapter->submitFriendRequest(requestDictionary("r", FACEBOOK_REQUEST_RECIPIENT_LIST, "1")); }, {}},
        {[&] { adapter->sendRequestGift(requestDictionary("r", FACEBOOK_REQUEST_GIFT_FROM_FRIENDS, "1")); }, {}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Cleared before each call, so the names compared below come from that call alone.
        recorder->posts.clear();
        cases[i].send();
        ASSERT_TRUE(settle());
        EXPECT_EQ(recorder->names(), cases[i].posted) << "case " << i;
        for (const Seen& seen : recorder->posts) {
            EXPECT_EQ(seen.type, SOCIAL_MESSAGE_ERROR);
            EXPECT_EQ(seen.text(), "");
        }
    }
}

// ------------------------------------------------------------ refusals by the server

TEST_F(SocialAdapterTest, OtherStatusesPostTheServersMessage)
{
    logIn();
    // The inner quotes are escaped twice, for C++ and for JSON. Once parsed, the message reads go
    // "away", which is the text that listeners have to receive.
    const std::string refusal = "{\"status\":403,\"message\":\"go \\\"away\\\"\"}";
    struct Case {
        const char* path;
        std::function<void()> send;
        const char* posted;
    };
    // Unlike a broken exchange, a refusal is announced for the friend requests as well. The friend
    // list's refusal arrives under FRIEND_LIST_SUCCESS_MESSAGE, so a listener has to look at the
    // type and not rely on the name.
    const std::vector<Case> cases = {
        {"/friend_list", [&] { adapter->getFriendList(); }, FRIEND_LIST_SUCCESS_MESSAGE},
        {"/sync_highscore", [&] { adapter->syncHighScore(); }, FACEBOOK_SYNC_HIGHSCORE_MESSAGE},
        {"/get_friend_by_level", [&] { adapter->getFriendByLevelId(4); }, FACEBOOK_GET_FRIEND_BY_LEVELID_MESSAGE},
        {"/ask_gift_request",
         [&] { adapter->submitFriendRequest(requestDictionary("r", FACEBOOK_REQUEST_RECIPIENT_LIST, "1")); },
         FACEBOOK_SUBMIT_FRIEND_REQUEST_MESSAGE},
        {"/get_friend_request", [&] { adapter->getFriendRequest(); }, FACEBOOK_GET_FRIEND_REQUEST_MESSAGE},
        {"/accept_request_gift",
         [&] { adapter->sendRequestGift(requestDictionary("r", FACEBOOK_REQUEST_GIFT_FROM_FRIENDS, "1")); },
         FACEBOOK_SEND_FRIEND_GIFT_MESSAGE},
        {"/mark_received_gift", [&] { adapter->markReceivedGift(); }, FACEBOOK_MARK_GIFT_RECEIVED_MESSAGE},
        {"/shop_sync_information", [&] { adapter->shopSyncInformation(false); }, FACEBOOK_SHOP_SYNC_INFO_MESSAGE},
        {"/lastest_link", [&] { adapter->getLastestAssetLink(); }, LASTEST_LINK_MESSAGE},
    };
    for (const Case& c : cases) {
        server->answer(c.path, refusal);
        recorder->posts.clear();
        c.send();
        ASSERT_TRUE(settle());
        ASSERT_EQ(recorder->names(), std::vector<std::string>{c.posted}) << c.path;
        EXPECT_EQ(recorder->posts[0].type, SOCIAL_MESSAGE_ERROR) << c.path;
        EXPECT_EQ(recorder->posts[0].text(), "go \"away\"") << c.path;
    }

    // "/sync_data" refused: one failure, nothing merged.
    server->answer("/sync_data", "{\"status\":500,\"message\":\"down\",\"high_scores\":[{\"level\":\"9\","
                                 "\"myscore\":10,\"star\":1}]}");
    recorder->posts.clear();
    adapter->syncUserData(false);
    ASSERT_TRUE(settle());
    // Filtered by name, because the sync also asks for friends' levels and their answer may add a
    // post of its own.
    ASSERT_EQ(recorder->named(FACEBOOK_SYNC_DATA_MESSAGE).size(), 1u);
    EXPECT_EQ(recorder->named(FACEBOOK_SYNC_DATA_MESSAGE)[0].text(), "down");
    EXPECT_TRUE(recorder->named(FACEBOOK_SYNC_HIGHSCORE_MESSAGE).empty());
    // Accepts 0 and also -1, since this test has not loaded the catalogue and level 9 may have no
    // row. The score sent along with the refusal must not have opened it.
    EXPECT_NE(levelColumn(9, "unlocked"), 1);

    // Friends' levels refused: their listeners hear nothing.
    server->answer("/top_user", refusal);
    // Friends' levels are the exception among the refusals tested here: the server's message is
    // dropped instead of being posted.
    recorder->posts.clear();
    adapter->getFriendLevel();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(recorder->posts.empty());

    // A status that is not a number is not success; a null message is "".
    server->answer("/lastest_link", "{\"status\":\"200\",\"message\":null,\"link\":\"http://x\"}");
    recorder->posts.clear();
    adapter->getLastestAssetLink();
    ASSERT_TRUE(settle());
    ASSERT_EQ(recorder->posts.size(), 1u);
    EXPECT_EQ(recorder->posts[0].type, SOCIAL_MESSAGE_ERROR);
    EXPECT_EQ(recorder->posts[0].text(), "");
}

// ------------------------------------------------------------ odd members

TEST_F(SocialAdapterTest, MissingOrMistypedMembersReadAsAbsent)
{
    logIn();
    // Four entries, two results. The first is an object whose members all have the wrong type, the
    // number and the null are no objects, and the last entry is complete.
    server->answer("/get_friend_by_level",
                   "{\"status\":200,\"friends\":[{\"fbId\":5,\"fbName\":[\"x\"],\"score\":\"900\",\"star\":{}},"
                   "7,null,{\"fbId\":\"22\",\"fbName\":\"Ann\",\"fbAvatar\":\"http://a/22.png\",\"score\":310,"
                   "\"star\":2}]}");
    server->answer("/get_friend_request", "{\"status\":200,\"help_gifts\":\"none\"}");
    server->answer("/accept_request_gift", "{\"status\":200,\"friends\":[1,\"31\",null,\"32\"]}");
    server->answer("/friend_list", "{\"status\":200,\"friend_list\":{\"fbId\":\"1\"}}");
    // Here levels are JSON numbers, so the first friend's "3" does not count. The second has an
    // avatar of the wrong type but a usable level.
    server->answer("/top_user", "{\"status\":200,\"top_users\":[{\"fbId\":\"8\",\"level\":\"3\"},"
                                "{\"fbId\":\"9\",\"fbAvatar\":7,\"level\":4}]}");
    server->answer("/lastest_link", "{\"status\":200,\"link\":3}");

    // Six requests are under way together and may be answered in any order, so each result is
    // looked up by its name below.
    adapter->getFriendByLevelId(1);
    adapter->getFriendRequest();
    adapter->sendRequestGift(requestDictionary("r", FACEBOOK_REQUEST_GIFT_FROM_FRIENDS, "31,32"));
    adapter->getFriendList();
    adapter->getFriendLevel();
    adapter->getLastestAssetLink();
    ASSERT_TRUE(settle());

    auto byLevel = recorder->named(FACEBOOK_GET_FRIEND_BY_LEVELID_MESSAGE);
    ASSERT_EQ(byLevel.size(), 1u);
    ASSERT_NE(byLevel[0].list(), nullptr);
    ASSERT_EQ(byLevel[0].list()->count(), 2u);
    auto* odd = dynamic_cast<FriendInfo*>(byLevel[0].list()->getObjectAtIndex(0));
    ASSERT_NE(odd, nullptr);
    // The odd entry is kept with blank fields and not dropped. Its score "900" is text and becomes
    // 0, so no conversion from text to number takes place.
    EXPECT_EQ(odd->getFbId(), "");
    EXPECT_EQ(odd->getFbName(), "");
    EXPECT_EQ(odd->getFbScore(), 0);
    EXPECT_EQ(odd->getStar(), 0);
    auto* ann = dynamic_cast<FriendInfo*>(byLevel[0].list()->getObjectAtIndex(1));
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->getFbId(), "22");
    EXPECT_EQ(ann->getFbName(), "Ann");
    EXPECT_EQ(ann->getFbAvatar(), "http://a/22.png");
    EXPECT_EQ(ann->getFbScore(), 310);
    EXPECT_EQ(ann->getStar(), 2);

    auto requests = recorder->named(FACEBOOK_GET_FRIEND_REQUEST_MESSAGE);
    ASSERT_EQ(requests.size(), 1u);
    auto* lists = dynamic_cast<RefDictionary*>(requests[0].content);
    ASSERT_NE(lists, nullptr);
    // One list was sent as text and the other was missing. Both come out as empty arrays, so a
    // listener can count them without a null check.
    for (const char* key : {"help_gifts", "request_gifts"}) {
        auto* list = dynamic_cast<RefArray*>(lists->objectForKey(key));
        ASSERT_NE(list, nullptr) << key;
        EXPECT_EQ(list->count(), 0u) << key;
    }

    auto gifts = recorder->named(FACEBOOK_SEND_FRIEND_GIFT_MESSAGE);
    ASSERT_EQ(gifts.size(), 1u);
    // From [1, "31", null, "32"] the two strings remain, in their original order; the number 1 is
    // not turned into text.
    ASSERT_EQ(gifts[0].list()->count(), 2u);
    EXPECT_EQ(dynamic_cast<RefString*>(gifts[0].list()->getObjectAtIndex(0))->getString(), "31");
    EXPECT_EQ(dynamic_cast<RefString*>(gifts[0].list()->getObjectAtIndex(1))->getString(), "32");

    auto friends = recorder->named(FRIEND_LIST_SUCCESS_MESSAGE);
    ASSERT_EQ(friends.size(), 1u);
    // An object in place of the array reads as an empty list, and the answer still counts as a
    // success because its status is 200.
    EXPECT_EQ(friends[0].type, SOCIAL_MESSAGE_SUCCESS);
    EXPECT_EQ(friends[0].list()->count(), 0u);

    // A level written as text is not a level number.
    auto levels = recorder->named(FACEBOOK_GET_FRIEND_LEVEL_TAG);
    ASSERT_EQ(levels.size(), 1u);
    // A bad level removes the friend, since there is no place to show one, whereas a bad avatar
    // merely becomes empty text.
    ASSERT_EQ(levels[0].list()->count(), 1u);
    auto* nine = dynamic_cast<FriendLevel*>(levels[0].list()->getObjectAtIndex(0));
    EXPECT_EQ(nine->getFbId(), "9");
    EXPECT_EQ(nine->getFbAvatar(), "");
    EXPECT_EQ(nine->getLevel(), 4);

    auto link = recorder->named(LASTEST_LINK_MESSAGE);
    ASSERT_EQ(link.size(), 1u);
    // A link that is not text does not turn the answer into an error, so a listener has to be
    // ready for a success with an empty link.
    EXPECT_EQ(link[0].type, SOCIAL_MESSAGE_SUCCESS);
    EXPECT_EQ(link[0].text(), "");
}

TEST_F(SocialAdapterTest, FriendLevelsOutsideTheCatalogueAreSkippedAndAnswersAppend)
{
    logIn();
    // Levels 30 and 1 lie on the edges of the catalogue and are kept; 31, 0 and -4 are outside it.
    // 1e12 does not fit a 32-bit int, so it has to be rejected before any conversion could wrap it
    // into the valid range.
    server->answer("/top_user", "{\"status\":200,\"top_users\":[{\"fbId\":\"1\",\"level\":0},"
                                "{\"fbId\":\"2\",\"level\":31},{\"fbId\":\"3\",\"level\":-4},"
                                "{\"fbId\":\"4\",\"level\":1e12},{\"fbId\":\"5\",\"level\":30},"
                                "{\"fbId\":\"6\",\"fbAvatar\":\"http://a/6.png\",\"level\":1}]}");
    adapter->getFriendLevel();
    ASSERT_TRUE(settle());
    adapter->getFriendLevel();
    ASSERT_TRUE(settle());

    RefArray* list = adapter->getFriendLevels();
    // Two friends survive from each answer and the same answer came twice: 2 + 2 = 4. Nothing is
    // replaced or merged, so duplicates stay in the list.
    ASSERT_EQ(list->count(), 4u);
    const char* ids[] = {"5", "6", "5", "6"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(dynamic_cast<FriendLevel*>(list->getObjectAtIndex(i))->getFbId(), ids[i]);
    }
    EXPECT_TRUE(logged("friend 2 at level 31 skipped (levels run 1 to 30)"));
    EXPECT_TRUE(logged("friend 1 at level 0 skipped"));
    // The post carries the adapter's own list.
    ASSERT_EQ(recorder->named(FACEBOOK_GET_FRIEND_LEVEL_TAG).size(), 2u);
    // The same object, not a copy. A listener that keeps the pointer will see the list grow with
    // later answers.
    EXPECT_EQ(recorder->named(FACEBOOK_GET_FRIEND_LEVEL_TAG)[1].content, list);
}

TEST_F(SocialAdapterTest, HostileTextsInAnAnswerAreStoredAsText)
{
    // The value the JSON below has to decode to. It holds an SQL quote and statement, a double
    // quote, a backslash and a newline, so a mistake in either decoding or storing would change
    // it.
    const std::string name = "Rob'); DROP TABLE config;-- \"\\\n";
    server->answer("/post_facebook_token",
                   "{\"status\":200,\"fbId\":\"1001\",\"fbEmail\":\"\",\"fbName\":\"Rob'); DROP TABLE config;-- "
                   "\\\"\\\\\\n\",\"fbAvatar\":\"http://a/%s%n.png\"}");
    adapter->registerToken(nullptr);
    ASSERT_TRUE(settle());

    // Reopening the database makes the checks read what was written to the file and not the object
    // that handled the answer.
    resetSingletons();
    DatabaseManager::getInstance()->prepareDatabase();
    ConfigInfo* config = ConfigInfo::getInstance();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->getFbId(), "1001");
    EXPECT_EQ(config->getFbName(), name);
    // The percent signs come back unchanged, which they would not if the text were used as a
    // format string on its way.
    EXPECT_EQ(config->getFbAvatar(), "http://a/%s%n.png");
    // Accepted without an e-mail: logged in, and the sync reports a failure.
    EXPECT_EQ(recorder->names(),
              (std::vector<std::string>{FACEBOOK_LOGIN_SUCCESS_MESSAGE, FACEBOOK_SYNC_DATA_MESSAGE}));
    // The id is stored but the e-mail is empty. The sync then fails with a message and without a
    // request: the server saw the token registration and nothing else.
    EXPECT_EQ(recorder->named(FACEBOOK_SYNC_DATA_MESSAGE)[0].type, SOCIAL_MESSAGE_ERROR);
    EXPECT_EQ(server->paths(), std::vector<std::string>{"/post_facebook_token"});
}

// ------------------------------------------------------------ progress merge

class SocialAdapterMerge : public SocialAdapterTest {
protected:
    void SetUp() override
    {
        // The base goes first, because it writes the catalogue and prepares the database that the
        // next step loads levels and worlds from.
        SocialAdapterTest::SetUp();
        ASSERT_TRUE(JsonUtils::initLevelWorldData());
        logIn();
    }
    // Saves the value as well as setting it, so storedMaxLevel(), which reads the file, starts
    // from the same number as the object in memory.
    void setMaxLevel(int level)
    {
        ConfigInfo::getInstance()->setMaxLevel(level);
        ASSERT_TRUE(ConfigInfo::getInstance()->updateConfigInfo());
    }
    int storedMaxLevel() { return column("SELECT max_level FROM config"); }
    int worldUnlocked(int world) { return column("SELECT unlocked FROM worlds WHERE id = " + std::to_string(world)); }
};

TEST_F(SocialAdapterMerge, AnAnswerNeverLowersLocalProgress)
{
    // Local state before the answer: level 3 with more points and stars than the server will
    // report, and level 12, which the server does not mention at all.
    storeLevel(3, 500, 3, true);
    storeLevel(12, 800, 2, true);
    setMaxLevel(12);
    // High-score levels have to be text holding a whole number within the catalogue. The number 4
    // is refused for its type, "2x" for its tail and "99999999999" for its size. This is the
    // reverse of friends' levels, where a number is expected and text is skipped.
    server->answer("/sync_highscore",
                   "{\"status\":200,\"high_scores\":["
                   "{\"level\":\"3\",\"myscore\":100,\"star\":1},"
                   "{\"level\":\"5\",\"myscore\":900,\"star\":7},"
                   "{\"level\":\"6\",\"myscore\":0,\"star\":3},"
                   "{\"level\":\"0\",\"myscore\":10,\"star\":1},"
                   "{\"level\":\"31\",\"myscore\":10,\"star\":1},"
                   "{\"level\":\"-2\",\"myscore\":10,\"star\":1},"
                   "{\"level\":\"2x\",\"myscore\":10,\"star\":1},"
                   "{\"level\":4,\"myscore\":10,\"star\":1},"
                   "{\"level\":\"99999999999\",\"myscore\":10,\"star\":1},"
                   "\"junk\",{\"level\":\"8\",\"myscore\":\"77\"}]}");
    adapter->syncHighScore();
    ASSERT_TRUE(settle());

    // A lower server score or fewer stars leave the level as it was.
    EXPECT_EQ(levelColumn(3, "max_score"), 500);
    EXPECT_EQ(levelColumn(3, "star"), 3);
    // A higher score rises; stars count at most three.
    EXPECT_EQ(levelColumn(5, "max_score"), 900);
    // The server sent 7 stars for this level.
    EXPECT_EQ(levelColumn(5, "star"), 3);
    EXPECT_EQ(levelColumn(5, "unlocked"), 1);
    // No score: nothing opens.
    EXPECT_EQ(levelColumn(6, "unlocked"), 0);
    EXPECT_EQ(levelColumn(6, "star"), 0);
    // The score of level 8 was the text "77", which reads as 0, so the level is treated like level
    // 6 and stays closed.
    EXPECT_EQ(levelColumn(8, "unlocked"), 0);
    // Nothing outside the catalogue is stored.
    EXPECT_EQ(column("SELECT COUNT(*) FROM levels WHERE id < 1 OR id > 30"), 0);
    EXPECT_EQ(levelColumn(4, "unlocked"), 0);
    EXPECT_TRUE(logged("high score for level \"31\" skipped (levels run 1 to 30)"));
    EXPECT_TRUE(logged("high score for level \"2x\" skipped"));
    // The local maximum is higher than the server's and stays; its next opens.
    EXPECT_EQ(storedMaxLevel(), 12);
    EXPECT_EQ(levelColumn(12, "max_score"), 800);
    // The highest level accepted from the answer is 5, so the maximum remains 12 and level 12 + 1
    // = 13 becomes playable.
    EXPECT_EQ(levelColumn(13, "unlocked"), 1);
    // A high-score sync opens no world.
    EXPECT_EQ(worldUnlocked(2), 0);
    ASSERT_EQ(recorder->names(), std::vector<std::string>{FACEBOOK_SYNC_HIGHSCORE_MESSAGE});
    EXPECT_EQ(recorder->posts[0].type, SOCIAL_MESSAGE_SUCCESS);
    // The content is null here, whereas a full sync posts an empty string. Code that listens to
    // this name has to cope with both.
    EXPECT_EQ(recorder->posts[0].content, nullptr);
}

TEST_F(SocialAdapterMerge, AFullSyncRaisesTheMaximumOpensWorldsAndTakesTheItems)
{
    // Starts well below the server's 25, so the maximum has to rise. The answer lists level 25
    // before level 7, so the last entry must not be mistaken for the highest.
    setMaxLevel(2);
    server->answer("/sync_data", "{\"status\":200,\"high_scores\":[{\"level\":\"25\",\"myscore\":4000,\"star\":2},"
                                 "{\"level\":\"7\",\"myscore\":300,\"star\":1}],"
                                 "\"items\":[{\"tag\":\"mox_gem\",\"is_equipped\":false,\"is_purchased\":true,"
                                 "\"quantity\":77},{\"tag\":\"mox_life\",\"quantity\":3}]}");
    adapter->syncUserData(false);
    ASSERT_TRUE(settle());

    EXPECT_EQ(storedMaxLevel(), 25);
    EXPECT_EQ(levelColumn(25, "max_score"), 4000);
    // The level after the new maximum opens although the server did not send a score for it.
    EXPECT_EQ(levelColumn(26, "unlocked"), 1);
    EXPECT_EQ(levelColumn(7, "unlocked"), 1);
    EXPECT_EQ(worldUnlocked(1), 1);
    EXPECT_EQ(worldUnlocked(2), 1);
    // With a maximum of 25, worlds 1 and 2, which end at levels 10 and 20, are open, and world 3,
    // which ends at 30, is not.
    EXPECT_EQ(worldUnlocked(3), 0);
    EXPECT_EQ(column("SELECT quantity FROM shop_items WHERE tag = 'mox_gem'"), 77);
    // The quantities of gems and lives are kept in the player's record too, and the sync has to
    // update both places. The life item came with nothing but a quantity, which is enough.
    EXPECT_EQ(column("SELECT gem FROM player"), 77);
    EXPECT_EQ(column("SELECT life FROM player"), 3);

    // One success message under the three names, in this order (friends'
    // levels, asked for with the sync, come on their own).
    std::vector<Seen> sync;
    for (const Seen& seen : recorder->posts) {
        if (seen.name != FACEBOOK_GET_FRIEND_LEVEL_TAG) sync.push_back(seen);
    }
    ASSERT_EQ(sync.size(), 3u);
    const char* expected[] = {FACEBOOK_SYNC_DATA_MESSAGE, FACEBOOK_SYNC_HIGHSCORE_MESSAGE,
                              FACEBOOK_SHOP_SYNC_INFO_MESSAGE};
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(sync[i].name, expected[i]);
    for (const Seen& seen : sync) {
        EXPECT_EQ(seen.type, SOCIAL_MESSAGE_SUCCESS);
        EXPECT_EQ(seen.text(), "");
        // The same pointer three times: one message is posted under three names, so a handler that
        // changed it would change what the next ones see.
        EXPECT_EQ(seen.object, sync[0].object);
    }
}

TEST_F(SocialAdapterMerge, AnEmptyHighScoreListKeepsTheMaximum)
{
    struct Case {
        int localMax;
        int opened;
    };
    // With a maximum of 7 the next level, 8, is open. With 0, a player who has finished nothing,
    // the same rule opens level 1.
    for (const Case c : {Case{7, 8}, Case{0, 1}}) {
        setMaxLevel(c.localMax);
        server->answer("/sync_data", "{\"status\":200,\"high_scores\":[],\"items\":[]}");
        adapter->syncUserData(false);
        ASSERT_TRUE(settle());
        EXPECT_EQ(storedMaxLevel(), c.localMax);
        EXPECT_EQ(levelColumn(c.opened, "unlocked"), 1) << c.localMax;
    }
    // A missing list is an empty one.
    setMaxLevel(9);
    // The list is text here instead of an array. It has to be treated as empty and must not reset
    // the maximum to 0.
    server->answer("/sync_highscore", "{\"status\":200,\"high_scores\":\"none\"}");
    adapter->syncHighScore();
    ASSERT_TRUE(settle());
    EXPECT_EQ(storedMaxLevel(), 9);
}

// ------------------------------------------------------------ the wait for a login

TEST_F(SocialAdapterTest, AGatedCallWaitsForTheLoginAndRunsOnceAfterIt)
{
    // No host here, so no network: the login stops at once, and the call waits.
    adapter->getFriendByLevelId(7);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(server->paths().empty());
    // The call is stored, not lost and not sent. The one thing listeners hear about is the missing
    // network.
    ASSERT_EQ(adapter->getPendingLoginCalls().size(), 1u);
    EXPECT_EQ(recorder->names(), std::vector<std::string>{NO_NETWORK_CONNECTION_MESSAGE});

    // The answers are scripted before the resume message is posted, because that message sets off
    // the registration and everything after it.
    server->answer("/post_facebook_token", "{\"status\":200,\"fbId\":\"1001\",\"fbEmail\":\"pocko@example.com\","
                                           "\"fbName\":\"Pocko\",\"fbAvatar\":\"http://a/1001.png\"}");
    server->answer("/sync_data", "{\"status\":200,\"high_scores\":[],\"items\":[]}");
    server->answer("/get_friend_by_level", "{\"status\":200,\"friends\":[]}");
    recorder->posts.clear();
    // What the login's watcher posts when the host has its token.
    AsyncCallBack* waiting = adapter->getPendingLoginCalls().at(0);
    NotificationCenter::getInstance()->postNotification(FACEBOOK_LOGIN_RESUME_MESSAGE,
                                                        SocialMessage::create(SOCIAL_MESSAGE_SUCCESS, waiting));
    ASSERT_TRUE(settle());

    EXPECT_TRUE(adapter->checkHasFBID());
    // The call has left the queue, so a second login would not repeat it.
    EXPECT_TRUE(adapter->getPendingLoginCalls().empty());
    const std::vector<HttpRequestSeen> seen = server->seen();
    // The registration first; then the sync, friends' levels and the deferred
    // call, sent together and answered in any order.
    std::vector<std::string> paths = server->paths();
    // One registration, then three requests. A fifth would mean that the waiting call or the sync
    // had run twice.
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_EQ(paths[0], "/post_facebook_token");
    // Sorting starts at the second entry, because the first position matters: nothing may be sent
    // before the registration has been answered.
    std::sort(paths.begin() + 1, paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"/post_facebook_token", "/get_friend_by_level", "/sync_data",
                                               "/top_user"}));
    // The deferred call repeats with its own level.
    bool askedForLevel = false;
    for (const HttpRequestSeen& request : seen) {
        if (request.target == "/get_friend_by_level") {
            askedForLevel = true;
            // The level from the original call has to survive the wait. It is looked for as text
            // because the request sends it as a string.
            EXPECT_NE(request.body.find("\"levelId\":\"7\""), std::string::npos) << request.body;
        }
    }
    EXPECT_TRUE(askedForLevel);
    EXPECT_EQ(recorder->named(FACEBOOK_LOGIN_SUCCESS_MESSAGE).size(), 1u);
    ASSERT_EQ(recorder->named(FACEBOOK_GET_FRIEND_BY_LEVELID_MESSAGE).size(), 1u);
    EXPECT_EQ(recorder->named(FACEBOOK_GET_FRIEND_BY_LEVELID_MESSAGE)[0].type, SOCIAL_MESSAGE_SUCCESS);
}

TEST_F(SocialAdapterTest, ARefusedLoginLeavesTheCallWaitingAndUnrun)
{
    struct Case {
        const char* name;
        HttpReply reply;
    };
    // Three ways to fail: the server says no, it says yes without an id, and the HTTP exchange
    // itself fails. The second shows that status 200 alone does not log anyone in.
    const std::vector<Case> cases = {
        {"Status", {200, "{\"status\":401,\"message\":\"bad token\"}"}},
        {"EmptyId", {200, "{\"status\":200,\"fbId\":\"\",\"fbEmail\":\"pocko@example.com\"}"}},
        {"Transport", {503, ""}},
    };
    adapter->getFriendRequest();
    ASSERT_EQ(adapter->getPendingLoginCalls().size(), 1u);
    AsyncCallBack* waiting = adapter->getPendingLoginCalls().at(0);
    for (const Case& c : cases) {
        server->script("/post_facebook_token", c.reply);
        recorder->posts.clear();
        // The same waiting call is resumed for each case. That works because a failed login leaves
        // it in the queue, which the size check at the end of the loop confirms.
        NotificationCenter::getInstance()->postNotification(FACEBOOK_LOGIN_RESUME_MESSAGE,
                                                            SocialMessage::create(SOCIAL_MESSAGE_SUCCESS, waiting));
        ASSERT_TRUE(settle()) << c.name;
        EXPECT_FALSE(adapter->checkHasFBID()) << c.name;
        EXPECT_EQ(recorder->names(), std::vector<std::string>{FACEBOOK_LOGIN_FAIL_MESSAGE}) << c.name;
        EXPECT_EQ(recorder->posts[0].type, SOCIAL_MESSAGE_ERROR) << c.name;
        EXPECT_EQ(adapter->getPendingLoginCalls().size(), 1u) << c.name;
    }
    // Neither the waiting request nor a sync went out after any of the three failures.
    for (const std::string& path : server->paths()) EXPECT_EQ(path, "/post_facebook_token");

    // The login wait that never got a token.
    recorder->posts.clear();
    // A wait that ended without a token fails on the spot. There is nothing to register, so the
    // post is there without running any frames.
    NotificationCenter::getInstance()->postNotification(FACEBOOK_LOGIN_RESUME_MESSAGE,
                                                        SocialMessage::create(SOCIAL_MESSAGE_LOGIN_FAILED, waiting));
    EXPECT_EQ(recorder->names(), std::vector<std::string>{FACEBOOK_LOGIN_FAIL_MESSAGE});
    // This failure carries no message object, unlike those above, so a listener must not assume
    // there is a text to read.
    EXPECT_EQ(recorder->posts[0].hasMessage, false);
}

TEST_F(SocialAdapterTest, LogoutClearsTheIdentityAndKeepsProgress)
{
    logIn();
    storeLevel(4, 250, 2, true);
    adapter->logoutFacebook();
    EXPECT_FALSE(adapter->checkHasFBID());
    // Logging out is a local step: one post, made during the call, with no answer from the server
    // to wait for.
    EXPECT_EQ(recorder->names(), std::vector<std::string>{FACEBOOK_LOGOUT_MESSAGE});
    // Reads the identity back from the file, so a logout that cleared just the object in memory
    // would be noticed.
    resetSingletons();
    DatabaseManager::getInstance()->prepareDatabase();
    EXPECT_EQ(ConfigInfo::getInstance()->getFbId(), "");
    EXPECT_EQ(ConfigInfo::getInstance()->getFbEmail(), "");
    EXPECT_EQ(levelColumn(4, "max_score"), 250);
}

// ------------------------------------------------------------ host answers and delivery

TEST_F(SocialAdapterTest, InvitedIdsAreSplitIntoAList)
{
    struct Case {
        const char* ids;
        std::vector<std::string> list;
    };
    // The gap in "11,22,,33" gives no entry, so three ids remain. An empty string gives an empty
    // list and is still a success, unlike the null dictionary tested below.
    for (const Case& c : {Case{"11,22,,33", {"11", "22", "33"}}, Case{"", {}}, Case{"44", {"44"}}}) {
        recorder->posts.clear();
        adapter->invitedFriends(requestDictionary("r", FACEBOOK_REQUEST_INVITED_FRIENDS, c.ids));
        // The post is made inside the call, so no frames have to run before this check.
        ASSERT_EQ(recorder->posts.size(), 1u);
        ASSERT_EQ(recorder->posts[0].type, SOCIAL_MESSAGE_SUCCESS);
        RefArray* list = recorder->posts[0].list();
        ASSERT_NE(list, nullptr);
        std::vector<std::string> got;
        for (std::size_t i = 0; i < list->count(); ++i) {
            got.push_back(dynamic_cast<RefString*>(list->getObjectAtIndex(i))->getString());
        }
        EXPECT_EQ(got, c.list) << c.ids;
    }
    recorder->posts.clear();
    adapter->invitedFriends(nullptr);
    ASSERT_EQ(recorder->posts.size(), 1u);
    EXPECT_EQ(recorder->posts[0].type, SOCIAL_MESSAGE_ERROR);
    EXPECT_EQ(recorder->posts[0].content, nullptr);
    // The adapter is where the host bridge hands the request answers.
    EXPECT_EQ(SocialRequestSink::getInstance(), static_cast<SocialRequestSink*>(adapter));
}

TEST_F(SocialAdapterTest, AnAnswerReachesItsObserversAtOnceInRegistrationOrderOnTheGameThread)
{
    logIn();
    server->answer("/get_friend_by_level", "{\"status\":200,\"friends\":[]}");
    std::vector<std::string> order;
    std::vector<Ref*> objects;
    std::vector<std::thread::id> threads;
    // These recorders serve as observer identities alone; their listen() is not used, and the
    // handlers below write to local vectors.
    Recorder* first = new Recorder();
    Recorder* second = new Recorder();
    Recorder* third = new Recorder();
    int index = 0;
    // Registered in a different order from their creation, so a delivery sorted by age would not
    // give the expected sequence.
    for (Recorder* who : {second, first, third}) {
        // The label is captured by value, since it changes with each turn. The vectors are
        // captured by reference, which holds because these observers are removed before the test
        // returns.
        const std::string label = "observer" + std::to_string(index++);
        NotificationCenter::getInstance()->addObserver(who, FACEBOOK_GET_FRIEND_BY_LEVELID_MESSAGE,
                                                       [&, label](Ref* object) {
                                                           order.push_back(label);
                                                           objects.push_back(object);
                                                           threads.push_back(std::this_thread::get_id());
                                                       });
    }
    adapter->getFriendByLevelId(3);
    ASSERT_TRUE(settle());
    EXPECT_EQ(order, (std::vector<std::string>{"observer0", "observer1", "observer2"}));
    ASSERT_EQ(objects.size(), 3u);
    // One post: the same message, delivered to all before the next frame.
    EXPECT_EQ(objects[0], objects[1]);
    EXPECT_EQ(objects[1], objects[2]);
    // Network work may happen elsewhere, but handlers can touch scene objects freely only if they
    // run on the thread that pumps the frames, which is the one running this test.
    for (const std::thread::id& thread : threads) EXPECT_EQ(thread, std::this_thread::get_id());
    for (Recorder* who : {first, second, third}) {
        // Removed before the release, so the notification centre is not left with a handler for a
        // destroyed observer.
        NotificationCenter::getInstance()->removeAllObservers(who);
        who->release();
    }
}

TEST_F(SocialAdapterTest, OneTimeObserversHearOnePurchaseOrVideoEach)
{
    Recorder* level = new Recorder();
    Recorder* shop = new Recorder();
    std::vector<std::string> heard;
    // A wait belongs to one observer and one name. The answer removes it before the handler runs,
    // which is what lets the handler below register again.
    OneTimeObserver::observeOnce(level, SHOP_IAP_RESPONSE_MESSAGE, [&](Ref* object) {
        auto* message = dynamic_cast<SocialMessage*>(object);
        heard.push_back("level:" + dynamic_cast<RefString*>(message->getMessageContent())->getString());
        // A second purchase started from the answer waits for the next one.
        OneTimeObserver::observeOnce(level, SHOP_IAP_RESPONSE_MESSAGE, [&](Ref*) { heard.push_back("level:again"); });
    });
    // Registering again while one waits changes nothing.
    OneTimeObserver::observeOnce(level, SHOP_IAP_RESPONSE_MESSAGE, [&](Ref*) { heard.push_back("level:twice"); });
    // The same observer can wait for two different names at once, and two observers can wait for
    // the same name; neither pair gets in the other's way.
    OneTimeObserver::observeOnce(level, VIDEO_WATCHED_MESSAGE, [&](Ref*) { heard.push_back("level:video"); });
    OneTimeObserver::observeOnce(shop, VIDEO_WATCHED_MESSAGE, [&](Ref*) { heard.push_back("shop:video"); });

    NotificationCenter* center = NotificationCenter::getInstance();
    // Five posts, four entries heard: the first purchase, then the video by both observers,
    // nothing for the second video, the purchase registered from the handler, and nothing for the
    // last post.
    center->postNotification(SHOP_IAP_RESPONSE_MESSAGE,
                             SocialMessage::create(SOCIAL_MESSAGE_SUCCESS, RefString::create("gems_100")));
    center->postNotification(VIDEO_WATCHED_MESSAGE, SocialMessage::create(SOCIAL_MESSAGE_SUCCESS));
    center->postNotification(VIDEO_WATCHED_MESSAGE, SocialMessage::create(SOCIAL_MESSAGE_SUCCESS));
    center->postNotification(SHOP_IAP_RESPONSE_MESSAGE, SocialMessage::create(SOCIAL_MESSAGE_FAILED));
    center->postNotification(SHOP_IAP_RESPONSE_MESSAGE, SocialMessage::create(SOCIAL_MESSAGE_FAILED));

    EXPECT_EQ(heard, (std::vector<std::string>{"level:gems_100", "level:video", "shop:video", "level:again"}));
    // Once its answer has come an observer leaves no registration behind, so the recorders can be
    // released without removing anything first.
    EXPECT_FALSE(center->hasObserver(level, SHOP_IAP_RESPONSE_MESSAGE));
    EXPECT_FALSE(center->hasObserver(shop, VIDEO_WATCHED_MESSAGE));
    level->release();
    shop->release();
}

// A login the desktop host already holds at start, by what is stored here:
// registered with the host's token and application id, or left alone.
struct HostLoginCase {
    const char* name;
    const char* host;         // the host's settings
    const char* storedId;     // "" when none is stored
    const char* heldToken;    // the token held in memory ("" after a restart)
    const char* sentBody;     // the registration's bytes; nullptr: none sent
};

class SocialAdapterStartWithHost : public SocialAdapterTest, public testing::WithParamInterface<HostLoginCase> {
protected:
    void TearDown() override
    {
        // The host is stopped before the base class resets the singletons and deletes the
        // directory holding the host's settings and data.
        host.stop();
        SocialAdapterTest::TearDown();
    }
    pocko::JavaHost host;
};

TEST_P(SocialAdapterStartWithHost, HostLoginIsRegisteredWhenNoIdOrAnotherTokenIsHeld)
{
    const HostLoginCase& c = GetParam();
    // The temporary stream is closed by the end of the statement, so the host finds a complete
    // file when it starts.
    std::ofstream(dir / "host.json") << c.host;
    pocko::JavaHostSettings settings;
    settings.classPath = POCKO_HOST_JAR;
    settings.configFile = (dir / "host.json").string();
    settings.dataDir = (dir / "data").string();
    ASSERT_TRUE(host.start(settings));
    ConfigInfo* config = ConfigInfo::getInstance();
    ASSERT_NE(config, nullptr);
    // The stored state is set after the host has started, so it is what registerExistingLogin()
    // compares with the host's token.
    config->setFbId(c.storedId);
    config->setFbToken(c.heldToken);
    ASSERT_TRUE(config->updateConfigInfo());
    // The id differs from the "1001" used in the table, so an identity taken from this answer can
    // be told apart from the one stored before.
    server->answer("/post_facebook_token", "{\"status\":200,\"fbId\":\"2001\",\"fbEmail\":\"ada@example.org\"}");
    server->answer("/sync_data", OK);
    server->answer("/top_user", OK);

    // The result says whether a registration was started, not whether it succeeded; the answer is
    // still to come at this point.
    EXPECT_EQ(adapter->registerExistingLogin(), c.sentBody != nullptr);
    ASSERT_TRUE(settle());
    std::vector<HttpRequestSeen> tokens;
    for (const HttpRequestSeen& request : server->seen()) {
        if (request.target == "/post_facebook_token") tokens.push_back(request);
    }
    if (!c.sentBody) {
        // Checks for requests of any kind, so a sync sent without a registration would be caught
        // too.
        EXPECT_TRUE(server->seen().empty()) << server->seen().size() << " requests sent";
        EXPECT_EQ(config->getFbId(), c.storedId);
        return;
    }
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].body, c.sentBody);
    // The answer's identity is stored; the sync after a login follows.
    EXPECT_EQ(config->getFbId(), "2001");
    EXPECT_EQ(config->getFbEmail(), "ada@example.org");
    // The registration, the sync and the request for friends' levels that goes with it.
    EXPECT_EQ(server->seen().size(), 3u);
    EXPECT_FALSE(logged("host-tok")) << "the token reached the log";
}

// A registration needs a host that is logged in and has network, together with either no stored id
// or a held token that differs from the host's. After a restart the held token is empty, and that
// does not count as different, so a stored id is left alone. The quote in the first application id
// has to arrive escaped.
INSTANTIATE_TEST_SUITE_P(
    Stored, SocialAdapterStartWithHost,
    testing::Values(
        HostLoginCase{"NoIdStored", R"({"facebook": {"logged_in": true, "token": "host-tok", "app_id": "a\"pp"}})",
                      "", "", R"({"fbToken":"host-tok","fbAppId":"a\"pp"})"},
        HostLoginCase{"IdStoredAfterARestart", R"({"facebook": {"logged_in": true, "token": "host-tok"}})", "1001",
                      "", nullptr},
        HostLoginCase{"SameTokenHeld", R"({"facebook": {"logged_in": true, "token": "host-tok"}})", "1001",
                      "host-tok", nullptr},
        HostLoginCase{"AnotherTokenHeld", R"({"facebook": {"logged_in": true, "token": "host-tok", "app_id": "7"}})",
                      "1001", "old-tok", R"({"fbToken":"host-tok","fbAppId":"7"})"},
        HostLoginCase{"HostLoggedOut", R"({"facebook": {"logged_in": false, "token": "host-tok"}})", "", "", nullptr},
        HostLoginCase{"NoNetwork", R"({"network": false, "facebook": {"logged_in": true, "token": "host-tok"}})", "",
                      "", nullptr}),
    [](const testing::TestParamInfo<HostLoginCase>& run) { return std::string(run.param.name); });

} // namespace
