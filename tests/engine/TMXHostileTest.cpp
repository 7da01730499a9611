// Hostile tile maps, generated here: each is refused with one log line naming
// the file and the reason, without the memory, time or stack it asks for.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <functional>
#include <string>
#include <vector>

#include "../support/HostileTmxText.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/tilemap/TMXLayerData.h"
#include "engine/tilemap/TMXTiledMap.h"

using namespace stage;

namespace {

namespace fs = std::filesystem;

using hostile_tmx::csv;
using hostile_tmx::layer;
using hostile_tmx::mapText;
using hostile_tmx::repeat;
using hostile_tmx::tileset;

// Counts as room for two tiles: tilecount 2 fills it exactly, 3 is one too many.
const char* const IMAGE_2_TILES = "<image source=\"t.png\" width=\"256\" height=\"128\"/>";

// One map to refuse. The text is a function, so the megabytes some cases need are built only when
// that case runs, not when the tests are registered.
struct HostileMap {
    // Serves as file name and as test case name, so it has to be unique and made of letters and
    // digits.
    const char* name;
    std::function<std::string()> text;
    // A part of the expected log line, not the whole of it.
    const char* reason;
};

// Failures name the case, not its bytes.
void PrintTo(const HostileMap& map, std::ostream* out)
{
    *out << map.name;
}

const std::vector<HostileMap>& hostileMaps()
{
    // Each map breaks one limit and is otherwise kept plain, so that the reason logged is the one
    // meant. The cell limits are on the product: 2 x 2147483647 is 4294967294 cells and 60000 x
    // 60000 is 3600000000, both past a signed 32-bit int, so a product taken in that width could
    // not be compared with 1048576.
    static const std::vector<HostileMap> maps = {
        {"GroupsAMillionDeep",
         [] { return mapText("2", "1", repeat("<group>", 1000000) + repeat("</group>", 1000000)); },
         "group layers are nested deeper than 32"},
        {"ClassPropertiesFiftyThousandDeep",
         [] {
             // Each opening pair puts a class property inside the one before; repeating the
             // closing pair as often keeps the XML well formed, so depth is the only thing wrong.
             const std::string open = "<properties><property name=\"p\" type=\"class\">";
             const std::string close = "</property></properties>";
             return mapText("2", "1", repeat(open, 50000) + repeat(close, 50000) + layer("2", "1", "0,0"));
         },
         "class properties nested deeper than 16"},
        {"TileClassPropertiesDeep",
         [] {
             // The same nesting under a tile of a tileset, where properties are read for the tile
             // instead of the map.
             const std::string open = "<properties><property name=\"p\" type=\"class\">";
             const std::string close = "</property></properties>";
             return mapText("2", "1",
                            tileset("tilecount=\"2\"", IMAGE_2_TILES,
                                    "<tile id=\"0\">" + repeat(open, 50000) + repeat(close, 50000) + "</tile>") +
                                layer("2", "1", "1,0"));
         },
         "class properties nested deeper than 16"},
        {"TileCountOfFourBillion",
         [] { return mapText("2", "1", tileset("tilecount=\"4294967295\"", "") + layer("2", "1", "0,0")); },
         "declares 4294967295 tiles, more than 65536"},
        {"TileCountBeyondTheImage",
         [] { return mapText("2", "1", tileset("tilecount=\"3\"", IMAGE_2_TILES) + layer("2", "1", "0,0")); },
         "declares 3 tiles, its image holds 2"},
        {"TileIdPastTheStorableRange",
         [] {
             // 4294967295 fills all 32 bits of a cell, but the top bits of a cell carry the flip
             // flags, so no layer could refer to this tile.
             return mapText("2", "1",
                            tileset("tilecount=\"2\"", IMAGE_2_TILES, "<tile id=\"4294967295\"/>") +
                                layer("2", "1", "0,0"));
         },
         "past the largest a layer can store"},
        {"HeightOfTwoBillion", [] { return mapText("2", "2147483647", layer("2", "1", "0,0")); },
         "cells are more than 1048576"},
        {"SixtyThousandSquaredOverOneCell", [] { return mapText("60000", "60000", layer("1", "1", "0")); },
         "cells are more than 1048576"},
        {"LayerSmallerThanTheMap", [] { return mapText("300", "200", layer("1", "1", "0")); },
         "is 1 x 1 cells, the map 300 x 200"},
        {"LayerLargerThanTheMap", [] { return mapText("2", "1", layer("2", "2", "0,0,0,0")); },
         "is 2 x 2 cells, the map 2 x 1"},
        {"LayerDataFarShorterThanDeclared", [] { return mapText("1000", "1000", layer("1000", "1000", "0")); },
         "shorter than the layer"},
        {"ObjectAtInfinity",
         [] {
             // The layer is valid, so the refusal has to come from the object. Common number
             // parsers accept "inf" as a value, which is why finiteness needs a check of its own.
             return mapText("2", "1",
                            layer("2", "1", "0,0") +
                                " <objectgroup name=\"Water\"><object x=\"0\" y=\"0\" width=\"inf\" height=\"4\"/>"
                                "</objectgroup>\n");
         },
         "width that is not a finite number"},
    };
    return maps;
}

// Serves both the parameterised test and the plain TEST_F ones; the latter have no parameter, so
// they must not call GetParam().
class TMXHostile : public ::testing::TestWithParam<HostileMap> {
protected:
    void SetUp() override
    {
        dir = fs::path(testing::TempDir()) / ("tmx-hostile-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        Log::setSink([this](LogLevel level, const std::string&, const std::string& line) {
            if (level >= LogLevel::Warn) lines.push_back(line);
        });
    }
    void TearDown() override
    {
        // Removed before the director and the pool let go of their objects, since a dying layer
        // may log its count and the sink writes into this fixture.
        Log::setSink(nullptr);
        Director::getInstance()->reset();
        AutoreleasePool::getInstance()->clear();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    // Returns the full path, which the tests look for in the log. The stream is a temporary, so
    // the file is flushed and closed before the path is handed out.
    std::string write(const std::string& name, const std::string& text) const
    {
        const fs::path file = dir / name;
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }

    fs::path dir;
    std::vector<std::string> lines;
};

TEST_P(TMXHostile, IsRefusedInOneLineNamingFileAndReason)
{
    const std::string path = write(std::string(GetParam().name) + ".tmx", GetParam().text());
    EXPECT_EQ(TMXTiledMap::create(path), nullptr);
    // Stops the test here when nothing was logged, because the checks below read lines[0]. Exactly
    // one line is wanted: a second one would mean the refusal was reported twice.
    ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "no log line" : lines.back());
    EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(GetParam().reason), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(Kinds, TMXHostile, ::testing::ValuesIn(hostileMaps()),
                         [](const ::testing::TestParamInfo<HostileMap>& param) { return param.param.name; });

TEST_F(TMXHostile, NamedPipeIsRefusedWithoutBlocking)
{
    // Opening a pipe for reading normally waits until someone opens it for writing. Nobody does
    // here, so a loader that simply opened the path would hang the test instead of failing it.
    const std::string path = (dir / "pipe.tmx").string();
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(TMXTiledMap::create(path), nullptr);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(path), std::string::npos) << lines.back();
}

