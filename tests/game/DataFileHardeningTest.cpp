// Hostile data files, generated here: each is logged once, naming the file,
// and the game goes on with the defaults of what it could not trust.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <functional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <limits>

#include "SandboxTestSupport.h"
#include "data/ConfigInfo.h"
#include "data/DatabaseManager.h"
#include "data/LevelInfo.h"
#include "data/PlayerInfo.h"
#include "data/PlayerInfoParser.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "game/EnemyConfigInfo.h"
#include "game/PlayerConfigInfo.h"
#include "game/SaveMeGemConfig.h"
#include "game/WorldConfigInfo.h"

namespace {

namespace fs = std::filesystem;

// The brackets balance, so the text is valid JSON at whatever depth: nested(2) gives "[[]]". A
// refusal can then come from the depth alone and not from a syntax error.
std::string nested(std::size_t depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

// Drops what earlier getInstance calls loaded, so that the next one reads the files under the
// asset root set at that moment. Call it after a change of root, not before.
void resetConfigs()
{
    EnemyConfigInfo::destroyInstance();
    SaveMeGemConfig::destroyInstance();
    PlayerConfigInfo::destroyInstance();
    sandbox_test::resetGameSingletons();
}

struct HostileFile {
    // Doubles as the case's directory and as the last part of its test name, so it has to be
    // unique and made of letters, digits or underscores.
    const char* name;
    // Under the asset root.
    const char* path;
    // A function rather than a string, so the million-level texts are built in the test that
    // writes them and not when the table is filled.
    std::function<std::string()> text;
    // What the one log line holds besides the file's name.
    const char* logged;
    // Reads the configuration and checks the defaults took the place of
    // what was refused.
    std::function<void()> check;
};

// Failures name the case, not its bytes.
void PrintTo(const HostileFile& file, std::ostream* out)
{
    *out << file.name;
}

// A local static is filled on the first call, so registering the suite does not depend on the
// order in which globals are initialized.
const std::vector<HostileFile>& hostileFiles()
{
    static const std::vector<HostileFile> files = {
        {"WorldLevelOfTwoBillion", "sync_assets/world.json",
         [] {
             // The first record is refused for its level and the second for its world, which makes
             // the two numbers of the log line. The third is in range and must survive its bad
             // neighbours: one record is left, and its time of 120 is still found.
             return R"([{"world": 1, "level": 2147483647, "time": 50},
                        {"world": 2147483647, "level": 3, "time": 50},
                        {"world": 1, "level": 1, "time": 120, "onestar": 10, "twostar": 20}])";
         },
         "2 numbers out of range, the defaults used (first: \"level\" is 2147483647, outside 1 to 999)",
         [] {
             WorldConfigInfo* worlds = WorldConfigInfo::getInstance();
             EXPECT_EQ(worlds->getParams().size(), 1u);
             EXPECT_EQ(worlds->getTimeLimitForLevel(1, 1), 120);
             EXPECT_EQ(worlds->getTimeLimitForLevel(2147483647, 3), 300);
         }},
        {"WorldTimeAndStarsOutOfRange", "sync_assets/world.json",
         [] { return R"([{"world": 1, "level": 1, "time": -5, "onestar": -1, "twostar": 1e300}])"; },
         "3 numbers out of range",
         [] {
             // A time of -5 gives way to 300. One point already earns three stars, which fits both
             // thresholds having fallen back to 0.
             EXPECT_EQ(WorldConfigInfo::getInstance()->getTimeLimitForLevel(1, 1), 300);
             EXPECT_EQ(WorldConfigInfo::getInstance()->getStar(1, 1, 1), 3);
         }},
        {"WorldNestedAMillionDeep", "sync_assets/world.json", [] { return nested(1000000); },
         "nested deeper than 64 levels",
         [] {
             EXPECT_TRUE(WorldConfigInfo::getInstance()->getParams().empty());
             EXPECT_EQ(WorldConfigInfo::getInstance()->getTimeLimitForLevel(1, 1), 300);
         }},
        {"EnemyDropsOfTwoBillion", "sync_assets/enemy.json",
         [] {
             // Four of the five numbers are refused, but the damage of 2 in the same record is
             // kept: the refusal is per number, not per record.
             return R"([{"type": "Bug", "coin_drop": 2147483647, "gem_drop": 9e18, "speed": 1e300, "hp": -5,
                         "damage": 2}])";
         },
         "4 numbers out of range",
         [] {
             // The expected values are taken from a default-constructed record, so this case
             // follows a change of those defaults without being edited.
             const EnemyConfigInfo::EnemyParam defaults;
             EnemyConfigInfo* enemies = EnemyConfigInfo::getInstance();
             EXPECT_EQ(enemies->getCoinDrop(GAME_OBJECT_TYPE_2_BUG), defaults.coinDrop);
             EXPECT_EQ(enemies->getGemDrop(GAME_OBJECT_TYPE_2_BUG), defaults.gemDrop);
             EXPECT_FLOAT_EQ(enemies->getSpeed(GAME_OBJECT_TYPE_2_BUG), defaults.speed);
             EXPECT_FLOAT_EQ(enemies->getHp(GAME_OBJECT_TYPE_2_BUG), static_cast<float>(defaults.hp));
             EXPECT_EQ(enemies->getDamagePerHit(GAME_OBJECT_TYPE_2_BUG), 2);
         }},
        {"EnemyNestedAMillionDeep", "sync_assets/enemy.json",
         [] { return "[{\"type\": \"Bug\", \"more\": " + nested(1000000) + "}]"; }, "nested deeper",
         [] { EXPECT_EQ(EnemyConfigInfo::getInstance()->getEnemyParam(GAME_OBJECT_TYPE_2_BUG), nullptr); }},
        {"SaveMeTimesPastTheIntRange", "sync_assets/saveme.json",
         [] { return R"([{"times": 4294967296, "gems": 5}, {"times": 1, "gems": 2147483647}])"; },
         "2 numbers out of range",
         [] {
             // 4294967296 is 2 to the 32nd, which cut to 32 bits becomes 0. Asking for 0 times
             // proves that the 5 gems did not land under that key.
             EXPECT_EQ(SaveMeGemConfig::getInstance()->getGemForTimes(1), 0);
             EXPECT_EQ(SaveMeGemConfig::getInstance()->getGemForTimes(0), 0);
         }},
        {"PlayerWalletBeyondReason", "sync_assets/json/player.json",
         [] { return R"([{"life": 1e20, "coin": -1, "gem": 12}])"; }, "2 numbers out of range",
         [] {
             PlayerConfigInfo* player = PlayerConfigInfo::getInstance();
             EXPECT_EQ(player->getLife(), 0);
             EXPECT_EQ(player->getCoin(), 0);
             EXPECT_EQ(player->getGem(), 12);
         }},
        {"PlayerNestedAMillionDeep", "sync_assets/json/player.json",
         [] {
             // These objects are never closed, so the expected depth message also shows that the
             // limit stops the reading before the missing ends are noticed. The life of 3 stands
             // ahead of the nest, yet 0 is expected: nothing is taken from a file refused as a
             // whole.
             std::string objects;
             for (int i = 0; i < 1000000; ++i) objects += "{\"a\": ";
             return "[{\"life\": 3, \"x\": " + objects + "}]";
         }, "nested deeper",
         [] { EXPECT_EQ(PlayerConfigInfo::getInstance()->getLife(), 0); }},
    };
    return files;
}

