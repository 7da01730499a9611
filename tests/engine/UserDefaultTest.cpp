/*
 * Drives the settings store through its public calls and then checks the XML file and the log
 * lines it leaves behind. The fixture points the writable path at a private directory, drops the
 * shared store and collects log output, so each test starts with no saved settings. Values travel
 * from a setter to the file, and a reopen drops the instance so that the next read has to come
 * from disk. The cases cover defaults, immediate saving, a changed directory, a failed save and
 * unreadable files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "TestSupport.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"

namespace {

namespace fs = std::filesystem;
using stage::FileUtils;
using stage::UserDefault;

using engine_test::readFile;

class UserDefaultTest : public testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // The process id and test name keep parallel runs apart, and remove_all clears what an
        // earlier run with the same id may have left.
        dir = fs::path(testing::TempDir()) / ("userdefault-" + std::to_string(::getpid())) / info->name();
        fs::remove_all(dir);
        _savedWritable = FileUtils::getInstance()->getWritablePath();
        FileUtils::getInstance()->setWritablePath(dir.string());
        // The shared store outlives a single test, so it is dropped here; otherwise values from
        // the previous test could still be in memory.
        UserDefault::purgeSharedUserDefault();
        path = (dir / "UserDefault.xml").string();
        stage::Log::setSink([this](stage::LogLevel, const std::string&, const std::string& line) {
            logLines.push_back(line);
        });
    }

    void TearDown() override
    {
        // The sink captures this, so it has to be gone before the fixture is destroyed.
        stage::Log::setSink(nullptr);
        UserDefault::purgeSharedUserDefault();
        FileUtils::getInstance()->setWritablePath(_savedWritable);
        fs::remove_all(dir);
        std::error_code ignored;
        // Removes the per-process parent only if it is empty; the error code overload keeps a
        // non-empty directory from throwing.
        fs::remove(dir.parent_path(), ignored);
    }

    // What a fresh start of the game would see.
    UserDefault* reopen()
    {
        UserDefault::purgeSharedUserDefault();
        return UserDefault::getInstance();
    }

    fs::path dir;
    std::string path;
    std::vector<std::string> logLines;

private:
    std::string _savedWritable;
};

TEST_F(UserDefaultTest, MissingKeysGiveTheCallersDefaults)
{
    auto* store = UserDefault::getInstance();
    EXPECT_EQ(UserDefault::getFilePath(), path);
    EXPECT_TRUE(store->getBoolForKey("checkTut", true));
    EXPECT_FALSE(store->getBoolForKey("fb_notice_dialog", false));
    EXPECT_EQ(store->getIntegerForKey("DATABASE_VERSION_KEY", 7), 7);
    EXPECT_FLOAT_EQ(store->getFloatForKey("volume", 0.5f), 0.5f);
    EXPECT_DOUBLE_EQ(store->getDoubleForKey("ratio", 0.25), 0.25);
    EXPECT_EQ(store->getStringForKey("name", "guest"), "guest");
    // Asking with a default must not create the key.
    EXPECT_FALSE(store->isKeyPresent("checkTut"));
    // Reading alone writes nothing and complains about nothing.
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(logLines.empty());
}

TEST_F(UserDefaultTest, EverySetIsOnDiskAtOnceAndReloads)
{
    auto* store = UserDefault::getInstance();
    store->setBoolForKey("checkTut", false);
    // Persisted at once: the file already holds it before any flush.
    ASSERT_TRUE(fs::exists(path));
    EXPECT_NE(readFile(path).find("checkTut"), std::string::npos);

    // Two writes to one key: the later value, 4, is the one expected after the reload.
    store->setIntegerForKey("COUNTUP_LOST_LIFE", 3);
    store->setIntegerForKey("COUNTUP_LOST_LIFE", 4);
    store->setFloatForKey("volume", 0.75f);
    store->setDoubleForKey("ratio", 0.125);
    // These characters are markup in XML, so the text survives the round trip only if it is
    // escaped and unescaped.
    store->setStringForKey("name", "Pocko <&> \"quoted\"");
    store->setIntegerForKey("gone", 1);
    store->deleteValueForKey("gone");

    store = reopen();
    EXPECT_FALSE(store->getBoolForKey("checkTut", true));
    EXPECT_EQ(store->getIntegerForKey("COUNTUP_LOST_LIFE", 0), 4);
    EXPECT_FLOAT_EQ(store->getFloatForKey("volume", 0.0f), 0.75f);
    EXPECT_DOUBLE_EQ(store->getDoubleForKey("ratio", 0.0), 0.125);
    EXPECT_EQ(store->getStringForKey("name", ""), "Pocko <&> \"quoted\"");
    // The default -1 differs from the deleted value 1, so a leftover entry would show.
    EXPECT_EQ(store->getIntegerForKey("gone", -1), -1);
    EXPECT_TRUE(store->flush());
    EXPECT_TRUE(logLines.empty());
    // Atomic writes leave nothing but the store itself behind.
    EXPECT_EQ(FileUtils::getInstance()->listFiles(dir.string()), (std::vector<std::string>{path}));
}

TEST_F(UserDefaultTest, StoreFollowsTheWritableDirectory)
{
    UserDefault::getInstance()->setIntegerForKey("k", 1);
    // Lies inside dir, so the cleanup in TearDown covers it too.
    const fs::path other = dir / "other";
    FileUtils::getInstance()->setWritablePath(other.string());
    auto* store = UserDefault::getInstance();
    // No purge happens here: getInstance itself has to notice the new path, where k was never
    // saved.
    EXPECT_EQ(store->getIntegerForKey("k", 0), 0);
    store->setIntegerForKey("k", 2);
    EXPECT_TRUE(fs::exists(other / "UserDefault.xml"));
    FileUtils::getInstance()->setWritablePath(dir.string());
    // Back in the first directory the answer is 1; a 2 would mean the stores had been mixed.
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("k", 0), 1);
}

TEST_F(UserDefaultTest, FailedSaveIsReportedAndRetriedByFlush)
{
    auto* store = UserDefault::getInstance();
    store->setIntegerForKey("LOST_LIFE_NUMBER_UPPER_LIMIT", 5);
    // The data directory vanishes under the game: saving cannot succeed.
    fs::remove_all(dir);
    store->setIntegerForKey("LOST_LIFE_NUMBER_UPPER_LIMIT", 6);
    // The new value stays readable in memory although it could not be saved.
    EXPECT_EQ(store->getIntegerForKey("LOST_LIFE_NUMBER_UPPER_LIMIT", 0), 6);
    EXPECT_FALSE(store->flush());
    EXPECT_FALSE(logLines.empty());

    // Saving does not recreate the directory, as the failed flush shows, so the test does it
    // before the retry.
    fs::create_directories(dir);
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(reopen()->getIntegerForKey("LOST_LIFE_NUMBER_UPPER_LIMIT", 0), 6);
}

TEST_F(UserDefaultTest, CorruptFileGivesDefaultsAndIsKeptAside)
{
    const std::vector<std::string> broken = {
        "<plist><dict><key>checkTut</key><false/>",  // cut short mid-write
        "",                                          // truncated to nothing
        "<plist><array/></plist>",                   // not a table of settings
    };
    for (const std::string& content : broken) {
        // Also removes the previous case's .corrupt copy, so each case starts without one.
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(path, std::ios::binary) << content;
        logLines.clear();

        auto* store = reopen();
        // The first sample holds a false for this key before it breaks off, so true shows that
        // nothing is taken from a partly read file.
        EXPECT_TRUE(store->getBoolForKey("checkTut", true)) << content;
        // At least one log line has to contain the full path of the bad file.
        bool named = false;
        for (const auto& line : logLines) named = named || line.find(path) != std::string::npos;
        EXPECT_TRUE(named) << content;

        // Reading leaves the bad file where it was, and a copy beside it.
        EXPECT_EQ(readFile(path), content);
        ASSERT_TRUE(fs::exists(path + ".corrupt")) << content;
        EXPECT_EQ(readFile(path + ".corrupt"), content);

        // A second start with the same bad file makes no second copy.
        reopen();
        EXPECT_FALSE(fs::exists(path + ".corrupt.1")) << content;

        // The next setting replaces the bad file with a good one.
        UserDefault::getInstance()->setIntegerForKey("DATABASE_VERSION_KEY", 2);
        EXPECT_EQ(reopen()->getIntegerForKey("DATABASE_VERSION_KEY", 0), 2);
        // Replacing the bad file must leave the copy's bytes alone.
        EXPECT_EQ(readFile(path + ".corrupt"), content);
    }
}

} // namespace
