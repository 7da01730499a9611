// The host bridge against the real desktop host: a JVM in this process runs
// the host jar, and what the host received is read back from its call file.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "desktop/HostToast.h"
#include "desktop/JavaHost.h"
#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Ref.h"
#include "engine/core/RefDictionary.h"
#include "engine/core/RefString.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "platform/JniBridge.h"
#include "platform/NotificationNames.h"
#include "platform/SocialMessage.h"
#include "platform/SocialRequestSink.h"
#include "platform/VideoWatchedSink.h"

// Tests the native bridge by what goes out and what comes back. A test writes host.json, starts
// the host with startHost, makes jni_ calls, and compares return values, the records in
// host-calls.jsonl and the captured log. Later answers need frames: runFrames ticks the host, and
// observers or recording sinks note what arrives, stamped with the fixture's frame number. The log
// sink, notification center, request and video sinks and director are process-wide, so TearDown
// puts them back for the next test. One case spawns a separate probe program, which inherits the
// environment declared here.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Distinctive text, so that a plain search of the log and the call file cannot match it by
// accident.
const char* const TOKEN = "tok-SECRET-4242";

// One line of the call file. The result stays empty when the line has no "result" member, which
// differs from a returned empty string, kept as two quote marks.
struct HostRecord {
    uint64_t frame = 0;
    std::string kind;  // "method" or "callback"
    std::string name;
    std::string args;  // the args array as compact JSON
    std::string result;
};

