// Runs the real pocko binary headless and reads what it leaves behind.
#include <SDL.h>
#include <SDL_image.h>
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "PockoRun.h"
#include "desktop/DemoScene.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using pocko_test::readFile;

// exitCode follows runProgram: -1 when the binary could not be started, 128 plus the signal number
// when a signal ended it. A run killed at the time limit gives 128 + 9 = 137, so neither a hang
// nor a crash can pass for the 0 or 2 the tests expect.
struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// A newline at the end of the file adds no empty last line. A file that cannot be opened gives an
// empty list, so callers check the size before they index.
std::vector<std::string> readLines(const fs::path& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Far longer than any of these runs takes, even under the sanitizers: a run
// that waits on a pipe or reads a device forever fails instead of hanging.
constexpr int RUN_TIMEOUT_SECONDS = 300;

// gtest builds a new fixture for each test, so tests never see each other's files, while several
// runs inside one test share the scratch and data directories. If SetUp fails, the test body is
// skipped but TearDown still runs; removeScratchDir returns at once on the empty path.
class PockoContract : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pocko_test::makeScratchDir("pocko-contract-", _dir)); }
    void TearDown() override { pocko_test::removeScratchDir(_dir); }

    fs::path path(const std::string& name) const { return _dir / name; }
    // Only a name: the fixture does not create this directory, so a test can tell from its
    // existence whether the binary got as far as making it.
    fs::path dataDir() const { return _dir / "data"; }

    // pocko --headless --data-dir <tmp>/data ARGS, with its output captured.
    RunResult run(const std::vector<std::string>& args, bool headless = true)
    {
        std::vector<std::string> full = {POCKO_BIN};
        if (headless) full.push_back("--headless");
        full.push_back("--data-dir");
        full.push_back(dataDir().string());
        full.insert(full.end(), args.begin(), args.end());

        const std::string outPath = path("stdout.txt").string();
        const std::string errPath = path("stderr.txt").string();
        RunResult result;
        // Both output files are truncated when the binary is spawned, so they hold the latest run
        // only. On -1 nothing new was started and they may be left from an earlier run, which is
        // why they are not read then.
        result.exitCode = pocko_test::runProgram(full, environ, outPath, errPath, RUN_TIMEOUT_SECONDS);
        if (result.exitCode == -1) return result;
        result.out = readFile(outPath);
        result.err = readFile(errPath);
        return result;
    }

    // A missing file reads as empty text, which is a parse error and fails the test. The checks
    // are EXPECT because gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns one. Parse copies the strings into the document, so it outlives
    // `text`.
    rapidjson::Document readState(const fs::path& file)
    {
        rapidjson::Document state;
        std::string text = readFile(file);
        state.Parse(text.c_str());
        EXPECT_FALSE(state.HasParseError()) << file << ": " << text;
        EXPECT_TRUE(state.IsObject()) << file;
        return state;
    }

    fs::path _dir;
};

// Size of a PNG and how many distinct colours it holds (capped).
struct PngSummary {
    int width = 0;
    int height = 0;
    std::size_t colours = 0;
};

// A picture that cannot be loaded or converted leaves the summary all zeros, which fails the size
// checks of the callers.
PngSummary summarisePng(const fs::path& file)
{
    PngSummary summary;
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded) return summary;
    // One fixed format of four bytes a pixel lets the loop below read any PNG the same way,
    // palette or no alpha included.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return summary;
    summary.width = rgba->w;
    summary.height = rgba->h;
    std::set<uint32_t> colours;
    // The cap is tested between rows only, so a single wide row can take the count past 64.
    // Callers should compare against a small lower bound, not expect an exact number.
    for (int y = 0; y < rgba->h && colours.size() < 64; ++y) {
        // Rows are stepped by pitch, the byte length of a row in memory, which may be more than
        // width * 4.
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            uint32_t value = 0;
            // Copying the bytes avoids an unaligned or aliasing read; only whether two values
            // differ matters, not their byte order.
            std::memcpy(&value, row + x * 4, 4);
            colours.insert(value);
        }
    }
    summary.colours = colours.size();
    SDL_FreeSurface(rgba);
    return summary;
}

} // namespace

