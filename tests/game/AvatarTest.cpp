// Friends' pictures: the name and cache file of a picture, the ids refused
// before any path or address is built from them, the download queue (one
// download per picture, two at a time, in the order asked), the placeholder
// kept after a failure, and the file cache that serves a later run. Pictures
// come from a loopback server whose answers the test holds back and lets go.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "../engine/LoopbackHttpServer.h"
#include "../engine/TestSupport.h"
#include "UiTestSupport.h"
#include "engine/net/HttpClient.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "social/FileDownload.h"
#include "social/SocialAdapter.h"

namespace {

namespace fs = std::filesystem;
using testnet::HttpReply;
using testnet::HttpRequestSeen;
using testnet::LoopbackHttpServer;

const char* const PLACEHOLDER = "raws/avatar_notify.png";
// Asked for in the picture addresses and also the size of the JPEG served, so showsPicture can
// tell the picture by its 100 by 100 pixels.
const stage::Size SIZE(100.f, 100.f);

// The picture server: a JPEG for every "/<id>/picture" asked for, 404 for
// the ids listed as missing, and, while holding, each answer waits until the
// test lets it go.
class PictureServer {
public:
    explicit PictureServer(std::string jpeg)
        : _jpeg(std::move(jpeg)), _server([this](const HttpRequestSeen& request) { return answer(request); })
    {
    }
    ~PictureServer() { stop(); }

    void stop()
    {
        {
            // Held answers must be let go before the server is stopped, or each would sit out its
            // 15 second wait. Both TearDown and the destructor call this, so it has to bear a
            // second call.
            std::lock_guard<std::mutex> lock(_mutex);
            _holding = false;
            _stopped = true;
        }
        _changed.notify_all();
        _server.stop();
    }
    void hold()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _holding = true;
    }
    // Lets the held answer of that path go.
    void release(const std::string& path)
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // A released path stays released: the call may come before the request does, and later
            // requests of that path are not held either.
            _released.insert(path);
        }
        _changed.notify_all();
    }
    // An empty body makes the path answer 404; any other body is sent with status 200, which gives
    // a download that succeeds but holds no picture.
    void setMissing(const std::string& path, const std::string& body = "")
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _missing[path] = body;
    }
    void clearMissing(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _missing.erase(path);
    }
    std::vector<std::string> arrived() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _arrived;
    }
    int mostAtOnce() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _mostAtOnce;
    }
    std::string base() const { return _server.url(""); }

private:
    HttpReply answer(const HttpRequestSeen& request)
    {
        std::unique_lock<std::mutex> lock(_mutex);
        // Cuts the query off, so "/42/picture?width=100&height=100" is kept as "/42/picture"; with
        // no '?' find gives npos and the whole target stays.
        const std::string path = request.target.substr(0, request.target.find('?'));
        // Noted before the wait, so a request counts as arrived while its answer is still held;
        // arrivedCount depends on that.
        _arrived.push_back(path);
        _mostAtOnce = std::max(_mostAtOnce, ++_open);
        // The wait gives up the mutex, so other requests can come in and be counted in _open
        // meanwhile. After 15 seconds the answer goes out anyway, so a path the test forgot to
        // release makes it slow but does not hang it.
        _changed.wait_for(lock, std::chrono::seconds(15),
                          [&] { return _stopped || !_holding || _released.count(path); });
        --_open;
        auto missing = _missing.find(path);
        if (missing != _missing.end()) return HttpReply{missing->second.empty() ? 404 : 200, missing->second};
        return HttpReply{200, _jpeg};
    }

    std::string _jpeg;
    mutable std::mutex _mutex;
    std::condition_variable _changed;
    bool _holding = false;
    bool _stopped = false;
    std::set<std::string> _released;
    std::map<std::string, std::string> _missing;
    std::vector<std::string> _arrived;
    int _open = 0;
    int _mostAtOnce = 0;
    // Last member on purpose: everything answer() uses is built before the server can call it, and
    // the server is destroyed first.
    LoopbackHttpServer _server;
};