// Writing the value out again drops the host's own spacing, so tests can compare whole argument
// lists as exact strings. Strings keep their JSON quotes.
std::string compact(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

// A file that cannot be opened reads as an empty string, so a caller that must tell missing from
// empty has to check for existence itself.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What a notification observer saw.
struct Received {
    // The fixture's frame number at the moment of the post, not a number supplied by the host.
    uint64_t frame = 0;
    std::thread::id thread;
    SOCIAL_MESSAGE_TYPE type = SOCIAL_MESSAGE_NONE;
    bool hasMessage = false;
    // True for content of whatever class; the text below is filled in only when that content is a
    // RefString.
    bool hasContent = false;
    std::string content;
};

// Serves only as the target that addObserver registers under; the lambdas passed along with it do
// the recording.
class Observer : public stage::Ref {
public:
    Observer() = default;
};

// Copies the texts out of each request as it arrives, so an answer can be checked after the
// dictionary is gone.
class RecordingRequestSink : public SocialRequestSink {
public:
    struct Answer {
        std::string kind;
        std::string requestId;
        std::string listKey;
        std::string ids;
    };
    void submitFriendRequest(stage::RefDictionary* request) override { keep("submit", request); }
    void sendRequestGift(stage::RefDictionary* request) override { keep("gift", request); }
    void invitedFriends(stage::RefDictionary* request) override { keep("invited", request); }
    std::vector<Answer> answers;

private:
    // The request id has a known key, and whichever other key holds a string is taken as the
    // recipient list. This expects one such key per request; with two, the one visited last would
    // win.
    void keep(const std::string& kind, stage::RefDictionary* request)
    {
        Answer answer;
        answer.kind = kind;
        for (const std::string& key : request->allKeys()) {
            auto* text = dynamic_cast<stage::RefString*>(request->objectForKey(key));
            if (!text) continue;
            if (key == FACEBOOK_REQUEST_ID_KEY) {
                answer.requestId = text->getString();
            } else {
                answer.listKey = key;
                answer.ids = text->getString();
            }
        }
        answers.push_back(answer);
    }
};

// Stores the layer's address only, to be compared with the layer the test built.
class RecordingVideoSink : public VideoWatchedSink {
public:
    void onVideoWatchedDuringPlay(stage::Node* gameLayer) override { layers.push_back(gameLayer); }
    std::vector<stage::Node*> layers;
};

class JniBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X's in place, so it needs a writable, null-terminated buffer
        // instead of the string's constant text.
        std::string pattern = (fs::temp_directory_path() / "pocko-bridge-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        ASSERT_NE(mkdtemp(buffer.data()), nullptr);
        _dir = buffer.data();
        fs::create_directories(assets() / "database");
        std::ofstream(assets() / "database" / "gamedb", std::ios::binary) << "packaged database";
        // Sits beside the asset tree, as a real file for the copy test's climbing paths to aim at.
        // If it did not exist, those copies would fail for the wrong reason.
        std::ofstream(_dir / "outside.txt") << "not an asset";

        _oldLevel = stage::Log::getMinLevel();
        // The lowest level of interest is let through, so that the search for the token also
        // covers debug lines.
        stage::Log::setMinLevel(stage::LogLevel::Debug);
        // The lock lets lines arrive from another thread while log() copies the text.
        stage::Log::setSink([this](stage::LogLevel, const std::string&, const std::string& line) {
            std::lock_guard<std::mutex> lock(_logMutex);
            _log += line + "\n";
        });
    }

    // The host stops first, so it makes no further deliveries while observers and sinks are being
    // detached. The log sink captures this fixture and must be gone before the fixture is
    // destroyed.
    void TearDown() override
    {
        _host.stop();
        stage::NotificationCenter::getInstance()->removeAllObserversOfAllTargets();
        SocialRequestSink::setInstance(nullptr);
        VideoWatchedSink::setInstance(nullptr);
        stage::Director::getInstance()->reset();
        // Emptied after the director's reset, so that scenes and nodes left in the pool do not
        // carry over into the next test.
        stage::AutoreleasePool::getInstance()->clear();
        stage::Log::setSink(nullptr);
        stage::Log::setMinLevel(_oldLevel);
        // With an error code, remove_all reports a failed deletion here instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }

    fs::path assets() const { return _dir / "assets"; }
    fs::path data() const { return _dir / "data"; }

    // May be called again within a test to apply other settings: the file is overwritten and the
    // same host object started anew. A failed assertion leaves only this helper, so the calling
    // test carries on.
    void startHost(const std::string& settingsJson)
    {
        fs::create_directories(data());
        // The temporary stream closes at the end of the statement, so the settings are complete on
        // disk before the host reads them.
        std::ofstream(data() / "host.json") << settingsJson;
        pocko::JavaHostSettings settings;
        settings.classPath = POCKO_HOST_JAR;
        settings.configFile = (data() / "host.json").string();
        settings.dataDir = data().string();
        settings.assetRoot = assets().string();
        ASSERT_TRUE(_host.start(settings)) << _log;
    }

    // Reads the whole file again on each call, so a new call is noticed by the growing count. An
    // absent file gives an empty list.
    std::vector<HostRecord> records(const std::string& kind = "") const
    {
        std::vector<HostRecord> out;
        std::ifstream in(data() / "host-calls.jsonl");
        for (std::string line; std::getline(in, line);) {
            rapidjson::Document doc;
            doc.Parse(line.c_str());
            EXPECT_FALSE(doc.HasParseError()) << line;
            if (doc.HasParseError() || !doc.IsObject()) continue;
            HostRecord record;
            record.frame = doc["frame"].GetUint64();
            // A line names its entry under "method" for a call into the host or under "callback"
            // for one coming back; that key then also fetches the name.
            record.kind = doc.HasMember("method") ? "method" : "callback";
            record.name = doc[record.kind.c_str()].GetString();
            record.args = compact(doc["args"]);
            if (doc.HasMember("result")) record.result = compact(doc["result"]);
            if (kind.empty() || kind == record.kind) out.push_back(record);
        }
        return out;
    }

    std::string log()
    {
        std::lock_guard<std::mutex> lock(_logMutex);
        return _log;
    }

    // Records every post of `name` with the frame it came in.
    void observe(const char* name, std::vector<Received>& into)
    {
        // The vector is captured by reference and must still exist whenever the name is posted.
        stage::NotificationCenter::getInstance()->addObserver(&_observer, name, [this, &into](stage::Ref* object) {
            Received seen;
            seen.frame = _frame;
            seen.thread = std::this_thread::get_id();
            if (auto* message = dynamic_cast<SocialMessage*>(object)) {
                seen.hasMessage = true;
                seen.type = message->getMessageType();
                seen.hasContent = message->getMessageContent() != nullptr;
                // A message without content gives a null pointer here; the cast passes it on as
                // null and the text stays empty.
                if (auto* text = dynamic_cast<stage::RefString*>(message->getMessageContent()))
                    seen.content = text->getString();
            }
            into.push_back(seen);
        });
    }

    // The launcher's frames: the host's tick, then the frame's own work.
    void runFrames(uint64_t from, uint64_t to, const std::function<void(uint64_t)>& during = nullptr)
    {
        // Both ends are included. The frame number is set before the tick, so whatever the tick
        // delivers is stamped with the right frame. The test's own work follows the tick, so a
        // request made in frame 2 is first seen by the host's tick in frame 3.
        for (uint64_t frame = from; frame <= to; ++frame) {
            _frame = frame;
            _host.tick(frame);
            if (during) during(frame);
        }
    }

    fs::path _dir;
    pocko::JavaHost _host;
    Observer _observer;
    uint64_t _frame = 0;
    std::mutex _logMutex;
    // Guarded by _logMutex; tests read it through log().
    std::string _log;
    stage::LogLevel _oldLevel = stage::LogLevel::Info;
};

// One bridge call with the record it should leave. A call that returns nothing is given the text
// "", and booleans become "true" or "false", which the test without a host relies on to recognise
// them.
struct OutgoingCase {
    std::function<std::string()> call;  // what the native side returned, as text
    const char* method;
    std::string args;
    std::string returned;
};

std::string text(bool value)
{
    return value ? "true" : "false";
}

// Rows run in order against one host. Null text arrives as an empty string, and the interstitial
// delay goes over as whole hundredths with the rest cut off: 0.2 gives 20 and 1.239 gives 123. The
// copy target is captured by value because the lambda outlives this function's parameter.
std::vector<OutgoingCase> outgoingCases(const std::string& copyTarget)
{
    return {
        {[] { jni_callLoginFacebook(); return std::string(); }, "loginFacebook", "[]", ""},
        {[] { jni_callLogoutFacebook(); return std::string(); }, "logoutFacebook", "[]", ""},
        {[] { return text(jni_callIsLoggedInFacebook()); }, "isLoggedInFacebook", "[]", "false"},
        {[] { return jni_callGetFacebookToken(); }, "getFacebookToken", "[]", ""},
        {[] { return jni_callGetFacebookAppId(); }, "getFacebookAppId", "[]", "app-\xC3\xA9t\xC3\xA9-\xF0\x9F\x8D\xA6"},
        {[] { jni_callSendRequestDialog(2, "10,11", "Pocko Adventure", "I need your help"); return std::string(); },
         "sendRequestDialog", R"([2,"10,11","Pocko Adventure","I need your help"])", ""},
        {[] { jni_callSendRequestDialog(1, nullptr, nullptr, nullptr); return std::string(); }, "sendRequestDialog",
         R"([1,"","",""])", ""},
        {[] { jni_callGetAllFriends("", 40); return std::string(); }, "jni_callGetAllFriends", R"(["",40])", ""},
        {[] { jni_callGetAllFriends(nullptr, 50); return std::string(); }, "jni_callGetAllFriends", R"(["",50])", ""},
        {[] { jni_callShareGameLink(); return std::string(); }, "shareGameLink", "[]", ""},
        {[] { jni_callPublishStory(); return std::string(); }, "publishStory", "[]", ""},
        {[] { jni_callShareScoreFacebook("1200"); return std::string(); }, "shareScoreFacebook", R"(["1200"])", ""},
        {[] { jni_callPurchaseItem("mox_gem_pack_1"); return std::string(); }, "purchaseItem", R"(["mox_gem_pack_1"])",
         ""},
        {[] { jni_callPurchaseItem(nullptr); return std::string(); }, "purchaseItem", R"([""])", ""},
        {[] { jni_callUpdateIAPList(); return std::string(); }, "updateIAPList", "[]", ""},
        {[] { return text(jni_callCanPlayVideoAds()); }, "isAdAvailable", "[]", "false"},
        {[] { jni_callPlayVideoAds(); return std::string(); }, "showVideoAd", "[]", ""},
        {[] { jni_callShowAdmobBanner(); return std::string(); }, "showAdmobBanner", "[]", ""},
        {[] { jni_callHideAdmobBanner(); return std::string(); }, "hideAdmobBanner", "[]", ""},
        {[] { jni_callShowAdInterstitial(); return std::string(); }, "showAdInterstitial", "[]", ""},
        {[] { jni_callShowAdInterstitialWithDelay(0.2f); return std::string(); }, "showInterstitialAdWithDelay", "[20]",
         ""},
        {[] { jni_callShowAdInterstitialWithDelay(1.239f); return std::string(); }, "showInterstitialAdWithDelay",
         "[123]", ""},
        {[] { jni_callShowMoreGames(); return std::string(); }, "showMoreGames", "[]", ""},
        {[] { jni_callShowHouseAds(); return std::string(); }, "showHouseAds", "[]", ""},
        {[] { jni_callShowOfferWall(); return std::string(); }, "showOfferWall", "[]", ""},
        {[] { jni_callRemindPlayGame(3600); return std::string(); }, "remindPlayGame", "[3600]", ""},
        {[] { jni_callRemindPlayGame(); return std::string(); }, "remindPlayGame", "[]", ""},
        {[] { jni_callCancelRemindPlayGame(); return std::string(); }, "cancelRemindPlayGame", "[]", ""},
        {[] { jni_callOpenURL("market://details?id=zq.quillfen.mossvale"); return std::string(); }, "openURL",
         R"(["market://details?id=zq.quillfen.mossvale"])", ""},
        // A malformed byte reaches the host as U+FFFD rather than upsetting the VM.
        {[] { jni_callOpenURL("bad\xFFurl"); return std::string(); }, "openURL", "[\"bad\xEF\xBF\xBDurl\"]", ""},
        {[] { return text(jni_callIsNetworkAvailable()); }, "isNetworkAvailable", "[]", "true"},
        {[] { showToast("Pock\xC3\xB4 \xF0\x9F\x8D\xA6 back again to exit"); return std::string(); }, "showToast",
         "[\"Pock\xC3\xB4 \xF0\x9F\x8D\xA6 back again to exit\"]", ""},
        {[copyTarget] { return text(copyFile("database/gamedb", copyTarget.c_str())); }, "copyFile",
         "[\"database/gamedb\",\"" + copyTarget + "\"]", "true"},
        {[] { jni_analytics_send_event("MenuCategory", "More Game", "More Game", 1); return std::string(); },
         "analyticsSendEvent", R"(["MenuCategory","More Game","More Game",1])", ""},
        {[] { jni_analytics_send_event("RateUsPopupCategory", "Later", nullptr, 1); return std::string(); },
         "analyticsSendEvent", R"(["RateUsPopupCategory","Later","",1])", ""},
    };
}

} // namespace

TEST_F(JniBridgeTest, EveryOutgoingCallReachesTheHostByNameWithItsArguments)
{
    // The app id mixes two-byte and four-byte UTF-8 characters. Java's own UTF-8 form encodes the
    // four-byte kind differently, so a plain pass-through of bytes would not give the expected
    // text.
    startHost(R"({"network": true, "facebook": {"app_id": "app-été-🍦"}, "video": {"available": false}})");
    const std::string copyTarget = (data() / "gamedb").string();
    size_t seen = 0;
    for (const OutgoingCase& c : outgoingCases(copyTarget)) {
        EXPECT_EQ(c.call(), c.returned) << c.method << " " << c.args;
        std::vector<HostRecord> got = records("method");
        // A wrong name or signature fails the lookup, and the host sees nothing.
        if (got.size() != seen + 1) {
            ADD_FAILURE() << c.method << " " << c.args << " did not reach the host";
            // Catches up with the real count, so one lost or doubled call does not make the
            // following rows fail as well.
            seen = got.size();
            continue;
        }
        seen = got.size();
        EXPECT_EQ(got.back().name, c.method);
        EXPECT_EQ(got.back().args, c.args) << c.method;
    }

    // The entry points that stay on the native side make no host call.
    jni_callScheduleNotifyFullLife(3600);
    jni_callCancelNotifyFullLife();
    jni_callDisplayBannderAds(true);
    jni_callBuyGameItemByStoreId("mox_gem_pack_1");
    onVideoWatched(true);
    onPurchasedGameItem(true, "mox_gem_pack_1");
    // An unchanged count after all of these calls shows that none of them crossed over to the
    // host.
    EXPECT_EQ(records("method").size(), seen);
    EXPECT_EQ(readFile(copyTarget), "packaged database");
}

// The settings say logged in, with a token and a video ready, so an answer that still came from
// the host would differ from the fallback values expected here.
TEST_F(JniBridgeTest, WithoutTheHostEveryCallIsSkippedAsMissing)
{
    startHost(R"({"network": true, "facebook": {"logged_in": true, "token": "tok"}, "video": {"available": true}})");
    _host.stop();
    const std::string copyTarget = (data() / "gamedb").string();
    for (const OutgoingCase& c : outgoingCases(copyTarget)) {
        // Only rows that return a boolean have these texts; they fall back to "false" and the
        // others to an empty string.
        const bool boolean = c.returned == "true" || c.returned == "false";
        EXPECT_EQ(c.call(), boolean ? "false" : "") << c.method;
    }
    // Reads both kinds of record: starting and stopping the host leaves no line of its own, and
    // neither do the skipped calls.
    EXPECT_TRUE(records().empty());
    EXPECT_FALSE(fs::exists(copyTarget));
}

TEST(JniBridgeMissingMethod, HostClassWithoutIsNetworkAvailableGivesFalseAndAThrowGivesEmpty)
{
    // A process of its own: its VM gets the partial host class on its class path.
    std::string output = (fs::temp_directory_path() / ("pocko-probe-" + std::to_string(getpid()) + ".txt")).string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is the child's standard output, so what the probe prints lands in the file that
    // is compared below.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string probe = POCKO_HOST_PROBE;
    std::string jar = POCKO_PARTIAL_HOST_JAR;
    // The argument list takes writable char pointers and must end in a null pointer, hence the two
    // named strings above.
    char* argv[] = {probe.data(), jar.data(), nullptr};
    pid_t pid = 0;
    // posix_spawn returns an error number directly, with 0 for success, and does not report
    // through errno.
    ASSERT_EQ(posix_spawn(&pid, probe.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // Waiting for the child to end before reading guarantees that its whole output is in the file.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    std::string printed = readFile(output);
    fs::remove(output);
    // False when a signal ended the probe, in which case there would be no exit code to read on
    // the next line.
    ASSERT_TRUE(WIFEXITED(status)) << "the probe crashed: " << printed;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The missing method gives 0 and the throwing one an empty token. The app id, asked for after
    // the throw, still comes through, so a Java exception does not spoil the calls that follow it.
    EXPECT_EQ(printed,
              "started=1\n"
              "isNetworkAvailable=0\n"
              "isLoggedInFacebook=1\n"
              "getFacebookToken=\n"
              "getFacebookAppId=app-of-the-partial-host\n"
              "copyFile=0\n");
}

// Runs the purchase test once for each answer of the store, on top of the same host fixture.
class JniBridgePurchase : public JniBridgeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(JniBridgePurchase, AnswerArrivesOnTheGameThreadAfterTheStoreDelay)
{
    const bool succeeds = GetParam();
    startHost(std::string(R"({"store": {"delay_frames": 3, "succeeds": )") + (succeeds ? "true" : "false") + "}}");
    std::vector<Received> answers;
    observe(SHOP_IAP_RESPONSE_MESSAGE, answers);
    // Asked in frame 2 with a delay of 3, the answer is due in frame 5. Running on to frame 8
    // would reveal a second answer.
    runFrames(1, 8, [](uint64_t frame) {
        if (frame == 2) jni_callPurchaseItem("mox_gem_pack_1");
    });
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].frame, 5u);
    // Observers touch game objects, so the post has to come from the thread that ticks the host.
    EXPECT_EQ(answers[0].thread, std::this_thread::get_id());
    ASSERT_TRUE(answers[0].hasMessage);
    if (succeeds) {
        EXPECT_EQ(answers[0].type, SOCIAL_MESSAGE_SUCCESS);
        EXPECT_EQ(answers[0].content, "mox_gem_pack_1");
    } else {
        EXPECT_EQ(answers[0].type, SOCIAL_MESSAGE_FAILED);
        // A failure still brings a message object, so a handler has to look at its type before
        // using the content.
        EXPECT_FALSE(answers[0].hasContent);
    }
    EXPECT_NE(log().find(succeeds ? "responseIap:success" : "responseIap:fail"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(SuccessAndFailure, JniBridgePurchase, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& tested) {
                             return std::string(tested.param ? "Succeeds" : "Fails");
                         });

// The game must get the real token while both written traces hide it, so the test checks the
// returned value as well as the two texts.
TEST_F(JniBridgeTest, AccessTokenNeverReachesTheLogNorTheCallFile)
{
    startHost(std::string(R"({"facebook": {"logged_in": false, "login_frames": 2, "token": ")") + TOKEN + "\"}}");
    EXPECT_EQ(jni_callGetFacebookToken(), "");
    // Login takes two frames from the request in frame 1, so five frames are enough for it to
    // finish.
    runFrames(1, 5, [](uint64_t frame) {
        if (frame == 1) jni_callLoginFacebook();
    });
    EXPECT_TRUE(jni_callIsLoggedInFacebook());
    EXPECT_EQ(jni_callGetFacebookToken(), TOKEN);
    // Even handed back to the host as an argument it is written redacted.
    jni_callShareScoreFacebook((std::string("token=") + TOKEN).c_str());

    const std::string file = readFile(data() / "host-calls.jsonl");
    EXPECT_EQ(file.find(TOKEN), std::string::npos) << file;
    EXPECT_EQ(log().find(TOKEN), std::string::npos) << log();
    std::vector<HostRecord> got = records("method");
    ASSERT_FALSE(got.empty());
    // Only the token inside the argument is masked; the text around it is kept.
    EXPECT_EQ(got.back().args, R"(["token=***"])");
    // The record before last, since the share call came after it. Its result is masked too, and is
    // compared with its JSON quotes.
    EXPECT_EQ(got[got.size() - 2].name, "getFacebookToken");
    EXPECT_EQ(got[got.size() - 2].result, R"("***")");
}

// Five friends at two a page make pages of 2, 2 and 1, so the loop should end by itself after the
// third.
TEST_F(JniBridgeTest, FriendPagesFollowTheirCursorsToTheLastPage)
{
    startHost(R"({"facebook": {"logged_in": true, "page_frames": 1, "friends": [
        {"id": "1", "name": "Ann", "picture": "http://pics/1.png"}, {"id": "2", "name": "Bo", "picture": "p2"},
        {"id": "3", "name": "Cy", "picture": "p3"}, {"id": "4", "name": "Di", "picture": "p4"},
        {"id": "5", "name": "Ed", "picture": "p5"}]}})");
    std::vector<Received> pages;
    observe(GET_INVITE_FRIEND_LIST_SUCCESS_MESSAGE, pages);

    std::vector<std::string> ids;
    std::vector<std::string> pictures;
    // An empty cursor asks for the first page.
    std::string cursor;
    bool more = true;
    uint64_t frame = 1;
    // The limit of five ends the loop if the pages never stop offering a next one; the check after
    // the loop would then fail.
    for (int page = 0; more && page < 5; ++page) {
        jni_callGetAllFriends(cursor.c_str(), 2);
        // With page_frames at 1, two frames per request are enough, and the frame numbers keep
        // climbing across pages.
        runFrames(frame, frame + 1);
        frame += 2;
        ASSERT_EQ(pages.size(), static_cast<size_t>(page + 1));
        ASSERT_EQ(pages.back().type, SOCIAL_MESSAGE_SUCCESS);
        rapidjson::Document doc;
        doc.Parse(pages.back().content.c_str());
        ASSERT_FALSE(doc.HasParseError()) << pages.back().content;
        for (const auto& friendEntry : doc["data"].GetArray()) {
            ids.push_back(friendEntry["id"].GetString());
            // The settings give the picture as a plain string; the host wraps it in the nested
            // picture, data and url objects that are read here.
            pictures.push_back(friendEntry["picture"]["data"]["url"].GetString());
        }
        // The pickers ask again only while the page has a "next".
        more = doc.HasMember("paging") && doc["paging"].HasMember("next");
        // Read only when there is a next page, because the last page need not carry a usable
        // cursor.
        if (more) cursor = doc["paging"]["cursors"]["after"].GetString();
    }
    EXPECT_FALSE(more);
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(pictures, (std::vector<std::string>{"http://pics/1.png", "p2", "p3", "p4", "p5"}));

    // Logged out (or offline) the host answers with a failure and no content.
    jni_callLogoutFacebook();
    jni_callGetAllFriends("", 2);
    runFrames(frame, frame + 1);
    // Were no new answer to come, the last entry would still be the successful third page and this
    // would fail.
    ASSERT_EQ(pages.back().type, SOCIAL_MESSAGE_FAILED);
    EXPECT_FALSE(pages.back().hasContent);
}

