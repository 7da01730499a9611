// pocko replays the fire button on a fixture level: each press throws one
// ice cream and spends one from the wallet in play; the shots fly off and
// leave nothing behind in the level.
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

class ShotRun : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pocko_test::makeScratchDir("pocko-shot-", dir)); }
    void TearDown() override { pocko_test::removeScratchDir(dir); }

    // The state file of a run of the runway fixture with this input.
    rapidjson::Document play(const std::string& name, const std::string& input)
    {
        const fs::path run = dir / name;
        fs::create_directories(run);
        std::ofstream(run / "input.txt") << pocko_test::shiftInput(input, pocko_test::LEVEL_START_FRAMES);
        const std::string err = (run / "stderr.txt").string();
        const std::vector<std::string> args = {POCKO_BIN,
                                               "--headless",
                                               "--no-host",
                                               "--data-dir",
                                               (run / "data").string(),
                                               "--map",
                                               (fs::path(POCKO_FIXTURES) / "maps" / "runway.tmx").string(),
                                               "--input",
                                               (run / "input.txt").string(),
                                               "--frames",
                                               std::to_string(150 + pocko_test::LEVEL_START_FRAMES),
                                               "--state",
                                               (run / "s.json").string()};
        rapidjson::Document state;
        if (pocko_test::runProgram(args, environ, "/dev/null", err) != 0) {
            ADD_FAILURE() << readFile(err);
            return state;
        }
        state.Parse(readFile(run / "s.json").c_str());
        return state;
    }

    fs::path dir;
};

TEST_F(ShotRun, EachFirePressSpendsOneIceCreamAndTheShotsFlyAway)
{
    const rapidjson::Document still = play("still", "");
    const rapidjson::Document fired = play("fired", "10 press fire\n12 release fire\n30 press fire\n32 release fire\n");
    ASSERT_TRUE(still.IsObject());
    ASSERT_TRUE(fired.IsObject());
    const int kem = still["score"]["kem"].GetInt();
    ASSERT_GE(kem, 2) << "the wallet in play needs two ice creams";
    EXPECT_EQ(fired["score"]["kem"].GetInt(), kem - 2);
    // 120 frames later both shots have left the screen and the level.
    EXPECT_FALSE(fired["level"]["live"].HasMember("44"));
    EXPECT_EQ(fired["score"]["kills"].GetInt(), 0);
}

} // namespace
