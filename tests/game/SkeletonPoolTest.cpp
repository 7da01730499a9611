// The boss skeleton cache: which levels fill it, what it holds, and how it
// copes with missing or broken skeleton files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/skeleton/SkeletonData.h"
#include "objects/enemies/SkeletonPool.h"

namespace {

namespace fs = std::filesystem;
using namespace stage;

// Loads bosses into the shared SkeletonPool by level, world and type, and checks which one it then
// holds. The pool and the file utilities are process-wide, so SetUp purges the pool and points the
// asset root at the content pack, and TearDown undoes both. After a load, tests look at the pool
// from two sides: heldBoss() asks for the types listed here, and getEntryCount() would also show
// an entry outside the list. The broken-file tests swap the asset root for a scratch tree and
// back, so one pool is seen failing and then recovering.
const GAME_OBJECT_TYPE_2 kBosses[] = {GAME_OBJECT_TYPE_2_LONG_XAY_DA, GAME_OBJECT_TYPE_2_BRAKK_LAO_DAI_BOSS,
                                      GAME_OBJECT_TYPE_2_TESK_DAI_CA_BOSS, GAME_OBJECT_TYPE_2_VOMM_SAT_THU_BOSS,
                                      GAME_OBJECT_TYPE_2_ZUV_SIEU_NHAN_BOSS};

class SkeletonPoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        assets = POCKO_ASSETS;
        // One file stands for the whole pack. The skip leaves SetUp before any shared state is
        // touched and with pool still null, which is how TearDown knows there is nothing to undo.
        if (!fs::exists(assets / "spine" / "tesk_dai_ca" / "tesk_dai_ca.json"))
            GTEST_SKIP() << "content pack not built at " << assets;
        useAssetRoot(assets);
        // The sink captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed, or the next log line would write into freed memory.
        Log::setSink([this](LogLevel, const std::string&, const std::string& line) { logLines.push_back(line); });
        pool = SkeletonPool::getInstance();
        pool->purgePool();
    }

    void TearDown() override
    {
        if (!pool) return;
        pool->purgePool();
        Log::setSink(nullptr);
        FileUtils::getInstance()->reset();
        AutoreleasePool::getInstance()->clear();
        if (!scratch.empty()) {
            std::error_code ignored;
            fs::remove_all(scratch, ignored);
        }
    }

    static void useAssetRoot(const fs::path& root)
    {
        // TearDown uses reset() to drop these settings, so here it has to come before the new root
        // and search paths are set, not after them.
        FileUtils* files = FileUtils::getInstance();
        files->reset();
        files->setDefaultResourceRootPath(root.string());
        files->setSearchPaths({"", "sd"});
    }

    // An asset tree of this test's own, holding only what the test writes.
    fs::path makeScratchRoot()
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps parallel runs apart. A parameterised name such as
        // "LeaveNoUsableDataAndPlayGoesOn/NoAtlas" contains a slash and so becomes two nested
        // folders, which create_directories() makes in one go.
        scratch = fs::path(testing::TempDir()) / ("skeleton-pool-" + std::to_string(::getpid())) / info->name();
        fs::remove_all(scratch);
        fs::create_directories(scratch);
        return scratch;
    }

    // The one boss the pool holds, or NONE.
    GAME_OBJECT_TYPE_2 heldBoss() const
    {
        // Asks for each listed boss in turn instead of stopping at the first hit, so a second boss
        // left behind by a load fails the expectation rather than staying hidden.
        GAME_OBJECT_TYPE_2 held = GAME_OBJECT_TYPE_2_NONE;
        for (GAME_OBJECT_TYPE_2 type : kBosses) {
            if (pool->getSkeletonDataWithGameObjectType(type)) {
                EXPECT_EQ(held, GAME_OBJECT_TYPE_2_NONE) << "two bosses held at once";
                held = type;
            }
        }
        return held;
    }

    bool logged(const std::string& part) const
    {
        // Matches any part of a line, among the lines since SetUp or since the test last cleared
        // logLines.
        for (const std::string& line : logLines) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    fs::path assets;
    fs::path scratch;
    SkeletonPool* pool = nullptr;
    std::vector<std::string> logLines;
};

struct LevelCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char* label;
    int level;
    GAME_OBJECT_TYPE_2 boss;  // NONE: nothing loaded
    const char* skeletonName;
};

class SkeletonPoolLevels : public SkeletonPoolTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(SkeletonPoolLevels, LoadsOnlyTheBossOfABossLevel)
{
    const LevelCase& c = GetParam();
    pool->loadDataWithLevelID(c.level);
    EXPECT_EQ(heldBoss(), c.boss);
    EXPECT_EQ(pool->getEntryCount(), c.boss == GAME_OBJECT_TYPE_2_NONE ? 0 : 1);
    // Without a boss there is no data to look at, so the skeletonName of such a row is not read.
    if (c.boss == GAME_OBJECT_TYPE_2_NONE) return;
    SkeletonData* data = pool->getSkeletonDataWithGameObjectType(c.boss);
    ASSERT_NE(data, nullptr);
    EXPECT_NE(data->getName().find(c.skeletonName), std::string::npos) << data->getName();
    EXPECT_NE(data->findAnimation("walk"), nullptr);
}

