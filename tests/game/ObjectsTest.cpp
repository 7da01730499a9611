// Terrain blocks, water, collectibles and the hero's body, built from the
// packaged sheets and skeletons of the content pack.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "data/ConfigInfo.h"
#include "data/DatabaseManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Random.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/CustomDrawNode.h"
#include "engine/ui/Label.h"
#include "game/GameObject.h"
#include "game/LevelScore.h"
#include "objects/bonus/BaseBonus.h"
#include "objects/bonus/BonusCoin.h"
#include "objects/player/Player.h"
#include "objects/terrain/BaseTerrain.h"
#include "objects/terrain/Depth.h"
#include "objects/terrain/Rock.h"
#include "objects/terrain/SpineRoot.h"
#include "objects/terrain/StartPoint.h"
#include "objects/terrain/Tutorial.h"
#include "objects/terrain/BaseWaterEnviroment.h"
#include "objects/terrain/Water.h"
#include "objects/terrain/WaterEnvironment.h"

namespace {

namespace fs = std::filesystem;
using namespace stage;

// Builds terrain, bonuses, water and the hero, some from hand-made TILE_MAP_DATA records, and
// checks what they report, draw, save and do when hit or eaten. Tests on the fixture find these
// sheets loaded and a scene running, so actions and timers advance as frames() turns the director.
// The plain TEST cases cover parsing, the rules for other movers and the water surface, which need
// no sheets. New objects belong to the autorelease pool, so a test that reads one after it has
// left the scene retains it first.
const char* const kSheets[] = {"sprites.plist", "World1.plist"};

// Frames from the sd sheets; the director runs a scene so that actions and
// timers of objects added to it advance frame by frame.
class ObjectsTest : public ::testing::Test {
protected:
    // A skip or a failed assertion returns from here with `director` still null, and googletest
    // calls TearDown all the same. TearDown reads that null as a sign that nothing was started.
    void SetUp() override
    {
        const fs::path assets = POCKO_ASSETS;
        if (!fs::exists(assets / "sd" / "sprites.plist")) GTEST_SKIP() << "content pack not built at " << assets;
        FileUtils* files = FileUtils::getInstance();
        files->reset();
        files->setDefaultResourceRootPath(assets.string());
        // The sheets are named without a folder, so "sd" is what leads "sprites.plist" to
        // sd/sprites.plist. The paths must be set before the loop below loads the sheets.
        files->setSearchPaths({"", "sd"});
        for (const char* sheet : kSheets) ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet));
        director = Director::getInstance();
        director->reset();
        scene = Scene::create();
        director->runWithScene(scene);
        // One frame passes here so that the scene change is over before a test adds objects and
        // starts counting frames of its own.
        director->mainLoop();
    }

    void TearDown() override
    {
        // Null when SetUp stopped before it reached the director, after a skip or a sheet that did
        // not load.
        if (!director) return;
        director->reset();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        FileUtils::getInstance()->reset();
        // Objects a test made but never added to a scene are still held by the pool. Clearing it
        // frees them now and not in the middle of the next test.
        AutoreleasePool::getInstance()->clear();
    }

    // The counts passed in reckon 60 frames to the second: a hop of 0.2 s takes about 12, a ripple
    // every 3 s about 180.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) director->mainLoop();
    }

    Director* director = nullptr;
    Scene* scene = nullptr;
};

// Turns a braced list into the property map a tile would carry. Of a key given twice the last
// value stays.
ValueMap props(std::initializer_list<std::pair<const char*, Value>> entries)
{
    ValueMap map;
    for (const auto& [key, value] : entries) map[key] = value;
    return map;
}

// The position lies 16 points right of and above the lower left corner of the cell in row 3,
// column 5. Tests lean on that cell: its bottom edge is 3 * CELL_SIZE, its top edge 4 * CELL_SIZE
// and its coordinate CELL_COORDINATE(3, 5). `flag` is true unless given, as it is in a record
// whose parser does not touch it.
TILE_MAP_DATA recordOf(GAME_OBJECT_TYPE_2 type, const std::string& image = "", int intValue = 0, bool flag = true)
{
    TILE_MAP_DATA record;
    record.type = type;
    record.imageName = image;
    record.intValue = intValue;
    record.flag = flag;
    record.row = 3;
    record.column = 5;
    record.position = Vec2(5 * CELL_SIZE + 16.f, 3 * CELL_SIZE + 16.f);
    return record;
}

// ---------------------------------------------------------------- parsing

struct ParseCase {
    const char* label;
    // A plain function pointer, so that the parsers of terrain, bonuses and water scenery can
    // share one table.
    void (*parser)(const ValueMap&, TILE_MAP_DATA&);
    ValueMap properties;
    GAME_OBJECT_TYPE_2 type;
    std::string image;
    int intValue;
    bool flag;
};

TEST(ObjectParsers, FillTheRecordFromTheTileProperties)
{
    // A tile that is refused leaves the record as it began: type NONE, no image, 0 and true, even
    // where the tile did name an image ("misspelt terrain", "no object type"). Type names match by
    // exact spelling and case, so "coin" is no bonus while "Coin" is. The flag turns false in one
    // case, the pit whose HasSmoke is not set.
    const std::vector<ParseCase> cases = {
        {"rock", &BaseTerrain::parse, props({{"ObjectType", Value("Rock")}, {"ImageIndex", Value("w1_block.png")}}),
         GAME_OBJECT_TYPE_2_ROCK, "w1_block.png", 0, true},
        {"rock without image", &BaseTerrain::parse, props({{"ObjectType", Value("Rock")}}), GAME_OBJECT_TYPE_2_NONE,
         "", 0, true},
        {"background", &BaseTerrain::parse, props({{"ObjectType", Value("RockBg")}, {"ImageIndex", Value("w1_bg_fill.png")}}),
         GAME_OBJECT_TYPE_2_ROCK_BG, "w1_bg_fill.png", 0, true},
        {"background without image", &BaseTerrain::parse, props({{"ObjectType", Value("RockBg")}}),
         GAME_OBJECT_TYPE_2_NONE, "", 0, true},
        {"invisible", &BaseTerrain::parse, props({{"ObjectType", Value("Invisible")}}), GAME_OBJECT_TYPE_2_INVISIBLE,
         "", 0, true},
        {"lock", &BaseTerrain::parse, props({{"ObjectType", Value("LockRock")}}), GAME_OBJECT_TYPE_2_LOCK_ROCK, "", 0,
         true},
        {"pit, smoke unset", &BaseTerrain::parse, props({{"ObjectType", Value("Depth")}}), GAME_OBJECT_TYPE_2_DEPTH, "",
         0, false},
        {"pit with smoke and look", &BaseTerrain::parse,
         props({{"ObjectType", Value("Depth")}, {"HasSmoke", Value(true)}, {"ImageIndex", Value("w1_block.png")}}),
         GAME_OBJECT_TYPE_2_DEPTH, "w1_block.png", 0, true},
        {"root", &BaseTerrain::parse, props({{"ObjectType", Value("SpineRoot")}, {"ImageIndex", Value("bui_cay.png")}}),
         GAME_OBJECT_TYPE_2_SPINE_ROOT, "bui_cay.png", 0, true},
        {"tutorial", &BaseTerrain::parse, props({{"ObjectType", Value("Tutorial")}, {"Index", Value(3)}}),
         GAME_OBJECT_TYPE_2_TUTORIAL, "", 3, true},
        {"start", &BaseTerrain::parse, props({{"ObjectType", Value("StartPoint")}}), GAME_OBJECT_TYPE_2_START_POINT, "",
         0, true},
        {"finish", &BaseTerrain::parse, props({{"ObjectType", Value("Complete")}}), GAME_OBJECT_TYPE_2_COMPLETE, "", 0,
         true},
        {"misspelt terrain", &BaseTerrain::parse, props({{"ObjectType", Value("Rok")}, {"ImageIndex", Value("x.png")}}),
         GAME_OBJECT_TYPE_2_NONE, "", 0, true},
        {"coin", &BaseBonus::parse, props({{"ObjectType", Value("Coin")}}), GAME_OBJECT_TYPE_2_COIN, "", 0, true},
        {"ice cream", &BaseBonus::parse, props({{"ObjectType", Value("Kem")}}), GAME_OBJECT_TYPE_2_KEM, "", 0, true},
        {"gem", &BaseBonus::parse, props({{"ObjectType", Value("Gem")}}), GAME_OBJECT_TYPE_2_GEM, "", 0, true},
        {"life", &BaseBonus::parse, props({{"ObjectType", Value("Life")}}), GAME_OBJECT_TYPE_2_LIFE, "", 0, true},
        {"heart", &BaseBonus::parse, props({{"ObjectType", Value("Blood")}}), GAME_OBJECT_TYPE_2_BLOOD, "", 0, true},
        {"misspelt bonus", &BaseBonus::parse, props({{"ObjectType", Value("coin")}}), GAME_OBJECT_TYPE_2_NONE, "", 0,
         true},
        {"water scenery", &BaseWaterEnviroment::parse,
         props({{"ObjectType", Value("WaterEnvironment")}, {"ImageIndex", Value("w1_coral.png")}}),
         GAME_OBJECT_TYPE_2_WATER_ENVIRONMENT, "w1_coral.png", 0, true},
        {"water scenery without image", &BaseWaterEnviroment::parse,
         props({{"ObjectType", Value("WaterEnvironment")}}), GAME_OBJECT_TYPE_2_NONE, "", 0, true},
        {"not scenery", &BaseWaterEnviroment::parse,
         props({{"ObjectType", Value("Rock")}, {"ImageIndex", Value("w1_coral.png")}}), GAME_OBJECT_TYPE_2_NONE, "", 0,
         true},
        {"no object type", &BaseTerrain::parse, props({{"ImageIndex", Value("x.png")}}), GAME_OBJECT_TYPE_2_NONE, "", 0,
         true},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh record for each case, since the cases also check the fields a parser leaves
        // alone; one carried over would show the values of the case before.
        TILE_MAP_DATA record;
        c.parser(c.properties, record);
        EXPECT_EQ(record.type, c.type);
        EXPECT_EQ(record.imageName, c.image);
        EXPECT_EQ(record.intValue, c.intValue);
        EXPECT_EQ(record.flag, c.flag);
    }
}