class AvatarTest : public ui_test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // A real JPEG of the asked size, as a picture service answers.
        std::vector<uint8_t> rgba(static_cast<std::size_t>(SIZE.width * SIZE.height * 4), 0);
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = 200;
            rgba[i + 3] = 255;
        }
        const fs::path source = dir / "source.jpg";
        ASSERT_TRUE(stage::Image::saveJpeg(rgba.data(), 100, 100, source.string()));
        server = std::make_unique<PictureServer>(engine_test::readFile(source));
        // Removed again because dir is also where the pictures are cached, and the tests check
        // which files are there.
        fs::remove(source);

        // The picture address is static and outlives the adapter, so it is saved here and put back
        // in TearDown for the tests that follow.
        savedPictureUrl = SocialAdapter::getPictureBaseUrl();
        SocialAdapter::setPictureBaseUrl(server->base());
        freshRun();
    }

    void TearDown() override
    {
        // Stopping the server first frees any answer still held, before the client whose requests
        // wait for them is destroyed.
        server->stop();
        stage::HttpClient::destroyInstance();
        SocialAdapter::destroyInstance();
        SocialAdapter::setPictureBaseUrl(savedPictureUrl);
        for (FileDownload* sprite : kept) sprite->release();
        UiTest::TearDown();
    }

    // What a new start of the game has: a fresh adapter with an empty queue.
    void freshRun()
    {
        // The client goes before the adapter, so that the adapter outlasts the downloads it
        // queued.
        stage::HttpClient::destroyInstance();
        SocialAdapter::destroyInstance();
        adapter = SocialAdapter::getInstance();
    }

    // A picture sprite of the player `id` in the running scene, held by the test.
    FileDownload* avatar(const std::string& id, bool inScene = true)
    {
        // An id that is refused still yields a sprite, only with an empty address. Each sprite is
        // retained until TearDown, so the test may read one that has left the scene.
        FileDownload* sprite = FileDownload::create(PLACEHOLDER, id, MobileUtils::getAvatarUrl(id, SIZE), SIZE);
        EXPECT_NE(sprite, nullptr);
        if (!sprite) return nullptr;
        sprite->retain();
        kept.push_back(sprite);
        if (inScene) scene->addChild(sprite);
        return sprite;
    }

    bool settle()
    {
        // Pumps frames until no request is pending. Callers still run a few frames afterwards
        // before they expect a sprite to show its picture.
        return engine_test::pumpUntil([] { return stage::HttpClient::getInstance()->getPendingCount() == 0; });
    }
    // Frames until the server has seen `count` requests (false if it never does).
    bool arrivedCount(std::size_t count)
    {
        return engine_test::pumpUntil([&] { return server->arrived().size() >= count; });
    }
    bool showsPicture(FileDownload* sprite) const
    {
        // Checks size and identity together but not colours: the texture must measure 100 by 100
        // and must not be the placeholder's.
        stage::Texture2D* texture = sprite->getTexture();
        return texture && texture->getPixelsWide() == 100 && texture->getPixelsHigh() == 100 &&
               texture != placeholderTexture();
    }
    stage::Texture2D* placeholderTexture() const
    {
        // The cache gives the same texture for the same path, so the tests can compare pointers.
        return stage::TextureCache::getInstance()->addImage(PLACEHOLDER);
    }

    std::unique_ptr<PictureServer> server;
    SocialAdapter* adapter = nullptr;
    std::vector<FileDownload*> kept;
    std::string savedPictureUrl;
};

// A picture id and size with the names expected from them. The message id joins both, and the
// cache file puts "_" before it and ".jpg" after it: "42" at 100 by 100 becomes
// "_avatar__42_100x100.jpg". The size is cut to whole pixels, not rounded, so 64.7 by 32.2 gives
// 64x32.
struct NameCase {
    const char* name;
    const char* id;
    stage::Size size;
    const char* messageId;
    const char* url;  // after the picture base
};

class AvatarNames : public AvatarTest, public testing::WithParamInterface<NameCase> {};

TEST_P(AvatarNames, APictureIsNamedByItsIdAndWholePixelSize)
{
    const NameCase& c = GetParam();
    FileDownload* sprite = FileDownload::create(PLACEHOLDER, c.id, "http://unused.invalid/p", c.size);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getMessageId(), c.messageId);
    EXPECT_EQ(sprite->getCacheFilePath(), (dir / (std::string("_") + c.messageId + ".jpg")).string());
    EXPECT_EQ(MobileUtils::getAvatarUrl(c.id, c.size), server->base() + c.url);
}

