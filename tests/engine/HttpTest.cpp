/*
 * Runs the HTTP client against a server in the same process and checks what reaches the response
 * callbacks. A test builds a request, sends it, drops its own reference and then runs director
 * frames until the answers have come in. Callbacks copy the response into Answer values, and the
 * assertions work on those copies afterwards. Server handlers that have to wait for the test or
 * for one another share variables with it through the server's update and waitFor. The client and
 * the director are singletons, so the fixture clears both after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackHttpServer.h"
#include "TestSupport.h"
#include "engine/core/Ref.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/scene/Director.h"

using namespace stage;
using testnet::HttpReply;
using testnet::HttpRequestSeen;
using testnet::LoopbackHttpServer;

namespace {

// What the assertions need from a response, copied inside the callback so that nothing points at
// the response later. The initial code of -1 differs from 0, the value the tests expect when no
// HTTP status was received.
struct Answer {
    bool succeeded = false;
    long code = -1;
    std::string body;
    std::string error;
    std::string tag;
    void* userData = nullptr;
    std::thread::id thread;
    bool duringFrame = false;
};

// True only while pumpUntil is inside mainLoop; tests that call mainLoop directly leave it false.
// It is a plain bool, so reading it in a callback relies on callbacks running on the pumping
// thread.
bool s_inFrame = false;

Answer record(HttpResponse* response)
{
    Answer answer;
    answer.succeeded = response->isSucceed();
    answer.code = response->getResponseCode();
    answer.body = response->getResponseDataString();
    answer.error = response->getErrorBuffer();
    answer.tag = response->getHttpRequest()->getTag();
    answer.userData = response->getHttpRequest()->getUserData();
    answer.thread = std::this_thread::get_id();
    answer.duringFrame = s_inFrame;
    return answer;
}

// A callback target the test lets go of right after sending; it counts how
// many of its kind are alive.
class Listener : public Ref {
public:
    static int alive;
    // Borrowed pointer to a vector local to the test. The test has to set it back to null before
    // that vector goes out of scope; while it is null, answers are dropped.
    static std::vector<Answer>* sink;
    Listener() { ++alive; }
    ~Listener() override { --alive; }
    void onResponse(HttpClient*, HttpResponse* response)
    {
        if (sink) sink->push_back(record(response));
    }
};
int Listener::alive = 0;
std::vector<Answer>* Listener::sink = nullptr;

// A request subclass, as games make, counting its living instances.
class CountedRequest : public HttpRequest {
public:
    // Statics outlive a single test, so a test that checks this count sets it to zero before
    // creating its first request.
    static int alive;
    CountedRequest() { ++alive; }
    ~CountedRequest() override { --alive; }
};
int CountedRequest::alive = 0;

class HttpTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The client goes first, so that its transfers are over before the director is reset. The
        // next test then starts with a new client that has none of this one's time-outs or pending
        // requests.
        HttpClient::destroyInstance();
        Director::getInstance()->reset();
    }

    // Runs frames until `done`, as the game loop would.
    bool pumpUntil(const std::function<bool()>& done)
    {
        // The flag goes up only around mainLoop, so an answer delivered at any other moment is
        // recorded with duringFrame false.
        return engine_test::pumpUntil(done, [] {
            s_inFrame = true;
            Director::getInstance()->mainLoop();
            s_inFrame = false;
        });
    }

    // The caller owns the returned reference and releases it once the request is sent. The
    // callback captures `answers` by reference, so the vector must outlive delivery.
    HttpRequest* makeRequest(const std::string& url, HttpRequest::Type type, std::vector<Answer>& answers,
                             const std::string& tag)
    {
        auto* request = new HttpRequest();
        request->setUrl(url);
        request->setRequestType(type);
        request->setTag(tag);
        request->setResponseCallback([&answers](HttpClient*, HttpResponse* response) {
            answers.push_back(record(response));
        });
        return request;
    }

    // Set when the fixture is constructed, on the thread that also runs the test body and pumps
    // the frames.
    const std::thread::id gameThread = std::this_thread::get_id();
};

// Answers with method, target, X-Game header and body, separated by single spaces. The lookup uses
// the lower-case name although the test sends "X-Game", so it depends on the server storing names
// in lower case. A missing header leaves two spaces in a row.
HttpReply echo(const HttpRequestSeen& request)
{
    auto header = request.headers.find("x-game");
    return {200, request.method + " " + request.target + " " + (header == request.headers.end() ? "" : header->second) +
                     " " + request.body};
}

TEST_F(HttpTest, GetAndPostAreAnsweredOnTheGameThreadDuringAFrame)
{
    LoopbackHttpServer server(echo);
    HttpClient* client = HttpClient::getInstance();
    std::vector<Answer> answers;
    int marker = 0;

    HttpRequest* get = makeRequest(server.url("/scores?level=3"), HttpRequest::Type::GET, answers, "GET_SCORES");
    get->setUserData(&marker);
    client->send(get);
    get->release();

    HttpRequest* post = makeRequest(server.url("/save"), HttpRequest::Type::POST, answers, "SAVE");
    // The length is given because the text holds a NUL: 12 characters of JSON, the NUL and "tail"
    // make 17. Without it the string would end at the NUL, and the test would not show that binary
    // bodies arrive whole.
    const std::string body("{\"coins\":12}\0tail", 17);
    post->setRequestData(body.data(), body.size());
    post->setHeaders({"Content-Type: application/json; charset=utf-8", "X-Game: pocko"});
    client->send(post);
    post->release();

    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 2; }));
    // The two answers may come in either order, so the tag decides which expectations apply.
    for (const Answer& answer : answers) {
        EXPECT_TRUE(answer.succeeded) << answer.tag << ": " << answer.error;
        EXPECT_EQ(answer.code, 200);
        EXPECT_EQ(answer.thread, gameThread);
        EXPECT_TRUE(answer.duringFrame);
        if (answer.tag == "GET_SCORES") {
            // Both trailing spaces belong here: one comes before the absent header, the other
            // before the empty body.
            EXPECT_EQ(answer.body, "GET /scores?level=3  ");
            EXPECT_EQ(answer.userData, &marker);
        } else {
            EXPECT_EQ(answer.tag, "SAVE");
            EXPECT_EQ(answer.body, "POST /save pocko " + body);
        }
    }
    EXPECT_EQ(client->getPendingCount(), 0u);
}

// The URL is built by a function because it depends on servers that exist only inside the test. A
// code of 0 stands for a failure in which no HTTP status arrived.
struct FailureCase {
    const char* name;
    std::function<std::string(LoopbackHttpServer&, testnet::RefusingPort&)> url;
    long code;
};

TEST_F(HttpTest, UnsuccessfulStatusReadTimeoutAndRefusalAreFailures)
{
    LoopbackHttpServer server([](const HttpRequestSeen& request) {
        if (request.target == "/missing") return HttpReply{404, "no such page"};
        if (request.target == "/broken") return HttpReply{500, "oops"};
        return HttpReply{200, "", true};
    });
    testnet::RefusingPort refusing;
    const std::vector<FailureCase> cases = {
        {"status 404", [](auto& s, auto&) { return s.url("/missing"); }, 404},
        {"status 500", [](auto& s, auto&) { return s.url("/broken"); }, 500},
        {"read time-out", [](auto& s, auto&) { return s.url("/silent"); }, 0},
        {"refused", [](auto&, auto& r) { return r.url("/"); }, 0},
    };
    HttpClient* client = HttpClient::getInstance();
    // Set before the first send so that the limits cover every request below; the read limit is
    // what ends the "/silent" case.
    client->setTimeoutForConnect(3);
    client->setTimeoutForRead(1);
    std::vector<Answer> answers;
    for (const FailureCase& c : cases) {
        HttpRequest* request = makeRequest(c.url(server, refusing), HttpRequest::Type::GET, answers, c.name);
        client->send(request);
        request->release();
    }
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == cases.size(); }));
    for (const FailureCase& c : cases) {
        auto it = std::find_if(answers.begin(), answers.end(), [&](const Answer& a) { return a.tag == c.name; });
        ASSERT_NE(it, answers.end()) << c.name;
        EXPECT_FALSE(it->succeeded) << c.name;
        EXPECT_EQ(it->code, c.code) << c.name;
        EXPECT_FALSE(it->error.empty()) << c.name;
        EXPECT_EQ(it->thread, gameThread) << c.name;
    }
    auto notFound = std::find_if(answers.begin(), answers.end(), [](const Answer& a) { return a.code == 404; });
    // A failure status does not discard the page: the body still reaches the callback.
    EXPECT_EQ(notFound->body, "no such page");
}

TEST_F(HttpTest, TwoRequestsAreInFlightTogether)
{
    // Each "/pair" request waits for the other to arrive before answering,
    // so a client that sends one at a time gets "alone" twice.
    int arrived = 0;
    // The handler needs the server it is being passed to, so it goes through this pointer, which
    // must be filled in before the first request is sent.
    LoopbackHttpServer* serverRef = nullptr;
    LoopbackHttpServer server([&](const HttpRequestSeen&) {
        serverRef->update([&] { ++arrived; });
        // The limit turns a hang into a failed check: with a single request on the way, `arrived`
        // stays at 1, the wait runs out and the answer is "alone".
        const bool together = serverRef->waitFor([&] { return arrived >= 2; }, std::chrono::seconds(5));
        return HttpReply{200, together ? "together" : "alone"};
    });
    serverRef = &server;
    HttpClient* client = HttpClient::getInstance();
    std::vector<Answer> answers;
    for (const char* tag : {"AVATAR_1", "AVATAR_2"}) {
        HttpRequest* request = makeRequest(server.url("/pair"), HttpRequest::Type::GET, answers, tag);
        client->send(request);
        request->release();
    }
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers[0].body, "together");
    EXPECT_EQ(answers[1].body, "together");
}

TEST_F(HttpTest, RequestKeepsItsTargetAliveUntilTheAnswerIsHandledThenBothGo)
{
    // The server holds its answer until the test has run a few frames, each
    // ending with the pool drain that would free an unretained target.
    bool gateOpen = false;
    LoopbackHttpServer* serverRef = nullptr;
    LoopbackHttpServer server([&](const HttpRequestSeen& seen) {
        serverRef->waitFor([&] { return gateOpen; }, std::chrono::seconds(10));
        return echo(seen);
    });
    serverRef = &server;
    Listener::alive = 0;
    CountedRequest::alive = 0;
    std::vector<Answer> answers;
    Listener::sink = &answers;
    auto* listener = new Listener();
    auto* request = new CountedRequest();
    request->setUrl(server.url("/ping"));
    request->setRequestType(HttpRequest::Type::GET);
    request->setResponseCallback(listener, httpresponse_selector(Listener::onResponse));
    HttpClient::getInstance()->send(request);
    // After these two releases the request is kept by the client, and the listener only by the
    // request.
    request->release();
    listener->release();

    // The gate is still closed, so these frames cannot deliver an answer; they only give the pool
    // a chance to free something too early.
    for (int frame = 0; frame < 3; ++frame) Director::getInstance()->mainLoop();
    EXPECT_EQ(Listener::alive, 1);
    EXPECT_EQ(CountedRequest::alive, 1);
    server.update([&] { gateOpen = true; });

    // Pumping stops at the frame that brings the answer, so the counts below prove that both
    // objects went in that frame and not in a later one.
    ASSERT_TRUE(pumpUntil([&] { return !answers.empty(); }));
    EXPECT_TRUE(answers[0].succeeded);
    EXPECT_EQ(answers[0].body, "GET /ping  ");
    // Released once handled: the answering frame's drain let both go.
    EXPECT_EQ(Listener::alive, 0);
    EXPECT_EQ(CountedRequest::alive, 0);
    Listener::sink = nullptr;
}

TEST_F(HttpTest, ShutdownWithATransferInFlightJoinsAndReleasesTheRequest)
{
    LoopbackHttpServer server([](const HttpRequestSeen&) { return HttpReply{200, "", true}; });
    CountedRequest::alive = 0;
    auto* request = new CountedRequest();
    request->setUrl(server.url("/slow"));
    bool answered = false;
    request->setResponseCallback([&](HttpClient*, HttpResponse*) { answered = true; });
    HttpClient::getInstance()->send(request);
    request->release();
    // Waits until the server has seen the request, so that the shutdown really meets a transfer in
    // progress and not one still queued.
    ASSERT_TRUE(pumpUntil([&] { return server.requestCount() == 1; }));

    HttpClient::destroyInstance();
    // One more frame would run a callback left behind by the shutdown, and it drains the pool
    // before the count is read. TearDown calls destroyInstance again, so that call must also work
    // with no client left.
    Director::getInstance()->mainLoop();
    EXPECT_FALSE(answered);
    EXPECT_EQ(CountedRequest::alive, 0);
}

} // namespace