// The dialog type decides both the sink's method and the key of the recipient list. Types 1, 2 and
// 3 are run in that order, so the type doubles as the expected number of answers.
TEST_F(JniBridgeTest, RequestDialogAnswersReachTheSocialSinkUnderTheirKeys)
{
    startHost(R"({"facebook": {"logged_in": true}, "requests": {"accept": true, "frames": 1}})");
    RecordingRequestSink sink;
    SocialRequestSink::setInstance(&sink);
    struct Case {
        int type;
        const char* kind;
        const char* key;
    };
    const Case cases[] = {{1, "invited", FACEBOOK_REQUEST_INVITED_FRIENDS},
                          {2, "submit", FACEBOOK_REQUEST_RECIPIENT_LIST},
                          {3, "gift", FACEBOOK_REQUEST_GIFT_FROM_FRIENDS}};
    uint64_t frame = 1;
    for (const Case& c : cases) {
        jni_callSendRequestDialog(c.type, "10,11", "Pocko Adventure", "message");
        // Before any tick the count must still be one short: the answer may arrive only in a
        // frame, never while the caller is inside its request.
        EXPECT_EQ(sink.answers.size(), static_cast<size_t>(c.type - 1)) << "answered inside the call";
        runFrames(frame, frame + 1);
        frame += 2;
        ASSERT_EQ(sink.answers.size(), static_cast<size_t>(c.type));
        EXPECT_EQ(sink.answers.back().kind, c.kind);
        EXPECT_EQ(sink.answers.back().listKey, c.key);
        EXPECT_EQ(sink.answers.back().ids, "10,11");
        EXPECT_FALSE(sink.answers.back().requestId.empty());
    }
    // Each request gets its own id, so two answers can be told apart.
    EXPECT_NE(sink.answers[0].requestId, sink.answers[1].requestId);

    // A declined dialog answers nothing.
    SocialRequestSink::setInstance(nullptr);
    startHost(R"({"facebook": {"logged_in": true}, "requests": {"accept": false, "frames": 1}})");
    SocialRequestSink::setInstance(&sink);
    jni_callSendRequestDialog(1, "10", "Pocko Adventure", "message");
    // Four frames go well past the one-frame delay, so a late answer would be counted too.
    runFrames(1, 4);
    EXPECT_EQ(sink.answers.size(), 3u);
}