// ---------------------------------------------------------------- terrain

TEST_F(ObjectsTest, TerrainRecordsSurviveASaveAndRebuild)
{
    // The fields that vary are those a kind keeps: the image, the depth of a background (-46), the
    // index of a tutorial (4) and the smoke flag of a pit, which appears both off and on.
    const std::vector<TILE_MAP_DATA> records = {
        recordOf(GAME_OBJECT_TYPE_2_ROCK, "w1_block.png"),
        recordOf(GAME_OBJECT_TYPE_2_ROCK_WATER, "w1_coral.png"),
        recordOf(GAME_OBJECT_TYPE_2_ROCK_BG, "w1_bg_fill.png", -46),
        recordOf(GAME_OBJECT_TYPE_2_INVISIBLE),
        recordOf(GAME_OBJECT_TYPE_2_LOCK_ROCK),
        recordOf(GAME_OBJECT_TYPE_2_DEPTH, "w1_block.png", 0, false),
        recordOf(GAME_OBJECT_TYPE_2_DEPTH, "", 0, true),
        recordOf(GAME_OBJECT_TYPE_2_SPINE_ROOT, "bui_cay.png"),
        recordOf(GAME_OBJECT_TYPE_2_START_POINT),
        recordOf(GAME_OBJECT_TYPE_2_COMPLETE),
        recordOf(GAME_OBJECT_TYPE_2_TUTORIAL, "", 4),
    };
    for (TILE_MAP_DATA original : records) {
        SCOPED_TRACE(original.type);
        GameObject* first = BaseTerrain::create(original);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->getObjectType(), original.type);
        EXPECT_EQ(first->getInitCoordinate(), CELL_COORDINATE(3, 5));
        TILE_MAP_DATA saved;
        first->serializedInstanceData(saved);
        EXPECT_EQ(saved.type, original.type);
        EXPECT_EQ(saved.imageName, original.imageName);
        EXPECT_EQ(saved.intValue, original.intValue);
        EXPECT_EQ(saved.flag, original.flag);
        // The cell and position are not among the fields compared above, so they are copied from
        // the original. The second object then stands where the first did, and differences can
        // come only from the saved fields.
        saved.row = original.row;
        saved.column = original.column;
        saved.position = original.position;
        GameObject* second = BaseTerrain::create(saved);
        ASSERT_NE(second, nullptr);
        // Saving the rebuilt object and comparing with the first save shows that nothing drifts
        // when a block is saved and built again and again.
        TILE_MAP_DATA again;
        second->serializedInstanceData(again);
        EXPECT_EQ(again.type, saved.type);
        EXPECT_EQ(again.imageName, saved.imageName);
        EXPECT_EQ(again.intValue, saved.intValue);
        EXPECT_EQ(again.flag, saved.flag);
    }
}

TEST_F(ObjectsTest, TerrainWithAMissingFrameIsNotBuilt)
{
    // These four kinds take their picture from the record's image name, so a name that is in no
    // sheet must end in null and not in a block without a picture.
    for (GAME_OBJECT_TYPE_2 type : {GAME_OBJECT_TYPE_2_ROCK, GAME_OBJECT_TYPE_2_ROCK_WATER, GAME_OBJECT_TYPE_2_ROCK_BG,
                                    GAME_OBJECT_TYPE_2_SPINE_ROOT}) {
        TILE_MAP_DATA record = recordOf(type, "no_such_frame.png");
        EXPECT_EQ(BaseTerrain::create(record), nullptr) << type;
    }
    // With the cache empty even an invisible block fails, although its record names no image: it
    // too is built from a frame of the loaded sheets.
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    TILE_MAP_DATA invisible = recordOf(GAME_OBJECT_TYPE_2_INVISIBLE);
    EXPECT_EQ(BaseTerrain::create(invisible), nullptr);
    TILE_MAP_DATA notTerrain = recordOf(GAME_OBJECT_TYPE_2_COIN);
    EXPECT_EQ(BaseTerrain::create(notTerrain), nullptr);
}

TEST_F(ObjectsTest, TerrainKindsDrawAtTheirDepthsAndPlaceThemselves)
{
    struct Case {
        TILE_MAP_DATA record;
        float globalZ;
    };
    // A higher value draws in front. The background takes its depth from the record (-46), while
    // the other kinds here have intValue 0 or an index there and still come out at a depth of
    // their own.
    const std::vector<Case> cases = {
        {recordOf(GAME_OBJECT_TYPE_2_ROCK, "w1_block.png"), -41.f},
        {recordOf(GAME_OBJECT_TYPE_2_ROCK_WATER, "w1_coral.png"), -32.f},
        {recordOf(GAME_OBJECT_TYPE_2_ROCK_BG, "w1_bg_fill.png", -46), -46.f},
        {recordOf(GAME_OBJECT_TYPE_2_INVISIBLE), -41.f},
        {recordOf(GAME_OBJECT_TYPE_2_SPINE_ROOT, "bui_cay.png"), -42.f},
        {recordOf(GAME_OBJECT_TYPE_2_START_POINT), -47.f},
        {recordOf(GAME_OBJECT_TYPE_2_TUTORIAL, "", 1), -41.f},
    };
    for (Case c : cases) {
        GameObject* object = BaseTerrain::create(c.record);
        ASSERT_NE(object, nullptr);
        EXPECT_FLOAT_EQ(object->getGlobalZOrder(), c.globalZ) << c.record.type;
    }

    // A bush stands on the bottom of its cell; any other root hangs from the top.
    TILE_MAP_DATA bush = recordOf(GAME_OBJECT_TYPE_2_SPINE_ROOT, "bui_cay.png");
    // Both records are spine roots on the same cell, so the image name alone makes the difference.
    // Row 3 runs from 3 * CELL_SIZE up to 4 * CELL_SIZE, the two edges checked here.
    GameObject* standing = BaseTerrain::create(bush);
    ASSERT_NE(standing, nullptr);
    EXPECT_FLOAT_EQ(standing->getBottom(), 3 * CELL_SIZE);
    TILE_MAP_DATA root = recordOf(GAME_OBJECT_TYPE_2_SPINE_ROOT, "w1_block.png");
    GameObject* hanging = BaseTerrain::create(root);
    ASSERT_NE(hanging, nullptr);
    EXPECT_FLOAT_EQ(hanging->getTop(), 4 * CELL_SIZE);

    // Both portals loop the same animation above their corner.
    for (GAME_OBJECT_TYPE_2 type : {GAME_OBJECT_TYPE_2_START_POINT, GAME_OBJECT_TYPE_2_COMPLETE}) {
        TILE_MAP_DATA record = recordOf(type);
        // The finish is built as a StartPoint too; the two portals differ by their object type,
        // not by their class.
        auto* portal = dynamic_cast<StartPoint*>(BaseTerrain::create(record));
        ASSERT_NE(portal, nullptr);
        ASSERT_NE(portal->getPortal(), nullptr);
        // With the anchor at zero the object's position is its lower left corner, and the
        // animation's offset of (0, 16) is counted from there.
        EXPECT_EQ(portal->getAnchorPoint(), Vec2::ZERO);
        EXPECT_EQ(portal->getPortal()->getPosition(), Vec2(0.f, 16.f));
        EXPECT_FLOAT_EQ(portal->getPortal()->getGlobalZOrder(), -39.f);
        ASSERT_NE(portal->getPortal()->getCurrent(0), nullptr);
        EXPECT_EQ(portal->getPortal()->getCurrent(0)->getAnimationName(), "animation");
        EXPECT_TRUE(portal->getPortal()->getCurrent(0)->isLoop());
    }

    TILE_MAP_DATA sign = recordOf(GAME_OBJECT_TYPE_2_TUTORIAL, "", 2);
    auto* tutorial = dynamic_cast<Tutorial*>(BaseTerrain::create(sign));
    ASSERT_NE(tutorial, nullptr);
    ASSERT_NE(tutorial->getBoard(), nullptr);
    EXPECT_EQ(tutorial->getIndex(), 2);
    EXPECT_FLOAT_EQ(tutorial->getBoard()->getGlobalZOrder(), -38.f);
    // For a board anchored at its middle this keeps the lower edge at -CELL_SIZE / 2 - 2 whatever
    // the height: half the height is added here and taken off again by the anchor. A taller board
    // therefore grows upwards only.
    EXPECT_FLOAT_EQ(tutorial->getBoard()->getPositionY(),
                    (tutorial->getBoard()->getContentSize().height - CELL_SIZE) / 2.f - 2.f);
}