// Levels 10 to 50 in steps of ten end worlds 1 to 5 and have a boss. Level 25 lies inside a world,
// while 0 and 60 are multiples of ten with no world behind them, so divisibility by ten alone must
// not load anything.
INSTANTIATE_TEST_SUITE_P(
    Levels, SkeletonPoolLevels,
    ::testing::Values(LevelCase{"Level25", 25, GAME_OBJECT_TYPE_2_NONE, ""},
                      LevelCase{"Level1", 1, GAME_OBJECT_TYPE_2_NONE, ""},
                      LevelCase{"Level10", 10, GAME_OBJECT_TYPE_2_LONG_XAY_DA, "long_xay_da"},
                      LevelCase{"Level20", 20, GAME_OBJECT_TYPE_2_BRAKK_LAO_DAI_BOSS, "brakk_lao_dai"},
                      LevelCase{"Level30", 30, GAME_OBJECT_TYPE_2_TESK_DAI_CA_BOSS, "tesk_dai_ca"},
                      LevelCase{"Level40", 40, GAME_OBJECT_TYPE_2_VOMM_SAT_THU_BOSS, "vomm_sat_thu"},
                      LevelCase{"Level50", 50, GAME_OBJECT_TYPE_2_ZUV_SIEU_NHAN_BOSS, "zuv_sieu_nhan"},
                      LevelCase{"Level0", 0, GAME_OBJECT_TYPE_2_NONE, ""},
                      LevelCase{"Level60NoSuchWorld", 60, GAME_OBJECT_TYPE_2_NONE, ""}),
    [](const ::testing::TestParamInfo<LevelCase>& param) { return std::string(param.param.label); });

TEST_F(SkeletonPoolTest, ANonBossLevelKeepsWhatWasLoaded)
{
    pool->loadDataWithLevelID(30);
    SkeletonData* before = pool->getSkeletonDataWithGameObjectType(GAME_OBJECT_TYPE_2_TESK_DAI_CA_BOSS);
    ASSERT_NE(before, nullptr);
    pool->loadDataWithLevelID(25);
    // Comparing pointers shows more than heldBoss() could: the data was left in place, not dropped
    // and read again.
    EXPECT_EQ(pool->getSkeletonDataWithGameObjectType(GAME_OBJECT_TYPE_2_TESK_DAI_CA_BOSS), before);
}

TEST_F(SkeletonPoolTest, ANewWorldReplacesThePreviousBoss)
{
    pool->loadDataWithWorldID(1);
    ASSERT_EQ(heldBoss(), GAME_OBJECT_TYPE_2_LONG_XAY_DA);
    pool->loadDataWithWorldID(2);
    EXPECT_EQ(pool->getSkeletonDataWithGameObjectType(GAME_OBJECT_TYPE_2_LONG_XAY_DA), nullptr);
    EXPECT_EQ(heldBoss(), GAME_OBJECT_TYPE_2_BRAKK_LAO_DAI_BOSS);
    EXPECT_EQ(pool->getEntryCount(), 1);
}

TEST_F(SkeletonPoolTest, AWorldOutsideTheListLoadsNothingAndSaysSo)
{
    // Loaded first so that the last check has something to lose. The worlds tried next include 0
    // and 6, the nearest values on either side of the range 1 to 5.
    pool->loadDataWithWorldID(3);
    for (int world : {0, 6, -1}) {
        logLines.clear();
        pool->loadDataWithWorldID(world);
        EXPECT_TRUE(logged("no world " + std::to_string(world))) << world;
    }
    // A world that does not exist does not touch what the pool holds.
    EXPECT_EQ(heldBoss(), GAME_OBJECT_TYPE_2_TESK_DAI_CA_BOSS);
}

TEST_F(SkeletonPoolTest, ATypeThatIsNoBossEmptiesThePool)
{
    pool->loadDataWithGameObjectType(GAME_OBJECT_TYPE_2_VOMM_SAT_THU_BOSS);
    ASSERT_EQ(heldBoss(), GAME_OBJECT_TYPE_2_VOMM_SAT_THU_BOSS);
    // A valid type that is no boss still drops the held one, unlike a world number out of range,
    // which leaves the pool as it was.
    pool->loadDataWithGameObjectType(GAME_OBJECT_TYPE_2_BUG);
    EXPECT_EQ(pool->getEntryCount(), 0);
    EXPECT_EQ(pool->getSkeletonDataWithGameObjectType(GAME_OBJECT_TYPE_2_BUG), nullptr);
    EXPECT_EQ(heldBoss(), GAME_OBJECT_TYPE_2_NONE);
}