// The message goes out in both places, while the sink is called only for the scene recognised as a
// level.
TEST_F(JniBridgeTest, WatchedVideoSetsTheGameLayerOnlyDuringPlayAndPostsItsMessage)
{
    startHost(R"({"video": {"available": true, "watched": true, "frames": 4}})");
    RecordingVideoSink sink;
    VideoWatchedSink::setInstance(&sink);
    std::vector<Received> watched;
    observe(VIDEO_WATCHED_MESSAGE, watched);
    stage::Director* director = stage::Director::getInstance();

    // Not in a level: only the message.
    stage::Scene* menu = stage::Scene::create();
    // The layer has the game layer's tag but its scene is not tagged 2, so the layer's tag alone
    // must not count as a level.
    menu->addChild(stage::Layer::create(), 0, 3);
    director->runWithScene(menu);
    // A scene handed to the director becomes the running one in the main loop, and the bridge
    // looks at the running scene.
    director->mainLoop();
    ASSERT_TRUE(jni_callCanPlayVideoAds());
    jni_callPlayVideoAds();
    runFrames(1, 6);
    ASSERT_EQ(watched.size(), 1u);
    // Asked before frame 1 with a length of 4, the video ends in frame 4.
    EXPECT_EQ(watched[0].frame, 4u);
    EXPECT_EQ(watched[0].type, SOCIAL_MESSAGE_SUCCESS);
    EXPECT_FALSE(watched[0].hasContent);
    EXPECT_TRUE(sink.layers.empty());

    // In a level (the scene tagged 2 with its game layer tagged 3).
    stage::Scene* level = stage::Scene::create();
    level->setTag(2);
    stage::Layer* gameLayer = stage::Layer::create();
    level->addChild(gameLayer, 0, 3);
    director->replaceScene(level);
    director->mainLoop();
    jni_callPlayVideoAds();
    // Frames go on from 7 because the same host is still running and has already been ticked up to
    // 6.
    runFrames(7, 12);
    ASSERT_EQ(watched.size(), 2u);
    ASSERT_EQ(sink.layers.size(), 1u);
    EXPECT_EQ(sink.layers[0], gameLayer);
}

