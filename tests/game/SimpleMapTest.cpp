// The level map: reading the grid, random question-block groups, water areas,
// streaming cells in and out, cells at the grid's edges and the rewind.
#include <box2d/box2d.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "LevelTestSupport.h"
#include "engine/core/Random.h"
#include "engine/platform/View.h"
#include "engine/render/RenderBackend.h"
#include "game/GameObject.h"
#include "game/SimpleMap.h"
#include "objects/terrain/BaseTerrain.h"

using namespace level_test;
using stage::Vec2;

namespace {

// A map object that needs no art: it stands on its record's cell and writes
// the record back unchanged when it is saved.
class StubObject : public GameObject {
public:
    // Hands back an autoreleased object, so a caller that wants to keep it past the next clearing
    // of the pool has to give it an owner, such as a map through addChild.
    static StubObject* create(const TILE_MAP_DATA& record)
    {
        auto* object = new StubObject();
        object->setUp(record);
        object->autorelease();
        return object;
    }
    // Copies the record's place and kind onto the object and keeps the whole record, so that a
    // later save can return the fields the object itself has no use for, such as the treasure
    // type.
    void setUp(const TILE_MAP_DATA& record)
    {
        init();
        setContentSize(stage::Size(CELL_SIZE, CELL_SIZE));
        setPosition(record.position);
        setObjectType(record.type);
        // everything() identifies a live object by this coordinate, so it has to equal the row and
        // column of the record the object was built from.
        setInitCoordinate(CELL_COORDINATE(record.row, record.column));
        _record = record;
    }
    // Takes all fields from the stored record except row, column and position, which stay as the
    // caller filled them in. The caller therefore decides which cell the object is saved to, even
    // if that differs from the cell it was built from.
    void serializedInstanceData(TILE_MAP_DATA& record) override
    {
        const TILE_MAP_DATA place = record;
        record = _record;
        record.row = place.row;
        record.column = place.column;
        record.position = place.position;
    }

private:
    TILE_MAP_DATA _record;
};

// A block whose removal opens its cell.
class CrumbledBlock : public BaseTerrain {
public:
    // Sets only a kind and a position, with no record and no initial coordinate, so the position
    // is what tells the map which cell the block stands in.
    static CrumbledBlock* create(const Vec2& position)
    {
        auto* block = new CrumbledBlock();
        block->init();
        block->setObjectType(GAME_OBJECT_TYPE_2_WEAK_ROCK);
        block->setPosition(position);
        block->autorelease();
        return block;
    }
    // Answering true is what lets removeInstance clear the solid flag of the block's cell.
    bool shouldRemoveTerrain() override { return true; }
};

// A pick-up that finishes its death before it lets itself be saved.
class DyingPickup : public StubObject {
public:
    static GameObject* create(const TILE_MAP_DATA& record)
    {
        auto* object = new DyingPickup();
        object->setUp(record);
        object->autorelease();
        return object;
    }
    // Ignores the request while the death flag is set, so the object stays live and listed. Once
    // the flag is cleared, the next request goes through to the normal save.
    void saveInstaneState() override
    {
        if (!getIsDeath()) GameObject::saveInstaneState();
    }
};

using Identity = std::tuple<int, int, int>;  // kind, row, column

// Fixture for the map tests. Objects of a level exist in two forms, as pending records in the
// cells and as live children of the map; recordsOfKind looks at the first form and everything() at
// both, which lets tests follow objects from one form to the other.
class SimpleMapTest : public LevelTest {
protected:
    // Installs the stub builder before each test body runs. A test that needs another builder sets
    // its own override afterwards, which replaces this one.
    void SetUp() override
    {
        LevelTest::SetUp();
        MapObjectFactory::setBuilderOverride([](TILE_MAP_DATA& record) { return StubObject::create(record); });
    }

    // A fatal ASSERT cannot be used in a function that returns a value, so a failed load is only
    // recorded here. Callers check the pointer again with ASSERT_NE to stop before they use a null
    // map.
    SimpleMap* load(const std::string& name)
    {
        SimpleMap* map = SimpleMap::createWithTileMap(mapPath(name).string());
        EXPECT_NE(map, nullptr) << name;
        return map;
    }

