// pocko opens a shipped level through the loading scene into the game scene;
// touch lines on the buttons the state file reports press them like a finger.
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

class GameSceneRun : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pocko_test::makeScratchDir("pocko-game-scene-", dir)); }
    void TearDown() override { pocko_test::removeScratchDir(dir); }

    // Starts level 1 in a process of its own and returns the state it leaves. The input goes in
    // unshifted, so its frame numbers and `frames` count from the start of the program, loading
    // scene included; the test adds LEVEL_TOUCH_FRAMES itself.
    rapidjson::Document play(const std::string& input, int frames)
    {
        const std::string name = "run" + std::to_string(runs++);
        std::ofstream(dir / (name + ".input")) << input;
        const std::vector<std::string> args = {POCKO_BIN,  "--headless", "--no-host", "--data-dir",
                                               (dir / name).string(), "--level", "1", "--input",
                                               (dir / (name + ".input")).string(), "--frames", std::to_string(frames),
                                               "--state",  (dir / (name + ".json")).string()};
        const std::string err = (dir / (name + ".err")).string();
        rapidjson::Document state;
        // EXPECT rather than ASSERT, because gtest's fatal checks return without a value and can't
        // be used in a function that returns a document. The caller therefore has to check
        // IsObject() before it reads members.
        EXPECT_EQ(pocko_test::runProgram(args, environ, "/dev/null", err, 120), 0) << readFile(err);
        state.Parse(readFile(dir / (name + ".json")).c_str());
        EXPECT_TRUE(state.IsObject());
        return state;
    }

    // The centre of the reported item of that name; false when there is none.
    static bool centreOf(const rapidjson::Document& state, const std::string& name, double& x, double& y)
    {
        if (!state.IsObject() || !state["ui"].IsArray()) return false;
        for (const rapidjson::Value& item : state["ui"].GetArray()) {
            if (name != item["name"].GetString()) continue;
            const auto& rect = item["rect"];
            x = rect[0].GetDouble() + rect[2].GetDouble() / 2.0;
            y = rect[1].GetDouble() + rect[3].GetDouble() / 2.0;
            // The first match decides, which is the front-most one as the list runs topmost first.
            // A disabled item also gives false, though x and y are set by then.
            return item["enabled"].GetBool();
        }
        return false;
    }

    fs::path dir;
    int runs = 0;
};

TEST_F(GameSceneRun, TouchesOnTheReportedMoveButtonRunTheHeroAndTheBandsFollow)
{
    const int frames = pocko_test::LEVEL_TOUCH_FRAMES + 150;
    // The run without input is the baseline: it gives the button's place and the x of a hero left
    // alone. The second run has the same length and also starts from an empty data directory, so a
    // difference in x comes from the touch.
    const rapidjson::Document still = play("", frames);
    ASSERT_TRUE(still.IsObject());
    EXPECT_STREQ(still["scene"].GetString(), "GameScene");
    EXPECT_EQ(still["play_state"].GetInt(), 2);
    EXPECT_STREQ(still["music"].GetString(), "sync_assets/sound/World_1.ogg");
    for (const char* key : {"lives", "hearts", "coins", "gems", "ice_creams", "score", "time"})
        EXPECT_TRUE(still["hud"].HasMember(key) && still["hud"][key].IsInt()) << key;
    EXPECT_EQ(still["hud"]["hearts"].GetInt(), still["hero"]["hearts"].GetInt());
    EXPECT_EQ(still["hud"]["ice_creams"].GetInt(), still["score"]["kem"].GetInt());
    EXPECT_EQ(still["hud"]["lives"].GetInt(), still["score"]["life"].GetInt());
    EXPECT_EQ(still["parallax"]["near"].GetDouble(), 0.0);

    double x = 0.0, y = 0.0;
    ASSERT_TRUE(centreOf(still, "btn_move.png", x, y)) << "no right move button reported";
    // The finger goes down at LEVEL_TOUCH_FRAMES + 5 and lifts at + 149, so the button is held for
    // 144 of the 150 added frames.
    const int down = pocko_test::LEVEL_TOUCH_FRAMES + 5;
    const std::string input = std::to_string(down) + " touch began 3 " + std::to_string(x) + " " +
                              std::to_string(y) + "\n" + std::to_string(frames - 1) + " touch ended 3 " +
                              std::to_string(x) + " " + std::to_string(y) + "\n";
    const rapidjson::Document ran = play(input, frames);
    ASSERT_TRUE(ran.IsObject());
    const double run = ran["hero"]["x"].GetDouble() - still["hero"]["x"].GetDouble();
    EXPECT_GT(run, 50.0);
    EXPECT_STREQ(ran["hero"]["facing"].GetString(), "right");
    // The map scrolls once the hero passes the camera's anchor; the bands
    // move against it at a fifth and a tenth.
    const double nearX = ran["parallax"]["near"].GetDouble();
    const double farX = ran["parallax"]["far"].GetDouble();
    // Shows that the map did scroll; with both bands at 0 the ratio below would hold and prove
    // nothing.
    EXPECT_LT(nearX, 0.0);
    // A scroll of 100 puts the near band at -20 and the far one at -10, so near is twice far; the
    // tolerance takes up rounding in the reported numbers.
    EXPECT_NEAR(nearX, 2.0 * farX, 0.01);
}

} // namespace
