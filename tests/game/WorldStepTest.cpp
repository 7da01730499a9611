// The world step: the hero's box against the cells, the camera's limits, the
// contact pass and its removal queue, and the hero's frame-stepped movement
// (run, held and tapped jumps, the mid-air jump) on small made-up maps.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include <rapidjson/document.h>

#include "LevelTestSupport.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonClip.h"
#include "engine/skeleton/SkeletonData.h"
#include "game/GameObject.h"
#include "game/SimpleMap.h"
#include "objects/player/Player.h"

using namespace level_test;
using stage::Vec2;

namespace {

// A map object without art: a 32-point square on its record's cell that
// counts what the map tells it.
class CountingObject : public GameObject {
public:
    // Only the position, type and cell of the record are taken over, so a test can fill just those
    // fields. The result is autoreleased: it lives on only if the map takes it as a child or the
    // caller retains it, which is why the coin tests call retain before the coin leaves.
    static CountingObject* create(const TILE_MAP_DATA& record)
    {
        auto* object = new CountingObject();
        object->init();
        object->setContentSize(stage::Size(CELL_SIZE, CELL_SIZE));
        object->setPosition(record.position);
        object->setObjectType(record.type);
        object->setInitCoordinate(CELL_COORDINATE(record.row, record.column));
        object->autorelease();
        return object;
    }
    // Called by the map from inside its collision check when the hero's head meets the object, so
    // the counter shows how often one check reports the bump.
    void collideAtBottom(stage::Ref*, stage::SEL_CallFuncN) override { ++bumpsFromBelow; }
    // Portals stop nobody, as the real ones.
    bool isAllowCollide() override { return !isPortal(); }
    // The four side queries and isAllowCollide share one answer, so a portal lets the hero through
    // from every direction, while any other type says yes to all of them.
    bool canCollideTopWith(GameObject*) override { return !isPortal(); }
    bool canCollideBottomWith(GameObject*) override { return !isPortal(); }
    bool canCollideLeftWith(GameObject*) override { return !isPortal(); }
    bool canCollideRightWith(GameObject*) override { return !isPortal(); }
    bool isPortal()
    {
        return getObjectType() == GAME_OBJECT_TYPE_2_START_POINT || getObjectType() == GAME_OBJECT_TYPE_2_COMPLETE;
    }
    // The count is raised before the base call because that call takes the object off the map and
    // may drop the last reference to it. Nothing may touch the object after the base call, and a
    // test that reads removals later needs its own retain.
    void removeInstance() override
    {
        ++removals;
        // The physics body goes first, so that a later world step cannot report a contact with an
        // object that is no longer on the map.
        clearBody();
        GameObject::removeInstance();
    }
    int bumpsFromBelow = 0;
    int removals = 0;
};

// Each test gets the base fixture's environment, the sprite frames of the content pack and a
// factory that builds counting objects in place of the game's own. A test then draws a map as text
// with level() and drives it one call of run or idle per frame.
class WorldStepTest : public LevelTest {
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        const fs::path sheets = fs::path(POCKO_ASSETS) / "sd";
        // Without the content pack the test counts as skipped, not failed. The macro returns from
        // this SetUp only, so a derived SetUp has to ask IsSkipped() before it goes on; gtest
        // still calls TearDown.
        if (!fs::exists(sheets / "sprites.plist")) GTEST_SKIP() << "content pack not built at " << POCKO_ASSETS;
        // This replaces the whole list of search paths. The sheet is then found by its bare file
        // name in the next line.
        stage::FileUtils::getInstance()->setSearchPaths({"", sheets.string()});
        ASSERT_TRUE(stage::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sprites.plist"));
        // Has to be set before level() loads a map, because the terrain and bonus objects are
        // built during loading. Tests rely on it when they cast map objects to CountingObject and
        // read the counters.
        MapObjectFactory::setBuilderOverride([](TILE_MAP_DATA& record) { return CountingObject::create(record); });
    }

    void TearDown() override
    {
        // The frame cache is a singleton that outlives the test, so it is emptied here to keep one
        // test's frames from reaching the next.
        stage::SpriteFrameCache::getInstance()->removeSpriteFrames();
        LevelTest::TearDown();
    }

    // A map drawn from rows of characters (top row first) with the hero's
    // start 'S', loaded and populated; the hero stands on its start.
    SimpleMap* level(const std::vector<std::string>& terrain, const std::vector<std::string>& bonus = {},
                     const std::string& objectGroups = "")
    {
        // The drawing needs at least one row, and all rows must be as long as the first, since
        // that row alone gives the number of columns and the loop below indexes every row up to
        // it.
        const int rows = static_cast<int>(terrain.size());
        const int columns = static_cast<int>(terrain.front().size());
        std::vector<std::string> blocks = terrain;
        std::vector<std::string> start = blankRows(columns, rows);
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < columns; ++x) {
                // The start mark moves from the terrain drawing to a layer of its own and leaves
                // an empty cell behind, so the hero does not start inside a block.
                if (blocks[y][x] != 'S') continue;
                blocks[y][x] = '.';
                start[y][x] = 'S';
            }
        }
        std::vector<MapLayer> layers = {{"Terrain", blocks}, {"Player", start}};
        if (!bonus.empty()) layers.push_back({"Bonus", bonus});
        // A second call in the same test writes over the same file. Tests that loop over cases
        // therefore get a newly loaded map and a new hero each time.
        writeMap(mapPath("level.tmx"), columns, rows, layers, objectGroups);
        SimpleMap* map = SimpleMap::createWithTileMap(mapPath("level.tmx").string());
        // A map that cannot be read, or one without a hero, comes back as null; callers check for
        // it before they use the map.
        if (!map) return nullptr;
        map->loadMap();
        if (!map->getPlayer()) return nullptr;
        // The test database's player has no hearts; a hero without any
        // dies on its first frame.
        LevelScore::getInstance()->setHeathPoint(LevelScore::MAX_HEATH_POINT);
        return map;
    }

    CountingObject* terrainAt(SimpleMap* map, int row, int column)
    {
        // Rows count from the bottom here, while the drawings have the top row first: in an 8-row
        // map the string at index 3 is row 7 - 3 = 4. An empty cell and an object of another class
        // both give null.
        return dynamic_cast<CountingObject*>(map->getCell(row, column)->terrain);
    }

    // Frames of play with the controls held as `control` says.
    static void frames(SimpleMap* map, int count, const std::function<void(SimpleMap*)>& control)
    {
        // One call of the control is one frame, because run and idle each advance the map by a
        // frame. Jump presses and releases are made outside this helper, between frames.
        for (int i = 0; i < count; ++i) control(map);
    }
};

// 16 columns by 8 rows: ground along the bottom, walls at both ends, a block
// to bump at (4, 5), a ledge at (2, 10) with nothing left of it, a wall at
// column 8 on rows 1 and 2.
const std::vector<std::string> kCourse = {
    "################",
    "#..............#",
    "#..............#",
    "#....#.........#",
    "#..............#",
    "#.......#.#....#",
    "#S......#......#",
    "################",
};

} // namespace

// ---------------------------------------------------------------- the hero against the cells

