// pocko plays levels with interactive blocks from replayed input and reports
// them in its state file: question blocks open under the hero's head, weak
// rocks crumble behind it, the checkpoint it passes is kept, and the counts
// by kind follow.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PockoRun.h"

namespace {

namespace fs = std::filesystem;
using pocko_test::readFile;

// Kind 5 is a weak rock, 6 a question block.
constexpr const char* WEAK_ROCK = "5";
constexpr const char* QUESTION_BLOCK = "6";

class TerrainRun : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pocko_test::makeScratchDir("pocko-terrain-", dir)); }
    void TearDown() override { pocko_test::removeScratchDir(dir); }

    // Plays `frames` frames of the level (a map file, or a shipped level
    // number) with the input and returns the state file.
    rapidjson::Document play(const std::vector<std::string>& level, const std::string& input, int frames)
    {
        const std::string name = "run" + std::to_string(runs++);
        std::ofstream(dir / (name + ".input")) << pocko_test::shiftInput(input, pocko_test::LEVEL_START_FRAMES);
        std::vector<std::string> args = {POCKO_BIN, "--headless", "--no-host", "--data-dir", (dir / name).string()};
        args.insert(args.end(), level.begin(), level.end());
        for (const std::string& arg : {std::string("--input"), (dir / (name + ".input")).string(),
                                       std::string("--frames"), std::to_string(frames + pocko_test::LEVEL_START_FRAMES), std::string("--state"),
                                       (dir / (name + ".json")).string()})
            args.push_back(arg);
        const std::string err = (dir / (name + ".err")).string();
        rapidjson::Document state;
        EXPECT_EQ(pocko_test::runProgram(args, environ, "/dev/null", err), 0) << readFile(err);
        state.Parse(readFile(dir / (name + ".json")).c_str());
        EXPECT_TRUE(state.IsObject());
        return state;
    }

    // Objects of a kind on the map, live or waiting in their cells.
    static int total(const rapidjson::Document& state, const char* kind)
    {
        int count = 0;
        for (const char* section : {"live", "pending"}) {
            const rapidjson::Value& counts = state["level"][section];
            if (counts.HasMember(kind)) count += counts[kind].GetInt();
        }
        return count;
    }

    fs::path dir;
    int runs = 0;
};

TEST_F(TerrainRun, CourseOpensABlockKeepsTheCheckpointAndCrumblesTheBridgeBehindTheHero)
{
    const std::vector<std::string> course = {"--map",
                                             (fs::path(POCKO_FIXTURES) / "maps" / "terrain_course.tmx").string()};
    // Running right all the way, with one hop under the row of question
    // blocks.
    const std::string input = "5 press right\n85 press jump\n88 release jump\n";

    const rapidjson::Document before = play(course, input, 60);
    ASSERT_TRUE(before.IsObject());
    EXPECT_EQ(total(before, WEAK_ROCK), 4);
    EXPECT_EQ(total(before, QUESTION_BLOCK), 3);
    EXPECT_TRUE(before["level"]["checkpoint"].IsNull());

    const rapidjson::Document after = play(course, input, 500);
    ASSERT_TRUE(after.IsObject());
    const rapidjson::Value& level = after["level"];
    ASSERT_TRUE(level["ended"].IsString());
    EXPECT_STREQ(level["ended"].GetString(), "finished");
    // One block opened: its three coins, and a point for the block.
    EXPECT_EQ(after["score"]["coins"].GetInt(), 3);
    EXPECT_EQ(after["score"]["score"].GetInt(), 3 * 2 + 1);
    EXPECT_EQ(total(after, QUESTION_BLOCK), 2);
    // Every rock of the bridge crumbled after the hero had crossed it.
    EXPECT_EQ(total(after, WEAK_ROCK), 0);
    ASSERT_TRUE(level["checkpoint"].IsArray());
    EXPECT_EQ(level["checkpoint"][0].GetInt(), 1);
    EXPECT_EQ(level["checkpoint"][1].GetInt(), 14);
}

TEST_F(TerrainRun, ShippedLevelSevenBridgeCrumblesUnderTheHeroWhoCrossesIt)
{
    // Run right, close the tutorial card met on the way with the back key
    // (play stands still the 39 frames it is up), hop onto the pillar
    // between the two gaps, then onto the bridge of weak rocks and down on
    // the far side.
    const std::string input = "5 press right\n81 press back\n81 release back\n303 press jump\n333 release jump\n"
                              "379 press jump\n409 release jump\n";
    const rapidjson::Document before = play({"--level", "7"}, input, 369);
    const rapidjson::Document after = play({"--level", "7"}, input, 739);
    ASSERT_TRUE(before.IsObject());
    ASSERT_TRUE(after.IsObject());
    EXPECT_EQ(before["level"]["number"].GetInt(), 7);
    EXPECT_TRUE(before["level"]["ended"].IsNull());
    EXPECT_TRUE(after["level"]["ended"].IsNull());
    // The hero has crossed and walks on the ground beyond the bridge.
    EXPECT_GT(after["hero"]["x"].GetDouble(), 44 * 32.0);
    EXPECT_DOUBLE_EQ(after["hero"]["y"].GetDouble(), 96.0);
    // The rocks it landed on are gone for good; the others wait.
    EXPECT_EQ(total(before, WEAK_ROCK), 11);
    EXPECT_LT(total(after, WEAK_ROCK), total(before, WEAK_ROCK));
    EXPECT_GE(total(after, WEAK_ROCK), 7);
}

} // namespace