TEST_F(ObjectsTest, TerrainAnswersTheHeroByKind)
{
    struct Case {
        TILE_MAP_DATA record;
        bool allow, top, bottom, left, right;
    };
    // The answers stand in the order allow, top, bottom, left, right. The lock rock is the one
    // kind listed with mixed answers: it takes part in collisions but stops the hero at its left
    // face alone. The others stop him on all four sides or on none.
    const std::vector<Case> cases = {
        {recordOf(GAME_OBJECT_TYPE_2_ROCK, "w1_block.png"), true, true, true, true, true},
        {recordOf(GAME_OBJECT_TYPE_2_ROCK_WATER, "w1_coral.png"), true, true, true, true, true},
        {recordOf(GAME_OBJECT_TYPE_2_DEPTH), true, true, true, true, true},
        {recordOf(GAME_OBJECT_TYPE_2_ROCK_BG, "w1_bg_fill.png", -46), false, false, false, false, false},
        {recordOf(GAME_OBJECT_TYPE_2_INVISIBLE), false, false, false, false, false},
        {recordOf(GAME_OBJECT_TYPE_2_SPINE_ROOT, "bui_cay.png"), false, false, false, false, false},
        {recordOf(GAME_OBJECT_TYPE_2_TUTORIAL), false, false, false, false, false},
        {recordOf(GAME_OBJECT_TYPE_2_START_POINT), false, false, false, false, false},
        {recordOf(GAME_OBJECT_TYPE_2_LOCK_ROCK), true, false, false, true, false},
    };
    // A bare GameObject marked as the player is enough, because these answers depend on the type
    // of whoever comes and not on the state of a real hero.
    GameObject* hero = GameObject::create();
    hero->setObjectType(GAME_OBJECT_TYPE_2_PLAYER);
    for (Case c : cases) {
        SCOPED_TRACE(c.record.type);
        GameObject* terrain = BaseTerrain::create(c.record);
        ASSERT_NE(terrain, nullptr);
        EXPECT_EQ(terrain->isAllowCollide(), c.allow);
        EXPECT_EQ(terrain->canCollideTopWith(hero), c.top);
        EXPECT_EQ(terrain->canCollideBottomWith(hero), c.bottom);
        EXPECT_EQ(terrain->canCollideLeftWith(hero), c.left);
        EXPECT_EQ(terrain->canCollideRightWith(hero), c.right);
    }
    TILE_MAP_DATA start = recordOf(GAME_OBJECT_TYPE_2_START_POINT);
    EXPECT_FALSE(BaseTerrain::create(start)->canCollideWith(hero));
}

TEST(TerrainRules, OtherObjectsAreStoppedByKind)
{
    enum Face { TOP, BOTTOM, LEFT, RIGHT };
    struct Case {
        int terrainType;
        GAME_OBJECT_TYPE_2 mover;
        bool dead;
        bool top, bottom, left, right;
    };
    // The invisible block is the one that tells movers apart. The bug, the turtle and the
    // porcupine are held by its sides, the red-faced monkey by its top and bottom, and the fish by
    // nothing. A dead mover passes it on every side, as the two `dead` rows show.
    const std::vector<Case> cases = {
        {GAME_OBJECT_TYPE_2_NONE, GAME_OBJECT_TYPE_2_BUG, false, true, true, true, true},
        {GAME_OBJECT_TYPE_2_ROCK, GAME_OBJECT_TYPE_2_BUG, false, true, true, true, true},
        {GAME_OBJECT_TYPE_2_DEPTH, GAME_OBJECT_TYPE_2_TEETH_FISH, false, true, true, true, true},
        {GAME_OBJECT_TYPE_2_COMPLETE, GAME_OBJECT_TYPE_2_BUG, false, false, false, false, false},
        {GAME_OBJECT_TYPE_2_START_POINT, GAME_OBJECT_TYPE_2_BUG, false, false, false, false, false},
        {GAME_OBJECT_TYPE_2_ROPE, GAME_OBJECT_TYPE_2_BUG, false, false, false, false, false},
        {GAME_OBJECT_TYPE_2_RIVIVAL_POINT, GAME_OBJECT_TYPE_2_BUG, false, false, true, false, false},
        {GAME_OBJECT_TYPE_2_INVISIBLE, GAME_OBJECT_TYPE_2_BUG, false, false, false, true, true},
        {GAME_OBJECT_TYPE_2_INVISIBLE, GAME_OBJECT_TYPE_2_SPINE_TURTLE, false, false, false, true, true},
        {GAME_OBJECT_TYPE_2_INVISIBLE, GAME_OBJECT_TYPE_2_SPINE_PORCUPINE, false, false, false, true, true},
        {GAME_OBJECT_TYPE_2_INVISIBLE, GAME_OBJECT_TYPE_2_RED_FACE_MONKEY, false, true, true, false, false},
        {GAME_OBJECT_TYPE_2_INVISIBLE, GAME_OBJECT_TYPE_2_RED_FACE_MONKEY, true, false, false, false, false},
        {GAME_OBJECT_TYPE_2_INVISIBLE, GAME_OBJECT_TYPE_2_BUG, true, false, false, false, false},
        {GAME_OBJECT_TYPE_2_INVISIBLE, GAME_OBJECT_TYPE_2_TEETH_FISH, false, false, false, false, false},
        {GAME_OBJECT_TYPE_2_ROCK_TO_JUMP, GAME_OBJECT_TYPE_2_BUG, false, false, false, false, false},
        {GAME_OBJECT_TYPE_2_LOCK_ROCK, GAME_OBJECT_TYPE_2_BUG, false, false, false, false, false},
        {GAME_OBJECT_TYPE_2_TUTORIAL, GAME_OBJECT_TYPE_2_BUG, false, false, false, false, false},
        {GAME_OBJECT_TYPE_2_SPINE_ROOT, GAME_OBJECT_TYPE_2_BUG, false, false, false, false, false},
        {GAME_OBJECT_TYPE_2_ROCK_BG, GAME_OBJECT_TYPE_2_BUG, false, false, false, false, false},
        // A ghost rock that is not built stops nobody.
        {GAME_OBJECT_TYPE_2_GHOST_ROCK, GAME_OBJECT_TYPE_2_BUG, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "terrain " << c.terrainType << " mover " << c.mover << " dead " << c.dead);
        GameObject* mover = GameObject::create();
        mover->setObjectType(c.mover);
        mover->setIsDeath(c.dead);
        // The terrain pointer is null throughout: for these rows the answer comes from the
        // terrain's type, the mover's type and whether the mover is dead. No block has to be
        // built, and so no sheets are needed.
        EXPECT_EQ(BaseTerrain::canCollideTopWithGameObject(nullptr, c.terrainType, mover), c.top);
        EXPECT_EQ(BaseTerrain::canCollideBottomWithGameObject(nullptr, c.terrainType, mover), c.bottom);
        EXPECT_EQ(BaseTerrain::canCollideLeftWithGameObject(nullptr, c.terrainType, mover), c.left);
        EXPECT_EQ(BaseTerrain::canCollideRightWithGameObject(nullptr, c.terrainType, mover), c.right);
    }
    // This test has no fixture to clean up after it, so the movers left in the pool are freed
    // here.
    AutoreleasePool::getInstance()->clear();
}

TEST_F(ObjectsTest, BumpHopsOnceAndCarriesForceOnlyWhileRising)
{
    TILE_MAP_DATA record = recordOf(GAME_OBJECT_TYPE_2_ROCK, "w1_block.png");
    Rock* rock = Rock::create(record);
    ASSERT_NE(rock, nullptr);
    scene->addChild(rock);
    // Heights are measured from where the rock stood before the hop, which is also where it must
    // come to rest exactly.
    const float restY = rock->getPositionY();
    rock->collideAtBottom(nullptr, nullptr);
    EXPECT_FLOAT_EQ(rock->getForce(), 1.f);
    // Three frames go by before the track starts, which is why 3 is added to its length below.
    frames(3);
    // A second bump while the first runs changes nothing.
    rock->collideAtBottom(nullptr, nullptr);
    // (height, force) each frame until the hop is over.
    std::vector<std::pair<float, float>> track;
    // The limit of 60 makes a hop that never ends fail the check after the loop instead of hanging
    // the test.
    while (rock->isBumping() && track.size() < 60) {
        track.emplace_back(rock->getPositionY() - restY, rock->getForce());
        frames(1);
    }
    EXPECT_FALSE(rock->isBumping());
    EXPECT_FLOAT_EQ(rock->getPositionY(), restY);
    EXPECT_FLOAT_EQ(rock->getForce(), 0.f);
    // 0.2 s in all: 12 frames, give or take the frame the action starts on.
    EXPECT_GE(track.size() + 3, 12u);
    // The second bump came three frames in. Had it restarted the hop, the total would be about 15
    // frames, past this bound.
    EXPECT_LE(track.size() + 3, 13u);
    // The force is on while the block rises and off once it has peaked.
    bool peaked = false;
    float highest = 0.f;
    for (const auto& [height, force] : track) {
        // Frames at the very peak are not judged for force, since it may already be off or still
        // on there. Before the first such frame the force must be 1, and on any lower frame after
        // it 0. The small margin allows for float error at the height of 4.
        if (height >= 4.f - 1e-3f) peaked = true;
        highest = std::max(highest, height);
        if (!peaked) {
            EXPECT_FLOAT_EQ(force, 1.f) << height;
        } else if (height < 4.f - 1e-3f) {
            EXPECT_FLOAT_EQ(force, 0.f) << height;
        }
    }
    EXPECT_TRUE(peaked);
    EXPECT_NEAR(highest, 4.f, 1e-3f);
    // Once done it can hop again.
    rock->collideAtBottom(nullptr, nullptr);
    EXPECT_TRUE(rock->isBumping());
}

// Records what a collision member receives.
class Receiver : public Ref {
public:
    // The node is kept as a bare pointer and is not retained. Comparing it is fine, but a test
    // that wants to read it after it has left the scene needs a hold of its own.
    void take(Node* node) { received.push_back(node); }
    std::vector<Node*> received;
};