    // Finds pending records only; objects already built are not seen. The pointers lead into the
    // cells' own record lists, so use them before anything builds, saves or rewinds on the map.
    // Results come column by column, and by rising row within a column.
    static std::vector<const TILE_MAP_DATA*> recordsOfKind(const SimpleMap* map, int kind)
    {
        std::vector<const TILE_MAP_DATA*> found;
        for (int c = 0; c < map->getColumns(); ++c) {
            for (int r = 0; r < map->getRows(); ++r) {
                for (const TILE_MAP_DATA& record : map->getCell(r, c)->records) {
                    if (record.type == kind) found.push_back(&record);
                }
            }
        }
        return found;
    }

    // Every object of the level, live or waiting, by kind and cell.
    static std::multiset<Identity> everything(const SimpleMap* map)
    {
        // A multiset keeps duplicates, so an object that is both live and still pending shows up
        // as one entry too many. It also ignores the order of children and records, which changes
        // as cells stream.
        std::multiset<Identity> all;
        for (stage::Node* child : map->getChildren()) {
            auto* object = dynamic_cast<GameObject*>(child);
            if (!object) continue;
            const CELL_COORDINATE c = object->getInitCoordinate();
            all.insert({object->getObjectType(), c.row, c.column});
        }
        for (int c = 0; c < map->getColumns(); ++c) {
            for (int r = 0; r < map->getRows(); ++r) {
                for (const TILE_MAP_DATA& record : map->getCell(r, c)->records)
                    all.insert({record.type, record.row, record.column});
            }
        }
        return all;
    }
};

// Text rows count from the top while map rows count from the bottom, so terrain[19] of 20 is map
// row 0 and player[18] is map row 1. Cells measure 32 points and positions are cell centres: the
// start at column 5, row 1 is (5 * 32 + 16, 1 * 32 + 16) = (176, 48).
TEST_F(SimpleMapTest, HundredByTwentyMapMeasuresAndAddressesCellsFromTheBottomLeft)
{
    auto terrain = blankRows(100, 20);
    terrain[19][0] = '#';
    terrain[19][1] = 'x';
    terrain[19][2] = 'p';
    terrain[0][99] = '#';
    auto player = blankRows(100, 20);
    player[18][5] = 'S';
    player[18][90] = 'C';
    writeMap(mapPath("wide.tmx"), 100, 20, {{"Terrain", terrain}, {"Player", player}});
    SimpleMap* map = load("wide.tmx");
    ASSERT_NE(map, nullptr);

    EXPECT_EQ(map->getColumns(), 100);
    EXPECT_EQ(map->getRows(), 20);
    EXPECT_EQ(map->getLastRow(), 19);
    EXPECT_FLOAT_EQ(map->getMapWidth(), 3200.f);
    EXPECT_FLOAT_EQ(map->getMapHeight(), 640.f);

    const CELL* bottomLeft = map->getCell(0, 0);
    ASSERT_EQ(bottomLeft->records.size(), 1u);
    EXPECT_EQ(bottomLeft->records[0].type, GAME_OBJECT_TYPE_2_ROCK);
    EXPECT_EQ(bottomLeft->records[0].position, Vec2(16.f, 16.f));
    EXPECT_EQ(bottomLeft->records[0].imageName, "rock.png");
    EXPECT_TRUE(bottomLeft->solid);
    EXPECT_EQ(bottomLeft->terrainType, GAME_OBJECT_TYPE_2_ROCK);
    const CELL* topRight = map->getCell(19, 99);
    ASSERT_EQ(topRight->records.size(), 1u);
    // The centre of the last cell: 99 * 32 + 16 = 3184 and 19 * 32 + 16 = 624.
    EXPECT_EQ(topRight->records[0].position, Vec2(3184.f, 624.f));

    // A misspelt kind and a tile without properties build nothing.
    for (int column : {1, 2}) {
        EXPECT_TRUE(map->getCell(0, column)->records.empty()) << column;
        EXPECT_FALSE(map->getCell(0, column)->solid) << column;
    }
    EXPECT_EQ(map->getPlayerStartPosition(), Vec2(176.f, 48.f));
    EXPECT_EQ(map->getLevelCompletePosition(), Vec2(2896.f, 48.f));
    // The finish rectangle starts at the cell's corner, not its centre: 90 * 32 = 2880 and 1 * 32
    // = 32.
    EXPECT_EQ(map->getFinishRect(), stage::Rect(2880.f, 32.f, 32.f, 32.f));

    EXPECT_EQ(map->getRelativeCoordinateForLocalPosition(Vec2(16.f, 16.f)), CELL_COORDINATE(0, 0));
    EXPECT_EQ(map->getRelativeCoordinateForLocalPosition(Vec2(3199.5f, 639.5f)), CELL_COORDINATE(19, 99));
    // Negative positions must round down. Cutting off the fraction of -0.5 / 32 would give column
    // 0 and place a point left of the map inside its first column.
    EXPECT_EQ(map->getRelativeCoordinateForLocalPosition(Vec2(-0.5f, 5.f)), CELL_COORDINATE(0, -1));
    EXPECT_EQ(map->getLocalPositionForCoordinate(CELL_COORDINATE(19, 99)), Vec2(3184.f, 624.f));
}

// The five '?' blocks lie in map row 0 and the three '!' blocks in map row 2, so the row tells the
// groups apart. Nothing is made visible here, so all blocks are still records and recordsOfKind
// sees each of them.
TEST_F(SimpleMapTest, QuestionBlockGroupOfFiveWithSeedTwoKeepsExactlyTwoTreasures)
{
    auto terrain = blankRows(12, 4);
    for (int x : {1, 3, 5, 7, 9}) terrain[3][x] = '?';
    // A group whose seed exceeds its size keeps every treasure.
    for (int x : {2, 4, 6}) terrain[1][x] = '!';
    writeMap(mapPath("groups.tmx"), 12, 4, {{"Terrain", terrain}});

    // Collects the distinct pairs of kept columns. Five blocks allow ten pairs, and the final
    // check wants at least four of them to turn up over the 40 seeds.
    std::set<std::vector<int>> choices;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        // The draw happens while the map is loaded, so the generator has to be seeded before load
        // and seeded again before the second load.
        stage::seedRandom(seed);
        SimpleMap* map = load("groups.tmx");
        ASSERT_NE(map, nullptr);
        std::vector<int> kept;
        int empty = 0;
        int gems = 0;
        for (const TILE_MAP_DATA* record : recordsOfKind(map, GAME_OBJECT_TYPE_2_TREASURE_ROCK)) {
            if (record->row == 0) {
                if (record->treasureType == TREASURE_COIN) {
                    kept.push_back(record->column);
                    EXPECT_EQ(record->randomKey, 1);
                } else {
                    EXPECT_EQ(record->treasureType, TREASURE_NONE);
                    // A block that lost the draw has its random key and seed set to -1 along with
                    // its treasure, while a winner keeps its key of 1.
                    EXPECT_EQ(record->randomKey, -1);
                    EXPECT_EQ(record->seed, -1);
                    ++empty;
                }
            } else {
                EXPECT_EQ(record->treasureType, TREASURE_GEM);
                ++gems;
            }
        }
        EXPECT_EQ(kept.size(), 2u) << "seed " << seed;
        EXPECT_EQ(empty, 3) << "seed " << seed;
        EXPECT_EQ(gems, 3) << "seed " << seed;
        std::sort(kept.begin(), kept.end());
        choices.insert(kept);

        // The same seed draws the same blocks.
        stage::seedRandom(seed);
        SimpleMap* again = load("groups.tmx");
        std::vector<int> keptAgain;
        for (const TILE_MAP_DATA* record : recordsOfKind(again, GAME_OBJECT_TYPE_2_TREASURE_ROCK)) {
            if (record->row == 0 && record->treasureType == TREASURE_COIN) keptAgain.push_back(record->column);
        }
        std::sort(keptAgain.begin(), keptAgain.end());
        EXPECT_EQ(keptAgain, kept) << "seed " << seed;
        // Lets go of what was autoreleased for this seed before the next one. The record pointers
        // are dead after this; kept and choices hold plain column numbers and are not affected.
        stage::AutoreleasePool::getInstance()->clear();
    }
    // The draw moves with the seed instead of always keeping the same pair.
    EXPECT_GT(choices.size(), 3u);
}