TEST_F(SkeletonPoolTest, PurgeEmptiesThePoolButNotTheDataSomeoneHolds)
{
    pool->loadDataWithWorldID(5);
    SkeletonData* held = pool->getSkeletonDataWithGameObjectType(GAME_OBJECT_TYPE_2_ZUV_SIEU_NHAN_BOSS);
    ASSERT_NE(held, nullptr);
    // This reference stands for a boss on screen. With it the data has to outlive both the purge
    // and the clearing of the autorelease pool, and the release at the end of the test balances
    // it.
    held->retain();
    pool->purgePool();
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(pool->getEntryCount(), 0);
    EXPECT_EQ(heldBoss(), GAME_OBJECT_TYPE_2_NONE);
    // A boss built from the data before the purge can still read it.
    EXPECT_NE(held->findAnimation("walk"), nullptr);
    held->release();
}

TEST_F(SkeletonPoolTest, DataIsReadAtAQuarterOfTheFileScale)
{
    pool->loadDataWithWorldID(1);
    SkeletonData* pooled = pool->getSkeletonDataWithGameObjectType(GAME_OBJECT_TYPE_2_LONG_XAY_DA);
    ASSERT_NE(pooled, nullptr);
    const std::string stem = SkeletonPool::getSkeletonPathStem(GAME_OBJECT_TYPE_2_LONG_XAY_DA);
    // The same files read at scale 1 give the reference values: a bone at x = 40 here has to be at
    // x = 10 in the pool.
    SkeletonData* full = SkeletonData::createFromFiles(stem + ".json", stem + ".atlas", 1.f);
    ASSERT_NE(full, nullptr);
    ASSERT_EQ(pooled->getBones().size(), full->getBones().size());
    int compared = 0;
    for (std::size_t i = 0; i < full->getBones().size(); ++i) {
        const SkeletonBoneData& a = pooled->getBones()[i];
        const SkeletonBoneData& b = full->getBones()[i];
        EXPECT_FLOAT_EQ(a.x, b.x * 0.25f) << b.name;
        EXPECT_FLOAT_EQ(a.y, b.y * 0.25f) << b.name;
        // A bone at (0, 0) matches at any scale and proves nothing, so the test also requires at
        // least one that is placed elsewhere.
        if (b.x != 0.f || b.y != 0.f) ++compared;
    }
    EXPECT_GT(compared, 0) << "no bone away from its parent to compare";
}

struct BrokenCase {
    const char* label;
    bool writeAtlas;
    const char* json;  // null: no skeleton file
};

class SkeletonPoolBrokenFiles : public SkeletonPoolTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(SkeletonPoolBrokenFiles, LeaveNoUsableDataAndPlayGoesOn)
{
    const BrokenCase& c = GetParam();
    // A good world first, so the broken one must also drop it.
    pool->loadDataWithWorldID(1);
    ASSERT_EQ(heldBoss(), GAME_OBJECT_TYPE_2_LONG_XAY_DA);

    const fs::path root = makeScratchRoot();
    const fs::path folder = root / "spine" / "tesk_dai_ca";
    fs::create_directories(folder);
    if (c.writeAtlas) {
        // The atlas and its image come intact from the pack, so in these cases the skeleton file
        // is the one thing wrong.
        for (const char* ext : {".atlas", ".png"})
            fs::copy_file(assets / "spine" / "tesk_dai_ca" / (std::string("tesk_dai_ca") + ext),
                          folder / (std::string("tesk_dai_ca") + ext));
    }
    // Null writes no file, while "" writes an empty one, and these are separate cases. The
    // temporary stream closes at the end of the statement, so the text is on disk before the load.
    if (c.json) std::ofstream(folder / "tesk_dai_ca.json") << c.json;
    useAssetRoot(root);

    pool->loadDataWithLevelID(30);
    EXPECT_EQ(pool->getSkeletonDataWithGameObjectType(GAME_OBJECT_TYPE_2_TESK_DAI_CA_BOSS), nullptr);
    EXPECT_EQ(pool->getEntryCount(), 0);
    EXPECT_TRUE(logged("tesk_dai_ca"));

    // The same pool loads again once the files are back.
    useAssetRoot(assets);
    // The same level is asked for again, so a pool that remembered the failed load would be caught
    // here.
    pool->loadDataWithLevelID(30);
    EXPECT_EQ(heldBoss(), GAME_OBJECT_TYPE_2_TESK_DAI_CA_BOSS);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SkeletonPoolBrokenFiles,
    ::testing::Values(BrokenCase{"NothingThere", false, nullptr}, BrokenCase{"NoSkeletonFile", true, nullptr},
                      BrokenCase{"NoAtlas", false, "{\"bones\":[{\"name\":\"root\"}]}"},
                      BrokenCase{"MalformedSkeleton", true, "{\"bones\": [ {\"name\": "},
                      BrokenCase{"EmptySkeleton", true, ""}),
    [](const ::testing::TestParamInfo<BrokenCase>& param) { return std::string(param.param.label); });

} // namespace
