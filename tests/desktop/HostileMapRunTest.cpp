// pocko --map of a hostile map, generated here: the run ends before start-up
// with exit code 2 and one line naming the file and the reason, and writes
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "../support/HostileTmxText.h"
#include "PockoRun.h"

namespace {

namespace fs = std::filesystem;

using hostile_tmx::layer;
using hostile_tmx::mapText;
using hostile_tmx::repeat;
using hostile_tmx::tileset;

struct HostileRun {
    const char* name;
    // A function rather than a finished string, so the text of a case is built when its test runs.
    // The deepest one repeats two tags a million times each.
    std::function<std::string()> text;
    const char* reason;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const HostileRun& run, std::ostream* out)
{
    *out << run.name;
}

const std::vector<HostileRun>& hostileRuns()
{
    // In the size cases the product matters as well as the numbers: 60000 x 60000 is
    // 3,600,000,000, past the signed 32-bit maximum of 2,147,483,647, so a cell count taken in int
    // would overflow before it could be compared with a limit.
    static const std::vector<HostileRun> runs = {
        {"GroupsAMillionDeep",
         [] { return mapText("2", "1", repeat("<group>", 1000000) + repeat("</group>", 1000000)); },
         "nested deeper"},
        {"TileCountOfFourBillion",
         [] {
             // The layer matches the 2 x 1 map and holds two cells, which leaves the tile count,
             // 2^32 - 1, as the value to refuse.
             return mapText("2", "1", tileset("tilecount=\"4294967295\"", "") + layer("2", "1", "0,0"));
         },
         "declares 4294967295 tiles"},
        {"HeightOfTwoBillion", [] { return mapText("2", "2147483647", layer("2", "1", "0,0")); },
         "cells are more than"},
        {"SixtyThousandSquaredOverOneCell", [] { return mapText("60000", "60000", layer("1", "1", "0")); },
         "cells are more than"},
        {"LayerSmallerThanTheMap", [] { return mapText("600", "600", layer("1", "1", "0")); },
         "is 1 x 1 cells, the map 600 x 600"},
    };
    return runs;
}

class HostileMapRun : public ::testing::TestWithParam<HostileRun> {
protected:
    // A fatal failure here keeps GoogleTest from running the test body without a directory.
    void SetUp() override { ASSERT_TRUE(pocko_test::makeScratchDir("pocko-hostile-map-", dir)); }
    void TearDown() override { pocko_test::removeScratchDir(dir); }

    fs::path dir;
};

TEST_P(HostileMapRun, EndsBeforeStartUpWithOneLine)
{
    const fs::path map = dir / (std::string(GetParam().name) + ".tmx");
    // The temporary stream is destroyed at the end of the statement, so the map is flushed and
    // closed before pocko opens it.
    std::ofstream(map, std::ios::binary) << GetParam().text();
    const std::vector<std::string> args = {POCKO_BIN,  "--headless", "--no-host", "--data-dir", (dir / "data").string(),
                                           "--map",    map.string(), "--frames",  "5",          "--state",
                                           (dir / "s.json").string()};
    const fs::path errPath = dir / "stderr.txt";
    ASSERT_EQ(pocko_test::runProgram(args, environ, "/dev/null", errPath.string()), 2);
    const std::string err = pocko_test::readFile(errPath);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // With a start position of 0, rfind can match nowhere but at the beginning, which makes this a
    // prefix test.
    EXPECT_EQ(err.rfind("pocko: --map: ", 0), 0u) << err;
    EXPECT_NE(err.find(map.string()), std::string::npos) << err;
    EXPECT_NE(err.find(GetParam().reason), std::string::npos) << err;
    // Both paths were passed on the command line, so their absence shows that the refusal came
    // before either was created.
    EXPECT_FALSE(fs::exists(dir / "data"));
    EXPECT_FALSE(fs::exists(dir / "s.json"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, HostileMapRun, ::testing::ValuesIn(hostileRuns()),
                         [](const ::testing::TestParamInfo<HostileRun>& param) { return param.param.name; });

} // namespace