// The map is 8 * 32 = 256 points high, which is 1024 pixels. The first object ends at 384 + 256 =
// 640 pixels from the top, so its bottom edge is (1024 - 640) / 4 = 96 points up, with x 256 / 4 =
// 64 and size 128 by 64. The second lacks a height and is skipped with a warning.
TEST_F(SimpleMapTest, WaterRectanglesFromTheObjectGroupAgreeAtBothContentScales)
{
    // Pixels at 4 a point, y down from the top of a 1024-pixel-high map.
    const std::string water = " <objectgroup id=\"9\" name=\"Water\">\n"
                              "  <object id=\"1\" x=\"256\" y=\"384\" width=\"512\" height=\"256\"/>\n"
                              "  <object id=\"2\" x=\"0\" y=\"0\" width=\"128\"/>\n"
                              "  <object id=\"3\" x=\"1024\" y=\"896\" width=\"256\" height=\"128\"/>\n"
                              " </objectgroup>\n";
    writeMap(mapPath("water.tmx"), 10, 8, {{"Terrain", blankRows(10, 8)}}, water);
    for (float scale : {1.f, 2.f}) {
        // The scale is set before loading because the rectangles are worked out during the load.
        // They must come out the same in points at either scale.
        stage::Director::getInstance()->setContentScaleFactor(scale);
        SimpleMap* map = load("water.tmx");
        ASSERT_NE(map, nullptr);
        const auto& areas = map->getWaterAreas();
        ASSERT_EQ(areas.size(), 2u) << "scale " << scale;
        EXPECT_EQ(areas[0].rectangle, stage::Rect(64.f, 96.f, 128.f, 64.f)) << "scale " << scale;
        EXPECT_EQ(areas[1].rectangle, stage::Rect(256.f, 0.f, 64.f, 32.f)) << "scale " << scale;
        // Reading the map only notes the areas; none is active or has a node until later.
        EXPECT_FALSE(areas[0].isActive);
        EXPECT_EQ(areas[0].node, nullptr);
    }
    EXPECT_TRUE(logged("lacks x, y, width or height"));
}