class HostileDataFile : public ::testing::TestWithParam<HostileFile> {
protected:
    void SetUp() override
    {
        // The process id keeps test runs side by side from deleting each other's files.
        dir = fs::path(testing::TempDir()) / ("hostile-data-" + std::to_string(::getpid())) / GetParam().name;
        fs::remove_all(dir);
        fs::create_directories(dir / "sync_assets" / "json");
        stage::FileUtils* files = stage::FileUtils::getInstance();
        savedRoot = files->getDefaultResourceRootPath();
        savedSearchPaths = files->getSearchPaths();
        files->setDefaultResourceRootPath(dir.string());
        files->setSearchPaths({""});
        // Lines below Warn are dropped, so ordinary loading messages do not count against the
        // single line that the test allows. The sink captures this fixture and has to be removed
        // before the fixture goes away.
        stage::Log::setSink([this](stage::LogLevel level, const std::string&, const std::string& line) {
            if (level >= stage::LogLevel::Warn) lines.push_back(line);
        });
        resetConfigs();
    }
    void TearDown() override
    {
        // Values read from the hostile file must not reach the next test through a singleton.
        resetConfigs();
        stage::Log::setSink(nullptr);
        stage::FileUtils* files = stage::FileUtils::getInstance();
        files->setDefaultResourceRootPath(savedRoot);
        files->setSearchPaths(savedSearchPaths);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    fs::path dir;
    std::string savedRoot;
    std::vector<std::string> savedSearchPaths;
    std::vector<std::string> lines;
};

TEST_P(HostileDataFile, IsLoggedOnceAndItsDefaultsUsed)
{
    const HostileFile& file = GetParam();
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before check() makes the first load.
    std::ofstream(dir / file.path, std::ios::binary) << file.text();
    // A check may call getInstance several times, and still one line is expected: a refused file
    // must not be read and reported again at each call.
    file.check();
    ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "no log line" : lines.back());
    EXPECT_NE(lines[0].find(file.path), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(file.logged), std::string::npos) << lines[0];
}