TEST_F(WorldStepTest, HeroBoxAgainstTheCellsGivesTheMaskAndTheCorrectedPlace)
{
    SimpleMap* map = level(kCourse);
    ASSERT_NE(map, nullptr);
    Player* hero = map->getPlayer();
    // The corrected places below depend on this size. The position is the middle of the feet, so
    // the box reaches 12 points to each side and 50 up.
    ASSERT_EQ(hero->getContentSize(), stage::Size(24.f, 50.f));

    // One move from a resting place to a wanted place, with the sides that should report a hit,
    // the place the map should allow instead, and whether the cell under the hero's x carries him.
    struct Case {
        const char* what;
        Vec2 from;
        Vec2 to;
        int mask;
        Vec2 corrected;
        bool onCentre;
    };
    // Cells are 32 points, so the numbers follow from the drawing. The wall at column 8 starts at
    // 256 and stops the hero at 256 - 12 = 244. The block in row 4 has its underside at 128 and
    // stops the feet at 128 - 50 = 78. At x = 316 the box spans 304 to 328 and catches the ledge
    // at 320, but the hero's x lies over the empty column 9, so onCentre is false.
    const Case cases[] = {
        {"landing on the ground", {64.f, 40.f}, {64.f, 30.f}, SimpleMap::COLLIDE_BOTTOM, {64.f, 32.f}, true},
        {"standing on a cell's centre", {64.f, 32.f}, {64.f, 31.37f}, SimpleMap::COLLIDE_BOTTOM, {64.f, 32.f}, true},
        {"landing on a ledge's edge", {316.f, 97.f}, {316.f, 90.f}, SimpleMap::COLLIDE_BOTTOM, {316.f, 96.f}, false},
        {"falling past the ledge's edge", {306.f, 97.f}, {306.f, 90.f}, 0, {306.f, 90.f}, false},
        {"head bump", {176.f, 70.f}, {176.f, 80.f}, SimpleMap::COLLIDE_TOP, {176.f, 78.f}, false},
        {"walking into a wall on the right", {240.f, 32.f}, {246.f, 31.37f},
         SimpleMap::COLLIDE_BOTTOM | SimpleMap::COLLIDE_RIGHT, {244.f, 32.f}, true},
        {"walking into a wall on the left", {46.f, 32.f}, {40.f, 31.37f},
         SimpleMap::COLLIDE_BOTTOM | SimpleMap::COLLIDE_LEFT, {44.f, 32.f}, true},
        {"walking on past the wall's foot", {200.f, 32.f}, {206.f, 31.37f}, SimpleMap::COLLIDE_BOTTOM, {206.f, 32.f},
         true},
        {"rising in the open", {100.f, 40.f}, {100.f, 48.f}, 0, {100.f, 48.f}, false},
    };
    CountingObject* bumped = terrainAt(map, 4, 5);
    ASSERT_NE(bumped, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The block is shared by all cases and keeps its count, so each case compares against the
        // count it started with.
        const int bumpsBefore = bumped->bumpsFromBelow;
        hero->setPosition(c.from);
        // Goes in as the wanted place and comes back as the corrected one, hence the copy of the
        // case's value.
        Vec2 next = c.to;
        // Starts as the opposite of what is expected, so the check below fails if the collision
        // code leaves the flag unset.
        bool onCentre = !c.onCentre;
        EXPECT_EQ(map->internalDetectCollision(c.from, next, onCentre), c.mask);
        EXPECT_NEAR(next.x, c.corrected.x, 1e-3f);
        EXPECT_NEAR(next.y, c.corrected.y, 1e-3f);
        EXPECT_EQ(onCentre, c.onCentre);
        // The block above hears the bump once, and only when it is bumped.
        EXPECT_EQ(bumped->bumpsFromBelow - bumpsBefore, (c.mask & SimpleMap::COLLIDE_TOP) ? 1 : 0);
    }
}

TEST_F(WorldStepTest, HeroFallingAgainstAWallClingsWhenItMayElseSlidesAtMostSixteen)
{
    SimpleMap* map = level(kCourse);
    ASSERT_NE(map, nullptr);
    Player* hero = map->getPlayer();
    // Falling fast beside the wall at column 8 while pressing into it: the
    // wall's lower cell seems to hold the feet and its upper cell blocks the
    // side, so the hero may not simply stand there.
    for (const bool mayCling : {false, true}) {
        SCOPED_TRACE(mayCling ? "airborne: clings" : "not airborne: slides");
        hero->setPosition(Vec2(242.f, 70.f));
        // The status decides the outcome: in a jump the hero may take hold of the wall, while from
        // idle he may not and slides down it.
        hero->setPlayerStatus(mayCling ? PLAYER_STATUS_JUMP : PLAYER_STATUS_IDLE);
        hero->forceFallDown();
        // From (242, 70) this asks for (248, 40). The box would then reach 260, past the wall's
        // face at 256, and the feet would be below 64, the top of the wall's lower cell. That
        // gives the bottom and right hits at once.
        Vec2 v(6.f, -30.f);
        Vec2 next = hero->getPosition() + v;
        bool onCentre = true;
        const int mask = map->internalDetectCollision(hero->getPosition(), next, onCentre);
        ASSERT_EQ(mask, SimpleMap::COLLIDE_BOTTOM | SimpleMap::COLLIDE_RIGHT);
        // Column 7 under the hero's x is empty, so only the edge of the box touches the wall. This
        // flag tells a false floor from a real one.
        EXPECT_FALSE(onCentre);
        EXPECT_FLOAT_EQ(next.x, 244.f);
        // Detection only corrects the wanted place. This second step settles where the hero ends
        // up and in which status, and it needs the mask, the speed and the flag from the same
        // detection.
        map->balanceAfterCollide(mask, v, next, onCentre);
        if (mayCling) {
            EXPECT_EQ(hero->getPlayerStatus(), PLAYER_STATUS_CLIMB);
            EXPECT_TRUE(hero->getAnchorToWall());
            // The clinging hero is held at the top of the wall's lower cell, 2 * 32 = 64.
            EXPECT_FLOAT_EQ(hero->getPositionY(), 64.f);
        } else {
            // The asked fall was 30 points, but a slide along a wall is cut to 16 in one frame, so
            // the feet go from 70 to 54.
            EXPECT_FLOAT_EQ(hero->getPositionY(), 70.f - 16.f);
        }
    }
}

// ---------------------------------------------------------------- the camera

TEST_F(WorldStepTest, CameraStopsAtTheMapEdges)
{
    // 60 by 30 cells make a map of 1920 by 960 points. The asserts below check that this is larger
    // than the screen both ways, as otherwise there would be nothing to scroll.
    std::vector<std::string> wide(30, std::string(60, '.'));
    wide.back() = std::string(60, '#');
    wide[28][1] = 'S';
    // Two blocks at the right end form a wall, so the hero of the long run below stops there and
    // does not leave the map.
    wide[28][59] = '#';
    wide[27][59] = '#';
    SimpleMap* map = level(wide);
    ASSERT_NE(map, nullptr);
    Player* hero = map->getPlayer();
    const stage::Size screen = stage::Director::getInstance()->getVisibleSize();
    // The map's position is zero at its left and bottom edges and goes negative as the camera
    // moves right or up. The limit is the screen size less the map size, where the far edge of the
    // map meets the far edge of the screen.
    const float minX = screen.width - map->getMapWidth();
    const float minY = screen.height - map->getMapHeight();
    ASSERT_LT(minX, 0.f);
    ASSERT_LT(minY, 0.f);
    EXPECT_FLOAT_EQ(map->getMinMapX(), minX);

    hero->setPosition(Vec2(40.f, 32.f));
    // Near the left end, centring the hero would ask for a positive map position; the result is
    // held at 0.
    EXPECT_FLOAT_EQ(map->centerPlayerX(), 0.f);
    hero->setPosition(Vec2(900.f, 32.f));
    // In the middle of the map no limit applies, so the hero is simply put at half the screen's
    // width.
    EXPECT_FLOAT_EQ(map->centerPlayerX(), screen.width / 2.f - 900.f);
    hero->setPosition(Vec2(map->getMapWidth() - 20.f, 32.f));
    EXPECT_FLOAT_EQ(map->centerPlayerX(), minX);

    // Placed at once (a revival): the far top right corner, then home.
    hero->setPosition(Vec2(map->getMapWidth() - 20.f, map->getMapHeight() - 60.f));
    // Sets both axes in one call, without steps. The two corners together reach the limits at both
    // ends of each axis.
    map->centerPlayerInMap();
    EXPECT_FLOAT_EQ(map->getPositionX(), minX);
    EXPECT_FLOAT_EQ(map->getPositionY(), minY);
    hero->setPosition(Vec2(40.f, 32.f));
    map->centerPlayerInMap();
    EXPECT_FLOAT_EQ(map->getPositionX(), 0.f);
    EXPECT_FLOAT_EQ(map->getPositionY(), 0.f);

    // Stepped: a hero running to the right end never drags the map past it.
    for (int i = 0; i < 700; ++i) {
        map->run(MOVE_DIRECTION_RIGHT);
        ASSERT_GE(map->getPositionX(), minX - 1e-3f);
        ASSERT_LE(map->getPositionX(), 0.f);
    }
    EXPECT_FLOAT_EQ(map->getPositionX(), minX);
}

// ---------------------------------------------------------------- contacts

