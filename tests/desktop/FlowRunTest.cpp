// pocko plays a tiny level through to its complete dialog: the state file
// names the dialog and its buttons, the completion is stored, the host is
// asked for the banner, the interstitial and the analytics; a tap on the
// retry button, found by its box in the state file, plays the level again.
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

class FlowRunWithHost : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pocko_test::makeScratchDir("pocko-flow-", dir)); }
    void TearDown() override { pocko_test::removeScratchDir(dir); }

    // Runs the game on the runway map in a process of its own and returns the state it leaves.
    // Frame numbers in `input` and the count in `frames` are relative to the start of the level:
    // both are moved on by LEVEL_START_FRAMES to make room for the loading.
    rapidjson::Document play(const std::string& input, int frames)
    {
        // The counter gives run0, run1 and so on, each with its own input, state and data
        // directory, so progress stored by one run isn't there for the next.
        const std::string name = "run" + std::to_string(runs++);
        std::ofstream(dir / (name + ".input")) << pocko_test::shiftInput(input, pocko_test::LEVEL_START_FRAMES);
        const std::vector<std::string> args = {POCKO_BIN,
                                               "--headless",
                                               "--data-dir",
                                               (dir / name).string(),
                                               "--map",
                                               (fs::path(POCKO_FIXTURES) / "maps" / "runway.tmx").string(),
                                               "--input",
                                               (dir / (name + ".input")).string(),
                                               "--frames",
                                               std::to_string(frames + pocko_test::LEVEL_START_FRAMES),
                                               "--state",
                                               (dir / (name + ".json")).string()};
        rapidjson::Document state =
            pocko_test::runForState(args, dir / (name + ".json"), (dir / (name + ".err")).string());
        // Replaced by each run, so calls() tells about the latest one only; check it before
        // playing again.
        hostCalls = readFile(dir / name / "host-calls.jsonl");
        return state;
    }

    int calls(const std::string& method) const { return pocko_test::countHostCalls(hostCalls, method); }

    fs::path dir;
    int runs = 0;
    std::string hostCalls;
};

TEST_F(FlowRunWithHost, RunwayEndsInTheCompleteDialogAndItsRetryButtonPlaysAgain)
{
    const std::string run = "5 press right\n";
    // Right stays held to the last frame, and the run has to be long enough for the dialog to be
    // open when the state is written.
    const rapidjson::Document done = play(run, 900);
    ASSERT_TRUE(done.IsObject());
    ASSERT_TRUE(done["dialogs"].IsArray());
    ASSERT_EQ(done["dialogs"].Size(), 1u);
    EXPECT_STREQ(done["dialogs"][0].GetString(), "GameCompleteDialogv2");
    EXPECT_EQ(done["play_state"].GetInt(), 3);
    EXPECT_STREQ(done["level"]["ended"].GetString(), "finished");
    // The coin on the way is in the stored wallet.
    EXPECT_EQ(done["player"]["coin"].GetInt(), done["score"]["coins"].GetInt());
    EXPECT_EQ(done["config"]["max_level"].GetInt(), 1);
    // The score keeps the level's counts; the stored lives are the level's.
    EXPECT_EQ(done["score"]["current_level"].GetInt(), 1);
    EXPECT_EQ(done["score"]["deaths"].GetInt(), 0);
    EXPECT_EQ(done["player"]["life"].GetInt(), done["score"]["life"].GetInt());
    // The counts are exact, so a completion handled twice would show here as 2.
    EXPECT_EQ(calls("showAdmobBanner"), 1);
    EXPECT_EQ(calls("showInterstitialAdWithDelay"), 1);
    EXPECT_NE(hostCalls.find("Unlock Level 2"), std::string::npos) << hostCalls;

    // Negative means not found. A box of [100, 40, 60, 20] gives the tap point 130, 50.
    double x = -1.0, y = -1.0;
    for (const rapidjson::Value& item : done["ui"].GetArray()) {
        if (std::string(item["name"].GetString()) != "gov_btn_retry.png") continue;
        EXPECT_TRUE(item["enabled"].GetBool());
        const auto& rect = item["rect"];
        x = rect[0].GetDouble() + rect[2].GetDouble() / 2.0;
        y = rect[1].GetDouble() + rect[3].GetDouble() / 2.0;
    }
    ASSERT_GE(x, 0.0) << "no retry button reported";

    const std::string tap = "900 touch began 1 " + std::to_string(x) + " " + std::to_string(y) + "\n901 touch ended 1 " +
                            std::to_string(x) + " " + std::to_string(y) + "\n";
    // The second run starts from an empty data directory and plays the whole level again, so the
    // tap lands only if the dialog is open by frame 900, as it was in the first run. Right is
    // released at 880, else the hero would still be driven on after the retry. The 960 frames
    // leave some 59 after the finger lifts for the level to start over.
    const rapidjson::Document again = play(run + "880 release right\n" + tap, 960);
    ASSERT_TRUE(again.IsObject());
    // No dialog, a level that hasn't ended and a hero at a small x together tell a restart from a
    // dialog that merely closed.
    EXPECT_EQ(again["dialogs"].Size(), 0u);
    EXPECT_EQ(again["play_state"].GetInt(), 2);
    EXPECT_TRUE(again["level"]["ended"].IsNull());
    EXPECT_LT(again["hero"]["x"].GetDouble(), 200.0);
}

} // namespace