// The generator replaces the numeric suffix, so a failure reads as
// IsLoggedOnceAndItsDefaultsUsed/WorldLevelOfTwoBillion.
INSTANTIATE_TEST_SUITE_P(Kinds, HostileDataFile, ::testing::ValuesIn(hostileFiles()),
                         [](const ::testing::TestParamInfo<HostileFile>& param) { return param.param.name; });

// Numbers of a damaged player row reach the game without undefined
// arithmetic: a time past the 64-bit range is held at its end, and a world or
// level past the key's range finds no level record.
TEST(DamagedStoredNumbers, AreHeldInRangeBeforeArithmetic)
{
    // No table is needed: selecting constants yields a row that the parser reads like one of the
    // player table.
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE);
    const struct {
        const char* time;
        int64_t expected;
    } times[] = {{"1e300", std::numeric_limits<int64_t>::max()},
                 {"-1e300", std::numeric_limits<int64_t>::min()},
                 {"12345.75", 12345}};
    for (const auto& t : times) {
        // The columns stand in the order of the player table: world and level come first, and the
        // time is the tenth of twelve.
        SQLite::Statement row(db, std::string("SELECT 2147483647, 2147483647, 5, 3, 0, 0, 0, 0, 0, ") + t.time +
                                      ", 0, 0");
        ASSERT_TRUE(row.executeStep());
        PlayerInfoParser parser;
        auto* player = static_cast<PlayerInfo*>(parser.parse(row));
        ASSERT_NE(player, nullptr);
        // Holds a reference of its own while the getters run, paired with the release at the end
        // of the round.
        player->retain();
        EXPECT_EQ(player->getTimeGameOver(), t.expected) << t.time;
        EXPECT_EQ(WorldConfigInfo::getInstance()->getWorldParam(player->getWorld(), player->getLevel()), nullptr);
        EXPECT_EQ(WorldConfigInfo::getInstance()->getTimeLimitForLevel(player->getWorld(), player->getLevel()), 300);
        player->release();
    }
    // There is no fixture here to clean up, so the test itself drops the configuration it loaded.
    resetConfigs();
}

} // namespace
