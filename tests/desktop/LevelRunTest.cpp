// pocko --map and --level run headless on fixture maps, read back through
// the state file.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "PockoRun.h"

namespace {

namespace fs = std::filesystem;
using pocko_test::readFile;

class LevelRun : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pocko_test::makeScratchDir("pocko-level-run-", dir)); }
    void TearDown() override { pocko_test::removeScratchDir(dir); }

    // pocko --headless --no-host --data-dir <dir>/data ARGS; the exit code,
    // standard error in `err`.
    int run(std::vector<std::string> args)
    {
        std::vector<std::string> full = {POCKO_BIN, "--headless", "--no-host", "--data-dir", (dir / "data").string()};
        full.insert(full.end(), args.begin(), args.end());
        const std::string errPath = (dir / "stderr.txt").string();
        const int code = pocko_test::runProgram(full, environ, "/dev/null", errPath);
        if (code != -1) err = readFile(errPath);
        return code;
    }

    rapidjson::Document state()
    {
        rapidjson::Document doc;
        doc.Parse(readFile(dir / "s.json").c_str());
        EXPECT_TRUE(doc.IsObject());
        return doc;
    }

    static std::string fixture(const std::string& name) { return (fs::path(POCKO_FIXTURES) / "maps" / name).string(); }

    fs::path dir;
    std::string err;
};

TEST_F(LevelRun, MapFileIsShownAsTheLevelAndReported)
{
    // The loading scene and its fade come first.
    ASSERT_EQ(run({"--map", fixture("small.tmx"), "--level", "12", "--frames",
                   std::to_string(pocko_test::LEVEL_TOUCH_FRAMES + 5), "--state", (dir / "s.json").string()}),
              0)
        << err;
    rapidjson::Document s = state();
    ASSERT_TRUE(s.IsObject());
    EXPECT_STREQ(s["scene"].GetString(), "GameScene");
    const rapidjson::Value& level = s["level"];
    ASSERT_TRUE(level.IsObject());
    EXPECT_EQ(level["number"].GetInt(), 12);
    EXPECT_EQ(level["world"].GetInt(), 2);
    EXPECT_EQ(level["columns"].GetInt(), 30);
    EXPECT_EQ(level["rows"].GetInt(), 14);
    EXPECT_DOUBLE_EQ(level["map_width"].GetDouble(), 960.0);
    EXPECT_DOUBLE_EQ(level["map_height"].GetDouble(), 448.0);
    EXPECT_DOUBLE_EQ(level["start"][0].GetDouble(), 80.0);
    EXPECT_DOUBLE_EQ(level["start"][1].GetDouble(), 48.0);
    EXPECT_DOUBLE_EQ(level["complete"][0].GetDouble(), 912.0);
    EXPECT_EQ(level["water_areas"].GetInt(), 1);
    // The 640 x 360 screen at the map's left edge, one cell of margin.
    const rapidjson::Value& window = level["window"];
    ASSERT_EQ(window.Size(), 4u);
    EXPECT_EQ(window[0].GetInt(), 0);
    EXPECT_EQ(window[1].GetInt(), 20);
    EXPECT_EQ(window[2].GetInt(), 11);
    EXPECT_EQ(window[3].GetInt(), 0);
    // Cells right of the window have not been built: their records wait.
    const rapidjson::Value& pending = level["pending"];
    ASSERT_TRUE(pending.HasMember("3"));
    EXPECT_GE(pending["3"].GetInt(), 11);
    ASSERT_TRUE(pending.HasMember("19"));
    EXPECT_GE(pending["19"].GetInt(), 3);
    EXPECT_TRUE(level["live"].IsObject());
    EXPECT_TRUE(s["score"].IsObject());
    EXPECT_TRUE(s["score"].HasMember("total_score"));
    EXPECT_TRUE(s.HasMember("hero"));
    EXPECT_DOUBLE_EQ(s["content_scale"].GetDouble(), 2.0);
}

TEST_F(LevelRun, RefusedMapEndsTheRunBeforeStartUp)
{
    EXPECT_EQ(run({"--map", fixture("refused.tmx"), "--frames", "5"}), 2);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("refused.tmx"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "data"));
}

} // namespace

namespace {

// The first start builds the player's database and reports the stored
// wallet and settings; the second start finds it and keeps it.
TEST_F(LevelRun, FirstStartCreatesTheDatabaseAndTheStateReportsTheWallet)
{
    ASSERT_EQ(run({"--frames", "2", "--state", (dir / "s.json").string()}), 0) << err;
    EXPECT_TRUE(fs::exists(dir / "data" / "gamedb"));
    rapidjson::Document s = state();
    ASSERT_TRUE(s.IsObject());
    ASSERT_TRUE(s.HasMember("player") && s["player"].IsObject());
    for (const char* key : {"world", "level", "hp", "life", "ice_cream", "coin", "gem", "magnet", "x2score"})
        EXPECT_TRUE(s["player"].HasMember(key) && s["player"][key].IsInt()) << key;
    ASSERT_TRUE(s.HasMember("config") && s["config"].IsObject());
    for (const char* key : {"max_level", "on_music", "on_sound", "is_first"})
        EXPECT_TRUE(s["config"].HasMember(key)) << key;
    const int lives = s["player"]["life"].GetInt();

    ASSERT_EQ(run({"--frames", "2", "--verbose", "--state", (dir / "s.json").string()}), 0) << err;
    EXPECT_NE(readFile(dir / "data" / "pocko.log").find("DB exist"), std::string::npos);
    rapidjson::Document again = state();
    ASSERT_TRUE(again.IsObject());
    EXPECT_EQ(again["player"]["life"].GetInt(), lives);
}

// A key pressed in the level's very first frame (before the level scene has
// entered) is held there: the hero runs.
TEST_F(LevelRun, AKeyPressedInTheFirstFrameIsHeldInTheLevel)
{
    // Pressed while the loading scene still shows: the level hears it held.
    std::ofstream(dir / "run.input") << "1 press right\n";
    const int frames = 40 + pocko_test::LEVEL_START_FRAMES;
    ASSERT_EQ(run({"--level", "1", "--frames", std::to_string(frames), "--input", (dir / "run.input").string(), "--trace",
                   (dir / "t.csv").string()}),
              0)
        << err;
    std::istringstream trace(readFile(dir / "t.csv"));
    std::string line;
    std::vector<double> xs;
    std::getline(trace, line);
    while (std::getline(trace, line)) {
        std::istringstream fields(line);
        std::string frame, scene, x;
        std::getline(fields, frame, ',');
        std::getline(fields, scene, ',');
        std::getline(fields, x, ',');
        if (!x.empty()) xs.push_back(std::stod(x));
    }
    ASSERT_GE(xs.size(), 30u);
    EXPECT_GT(xs.back(), xs.front() + 30) << "the hero did not run";
}

} // namespace