TEST_F(WorldStepTest, HeroWalkingIntoACoinEatsItOnceAndTheCoinLeavesOnce)
{
    std::vector<std::string> ground = {"..........", "..........", ".S........", "##########"};
    std::vector<std::string> coins = {"..........", "..........", ".....o....", ".........."};
    SimpleMap* map = level(ground, coins);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->getBonuses().size(), 1u);
    // The layer's only mark gives one bonus, so the front of the list is the coin.
    auto* coin = dynamic_cast<CountingObject*>(map->getBonuses().front());
    ASSERT_NE(coin, nullptr);
    // The map lets go of the coin when it is eaten, and the test reads its parent and its counter
    // afterwards. The matching release is at the end of the test.
    coin->retain();
    LevelScore* score = LevelScore::getInstance();
    // The score object is a singleton, so gains are measured from here and no starting value is
    // assumed.
    const int coinsBefore = score->getNumberCoin();
    const int pointsBefore = score->pointAllObject();

    int frame = 0;
    // Having no parent is the sign that the coin has left the map. The limit of 120 frames keeps
    // the loop finite if the hero never reaches it.
    for (; frame < 120 && coin->getParent(); ++frame) map->run(MOVE_DIRECTION_RIGHT);
    EXPECT_EQ(coin->getParent(), nullptr) << "the coin is still on the map after " << frame << " frames";
    EXPECT_EQ(coin->removals, 1);
    EXPECT_EQ(score->getNumberCoin(), coinsBefore + 1);
    EXPECT_EQ(score->pointAllObject(), pointsBefore + LevelScore::getMark(GAME_OBJECT_TYPE_2_COIN));
    // The coin must leave the map's own list as well as the scene, since a leftover entry would
    // point to an object that was removed.
    EXPECT_TRUE(map->getBonuses().empty());
    // The hero walks on past where it was; nothing more is eaten.
    frames(map, 30, [](SimpleMap* m) { m->run(MOVE_DIRECTION_RIGHT); });
    EXPECT_EQ(score->getNumberCoin(), coinsBefore + 1);
    EXPECT_EQ(coin->removals, 1);
    coin->release();
}

TEST_F(WorldStepTest, ObjectQueuedTwiceLeavesOnce)
{
    std::vector<std::string> ground = {"..........", ".S........", "##########"};
    std::vector<std::string> coins = {"..........", "......o...", ".........."};
    SimpleMap* map = level(ground, coins);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->getBonuses().size(), 1u);
    auto* coin = static_cast<CountingObject*>(map->getBonuses().front());
    // Keeps the coin readable after the flush has taken it off the map.
    coin->retain();
    // Queueing removes nothing yet; the flush does the work. An object can be queued more than
    // once before that, for example by two contacts, and must still get a single removeInstance
    // call.
    map->queueRemoval(coin);
    map->queueRemoval(coin);
    map->flushRemovalQueue();
    EXPECT_EQ(coin->removals, 1);
    EXPECT_EQ(coin->getParent(), nullptr);
    EXPECT_TRUE(map->getBonuses().empty());
    // The next physics step finds no pair with the object that left.
    map->updateBox2DWorld(SimpleMap::WORLD_STEP_SECONDS);
    EXPECT_EQ(coin->removals, 1);
    coin->release();
}

TEST_F(WorldStepTest, LockOpensForTheHeroMovingRightAndClosesTheWayBack)
{
    SimpleMap* map = level({"..........", "..........", "..........", ".S........", "##########"});
    ASSERT_NE(map, nullptr);
    Player* hero = map->getPlayer();
    TILE_MAP_DATA record;
    record.type = GAME_OBJECT_TYPE_2_LOCK_ROCK;
    record.row = 1;
    record.column = 6;
    // Asks the map for the place of the cell, so the lock's position and its cell agree. Row 1,
    // column 6 spans 192 to 224 across and 32 to 64 up, level with the standing hero.
    record.position = map->getLocalPositionForCoordinate(1, 6);
    CountingObject* lock = CountingObject::create(record);
    map->addChild(lock);
    CELL* lockCell = map->getCell(1, 6);
    // The collision check reads the cell while the object is what gets removed, so solid,
    // terrainType and terrain are set together. No record is stored in the cell here; the revival
    // test further down does that, because it needs the lock to be built again.
    lockCell->solid = true;
    lockCell->terrainType = GAME_OBJECT_TYPE_2_LOCK_ROCK;
    lockCell->terrain = lock;

    // From the right, moving left, the lock blocks like a wall and stays.
    hero->setPosition(Vec2(236.f, 32.f));
    Vec2 next(232.f, 31.37f);
    bool onCentre = false;
    EXPECT_EQ(map->internalDetectCollision(hero->getPosition(), next, onCentre),
              SimpleMap::COLLIDE_BOTTOM | SimpleMap::COLLIDE_LEFT);
    EXPECT_EQ(lockCell->terrain, lock);

    // From the left, moving right, it opens and the three cells behind the
    // hero close for good.
    hero->setPosition(Vec2(176.f, 32.f));
    next = Vec2(180.f, 31.37f);
    EXPECT_EQ(map->internalDetectCollision(hero->getPosition(), next, onCentre), SimpleMap::COLLIDE_BOTTOM);
    // The move is left uncut: the lock opens within the same check, and the hero loses no frame to
    // it.
    EXPECT_FLOAT_EQ(next.x, 180.f);
    EXPECT_FALSE(lockCell->solid);
    EXPECT_EQ(lockCell->terrain, nullptr);
    EXPECT_EQ(lock->getParent(), nullptr);
    for (int row = 1; row <= 3; ++row) {
        // The closed cells run from the lock's row upwards, rows 1 to 3, in column 4.
        const CELL* behind = map->getCell(row, 4);
        EXPECT_TRUE(behind->solid) << row;
        // Each closed cell gets a type of its own and a real object, so later checks see ordinary
        // solid terrain there.
        EXPECT_EQ(behind->terrainType, GAME_OBJECT_TYPE_2_GHOST_ROCK) << row;
        ASSERT_NE(behind->terrain, nullptr) << row;
        EXPECT_EQ(behind->terrain->getObjectType(), GAME_OBJECT_TYPE_2_GHOST_ROCK);
    }
    EXPECT_EQ(map->getGhostRocks().size(), 3u);
    // These are the cells that were closed, not the lock's own cell. The map remembers them, so a
    // revival can open them again.
    EXPECT_EQ(map->getLockCells().size(), 3u);
}