TEST_F(ObjectsTest, PitReportsALandingAndOtherTerrainStaysSilent)
{
    Receiver receiver;
    TILE_MAP_DATA pit = recordOf(GAME_OBJECT_TYPE_2_DEPTH);
    GameObject* depth = BaseTerrain::create(pit);
    ASSERT_NE(depth, nullptr);
    // The target and the member travel together as a callback: the pit calls the member on the
    // target and passes itself, so the receiver can tell which pit was landed on.
    depth->collideAtTop(&receiver, callfuncN_selector(Receiver::take));
    ASSERT_EQ(receiver.received.size(), 1u);
    EXPECT_EQ(receiver.received[0], depth);
    // Without a target nothing is called.
    depth->collideAtTop(nullptr, nullptr);
    EXPECT_EQ(receiver.received.size(), 1u);

    for (GAME_OBJECT_TYPE_2 type : {GAME_OBJECT_TYPE_2_LOCK_ROCK, GAME_OBJECT_TYPE_2_INVISIBLE}) {
        TILE_MAP_DATA record = recordOf(type);
        GameObject* terrain = BaseTerrain::create(record);
        ASSERT_NE(terrain, nullptr);
        terrain->collideAtTop(&receiver, callfuncN_selector(Receiver::take));
        terrain->collideAtBottom(&receiver, callfuncN_selector(Receiver::take));
        terrain->collideAtLeft(&receiver, callfuncN_selector(Receiver::take));
        terrain->collideAtRight(&receiver, callfuncN_selector(Receiver::take));
    }
    // Still the single landing on the pit. Two kinds times four faces make eight calls, and none
    // of them reached the receiver.
    EXPECT_EQ(receiver.received.size(), 1u);
}

// ---------------------------------------------------------------- collectibles

TEST_F(ObjectsTest, BonusRecordsKeepPositionAndAmount)
{
    for (GAME_OBJECT_TYPE_2 type : {GAME_OBJECT_TYPE_2_COIN, GAME_OBJECT_TYPE_2_KEM, GAME_OBJECT_TYPE_2_GEM,
                                    GAME_OBJECT_TYPE_2_LIFE, GAME_OBJECT_TYPE_2_BLOOD}) {
        SCOPED_TRACE(type);
        // A map bonus has no amount: it is worth 1.
        TILE_MAP_DATA placed = recordOf(type);
        auto* bonus = dynamic_cast<BaseBonus*>(BaseBonus::create(placed));
        ASSERT_NE(bonus, nullptr);
        EXPECT_EQ(bonus->getAmount(), 1);
        EXPECT_EQ(bonus->getInitCoordinate(), CELL_COORDINATE(3, 5));
        EXPECT_EQ(bonus->getMoveDirection(), MOVE_DIRECTION_LEFT);
        bonus->setAmount(5);
        bonus->setPosition(Vec2(100.f, 120.f));
        TILE_MAP_DATA saved;
        bonus->serializedInstanceData(saved);
        // A bonus also saves its position, unlike the terrain test, which fills it in by hand: a
        // popped bonus may have slid away from the cell it was placed on.
        EXPECT_EQ(saved.type, type);
        EXPECT_EQ(saved.position, Vec2(100.f, 120.f));
        EXPECT_EQ(saved.intValue, 5);
        // Built from the saved record as it is, with no cell filled in, so the position checked
        // below comes from the save alone.
        auto* rebuilt = dynamic_cast<BaseBonus*>(BaseBonus::create(saved));
        ASSERT_NE(rebuilt, nullptr);
        EXPECT_EQ(rebuilt->getObjectType(), type);
        EXPECT_EQ(rebuilt->getAmount(), 5);
        EXPECT_EQ(rebuilt->getPosition(), Vec2(100.f, 120.f));
    }
    TILE_MAP_DATA negative = recordOf(GAME_OBJECT_TYPE_2_COIN, "", -3);
    // The amount falls back to 1 for anything that is not positive: the records above carried 0,
    // this one -3.
    EXPECT_EQ(dynamic_cast<BaseBonus*>(BaseBonus::create(negative))->getAmount(), 1);

    // The star leaves nothing behind; other kinds are not bonuses.
    TILE_MAP_DATA star = recordOf(GAME_OBJECT_TYPE_2_STAR);
    GameObject* built = BaseBonus::create(star);
    ASSERT_NE(built, nullptr);
    TILE_MAP_DATA none;
    // A star can be built, but its save has type NONE, so building from that save brings nothing
    // back.
    built->serializedInstanceData(none);
    EXPECT_EQ(none.type, GAME_OBJECT_TYPE_2_NONE);
    TILE_MAP_DATA rock = recordOf(GAME_OBJECT_TYPE_2_ROCK, "w1_block.png");
    EXPECT_EQ(BaseBonus::create(rock), nullptr);

    // Emptying the cache must come last, as the kinds built above need their frames.
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    TILE_MAP_DATA coin = recordOf(GAME_OBJECT_TYPE_2_COIN);
    EXPECT_EQ(BaseBonus::create(coin), nullptr);
}

TEST_F(ObjectsTest, CoinsSpinInStepOneFrameEverySevenGameFrames)
{
    // The coins' frame and its counter are shared by all coins and outlive a test, so the count
    // starts from zero here and is reset again at the end.
    BaseBonus::resetCoinAnimation();
    TILE_MAP_DATA record = recordOf(GAME_OBJECT_TYPE_2_COIN);
    auto* early = dynamic_cast<BonusCoin*>(BaseBonus::create(record));
    ASSERT_NE(early, nullptr);
    std::vector<GameObject*> bonuses = {early};
    TILE_MAP_DATA gemRecord = recordOf(GAME_OBJECT_TYPE_2_GEM);
    // A gem goes into the same list to show that updateFrame takes a mixed list and leaves what is
    // no coin in peace.
    bonuses.push_back(BaseBonus::create(gemRecord));
    // Six calls do not move the picture yet; the seventh, below, is the one that does.
    for (int i = 0; i < 6; ++i) BaseBonus::updateFrame(bonuses);
    EXPECT_EQ(early->getFrame(), 0);
    BaseBonus::updateFrame(bonuses);
    EXPECT_EQ(early->getFrame(), 1);
    EXPECT_EQ(BaseBonus::getCurrentCoinFrame(), 1);

    // A coin built later starts on the shared frame and then keeps step.
    auto* late = dynamic_cast<BonusCoin*>(BaseBonus::create(record));
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->getFrame(), 1);
    // The frame index counts from 0 and the picture names from 1, so index 1 shows Coin_2.png.
    EXPECT_EQ(late->getSpriteFrame(), SpriteFrameCache::getInstance()->getSpriteFrameByName("Coin_2.png"));
    bonuses.push_back(late);
    // 42 calls are six steps, and 1 + 6 = 7 comes back to 0, so a full turn has seven pictures.
    for (int i = 0; i < 7 * 6; ++i) BaseBonus::updateFrame(bonuses);
    // Six more steps from frame 1 wrap round to 0.
    EXPECT_EQ(early->getFrame(), 0);
    EXPECT_EQ(late->getFrame(), 0);
    EXPECT_EQ(late->getSpriteFrame(), SpriteFrameCache::getInstance()->getSpriteFrameByName("Coin_1.png"));
    BaseBonus::resetCoinAnimation();
}

TEST_F(ObjectsTest, PoppedBonusHopsSlidesAndTurnsAtWalls)
{
    TILE_MAP_DATA record = recordOf(GAME_OBJECT_TYPE_2_KEM);
    auto* bonus = dynamic_cast<BaseBonus*>(BaseBonus::create(record));
    ASSERT_NE(bonus, nullptr);
    // The upward speed of 6 is cut by 5 before the first step, which rises 1. The sideways speed
    // of 2.5 loses 0.05, and the step is -2.45 because a bonus starts out facing left.
    bonus->setVerticalVelocity(6.f);
    bonus->setHorizontalVelocity(2.5f);
    Vec2 step = bonus->move();
    EXPECT_FLOAT_EQ(step.x, -2.45f);
    EXPECT_FLOAT_EQ(step.y, 1.f);
    // Falling speeds up to the limit and stays there.
    for (int i = 0; i < 10; ++i) step = bonus->move();
    // At 5 a step, ten more steps from 1 would reach -49, so the value of -19 shows the limit at
    // work.
    EXPECT_FLOAT_EQ(step.y, -19.f);
    // The result is false although the bonus does turn: the next step goes to the right.
    EXPECT_FALSE(bonus->revertDirection());
    EXPECT_GT(bonus->move().x, 0.f);
    // Landing stops the slide as well, so the horizontal speed is zero afterwards too, not just
    // the vertical one its name speaks of.
    EXPECT_TRUE(bonus->resetVerticalVelocity());
    EXPECT_FLOAT_EQ(bonus->getHorizontalVelocity(), 0.f);
    EXPECT_FLOAT_EQ(bonus->getVerticalVelocity(), 0.f);
    // A speed below zero is held at 0. Which way the bonus goes is kept in its move direction, so
    // the speed carries no sign.
    bonus->setHorizontalVelocity(-1.f);
    EXPECT_FLOAT_EQ(bonus->getHorizontalVelocity(), 0.f);
}

TEST_F(ObjectsTest, MagnetPullsTenPointsTowardTheTarget)
{
    TILE_MAP_DATA record = recordOf(GAME_OBJECT_TYPE_2_COIN);
    auto* bonus = dynamic_cast<BaseBonus*>(BaseBonus::create(record));
    ASSERT_NE(bonus, nullptr);
    bonus->setPosition(Vec2(100.f, 100.f));
    // The offset is (30, 40), a distance of 50. Ten points along it are a fifth of the way, (6,
    // 8), which leads to (106, 108).
    bonus->moveToPlayer(Vec2(130.f, 140.f));
    EXPECT_NEAR(bonus->getPositionX(), 106.f, 1e-4f);
    EXPECT_NEAR(bonus->getPositionY(), 108.f, 1e-4f);
    // The last step ends on the target rather than past it.
    bonus->setPosition(Vec2(125.f, 140.f));
    // Only 5 points are left, less than one pull of 10. Without the cut the bonus would jump to
    // (135, 140) and swing back and forth about the target.
    bonus->moveToPlayer(Vec2(130.f, 140.f));
    EXPECT_EQ(bonus->getPosition(), Vec2(130.f, 140.f));
}