// Tries both sides of the limit: at 1000 pixels the background layer is skipped, at 1001 it is
// read.
TEST_F(SimpleMapTest, BackgroundBlocksAreReadOnlyOnFramesWiderThanAThousandPixels)
{
    auto background = blankRows(4, 3);
    background[2][1] = 'B';
    writeMap(mapPath("bg.tmx"), 4, 3, {{"Terrain_bg", background}});
    for (int width : {1000, 1001}) {
        stage::View view(stage::createHeadlessBackend(width, 600), stage::Size(static_cast<float>(width), 600.f),
                         160, 2048);
        stage::Director::getInstance()->setView(&view);
        SimpleMap* map = load("bg.tmx");
        // The view lives only for this pass of the loop, so the director must drop it first. Doing
        // so ahead of the ASSERT lines matters, because a failed ASSERT returns at once and would
        // leave the director with a dangling pointer.
        stage::Director::getInstance()->setView(nullptr);
        ASSERT_NE(map, nullptr);
        const auto backgrounds = recordsOfKind(map, GAME_OBJECT_TYPE_2_ROCK_BG);
        ASSERT_EQ(backgrounds.size(), width > 1000 ? 1u : 0u) << width;
        if (!backgrounds.empty()) {
            EXPECT_EQ(backgrounds[0]->intValue, SimpleMap::BACKGROUND_DEPTH);
            // Background blocks are scenery: the one at row 0, column 1 must not make its cell
            // solid.
            EXPECT_FALSE(map->getCell(0, 1)->solid);
        }
    }
}