TEST_F(TMXHostile, MapAtTheLimitsIsRead)
{
    // 1024 x 1024 cells, group layers 32 deep, class properties 16 deep, a
    // tileset filling its image exactly.
    const std::string open = "<properties><property name=\"p\" type=\"class\">";
    const std::string close = "</property></properties>";
    // Each number is the last one allowed: 1024 x 1024 is exactly 1048576 cells, and 32 groups and
    // 16 properties equal the depths named in the refusals above. A limit compared with >= instead
    // of > would fail here.
    const std::string body = repeat(open, 16) + repeat(close, 16) +
                             tileset("tilecount=\"2\"", IMAGE_2_TILES, "<tile id=\"1\"/>") + repeat("<group>", 32) +
                             layer("1024", "1024", csv(1024 * 1024)) + repeat("</group>", 32);
    TMXTiledMap* map = TMXTiledMap::create(write("limits.tmx", mapText("1024", "1024", body)));
    ASSERT_NE(map, nullptr) << (lines.empty() ? "" : lines.back());
    ASSERT_NE(map->getLayer("Terrain"), nullptr);
    EXPECT_EQ(map->getLayer("Terrain")->getLayerSize(), Size(1024, 1024));
    EXPECT_TRUE(lines.empty()) << lines.front();
}

