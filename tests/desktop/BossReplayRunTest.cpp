// pocko replays a recorded win of each world's boss level: the hero reaches
// the arena, dodges the boss's charges, hurts it while it rests after them,
// kills it and walks into the finish that its death opened. The state file
// and the trace tell whether that happened; the replays live in
// tests/replays.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "PockoRun.h"

namespace {

namespace fs = std::filesystem;
using pocko_test::readFile;
using pocko_test::readTrace;
using pocko_test::TraceRow;

struct BossReplay {
    const char* name;
    int level;
    // Frames to run: the finish is reached shortly before the last one.
    int frames;
};

void PrintTo(const BossReplay& replay, std::ostream* out)
{
    *out << replay.name;
}

const std::vector<BossReplay>& bossReplays()
{
    static const std::vector<BossReplay> replays = {
        {"Level10", 10, 2110},
        {"Level20", 20, 3220},
    };
    return replays;
}

class BossReplayRun : public ::testing::TestWithParam<BossReplay> {
protected:
    void SetUp() override { ASSERT_TRUE(pocko_test::makeScratchDir("pocko-boss-replay-", dir)); }
    void TearDown() override { pocko_test::removeScratchDir(dir); }

    fs::path dir;
};

TEST_P(BossReplayRun, BossDiesAndTheHeroReachesTheFinishAlive)
{
    const BossReplay& replay = GetParam();
    const fs::path input = fs::path(POCKO_REPLAYS) / (std::string(replay.name) + ".input");
    ASSERT_TRUE(fs::is_regular_file(input)) << input;
    // The replay counts the level's own frames; the loading scene comes first.
    const fs::path shifted = dir / "run.input";
    std::ofstream(shifted) << pocko_test::shiftInput(readFile(input), pocko_test::LEVEL_START_FRAMES);
    const std::string err = (dir / "stderr.txt").string();
    const std::vector<std::string> args = {POCKO_BIN,
                                           "--headless",
                                           "--no-host",
                                           "--data-dir",
                                           (dir / "data").string(),
                                           "--level",
                                           std::to_string(replay.level),
                                           "--input",
                                           shifted.string(),
                                           "--frames",
                                           std::to_string(replay.frames + pocko_test::LEVEL_START_FRAMES),
                                           "--state",
                                           (dir / "s.json").string(),
                                           "--trace",
                                           (dir / "t.csv").string()};
    // A slow sanitizer build takes a while over two thousand frames; a run
    // that hangs still fails.
    ASSERT_EQ(pocko_test::runProgram(args, environ, "/dev/null", err, 600), 0) << readFile(err);

    rapidjson::Document state;
    state.Parse(readFile(dir / "s.json").c_str());
    ASSERT_TRUE(state.IsObject());
    ASSERT_TRUE(state.HasMember("level") && state["level"].IsObject()) << "the run left the level";
    const rapidjson::Value& level = state["level"];
    EXPECT_EQ(level["number"].GetInt(), replay.level);
    EXPECT_TRUE(level["boss_died"].GetBool());
    // The boss is gone, or still playing its death.
    const rapidjson::Value& boss = level["boss"];
    if (!boss.IsNull()) {
        EXPECT_EQ(boss["hp"].GetInt(), 0);
        EXPECT_STREQ(boss["state"].GetString(), "dying");
    }
    ASSERT_TRUE(state["hero"].IsObject());
    EXPECT_GT(state["hero"]["hearts"].GetInt(), 0);
    // The level has ended, and not by the hero's death (what follows a
    // finish may change; a death is never a win).
    ASSERT_TRUE(level["ended"].IsString()) << "the level was still running at the last frame";
    EXPECT_STRNE(level["ended"].GetString(), "died");

    // The hero stood in the finish cell: within a cell of its centre, on its
    // floor.
    const double finishX = level["complete"][0].GetDouble();
    const double finishFloor = level["complete"][1].GetDouble() - 16.0;
    const std::vector<TraceRow> trace = readTrace(dir / "t.csv");
    ASSERT_FALSE(trace.empty());
    bool reached = false;
    for (const TraceRow& row : trace) {
        if (std::fabs(row.x - finishX) <= 32.0 && std::fabs(row.y - finishFloor) < 1.0) {
            reached = true;
            break;
        }
    }
    EXPECT_TRUE(reached) << "the hero ended at (" << trace.back().x << ", " << trace.back().y << "), the finish is at "
                         << finishX;
}

INSTANTIATE_TEST_SUITE_P(Levels, BossReplayRun, ::testing::ValuesIn(bossReplays()),
                         [](const ::testing::TestParamInfo<BossReplay>& param) { return param.param.name; });

} // namespace