TEST_F(WorldStepTest, LevelEndsWhenTheHeroFallsIntoAPitOrOffTheMapAndStandsStill)
{
    struct Case {
        const char* what;
        bool pit;
        const char* ended;
    };
    const Case cases[] = {{"a pit caught the hero", true, "died"}, {"the ground ends", false, "died"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The ground covers columns 0 to 3 and ends at x = 128. Each case loads its own map,
        // because a level that has ended stays ended.
        SimpleMap* map = level({"..........", ".S........", "####......"});
        ASSERT_NE(map, nullptr);
        Player* hero = map->getPlayer();
        EXPECT_EQ(map->getLevelEnded(), "");
        if (c.pit) {
            TILE_MAP_DATA record;
            record.type = GAME_OBJECT_TYPE_2_DEPTH;
            // Stands in for the hero landing on a pit: the map is told directly, and no pit has to
            // be drawn.
            map->handleCollideAtTopTerrain(CountingObject::create(record));
        }
        int frame = 0;
        // The loop ends as soon as the map gives a reason for the end, so frame holds the number
        // of run calls that were needed.
        for (; frame < 300 && map->getLevelEnded().empty(); ++frame) map->run(MOVE_DIRECTION_RIGHT);
        EXPECT_EQ(map->getLevelEnded(), c.ended);
        if (c.pit) {
            // The pit is noted when it is touched, and the first frame after that ends the level.
            EXPECT_EQ(frame, 1);
        } else {
            // Four cells are 128 points: the hero must have walked off the ground before the level
            // ended.
            EXPECT_GT(hero->getPositionX(), 4 * CELL_SIZE);
        }
        const Vec2 stopped = hero->getPosition();
        // The map may still be driven after the end. These calls must leave the hero where he
        // stopped, to the exact point.
        frames(map, 10, [](SimpleMap* m) { m->run(MOVE_DIRECTION_RIGHT); });
        EXPECT_EQ(hero->getPosition(), stopped);
        EXPECT_NE(map->getLevelStateJson().find("\"ended\":\"died\""), std::string::npos);
    }
}

// ---------------------------------------------------------------- the hero's movement

namespace {

const std::vector<std::string> kField = {
    "..............................",
    "..............................",
    "..............................",
    "..............................",
    "..............................",
    "..............................",
    "..............................",
    ".S............................",
    "##############################",
};

} // namespace

TEST_F(WorldStepTest, RunStartsWithoutAdvanceAndTopsOutAtThreePointSevenFive)
{
    SimpleMap* map = level(kField);
    ASSERT_NE(map, nullptr);
    Player* hero = map->getPlayer();
    // Settle on the ground first.
    frames(map, 5, [](SimpleMap* m) { m->idle(MOVE_DIRECTION_RIGHT); });
    ASSERT_EQ(hero->getPlayerStatus(), PLAYER_STATUS_IDLE);
    ASSERT_FLOAT_EQ(hero->getPositionY(), 32.f);

    std::vector<float> steps;
    for (int i = 0; i < 60; ++i) {
        // The distance covered is measured from positions, so the test sees what the frame really
        // moved and not only the stored speed.
        const float x = hero->getPositionX();
        map->run(MOVE_DIRECTION_RIGHT);
        steps.push_back(hero->getPositionX() - x);
        // Walking up to 1.85, running from the frame the speed passes it.
        EXPECT_EQ(hero->getPlayerStatus(),
                  hero->getForwardSpeed() > Player::WALK_TOP_SPEED_PT ? PLAYER_STATUS_RUN : PLAYER_STATUS_WALK)
            << "frame " << i << ", speed " << hero->getForwardSpeed();
    }
    // A frame moves by the speed it began with and then adds 0.1. The first frame covers 0, the
    // second 0.1 and the eleventh 1.0.
    EXPECT_FLOAT_EQ(steps[0], 0.f);
    EXPECT_NEAR(steps[1], 0.1f, 1e-4f);
    EXPECT_NEAR(steps[10], 1.0f, 1e-4f);
    // The run starts on the frame the speed passes 1.85.
    EXPECT_EQ(hero->getPlayerStatus(), PLAYER_STATUS_RUN);
    // The steps may never get shorter on the way up; the small allowance is for float rounding.
    for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_GE(steps[i] + 1e-4f, steps[i - 1]) << i;
    // At 0.1 a frame the top of 3.75 is reached after 38 frames, so the last of the 60 steps is at
    // full speed.
    EXPECT_NEAR(steps.back(), 3.75f, 1e-3f);
    EXPECT_FLOAT_EQ(hero->getPositionY(), 32.f);

    // Reversing keeps the run through the turn.
    for (int i = 0; i < 40; ++i) map->run(MOVE_DIRECTION_LEFT);
    EXPECT_EQ(hero->getPlayerStatus(), PLAYER_STATUS_RUN);
    EXPECT_EQ(hero->getFacing(), MOVE_DIRECTION_LEFT);
}

TEST_F(WorldStepTest, HeldJumpRisesAbout129AndATappedOneAbout60)
{
    SimpleMap* map = level(kField);
    ASSERT_NE(map, nullptr);
    Player* hero = map->getPlayer();
    frames(map, 5, [](SimpleMap* m) { m->idle(MOVE_DIRECTION_RIGHT); });
    const float ground = hero->getPositionY();
    ASSERT_FLOAT_EQ(ground, 32.f);

    // Held to the top and beyond, counted frame by frame; the hero lands.
    auto apexOfJump = [&](bool tapped) {
        // Presses the button without moving the hero; the rise begins with the next frame.
        map->jump(JUMP_DIRECTION_UP, MOVE_DIRECTION_RIGHT);
        // Released before any frame has passed, which makes this the shortest possible tap.
        if (tapped) map->jump(JUMP_DIRECTION_DOWN, MOVE_DIRECTION_RIGHT);
        float apex = ground;
        for (int i = 0; i < 120; ++i) {
            map->idle(MOVE_DIRECTION_RIGHT);
            apex = std::max(apex, hero->getPositionY());
        }
        // The held button has to be released before the next jump, or the tapped case would start
        // with it still down.
        if (!tapped) map->jump(JUMP_DIRECTION_DOWN, MOVE_DIRECTION_RIGHT);
        // Gives the hero time to land and return to idle, since the next jump is measured from the
        // same ground.
        frames(map, 60, [](SimpleMap* m) { m->idle(MOVE_DIRECTION_RIGHT); });
        return apex - ground;
    };
    const float held = apexOfJump(false);
    EXPECT_NEAR(held, 129.f, 1.5f);
    EXPECT_FLOAT_EQ(hero->getPositionY(), ground);
    EXPECT_EQ(hero->getPlayerStatus(), PLAYER_STATUS_IDLE);
    const float tapped = apexOfJump(true);
    EXPECT_NEAR(tapped, 60.f, 2.f);
    EXPECT_FLOAT_EQ(hero->getPositionY(), ground);
}

TEST_F(WorldStepTest, OneMidAirJumpAfterAGroundJumpAndNoSecond)
{
    SimpleMap* map = level(kField);
    ASSERT_NE(map, nullptr);
    Player* hero = map->getPlayer();
    frames(map, 5, [](SimpleMap* m) { m->idle(MOVE_DIRECTION_RIGHT); });
    const float ground = hero->getPositionY();

    map->jump(JUMP_DIRECTION_UP, MOVE_DIRECTION_RIGHT);
    map->jump(JUMP_DIRECTION_DOWN, MOVE_DIRECTION_RIGHT);
    // The counter stands for the jumps still allowed in the air. The ground jump leaves one, the
    // press below uses it up.
    EXPECT_EQ(hero->getJumpsLeft(), 1);
    frames(map, 10, [](SimpleMap* m) { m->idle(MOVE_DIRECTION_RIGHT); });
    const float before = hero->getPositionY();
    map->jump(JUMP_DIRECTION_UP, MOVE_DIRECTION_RIGHT);
    // The mid-air press sets the speed outright: whatever rise or fall was left from the first
    // jump is replaced, not added to.
    EXPECT_FLOAT_EQ(hero->getVerticalVelocity(), 10.95f);
    EXPECT_EQ(hero->getJumpsLeft(), 0);
    map->jump(JUMP_DIRECTION_DOWN, MOVE_DIRECTION_RIGHT);
    float apex = before;
    // The rise lasts 17 frames, as 17 * 0.63 is 10.71 and one more would pass 10.95. Together they
    // add 17 * 10.95 - 0.63 * 153 = 89.8 points, so 25 frames include the apex.
    for (int i = 0; i < 25; ++i) {
        map->idle(MOVE_DIRECTION_RIGHT);
        apex = std::max(apex, hero->getPositionY());
    }
    // 10.95 a frame less 0.63 a frame: about 90 more points.
    EXPECT_NEAR(apex - before, 90.f, 3.f);
    // A third press in the air is refused.
    const float velocity = hero->getVerticalVelocity();
    map->jump(JUMP_DIRECTION_UP, MOVE_DIRECTION_RIGHT);
    // A refused press must leave the speed exactly as it was, hence the comparison with the value
    // read just before.
    EXPECT_FLOAT_EQ(hero->getVerticalVelocity(), velocity);
    frames(map, 80, [](SimpleMap* m) { m->idle(MOVE_DIRECTION_RIGHT); });
    EXPECT_FLOAT_EQ(hero->getPositionY(), ground);
    // Landing does not give the mid-air jump back.
    EXPECT_EQ(hero->getJumpsLeft(), 0);
}

TEST_F(WorldStepTest, GlideStartsPastTheApexOnlyWhileJumpAndMoveAreHeld)
{
    SimpleMap* map = level(kField);
    ASSERT_NE(map, nullptr);
    Player* hero = map->getPlayer();
    frames(map, 5, [](SimpleMap* m) { m->idle(MOVE_DIRECTION_RIGHT); });
    // Twenty frames at 0.1 give a speed of about 2, well above the 1 that is asserted next.
    frames(map, 20, [](SimpleMap* m) { m->run(MOVE_DIRECTION_RIGHT); });
    ASSERT_GE(hero->getForwardSpeed(), 1.f);

    // Held jump, held move: the glide begins 0.15 s of frames past the apex.
    map->jump(JUMP_DIRECTION_UP, MOVE_DIRECTION_RIGHT);
    int frame = 0;
    int apexFrame = -1;
    for (; frame < 80 && hero->getPlayerStatus() != PLAYER_STATUS_SKY_DIVING; ++frame) {
        map->run(MOVE_DIRECTION_RIGHT);
        // Takes only the first frame on which the hero descends; later ones leave the mark alone.
        if (apexFrame < 0 && hero->isDescending()) apexFrame = frame;
    }
    ASSERT_EQ(hero->getPlayerStatus(), PLAYER_STATUS_SKY_DIVING);
    EXPECT_TRUE(hero->isPlayerSkyDiving());
    // The loop adds one to frame after the frame in which the glide began. Ten here therefore
    // means nine frames past the apex, and 9 / 60 is 0.15 seconds.
    EXPECT_EQ(frame - apexFrame, 10);
    // Gliding sinks slowly: a hundredth of a point more each frame.
    const float top = hero->getPositionY();
    frames(map, 10, [](SimpleMap* m) { m->run(MOVE_DIRECTION_RIGHT); });
    // Frame k of the glide sinks 0.2 + 0.01 * k. Over ten frames that is 10 * 0.2 plus 0.01 * (1 +
    // 2 + ... + 10) = 2 + 0.55 = 2.55 points.
    EXPECT_NEAR(top - hero->getPositionY(), 10 * 0.2f + 0.01f * 55, 0.05f);
    // Letting go of the button ends the glide.
    map->jump(JUMP_DIRECTION_DOWN, MOVE_DIRECTION_RIGHT);
    EXPECT_EQ(hero->getPlayerStatus(), PLAYER_STATUS_JUMP);
    EXPECT_FALSE(hero->isPlayerSkyDiving());
    // Runs the hero down to the ground, because the second part has to start from a fresh ground
    // jump.
    frames(map, 120, [](SimpleMap* m) { m->run(MOVE_DIRECTION_RIGHT); });
    ASSERT_EQ(hero->getPositionY(), 32.f);

    // Released before the apex: no glide however long the move is held.
    map->jump(JUMP_DIRECTION_UP, MOVE_DIRECTION_RIGHT);
    // Ten frames are still within the rise, so the button is already up when the glide could
    // begin.
    frames(map, 10, [](SimpleMap* m) { m->run(MOVE_DIRECTION_RIGHT); });
    map->jump(JUMP_DIRECTION_DOWN, MOVE_DIRECTION_RIGHT);
    for (int i = 0; i < 80; ++i) {
        map->run(MOVE_DIRECTION_RIGHT);
        ASSERT_NE(hero->getPlayerStatus(), PLAYER_STATUS_SKY_DIVING) << i;
    }
}

// ---------------------------------------------------------------- the hero's end sequences

namespace {

constexpr float kFrameSeconds = 1.f / 60.f;

// Frames of `name` at 60 a second.
int clipFrames(Player* hero, const char* name)
{
    const stage::SkeletonClip* clip = hero->getSkeleton()->getSkeletonData()->findAnimation(name);
    // Rounds to the nearest frame, since a float duration divided by a sixtieth can come out just
    // under a whole number and a plain cast would lose a frame. A missing clip gives -1, which the
    // tests catch by asking for more than 0.
    return clip ? static_cast<int>(std::lround(clip->duration / kFrameSeconds)) : -1;
}

// Steps the hero's look until `done` or `limit` frames; the frame it
// happened on, or -1.
int stepLookUntil(Player* hero, const std::function<bool()>& done, int limit)
{
    // Each round updates first and asks afterwards, so the answer is at least 1 even if the
    // condition already held. Only the skeleton is stepped: the map and the hero's place stand
    // still. A condition that is always false simply plays `limit` frames.
    for (int frame = 1; frame <= limit; ++frame) {
        hero->getSkeleton()->update(kFrameSeconds);
        if (done()) return frame;
    }
    return -1;
}

} // namespace

// Adds what the hero's animations need to the world fixture. The tests play the skeleton by hand,
// frame by frame, so the frame on which a callback comes can be compared with the lengths of the
// clips.
class HeroSequenceTest : public WorldStepTest {
protected:
    void SetUp() override
    {
        WorldStepTest::SetUp();
        // A skip in the base SetUp only returns from that function, so this one has to stop by
        // itself.
        if (IsSkipped()) return;
        // The hero's skeleton and dust come from the content pack.
        const fs::path assets = fs::path(POCKO_ASSETS);
        // Replaces the base fixture's list, so the sheet directory is named again beside the root
        // of the pack. It has to be done before a map is loaded, because the hero's look is read
        // at that point.
        stage::FileUtils::getInstance()->setSearchPaths({"", (assets / "sd").string(), assets.string()});
    }

    // The level's hero with its look, its callables counting their calls.
    Player* hero(SimpleMap* map)
    {
        Player* player = map ? map->getPlayer() : nullptr;
        // Null also covers a hero without a skeleton, so one check in the test guards both the
        // player and the look it is about to step.
        if (!player || !player->getSkeleton()) return nullptr;
        // The callbacks count into the fixture, which gtest makes anew for each test, so the
        // counters start from zero.
        player->setPlayerDieCompleteCallBack([this] { ++deathsReported; });
        player->setPlayerAtFinishCallBack([this] { ++finishesReported; });
        return player;
    }

    int deathsReported = 0;
    int finishesReported = 0;
};

TEST_F(HeroSequenceTest, DeathFallsThroughDieAndDie2ThenCallsBackOnce)
{
    SimpleMap* map = level({"..........", ".S........", "##########"});
    Player* pib = hero(map);
    ASSERT_NE(pib, nullptr);
    TILE_MAP_DATA record;
    record.type = GAME_OBJECT_TYPE_2_DEPTH;
    map->handleCollideAtTopTerrain(CountingObject::create(record));
    map->run(MOVE_DIRECTION_RIGHT);
    // One frame is enough to end the level and to start the first clip; from here on the test
    // plays only the skeleton.
    ASSERT_EQ(map->getLevelEnded(), "died");
    ASSERT_EQ(pib->getSkeleton()->getCurrent(0)->getAnimationName(), "die");

    const int die = clipFrames(pib, "die");
    const int die2 = clipFrames(pib, "die2");
    ASSERT_GT(die, 0);
    ASSERT_GT(die2, 0);
    // The limit is the length of both clips, so a second clip that never starts gives -1 and no
    // endless loop.
    const int secondStarts = stepLookUntil(
        pib, [&] { return pib->getSkeleton()->getCurrent(0)->getAnimationName() == "die2"; }, die + die2);
    EXPECT_EQ(secondStarts, die);
    EXPECT_EQ(deathsReported, 0);
    const int reported = stepLookUntil(pib, [&] { return deathsReported > 0; }, die2 + 60);
    // The second count starts again at 1 after the change of clips, so the sum is the frame of the
    // report seen from the start. It must come on the very frame the second clip ends.
    EXPECT_EQ(secondStarts + reported, die + die2);
    // Another second of frames shows that the report is not repeated.
    stepLookUntil(pib, [] { return false; }, 60);
    EXPECT_EQ(deathsReported, 1);
    EXPECT_EQ(finishesReported, 0);
}

TEST_F(HeroSequenceTest, FinishDancesThreeTimesInTheNormalSkinThenCallsBackOnce)
{
    SimpleMap* map = level({"..........", ".S........", "##########"});
    Player* pib = hero(map);
    ASSERT_NE(pib, nullptr);
    // Puts the hero in another skin first. Otherwise the check for the normal skin would pass even
    // if the finish did not change it.
    pib->updatePibSkin(Player::HIT_SKIN);
    map->runAnimAtFinish();
    EXPECT_EQ(pib->getSkeleton()->getSkinName(), Player::NORMAL_SKIN);
    ASSERT_EQ(pib->getSkeleton()->getCurrent(0)->getAnimationName(), "completed");
    EXPECT_TRUE(pib->getSkeleton()->getCurrent(0)->isLoop());

    const int pass = clipFrames(pib, "completed");
    ASSERT_GT(pass, 0);
    // A limit of four passes leaves room to see a report that comes late, rather than just missing
    // it.
    const int reported = stepLookUntil(pib, [&] { return finishesReported > 0; }, 4 * pass);
    EXPECT_EQ(reported, 3 * pass);
    // The last pass does not loop; the dance is over.
    stepLookUntil(pib, [] { return false; }, 2 * pass);
    EXPECT_EQ(finishesReported, 1);
    EXPECT_EQ(deathsReported, 0);
}

TEST_F(HeroSequenceTest, LookAskedForDuringAGlideWaitsForOneClosingAnimation)
{
    SimpleMap* map = level({"..........", ".S........", "##########"});
    Player* pib = hero(map);
    ASSERT_NE(pib, nullptr);
    stage::SkeletonAnimation* look = pib->getSkeleton();
    // `first` is the look asked for while gliding, `second` an optional one asked for while the
    // closing animation plays, and `shown` the animation that must follow.
    struct Case {
        const char* what;
        std::function<void()> first;
        std::function<void()> second;
        const char* shown;
    };
    const Case cases[] = {
        {"landing walks", [pib] { pib->pibWalk(); }, nullptr, "run_fast"},
        {"a second request replaces the first", [pib] { pib->pibRun(); }, [pib] { pib->pibIdle(); }, "idle"},
        {"a fall after the glide", [pib] { pib->pibFalling(); }, nullptr, "falling"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case uses the same hero and starts a new glide, so each one also shows that the
        // glide before it was closed properly.
        pib->pibSkyDiving();
        EXPECT_TRUE(pib->isFlying());
        // Plays the opening clip to its end and five frames into the looping one, so the request
        // arrives in the middle of the glide.
        stepLookUntil(pib, [] { return false; }, clipFrames(pib, "fly_start") + 5);
        ASSERT_EQ(look->getCurrent(0)->getAnimationName(), "fly");
        c.first();
        // Kept as a pointer to the entry: a closing animation that was started again would have
        // the same name but be another entry.
        stage::TrackEntry* closing = look->getCurrent(0);
        ASSERT_EQ(closing->getAnimationName(), "fly_stop");
        // An empty std::function tests as false, so cases without a second request skip this step.
        if (c.second) c.second();
        // Started once: the second request leaves the closing entry playing.
        EXPECT_EQ(look->getCurrent(0), closing);
        // The track is checked for an entry before its name is read, since it can be empty on a
        // frame between two animations.
        const int shown = stepLookUntil(
            pib, [&] { return look->getCurrent(0) && look->getCurrent(0)->getAnimationName() == c.shown; }, 60);
        // The look that was asked for appears right after the closing clip, with no frame lost
        // between them.
        EXPECT_EQ(shown, clipFrames(pib, "fly_stop"));
        EXPECT_FALSE(pib->isFlying());
    }
}

// ---------------------------------------------------------------- the state file

TEST_F(WorldStepTest, HeroSectionFollowsTheHerosMovementAndTimedStates)
{
    SimpleMap* map = level(kField);
    ASSERT_NE(map, nullptr);
    Player* hero = map->getPlayer();
    frames(map, 5, [](SimpleMap* m) { m->idle(MOVE_DIRECTION_RIGHT); });
    // The start is close to the left edge, so the hero is moved to the right to have room to run
    // left.
    hero->setPositionX(400.f);
    frames(map, 12, [](SimpleMap* m) { m->run(MOVE_DIRECTION_LEFT); });
    map->jump(JUMP_DIRECTION_UP, MOVE_DIRECTION_LEFT);
    // One frame after the press takes the jump into the air, so status, forward speed and upward
    // speed all differ from a resting hero.
    map->run(MOVE_DIRECTION_LEFT);
    hero->setImmotal();
    hero->setIsShock(true);

    rapidjson::Document state;
    state.Parse(map->getHeroStateJson().c_str());
    // Has to come before the lookups: RapidJSON asserts when a member is read from something that
    // is not an object.
    ASSERT_TRUE(state.IsObject());
    EXPECT_FLOAT_EQ(state["x"].GetFloat(), hero->getPositionX());
    EXPECT_EQ(state["status"].GetInt(), PLAYER_STATUS_JUMP);
    EXPECT_STREQ(state["facing"].GetString(), "left");
    EXPECT_GT(state["forward_speed"].GetFloat(), 0.f);
    EXPECT_FLOAT_EQ(state["forward_speed"].GetFloat(), hero->getForwardSpeed());
    EXPECT_GT(state["vertical_velocity"].GetFloat(), 0.f);
    EXPECT_FLOAT_EQ(state["vertical_velocity"].GetFloat(), hero->getVerticalVelocity());
    EXPECT_TRUE(state["is_immortal"].GetBool());
    // Immortality and invulnerability are two separate fields, and setting the first must not show
    // up in the second.
    EXPECT_FALSE(state["is_invulnerable"].GetBool());
    EXPECT_TRUE(state["is_shock"].GetBool());
}

// ---------------------------------------------------------------- more of the hero's movement

TEST_F(WorldStepTest, ReversingWhileWalkingStopsThroughIdleWhileRunningKeepsTheRun)
{
    struct Case {
        const char* what;
        // Frames of running before the turn: 6 leave the speed at about 0.6, below the 1.85 where
        // a run begins, and 45 are enough for the top speed.
        int framesAhead;
        PLAYER_STATUS before;
        PLAYER_STATUS onTheTurn;
    };
    const Case cases[] = {
        {"walking", 6, PLAYER_STATUS_WALK, PLAYER_STATUS_IDLE},
        {"running", 45, PLAYER_STATUS_RUN, PLAYER_STATUS_RUN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimpleMap* map = level(kField);
        ASSERT_NE(map, nullptr);
        Player* hero = map->getPlayer();
        frames(map, 5, [](SimpleMap* m) { m->idle(MOVE_DIRECTION_RIGHT); });
        frames(map, c.framesAhead, [](SimpleMap* m) { m->run(MOVE_DIRECTION_RIGHT); });
        ASSERT_EQ(hero->getPlayerStatus(), c.before);
        // Braking 0.2 a frame: the turn comes on the frame the speed would
        // drop below nothing, and that frame does not move the hero.
        const int brakingFrames = static_cast<int>(std::floor(hero->getForwardSpeed() / Player::GROUND_BRAKE_PT)) + 1;
        for (int frame = 1; frame <= brakingFrames; ++frame) {
            const float x = hero->getPositionX();
            map->run(MOVE_DIRECTION_LEFT);
            // Until the last braking frame the hero still faces right, keeps his status and slides
            // on to the right.
            if (frame < brakingFrames) {
                ASSERT_EQ(hero->getFacing(), MOVE_DIRECTION_RIGHT) << frame;
                ASSERT_EQ(hero->getPlayerStatus(), c.before) << frame;
                ASSERT_GT(hero->getPositionX(), x) << frame;
            }
        }
        EXPECT_EQ(hero->getFacing(), MOVE_DIRECTION_LEFT);
        EXPECT_EQ(hero->getPlayerStatus(), c.onTheTurn);
        // The turn starts from exactly zero; the unused part of the last brake step is not carried
        // over to the left.
        EXPECT_FLOAT_EQ(hero->getForwardSpeed(), 0.f);
        // Then off to the left from rest.
        const float turnedAt = hero->getPositionX();
        frames(map, 5, [](SimpleMap* m) { m->run(MOVE_DIRECTION_LEFT); });
        EXPECT_LT(hero->getPositionX(), turnedAt);
        EXPECT_EQ(hero->getPlayerStatus(), c.before == PLAYER_STATUS_RUN ? PLAYER_STATUS_RUN : PLAYER_STATUS_WALK);
    }
}

TEST_F(WorldStepTest, GlideEndsAfterFiveSecondsOfFramesAndTheHeroFalls)
{
    // A short high platform to jump from, open air to the right.
    std::vector<std::string> sky = blankRows(60, 40);
    sky.back() = std::string(60, '#');
    sky[14] = std::string(9, '#') + std::string(51, '.');
    sky[13][1] = 'S';
    SimpleMap* map = level(sky);
    ASSERT_NE(map, nullptr);
    Player* hero = map->getPlayer();
    frames(map, 5, [](SimpleMap* m) { m->idle(MOVE_DIRECTION_RIGHT); });
    frames(map, 20, [](SimpleMap* m) { m->run(MOVE_DIRECTION_RIGHT); });
    map->jump(JUMP_DIRECTION_UP, MOVE_DIRECTION_RIGHT);
    // The limit keeps the loop finite if no glide begins; the assert after it reports that case.
    for (int i = 0; i < 80 && hero->getPlayerStatus() != PLAYER_STATUS_SKY_DIVING; ++i) map->run(MOVE_DIRECTION_RIGHT);
    ASSERT_EQ(hero->getPlayerStatus(), PLAYER_STATUS_SKY_DIVING);

    // The glide's speed is at its top from the start and stays there.
    const float glideSpeed = hero->getForwardSpeed();
    ASSERT_GE(glideSpeed, Player::GLIDE_MAX_FORWARD_SPEED_PT);
    int gliding = 0;
    // Counts the frames spent gliding, up to a limit beyond the 300 that five seconds take.
    for (; gliding < 400 && hero->getPlayerStatus() == PLAYER_STATUS_SKY_DIVING; ++gliding) {
        map->run(MOVE_DIRECTION_RIGHT);
        ASSERT_FLOAT_EQ(hero->getForwardSpeed(), glideSpeed) << gliding;
    }
    // Rounded up, because the glide lasts until the summed frame times have reached the limit, and
    // a part of a frame still costs a whole one.
    EXPECT_EQ(gliding, static_cast<int>(std::ceil(Player::GLIDE_SECONDS / Player::FRAME_SECONDS)));
    EXPECT_EQ(hero->getPlayerStatus(), PLAYER_STATUS_JUMP);
    EXPECT_FALSE(hero->isPlayerSkyDiving());
    // Shows that time ended the glide and not the landing: the hero is still above the ground.
    EXPECT_GT(hero->getPositionY(), 32.f);
    // An ordinary fall from here on: it lands and does not glide again.
    for (int i = 0; i < 300 && hero->getPositionY() > 32.f; ++i) {
        map->run(MOVE_DIRECTION_RIGHT);
        ASSERT_NE(hero->getPlayerStatus(), PLAYER_STATUS_SKY_DIVING) << i;
    }
    EXPECT_FLOAT_EQ(hero->getPositionY(), 32.f);
}

TEST_F(WorldStepTest, HeadBumpStopsTheRiseUnderTheBlockAndBumpsItOncePerContactFrame)
{
    SimpleMap* map = level(kCourse);
    ASSERT_NE(map, nullptr);
    Player* hero = map->getPlayer();
    CountingObject* block = terrainAt(map, 4, 5);
    ASSERT_NE(block, nullptr);
    const float blockBottom = block->getBoundingBox().getMinY();
    // The box spans 164 to 188, fully below the block at 160 to 192, so no other cell takes part
    // in the bump.
    hero->setPosition(Vec2(176.f, 32.f));
    frames(map, 5, [](SimpleMap* m) { m->idle(MOVE_DIRECTION_RIGHT); });
    // The button stays down for the whole test, so a held jump must not push the hero against the
    // block a second time.
    map->jump(JUMP_DIRECTION_UP, MOVE_DIRECTION_RIGHT);
    int contactFrames = 0;
    float highest = 0.f;
    for (int i = 0; i < 120; ++i) {
        const int bumpsBefore = block->bumpsFromBelow;
        map->idle(MOVE_DIRECTION_RIGHT);
        // The hero keeps the collision mask of his last frame, which allows the block's own count
        // to be compared with it frame by frame.
        const bool bumped = (hero->getCollision() & SimpleMap::COLLIDE_TOP) != 0;
        EXPECT_EQ(block->bumpsFromBelow - bumpsBefore, bumped ? 1 : 0) << i;
        // Follows the top of the head, not the feet, since it is the head that must never pass the
        // underside of the block.
        highest = std::max(highest, hero->getPositionY() + hero->getContentSize().height);
        if (!bumped) continue;
        ++contactFrames;
        EXPECT_FLOAT_EQ(hero->getPositionY() + hero->getContentSize().height, blockBottom);
        EXPECT_FLOAT_EQ(hero->getVerticalVelocity(), 0.f);
        EXPECT_TRUE(hero->isDescending());
    }
    // The bump sets the speed to zero and the fall begins at once, so a jump touches the block on
    // one frame only.
    EXPECT_EQ(contactFrames, 1);
    EXPECT_FLOAT_EQ(highest, blockBottom);
    map->jump(JUMP_DIRECTION_DOWN, MOVE_DIRECTION_RIGHT);
    EXPECT_FLOAT_EQ(hero->getPositionY(), 32.f);
}

TEST_F(WorldStepTest, FallingOntoABlockEdgeLandsWhileTheBoxOverlapsIt)
{
    // The ledge at column 10 spans 320 to 352 with its top at 96.
    struct Case {
        float x;
        float restsAt;
    };
    // The hero is 12 points wide to each side. At 316 his box ends at 328 and at 356 it starts at
    // 344, both over the ledge. At 306 it ends at 318 and at 366 it starts at 354, so he drops
    // past it to the ground at 32.
    const Case cases[] = {{316.f, 96.f}, {356.f, 96.f}, {306.f, 32.f}, {366.f, 32.f}};
    SimpleMap* map = level(kCourse);
    ASSERT_NE(map, nullptr);
    Player* hero = map->getPlayer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // Places the hero in the air without a jump; the two calls after it put him into a fall,
        // so no state from the case before carries over.
        hero->setPosition(Vec2(c.x, 150.f));
        hero->forceFallDown();
        hero->setFallDown(true);
        frames(map, 60, [](SimpleMap* m) { m->idle(MOVE_DIRECTION_RIGHT); });
        // A landing on an edge may not push the hero sideways, neither onto the ledge nor off it.
        EXPECT_FLOAT_EQ(hero->getPositionX(), c.x);
        EXPECT_FLOAT_EQ(hero->getPositionY(), c.restsAt);
        EXPECT_EQ(hero->getPlayerStatus(), PLAYER_STATUS_IDLE);
        EXPECT_TRUE(hero->getCollision() & SimpleMap::COLLIDE_BOTTOM);
    }
}

TEST_F(WorldStepTest, EnteringWaterSlowsTheHeroToASwimAndLeavingItLeapsOut)
{
    // Water over columns 5 to 9 from the ground up, in the map's pixels.
    const std::string water = " <objectgroup id=\"9\" name=\"Water\">\n"
                              "  <object id=\"1\" x=\"640\" y=\"128\" width=\"640\" height=\"1024\"/>\n"
                              " </objectgroup>\n";
    SimpleMap* map = level({"...............", "...............", "...............", "...............",
                            "...............", "...............", "...............", ".S.............",
                            "###############"},
                           {}, water);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->getWaterAreas().size(), 1u);
    Player* hero = map->getPlayer();
    frames(map, 5, [](SimpleMap* m) { m->idle(MOVE_DIRECTION_RIGHT); });
    int frame = 0;
    for (; frame < 200 && !hero->isPlayerInWater(); ++frame) map->run(MOVE_DIRECTION_RIGHT);
    // The loop may also end at its limit, so this makes sure that the water was really reached.
    ASSERT_TRUE(hero->isPlayerInWater());
    EXPECT_EQ(hero->getPlayerStatus(), PLAYER_STATUS_SWIM);
    EXPECT_FLOAT_EQ(hero->getMaxForwardSpeed(), Player::WATER_MAX_FORWARD_SPEED_PT);
    EXPECT_LE(hero->getForwardSpeed(), Player::WATER_MAX_FORWARD_SPEED_PT);
    // Entering the water takes the mid-air jump away.
    EXPECT_EQ(hero->getJumpsLeft(), 0);
    // Sinking from the entry speed, a tenth more this frame.
    EXPECT_NEAR(hero->getVerticalVelocity(), Player::WATER_ENTRY_SPEED_PT - Player::SWIM_SINK_STEP_PT, 1e-4f);

    for (frame = 0; frame < 400 && hero->isPlayerInWater(); ++frame) {
        map->run(MOVE_DIRECTION_RIGHT);
        // Asked again after the frame, because the water's lower speed limit no longer holds on
        // the frame that leaves it.
        if (hero->isPlayerInWater()) {
            ASSERT_LE(hero->getForwardSpeed(), Player::WATER_MAX_FORWARD_SPEED_PT + 1e-4f) << frame;
        }
    }
    ASSERT_FALSE(hero->isPlayerInWater());
    // The water ends at column 10, x = 320; one point of tolerance is allowed.
    EXPECT_GT(hero->getPositionX(), 10 * CELL_SIZE - 1.f);
    EXPECT_EQ(hero->getPlayerStatus(), PLAYER_STATUS_JUMP);
    EXPECT_FLOAT_EQ(hero->getMaxForwardSpeed(), Player::MAX_FORWARD_SPEED_PT);
    EXPECT_FALSE(hero->isDescending());
    // The leap out, less this frame's gravity.
    EXPECT_NEAR(hero->getVerticalVelocity(), Player::JUMP_SPEED_PT - Player::GRAVITY_PT, 1e-4f);
}

TEST_F(WorldStepTest, RowOfCoinsIsEatenOneByOneWithTheScoreAndCounters)
{
    const std::vector<std::string> ground = {"...............", "...............", ".S.............",
                                             "###############"};
    const std::vector<std::string> coins = {"...............", "...............", "....ooooo......",
                                            "..............."};
    SimpleMap* map = level(ground, coins);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->getBonuses().size(), 5u);
    LevelScore* score = LevelScore::getInstance();
    const int coinsBefore = score->getNumberCoin();
    const int pointsBefore = score->pointAllObject();
    const int mark = LevelScore::getMark(GAME_OBJECT_TYPE_2_COIN);
    std::vector<float> eatenAt;
    for (int frame = 0; frame < 240; ++frame) {
        const int before = score->getNumberCoin();
        map->run(MOVE_DIRECTION_RIGHT);
        const int eaten = score->getNumberCoin() - before;
        // With two coins on one frame the recorded positions would no longer stand for single
        // coins.
        ASSERT_LE(eaten, 1) << "two coins on frame " << frame;
        if (eaten == 1) eatenAt.push_back(map->getPlayer()->getPositionX());
        const int total = score->getNumberCoin() - coinsBefore;
        // The points must match the coins on every frame, so a coin that is counted on one frame
        // and scored on another fails here.
        ASSERT_EQ(score->pointAllObject() - pointsBefore, total * mark) << frame;
        // Eaten coins leave the list within the same run call, so the removal queue is emptied
        // before the frame is over.
        ASSERT_EQ(map->getBonuses().size(), static_cast<std::size_t>(5 - total)) << frame;
    }
    ASSERT_EQ(eatenAt.size(), 5u);
    // One a cell apart, left to right.
    for (std::size_t i = 1; i < eatenAt.size(); ++i) EXPECT_NEAR(eatenAt[i] - eatenAt[i - 1], CELL_SIZE, 4.f) << i;
    EXPECT_NE(SimpleMap::getScoreStateJson().find("\"coins\":" + std::to_string(coinsBefore + 5)), std::string::npos);
}

