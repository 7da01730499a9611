/*
 * Runs the asset updater end to end over loopback HTTP, with real zip packages and a real storage
 * directory. The fixture's server answers with whatever serverVersion and package hold when a
 * request arrives, so a test sets these fields, starts an update and pumps frames until the shared
 * delegate has heard a result. Most checks then compare the storage directory with what was
 * installed before. The order matters: the previous content has to be in place before the update
 * starts, and a manager has to be retained before frames are pumped.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackHttpServer.h"
#include "TestSupport.h"
#include "engine/net/AssetsManager.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"

using namespace stage;
using testnet::HttpReply;
using testnet::HttpRequestSeen;
using testnet::LoopbackHttpServer;
namespace fs = std::filesystem;

namespace {

// One item to pack. The name goes into the archive unchanged, so a test can use paths such as
// "../evil.txt" that a normal packing tool would rarely write.
struct ZipEntry {
    std::string name;
    std::string content;
    bool symlink = false;
};

// Builds a zip with libzip; a symlink entry stores its target as content
// and the link mode in its Unix attributes.
std::string makeZip(const fs::path& path, const std::vector<ZipEntry>& entries)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const ZipEntry& entry : entries) {
        // The last argument, 0, leaves the buffer with the caller: libzip reads the entry's bytes
        // only when the archive is closed, so the entries must stay alive and unchanged until
        // then.
        zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (entry.symlink) {
            // For Unix entries the file mode sits in the upper 16 bits of the external attributes.
            // S_IFLNK | 0777 is 0xA1FF, so the stored value is 0xA1FF0000.
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
        }
    }
    // Closing is what writes the archive to disk, so the file can be read back only after this
    // call.
    zip_close(archive);
    return engine_test::readFile(path);
}

// Collects what the manager reports. It remembers the thread it was built on and compares each
// callback's thread with it; onGameThread starts true and, once false, stays false, so one
// callback on another thread is enough to fail the check.
class RecordingDelegate : public AssetsManagerDelegateProtocol {
public:
    void onError(AssetsManager::ErrorCode code) override
    {
        errors.push_back(code);
        onGameThread = onGameThread && std::this_thread::get_id() == gameThread;
    }
    void onProgress(int percent) override
    {
        progress.push_back(percent);
        onGameThread = onGameThread && std::this_thread::get_id() == gameThread;
    }
    void onSuccess() override
    {
        ++successes;
        onGameThread = onGameThread && std::this_thread::get_id() == gameThread;
    }
    // True after either kind of result, so a failed update ends the pumping at once instead of
    // running into its time limit.
    bool finished() const { return successes > 0 || !errors.empty(); }

    std::thread::id gameThread = std::this_thread::get_id();
    std::vector<AssetsManager::ErrorCode> errors;
    std::vector<int> progress;
    int successes = 0;
    bool onGameThread = true;
};

class AssetsManagerTest : public ::testing::Test {
protected:
    // The process id in the directory name keeps test processes that run at the same time apart,
    // and remove_all clears what an earlier run with the same id left behind.
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("assets_test_" + std::to_string(::getpid()));
        fs::remove_all(root);
        storage = root / "storage";
        fs::create_directories(storage);
        server = std::make_unique<LoopbackHttpServer>([this](const HttpRequestSeen& request) {
            // Matched by prefix because makeManager adds a query to this address. The newline
            // after the version must not become part of it: a test expects getVersion() to give
            // plain "1.1".
            if (request.target.rfind("/asset_version", 0) == 0) return HttpReply{200, serverVersion + "\n"};
            if (request.target == "/package.zip") {
                ++packageRequests;
                return HttpReply{200, package};
            }
            return HttpReply{404, ""};
        });
    }
    void TearDown() override
    {
        // Managers go before the server they talk to. The directory is removed last, with an error
        // code so that a failed removal does not throw out of the teardown.
        for (AssetsManager* manager : managers) manager->release();
        server.reset();
        Director::getInstance()->reset();
        FileUtils::getInstance()->reset();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // The content and version of a previous update, already in place.
    void installPrevious()
    {
        // Each stream is a temporary that closes at the end of its statement, so both files are
        // complete on disk when the function returns.
        std::ofstream(storage / "keep.txt") << "old";
        std::ofstream(storage / AssetsManager::VERSION_FILE_NAME) << "1.0";
    }

    AssetsManager* makeManager()
    {
        AssetsManager* manager =
            AssetsManager::create(server->url("/package.zip").c_str(),
                                  server->url("/asset_version?fbAppId=123").c_str(), storage.c_str());
        manager->setDelegate(&delegate);
        manager->setConnectionTimeout(3);
        // Held as the splash screen holds it.
        keep(manager);
        return manager;
    }
    // Takes one reference for the fixture, which TearDown gives back, so the raw pointer stays
    // valid for the whole test.
    void keep(AssetsManager* manager)
    {
        manager->retain();
        managers.push_back(manager);
    }

    bool pumpUntil(const std::function<bool()>& done) { return engine_test::pumpUntil(done); }

    fs::path root;
    fs::path storage;
    std::unique_ptr<LoopbackHttpServer> server;
    std::string serverVersion = "1.1";
    std::string package;
    // Atomic so that the server's handler and the test body may use it from different threads.
    std::atomic<int> packageRequests{0};
    RecordingDelegate delegate;
    std::vector<AssetsManager*> managers;
};

TEST_F(AssetsManagerTest, NewVersionIsDownloadedUnpackedAndStoredLast)
{
    installPrevious();
    package = makeZip(root / "good.zip", {{"keep.txt", "new"},
                                          {"sync_assets/", ""},
                                          {"sync_assets/Level1.tmx", "<map/>"},
                                          {"sync_assets/sound/jump.ogg", std::string(70000, 'x')}});
    AssetsManager* manager = makeManager();
    manager->update();
    // Checked before any frame is pumped: the flag has to be set by update() itself, not by a
    // later callback.
    EXPECT_TRUE(manager->isUpdating());
    ASSERT_TRUE(pumpUntil([&] { return delegate.finished(); }));

    EXPECT_EQ(delegate.successes, 1);
    EXPECT_TRUE(delegate.errors.empty());
    EXPECT_TRUE(delegate.onGameThread);
    ASSERT_FALSE(delegate.progress.empty());
    EXPECT_EQ(delegate.progress.back(), 100);
    // Equal neighbours pass, so a percentage may be reported twice but may not go back.
    EXPECT_TRUE(std::is_sorted(delegate.progress.begin(), delegate.progress.end()));
    EXPECT_EQ(engine_test::readFile(storage / "keep.txt"), "new");
    EXPECT_EQ(engine_test::readFile(storage / "sync_assets/Level1.tmx"), "<map/>");
    EXPECT_EQ(fs::file_size(storage / "sync_assets/sound/jump.ogg"), 70000u);
    EXPECT_EQ(manager->getVersion(), "1.1");
    EXPECT_FALSE(manager->isUpdating());
    // Only the content and the version file remain.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(storage)) names.push_back(entry.path().filename().string());
    // A directory iterator promises no order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{AssetsManager::VERSION_FILE_NAME, "keep.txt", "sync_assets"}));
}

TEST_F(AssetsManagerTest, SameVersionDownloadsNothing)
{
    installPrevious();
    serverVersion = "1.0";
    package = makeZip(root / "good.zip", {{"keep.txt", "new"}});
    AssetsManager* manager = makeManager();
    EXPECT_FALSE(manager->checkUpdate());
    manager->update();
    // Two errors are awaited, one from checkUpdate() and one from update(), since both report
    // through the same delegate.
    ASSERT_TRUE(pumpUntil([&] { return delegate.errors.size() == 2; }));
    EXPECT_EQ(delegate.errors[0], AssetsManager::NO_NEW_VERSION);
    EXPECT_EQ(delegate.errors[1], AssetsManager::NO_NEW_VERSION);
    EXPECT_EQ(delegate.successes, 0);
    EXPECT_EQ(packageRequests, 0);
    EXPECT_EQ(engine_test::readFile(storage / "keep.txt"), "old");

    // The same manager has to ask the server again: had it kept the earlier answer, 1.0 would
    // still equal the installed version.
    serverVersion = "2.0";
    EXPECT_TRUE(manager->checkUpdate());
}

// With no entries, the test serves bytes that are not an archive. With damage set, a valid archive
// is altered after it has been built.
struct BadPackage {
    const char* name;
    std::vector<ZipEntry> entries;
    bool damage;
};

TEST_F(AssetsManagerTest, UnsafeOrDamagedPackageIsRefusedWholeAndNothingChanges)
{
    // Wherever there are entries, keep.txt comes first, with new content. An updater that wrote
    // files while still checking later entries would replace the old one and fail the test.
    const std::vector<BadPackage> cases = {
        {"parent", {{"keep.txt", "new"}, {"../evil.txt", "escaped"}}, false},
        {"nested parent", {{"keep.txt", "new"}, {"a/../../evil.txt", "escaped"}}, false},
        {"absolute", {{"keep.txt", "new"}, {(root / "evil.txt").string(), "escaped"}}, false},
        {"symlink", {{"keep.txt", "new"}, {"link", "/etc/passwd", true}}, false},
        {"reserved name", {{"keep.txt", "new"}, {AssetsManager::VERSION_FILE_NAME, "9.9"}}, false},
        {"damaged", {{"keep.txt", std::string(5000, 'k')}, {"more.txt", std::string(5000, 'm')}}, true},
        {"not a zip", {}, false},
    };
    for (const BadPackage& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(storage);
        fs::create_directories(storage);
        installPrevious();
        // Assigned in place because managers hold the delegate's address. The earlier case has
        // already reported its result by now, so its record can be dropped.
        delegate = RecordingDelegate();
        if (c.entries.empty()) {
            package = "PK\x03\x04 this is not really a zip archive";
        } else {
            package = makeZip(root / "bad.zip", c.entries);
        }
        // The data starts at offset 30 + 8 = 38, so index 40 is its third byte. XOR with a nonzero
        // value is certain to change it.
        if (c.damage) {
            // Flip a byte of the first entry's stored data, which starts
            // after the 30-byte local header and the 8-byte name.
            package[40] ^= 0x5a;
        }
        AssetsManager* manager = makeManager();
        manager->update();
        ASSERT_TRUE(pumpUntil([&] { return delegate.finished(); }));
        ASSERT_EQ(delegate.errors.size(), 1u);
        EXPECT_EQ(delegate.errors[0], AssetsManager::UNCOMPRESS);
        EXPECT_EQ(delegate.successes, 0);
        EXPECT_EQ(engine_test::readFile(storage / "keep.txt"), "old");
        EXPECT_EQ(manager->getVersion(), "1.0");
        // Storage is root/storage, so "../evil.txt" and "a/../../evil.txt" both lead to
        // root/evil.txt, the file the absolute name gives directly. One check covers all three
        // cases.
        EXPECT_FALSE(fs::exists(root / "evil.txt"));
        EXPECT_FALSE(fs::exists(storage / "link"));
        EXPECT_FALSE(fs::exists(storage / "more.txt"));
        std::size_t entries = 0;
        for (const auto& entry : fs::directory_iterator(storage)) {
            (void)entry;
            ++entries;
        }
        // The two are keep.txt and the version file. Directories are counted as well, so a
        // leftover working file or folder at the top level would show.
        EXPECT_EQ(entries, 2u);
    }
}

TEST_F(AssetsManagerTest, UnreachableServerReportsANetworkError)
{
    testnet::RefusingPort refusing;
    installPrevious();
    AssetsManager* manager = AssetsManager::create(refusing.url("/package.zip").c_str(),
                                                   refusing.url("/asset_version").c_str(), storage.c_str());
    manager->setDelegate(&delegate);
    keep(manager);
    manager->update();
    ASSERT_TRUE(pumpUntil([&] { return delegate.finished(); }));
    ASSERT_EQ(delegate.errors.size(), 1u);
    EXPECT_EQ(delegate.errors[0], AssetsManager::NETWORK);
    // Pins the number as well as the name, so a reordered enum is noticed here.
    EXPECT_EQ(static_cast<int>(AssetsManager::NETWORK), 1);

    // A version but no package URL is a network error too, and nothing moves.
    delegate = RecordingDelegate();
    // The server offers 1.1 against the installed 1.0, so there is a new version to fetch and the
    // empty package address is what stops the update.
    AssetsManager* noPackage =
        AssetsManager::create("", server->url("/asset_version").c_str(), storage.c_str());
    noPackage->setDelegate(&delegate);
    keep(noPackage);
    noPackage->update();
    ASSERT_TRUE(pumpUntil([&] { return delegate.finished(); }));
    ASSERT_EQ(delegate.errors.size(), 1u);
    EXPECT_EQ(delegate.errors[0], AssetsManager::NETWORK);
    EXPECT_EQ(engine_test::readFile(storage / "keep.txt"), "old");
}

} // namespace