INSTANTIATE_TEST_SUITE_P(
    Ids, AvatarNames,
    testing::Values(NameCase{"Digits", "42", stage::Size(100.f, 100.f), "avatar__42_100x100",
                             "/42/picture?width=100&height=100"},
                    NameCase{"LettersAndUnderscore", "ab_C9", stage::Size(64.7f, 32.2f), "avatar__ab_C9_64x32",
                             "/ab_C9/picture?width=64&height=32"}),
    [](const testing::TestParamInfo<NameCase>& run) { return std::string(run.param.name); });

TEST_F(AvatarTest, PicturesComeFromTheGameServicesServerUnlessASettingSaysOtherwise)
{
    // Also static, so the last line of the test puts it back; TearDown restores only the picture
    // base.
    const std::string services = SocialAdapter::getBaseUrl();
    SocialAdapter::setPictureBaseUrl("");
    EXPECT_EQ(SocialAdapter::getPictureBaseUrl(), services + "/pictures");
    // With no picture base of its own set, the picture address follows this one even when it
    // changes later, and the trailing slash must not be doubled.
    SocialAdapter::setBaseUrl("http://10.0.0.9:8081/");
    EXPECT_EQ(MobileUtils::getAvatarUrl("7", SIZE), "http://10.0.0.9:8081/pictures/7/picture?width=100&height=100");
    SocialAdapter::setPictureBaseUrl("https://pictures.example.org/p/");
    EXPECT_EQ(MobileUtils::getAvatarUrl("7", SIZE), "https://pictures.example.org/p/7/picture?width=100&height=100");
    SocialAdapter::setBaseUrl(services);
}

// Ids from the server or the host that would reach outside the cache
// directory, or into the picture address, if they were used as they are.
struct HostileIdCase {
    const char* name;
    const char* id;
};

class AvatarHostileIds : public AvatarTest, public testing::WithParamInterface<HostileIdCase> {};

TEST_P(AvatarHostileIds, AreRefusedBeforeAnyPathOrAddress)
{
    const HostileIdCase& c = GetParam();
    EXPECT_FALSE(MobileUtils::isSafeFileId(c.id));
    EXPECT_EQ(MobileUtils::getAvatarUrl(c.id, SIZE), "");
    FileDownload* sprite = avatar(c.id);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getMessageId(), "");
    EXPECT_EQ(sprite->getCacheFilePath(), "");
    // Gives the sprite a working address, so that only the refused id can be what keeps display
    // from downloading.
    sprite->setUrl(server->base() + "/whatever");
    sprite->display();
    EXPECT_TRUE(logged("picture id refused"));
    EXPECT_TRUE(adapter->getImageQueue().empty());
    ASSERT_TRUE(settle());
    EXPECT_TRUE(server->arrived().empty());
    EXPECT_EQ(sprite->getTexture(), placeholderTexture());
}

INSTANTIATE_TEST_SUITE_P(Kinds, AvatarHostileIds,
                         testing::Values(HostileIdCase{"ParentDirectory", "../x"}, HostileIdCase{"Slash", "a/b"},
                                         HostileIdCase{"Empty", ""}, HostileIdCase{"Query", "42?width=1"},
                                         HostileIdCase{"Space", "4 2"}, HostileIdCase{"NonAscii", "\xC3\xA9t\xC3\xA9"}),
                         [](const testing::TestParamInfo<HostileIdCase>& run) { return std::string(run.param.name); });

TEST_F(AvatarTest, TwoSpritesOfOnePictureMakeOneDownloadAndBothShowIt)
{
    FileDownload* first = avatar("42");
    FileDownload* second = avatar("42");
    // One that has left the screen before the picture came.
    FileDownload* gone = avatar("42");
    gone->removeFromParent();
    // Three sprites ask, but they share one message id and so one queue entry. The sprite taken
    // out of the scene asks too and must keep its placeholder.
    for (FileDownload* sprite : {first, second, gone}) sprite->display();
    EXPECT_EQ(adapter->getImageQueue().size(), 1u);
    ASSERT_TRUE(settle());
    runFrames(3);

    EXPECT_EQ(server->arrived(), std::vector<std::string>{"/42/picture"});
    EXPECT_TRUE(fs::is_regular_file(dir / "_avatar__42_100x100.jpg"));
    EXPECT_TRUE(showsPicture(first));
    EXPECT_TRUE(showsPicture(second));
    EXPECT_EQ(gone->getTexture(), placeholderTexture());
    EXPECT_TRUE(adapter->getImageQueue().empty());
    EXPECT_EQ(adapter->getDownloadsInFlight(), 0);
}