TEST_F(ObjectsTest, BonusBodyIsAnEightSidedSensorThatGoesWithTheBonus)
{
    b2World world(b2Vec2(0.f, 0.f));
    TILE_MAP_DATA record = recordOf(GAME_OBJECT_TYPE_2_GEM);
    auto* bonus = dynamic_cast<BaseBonus*>(BaseBonus::create(record));
    ASSERT_NE(bonus, nullptr);
    bonus->createBody(&world);
    b2Body* body = bonus->getTag();
    ASSERT_NE(body, nullptr);
    const b2Fixture* fixture = body->GetFixtureList();
    ASSERT_NE(fixture, nullptr);
    // A Box2D sensor reports contacts but pushes nothing, so the game's own movement code keeps
    // control of where the bonus goes.
    EXPECT_TRUE(fixture->IsSensor());
    ASSERT_EQ(fixture->GetType(), b2Shape::e_polygon);
    const auto* shape = static_cast<const b2PolygonShape*>(fixture->GetShape());
    // Eight is also the most corners a Box2D polygon holds by default, so the outline cannot be
    // made finer without changing that limit.
    EXPECT_EQ(shape->m_count, 8);
    EXPECT_FLOAT_EQ(shape->m_radius, 0.01f);
    // Bodies are placed in Box2D units of 32 points each.
    EXPECT_NEAR(body->GetPosition().x, record.position.x / 32.f, 1e-5f);
    scene->addChild(bonus);
    // The world is a local and is destroyed before TearDown frees the bonus. The bonus has to give
    // up its body here, or it would be left pointing into a world that is gone.
    bonus->saveInstaneState();
    EXPECT_EQ(bonus->getTag(), nullptr);
    EXPECT_EQ(world.GetBodyCount(), 0);
}

TEST_F(ObjectsTest, EatingACoinLeavesStarsAndTheCoinGoesSoonAfter)
{
    b2World world(b2Vec2(0.f, 0.f));
    Receiver map;
    TILE_MAP_DATA record = recordOf(GAME_OBJECT_TYPE_2_COIN);
    GameObject* coin = BaseBonus::create(record);
    ASSERT_NE(coin, nullptr);
    // Read after it has left the scene.
    coin->retain();
    scene->addChild(coin);
    coin->createBody(&world);
    // The callback is how the map learns that a bonus is gone. It must be set before the removal,
    // which reports at once and not when the coin leaves the scene.
    coin->setCleanInstanceCallback(&map, callfuncN_selector(Receiver::take));
    coin->removeInstance();
    // Queued twice by the map: the second removal changes nothing.
    coin->removeInstance();
    ASSERT_EQ(map.received.size(), 1u);
    EXPECT_EQ(map.received[0], coin);
    EXPECT_EQ(coin->getOpacity(), 0);
    // The body goes at once, while the coin itself stays in the scene a little longer, so no
    // further contact can come from a coin already eaten.
    EXPECT_EQ(coin->getTag(), nullptr);
    ParticleSystem* stars = nullptr;
    for (Node* child : scene->getChildren()) {
        if (auto* p = dynamic_cast<ParticleSystem*>(child)) stars = p;
    }
    ASSERT_NE(stars, nullptr);
    // The loop above finds some system of stars; this count shows that the second removal did not
    // add another.
    int particleSystems = 0;
    for (Node* child : scene->getChildren()) particleSystems += dynamic_cast<ParticleSystem*>(child) ? 1 : 0;
    EXPECT_EQ(particleSystems, 1);
    EXPECT_EQ(stars->getPosition(), coin->getPosition());
    // The stars are children of the scene, not of the coin, and outlast it, so they must take
    // themselves away when they finish.
    EXPECT_TRUE(stars->isAutoRemoveOnFinish());
    EXPECT_EQ(coin->getParent(), scene);
    // The coin is still in the scene right after the removal, only transparent, and is gone by the
    // end of these 14 frames, about a quarter of a second.
    frames(14);
    EXPECT_EQ(coin->getParent(), nullptr);
    // Gives back the hold taken above, without which the coin could have been freed the moment the
    // scene let go of it.
    coin->release();
}

TEST_F(ObjectsTest, EatingAnIceCreamShowsTheBurstAndItsAmountThenItGoes)
{
    Receiver map;
    TILE_MAP_DATA record = recordOf(GAME_OBJECT_TYPE_2_KEM, "", 5);
    auto* kem = dynamic_cast<BaseBonus*>(BaseBonus::create(record));
    ASSERT_NE(kem, nullptr);
    scene->addChild(kem);
    kem->retain();
    kem->setCleanInstanceCallback(&map, callfuncN_selector(Receiver::take));
    // Noted before the removal, because the ice cream begins to rise afterwards while the burst
    // stays where it was eaten.
    const Vec2 start = kem->getPosition();
    kem->removeInstance();
    kem->removeInstance();
    EXPECT_EQ(map.received.size(), 1u);
    // Depth 0 lies in front of the terrain, whose depths are negative, so the rising picture is
    // not hidden by blocks.
    EXPECT_FLOAT_EQ(kem->getGlobalZOrder(), 0.f);
    SkeletonAnimation* effect = kem->getEffectNode();
    ASSERT_NE(effect, nullptr);
    // The burst hangs on the scene and not on the ice cream, so it neither rises nor leaves with
    // it.
    EXPECT_EQ(effect->getParent(), scene);
    EXPECT_EQ(effect->getPosition(), start);
    ASSERT_NE(effect->getCurrent(0), nullptr);
    EXPECT_EQ(effect->getCurrent(0)->getAnimationName(), "sao");
    Label* label = nullptr;
    for (Node* child : kem->getChildren()) {
        if (auto* l = dynamic_cast<Label*>(child)) label = l;
    }
    ASSERT_NE(label, nullptr);
    // Counted because removeInstance ran twice: a second "+5" over the first would be missed by
    // the search above.
    int labels = 0;
    for (Node* child : kem->getChildren()) labels += dynamic_cast<Label*>(child) ? 1 : 0;
    EXPECT_EQ(labels, 1);
    EXPECT_EQ(label->getString(), "+5");
    EXPECT_EQ(label->getPosition(), Vec2(kem->getContentSize().width + 10.f, kem->getContentSize().height / 2.f));
    // Rises 64 points in 0.5 s, holds 0.6 s, fades 0.5 s, then leaves.
    frames(40);
    // The rise ends at frame 30 and the hold at frame 66, so frame 40 falls within the hold and
    // the height can be checked exactly.
    EXPECT_NEAR(kem->getPositionY(), start.y + 64.f, 1e-3f);
    EXPECT_EQ(kem->getParent(), scene);
    // The whole course takes 1.6 s, 96 frames. Together with the 40 before, 110 have passed,
    // enough for it to be over.
    frames(70);
    EXPECT_EQ(kem->getParent(), nullptr);
    // The burst has played once and taken itself away.
    EXPECT_EQ(effect->getParent(), nullptr);
    kem->release();
}

TEST_F(ObjectsTest, EatingAStarRemovesItAtOnce)
{
    Receiver map;
    TILE_MAP_DATA record = recordOf(GAME_OBJECT_TYPE_2_STAR);
    GameObject* star = BaseBonus::create(record);
    ASSERT_NE(star, nullptr);
    scene->addChild(star);
    // Its two frames alternate while it waits.
    SpriteFrame* first = star->getSpriteFrame();
    frames(14);
    // With two pictures taking turns, comparing at a single moment works only if an odd number of
    // changes has passed; a different frame time could need another count here.
    EXPECT_NE(star->getSpriteFrame(), first);
    star->setCleanInstanceCallback(&map, callfuncN_selector(Receiver::take));
    star->removeInstance();
    EXPECT_EQ(map.received.size(), 1u);
    EXPECT_EQ(star->getParent(), nullptr);
}

// ---------------------------------------------------------------- water

TEST_F(ObjectsTest, WaterSceneryKeepsItsFrameAndDepth)
{
    // For scenery the record's intValue is the depth to draw at, and the save below must carry it
    // as well as the image.
    TILE_MAP_DATA record = recordOf(GAME_OBJECT_TYPE_2_WATER_ENVIRONMENT, "w1_coral.png", -36);
    auto* scenery = dynamic_cast<WaterEnvironment*>(BaseWaterEnviroment::create(record));
    ASSERT_NE(scenery, nullptr);
    EXPECT_FLOAT_EQ(scenery->getGlobalZOrder(), -36.f);
    EXPECT_EQ(scenery->getPosition(), record.position);
    EXPECT_EQ(scenery->getInitCoordinate(), CELL_COORDINATE(3, 5));
    EXPECT_EQ(scenery->getTag(), nullptr);
    TILE_MAP_DATA saved;
    scenery->serializedInstanceData(saved);
    EXPECT_EQ(saved.type, GAME_OBJECT_TYPE_2_WATER_ENVIRONMENT);
    EXPECT_EQ(saved.imageName, "w1_coral.png");
    EXPECT_EQ(saved.intValue, -36);
    saved.position = record.position;
    auto* rebuilt = dynamic_cast<WaterEnvironment*>(BaseWaterEnviroment::create(saved));
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_FLOAT_EQ(rebuilt->getGlobalZOrder(), -36.f);

    TILE_MAP_DATA missing = recordOf(GAME_OBJECT_TYPE_2_WATER_ENVIRONMENT, "no_such_frame.png", -45);
    EXPECT_EQ(BaseWaterEnviroment::create(missing), nullptr);
    TILE_MAP_DATA other = recordOf(GAME_OBJECT_TYPE_2_ROCK, "w1_coral.png");
    EXPECT_EQ(BaseWaterEnviroment::create(other), nullptr);
}

