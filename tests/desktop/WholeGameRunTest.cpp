// The whole game in one input file: from pocko's very first frame through the
// intro, the splash and the main menu (its first-run notice closed and Play
// tapped, both by touch lines) into level 1, played to its finish. The replay
// is tests/replays/WholeGame.input; its header says how to make it again and
// how many frames it runs.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "PockoRun.h"

namespace {

namespace fs = std::filesystem;
using pocko_test::readFile;

// The frame count the replay's header names ("--frames N"); 0 when none.
int headerFrames(const std::string& script)
{
    const std::string key = "--frames ";
    const std::size_t at = script.find(key);
    return at == std::string::npos ? 0 : std::atoi(script.c_str() + at + key.size());
}

class WholeGameRun : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pocko_test::makeScratchDir("pocko-whole-game-", dir)); }
    void TearDown() override { pocko_test::removeScratchDir(dir); }

    fs::path dir;
};

TEST_F(WholeGameRun, FromTheFirstFrameThroughTheMenuToTheEndOfLevelOne)
{
    const fs::path input = fs::path(POCKO_REPLAYS) / "WholeGame.input";
    const std::string script = readFile(input);
    const int frames = headerFrames(script);
    ASSERT_GT(frames, 0) << "the replay names no frame count: " << input;
    const std::string err = (dir / "stderr.txt").string();
    const std::vector<std::string> args = {POCKO_BIN,      "--headless", "--no-host", "--data-dir",
                                           (dir / "data").string(),     "--input",   input.string(),
                                           "--frames",     std::to_string(frames),     "--state",
                                           (dir / "s.json").string(),   "--trace",   (dir / "t.csv").string()};
    // A sanitizer build is slow over a few thousand frames; a hang still fails.
    ASSERT_EQ(pocko_test::runProgram(args, environ, "/dev/null", err, 600), 0) << readFile(err);

    // The screens in the order the player meets them, each once: the map and
    // its pre-level popup lie between the menu and the level.
    std::vector<std::string> screens;
    std::istringstream trace(readFile(dir / "t.csv"));
    std::string line;
    std::getline(trace, line);
    int firstFrame = 0;
    while (std::getline(trace, line)) {
        std::istringstream fields(line);
        std::string frame, scene;
        std::getline(fields, frame, ',');
        std::getline(fields, scene, ',');
        if (firstFrame == 0) firstFrame = std::stoi(frame);
        // Transitions and the loading scene come between the screens.
        if (scene.rfind("Transition", 0) == 0 || scene == "LoadingScene") continue;
        if (screens.empty() || screens.back() != scene) screens.push_back(scene);
    }
    EXPECT_EQ(firstFrame, 1);
    const std::vector<std::string> expected = {"IntroScene", "SplashScene", "MainScene", "LevelLayer", "GameScene"};
    EXPECT_EQ(screens, expected);

    rapidjson::Document state;
    state.Parse(readFile(dir / "s.json").c_str());
    ASSERT_TRUE(state.IsObject());
    ASSERT_TRUE(state.HasMember("level") && state["level"].IsObject()) << "the run is not in a level";
    EXPECT_EQ(state["level"]["number"].GetInt(), 1);
    ASSERT_TRUE(state["level"]["ended"].IsString()) << "level 1 was still running at the last frame";
    EXPECT_STREQ(state["level"]["ended"].GetString(), "finished");
    ASSERT_TRUE(state["dialogs"].IsArray());
    ASSERT_EQ(state["dialogs"].Size(), 1u);
    EXPECT_STREQ(state["dialogs"][0].GetString(), "GameCompleteDialogv2");
    // The finish is stored, and Play has cleared the first-run mark.
    EXPECT_EQ(state["config"]["max_level"].GetInt(), 1);
}

} // namespace