TEST_F(PockoContract, RefusedCommandLineExitsTwoAndWritesNothing)
{
    // `message` is a part of the text expected on standard error: enough to show which argument,
    // or which line of an input file, was refused.
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--no-such-option"}, "--no-such-option"},
        {{"--frames", "x"}, "--frames"},
        {{"--window", "12"}, "--window"},
        {{"--level", "51"}, "--level"},
        {{"--map", "missing.tmx"}, "--map"},
        {{"--input", POCKO_FIXTURES "/pocko/bad_line3.input"}, "line 3"},
        {{"--input", "no-such-input.txt"}, "no-such-input.txt"},
        // Files that are not files: nothing waits on them or reads them forever.
        {{"--input", "/dev/zero"}, "names a device"},
        {{"--input", path("folder").string()}, "names a directory"},
        {{"--input", path("pipe").string()}, "names a pipe"},
        {{"--host-config", path("pipe").string()}, "names a pipe"},
        {{"--host-config", path("folder").string()}, "names a directory"},
        {{"--map", path("folder").string()}, "names a directory"},
        {{"--map", path("pipe").string()}, "names a pipe"},
    };
    // The folder and the pipe sit beside the data directory, not in it, so making them does not
    // disturb the check that it never appears. The table above only needed their names.
    fs::create_directory(path("folder"));
    // Nobody opens this pipe for writing, so a plain blocking open for reading would wait until
    // the run is killed and the exit code would be 137 instead of 2.
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // The outputs are requested in every case, so their absence afterwards means something.
        // For `--level 51` the list starts as `--level 51 --frames 3 --state ...`, and rotating by
        // c.args.size() = 2 moves that pair behind the trace path.
        args.insert(args.end(), {"--frames", "3", "--state", path("s.json").string(), "--trace",
                                 path("t.csv").string()});
        // The refused option comes last so a later valid --frames cannot hide it.
        std::rotate(args.begin(), args.begin() + static_cast<long>(c.args.size()), args.end());
        RunResult r = run(args);
        EXPECT_EQ(r.exitCode, 2) << c.args.front();
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dataDir())) << c.args.front();
        EXPECT_FALSE(fs::exists(path("s.json"))) << c.args.front();
        EXPECT_FALSE(fs::exists(path("t.csv"))) << c.args.front();
    }
}