TEST(WaterSurface, IsBuiltFlatOverItsArea)
{
    // 80 columns have 79 gaps between them, so a width of 79 gives a spacing of exactly 1 and the
    // last column, number 79, stands on the right edge.
    Water* water = Water::create(Rect(64.f, 32.f, 79.f, 100.f));
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->getPosition(), Vec2(64.f, 32.f));
    EXPECT_EQ(water->getContentSize(), Size(79.f, 100.f));
    EXPECT_EQ(water->getAnchorPoint(), Vec2::ZERO);
    EXPECT_EQ(water->getLocalRect(), Rect(0.f, 0.f, 79.f, 100.f));
    EXPECT_FLOAT_EQ(water->getGlobalZOrder(), -33.f);
    EXPECT_EQ(water->getObjectType(), GAME_OBJECT_TYPE_2_WATER);
    EXPECT_FLOAT_EQ(water->getColumnSpacing(), 1.f);
    EXPECT_FALSE(water->isAllowCollide());
    EXPECT_FALSE(water->canCollideWith(water));
    ASSERT_NE(water->getColumn(79), nullptr);
    // An index past the end gives null and not a neighbour's data, so callers can probe without
    // knowing the count.
    EXPECT_EQ(water->getColumn(80), nullptr);
    for (int i = 0; i < Water::COLUMN_COUNT; ++i) {
        EXPECT_FLOAT_EQ(water->getColumn(i)->getHeight(), 100.f);
        EXPECT_FLOAT_EQ(water->getColumn(i)->getRestHeight(), 100.f);
    }
    for (const Color4B& color : water->getColors()) EXPECT_EQ(color, Color4B(0, 40, 90, 0));
    // A surface without width or without height is refused; without width the columns would have
    // no spacing to divide by.
    EXPECT_EQ(Water::create(Rect(0.f, 0.f, 0.f, 50.f)), nullptr);
    EXPECT_EQ(Water::create(Rect(0.f, 0.f, 50.f, 0.f)), nullptr);
    AutoreleasePool::getInstance()->clear();
}

TEST(WaterSurface, SpringStepMatchesTheWorkedCase)
{
    Water* water = Water::create(Rect(0.f, 0.f, 79.f, 100.f));
    ASSERT_NE(water, nullptr);
    // A new surface already has one column moving, picked at random. It is flattened first so that
    // the worked numbers below start from rest.
    water->resetWater(0.f);
    water->getColumn(40)->setSpeed(-50.f);
    water->update();
    // Column 40: speed -50 + 1.25 = -48.75, height 51.25 held at 80 by the
    // limit; then eight spreading passes share the dip out symmetrically.
    struct Expected {
        int column;
        float height, speed;
    };
    // Each pass moves a quarter of a height difference to either neighbour, so eight passes reach
    // eight columns each way. The dip of 20 leaves 20 / 4^8 = 0.000305 at columns 32 and 48, and
    // nothing at 30. Speeds change by the same amounts: column 40 rises from 80 to 96.0724, and
    // its speed from -48.75 to -32.6776.
    const Expected expected[] = {{32, 99.999695f, -0.000305f}, {33, 99.995117f, -0.004883f},
                                 {36, 99.44458f, -0.55542f},   {38, 97.556152f, -2.443848f},
                                 {39, 96.508789f, -3.491211f}, {40, 96.072388f, -32.677612f},
                                 {41, 96.508789f, -3.491211f}, {44, 99.44458f, -0.55542f},
                                 {48, 99.999695f, -0.000305f}, {30, 100.f, 0.f}};
    for (const Expected& e : expected) {
        EXPECT_NEAR(water->getColumn(e.column)->getHeight(), e.height, 1e-4f) << e.column;
        EXPECT_NEAR(water->getColumn(e.column)->getSpeed(), e.speed, 1e-4f) << e.column;
    }
    // Spreading moves water between columns but never adds or removes any.
    float total = 0.f;
    for (int i = 0; i < Water::COLUMN_COUNT; ++i) total += water->getColumn(i)->getHeight();
    // All 80 columns stood at 100, and the one at 40 was pushed down by 20 before the spreading
    // began. The wider tolerance covers the rounding of 80 additions.
    EXPECT_NEAR(total, 80.f * 100.f - 20.f, 1e-2f);

    water->resetWater(0.f);
    for (int i = 0; i < Water::COLUMN_COUNT; ++i) {
        EXPECT_FLOAT_EQ(water->getColumn(i)->getHeight(), 100.f);
        EXPECT_FLOAT_EQ(water->getColumn(i)->getSpeed(), 0.f);
    }
    AutoreleasePool::getInstance()->clear();
}

TEST(WaterSurface, SplashSetsTheColumnUnderThePointOnlyInsideTheSurface)
{
    // The surface starts at x = 100, and splash takes its point in the same space, not from the
    // surface's own edge: 555 is 455 points in, at a spacing of 10 column 45.
    Water* water = Water::create(Rect(100.f, 0.f, 790.f, 64.f));
    ASSERT_NE(water, nullptr);
    struct Case {
        float x;
        int column;
    };
    // Spacing 10: column 0 (the left edge) and points off either side do nothing.
    const Case cases[] = {{95.f, -1}, {105.f, -1}, {110.f, 1}, {555.f, 45}, {889.f, 78}, {895.f, 79}, {900.f, -1},
                          {1200.f, -1}};
    for (const Case& c : cases) {
        water->resetWater(0.f);
        water->splash(c.x);
        // A second splash at the same place sets the speed again and does not add to it: the
        // column stays at -50 and does not reach -100.
        water->splash(c.x);
        for (int i = 0; i < Water::COLUMN_COUNT; ++i) {
            EXPECT_FLOAT_EQ(water->getColumn(i)->getSpeed(), i == c.column ? -50.f : 0.f) << c.x << " column " << i;
        }
    }
    AutoreleasePool::getInstance()->clear();
}

TEST(WaterSurface, RandomWavesFollowTheProcessSeed)
{
    for (uint32_t seed : {1u, 7u, 42u, 2024u}) {
        SCOPED_TRACE(seed);
        seedRandom(seed);
        // Repeats the draw the surface makes while it is built: one number from lrand48, cut to
        // the width of 790. Should creation draw more numbers or in another order, this line has
        // to follow.
        const long draw = lrand48() % 790;
        const int expectedColumn = static_cast<int>(static_cast<float>(draw) / 10.f);
        std::vector<int> excited;
        for (int run = 0; run < 2; ++run) {
            // Seeding again before each build is what makes both runs draw the same number.
            seedRandom(seed);
            Water* water = Water::create(Rect(0.f, 0.f, 790.f, 64.f));
            ASSERT_NE(water, nullptr);
            // -1 stands for no moving column. It is a proper result too: a draw below 10 falls on
            // column 0, the left edge, which is never set moving.
            int column = -1;
            for (int i = 0; i < Water::COLUMN_COUNT; ++i) {
                if (water->getColumn(i)->getSpeed() != 0.f) {
                    EXPECT_EQ(column, -1) << "a second excited column";
                    EXPECT_FLOAT_EQ(water->getColumn(i)->getSpeed(), -12.f);
                    column = i;
                }
            }
            excited.push_back(column);
        }
        EXPECT_EQ(excited[0], excited[1]);
        EXPECT_EQ(excited[0], expectedColumn >= 1 ? expectedColumn : -1);
    }
    AutoreleasePool::getInstance()->clear();
}

TEST_F(ObjectsTest, WaterRipplesEveryThreeSecondsWhileInTheScene)
{
    // Without a view nothing is drawn, so the springs stay as the waves set them.
    const uint32_t seed = 42;
    seedRandom(seed);
    // The first number is the one spent on the wave made at creation, so the two after it belong
    // to the ripples.
    lrand48();
    std::vector<int> expected;
    for (int i = 0; i < 2; ++i) expected.push_back(static_cast<int>(static_cast<float>(lrand48() % 790) / 10.f));

    // Back to the same seed, so that the surface draws the very sequence read ahead above.
    seedRandom(seed);
    Water* water = Water::create(Rect(0.f, 0.f, 790.f, 64.f));
    ASSERT_NE(water, nullptr);
    scene->addChild(water);
    auto excited = [&] {
        std::vector<int> columns;
        for (int i = 0; i < Water::COLUMN_COUNT; ++i) {
            // An exact comparison of floats works here because no spring step has touched the
            // speed since the wave set it.
            if (water->getColumn(i)->getSpeed() == Water::WAVE_SPEED) columns.push_back(i);
        }
        return columns;
    };
    // Clears the wave made at creation, which would otherwise be taken for the first ripple.
    water->resetWater(0.f);
    frames(170);
    EXPECT_TRUE(excited().empty());
    // 170 frames are just short of the 180 that make three seconds, 185 just beyond, so the ripple
    // falls between the two checks without depending on the exact frame.
    frames(15);
    const std::vector<int> first = excited();
    EXPECT_EQ(first, expected[0] >= 1 ? std::vector<int>{expected[0]} : std::vector<int>{});

    // Out of the scene the surface stays still.
    water->retain();
    // The surface is retained above because the scene held the last reference. No cleanup is asked
    // for, so its timer is kept for the return; 200 frames outside would be time enough for a
    // ripple if it still ran.
    water->removeFromParentAndCleanup(false);
    water->resetWater(0.f);
    frames(200);
    EXPECT_TRUE(excited().empty());
    scene->addChild(water);
    water->release();
    // Enough for one more ripple and no second one. It lands on the next number of the sequence,
    // which shows that none was drawn while the surface was out of the scene.
    frames(185);
    EXPECT_EQ(excited(), expected[1] >= 1 ? std::vector<int>{expected[1]} : std::vector<int>{});
}

// Keeps the draw calls the renderer plays.
class RecordingBackend : public RenderBackend {
public:
    struct Call {
        std::size_t vertexCount;
        BlendMode blend;
        std::vector<PixelVertex> vertices;
    };
    int getWidth() const override { return 640; }
    int getHeight() const override { return 640; }
    bool isHeadless() const override { return true; }
    int getMaxTextureSize() const override { return 2048; }
    void beginFrame(const Color4B&) override {}
    void drawTriangles(Texture2D*, const PixelVertex* vertices, std::size_t vertexCount, const uint16_t*,
                       std::size_t, BlendMode blend) override
    {
        // The vertices are copied, since the tests read them after render has returned and the
        // pointer belongs to the renderer.
        calls.push_back({vertexCount, blend, std::vector<PixelVertex>(vertices, vertices + vertexCount)});
    }
    void setClip(const Rect*) override {}
    void endFrame() override {}
    bool readPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
    void releaseTexture(Texture2D*) override {}