// The toast hangs in the scene as a tagged child from the moment of the call, before another frame
// is run.
TEST_F(JniBridgeTest, ToastIsDrawnOverTheRunningSceneForTwoSeconds)
{
    startHost("{}");
    stage::Director* director = stage::Director::getInstance();
    director->runWithScene(stage::Scene::create());
    director->mainLoop();
    showToast("Press back again to exit");
    stage::Scene* scene = director->getRunningScene();
    ASSERT_NE(scene->getChildByTag(pocko::HostToast::TOAST_TAG), nullptr) << log();
    // Counted at 60 frames a second: 2 seconds make 120 frames. After 119 the toast must still be
    // there, and after 122 it must be gone, which leaves a little room for rounding in the summed
    // time.
    const int frames = static_cast<int>(pocko::HostToast::SHOW_SECONDS * 60);
    for (int i = 0; i < frames - 1; ++i) director->mainLoop();
    EXPECT_NE(scene->getChildByTag(pocko::HostToast::TOAST_TAG), nullptr);
    for (int i = 0; i < 3; ++i) director->mainLoop();
    EXPECT_EQ(scene->getChildByTag(pocko::HostToast::TOAST_TAG), nullptr);
}

TEST_F(JniBridgeTest, CopyFileStaysInsideThePackagedAssetTree)
{
    startHost("{}");
    // Nothing has made the "db" directory, so the successful copy also shows that missing parent
    // directories are created.
    const std::string target = (data() / "db" / "gamedb").string();
    struct Case {
        const char* from;
        bool copied;
    };
    const std::string outside = (_dir / "outside.txt").string();
    // The one path that succeeds comes last, because each refused path is also checked to have
    // left no target file. It shows that "./" and doubled slashes are accepted as long as the
    // result stays inside the tree, while a directory, a missing file, null and an empty name are
    // refused.
    const Case cases[] = {{"../outside.txt", false},          {"database/../../outside.txt", false},
                          {outside.c_str(), false},          {"database/missing", false},
                          {"database", false},               {nullptr, false},
                          {"", false},                       {"./database//gamedb", true}};
    for (const Case& c : cases) {
        EXPECT_EQ(copyFile(c.from, target.c_str()), c.copied) << (c.from ? c.from : "(null)");
        EXPECT_EQ(fs::exists(target), c.copied) << (c.from ? c.from : "(null)");
    }
    EXPECT_EQ(readFile(target), "packaged database");
    EXPECT_FALSE(copyFile("database/gamedb", nullptr));
    // No partly written file may be left beside the target.
    EXPECT_FALSE(fs::exists(target + ".part"));
}

