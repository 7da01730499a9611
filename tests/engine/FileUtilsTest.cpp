/*
 * Checks how files are found through the search paths, what reading a missing file gives, and how
 * writes, renames and removals behave, all against real directories under the test temp directory.
 * FileUtils is one shared instance, so the fixture saves its root, writable path and search paths,
 * points them at a directory of the test's own, and restores them afterwards. Log output goes into
 * a vector, which lets tests count the messages a failure produces. Input files are written with
 * plain streams, so the setup does not depend on the code under test.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "TestSupport.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"

namespace {

namespace fs = std::filesystem;
using stage::FileUtils;

// Parent directories are created first because an output stream does not make them. The stream is
// a temporary, closed at the end of its statement, so the content can be read as soon as the
// function returns.
void writeText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

using engine_test::readFile;

class FileUtilsTest : public testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name keep tests that run side by side apart. A directory left over
        // under the same name is cleared before use.
        _dir = fs::path(testing::TempDir()) / ("fileutils-" + std::to_string(::getpid())) / info->name();
        fs::remove_all(_dir);
        root = (_dir / "assets").string();
        writable = (_dir / "data").string();
        // Only the assets directory is made here; the writable one comes into being through
        // setWritablePath().
        fs::create_directories(root);

        files = FileUtils::getInstance();
        // The old values must be read before the setters below overwrite them.
        _savedRoot = files->getDefaultResourceRootPath();
        _savedWritable = files->getWritablePath();
        _savedSearchPaths = files->getSearchPaths();
        files->setDefaultResourceRootPath(root);
        files->setWritablePath(writable);
        // An empty entry stands for the root itself, so each test starts with the root as its only
        // search path.
        files->setSearchPaths({""});

        // The sink captures `this`, so TearDown has to detach it before the fixture is destroyed.
        stage::Log::setSink([this](stage::LogLevel, const std::string&, const std::string& line) {
            logLines.push_back(line);
        });
    }

    void TearDown() override
    {
        stage::Log::setSink(nullptr);
        // The root goes back before the search paths, because setSearchPaths() puts the current
        // root in front of a list that lacks it. The other way round, the temporary root could
        // slip into the restored list.
        files->setDefaultResourceRootPath(_savedRoot);
        files->setSearchPaths(_savedSearchPaths);
        files->setWritablePath(_savedWritable);
        fs::remove_all(_dir);
        std::error_code ignored;
        // The parent is shared by the tests of this process. fs::remove() deletes a directory only
        // when it is empty, and the error code keeps a refusal from throwing.
        fs::remove(_dir.parent_path(), ignored);
    }

    // Counts lines, not occurrences: a line that holds the text twice still adds one.
    int linesMentioning(const std::string& text) const
    {
        int count = 0;
        for (const auto& line : logLines) count += line.find(text) != std::string::npos;
        return count;
    }

    FileUtils* files = nullptr;
    std::string root;
    std::string writable;
    std::vector<std::string> logLines;

private:
    fs::path _dir;
    std::string _savedRoot;
    std::string _savedWritable;
    std::vector<std::string> _savedSearchPaths;
};

TEST_F(FileUtilsTest, RootComesFirstThenResolutionThenFonts)
{
    // The same name exists in the root and in hd with different content, so the lookup below shows
    // which directory wins.
    writeText(fs::path(root) / "logo.png", "root logo");
    writeText(fs::path(root) / "hd/logo.png", "hd logo");
    writeText(fs::path(root) / "hd/fonts/title.fnt", "hd font");
    writeText(fs::path(root) / "font_ttf/Marker.ttf", "ttf");
    writeText(fs::path(root) / "sync_assets/Level1.tmx", "map");

    files->addSearchPath("hd");
    files->addSearchPath("font_ttf");
    // Relative entries are stored joined to the root, in the order they were added.
    EXPECT_EQ(files->getSearchPaths(), (std::vector<std::string>{root, root + "/hd", root + "/font_ttf"}));

    EXPECT_EQ(files->fullPathForFilename("logo.png"), root + "/logo.png");
    EXPECT_EQ(files->fullPathForFilename("fonts/title.fnt"), root + "/hd/fonts/title.fnt");
    EXPECT_EQ(files->fullPathForFilename("Marker.ttf"), root + "/font_ttf/Marker.ttf");
    EXPECT_EQ(files->getStringFromFile("sync_assets/Level1.tmx"), "map");
    EXPECT_TRUE(files->isDirectoryExist("sync_assets"));
    // This directory exists only as hd/fonts, so directory queries have to walk the search paths
    // just as file lookups do.
    EXPECT_TRUE(files->isDirectoryExist("fonts"));
}

TEST_F(FileUtilsTest, WritableDirectoryPutFirstOverridesAPackagedFileAlreadyLookedUp)
{
    writeText(fs::path(root) / "sync_assets/world.json", "packaged");
    writeText(fs::path(root) / "sync_assets/enemy.json", "packaged enemy");
    files->addSearchPath("sd");
    // Resolve once so a stale cache would keep the packaged copy.
    ASSERT_EQ(files->getStringFromFile("sync_assets/world.json"), "packaged");

    writeText(fs::path(writable) / "sync_assets/world.json", "downloaded");
    std::vector<std::string> paths = files->getSearchPaths();
    // The list already names the root, so it is not added a second time and the writable directory
    // can stay ahead of it.
    paths.insert(paths.begin(), writable);
    files->setSearchPaths(paths);

    EXPECT_EQ(files->getSearchPaths(), (std::vector<std::string>{writable, root, root + "/sd"}));
    EXPECT_EQ(files->fullPathForFilename("sync_assets/world.json"), writable + "/sync_assets/world.json");
    EXPECT_EQ(files->getStringFromFile("sync_assets/world.json"), "downloaded");
    // There is no downloaded copy of this one, so the lookup falls through to the packaged file.
    EXPECT_EQ(files->getStringFromFile("sync_assets/enemy.json"), "packaged enemy");

    // Once the download is removed, the packaged file is found again.
    ASSERT_TRUE(files->removeFile(writable + "/sync_assets/world.json"));
    EXPECT_EQ(files->getStringFromFile("sync_assets/world.json"), "packaged");
}

TEST_F(FileUtilsTest, ListWithoutTheRootGetsItInFront)
{
    // None of these directories exists: entries are taken as given, without a check on disk.
    files->setSearchPaths({"sd", "font_ttf"});
    EXPECT_EQ(files->getSearchPaths(), (std::vector<std::string>{root, root + "/sd", root + "/font_ttf"}));
    // Naming the root explicitly keeps the order given.
    files->setSearchPaths({"hd", ""});
    EXPECT_EQ(files->getSearchPaths(), (std::vector<std::string>{root + "/hd", root}));
}

TEST_F(FileUtilsTest, MissingFileGivesEmptyResultsAndOneLineNamingIt)
{
    // Pairs a reader's name, for failure messages, with a call that tells whether its result was
    // empty.
    struct Read {
        const char* what;
        std::function<bool()> isEmpty;
    };
    const std::vector<Read> reads = {
        {"fullPathForFilename", [&] { return files->fullPathForFilename("ghost.png").empty(); }},
        {"getStringFromFile", [&] { return files->getStringFromFile("ghost.png").empty(); }},
        {"getDataFromFile", [&] { return files->getDataFromFile("ghost.png").empty(); }},
        {"getValueMapFromFile", [&] { return files->getValueMapFromFile("ghost.png").empty(); }},
        {"getValueVectorFromFile", [&] { return files->getValueVectorFromFile("ghost.png").empty(); }},
    };
    for (const auto& read : reads) {
        // Cleared for each reader so the count belongs to one call. One line in total that also
        // names the file rules out both silence and the same miss being logged at two levels.
        logLines.clear();
        EXPECT_TRUE(read.isEmpty()) << read.what;
        EXPECT_EQ(logLines.size(), 1u) << read.what;
        EXPECT_EQ(linesMentioning("ghost.png"), 1) << read.what;
    }
    logLines.clear();
    // Existence queries are questions, not failures.
    EXPECT_FALSE(files->isFileExist("ghost.png"));
    EXPECT_FALSE(files->isDirectoryExist("ghost"));
    // A missing file gives -1, which keeps it apart from an empty file of size 0.
    EXPECT_EQ(files->getFileSize("ghost.png"), -1);
    EXPECT_TRUE(logLines.empty());
}

TEST_F(FileUtilsTest, AbsolutePathsAreCheckedAsTheyAre)
{
    const std::string elsewhere = writable + "/gamedb";
    writeText(elsewhere, "db");
    EXPECT_TRUE(files->isFileExist(elsewhere));
    EXPECT_EQ(files->fullPathForFilename(elsewhere), elsewhere);
    EXPECT_EQ(files->getFileSize(elsewhere), 2);
    EXPECT_FALSE(files->isFileExist(writable + "/absent"));
    // A missing absolute path gives an empty string, not the path handed back.
    EXPECT_EQ(files->fullPathForFilename(writable + "/absent"), "");
    // A directory is not a file.
    EXPECT_FALSE(files->isFileExist(writable));
    EXPECT_TRUE(files->isDirectoryExist(writable));
}

TEST_F(FileUtilsTest, WritablePathHasNoTrailingSlashAndIsCreated)
{
    const std::string nested = writable + "/deeper/still";
    // Neither directory level exists yet, so the call has to create both and also cut the slash.
    files->setWritablePath(nested + "/");
    EXPECT_EQ(files->getWritablePath(), nested);
    EXPECT_TRUE(fs::is_directory(nested));
}

TEST_F(FileUtilsTest, AtomicWriteReplacesContentAndLeavesNoTemporaryFile)
{
    const std::string target = writable + "/save.dat";
    ASSERT_TRUE(files->writeStringToFile("old", target));
    // The data holds a zero byte in the middle, so a write or read that stopped at a terminator
    // would lose the end.
    ASSERT_TRUE(files->writeDataToFile(std::vector<uint8_t>{'n', 'e', 'w', 0, 1}, target));
    EXPECT_EQ(files->getDataFromFile(target), (std::vector<uint8_t>{'n', 'e', 'w', 0, 1}));
    // The target is the only entry left, so whatever the write used on the way is gone.
    EXPECT_EQ(files->listFiles(writable), (std::vector<std::string>{target}));

    // Relative names are written into the writable directory.
    ASSERT_TRUE(files->writeStringToFile("relative", "notes.txt"));
    EXPECT_EQ(readFile(writable + "/notes.txt"), "relative");
}

TEST_F(FileUtilsTest, FailedWriteLeavesTheOldContent)
{
    const std::string target = writable + "/save.dat";
    ASSERT_TRUE(files->writeStringToFile("old content", target));

    // A file-size limit makes the write itself fail part-way, as a full disk would.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, whose default action ends the process. Ignored, it
    // makes the write call return an error instead.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, to 16 bytes against a write of 65536. The hard limit stays,
    // so the old value can be set again without privileges.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool written = files->writeStringToFile(std::string(64 * 1024, 'x'), target);
    // Limit and handler are put back before any check, so neither failure output nor later tests
    // run into them.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    // The partial data must not touch the target, leave a stray file behind or go unlogged: one
    // line names the target.
    EXPECT_EQ(readFile(target), "old content");
    EXPECT_EQ(files->listFiles(writable), (std::vector<std::string>{target}));
    EXPECT_EQ(linesMentioning(target), 1);

    // Nowhere to write: no parent directory, or a directory in the way.
    EXPECT_FALSE(files->writeStringToFile("x", writable + "/no/such/dir/file"));
    // A failed write must not create parent directories as a side effect; that is left to
    // createDirectory().
    EXPECT_FALSE(fs::exists(writable + "/no"));
    fs::create_directories(writable + "/occupied");
    EXPECT_FALSE(files->writeStringToFile("x", writable + "/occupied"));
    EXPECT_TRUE(fs::is_directory(writable + "/occupied"));
}

TEST_F(FileUtilsTest, DirectoriesRenamesAndRemovals)
{
    // A relative name lands under the writable path and all missing levels are made. Asking for a
    // directory that already exists also counts as success.
    ASSERT_TRUE(files->createDirectory("cache/avatars/big"));
    EXPECT_TRUE(fs::is_directory(writable + "/cache/avatars/big"));
    EXPECT_TRUE(files->createDirectory(writable + "/cache"));

    ASSERT_TRUE(files->writeStringToFile("b", "cache/b.jpg"));
    ASSERT_TRUE(files->writeStringToFile("a", "cache/a.jpg"));
    // The listing holds full paths, includes directories and is sorted: b.jpg was written first
    // but comes last.
    EXPECT_EQ(files->listFiles(writable + "/cache"),
              (std::vector<std::string>{writable + "/cache/a.jpg", writable + "/cache/avatars", writable + "/cache/b.jpg"}));

    // Renaming onto an existing file replaces it, so b.jpg now holds "a". The second rename fails
    // because its source has already moved.
    ASSERT_TRUE(files->renameFile(writable + "/cache/a.jpg", writable + "/cache/b.jpg"));
    EXPECT_EQ(readFile(writable + "/cache/b.jpg"), "a");
    EXPECT_FALSE(fs::exists(writable + "/cache/a.jpg"));
    EXPECT_FALSE(files->renameFile(writable + "/cache/a.jpg", writable + "/cache/c.jpg"));

    // removeFile() refuses a directory and leaves it in place. For a file it succeeds once and
    // then reports false, as nothing is left to remove.
    EXPECT_FALSE(files->removeFile(writable + "/cache/avatars"));
    EXPECT_TRUE(fs::is_directory(writable + "/cache/avatars"));
    EXPECT_TRUE(files->removeFile(writable + "/cache/b.jpg"));
    EXPECT_FALSE(files->removeFile(writable + "/cache/b.jpg"));
    // The directory still contains avatars/big, so the removal has to take the whole tree.
    EXPECT_TRUE(files->removeDirectory(writable + "/cache"));
    EXPECT_FALSE(fs::exists(writable + "/cache"));
}

} // namespace