TEST_F(PockoContract, DefaultHostSettingsThatAreNoFileAreLoggedAndPassedOver)
{
    // The settings file the host reads by default is a pipe with no writer.
    fs::create_directories(dataDir());
    ASSERT_EQ(mkfifo((dataDir() / "host.json").c_str(), 0600), 0);
    // The same kind of pipe is refused with exit code 2 when named by --host-config in the test
    // above; as the default settings file it must not stop the run.
    RunResult r = run({"--frames", "3", "--state", path("s.json").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string log = readFile(dataDir() / "pocko.log");
    EXPECT_NE(log.find("host.json' names a pipe, not a regular file; using the defaults"), std::string::npos) << log;
    EXPECT_NE(log.find("ended after 3 frames"), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(path("s.json")));
}

TEST_F(PockoContract, HelpPrintsUsageAndStartsNothing)
{
    RunResult r = run({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("--screenshot-at"), std::string::npos);
    EXPECT_FALSE(fs::exists(dataDir()));
}

TEST_F(PockoContract, StateNamesTheLastFrameAndTheScene)
{
    RunResult r = run({"--frames", "5", "--state", path("s.json").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    rapidjson::Document state = readState(path("s.json"));
    // The member and its type are asserted first, since rapidjson's own assertions would otherwise
    // end the whole test program on a missing key.
    ASSERT_TRUE(state.HasMember("frame") && state["frame"].IsUint64());
    EXPECT_EQ(state["frame"].GetUint64(), 5u);
    ASSERT_TRUE(state.HasMember("scene") && state["scene"].IsString());
    // With no --scene the game starts at its intro.
    EXPECT_STREQ(state["scene"].GetString(), "IntroScene");
    // Start-up made the data directory and logged into it.
    EXPECT_TRUE(fs::is_regular_file(dataDir() / "pocko.log"));
}

TEST_F(PockoContract, ScreenshotsHoldTheDrawnFrames)
{
    // --screenshot-at takes frame:path and may be repeated. The request for frame 9 lies beyond
    // the 4 frames of the run, and that is no error: the exit code is still 0 and the file is just
    // not written.
    RunResult r = run({"--frames", "4", "--screenshot", path("last.png").string(), "--screenshot-at",
                       "3:" + path("a.png").string(), "--screenshot-at", "9:" + path("never.png").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* name : {"last.png", "a.png"}) {
        PngSummary png = summarisePng(path(name));
        EXPECT_EQ(png.width, 1280) << name;
        EXPECT_EQ(png.height, 720) << name;
        EXPECT_GT(png.colours, 8u) << name << " looks blank";
    }
    // Frame 9 never ran.
    EXPECT_FALSE(fs::exists(path("never.png")));

    // Without --window the pictures above are 1280 x 720; here the option sets the picture's size.
    RunResult small = run({"--frames", "1", "--window", "320x200", "--screenshot", path("small.png").string()});
    ASSERT_EQ(small.exitCode, 0) << small.err;
    PngSummary png = summarisePng(path("small.png"));
    EXPECT_EQ(png.width, 320);
    EXPECT_EQ(png.height, 200);
}

TEST_F(PockoContract, TraceHasAHeaderAndOneLineAFrame)
{
    RunResult r = run({"--frames", "6", "--trace", path("t.csv").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> lines = readLines(path("t.csv"));
    // Six frames and the header make 7 lines, so the index of a line is also its frame number:
    // lines[3] is `3,IntroScene,,,,,`, with the five hero and map fields empty.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "frame,scene,x,y,status,map_x,map_y");
    for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i], std::to_string(i) + ",IntroScene,,,,,");
}

TEST_F(PockoContract, RecordedRunReplaysToTheSameFiles)
{
    RunResult first = run({"--scene", "demo", "--frames", "40", "--input", POCKO_FIXTURES "/pocko/walk_and_tap.input", "--record",
                           path("rec.txt").string(), "--state", path("s1.json").string(), "--trace",
                           path("t1.csv").string()});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // The recording of the first run is the input of the second, with the same scene and frame
    // count; outputs get new names so that both sets are there to compare.
    RunResult replay = run({"--scene", "demo", "--frames", "40", "--input", path("rec.txt").string(), "--state",
                            path("s2.json").string(), "--trace", path("t2.csv").string()});
    ASSERT_EQ(replay.exitCode, 0) << replay.err;

    // Every replayed line went into the recording.
    std::vector<std::string> recorded;
    for (const std::string& line : readLines(path("rec.txt"))) {
        if (!line.empty() && line[0] != '#') recorded.push_back(line);
    }
    EXPECT_EQ(recorded.size(), 7u);
    EXPECT_EQ(readFile(path("s1.json")), readFile(path("s2.json")));
    EXPECT_EQ(readFile(path("t1.csv")), readFile(path("t2.csv")));

    // The input reached the scene: the tap landed on the button.
    rapidjson::Document state = readState(path("s1.json"));
    ASSERT_TRUE(state.HasMember("demo") && state["demo"].IsObject());
    EXPECT_EQ(state["demo"]["taps"].GetInt(), 1);
}

TEST_F(PockoContract, SameSeedAndInputGiveIdenticalFiles)
{
    for (const char* run_ : {"1", "2"}) {
        std::string n = run_;
        RunResult r = run({"--scene", "demo", "--frames", "30", "--seed", "7", "--input", POCKO_FIXTURES "/pocko/walk_and_tap.input",
                           "--state", path("s" + n + ".json").string(), "--trace", path("t" + n + ".csv").string(),
                           "--screenshot", path("p" + n + ".png").string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    EXPECT_EQ(readFile(path("s1.json")), readFile(path("s2.json")));
    EXPECT_EQ(readFile(path("t1.csv")), readFile(path("t2.csv")));
    // readFile gives empty text for a missing file, so two missing pictures would compare equal;
    // the check for emptiness rules that out.
    std::string picture = readFile(path("p1.png"));
    EXPECT_FALSE(picture.empty());
    EXPECT_EQ(picture, readFile(path("p2.png")));
}

TEST_F(PockoContract, BackgroundPausesTheFramesUntilForeground)
{
    auto heroX = [&](const std::string& script, const std::string& name) {
        // The temporary stream is closed at the end of this statement, so the whole script is on
        // disk before the binary opens it.
        std::ofstream(path(name + ".input")) << script;
        RunResult r = run({"--scene", "demo", "--frames", "30", "--input", path(name + ".input").string(), "--state",
                           path(name + ".json").string()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        rapidjson::Document state = readState(path(name + ".json"));
        return state["demo"]["hero"]["x"].GetDouble();
    };
    double walked = heroX("2 press right\n", "plain");
    // Paused frames still count towards --frames 30: both runs end at the same frame number, and
    // the walk is shorter only by the frames spent in the background.
    double paused = heroX("2 press right\n10 background\n20 foreground\n", "paused");
    // Frames 10 to 19 ran no updates: ten steps of the walk are missing.
    EXPECT_DOUBLE_EQ(walked - paused, 10 * pocko::DemoLayer::HERO_WALK_PT_PER_FRAME);
}
