// pocko plays a fixture level from a replayed input file: the hero runs
// right, jumps, picks up the coin on its way and reaches the finish, where
// the level stops; the trace follows it frame by frame.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PockoRun.h"

namespace {

namespace fs = std::filesystem;
using pocko_test::readFile;
using pocko_test::readTrace;
using pocko_test::TraceRow;

class WorldStepRun : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pocko_test::makeScratchDir("pocko-world-step-", dir)); }
    void TearDown() override { pocko_test::removeScratchDir(dir); }

    fs::path dir;
};

TEST_F(WorldStepRun, HeroRunsRightJumpsEatsTheCoinAndStopsAtTheFinish)
{
    std::ofstream(dir / "input.txt") << "5 press right\n40 press jump\n70 release jump\n";
    const std::string err = (dir / "stderr.txt").string();
    const std::vector<std::string> args = {POCKO_BIN,
                                           "--headless",
                                           "--no-host",
                                           "--data-dir",
                                           (dir / "data").string(),
                                           "--map",
                                           (fs::path(POCKO_FIXTURES) / "maps" / "runway.tmx").string(),
                                           "--input",
                                           (dir / "input.txt").string(),
                                           "--frames",
                                           "400",
                                           "--state",
                                           (dir / "s.json").string(),
                                           "--trace",
                                           (dir / "t.csv").string()};
    ASSERT_EQ(pocko_test::runProgram(args, environ, "/dev/null", err), 0) << readFile(err);

    const std::vector<TraceRow> trace = readTrace(dir / "t.csv");
    ASSERT_GE(trace.size(), 300u);
    const double ground = trace.front().y;
    // Standing still until the key goes down, then always on to the right
    // until the finish.
    double x = trace.front().x;
    bool rose = false;
    bool fellBack = false;
    double apex = ground;
    for (const TraceRow& row : trace) {
        if (row.frame > 5) {
            EXPECT_GE(row.x, x) << "frame " << row.frame;
        }
        x = std::max(x, row.x);
        apex = std::max(apex, row.y);
        if (row.y > ground + 100.0) rose = true;
        if (rose && row.y == ground) fellBack = true;
    }
    EXPECT_GT(trace.back().x, trace.front().x + 600.0);
    EXPECT_TRUE(rose) << "apex " << apex - ground << " above the ground";
    EXPECT_TRUE(fellBack);
    EXPECT_LT(apex - ground, 140.0);

    rapidjson::Document state;
    state.Parse(readFile(dir / "s.json").c_str());
    ASSERT_TRUE(state.IsObject());
    ASSERT_TRUE(state["level"]["ended"].IsString());
    EXPECT_STREQ(state["level"]["ended"].GetString(), "finished");
    // The finish dance played out before the run's last frame.
    EXPECT_TRUE(state["level"]["stopped"].GetBool());
    EXPECT_EQ(state["score"]["coins"].GetInt(), 1);
    // Once finished the hero stands where the level stopped.
    EXPECT_DOUBLE_EQ(trace.back().x, trace[trace.size() - 50].x);
    // The trace rounds to three decimals.
    EXPECT_NEAR(state["hero"]["x"].GetDouble(), trace.back().x, 1e-3);
    EXPECT_EQ(state["hero"]["status"].GetInt(), trace.back().status);
    EXPECT_STREQ(state["hero"]["facing"].GetString(), "right");
}

} // namespace