    std::vector<Call> calls;
};

TEST_F(ObjectsTest, WaterDrawsOneStripOf160VerticesBetweenItsNeighboursAndStepsPerDraw)
{
    // Declared before the renderer that is given its address, so that it is destroyed after it.
    RecordingBackend backend;
    Renderer renderer;
    renderer.setBackend(&backend);
    // With these values a point (x, y) lands on pixel (x, 640 - y), which the corner of the strip
    // is checked against below.
    renderer.setViewport(1.f, 1.f, 640.f);
    const Vec2 triangle[3] = {Vec2(0, 0), Vec2(10, 0), Vec2(0, 10)};
    const Color4B white[3] = {Color4B::WHITE, Color4B::WHITE, Color4B::WHITE};
    // The neighbours draw three vertices each, so the recorded counts tell them from the water and
    // show the order of the calls.
    auto strip = [&](Renderer& r, const AffineTransform& t) {
        CustomDrawNode::drawTriangleStrip(r, t, triangle, white, 3);
    };
    // Added in the opposite order of their depths: the renderer sorts them.
    CustomDrawNode* front = CustomDrawNode::create(strip);
    front->setGlobalZOrder(-32.f);
    scene->addChild(front);
    Water* water = Water::create(Rect(64.f, 32.f, 158.f, 100.f));
    ASSERT_NE(water, nullptr);
    scene->addChild(water);
    CustomDrawNode* behind = CustomDrawNode::create(strip);
    behind->setGlobalZOrder(-34.f);
    scene->addChild(behind);

    water->resetWater(0.f);
    water->getColumn(10)->setSpeed(-10.f);
    // Visiting the scene queues the draws and render sorts them by global depth and plays them, so
    // the backend has nothing to show before the next line.
    scene->visit(&renderer, AffineTransform::IDENTITY, 0);
    renderer.render(Color4B::BLACK);
    ASSERT_EQ(backend.calls.size(), 3u);
    EXPECT_EQ(backend.calls[0].vertexCount, 3u);
    EXPECT_EQ(backend.calls[1].vertexCount, 160u);
    EXPECT_EQ(backend.calls[2].vertexCount, 3u);
    // The water's colour has an alpha of 0. Under premultiplied blending that adds its blue to
    // what lies behind and dims nothing; with ordinary alpha blending it would not be seen at all.
    EXPECT_EQ(backend.calls[1].blend, BlendMode::PREMULTIPLIED);
    EXPECT_FLOAT_EQ(water->getDrawNode()->getGlobalZOrder(), -33.f);

    // One step ran inside the draw: column 10 sank, and the strip shows it.
    const float height = water->getColumn(10)->getHeight();
    EXPECT_LT(height, 100.f);
    // Each column has two vertices, the surface at 2i and the bottom at 2i + 1. A width of 158
    // over 79 gaps gives a spacing of 2, so column 10 is at x = 20 in vertices 20 and 21, and
    // column 79 at x = 158. Heights are cut to whole numbers.
    const auto& vertices = water->getVertices();
    EXPECT_EQ(vertices[20][0], 20);
    EXPECT_EQ(vertices[20][1], static_cast<uint16_t>(height));
    EXPECT_EQ(vertices[21][0], 20);
    EXPECT_EQ(vertices[21][1], 0);
    EXPECT_EQ(vertices[159][0], 158);
    // Drawn under the node's transform (pixels, origin top left).
    const PixelVertex& bottomRight = backend.calls[1].vertices[159];
    EXPECT_FLOAT_EQ(bottomRight.x, 64.f + 158.f);
    EXPECT_FLOAT_EQ(bottomRight.y, 640.f - 32.f);
    EXPECT_EQ(bottomRight.color, Color4B(0, 40, 90, 0));

    backend.calls.clear();
    scene->visit(&renderer, AffineTransform::IDENTITY, 0);
    renderer.render(Color4B::BLACK);
    // The springs move once per draw, not per game frame, so drawing again is enough to change the
    // height.
    EXPECT_NE(water->getColumn(10)->getHeight(), height);
}

// ---------------------------------------------------------------- the hero

TEST_F(ObjectsTest, HeroStartsAtRestWithItsSkeletonAndDust)
{
    Player* hero = Player::create();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->getObjectType(), GAME_OBJECT_TYPE_2_PLAYER);
    EXPECT_EQ(hero->getBulletType(), BULLET_TYPE_ICREAM);
    EXPECT_TRUE(hero->getCanShoot());
    // The position is the middle of the hero's feet; the skeleton, the dust and the body are all
    // placed from that point.
    EXPECT_EQ(hero->getAnchorPoint(), Vec2(0.5f, 0.f));
    // The hero's own sprite is kept transparent, and the skeleton added as its child gives him his
    // look.
    EXPECT_EQ(hero->getOpacity(), 0);
    EXPECT_FALSE(hero->getIsDeath());
    EXPECT_EQ(hero->getPlayerStatus(), PLAYER_STATUS_IDLE);
    EXPECT_TRUE(hero->getIsNormal());
    EXPECT_FALSE(hero->getIsImmotal());
    EXPECT_FALSE(hero->getIsShock());
    EXPECT_FALSE(hero->getIsInvulnerable());
    EXPECT_FALSE(hero->getIsBindingWed());
    EXPECT_FLOAT_EQ(hero->getTimeWebBinding(), 8.f);
    EXPECT_FLOAT_EQ(hero->getTimeWebHur(), 0.f);
    // These two are values of their own and not the content size, from which the skeleton's place
    // and the physics box are worked out.
    EXPECT_FLOAT_EQ(hero->getWidth(), 12.f);
    EXPECT_FLOAT_EQ(hero->getHeight(), 50.f);
    EXPECT_FLOAT_EQ(hero->getForwardSpeed(), 0.f);
    EXPECT_FLOAT_EQ(hero->getVerticalVelocity(), 0.f);
    EXPECT_FLOAT_EQ(hero->getGravity(), 0.63f);
    EXPECT_FLOAT_EQ(hero->getMaxForwardSpeed(), 3.75f);
    EXPECT_FALSE(hero->isFallDown());
    EXPECT_EQ(hero->getFacing(), MOVE_DIRECTION_RIGHT);
    EXPECT_FALSE(hero->getAnchorToWall());
    EXPECT_TRUE(hero->isPlayerCanAnchorToWall());
    EXPECT_EQ(hero->getJumpsLeft(), 1);
    EXPECT_FALSE(hero->isPlayerSkyDiving());
    EXPECT_FALSE(hero->isPlayerInWater());
    EXPECT_EQ(hero->getCollision(), 0);
    EXPECT_EQ(hero->getMap(), nullptr);

    SkeletonAnimation* look = hero->getSkeleton();
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->getParent(), hero);
    EXPECT_EQ(look->getSkinName(), "skin1");
    EXPECT_FLOAT_EQ(look->getGlobalZOrder(), -35.f);
    EXPECT_EQ(look->getPosition(), Vec2(hero->getContentSize().width / 2.f, 0.f));
    ASSERT_NE(look->getCurrent(0), nullptr);
    EXPECT_EQ(look->getCurrent(0)->getAnimationName(), "idle");
    EXPECT_TRUE(look->getCurrent(0)->isLoop());
    hero->updatePibSkin("skin2");
    EXPECT_EQ(look->getSkinName(), "skin2");

    for (int i = 0; i < Player::DUST_COUNT; ++i) {
        SkeletonAnimation* dust = hero->getDust(i);
        ASSERT_NE(dust, nullptr) << i;
        EXPECT_FALSE(dust->isVisible());
        EXPECT_FLOAT_EQ(dust->getGlobalZOrder(), 0.f);
        // The puffs exist from the start but hang nowhere until setSmoke is called on a hero who
        // stands on a map.
        EXPECT_EQ(dust->getParent(), nullptr);
    }
    EXPECT_EQ(hero->getDust(4), nullptr);
}