TEST_F(WorldStepTest, CameraHoldsStillWhileTheHeroFallsInsideTheDeadZone)
{
    // Forty rows make the map 1280 points high, and the hero starts in row 34, so he falls a long
    // way with the camera well above the map's bottom.
    std::vector<std::string> tall = blankRows(12, 40);
    tall.back() = std::string(12, '#');
    tall[5][2] = 'S';
    SimpleMap* map = level(tall);
    ASSERT_NE(map, nullptr);
    Player* hero = map->getPlayer();
    map->centerPlayerInMap();
    const float bottomThreshold = 2.f * CELL_SIZE;
    const float startScreenY = hero->getPositionY() + map->getPositionY();
    // The hero must start inside the dead zone and the map away from its bottom edge, or the
    // frames of holding still would prove nothing.
    ASSERT_GT(startScreenY, bottomThreshold);
    ASSERT_LT(map->getPositionY(), 0.f);

    bool followed = false;
    for (int frame = 0; frame < 400 && hero->getPositionY() > 32.f; ++frame) {
        const float mapY = map->getPositionY();
        // Taken before the step, because the place on the screen at the start of the frame decides
        // whether the map follows.
        const float screenY = hero->getPositionY() + mapY;
        map->idle(MOVE_DIRECTION_RIGHT);
        const float dy = map->getDeltaMove().y;
        if (screenY >= bottomThreshold || mapY >= 0.f) {
            // Inside the dead zone (or at the map's bottom) the map stays.
            ASSERT_FLOAT_EQ(map->getPositionY(), mapY) << frame;
        } else {
            // Below it the map takes the whole fall, up to its bottom edge.
            ASSERT_FLOAT_EQ(map->getPositionY(), std::min(0.f, mapY - dy)) << frame;
            followed = true;
        }
    }
    // Makes sure that the second branch was taken at least once; without it a camera that never
    // moves could pass the loop.
    EXPECT_TRUE(followed);
    EXPECT_FLOAT_EQ(hero->getPositionY(), 32.f);
    EXPECT_FLOAT_EQ(map->getPositionY(), 0.f);
}

