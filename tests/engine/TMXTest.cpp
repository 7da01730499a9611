/*
 * Loads fixture maps through TMXTiledMap::create and checks their grids, properties, objects and
 * refusals, then calls the TMXLayerData decoders directly with short or random text. The map tests
 * share a fixture that adds the search path, gathers warnings into lines and resets the shared
 * instances afterwards. Fixture files that store one grid in different encodings are compared with
 * STORED_GRID cell by cell, so a decoder that disagrees is caught at its cell. The decoder tests
 * need none of that state: they pass text, its length and mostly a cell count, and look at the
 * output or the refusal.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/tilemap/TMXLayerData.h"
#include "engine/tilemap/TMXTiledMap.h"

using namespace stage;

namespace {

// Short forms that keep the grid below readable as a table. Each is or'ed onto a tile id, and the
// tests take the two apart again with the id and flag masks.
constexpr uint32_t H = TMX_TILE_HORIZONTAL_FLAG;
constexpr uint32_t V = TMX_TILE_VERTICAL_FLAG;
constexpr uint32_t D = TMX_TILE_DIAGONAL_FLAG;

// The grid every tmx/grid_*.tmx fixture stores, top row first, flags included.
const std::vector<std::vector<uint32_t>> STORED_GRID = {
    {0, 1, 2, 0, 9},
    {3 | H, 0, 4 | V, 0, 0},
    {0, 5 | D, 0, 1 | H | V, 0},
    {2, 2, 2, 2, 10},
};

// Base of the tests that load maps by a name relative to the fixtures folder. Warnings and worse
// end up in lines, so a test can ask for a certain line or for none.
class TMXTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FileUtils::getInstance()->addSearchPath(POCKO_FIXTURES);
        Log::setSink([this](LogLevel level, const std::string&, const std::string& line) {
            if (level >= LogLevel::Warn) lines.push_back(line);
        });
    }
    void TearDown() override
    {
        // The sink goes first because it captures this fixture; the objects dropped further down
        // could still log.
        Log::setSink(nullptr);
        // The search path was added to an instance shared by all tests, so it must not outlast
        // this one.
        FileUtils::getInstance()->reset();
        Director::getInstance()->reset();
        AutoreleasePool::getInstance()->clear();
    }
    // True only when one single line holds both texts; a file name in one line and the reason in
    // another do not count.
    bool logged(const std::string& a, const std::string& b) const
    {
        for (const std::string& line : lines) {
            if (line.find(a) != std::string::npos && line.find(b) != std::string::npos) return true;
        }
        return false;
    }
    std::vector<std::string> lines;
};

// TMXTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class TMXEncodingTest : public TMXTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TMXEncodingTest, EveryEncodingReadsTheSameGridWithFlagsApart)
{
    TMXTiledMap* map = TMXTiledMap::create(std::string("tmx/") + GetParam());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getMapSize(), Size(5, 4));
    EXPECT_EQ(map->getTileSize(), Size(128, 128));
    TMXLayer* layer = map->getLayer("Terrain");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getLayerSize(), Size(5, 4));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            // Rows come first in the table, hence [y][x]. At x 0, y 1 it holds 3 | H: the layer
            // must return 3 and hand back H through flags.
            const uint32_t stored = STORED_GRID[y][x];
            TMXTileFlags flags{};
            EXPECT_EQ(layer->getTileGIDAt(Vec2(x, y), &flags), stored & TMX_TILE_GID_MASK) << x << "," << y;
            EXPECT_EQ(static_cast<uint32_t>(flags), stored & TMX_TILE_FLIP_FLAGS) << x << "," << y;
        }
    }
    EXPECT_EQ(layer->getProperty("Solid"), Value(true));
    EXPECT_EQ(map->getProperty("World"), Value(2));
    // A bare ampersand is not allowed in XML text, so the file has to escape it; the property must
    // come back unescaped.
    EXPECT_EQ(map->getProperty("Title"), Value("Grid & water"));
    // Asking for a layer or group that is not there gives null, and the check on lines below shows
    // that it is not warned about.
    EXPECT_EQ(map->getLayer("Bonus"), nullptr);
    EXPECT_EQ(map->getObjectGroup("Lava"), nullptr);
    EXPECT_TRUE(lines.empty()) << lines.front();
}

// Every file listed must store the same grid and properties, since one test body checks them all.
// A new encoding needs only its file added here.
INSTANTIATE_TEST_SUITE_P(Encodings, TMXEncodingTest,
                         ::testing::Values("grid_csv.tmx", "grid_base64.tmx", "grid_zlib.tmx", "grid_gzip.tmx",
                                           "grid_xml.tmx", "grid_csv_escaped.tmx"),
                         [](const ::testing::TestParamInfo<const char*>& tested) {
                             return engine_test::fileCaseName(tested.param);
                         });

TEST_F(TMXTest, TilePropertiesComeFromTheOwningTilesetWithTheirTypes)
{
    TMXTiledMap* map = TMXTiledMap::create("tmx/grid_csv.tmx");
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->getTilesets().size(), 2u);
    EXPECT_EQ(map->getTilesets()[0].name, "terrain");
    // The first gid settles which tileset owns a tile: 1 to 8 fall to the first, 9 and up to the
    // second. The local id is the gid less the first gid, so gid 5 is local id 4 and gid 10 is 10
    // - 9 = 1.
    EXPECT_EQ(map->getTilesets()[1].firstGid, 9u);

    // External tileset, local ids 0, 1 and 4.
    const Value& rock = map->getPropertiesForGID(1);
    // Has to hold before asValueMap() is used on it, so a failure ends the test here.
    ASSERT_TRUE(rock.isMap());
    EXPECT_EQ(valueForKey(rock.asValueMap(), "ObjectType"), Value("Rock"));
    EXPECT_EQ(valueForKey(rock.asValueMap(), "ImageIndex"), Value("w1_ground_top.png"));
    const ValueMap& weak = map->getPropertiesForGID(2).asValueMap();
    EXPECT_EQ(valueForKey(weak, "HardLevel"), Value(3));
    EXPECT_EQ(valueForKey(weak, "IsVisible"), Value(false));
    EXPECT_EQ(valueForKey(weak, "Speed"), Value(2.5f));
    EXPECT_EQ(valueForKey(map->getPropertiesForGID(5).asValueMap(), "ObjectType"), Value("Coin"));
    // Embedded tileset from gid 9: local id 1 is gid 10.
    EXPECT_EQ(valueForKey(map->getPropertiesForGID(10).asValueMap(), "ObjectType"), Value("Complete"));
    // Tiles without properties, and the empty tile.
    EXPECT_TRUE(map->getPropertiesForGID(3).isNull());
    EXPECT_TRUE(map->getPropertiesForGID(9).isNull());
    EXPECT_TRUE(map->getPropertiesForGID(0).isNull());
    // A flipped id read from a layer finds the same properties.
    TMXLayer* layer = map->getLayer("Terrain");
    // The cell at x 3, y 2 stores 1 | H | V. Called without a flags argument, getTileGIDAt still
    // strips them and returns 1, the rock tile.
    EXPECT_EQ(map->getPropertiesForGID(layer->getTileGIDAt(Vec2(3, 2))), rock);
}

TEST_F(TMXTest, WaterObjectsUseBottomLeftOriginDividedByTheScaleAndKeepMissingKeysAbsent)
{
    // Set before the map is created, so that the object positions are read with scale 2.
    Director::getInstance()->setContentScaleFactor(2.f);
    TMXTiledMap* map = TMXTiledMap::create("tmx/grid_zlib.tmx");
    ASSERT_NE(map, nullptr);
    TMXObjectGroup* water = map->getObjectGroup("Water");
    ASSERT_NE(water, nullptr);
    const ValueVector& objects = water->getObjects();
    ASSERT_EQ(objects.size(), 2u);

    // Map is 4 rows of 128 pixels: 512 high.
    const ValueMap& pool = objects[0].asValueMap();
    EXPECT_EQ(valueForKey(pool, "x"), Value(64.f));
    // The file measures y downwards to the top edge, the engine upwards to the bottom edge. A top
    // at 256 and a height of 128 leave 512 - 256 - 128 = 128 pixels below, which is 64 at scale 2.
    EXPECT_EQ(valueForKey(pool, "y"), Value((512.f - 256.f - 128.f) / 2.f));
    EXPECT_EQ(valueForKey(pool, "width"), Value(128.f));
    EXPECT_EQ(valueForKey(pool, "height"), Value(64.f));
    EXPECT_EQ(valueForKey(pool, "name"), Value("pool"));
    EXPECT_EQ(valueForKey(pool, "type"), Value("area"));
    EXPECT_EQ(valueForKey(pool, "Depth"), Value(1.5f));

    const ValueMap& flat = objects[1].asValueMap();
    EXPECT_EQ(valueForKey(flat, "x"), Value(0.f));
    // Without a height nothing more is subtracted: 512 - 384 = 128 pixels, or 64 at scale 2.
    EXPECT_EQ(valueForKey(flat, "y"), Value((512.f - 384.f) / 2.f));
    EXPECT_EQ(valueForKey(flat, "width"), Value(64.f));
    // A height the file leaves out stays out of the map rather than becoming 0, so a reader can
    // tell the two apart.
    EXPECT_EQ(flat.count("height"), 0u);
}

// A fixture file that must not load, and a piece of text its log line has to contain.
struct BrokenMap {
    const char* file;
    const char* reason;
};

// GoogleTest finds this by the argument's type and prints the file name in failures instead of the
// struct's raw bytes.
void PrintTo(const BrokenMap& map, std::ostream* out)
{
    *out << map.file;
}

class TMXRefusalTest : public TMXTest, public ::testing::WithParamInterface<BrokenMap> {};

TEST_P(TMXRefusalTest, BrokenMapIsRefusedWithALogLineNamingFileAndReason)
{
    const std::string path = std::string("tmx/") + GetParam().file;
    EXPECT_EQ(TMXTiledMap::create(path), nullptr);
    // Other lines may be logged as well; it is enough that one of them names both the path and the
    // reason.
    EXPECT_TRUE(logged(path, GetParam().reason)) << (lines.empty() ? "no log line" : lines.back());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TMXRefusalTest,
    ::testing::Values(BrokenMap{"broken_xml.tmx", "malformed XML"},
                      BrokenMap{"broken_csv_short.tmx", "shorter than the layer"},
                      BrokenMap{"broken_csv_long.tmx", "longer than the layer"},
                      BrokenMap{"broken_csv_value.tmx", "not a tile id"},
                      BrokenMap{"broken_base64.tmx", "not valid base64"},
                      BrokenMap{"broken_base64_short.tmx", "shorter than the layer"},
                      BrokenMap{"broken_zlib.tmx", "bad zlib compression"},
                      BrokenMap{"broken_zlib_long.tmx", "longer than the layer"},
                      BrokenMap{"broken_gzip_truncated.tmx", "bad gzip compression"},
                      BrokenMap{"broken_isometric.tmx", "only orthogonal"},
                      BrokenMap{"broken_missing_tileset.tmx", "nowhere.tsx"},
                      BrokenMap{"no_such_map.tmx", "missing"}),
    [](const ::testing::TestParamInfo<BrokenMap>& tested) { return engine_test::fileCaseName(tested.param.file); });

TEST(TMXDecoding, Base64PaddingAndWhitespaceDecodeAndBadPaddingIsRefused)
{
    std::vector<uint8_t> out;
    std::string error;
    // The length counts the whitespace too: a space, four characters and a newline make 6.
    ASSERT_TRUE(TMXLayerData::decodeBase64(" TWE=\n", 6, out, error));
    EXPECT_EQ(std::string(out.begin(), out.end()), "Ma");
    ASSERT_TRUE(TMXLayerData::decodeBase64("TQ==", 4, out, error));
    // out still held "Ma" from the call before, so this also shows that a decode replaces the old
    // content instead of adding to it.
    EXPECT_EQ(std::string(out.begin(), out.end()), "M");
    ASSERT_TRUE(TMXLayerData::decodeBase64("TWFu\r\n\tTWFu", 11, out, error));
    EXPECT_EQ(std::string(out.begin(), out.end()), "ManMan");
    // Writers that drop the padding are still understood.
    ASSERT_TRUE(TMXLayerData::decodeBase64("TWF", 3, out, error));
    // Three characters carry 18 bits: 16 make the two bytes, and the 2 left over are dropped even
    // though they are not zero here.
    EXPECT_EQ(std::string(out.begin(), out.end()), "Ma");
    // A single character carries 6 bits, less than one byte.
    EXPECT_FALSE(TMXLayerData::decodeBase64("T===", 4, out, error));
    // Padding ends the data, so a further group after it is refused.
    EXPECT_FALSE(TMXLayerData::decodeBase64("TQ==TQ==", 8, out, error));
}

// Random grids through both text forms, against a plain encoder: the fast
// paths (runs of empty cells, eight-byte digit scans, whole base64 groups)
// must agree with the slow ones at every length and alignment.
TEST(TMXDecoding, RandomGridsRoundTripThroughCsvAndBase64)
{
    // A fixed seed gives the same grids on each run, so a failure can be repeated.
    std::mt19937 random(11);
    for (int round = 0; round < 200; ++round) {
        // From 1 to 97 cells, that is 4 to 388 bytes, so the base64 ends with no, one or two
        // padding characters, depending on the round.
        const std::size_t count = 1 + random() % 97;
        std::vector<uint32_t> grid(count);
        std::string csv;
        std::string bytes;
        for (std::size_t i = 0; i < count; ++i) {
            // Half of the cells are empty, which makes runs of zeros likely. The rest are split
            // between short ids and full 32-bit values of up to ten digits.
            switch (random() % 4) {
            case 0:
            case 1: grid[i] = 0; break;
            case 2: grid[i] = random() % 1000; break;
            default: grid[i] = static_cast<uint32_t>(random()); break;
            }
            csv += std::to_string(grid[i]);
            // No comma after the last cell, which would add an empty field. About one separator in
            // five carries whitespace, so that numbers start at shifting offsets.
            if (i + 1 < count) csv += (random() % 5 == 0) ? ", \n" : ",";
            // Lowest byte first, the order layer data uses: 258 becomes 2, 1, 0, 0.
            for (int b = 0; b < 4; ++b) bytes += static_cast<char>(grid[i] >> (8 * b));
        }
        std::string base64;
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        // Three bytes are packed into 24 bits and cut into four groups of 6. Where the second or
        // third byte is missing, '=' takes the place of its character; a single cell of 4 bytes
        // therefore gives 8 characters ending in "==".
        for (std::size_t i = 0; i < bytes.size(); i += 3) {
            uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
            if (i + 1 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
            if (i + 2 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 2]);
            base64 += alphabet[v >> 18];
            base64 += alphabet[(v >> 12) & 63];
            base64 += i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=';
            base64 += i + 2 < bytes.size() ? alphabet[v & 63] : '=';
        }
        if (round % 3 == 0) csv = "\n  " + csv + "\n";

        std::string error;
        // Room is asked for exactly count cells. The calls with count + 1 below therefore depend
        // on the refusal coming before a cell past the end is written.
        auto tiles = TMXLayerData::allocate(count);
        ASSERT_TRUE(TMXLayerData::decodeCsv(csv.data(), csv.size(), tiles.get(), count, error)) << error << csv;
        EXPECT_EQ(std::vector<uint32_t>(tiles.get(), tiles.get() + count), grid) << csv;
        ASSERT_TRUE(TMXLayerData::decodeBase64Tiles(base64.data(), base64.size(), "", tiles.get(), count, error))
            << error;
        EXPECT_EQ(std::vector<uint32_t>(tiles.get(), tiles.get() + count), grid);
        // One cell more or less is refused in both forms.
        EXPECT_FALSE(TMXLayerData::decodeCsv(csv.data(), csv.size(), tiles.get(), count + 1, error));
        EXPECT_FALSE(TMXLayerData::decodeBase64Tiles(base64.data(), base64.size(), "", tiles.get(), count + 1, error));
        // With a single cell, count - 1 would ask for a grid of no cells, which is not what is
        // tested here.
        if (count > 1) {
            EXPECT_FALSE(TMXLayerData::decodeCsv(csv.data(), csv.size(), tiles.get(), count - 1, error));
            EXPECT_FALSE(
                TMXLayerData::decodeBase64Tiles(base64.data(), base64.size(), "", tiles.get(), count - 1, error));
        }
    }
}

TEST(TMXDecoding, CsvRefusesOutOfRangeIdsAndEmptyFields)
{
    std::string error;
    auto tiles = TMXLayerData::allocate(4);
    for (const std::string text : {"4294967296", "12345678901234", "1,,2", "1 2", "1;2", "-1", ",1"}) {
        // One cell more than there are commas, so the cell count always fits the text and only its
        // content can be the reason for refusal: "1,,2" asks for 3 cells, "1 2" for 1. The largest
        // count is 3, within the 4 allocated.
        const std::size_t count = std::count(text.begin(), text.end(), ',') + 1;
        EXPECT_FALSE(TMXLayerData::decodeCsv(text.data(), text.size(), tiles.get(), count, error)) << text;
    }
    // 4294967295 is the last value that fits 32 bits, one below the first text refused above; the
    // newline after the comma is allowed.
    const std::string widest = "4294967295,\n0";
    ASSERT_TRUE(TMXLayerData::decodeCsv(widest.data(), widest.size(), tiles.get(), 2, error)) << error;
    // The decoder stores the value whole, flag bits included; taking them off is left to the
    // layer.
    EXPECT_EQ(tiles[0], 0xFFFFFFFFu);
}

} // namespace