TEST_F(ObjectsTest, HeroDustLivesOnTheMapAndLeavesWithTheHero)
{
    Node* map = Node::create();
    scene->addChild(map);
    Player* hero = Player::create();
    ASSERT_NE(hero, nullptr);
    hero->retain();
    map->addChild(hero);
    // Must come after the hero has been added: setSmoke puts the puffs on the hero's parent, so
    // that they stay in place on the map while he runs on.
    hero->setSmoke();
    std::vector<SkeletonAnimation*> dust;
    for (int i = 0; i < Player::DUST_COUNT; ++i) {
        dust.push_back(hero->getDust(i));
        ASSERT_NE(dust.back(), nullptr);
        EXPECT_EQ(dust.back()->getParent(), map);
        dust.back()->retain();
    }
    // Each puff plays once where it was started, in map points, then hides.
    hero->setPosition(Vec2(100.f, 70.f));
    struct Puff {
        std::function<void()> start;
        int dust;
        const char* animation;
        Vec2 position;
    };
    // With the hero at (100, 70) facing right, the jump puff lies at his feet, the brick puff 50
    // above, the running puff 12 behind and 6 below, and the climbing puff 12 ahead at the wall.
    const std::vector<Puff> puffs = {
        {[&] { hero->smokeJump(); }, 0, "bui_nhay", Vec2(100.f, 70.f)},
        {[&] { hero->smokeBreakBrick(); }, 1, "bui_doi_gach", Vec2(100.f, 120.f)},
        {[&] { hero->smokeRun(); }, 2, "bui_chay", Vec2(88.f, 64.f)},
        {[&] { hero->smokeClimb(); }, 3, "bui_leo_tuong", Vec2(112.f, 70.f)},
    };
    for (const Puff& puff : puffs) {
        SCOPED_TRACE(puff.animation);
        puff.start();
        SkeletonAnimation* d = dust[static_cast<std::size_t>(puff.dust)];
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->getPosition(), puff.position);
        ASSERT_NE(d->getCurrent(0), nullptr);
        EXPECT_EQ(d->getCurrent(0)->getAnimationName(), puff.animation);
        EXPECT_FALSE(d->getCurrent(0)->isLoop());
        int waited = 0;
        // The limit of 600 frames turns a puff that never hides into a failed check and not an
        // endless loop.
        while (d->isVisible() && waited < 600) {
            frames(1);
            ++waited;
        }
        EXPECT_FALSE(d->isVisible());
    }
    hero->flipX();
    EXPECT_FLOAT_EQ(hero->getSkeleton()->getScaleX(), -1.f);

    Receiver receiver;
    hero->setCleanInstanceCallback(&receiver, callfuncN_selector(Receiver::take));
    hero->removeInstance();
    EXPECT_EQ(hero->getParent(), nullptr);
    // Unlike a bonus, a hero who is removed does not report it through the callback.
    EXPECT_TRUE(receiver.received.empty());
    // The dust stays on the map while the hero lives, and goes with it.
    EXPECT_EQ(dust[0]->getParent(), map);
    // The last hold on the hero goes here, and with him the puffs leave the map. The test still
    // retains each puff, so their parents can be read afterwards.
    hero->release();
    AutoreleasePool::getInstance()->clear();
    for (SkeletonAnimation* d : dust) {
        EXPECT_EQ(d->getParent(), nullptr);
        d->release();
    }
}

TEST_F(ObjectsTest, HeroBodyIsASensorBoxStandingOnItsFeet)
{
    b2World world(b2Vec2(0.f, 0.f));
    Player* hero = Player::create();
    ASSERT_NE(hero, nullptr);
    hero->setPosition(Vec2(64.f, 96.f));
    hero->createBody(&world);
    b2Body* body = hero->getTag();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(reinterpret_cast<Player*>(body->GetUserData().pointer), hero);
    // 64 and 96 points at 32 to the unit give (2, 3).
    EXPECT_NEAR(body->GetPosition().x, 2.f, 1e-5f);
    EXPECT_NEAR(body->GetPosition().y, 3.f, 1e-5f);
    const b2Fixture* fixture = body->GetFixtureList();
    ASSERT_NE(fixture, nullptr);
    EXPECT_TRUE(fixture->IsSensor());
    EXPECT_FLOAT_EQ(fixture->GetDensity(), 10.f);
    const auto* shape = static_cast<const b2PolygonShape*>(fixture->GetShape());
    ASSERT_EQ(shape->m_count, 4);
    EXPECT_FLOAT_EQ(shape->m_radius, 0.01f);
    const Size size = hero->getContentSize();
    // The corners are reduced to their extremes because Box2D puts the points of a polygon in an
    // order of its own.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (int i = 0; i < 4; ++i) {
        minX = std::min(minX, shape->m_vertices[i].x);
        maxX = std::max(maxX, shape->m_vertices[i].x);
        minY = std::min(minY, shape->m_vertices[i].y);
        maxY = std::max(maxY, shape->m_vertices[i].y);
    }
    // Half the width in points, divided by 32, is the width over 64. The box is centred sideways
    // but starts at height 0, because the body stands at the hero's feet and not at his middle.
    EXPECT_NEAR(minX, -size.width / 64.f, 1e-5f);
    EXPECT_NEAR(maxX, size.width / 64.f, 1e-5f);
    EXPECT_NEAR(minY, 0.f, 1e-5f);
    EXPECT_NEAR(maxY, size.height / 32.f, 1e-5f);
    // As the world is a local, the hero must take his body out before it is destroyed.
    hero->removeInstance();
    EXPECT_EQ(hero->getTag(), nullptr);
    EXPECT_EQ(world.GetBodyCount(), 0);

    SpriteFrameCache::getInstance()->removeSpriteFrames();
    EXPECT_EQ(Player::create(), nullptr);
}

TEST_F(ObjectsTest, EatingABonusPaysItsAmountWithItsSoundWhenSoundIsOn)
{
    FileUtils* files = FileUtils::getInstance();
    // The process id in the name keeps test programs that run at the same time out of each other's
    // database.
    const fs::path dir = fs::path(testing::TempDir()) / ("objects-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    files->setWritablePath(dir.string());
    // A copier that always fails keeps a packaged database out of the test, so it does not start
    // from shipped data.
    DatabaseManager::setAssetCopier([](const char*, const char*) { return false; });
    // Instances left from earlier tests would still use the old folder. They are dropped after the
    // writable path is set, so that the next getInstance works in the new one.
    ConfigInfo::destroyInstance();
    DatabaseManager::destroyInstance();
    DatabaseManager::getInstance()->prepareDatabase();
    ConfigInfo* config = ConfigInfo::getInstance();
    ASSERT_NE(config, nullptr);
    const bool deviceWasEnabled = AudioEngine::isDeviceEnabled();
    // The engine still lists the effects it was asked to play with the device off, so the checks
    // need no sound hardware. The earlier setting is put back at the end.
    AudioEngine::setDeviceEnabled(false);
    AudioEngine* audio = AudioEngine::getInstance();
    LevelScore* score = LevelScore::getInstance();

    Player* hero = Player::create();
    ASSERT_NE(hero, nullptr);
    struct Case {
        GAME_OBJECT_TYPE_2 type;
        std::function<int()> field;
        const char* sound;
    };
    // Each kind pays into a counter of its own, read here through a function. There are only two
    // sounds: one for coins, ice creams and hearts, the other for gems and lives.
    const std::vector<Case> cases = {
        {GAME_OBJECT_TYPE_2_COIN, [&] { return score->getNumberCoin(); }, "sync_assets/sound/GoldIceCreamHealthCollect.ogg"},
        {GAME_OBJECT_TYPE_2_KEM, [&] { return score->getNumberKem(); }, "sync_assets/sound/GoldIceCreamHealthCollect.ogg"},
        {GAME_OBJECT_TYPE_2_GEM, [&] { return score->getNumberGem(); }, "sync_assets/sound/GemLifeCollect.ogg"},
        {GAME_OBJECT_TYPE_2_LIFE, [&] { return score->getLife(); }, "sync_assets/sound/GemLifeCollect.ogg"},
        {GAME_OBJECT_TYPE_2_BLOOD, [&] { return score->getHeathPoint(); }, "sync_assets/sound/GoldIceCreamHealthCollect.ogg"},
    };
    for (bool soundOn : {true, false}) {
        config->setTurnOnSound(soundOn);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.type << (soundOn ? " sound on" : " sound off"));
            score->reset();
            // Room for two more hearts.
            if (c.type == GAME_OBJECT_TYPE_2_BLOOD) score->changeNumberBlood(-LevelScore::MAX_HEATH_POINT + 1);
            // Cleared for each case, so that exactly one effect afterwards must come from this
            // bonus.
            audio->stopAllEffects();
            TILE_MAP_DATA record = recordOf(c.type, "", 2);
            GameObject* bonus = BaseBonus::create(record);
            ASSERT_NE(bonus, nullptr);
            const int before = c.field();
            hero->eatBonus(bonus);
            // Checked with the sound on and off alike: the switch silences the effect but must not
            // touch what is paid.
            EXPECT_EQ(c.field(), before + 2);
            const auto playing = audio->getPlayingEffects();
            if (soundOn) {
                ASSERT_EQ(playing.size(), 1u);
                EXPECT_EQ(playing[0].path, c.sound);
            } else {
                EXPECT_TRUE(playing.empty());
            }
            // Besides the counter, the score keeps a list of marks with the kind and amount of
            // what was eaten; the newest is at the back.
            ASSERT_FALSE(score->getMarks().empty());
            EXPECT_EQ(score->getMarks().back().type, c.type);
            EXPECT_EQ(score->getMarks().back().count, 2);
        }
    }

    config->setTurnOnSound(true);
    audio->stopAllEffects();
    score->reset();
    TILE_MAP_DATA starRecord = recordOf(GAME_OBJECT_TYPE_2_STAR);
    hero->eatBonus(BaseBonus::create(starRecord));
    // The star pays no amount. It changes the hero's state instead and starts the timer that is
    // read two lines below.
    EXPECT_TRUE(hero->getIsInvulnerable());
    EXPECT_FALSE(hero->getIsNormal());
    EXPECT_FLOAT_EQ(hero->getImmortalTimer(), 15.f);
    ASSERT_EQ(audio->getPlayingEffects().size(), 1u);
    EXPECT_EQ(audio->getPlayingEffects()[0].path, "sync_assets/sound/Ngoisao.ogg");

    // Anything else only counts in the level score.
    audio->stopAllEffects();
    GameObject* other = GameObject::create();
    other->setObjectType(GAME_OBJECT_TYPE_2_BUG);
    const int coins = score->getNumberCoin();
    hero->eatBonus(other);
    EXPECT_EQ(score->getNumberCoin(), coins);
    EXPECT_TRUE(audio->getPlayingEffects().empty());
    // Even a kind that pays nothing and makes no sound leaves its mark in the score.
    EXPECT_EQ(score->getMarks().back().type, GAME_OBJECT_TYPE_2_BUG);

    score->reset();
    audio->stopAllEffects();
    AudioEngine::setDeviceEnabled(deviceWasEnabled);
    // The two instances are destroyed before the folder is removed, so that nothing still works on
    // a database whose file is gone.
    ConfigInfo::destroyInstance();
    DatabaseManager::destroyInstance();
    DatabaseManager::setAssetCopier(nullptr);
    // Given an error code, remove_all reports a failure through it and does not throw, so
    // leftovers in the temporary folder cannot fail the test.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

} // namespace
