#include "desktop/Options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using pocko::Options;

namespace {

bool parseArgs(const std::vector<std::string>& args, Options& out, std::string& error)
{
    std::vector<const char*> argv = {"pocko"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    return Options::parse(static_cast<int>(argv.size()), argv.data(), out, error);
}

} // namespace

TEST(PockoOptions, DefaultsDescribeTheHeadlessFrame)
{
    Options o;
    std::string error;
    ASSERT_TRUE(parseArgs({}, o, error)) << error;
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.frames, 0u);
    EXPECT_EQ(o.windowWidth, 1280);
    EXPECT_EQ(o.windowHeight, 720);
    EXPECT_EQ(o.dpi, 160);
    EXPECT_EQ(o.seed, 1u);
    EXPECT_TRUE(o.dataDir.empty());
    EXPECT_TRUE(o.screenshotsAt.empty());
}

TEST(PockoOptions, EveryOptionIsStored)
{
    Options o;
    std::string error;
    ASSERT_TRUE(parseArgs({"--headless", "--frames", "90", "--level=50", "--map", POCKO_FIXTURES "/pocko/one.input",
                           "--input", "in.txt", "--record", "rec.txt", "--screenshot", "last.png",
                           "--screenshot-at", "3:a.png", "--screenshot-at=7:dir/b:c.png", "--state", "s.json",
                           "--trace", "t.csv", "--host-config", "host.json", "--data-dir", "data", "--assets", "pack",
                           "--seed", "4294967295", "--server", "http://127.0.0.1:8080/api", "--window", "800X600",
                           "--dpi", "320", "--fullscreen", "--no-host", "--log", "l.log", "--verbose"},
                          o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 90u);
    EXPECT_EQ(o.level, 50);
    EXPECT_EQ(o.inputFile, "in.txt");
    EXPECT_EQ(o.recordFile, "rec.txt");
    EXPECT_EQ(o.screenshotFile, "last.png");
    ASSERT_EQ(o.screenshotsAt.size(), 2u);
    EXPECT_EQ(o.screenshotsAt[0].frame, 3u);
    EXPECT_EQ(o.screenshotsAt[0].path, "a.png");
    EXPECT_EQ(o.screenshotsAt[1].frame, 7u);
    EXPECT_EQ(o.screenshotsAt[1].path, "dir/b:c.png");
    EXPECT_EQ(o.stateFile, "s.json");
    EXPECT_EQ(o.traceFile, "t.csv");
    EXPECT_EQ(o.hostConfigFile, "host.json");
    EXPECT_EQ(o.dataDir, "data");
    EXPECT_EQ(o.assetsDir, "pack");
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_EQ(o.serverUrl, "http://127.0.0.1:8080/api");
    EXPECT_EQ(o.windowWidth, 800);
    EXPECT_EQ(o.windowHeight, 600);
    EXPECT_EQ(o.dpi, 320);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_TRUE(o.noHost);
    EXPECT_EQ(o.logFile, "l.log");
    EXPECT_TRUE(o.verbose);
}

TEST(PockoOptions, RefusedCommandLinesNameTheOption)
{
    struct Case {
        std::vector<std::string> args;
        std::string named;
    };
    const std::vector<Case> cases = {
        {{"--bogus"}, "--bogus"},
        {{"stray"}, "stray"},
        {{"--frames", "x"}, "--frames"},
        {{"--frames", "0"}, "--frames"},
        {{"--frames", "-3"}, "--frames"},
        {{"--frames"}, "--frames"},
        {{"--headless=1"}, "--headless"},
        {{"--level", "0"}, "--level"},
        {{"--level", "51"}, "--level"},
        {{"--map", "no/such/map.tmx"}, "--map"},
        {{"--window", "12"}, "--window"},
        {{"--window", "0x10"}, "--window"},
        {{"--window", "10x"}, "--window"},
        {{"--dpi", "abc"}, "--dpi"},
        {{"--seed", "4294967296"}, "--seed"},
        {{"--screenshot-at", "a.png"}, "--screenshot-at"},
        {{"--screenshot-at", "0:a.png"}, "--screenshot-at"},
        {{"--screenshot-at", "4:"}, "--screenshot-at"},
        {{"--server", "ftp://x"}, "--server"},
        {{"--state", ""}, "--state"},
    };
    for (const Case& c : cases) {
        Options o;
        std::string error;
        EXPECT_FALSE(parseArgs(c.args, o, error)) << c.args.front();
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
}

TEST(PockoOptions, HelpIsRecognised)
{
    Options o;
    std::string error;
    ASSERT_TRUE(parseArgs({"--help"}, o, error));
    EXPECT_TRUE(o.help);
    EXPECT_NE(Options::getUsage("pocko").find("--screenshot-at"), std::string::npos);
}