TEST_F(JniBridgeTest, BrokenHostSettingsAreReportedAndTheDefaultsKept)
{
    struct Case {
        const char* settings;
        const char* reported;
    };
    // Each row pairs broken settings with a piece of the expected report. The first text is 18
    // characters long, so the parser gives up at column 19, just past its end.
    const Case cases[] = {
        {"{\"network\": false,", "are not JSON (line 1, column 19"},
        {R"({"network": "no", "store": {"delay_frames": -3}})", "\"network\" should be true or false"},
        {R"({"store": {"delay_frames": -3}})", "\"store.delay_frames\" should be a whole number"},
        {R"({"netwrok": false})", "unknown key \"netwrok\""},
        {"[]", "must be one JSON object"},
    };
    for (const Case& c : cases) {
        {
            // Cleared so that a report from the row before cannot satisfy this one. The inner
            // block releases the lock before startHost, whose log lines take the same mutex and
            // would otherwise block.
            std::lock_guard<std::mutex> lock(_logMutex);
            _log.clear();
        }
        startHost(c.settings);
        EXPECT_NE(log().find(c.reported), std::string::npos) << c.settings << "\n" << log();
        // The report must also name the settings file, so that the user knows which one to mend.
        EXPECT_NE(log().find((data() / "host.json").string()), std::string::npos) << c.settings;
        // The network counts as available by default, and neither the cut-off "false" nor the
        // wrongly typed "no" may change that.
        EXPECT_TRUE(jni_callIsNetworkAvailable()) << c.settings;
    }
}

// Two more frames are run after the third, so a request repeated on each later frame would raise
// the count above one.
TEST_F(JniBridgeTest, HostClosesTheGameAtItsFrame)
{
    startHost(R"({"close_game_frame": 3})");
    int closed = 0;
    uint64_t closedAt = 0;
    stage::NotificationCenter::getInstance()->addObserver(&_observer, CLOSE_GAME_MESSAGE, [&](stage::Ref* object) {
        // The close message carries no object, so its observers must not expect one.
        EXPECT_EQ(object, nullptr);
        ++closed;
        closedAt = _frame;
    });
    runFrames(1, 5);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(closedAt, 3u);
}