// Takes a census of the level before anything is built and compares it after each scroll step, so
// a lost or doubled object is reported at the step where it happens.
TEST_F(SimpleMapTest, ScrollingAcrossAWideMapKeepsEveryRecordLiveOrPendingExactlyOnce)
{
    const int columns = 160;
    const int rows = 30;
    auto terrain = blankRows(columns, rows);
    auto bonus = blankRows(columns, rows);
    auto enemy = blankRows(columns, rows);
    auto scenery = blankRows(columns, rows);
    for (int x = 0; x < columns; ++x) {
        terrain[rows - 1][x] = '#';
        if (x % 3 == 0) terrain[rows - 8][x] = '#';
        if (x % 4 == 1) bonus[rows - 2][x] = 'o';
        if (x % 5 == 2) bonus[3][x] = 'g';
        if (x % 11 == 4) enemy[rows - 2][x] = 'b';
        if (x % 7 == 3) scenery[10][x] = 'w';
    }
    writeMap(mapPath("stream.tmx"), columns, rows,
             {{"Terrain", terrain}, {"Bonus", bonus}, {"Enemy", enemy}, {"WaterMiddle", scenery}});
    SimpleMap* map = load("stream.tmx");
    ASSERT_NE(map, nullptr);
    const std::multiset<Identity> level = everything(map);
    // The grids above hold 324 tiles: 160 + 54 terrain, 40 + 32 bonus, 15 enemy and 23 scenery.
    // The lower bound keeps the later comparisons from passing on a nearly empty level.
    ASSERT_GT(level.size(), 300u);

    map->prepareVisibleAreaFirstTime();
    ASSERT_GT(map->getChildrenCount(), 0u);

    auto check = [&](const std::string& where) {
        EXPECT_EQ(everything(map), level) << where;
        int minColumn, maxColumn, maxRow, minRow;
        map->getVisibleWindow(minColumn, maxColumn, maxRow, minRow);
        for (stage::Node* child : map->getChildren()) {
            // The unchecked cast relies on the children of this map all being game objects, unlike
            // the dynamic_cast in everything().
            auto* object = static_cast<GameObject*>(child);
            const CELL_COORDINATE c = object->getInitCoordinate();
            // Enemies may stay live some columns and rows outside the visible window, so their
            // bounds are widened; other kinds must lie within the window itself.
            const int extraColumns = isEnemyType(object->getObjectType()) ? SimpleMap::ENEMY_WINDOW_EXTRA_COLUMNS : 0;
            const int extraRows = isEnemyType(object->getObjectType()) ? SimpleMap::ENEMY_WINDOW_EXTRA_ROWS : 0;
            EXPECT_TRUE(c.column >= minColumn - extraColumns && c.column <= maxColumn + extraColumns &&
                        c.row >= minRow - extraRows && c.row <= maxRow + extraRows)
                << where << ": kind " << object->getObjectType() << " at " << c.row << "," << c.column;
        }
    };
    // One frame of scrolling. The position has to change first because the window follows from it;
    // then cells coming into view are built, and objects left outside are put back into their
    // cells.
    auto step = [&](const Vec2& position, const std::string& where) {
        map->setPosition(position);
        map->updateVisibleTerrainArea();
        map->removeGameObjectFromVisibleAreav2();
        check(where);
    };

    // The map moves left as the view goes right, so offsets are zero or negative: x goes down to
    // 640 - 5120 = -4480 and y to 640 - 960 = -320.
    const float minX = 640.f - map->getMapWidth();
    const float minY = 640.f - map->getMapHeight();
    float y = 0.f;
    // Right, less than a cell a frame, drifting up and down.
    for (float x = 0.f; x > minX; x -= 7.f) {
        // The direction flips every 200 points of x. For x from 0 to -196 the quotient is 0 and y
        // sinks by 5 a step, 29 steps to -145; from -203 to -399 it is -1, which counts as true,
        // and y climbs back to 0.
        y = std::clamp(y + ((static_cast<int>(x) / 200) % 2 ? 5.f : -5.f), minY, 0.f);
        step(Vec2(x, y), "x " + std::to_string(x));
    }
    // And back, faster than a cell a frame.
    for (float x = minX; x < 0.f; x += 45.f) step(Vec2(x, minY * 0.5f), "back x " + std::to_string(x));
    // Jumps of many cells at once.
    step(Vec2(-2500.f, minY), "jump right");
    step(Vec2(-300.f, 0.f), "jump left");
    step(Vec2(0.f, 0.f), "home");

    // The window is back where it started, and so are the objects.
    int minColumn, maxColumn, maxRow, minRow;
    map->getVisibleWindow(minColumn, maxColumn, maxRow, minRow);
    EXPECT_EQ(minColumn, 0);
    EXPECT_EQ(minRow, 0);
    const auto pending = map->countPendingRecords();
    const auto live = map->countLiveObjects();
    // The ground spans 160 columns, so in the home position some rocks must be live while others
    // still wait. If one side were zero, the window would not be dividing the map at all.
    EXPECT_GT(live.at(GAME_OBJECT_TYPE_2_ROCK), 0);
    EXPECT_GT(pending.at(GAME_OBJECT_TYPE_2_ROCK), 0);
}