TEST_F(HeroSequenceTest, LooksFollowTheGroundAndTheWaterAndTheRunDustStartsOnce)
{
    SimpleMap* map = level(kField);
    Player* pib = hero(map);
    ASSERT_NE(pib, nullptr);
    stage::SkeletonAnimation* look = pib->getSkeleton();
    // On land walking and running look alike; in water the walk is its own.
    pib->pibWalk();
    EXPECT_EQ(look->getCurrent(0)->getAnimationName(), "run_fast");
    // Sets up the shock on land, so the entry into the water has something to take away.
    pib->setShock(1);
    ASSERT_TRUE(pib->getIsShock());
    pib->setPlayerInWater(true);
    // The swim look takes the shock away at once.
    EXPECT_FALSE(pib->getIsShock());
    EXPECT_TRUE(pib->getIsNormal());
    EXPECT_EQ(look->getCurrent(0)->getAnimationName(), "swim_1");
    pib->pibWalk();
    EXPECT_EQ(look->getCurrent(0)->getAnimationName(), "walk");
    pib->setPlayerInWater(false);

    // A second map gives a hero untouched by the looks and the water above, so the dust is seen
    // from its first start.
    SimpleMap* field = level(kField);
    Player* runner = hero(field);
    ASSERT_NE(runner, nullptr);
    stage::SkeletonAnimation* dust = runner->getDust(2);
    ASSERT_NE(dust, nullptr);
    int puffs = 0;
    // The listener fires each time an animation starts on the dust, so a dust that is started
    // again on every running frame would count many puffs.
    dust->setStartListener([&puffs](stage::TrackEntry*) { ++puffs; });
    frames(field, 5, [](SimpleMap* m) { m->idle(MOVE_DIRECTION_RIGHT); });
    for (int i = 0; i < 60; ++i) {
        field->run(MOVE_DIRECTION_RIGHT);
        // The dust is a skeleton of its own and is not advanced by the map's run call, so it is
        // stepped by hand at the same rate.
        dust->update(kFrameSeconds);
    }
    ASSERT_EQ(runner->getPlayerStatus(), PLAYER_STATUS_RUN);
    // The hero is running for much of the 60 frames, yet the dust starts only when the run begins.
    EXPECT_EQ(puffs, 1);
}