TEST_F(AvatarTest, FivePicturesComeTwoAtATimeInTheOrderAsked)
{
    // Held from the start, so the first two downloads stay open and a third would show up if the
    // limit failed.
    server->hold();
    const std::vector<std::string> ids = {"11", "22", "33", "44", "55"};
    for (const std::string& id : ids) avatar(id)->display();

    const auto path = [](const std::string& id) { return "/" + id + "/picture"; };
    ASSERT_TRUE(arrivedCount(2));
    runFrames(10);
    std::vector<std::string> seen = server->arrived();
    ASSERT_EQ(seen.size(), 2u);
    // Compared as a set, because two downloads started together may reach the server in either
    // order.
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()), (std::set<std::string>{path("11"), path("22")}));
    EXPECT_EQ(adapter->getDownloadsInFlight(), 2);

    // Each answer lets the next picture in line start, never a third at once.
    for (std::size_t next = 2; next < ids.size(); ++next) {
        // For next = 2 this lets "11" go and waits for "33" as the third request; then "22" makes
        // room for "44", and "33" for "55".
        server->release(path(ids[next - 2]));
        ASSERT_TRUE(arrivedCount(next + 1)) << ids[next];
        EXPECT_EQ(server->arrived().back(), path(ids[next]));
        EXPECT_LE(adapter->getDownloadsInFlight(), 2);
    }
    for (const std::string& id : ids) server->release(path(id));
    ASSERT_TRUE(settle());
    EXPECT_EQ(server->arrived().size(), ids.size());
    EXPECT_LE(server->mostAtOnce(), 2);
    for (const std::string& id : ids) {
        EXPECT_TRUE(fs::is_regular_file(dir / ("_avatar__" + id + "_100x100.jpg"))) << id;
    }
    EXPECT_EQ(adapter->getDownloadsInFlight(), 0);
}

TEST_F(AvatarTest, AFailedPictureKeepsThePlaceholderUntilANewSpriteAsks)
{
    struct Case {
        const char* name;
        const char* id;
        const char* body;  // "" answers 404
    };
    // Both ways to fail: a 404, and a 200 whose body is not an image. Neither may leave a file, or
    // a later run would take it for the picture.
    for (const Case& c : {Case{"NotFound", "404", ""}, Case{"NotAnImage", "77", "<html>no picture</html>"}}) {
        server->setMissing(std::string("/") + c.id + "/picture", c.body);
        FileDownload* sprite = avatar(c.id);
        sprite->display();
        ASSERT_TRUE(settle()) << c.name;
        runFrames(3);
        EXPECT_EQ(sprite->getTexture(), placeholderTexture()) << c.name;
        EXPECT_FALSE(fs::exists(dir / (std::string("_avatar__") + c.id + "_100x100.jpg"))) << c.name;
        EXPECT_TRUE(adapter->getImageQueue().empty()) << c.name;
        EXPECT_EQ(adapter->getDownloadsInFlight(), 0) << c.name;
    }
    EXPECT_EQ(server->arrived().size(), 2u);
    // A further second of frames, in which a retry would raise the count above 2.
    runFrames(60);
    EXPECT_EQ(server->arrived().size(), 2u) << "a failed picture was fetched again unasked";

    // A new sprite asks again, and the picture, now there, shows.
    server->clearMissing("/404/picture");
    FileDownload* again = avatar("404");
    again->display();
    ASSERT_TRUE(settle());
    runFrames(3);
    EXPECT_EQ(server->arrived().size(), 3u);
    EXPECT_TRUE(showsPicture(again));
}

TEST_F(AvatarTest, ASecondRunShowsSavedPicturesWithoutDownloading)
{
    avatar("42")->display();
    ASSERT_TRUE(settle());
    ASSERT_EQ(server->arrived().size(), 1u);
    ASSERT_TRUE(fs::is_regular_file(dir / "_avatar__42_100x100.jpg"));

    freshRun();
    // With the textures gone as well, only the saved file can supply the picture.
    stage::TextureCache::getInstance()->removeAllTextures();
    FileDownload* later = avatar("42");
    later->display();
    // A picture found on disk does not go through the queue at all.
    EXPECT_TRUE(adapter->getImageQueue().empty());
    runFrames(3);
    ASSERT_TRUE(settle());
    EXPECT_EQ(server->arrived().size(), 1u);
    EXPECT_TRUE(showsPicture(later));
}

} // namespace