// Tells apart two ways a builder can yield no object. The noFactoryFor result keeps the record in
// its cell for later, while a plain null drops it for good.
TEST_F(SimpleMapTest, KindsWithoutAFactoryWaitInTheirCellsWhileFailedBuildsAreDropped)
{
    // Coins have no factory yet; rocks have one that fails (a missing frame).
    MapObjectFactory::setBuilderOverride([](TILE_MAP_DATA& record) -> GameObject* {
        if (record.type == GAME_OBJECT_TYPE_2_COIN) return MapObjectFactory::noFactoryFor(record.type);
        return nullptr;
    });
    auto terrain = blankRows(6, 3);
    terrain[2][1] = '#';
    auto bonus = blankRows(6, 3);
    bonus[1][2] = 'o';
    writeMap(mapPath("families.tmx"), 6, 3, {{"Terrain", terrain}, {"Bonus", bonus}});
    SimpleMap* map = load("families.tmx");
    ASSERT_NE(map, nullptr);
    // Kind 3 is the rock and kind 19 the coin; the literal numbers pin down the values used in map
    // data.
    EXPECT_EQ(map->countPendingRecords(), (std::map<int, int>{{3, 1}, {19, 1}}));
    map->prepareVisibleAreaFirstTime();
    EXPECT_TRUE(map->countLiveObjects().empty());
    EXPECT_EQ(map->countPendingRecords(), (std::map<int, int>{{19, 1}}));
    EXPECT_TRUE(map->getCell(1, 2)->hasSnapshot);
    // The rock's cell stays solid although its object failed to build, so solidity comes from the
    // tile that was read and not from a live block.
    EXPECT_TRUE(map->getCell(0, 1)->solid);
    EXPECT_TRUE(MapObjectFactory::isWaitingForFactory(GAME_OBJECT_TYPE_2_COIN));
    EXPECT_TRUE(logged("no factory builds kind 19"));
    // Scrolls two cells (64 / 32) so the coin's cell is visited again; its record must be neither
    // lost nor added a second time.
    map->setPosition(Vec2(-64.f, 0.f));
    map->updateVisibleTerrainArea();
    map->removeGameObjectFromVisibleAreav2();
    EXPECT_EQ(map->countPendingRecords(), (std::map<int, int>{{19, 1}}));
}

// Follows one of three coins that is dying when it scrolls out of view. The map must keep it
// listed, not drop it, and save it on a later pass.
TEST_F(SimpleMapTest, DyingObjectOutsideTheWindowStaysListedUntilItCanBeSaved)
{
    MapObjectFactory::setBuilderOverride([](TILE_MAP_DATA& record) { return DyingPickup::create(record); });
    auto bonus = blankRows(40, 3);
    for (int x : {1, 2, 3}) bonus[2][x] = 'o';
    writeMap(mapPath("dying.tmx"), 40, 3, {{"Bonus", bonus}});
    SimpleMap* map = load("dying.tmx");
    ASSERT_NE(map, nullptr);
    map->prepareVisibleAreaFirstTime();
    ASSERT_EQ(map->getBonuses().size(), 3u);
    map->getBonuses()[1]->setIsDeath(true);
    GameObject* dying = map->getBonuses()[1];

    // 640 points are 20 columns, which puts the coins in columns 1 to 3 well behind the window.
    map->setPosition(Vec2(-640.f, 0.f));
    map->updateVisibleTerrainArea();
    map->removeGameObjectFromVisibleAreav2();
    EXPECT_EQ(map->getBonuses(), std::vector<GameObject*>{dying});
    EXPECT_EQ(map->countPendingRecords(), (std::map<int, int>{{19, 2}}));

    dying->setIsDeath(false);
    // The window has not moved since, so the clean-up alone is enough: it tries again with objects
    // it had to leave behind.
    map->removeGameObjectFromVisibleAreav2();
    EXPECT_TRUE(map->getBonuses().empty());
    EXPECT_EQ(map->countPendingRecords(), (std::map<int, int>{{19, 3}}));
}