TEST_F(TMXHostile, RepeatedWarningsAreSaidOnceWithACount)
{
    // Each property has a name of its own and a value that is no int, so each gives its own
    // warning; the map still loads. One is spelled out, which leaves 9999 to count.
    std::string properties = "<properties>";
    for (int i = 0; i < 10000; ++i) {
        properties += "<property name=\"n" + std::to_string(i) + "\" type=\"int\" value=\"x\"/>";
    }
    properties += "</properties>";
    TMXTiledMap* map = TMXTiledMap::create(write("noisy.tmx", mapText("2", "1", properties + layer("2", "1", "0,0"))));
    ASSERT_NE(map, nullptr);
    // Holds the map until the release below, so that the moment its layers go is chosen by this
    // test.
    map->retain();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("and 9999 more"), std::string::npos) << lines[0];

    // Lookups outside a layer: the first is said, the rest counted when the
    // layer goes.
    lines.clear();
    TMXLayer* terrain = map->getLayer("Terrain");
    ASSERT_NE(terrain, nullptr);
    // The layer is 2 cells wide, so x runs from 2, the first column outside, to 5001.
    for (int x = 0; x < 5000; ++x) EXPECT_EQ(terrain->getTileGIDAt(Vec2(static_cast<float>(x + 2), 0.f)), 0u);
    // 1e30 does not fit an int, so the range has to be checked while the position is still a
    // float.
    EXPECT_EQ(terrain->getTileGIDAt(Vec2(0.f, 1e30f)), 0u);
    // Cast to int, -0.5 becomes 0 and would pass for the first column.
    EXPECT_EQ(terrain->getTileGIDAt(Vec2(-0.5f, 0.f)), 0u);
    EXPECT_EQ(lines.size(), 1u);
    map->release();
    // The pool still holds a reference to the map; dropping it destroys the layer, which then
    // writes its count.
    AutoreleasePool::getInstance()->clear();
    ASSERT_EQ(lines.size(), 2u);
    // 5000 columns, one huge y and one negative x make 5002. Unlike the "and 9999 more" form, this
    // total includes the lookup already reported.
    EXPECT_NE(lines[1].find("5002 lookups"), std::string::npos) << lines[1];
}

// canHold judges by text length alone, before cells are allocated. CSV needs a digit per cell and
// commas between, so 2 cells take 3 characters. Raw base64 needs 4 bytes per cell. Deflate expands
// at most about 1032 times, so 8 base64 characters, 6 bytes, give some 6190 bytes: enough for the
// 4000 bytes of 1000 cells, not for the 400000 of 100000.
TEST(TMXLayerCapacity, TextTooShortForTheDeclaredCellsIsToldApart)
{
    const struct {
        std::size_t length;
        const char* encoding;
        const char* compression;
        std::size_t cells;
        bool holds;
    } cases[] = {
        {3, "csv", "", 2, true},          // "0,0"
        {2, "csv", "", 2, false},
        {8, "base64", "", 1, true},       // four bytes in base64, padded
        {4, "base64", "", 1, false},
        {8, "base64", "zlib", 1000, true},
        {8, "base64", "gzip", 100000, false},
        {0, "", "", 100, true},           // plain XML: the decoder counts
        {0, "csv", "", 0, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TMXLayerData::canHold(c.length, c.encoding, c.compression, c.cells), c.holds)
            << c.length << " " << c.encoding << "/" << c.compression << " " << c.cells;
    }
}

} // namespace