// ---------------------------------------------------------------- death and revival

TEST_F(WorldStepTest, LockOpenedThenRewoundByARevivalIsALockAgainAndOpensOnceMore)
{
    SimpleMap* map = level({"..........", "..........", "..........", ".S........", "##########"});
    ASSERT_NE(map, nullptr);
    // A lock in its cell's records, built when the cell is populated, as a
    // level file gives it.
    CELL* lockCell = map->getCell(1, 6);
    TILE_MAP_DATA record;
    record.type = GAME_OBJECT_TYPE_2_LOCK_ROCK;
    record.row = 1;
    record.column = 6;
    record.position = map->getLocalPositionForCoordinate(1, 6);
    lockCell->solid = true;
    lockCell->terrainType = GAME_OBJECT_TYPE_2_LOCK_ROCK;
    // The record is what lets the map build the lock a second time. An object put straight into
    // the cell would be gone for good once it had opened.
    lockCell->records.push_back(record);
    map->prepareGameObjectOnMap(lockCell);
    ASSERT_NE(lockCell->terrain, nullptr);

    // Walks the hero through the lock from the left and checks that it opened. It is used before
    // and after the revival, so both passes have to meet the same conditions.
    auto passRight = [&](const char* when) {
        SCOPED_TRACE(when);
        Player* hero = map->getPlayer();
        ASSERT_NE(hero, nullptr);
        hero->setPosition(Vec2(176.f, 32.f));
        Vec2 next(180.f, 31.37f);
        bool onCentre = false;
        EXPECT_EQ(map->internalDetectCollision(hero->getPosition(), next, onCentre), SimpleMap::COLLIDE_BOTTOM);
        EXPECT_FLOAT_EQ(next.x, 180.f);
        EXPECT_FALSE(lockCell->solid);
        // Three each time: if the revival did not clear the list, the second pass would find six.
        EXPECT_EQ(map->getLockCells().size(), 3u);
    };
    passRight("first time");

    // Dead behind the lock with no checkpoint: the revival rewinds from the
    // start and the lock stands again as a lock, not a plain wall.
    bool shown = false;
    // The callback writes to a local variable by reference, which is fine here as the variable
    // lives until the test ends.
    map->revivalPlayer([&shown] { shown = true; });
    EXPECT_TRUE(lockCell->solid);
    EXPECT_EQ(lockCell->terrainType, GAME_OBJECT_TYPE_2_LOCK_ROCK);
    // The cells closed behind the hero are forgotten and, as the loop below checks, open again.
    // Otherwise he would start over with the way to the lock walled off.
    EXPECT_TRUE(map->getLockCells().empty());
    for (int row = 1; row <= 3; ++row) {
        const CELL* behind = map->getCell(row, 4);
        EXPECT_FALSE(behind->solid) << row;
        EXPECT_EQ(behind->terrainType, GAME_OBJECT_TYPE_2_NONE) << row;
    }
    EXPECT_EQ(map->getLevelEnded(), "");
    // The hero is back in place but hidden, and the callback has not yet reported him as shown.
    EXPECT_FALSE(map->getPlayer()->isVisible());
    passRight("after the revival");
    // Without its effect the hero shows itself after the short wait.
    map->visiblePlayer();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(map->getPlayer()->isVisible());
}