// The grid is 10 by 5 cells, 320 by 160 points, with one rock in the top right cell. Reading a
// cell outside the grid gives null, whereas saving or removing an object past the top or right
// edge uses the nearest edge cell.
TEST_F(SimpleMapTest, CellsComputedPastTheGridEdgesAreClampedOrSkipped)
{
    auto terrain = blankRows(10, 5);
    terrain[0][9] = '#';
    writeMap(mapPath("edges.tmx"), 10, 5, {{"Terrain", terrain}});
    SimpleMap* map = load("edges.tmx");
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->getCell(4, 9)->solid);
    EXPECT_EQ(map->getCell(5, 9), nullptr);
    EXPECT_EQ(map->getCell(4, 10), nullptr);

    TILE_MAP_DATA coin;
    coin.type = GAME_OBJECT_TYPE_2_COIN;
    coin.row = 4;
    coin.column = 9;
    // At x = map width and y = map height: one past the last column and row.
    StubObject* past = StubObject::create(coin);
    // This position computes to row 160 / 32 = 5 and column 320 / 32 = 10, both one too high, so
    // the coin has to land in cell (4, 9) behind the rock's record.
    past->setPosition(Vec2(map->getMapWidth(), map->getMapHeight()));
    map->addChild(past);
    map->saveInstance(past);
    const auto& corner = map->getCell(4, 9)->records;
    ASSERT_EQ(corner.size(), 2u);
    EXPECT_EQ(corner[1].type, GAME_OBJECT_TYPE_2_COIN);
    EXPECT_EQ(corner[1].row, 4);
    EXPECT_EQ(corner[1].column, 9);

    // Left of the map nothing is kept.
    StubObject* left = StubObject::create(coin);
    left->setPosition(Vec2(-1.f, 40.f));
    map->saveInstance(left);
    // The count is still the single coin saved in the corner: x = -1 computes to column -1, and
    // that object is discarded instead of being moved to column 0.
    EXPECT_EQ(map->countPendingRecords().at(GAME_OBJECT_TYPE_2_COIN), 1);

    // A crumbling block removed past the top edge opens the top cell.
    CrumbledBlock* block = CrumbledBlock::create(Vec2(map->getMapWidth() - 1.f, map->getMapHeight() + 40.f));
    map->addChild(block);
    // The block stands at (319, 200), which is column 9 and row 6. The row is brought down to 4,
    // so the corner cell is the one that opens.
    map->removeInstance(block);
    EXPECT_FALSE(map->getCell(4, 9)->solid);

    // A map scrolled far past its right and top edges keeps its window in
    // the grid.
    for (const Vec2& position : {Vec2(-5000.f, -5000.f), Vec2(5000.f, 5000.f)}) {
        map->setPosition(position);
        map->updateVisibleTerrainArea();
        map->removeGameObjectFromVisibleAreav2();
        int minColumn, maxColumn, maxRow, minRow;
        map->getVisibleWindow(minColumn, maxColumn, maxRow, minRow);
        // Both ends of the window must be valid indexes, after the overshoot in the negative
        // direction as well as the positive one.
        for (int column : {minColumn, maxColumn}) EXPECT_TRUE(column >= 0 && column < 10) << column;
        for (int row : {minRow, maxRow}) EXPECT_TRUE(row >= 0 && row < 5) << row;
    }
}

