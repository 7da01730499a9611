// Terrain blocks, water, collectibles and the hero's body, built from the
// packaged sheets and skeletons of the content pack.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "game/GameObject.h"
#include "objects/terrain/BaseTerrain.h"
#include "objects/terrain/Depth.h"
#include "objects/terrain/Rock.h"
#include "objects/terrain/SpineRoot.h"
#include "objects/terrain/StartPoint.h"
#include "objects/terrain/Tutorial.h"

namespace {

namespace fs = std::filesystem;
using namespace stage;

const char* const kSheets[] = {"sprites.plist", "World1.plist"};

// Frames from the sd sheets; the director runs a scene so that actions and
// timers of objects added to it advance frame by frame.
class ObjectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path assets = POCKO_ASSETS;
        if (!fs::exists(assets / "sd" / "sprites.plist")) GTEST_SKIP() << "content pack not built at " << assets;
        FileUtils* files = FileUtils::getInstance();
        files->reset();
        files->setDefaultResourceRootPath(assets.string());
        files->setSearchPaths({"", "sd"});
        for (const char* sheet : kSheets) ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet));
        director = Director::getInstance();
        director->reset();
        scene = Scene::create();
        director->runWithScene(scene);
        director->mainLoop();
    }

    void TearDown() override
    {
        if (!director) return;
        director->reset();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        FileUtils::getInstance()->reset();
        AutoreleasePool::getInstance()->clear();
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i) director->mainLoop();
    }

    Director* director = nullptr;
    Scene* scene = nullptr;
};

ValueMap props(std::initializer_list<std::pair<const char*, Value>> entries)
{
    ValueMap map;
    for (const auto& [key, value] : entries) map[key] = value;
    return map;
}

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
    void (*parser)(const ValueMap&, TILE_MAP_DATA&);
    ValueMap properties;
    GAME_OBJECT_TYPE_2 type;
    std::string image;
    int intValue;
    bool flag;
};

TEST(ObjectParsers, FillTheRecordFromTheTileProperties)
{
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
        {"no object type", &BaseTerrain::parse, props({{"ImageIndex", Value("x.png")}}), GAME_OBJECT_TYPE_2_NONE, "", 0,
         true},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.label);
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
        saved.row = original.row;
        saved.column = original.column;
        saved.position = original.position;
        GameObject* second = BaseTerrain::create(saved);
        ASSERT_NE(second, nullptr);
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
    for (GAME_OBJECT_TYPE_2 type : {GAME_OBJECT_TYPE_2_ROCK, GAME_OBJECT_TYPE_2_ROCK_WATER, GAME_OBJECT_TYPE_2_ROCK_BG,
                                    GAME_OBJECT_TYPE_2_SPINE_ROOT}) {
        TILE_MAP_DATA record = recordOf(type, "no_such_frame.png");
        EXPECT_EQ(BaseTerrain::create(record), nullptr) << type;
    }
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
        auto* portal = dynamic_cast<StartPoint*>(BaseTerrain::create(record));
        ASSERT_NE(portal, nullptr);
        ASSERT_NE(portal->getPortal(), nullptr);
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
    EXPECT_FLOAT_EQ(tutorial->getBoard()->getPositionY(),
                    (tutorial->getBoard()->getContentSize().height - CELL_SIZE) / 2.f - 2.f);
}

TEST_F(ObjectsTest, TerrainAnswersTheHeroByKind)
{
    struct Case {
        TILE_MAP_DATA record;
        bool allow, top, bottom, left, right;
    };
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
        EXPECT_EQ(BaseTerrain::canCollideTopWithGameObject(nullptr, c.terrainType, mover), c.top);
        EXPECT_EQ(BaseTerrain::canCollideBottomWithGameObject(nullptr, c.terrainType, mover), c.bottom);
        EXPECT_EQ(BaseTerrain::canCollideLeftWithGameObject(nullptr, c.terrainType, mover), c.left);
        EXPECT_EQ(BaseTerrain::canCollideRightWithGameObject(nullptr, c.terrainType, mover), c.right);
    }
    AutoreleasePool::getInstance()->clear();
}

TEST_F(ObjectsTest, BumpHopsOnceAndCarriesForceOnlyWhileRising)
{
    TILE_MAP_DATA record = recordOf(GAME_OBJECT_TYPE_2_ROCK, "w1_block.png");
    Rock* rock = Rock::create(record);
    ASSERT_NE(rock, nullptr);
    scene->addChild(rock);
    const float restY = rock->getPositionY();
    rock->collideAtBottom(nullptr, nullptr);
    EXPECT_FLOAT_EQ(rock->getForce(), 1.f);
    frames(3);
    // A second bump while the first runs changes nothing.
    rock->collideAtBottom(nullptr, nullptr);
    // (height, force) each frame until the hop is over.
    std::vector<std::pair<float, float>> track;
    while (rock->isBumping() && track.size() < 60) {
        track.emplace_back(rock->getPositionY() - restY, rock->getForce());
        frames(1);
    }
    EXPECT_FALSE(rock->isBumping());
    EXPECT_FLOAT_EQ(rock->getPositionY(), restY);
    EXPECT_FLOAT_EQ(rock->getForce(), 0.f);
    // 0.2 s in all: 12 frames, give or take the frame the action starts on.
    EXPECT_GE(track.size() + 3, 12u);
    EXPECT_LE(track.size() + 3, 13u);
    // The force is on while the block rises and off once it has peaked.
    bool peaked = false;
    float highest = 0.f;
    for (const auto& [height, force] : track) {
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
    void take(Node* node) { received.push_back(node); }
    std::vector<Node*> received;
};

TEST_F(ObjectsTest, PitReportsALandingAndOtherTerrainStaysSilent)
{
    Receiver receiver;
    TILE_MAP_DATA pit = recordOf(GAME_OBJECT_TYPE_2_DEPTH);
    GameObject* depth = BaseTerrain::create(pit);
    ASSERT_NE(depth, nullptr);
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
    EXPECT_EQ(receiver.received.size(), 1u);
}

} // namespace