// The three blocks lie in map row 0, at columns 2, 4 and 6. The rewind restores terrain but must
// not refill a block whose treasure was already released.
TEST_F(SimpleMapTest, RewoundQuestionBlockThatWasEmptiedComesBackEmpty)
{
    auto terrain = blankRows(8, 3);
    terrain[2][2] = '!';
    terrain[2][4] = '!';
    terrain[2][6] = '#';
    writeMap(mapPath("rewind.tmx"), 8, 3, {{"Terrain", terrain}});
    SimpleMap* map = load("rewind.tmx");
    ASSERT_NE(map, nullptr);
    map->prepareVisibleAreaFirstTime();
    ASSERT_EQ(map->countLiveObjects().at(GAME_OBJECT_TYPE_2_TREASURE_ROCK), 2);

    // The block in column 2 was opened, and the one in column 6 crumbled away.
    map->getReleasedTreasures()[2 * SimpleMap::TREASURE_KEY_COLUMN_FACTOR + 0] = GAME_OBJECT_TYPE_2_GEM;
    // Clearing the flag by hand stands for the crumbled block. The released-treasure entry before
    // it is keyed by column times the factor plus row, here column 2 and row 0.
    map->getCell(0, 6)->solid = false;
    // The revival saves every live object in place before it rewinds.
    std::vector<GameObject*> live;
    // Saving can take an object off the map, so the pointers are gathered first and the saving
    // loop does not walk the child list while it changes.
    for (stage::Node* child : map->getChildren()) live.push_back(static_cast<GameObject*>(child));
    for (GameObject* object : live) object->saveInstaneState();
    // Column 1 lies left of all three blocks, so each of them falls within the rewound part.
    map->rewindFromColumn(1);

    const auto blocks = recordsOfKind(map, GAME_OBJECT_TYPE_2_TREASURE_ROCK);
    ASSERT_EQ(blocks.size(), 2u);
    for (const TILE_MAP_DATA* block : blocks)
        EXPECT_EQ(block->treasureType, block->column == 2 ? TREASURE_NONE : TREASURE_GEM) << block->column;
    EXPECT_TRUE(map->getCell(0, 6)->solid);
    EXPECT_TRUE(map->getSnapshots().empty());
    // The rewind uses up the snapshots and the released-treasure list. What the list held now
    // lives on in the records, as the emptied block in column 2 shows.
    EXPECT_TRUE(map->getReleasedTreasures().empty());
    // Rebuilt once, not twice.
    map->prepareVisibleAreaFirstTime();
    // A count above two would mean that a saved copy and a restored copy of the same block had
    // both been built.
    EXPECT_EQ(map->countLiveObjects().at(GAME_OBJECT_TYPE_2_TREASURE_ROCK), 2);
}

TEST_F(SimpleMapTest, UnreadableTileMapGivesNoMapAndAReason)
{
    // The temporary stream closes at the end of this statement, so the unfinished tag is on disk
    // before the map is read.
    std::ofstream(mapPath("broken.tmx")) << "<map";
    EXPECT_EQ(SimpleMap::createWithTileMap(mapPath("broken.tmx").string()), nullptr);
    std::string reason;
    EXPECT_FALSE(SimpleMap::checkTileMapFile(mapPath("broken.tmx").string(), reason));
    EXPECT_NE(reason.find("broken.tmx"), std::string::npos) << reason;
    EXPECT_TRUE(SimpleMap::checkTileMapFile((fs::path(POCKO_FIXTURES) / "maps" / "small.tmx").string(), reason));
    // The check borrows the log and gives it back.
    logLines.clear();
    // The stored lines were just cleared, so only this message can satisfy the check. It would be
    // missing if checkTileMapFile had kept the log for itself.
    STAGE_LOG_WARN("after the check");
    EXPECT_TRUE(logged("after the check"));
}

// Cleaning takes down the objects, their list and the physics world together, so the world pointer
// is null afterwards and must not be used.
TEST_F(SimpleMapTest, CleanMapDestroysEveryBodyAndResetsTheScore)
{
    auto bonus = blankRows(6, 3);
    bonus[1][1] = 'o';
    bonus[1][3] = 'g';
    writeMap(mapPath("clean.tmx"), 6, 3, {{"Bonus", bonus}});
    SimpleMap* map = load("clean.tmx");
    ASSERT_NE(map, nullptr);
    map->prepareVisibleAreaFirstTime();
    ASSERT_EQ(map->getBonuses().size(), 2u);
    // Each of the two bonuses has brought one body into the world, so there is something for
    // cleanMap to destroy.
    EXPECT_EQ(map->getWorld()->GetBodyCount(), 2);
    for (GameObject* bonusObject : map->getBonuses()) EXPECT_NE(bonusObject->getTag(), nullptr);
    // A score other than zero is needed first, or the reset could not be seen.
    LevelScore::getInstance()->setScore(40.f);
    map->cleanMap();
    EXPECT_EQ(map->getWorld(), nullptr);
    EXPECT_EQ(map->getChildrenCount(), 0u);
    EXPECT_TRUE(map->getBonuses().empty());
    EXPECT_EQ(LevelScore::getInstance()->getScore(), 0.f);
}

} // namespace
