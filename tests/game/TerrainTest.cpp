// The blocks with behaviour: weak rocks cracking and crumbling, question and
// star blocks opening, ghost rocks blinking in step, jump markers, ropes and
// checkpoints, alone and on small maps stepped frame by frame with the first
// world's frames and skeletons of the content pack.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "LevelTestSupport.h"
#include "data/GamePreferences.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/ui/Label.h"
#include "game/GameObject.h"
#include "game/SimpleMap.h"
#include "objects/bonus/BaseBonus.h"
#include "objects/player/Player.h"
#include "objects/terrain/BaseTerrain.h"
#include "objects/terrain/GhostRock.h"
#include "objects/terrain/RevivalPoint.h"
#include "objects/terrain/RockToJump.h"
#include "objects/terrain/Rope.h"
#include "objects/terrain/TreasureRock.h"
#include "objects/terrain/TreasureSecret.h"
#include "objects/terrain/WeakRock.h"

using namespace level_test;
using stage::Vec2;

namespace {

// Tile ids of tests/fixtures/maps/terrain.tsx by the character that draws them.
int terrainGid(char c)
{
    // A tile's id is its place in this string plus one, so '#' is 1, '?' is 6 and 'K' is 16. The
    // order must match the tileset, and a new tile belongs at the end, because inserting one
    // renumbers those after it.
    static const std::string legend = "#SF13?bx*gnRr>kK";
    const auto at = legend.find(c);
    // Id 0 is an empty cell in a tile map. A character missing from the legend also becomes 0, so
    // a typing slip in a drawn map leaves a hole and raises no error.
    return c == '.' || at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

// Records what a collision member receives, holding it past the frame.
class Receiver : public stage::Ref {
public:
    // Gives back the one reference that take() added for each node. Nodes read through a Receiver
    // are therefore good for as long as the Receiver is in scope.
    ~Receiver() override
    {
        for (stage::Node* node : received) node->release();
    }
    // Has the shape callfuncN_selector expects, so blocks can call it as their release or clean
    // callback. A node handed over twice is recorded twice, which is how the tests notice a second
    // release.
    void take(stage::Node* node)
    {
        node->retain();
        received.push_back(node);
    }
    std::vector<stage::Node*> received;
};

// Builds the record a map tile would give, without a map. Tests that check getInitCoordinate()
// against CELL_COORDINATE(3, 5) rely on these default arguments.
TILE_MAP_DATA recordAt(GAME_OBJECT_TYPE_2 type, int row = 3, int column = 5)
{
    TILE_MAP_DATA record;
    record.type = type;
    record.row = row;
    record.column = column;
    // The centre of the cell, with rows counted from the bottom: with 32-unit cells, row 3 and
    // column 5 give x = 5 * 32 + 16 = 176 and y = 3 * 32 + 16 = 112.
    record.position = Vec2(column * CELL_SIZE + 16.f, row * CELL_SIZE + 16.f);
    return record;
}

// The frame names go in without their extension, while the checks on the built rock look for them
// with ".png" added. The hardness is the number of cracks the rock can still take.
TILE_MAP_DATA weakRecord(int hardness)
{
    TILE_MAP_DATA record = recordAt(GAME_OBJECT_TYPE_2_WEAK_ROCK);
    record.imageName = "w1_weak_1";
    record.secondFrameName = "w1_weak_2";
    record.thirdFrameName = "w1_weak_3";
    record.intValue = hardness;
    return record;
}

// The image is the look of a block with nothing in it. A full block shows its own blinking frames
// instead, so the default "w1_used.png" is seen once the block is rebuilt empty.
TILE_MAP_DATA questionRecord(int treasure, int amount, const std::string& image = "w1_used.png")
{
    TILE_MAP_DATA record = recordAt(GAME_OBJECT_TYPE_2_TREASURE_ROCK);
    record.imageName = image;
    record.treasureType = treasure;
    record.intValue = amount;
    return record;
}

// The timer is in seconds and becomes a period in frames, so 1 gives 60. The visible flag is the
// state the rock starts in and also decides which group it blinks with.
TILE_MAP_DATA ghostRecord(bool visible, int timer)
{
    TILE_MAP_DATA record = recordAt(GAME_OBJECT_TYPE_2_GHOST_ROCK);
    record.imageName = "w1_ghost.png";
    record.flag = visible;
    record.intValue = timer;
    return record;
}

// A frame that is not in the cache gives false, so a misspelt or unloaded name fails an
// EXPECT_TRUE and cannot pass by accident.
bool shows(stage::Sprite* sprite, const std::string& frame)
{
    stage::SpriteFrame* wanted = stage::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
    return wanted && sprite->isFrameDisplayed(wanted);
}

// A kind with no entry counts as 0. Using find leaves the map as it was, which the const reference
// requires.
int countOf(const std::map<int, int>& counts, int kind)
{
    auto it = counts.find(kind);
    return it == counts.end() ? 0 : it->second;
}

// A floor, the hero's start on it and a question block above the start.
const std::vector<std::string> QUESTION_BLOCK_OVER_START = {
    "..................................................",
    "..................................................",
    "...?..............................................",
    "..................................................",
    "...S..............................................",
    "##################################################",
};

// Runs each test in a fresh running scene with the packaged frames loaded. A test either drives
// single blocks through frames() or builds a small map with level() and steps it through play().
class TerrainTest : public LevelTest {
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        // Without the sheets nothing below is set up and director stays null, which TearDown has
        // to allow for.
        if (!usePackagedSheets({"", "sd"}, {"sprites.plist", "World1.plist"})) return;
        DatabaseManager::getInstance()->prepareDatabase();
        ConfigInfo* config = ConfigInfo::getInstance();
        ASSERT_NE(config, nullptr);
        // The tests count sound effects in the log, so the sound setting is fixed here and does
        // not depend on what was stored before.
        config->setTurnOnSound(true);
        director = stage::Director::getInstance();
        // Drops whatever an earlier test left in the shared director before the new scene goes in.
        director->reset();
        scene = stage::Scene::create();
        director->runWithScene(scene);
        // One frame passes before the test body starts, so the frame counts in the tests do not
        // include the scene's first one.
        director->mainLoop();
    }

    void TearDown() override
    {
        // The scene goes first and the frame cache after it, so the sprites are let go before the
        // frames they show. The director is null when SetUp stopped early.
        if (director) director->reset();
        stage::SpriteFrameCache::getInstance()->removeSpriteFrames();
        LevelTest::TearDown();
    }

    // Frames of the running scene: actions, timers and skeletons advance.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) director->mainLoop();
    }

    // Frames of play: the map's step as `control` asks, then the scene's.
    void play(SimpleMap* map, int count, const std::function<void(SimpleMap*)>& control)
    {
        for (int i = 0; i < count; ++i) {
            // The map moves first and the scene's actions and timers follow, once each per turn.
            // The frame ranges checked in the tests count on this order.
            control(map);
            director->mainLoop();
        }
    }

    // One step of the map with the hero standing still and facing right. Play passes it as the
    // control when just time should go by.
    static void stand(SimpleMap* map) { map->idle(MOVE_DIRECTION_RIGHT); }

    // The hero, put on the floor under the block of `column`, jumps into it
    // from below, comes down and lands.
    void bumpFromBelow(SimpleMap* map, int column)
    {
        // The centre of the column, with the feet on top of floor row 0, at y = 32. For column 3
        // that is x = 3 * 32 + 16 = 112.
        map->getPlayer()->setPosition(Vec2(column * CELL_SIZE + 16.f, 32.f));
        // A few steps of standing let the hero settle on the floor before the jump.
        play(map, 5, stand);
        map->jump(JUMP_DIRECTION_UP, MOVE_DIRECTION_RIGHT);
        // Sixty steps cover the rise and the knock against the block. The 120 after the downward
        // jump cover the landing and the time an opened block needs to leave the map.
        play(map, 60, stand);
        map->jump(JUMP_DIRECTION_DOWN, MOVE_DIRECTION_RIGHT);
        play(map, 120, stand);
    }

    // A map drawn from rows of characters (top row first) over the terrain
    // tileset, in the running scene, with the hero on its start 'S'.
    SimpleMap* level(const std::vector<std::string>& rows)
    {
        // The number of strings is the height and the first string gives the width, so all rows of
        // a map must have the same length.
        const int height = static_cast<int>(rows.size());
        const int width = static_cast<int>(rows.front().size());
        std::vector<std::string> terrain = rows;
        // Takes the start and 'F' marks out of the terrain rows into a layer of their own. It has
        // to run before the map is written, since the terrain layer must not contain them.
        const std::vector<std::string> player = liftOut(terrain, {{'S', 'S'}, {'F', 'F'}});
        const fs::path file = mapPath("terrain.tmx");
        writeMap(file, width, height, {{"Terrain", terrain}, {"Player", player}}, "", "terrain.tsx", terrainGid);
        // The built map is put in the scene through the callback, so the scene holds it. Callers
        // check the returned pointer before using it.
        return loadLevel(file, [this](SimpleMap* built) { scene->addChild(built); });
    }

    template <typename Kind>
    static Kind* terrainAt(SimpleMap* map, int row, int column)
    {
        // Null means either that the cell has no terrain or that its terrain is of another class,
        // so one null check covers both. The row comes first and row 0 is the bottom one.
        return dynamic_cast<Kind*>(map->getCell(row, column)->terrain);
    }

    // Sound effects started so far with this file, as the audio log names them.
    int sounds(const std::string& file) const
    {
        // The space after the file name keeps a name from matching a longer one that starts with
        // it. The count runs over the whole log, so loops take it before and after and compare the
        // difference.
        return static_cast<int>(std::count_if(logLines.begin(), logLines.end(), [&](const std::string& line) {
            return line.find("audio: effect " + file + " ") != std::string::npos;
        }));
    }

    // Counts log lines that contain the text, so a line with the text in it twice still counts
    // once.
    int logCount(const std::string& part) const
    {
        return static_cast<int>(std::count_if(logLines.begin(), logLines.end(), [&](const std::string& line) {
            return line.find(part) != std::string::npos;
        }));
    }

    // Null until SetUp has its sheets, and TearDown reads it to know whether there is anything to
    // reset.
    stage::Director* director = nullptr;
    // Not retained here: the director keeps it while it runs, so it must not be used after the
    // director's reset.
    stage::Scene* scene = nullptr;
};

// ---------------------------------------------------------------- reading and saving

struct ParseCase {
    const char* name;
    stage::ValueMap properties;
    // GAME_OBJECT_TYPE_2_NONE stands for a refusal: the parser is expected to leave the record
    // without a kind.
    GAME_OBJECT_TYPE_2 type;
    // Left null for refused tiles, as there is nothing in the record to look at.
    std::function<void(const TILE_MAP_DATA&)> check;
};

// Lets a table row spell out a tile's properties in place. If a key is given twice, the later
// value wins.
stage::ValueMap props(std::initializer_list<std::pair<const char*, stage::Value>> entries)
{
    stage::ValueMap map;
    for (const auto& [key, value] : entries) map[key] = value;
    return map;
}

// Needs no fixture: parsing works on a property map and a record, with no frames, scene or
// database. Each kind has a complete tile, and several have one with a property left out or set to
// zero that must be refused.
TEST(TerrainParsers, ReadTheirPropertiesAndRefuseIncompleteTiles)
{
    const stage::Value weak1("w1_weak_1"), weak2("w1_weak_2"), weak3("w1_weak_3");
    const std::vector<ParseCase> cases = {
        {"weak rock",
         props({{"ObjectType", stage::Value("WeakRock")}, {"FrameLevel1", weak1}, {"FrameLevel2", weak2},
                {"FrameLevel3", weak3}, {"HardLevel", stage::Value(3)}}),
         GAME_OBJECT_TYPE_2_WEAK_ROCK,
         [](const TILE_MAP_DATA& r) {
             EXPECT_EQ(r.imageName, "w1_weak_1");
             EXPECT_EQ(r.secondFrameName, "w1_weak_2");
             EXPECT_EQ(r.thirdFrameName, "w1_weak_3");
             // intValue is shared between the kinds: HardLevel lands here, as do a question
             // block's Amount and a ghost rock's Timer.
             EXPECT_EQ(r.intValue, 3);
         }},
        {"weak rock without a second frame",
         props({{"ObjectType", stage::Value("WeakRock")}, {"FrameLevel1", weak1}, {"FrameLevel3", weak3},
                {"HardLevel", stage::Value(1)}}),
         GAME_OBJECT_TYPE_2_NONE, nullptr},
        {"weak rock of hardness 0",
         props({{"ObjectType", stage::Value("WeakRock")}, {"FrameLevel1", weak1}, {"FrameLevel2", weak2},
                {"FrameLevel3", weak3}, {"HardLevel", stage::Value(0)}}),
         GAME_OBJECT_TYPE_2_NONE, nullptr},
        {"question block of a random group",
         props({{"ObjectType", stage::Value("TreasureRock")}, {"ImageIndex", stage::Value("w1_used.png")},
                {"Treasure", stage::Value("Gem")}, {"Amount", stage::Value(1)}, {"RandomKey", stage::Value(2)},
                {"Seed", stage::Value(3)}}),
         GAME_OBJECT_TYPE_2_TREASURE_ROCK,
         [](const TILE_MAP_DATA& r) {
             EXPECT_EQ(r.treasureType, TREASURE_GEM);
             EXPECT_EQ(r.intValue, 1);
             EXPECT_EQ(r.randomKey, 2);
             EXPECT_EQ(r.seed, 3);
         }},
        {"question block with a seed of 0",
         props({{"ObjectType", stage::Value("TreasureRock")}, {"ImageIndex", stage::Value("w1_used.png")},
                {"Treasure", stage::Value("Coin")}, {"Amount", stage::Value(3)}, {"RandomKey", stage::Value(2)},
                {"Seed", stage::Value(0)}}),
         GAME_OBJECT_TYPE_2_TREASURE_ROCK,
         [](const TILE_MAP_DATA& r) {
             // A seed of 0 undoes the whole random group, so the valid key 2 is dropped as well.
             // Both fields become -1, but the block itself is still accepted.
             EXPECT_EQ(r.randomKey, -1);
             EXPECT_EQ(r.seed, -1);
         }},
        {"question block of a misspelt treasure",
         props({{"ObjectType", stage::Value("TreasureRock")}, {"ImageIndex", stage::Value("w1_brick.png")},
                {"Treasure", stage::Value("Nothing")}, {"Amount", stage::Value(0)}}),
         GAME_OBJECT_TYPE_2_TREASURE_ROCK, [](const TILE_MAP_DATA& r) { EXPECT_EQ(r.treasureType, TREASURE_NONE); }},
        {"question block without an amount",
         props({{"ObjectType", stage::Value("TreasureRock")}, {"ImageIndex", stage::Value("w1_used.png")},
                {"Treasure", stage::Value("Coin")}}),
         GAME_OBJECT_TYPE_2_NONE, nullptr},
        {"star block", props({{"ObjectType", stage::Value("TreasureSecret")}}), GAME_OBJECT_TYPE_2_TREASURE_SECRET,
         [](const TILE_MAP_DATA& r) { EXPECT_EQ(r.treasureType, TREASURE_NONE); }},
        {"hidden ghost rock",
         props({{"ObjectType", stage::Value("GhostRock")}, {"ImageIndex", stage::Value("w1_ghost.png")},
                {"IsVisible", stage::Value(false)}, {"Timer", stage::Value(2)}}),
         GAME_OBJECT_TYPE_2_GHOST_ROCK,
         [](const TILE_MAP_DATA& r) {
             // The flag has to be read from the tile, because a record's flag starts true and a
             // hidden rock would otherwise come out visible.
             EXPECT_FALSE(r.flag);
             EXPECT_EQ(r.intValue, 2);
         }},
        {"ghost rock without a timer",
         props({{"ObjectType", stage::Value("GhostRock")}, {"ImageIndex", stage::Value("w1_ghost.png")},
                {"Timer", stage::Value(0)}}),
         GAME_OBJECT_TYPE_2_NONE, nullptr},
        {"rope", props({{"ObjectType", stage::Value("Rope")}, {"ImageIndex", stage::Value("w1_rope.png")}}),
         GAME_OBJECT_TYPE_2_ROPE, [](const TILE_MAP_DATA& r) { EXPECT_EQ(r.imageName, "w1_rope.png"); }},
        {"rope without a frame", props({{"ObjectType", stage::Value("Rope")}}), GAME_OBJECT_TYPE_2_NONE, nullptr},
        // A checkpoint starts unchecked although a record's flag starts true.
        {"checkpoint", props({{"ObjectType", stage::Value("Revival")}}), GAME_OBJECT_TYPE_2_RIVIVAL_POINT,
         [](const TILE_MAP_DATA& r) { EXPECT_FALSE(r.flag); }},
        {"jump marker", props({{"ObjectType", stage::Value("RockToJump")}, {"MoveDirection", stage::Value("Left")}}),
         GAME_OBJECT_TYPE_2_ROCK_TO_JUMP, [](const TILE_MAP_DATA& r) { EXPECT_EQ(r.moveDirection, "Left"); }},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh record for each tile, so a refused one cannot show the kind left by the tile
        // before it.
        TILE_MAP_DATA record;
        BaseTerrain::parse(c.properties, record);
        EXPECT_EQ(record.type, c.type);
        // The fields are compared just when the kind is right. A tile read as the wrong kind then
        // reports that one failure, without a string of others that follow from it.
        if (c.check && record.type == c.type) c.check(record);
    }
}

// Builds each kind from a record, saves it into an empty record and compares the two. Cells depend
// on this round trip when their blocks are saved, dropped and built again.
TEST_F(TerrainTest, SavedBlocksComeBackAsTheyLeft)
{
    TILE_MAP_DATA ghost = ghostRecord(false, 2);
    TILE_MAP_DATA rope = recordAt(GAME_OBJECT_TYPE_2_ROPE);
    rope.imageName = "w1_rope.png";
    TILE_MAP_DATA marker = recordAt(GAME_OBJECT_TYPE_2_ROCK_TO_JUMP);
    marker.moveDirection = "Right";
    TILE_MAP_DATA checkpoint = recordAt(GAME_OBJECT_TYPE_2_RIVIVAL_POINT);
    // The flag of a checkpoint says whether it has been touched. Records start with it true, so an
    // untouched checkpoint has to say false.
    checkpoint.flag = false;
    const std::vector<TILE_MAP_DATA> records = {weakRecord(3), questionRecord(TREASURE_KEM, 2), ghost, rope,
                                                marker, checkpoint, recordAt(GAME_OBJECT_TYPE_2_TREASURE_SECRET)};
    // Works on a copy of each record, so the list stays as written whatever create does with the
    // record it is given.
    for (TILE_MAP_DATA original : records) {
        SCOPED_TRACE(original.type);
        GameObject* first = BaseTerrain::create(original);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->getObjectType(), original.type);
        EXPECT_EQ(first->getInitCoordinate(), CELL_COORDINATE(3, 5));
        EXPECT_EQ(first->getPosition(), original.position);
        // Starts from default values, so a field that differs from the default must have been
        // written by the block itself.
        TILE_MAP_DATA saved;
        first->serializedInstanceData(saved);
        EXPECT_EQ(saved.type, original.type);
        EXPECT_EQ(saved.imageName, original.imageName);
        EXPECT_EQ(saved.secondFrameName, original.secondFrameName);
        EXPECT_EQ(saved.thirdFrameName, original.thirdFrameName);
        EXPECT_EQ(saved.treasureType, original.treasureType);
        EXPECT_EQ(saved.intValue, original.intValue);
        EXPECT_EQ(saved.flag, original.flag);
        EXPECT_EQ(saved.moveDirection, original.moveDirection);
    }

    // A cracked weak rock keeps what is left of it, and a spent one comes
    // back with one crack to go; a used star block stays used.
    for (const auto& [cracks, kept] : {std::pair{1, 2}, std::pair{3, 1}}) {
        TILE_MAP_DATA record = weakRecord(3);
        WeakRock* rock = WeakRock::create(record);
        ASSERT_NE(rock, nullptr);
        // Each landing is followed by waiting out the cooldown, because a landing during it does
        // not crack the rock. From hardness 3, one crack leaves 2, and three leave 0, which is
        // saved as 1. A saved 0 would be refused by the parser's rule for hardness.
        for (int i = 0; i < cracks; ++i) {
            rock->collideAtTop(nullptr, nullptr);
            while (rock->getCooldown() > 0.f) rock->update(WeakRock::COOLDOWN_STEP_S);
        }
        TILE_MAP_DATA saved;
        rock->serializedInstanceData(saved);
        EXPECT_EQ(saved.intValue, kept) << cracks;
    }
    Receiver receiver;
    TILE_MAP_DATA star = recordAt(GAME_OBJECT_TYPE_2_TREASURE_SECRET);
    auto* block = TreasureSecret::create(star);
    ASSERT_NE(block, nullptr);
    // The first hit hands over the star, which is the single entry the receiver should still have
    // at the end.
    block->collideAtBottom(&receiver, callfuncN_selector(Receiver::take));
    TILE_MAP_DATA saved = recordAt(GAME_OBJECT_TYPE_2_NONE);
    block->serializedInstanceData(saved);
    // A star block has no treasure of its own in the map, so its state travels in treasureType.
    EXPECT_EQ(saved.treasureType, TreasureSecret::STATE_USED);
    auto* rebuilt = TreasureSecret::create(saved);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_TRUE(shows(rebuilt, "World1_tile_star3.png"));
    // Hitting the rebuilt block adds nothing to the receiver: the count stays at the one star from
    // the first block.
    rebuilt->collideAtBottom(&receiver, callfuncN_selector(Receiver::take));
    EXPECT_EQ(receiver.received.size(), 1u);
}

// Goes through the kinds with one table of depth and collision answers, then looks at how the ones
// with special frames are put together.
TEST_F(TerrainTest, KindsDrawAtTheirDepthsAndAnswerTheHeroByTheirState)
{
    // A bare object with the player's kind is enough here, as these collision questions are asked
    // without a map or a real Player.
    GameObject* hero = GameObject::create();
    hero->setObjectType(GAME_OBJECT_TYPE_2_PLAYER);
    struct Case {
        TILE_MAP_DATA record;
        // Three depths are expected: -41 for weak rocks, ghost rocks, ropes and jump markers, -44
        // for question and star blocks, and -47 for checkpoints.
        float globalZ;
        // allow is the block's own collision switch, and faces is the one answer expected from all
        // four sides. A hidden ghost rock turns both off, so the hero passes through it from any
        // direction.
        bool allow, faces;
    };
    TILE_MAP_DATA rope = recordAt(GAME_OBJECT_TYPE_2_ROPE);
    rope.imageName = "w1_rope.png";
    std::vector<Case> cases = {
        {weakRecord(2), -41.f, true, true},
        {questionRecord(TREASURE_COIN, 3), -44.f, true, true},
        {recordAt(GAME_OBJECT_TYPE_2_TREASURE_SECRET), -44.f, true, true},
        {ghostRecord(true, 1), -41.f, true, true},
        {ghostRecord(false, 1), -41.f, false, false},
        {recordAt(GAME_OBJECT_TYPE_2_ROCK_TO_JUMP), -41.f, false, false},
        {rope, -41.f, false, false},
        {recordAt(GAME_OBJECT_TYPE_2_RIVIVAL_POINT), -47.f, false, false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.record.type);
        GameObject* block = BaseTerrain::create(c.record);
        ASSERT_NE(block, nullptr);
        EXPECT_FLOAT_EQ(block->getGlobalZOrder(), c.globalZ);
        EXPECT_EQ(block->isAllowCollide(), c.allow);
        EXPECT_EQ(block->canCollideTopWith(hero), c.faces);
        EXPECT_EQ(block->canCollideBottomWith(hero), c.faces);
        EXPECT_EQ(block->canCollideLeftWith(hero), c.faces);
        EXPECT_EQ(block->canCollideRightWith(hero), c.faces);
    }

    // A full question block blinks between its two frames; a weak rock
    // starts on the frame of its hardness; the rope hangs from its corner.
    TILE_MAP_DATA full = questionRecord(TREASURE_COIN, 3);
    auto* question = TreasureRock::create(full);
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(shows(question, "tiledauhoi_1.png"));
    // The blink is the one action running on a full block. The empty block further down has none
    // and keeps the image of its record.
    EXPECT_EQ(question->getNumberOfRunningActions(), 1u);
    TILE_MAP_DATA empty = questionRecord(TREASURE_NONE, 0, "w1_brick.png");
    auto* brick = TreasureRock::create(empty);
    ASSERT_NE(brick, nullptr);
    EXPECT_TRUE(shows(brick, "w1_brick.png"));
    EXPECT_EQ(brick->getNumberOfRunningActions(), 0u);
    // The frame number is 4 minus the hardness: 3 shows the first frame, 2 the second and 1 the
    // third. A rock drawn with hardness 1 therefore looks cracked from the start.
    for (const auto& [hardness, frame] : {std::pair{3, "w1_weak_1.png"}, std::pair{2, "w1_weak_2.png"},
                                          std::pair{1, "w1_weak_3.png"}}) {
        TILE_MAP_DATA record = weakRecord(hardness);
        EXPECT_TRUE(shows(WeakRock::create(record), frame)) << hardness;
    }
    auto* hanging = Rope::create(rope);
    ASSERT_NE(hanging, nullptr);
    ASSERT_NE(hanging->getRope(), nullptr);
    EXPECT_EQ(hanging->getAnchorPoint(), Vec2::ZERO);
    // The visible rope is a separate sprite inside the object. With the anchor at the corner, x =
    // 16 puts it in the middle of a 32-unit cell.
    EXPECT_EQ(hanging->getRope()->getPosition(), Vec2(16.f, 0.f));
    EXPECT_TRUE(shows(hanging->getRope(), "w1_rope.png"));
}

// Asks the markers directly, with no map. A marker has one working side, chosen by its direction,
// and lets everything else through.
TEST_F(TerrainTest, JumpMarkersStopOnlyLiveJumpingBossesOnTheirFace)
{
    struct Case {
        // "Right" works against a boss moving right, who meets the marker's left face. "Left" is
        // the mirror of it.
        const char* direction;
        GAME_OBJECT_TYPE_2 mover;
        bool dead;
        bool movingRight;  // into the marker's left face
        bool movingLeft;   // into its right face
    };
    const Case cases[] = {
        {"Right", GAME_OBJECT_TYPE_2_BRAKK_LAO_DAI_BOSS, false, true, false},
        {"Left", GAME_OBJECT_TYPE_2_ZUV_SIEU_NHAN_BOSS, false, false, true},
        {"Right", GAME_OBJECT_TYPE_2_BRAKK_LAO_DAI_BOSS, true, false, false},
        // The first boss never jumps, and walkers go through.
        {"Right", GAME_OBJECT_TYPE_2_LONG_XAY_DA, false, false, false},
        {"Left", GAME_OBJECT_TYPE_2_BUG, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction << " " << c.mover << (c.dead ? " dead" : ""));
        TILE_MAP_DATA record = recordAt(GAME_OBJECT_TYPE_2_ROCK_TO_JUMP);
        record.moveDirection = c.direction;
        GameObject* mover = GameObject::create();
        mover->setObjectType(c.mover);
        // Death is set on the mover because a dying boss has to pass a marker that would stop it
        // alive.
        mover->setIsDeath(c.dead);
        GameObject* built = BaseTerrain::create(record);
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(BaseTerrain::canCollideLeftWithGameObject(built, GAME_OBJECT_TYPE_2_ROCK_TO_JUMP, mover),
                  c.movingRight);
        EXPECT_EQ(BaseTerrain::canCollideRightWithGameObject(built, GAME_OBJECT_TYPE_2_ROCK_TO_JUMP, mover),
                  c.movingLeft);
        // The top stays open in all the cases, so a marker is not something to stand on.
        EXPECT_FALSE(BaseTerrain::canCollideTopWithGameObject(built, GAME_OBJECT_TYPE_2_ROCK_TO_JUMP, mover));
    }
}

// ---------------------------------------------------------------- weak rocks

TEST_F(TerrainTest, WeakRockCracksOncePerCooldownAndCrumblesASecondAfterItsLastCrack)
{
    // With hardness 3 the cracks come at about frames 1, 181 and 361, the rock crumbles near 421
    // and the hero falls right after. With hardness 1 the same takes about 61 frames.
    for (const int hardness : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "hardness " << hardness);
        // The hero starts standing on the weak rock, over the ground.
        SimpleMap* map = level({
            "..........",
            "..........",
            "...S......",
            hardness == 1 ? "...1......" : "...3......",
            "##########",
        });
        ASSERT_NE(map, nullptr);
        Player* hero = map->getPlayer();
        // The rock fills row 1, so its top is at 2 * 32 = 64. Starting exactly there means the
        // hero is already standing and does not drop onto it.
        ASSERT_FLOAT_EQ(hero->getPositionY(), 64.f);
        auto* rock = terrainAt<WeakRock>(map, 1, 3);
        ASSERT_NE(rock, nullptr);
        // The rock leaves the map during the test but is still read afterwards, so it needs a
        // reference of its own until release().
        rock->retain();
        // The log keeps growing over both hardness rounds, so the sounds of this one are counted
        // from here.
        const int soundsBefore = sounds(WeakRock::SOUND);

        std::vector<int> cracks;
        int crumbled = -1;
        int fell = -1;
        int shown = rock->getHardness();
        // Ends as soon as the hero falls. The limit of 600 frames leaves room for the longest
        // case, about 423 frames, and stops a rock that does not crumble from hanging the test.
        for (int frame = 1; frame <= 600 && fell < 0; ++frame) {
            stand(map);
            director->mainLoop();
            if (rock->getHardness() != shown) {
                // The hardness may drop by just one between two frames, so a double crack on one
                // landing shows up here.
                EXPECT_EQ(rock->getHardness(), shown - 1);
                shown = rock->getHardness();
                cracks.push_back(frame);
                if (shown == 2) {
                    EXPECT_TRUE(shows(rock, "w1_weak_2.png"));
                }
                if (shown == 1) {
                    EXPECT_TRUE(shows(rock, "w1_weak_3.png"));
                }
            }
            // Losing solidity is the sign of crumbling. The block is still in the map then, with a
            // transparent frame in place of its own, while the break plays over it.
            if (crumbled < 0 && !rock->isSolid()) {
                crumbled = frame;
                EXPECT_TRUE(shows(rock, "TRANSPARENT.png"));
            }
            // One unit below the standing height of 64, so small rounding is not taken for a fall.
            if (hero->getPositionY() < 63.f) fell = frame;
        }
        // Standing on it is one long landing: a crack at once, then one
        // each time the 3 s cooldown has run out.
        ASSERT_EQ(static_cast<int>(cracks.size()), hardness);
        EXPECT_LE(cracks.front(), 2);
        for (std::size_t i = 1; i < cracks.size(); ++i) {
            // A cooldown of 3 s is 180 frames at 60 a second. The range of 179 to 182 allows for
            // rounding of the timer and for the order of the steps within a frame.
            EXPECT_GE(cracks[i] - cracks[i - 1], 179) << i;
            EXPECT_LE(cracks[i] - cracks[i - 1], 182) << i;
        }
        ASSERT_GT(crumbled, 0);
        // The rock stays solid for one more second after its last crack, 60 frames, with the same
        // kind of allowance. This is the hero's time to get away.
        EXPECT_GE(crumbled - cracks.back(), 59);
        EXPECT_LE(crumbled - cracks.back(), 62);
        ASSERT_GT(fell, 0);
        EXPECT_LE(fell - crumbled, 2);
        // One sound for each crack and none for the crumbling.
        EXPECT_EQ(sounds(WeakRock::SOUND) - soundsBefore, hardness);

        // The break plays on the overlay, then the block goes for good.
        play(map, 3, stand);
        ASSERT_NE(rock->getOverlay(), nullptr);
        EXPECT_TRUE(rock->getOverlay()->isVisible());
        EXPECT_TRUE(shows(rock->getOverlay(), "w1_weak_31.png"));
        play(map, 60, stand);
        // Once the break has played out, the reference taken above is what keeps the rock alive
        // for this check.
        EXPECT_EQ(rock->getParent(), nullptr);
        EXPECT_FALSE(map->getCell(1, 3)->solid);
        EXPECT_EQ(map->getCell(1, 3)->terrain, nullptr);
        EXPECT_EQ(countOf(map->countLiveObjects(), GAME_OBJECT_TYPE_2_WEAK_ROCK), 0);
        // No record may wait for the cell either, or the rock would be built again when the cell
        // scrolls back into view.
        EXPECT_EQ(countOf(map->countPendingRecords(), GAME_OBJECT_TYPE_2_WEAK_ROCK), 0);
        EXPECT_FLOAT_EQ(hero->getPositionY(), 32.f);
        rock->release();
        // The map is taken out before the next round, so two maps are not in the scene at once.
        map->removeFromParentAndCleanup(true);
        frames(1);
    }
}

// Hits the rock directly and follows its hop by frames. The crack comes at the top of the hop and
// not at the moment of the hit.
TEST_F(TerrainTest, WeakRockBumpedFromBelowHopsAndCracksAsIfLandedOn)
{
    TILE_MAP_DATA record = weakRecord(3);
    WeakRock* rock = WeakRock::create(record);
    ASSERT_NE(rock, nullptr);
    scene->addChild(rock);
    const float restY = rock->getPositionY();
    // A weak rock has nothing to release, so it is hit here without a receiver or callback.
    rock->collideAtBottom(nullptr, nullptr);
    EXPECT_FLOAT_EQ(rock->getForce(), 1.f);
    // Right after the hit just the force is set. The hardness drops within the next 9 frames.
    EXPECT_EQ(rock->getHardness(), 3);
    frames(9);
    // At the top of its hop the force is gone and the block has cracked.
    EXPECT_FLOAT_EQ(rock->getForce(), 0.f);
    EXPECT_EQ(rock->getHardness(), 2);
    EXPECT_EQ(sounds(WeakRock::SOUND), 1);
    // The first crack plays on the overlay.
    EXPECT_TRUE(rock->getOverlay()->isVisible());
    EXPECT_TRUE(shows(rock->getOverlay(), "w1_weak_11.png"));
    // 19 frames after the hit the hop is over and the rock is back at its starting height.
    frames(10);
    EXPECT_FLOAT_EQ(rock->getPositionY(), restY);
    // A bump during the cooldown hops but does not crack.
    rock->collideAtBottom(nullptr, nullptr);
    // Far less than the 180 frames of cooldown have passed since the crack, so the second hop ends
    // with the hardness still at 2.
    frames(20);
    EXPECT_EQ(rock->getHardness(), 2);
    EXPECT_FLOAT_EQ(rock->getPositionY(), restY);
    // By now the animation of the first crack has ended and the overlay is hidden again.
    frames(60);
    EXPECT_FALSE(rock->getOverlay()->isVisible());
}

// ---------------------------------------------------------------- question blocks

TEST_F(TerrainTest, QuestionBlockHitFromBelowPopsItsBonusOutOnceAndBreaks)
{
    struct Case {
        const char* name;
        int treasure;
        GAME_OBJECT_TYPE_2 released;
    };
    const Case cases[] = {
        {"coin", TREASURE_COIN, GAME_OBJECT_TYPE_2_COIN},   {"ice cream", TREASURE_KEM, GAME_OBJECT_TYPE_2_KEM},
        {"gem", TREASURE_GEM, GAME_OBJECT_TYPE_2_GEM},      {"life", TREASURE_LIFE, GAME_OBJECT_TYPE_2_LIFE},
        {"heart", TREASURE_BLOOD, GAME_OBJECT_TYPE_2_BLOOD},
    };
    LevelScore* score = LevelScore::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The score is shared by the whole program, so it is cleared for each kind and the count
        // of opened blocks can be compared with 1.
        score->reset();
        TILE_MAP_DATA record = questionRecord(c.treasure, 3);
        TreasureRock* block = TreasureRock::create(record);
        ASSERT_NE(block, nullptr);
        // Keeps the block readable after it has left the scene at the end of the case.
        block->retain();
        scene->addChild(block);
        Receiver released;
        Receiver cleaned;
        // Two separate callbacks: released gets what comes out of the block, and cleaned is told
        // that the block itself is gone, so that a map can clear its cell.
        block->setCleanInstanceCallback(&cleaned, callfuncN_selector(Receiver::take));
        const int soundsBefore = sounds(TreasureRock::SOUND);

        block->collideAtBottom(&released, callfuncN_selector(Receiver::take));
        // No frame has run yet, so the contents are handed over within the hit itself.
        ASSERT_EQ(released.received.size(), 1u);
        auto* bonus = dynamic_cast<BaseBonus*>(released.received[0]);
        ASSERT_NE(bonus, nullptr);
        EXPECT_EQ(bonus->getObjectType(), c.released);
        EXPECT_EQ(bonus->getAmount(), 3);
        // These speeds are the pop. The same block opened by a shot releases its contents with
        // both at 0.
        EXPECT_FLOAT_EQ(bonus->getHorizontalVelocity(), 2.5f);
        EXPECT_FLOAT_EQ(bonus->getVerticalVelocity(), 6.f);
        EXPECT_EQ(bonus->getPosition(), block->getPosition());
        EXPECT_EQ(bonus->getInitCoordinate(), CELL_COORDINATE(3, 5));
        // Opened: scored once, heard once, no longer solid nor seen, and
        // the map is told at once.
        EXPECT_EQ(score->pointAnObject(GAME_OBJECT_TYPE_2_TREASURE_ROCK), 1);
        EXPECT_EQ(sounds(TreasureRock::SOUND) - soundsBefore, 1);
        EXPECT_FALSE(block->isSolid());
        EXPECT_FALSE(block->isAllowCollide());
        EXPECT_TRUE(block->shouldRemoveTerrain());
        // The block is invisible but still in the scene, because the break skeleton needs it there
        // until it has played.
        EXPECT_EQ(block->getOpacity(), 0);
        ASSERT_EQ(cleaned.received.size(), 1u);
        EXPECT_EQ(cleaned.received[0], block);

        // Hit again, from below or by a shot, it gives nothing more.
        block->collideAtBottom(&released, callfuncN_selector(Receiver::take));
        block->collideAtLeft(&released, callfuncN_selector(Receiver::take));
        // A third way in: removing the block directly must also respect that it is already opened.
        // Without that, the callback, the score and the sound would repeat.
        block->removeInstance();
        EXPECT_EQ(released.received.size(), 1u);
        EXPECT_EQ(cleaned.received.size(), 1u);
        EXPECT_EQ(score->pointAnObject(GAME_OBJECT_TYPE_2_TREASURE_ROCK), 1);
        EXPECT_EQ(sounds(TreasureRock::SOUND) - soundsBefore, 1);

        // Its break plays, and half a second later it leaves the scene.
        ASSERT_NE(block->getBreakSkeleton(), nullptr);
        int frame = 0;
        // The limit turns a block that stays in the scene into a failed check instead of an
        // endless loop.
        while (block->getParent() && frame < 300) {
            frames(1);
            ++frame;
        }
        EXPECT_EQ(block->getParent(), nullptr);
        // Half a second is 30 frames, so the block may not leave earlier. The length of the break
        // itself comes on top and is not fixed here.
        EXPECT_GE(frame, 30);
        block->release();
    }
}

// First a single block is hit from the side, then a shot is sent into three kinds of block through
// the map's own collision code.
TEST_F(TerrainTest, QuestionBlockOpenedByAShotReleasesItsContentsWithoutThePop)
{
    Receiver released;
    TILE_MAP_DATA record = questionRecord(TREASURE_COIN, 3);
    TreasureRock* block = TreasureRock::create(record);
    ASSERT_NE(block, nullptr);
    block->collideAtLeft(&released, callfuncN_selector(Receiver::take));
    ASSERT_EQ(released.received.size(), 1u);
    auto* coin = dynamic_cast<BaseBonus*>(released.received[0]);
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->getObjectType(), GAME_OBJECT_TYPE_2_COIN);
    EXPECT_FLOAT_EQ(coin->getHorizontalVelocity(), 0.f);
    EXPECT_FLOAT_EQ(coin->getVerticalVelocity(), 0.f);
    EXPECT_FALSE(block->isSolid());

    // On the map: a shot (anything of the hero's ice-cream kind) flying into
    // the side of a question block opens it and the hero gets the coins;
    // into a weak rock or a star block it only stops.
    SimpleMap* map = level({
        "................",
        "................",
        "................",
        "..S...?.3.*.....",
        "################",
    });
    ASSERT_NE(map, nullptr);
    LevelScore* score = LevelScore::getInstance();
    const int coins = score->getNumberCoin();
    // The drawing puts the question block in column 6, the weak rock in column 8 and the star
    // block in column 10, all in row 1.
    auto* weak = terrainAt<WeakRock>(map, 1, 8);
    auto* star = terrainAt<TreasureSecret>(map, 1, 10);
    ASSERT_NE(weak, nullptr);
    ASSERT_NE(star, nullptr);
    GameObject* shot = GameObject::create();
    shot->setContentSize(stage::Size(16.f, 16.f));
    shot->setObjectType(GAME_OBJECT_TYPE_2_ICREAM);
    // The shot belongs to no scene or map, so it is held by hand through the three collisions and
    // released at the end.
    shot->retain();
    struct Case {
        int column;
        // A running total since the map was built: the 3 coins come from the first block and the
        // other two must not add to them.
        int coinsSoFar;
    };
    for (const Case& c : {Case{6, 3}, Case{8, 3}, Case{10, 3}}) {
        SCOPED_TRACE(c.column);
        const float face = c.column * CELL_SIZE;
        // The shot is 16 wide, so its right edge starts 4 short of the block. For column 6 the
        // face is at 192 and the centre starts at 180, with the edge at 188.
        shot->setPosition(Vec2(face - 12.f, 48.f));
        const Vec2 old = shot->getPosition();
        Vec2 next = old + Vec2(8.f, 0.f);
        // The detection corrects next in place. The step of 8 would put the centre at 188 and the
        // edge at 196, 4 inside the block, so the centre is pulled back to 184, which is face - 8.
        EXPECT_EQ(map->internalDetectCollision(shot, old, next), SimpleMap::COLLIDE_RIGHT);
        EXPECT_FLOAT_EQ(next.x, face - 8.f);
        EXPECT_EQ(score->getNumberCoin() - coins, c.coinsSoFar);
    }
    EXPECT_FALSE(map->getCell(1, 6)->solid);
    EXPECT_EQ(map->getCell(1, 6)->terrain, nullptr);
    // An opened block is remembered under column * factor + row, here column 6 and row 1, so that
    // a later rebuild knows it has nothing left to give.
    EXPECT_EQ(map->getReleasedTreasures().count(6 * SimpleMap::TREASURE_KEY_COLUMN_FACTOR + 1), 1u);
    // The weak rock keeps its full hardness and the star block its star, since a shot from the
    // side does not work them.
    EXPECT_EQ(weak->getHardness(), 3);
    EXPECT_NE(star->getTreasureState(), TreasureSecret::STATE_USED);
    shot->release();
}

// Accepts two outcomes, depending on whether the enemy can be built. In both the blocks open,
// score and sound the same way.
TEST_F(TerrainTest, EnemyBlockEmptiesAndHandsOverWhatTheEnemyFamilyBuilds)
{
    Receiver released;
    // Plain pointers are enough: no frame runs in this test, so the new blocks are not cleared
    // away while they are being compared.
    std::vector<TreasureRock*> blocks;
    for (int i = 0; i < 2; ++i) {
        TILE_MAP_DATA record = questionRecord(TREASURE_BUG, 1);
        TreasureRock* block = TreasureRock::create(record);
        ASSERT_NE(block, nullptr);
        block->collideAtBottom(&released, callfuncN_selector(Receiver::take));
        EXPECT_FALSE(block->isSolid());
        EXPECT_TRUE(block->getIsDeath());
        blocks.push_back(block);
    }
    EXPECT_EQ(LevelScore::getInstance()->pointAnObject(GAME_OBJECT_TYPE_2_TREASURE_ROCK), 2);
    EXPECT_EQ(sounds(TreasureRock::SOUND), 2);
    if (released.received.empty()) {
        // No enemy can be built yet: said once, and the blocks open empty.
        EXPECT_EQ(logCount("TreasureRock: kind 25 could not be built"), 1);
    } else {
        ASSERT_EQ(released.received.size(), 2u);
        for (stage::Node* node : released.received) {
            auto* enemy = dynamic_cast<GameObject*>(node);
            ASSERT_NE(enemy, nullptr);
            EXPECT_EQ(enemy->getObjectType(), GAME_OBJECT_TYPE_2_BUG);
            // A walker stands on the block's cell: its feet on the cell's floor.
            EXPECT_FLOAT_EQ(enemy->getPositionX(), blocks[0]->getPositionX());
            // The block's position is the centre of its cell, at y = 112, and half a cell lower is
            // the cell's floor at 96.
            EXPECT_FLOAT_EQ(enemy->getBottom(), blocks[0]->getPositionY() - 16.f);
        }
    }
}

// Opens four blocks one after another in the same map with real jumps. The expected totals grow
// with each block, so a block that opens twice or a neighbour opened by mistake is noticed.
TEST_F(TerrainTest, QuestionBlocksHitByTheHerosHeadOpenOnceAndLeaveTheirCells)
{
    SimpleMap* map = level({
        "..........",
        "..........",
        "...?K.bx..",
        "..........",
        "...S......",
        "##########",
    });
    ASSERT_NE(map, nullptr);
    Player* hero = map->getPlayer();
    LevelScore* score = LevelScore::getInstance();
    EXPECT_EQ(countOf(map->countLiveObjects(), GAME_OBJECT_TYPE_2_TREASURE_ROCK), 4);
    struct Case {
        int column;
        int coins, kem;
        // Whether the map notes the block as emptied. The coin and ice cream blocks in columns 3
        // and 4 are noted, and the ones in columns 6 and 7 are not.
        bool recorded;
    };
    const Case cases[] = {{3, 3, 0, true}, {4, 0, 2, true}, {6, 0, 0, false}, {7, 0, 0, false}};
    int opened = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const int coins = score->getNumberCoin();
        const int kem = score->getNumberKem();
        // The hero is set straight under the next block, so where the last jump ended does not
        // matter.
        hero->setPosition(Vec2(c.column * CELL_SIZE + 16.f, 32.f));
        play(map, 5, stand);
        map->jump(JUMP_DIRECTION_UP, MOVE_DIRECTION_RIGHT);
        play(map, 60, stand);
        map->jump(JUMP_DIRECTION_DOWN, MOVE_DIRECTION_RIGHT);
        ++opened;
        // Checked without waiting for the break to finish, since the cell stops being solid as
        // soon as the block opens.
        EXPECT_FALSE(map->getCell(3, c.column)->solid);
        EXPECT_EQ(score->getNumberCoin() - coins, c.coins);
        EXPECT_EQ(score->getNumberKem() - kem, c.kem);
        EXPECT_EQ(map->getReleasedTreasures().count(c.column * SimpleMap::TREASURE_KEY_COLUMN_FACTOR + 3),
                  c.recorded ? 1u : 0u);
        EXPECT_EQ(score->pointAnObject(GAME_OBJECT_TYPE_2_TREASURE_ROCK), opened);
        EXPECT_EQ(sounds(TreasureRock::SOUND), opened);
    }
    // A released bug joins the enemies once the enemy family builds it.
    EXPECT_LE(map->getEnemies().size(), 1u);
    // The state's counts follow: every block has left the map for good.
    play(map, 120, stand);
    EXPECT_EQ(countOf(map->countLiveObjects(), GAME_OBJECT_TYPE_2_TREASURE_ROCK), 0);
    EXPECT_EQ(countOf(map->countPendingRecords(), GAME_OBJECT_TYPE_2_TREASURE_ROCK), 0);
    // The way up is open now.
    hero->setPosition(Vec2(3 * CELL_SIZE + 16.f, 32.f));
    play(map, 5, stand);
    map->jump(JUMP_DIRECTION_UP, MOVE_DIRECTION_RIGHT);
    float highest = 0.f;
    // The height is followed over the whole jump, because the peak may fall on any of these
    // frames.
    for (int i = 0; i < 40; ++i) {
        stand(map);
        director->mainLoop();
        highest = std::max(highest, hero->getPositionY());
    }
    // The block's cell in row 3 spans y = 96 to 128. A head above 128 has passed right through it,
    // where a block would have held it at 96.
    EXPECT_GT(highest + hero->getContentSize().height, 4 * CELL_SIZE);
}

// Covers two ways back to a cell: scrolling, where the opened cell stays empty, and rewinding,
// where the block returns without its coins.
TEST_F(TerrainTest, EmptiedBlockStaysEmptyAfterItsCellIsSavedAndRebuiltOrRewound)
{
    SimpleMap* map = level(QUESTION_BLOCK_OVER_START);
    ASSERT_NE(map, nullptr);
    LevelScore* score = LevelScore::getInstance();
    const int coins = score->getNumberCoin();
    bumpFromBelow(map, 3);
    EXPECT_EQ(score->getNumberCoin() - coins, 3);

    // Scrolled away and back: nothing is rebuilt in the opened cell.
    map->setPosition(Vec2(-1200.f, 0.f));
    map->updateVisibleTerrainArea();
    map->setPosition(Vec2::ZERO);
    map->updateVisibleTerrainArea();
    EXPECT_FALSE(map->getCell(3, 3)->solid);
    EXPECT_EQ(map->getCell(3, 3)->terrain, nullptr);
    EXPECT_EQ(countOf(map->countLiveObjects(), GAME_OBJECT_TYPE_2_TREASURE_ROCK), 0);
    EXPECT_EQ(countOf(map->countPendingRecords(), GAME_OBJECT_TYPE_2_TREASURE_ROCK), 0);

    // Rewound as a revival does: the block is back, but empty.
    int minColumn, maxColumn, maxRow, minRow;
    // The rows come out as maximum first and minimum second, unlike the columns.
    map->getVisibleWindow(minColumn, maxColumn, maxRow, minRow);
    for (int column = minColumn; column <= maxColumn; ++column) {
        for (int row = minRow; row <= maxRow; ++row) {
            // Blocks in view save their state before the rewind, as the rewind builds them again
            // from what has been saved.
            if (GameObject* terrain = map->getCell(row, column)->terrain) terrain->saveInstaneState();
        }
    }
    map->rewindFromColumn(1);
    // The rewind prepares the cells, and this call builds the visible ones, so the block can be
    // looked up just after it.
    map->prepareVisibleAreaFirstTime();
    auto* block = terrainAt<TreasureRock>(map, 3, 3);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(map->getCell(3, 3)->solid);
    // The note made when the block was opened is what empties it here, as the map's own tile still
    // says 3 coins.
    EXPECT_EQ(block->getTreasureType(), TREASURE_NONE);
    EXPECT_TRUE(shows(block, "w1_used.png"));
    // The empty block can be opened once more. It breaks and leaves its cell as before, but the
    // coins stay at 3.
    bumpFromBelow(map, 3);
    EXPECT_EQ(score->getNumberCoin() - coins, 3);
    EXPECT_FALSE(map->getCell(3, 3)->solid);
}

// One revival: where the hero comes back and whether the block in column 3 is within the stretch
// that is built again.
struct RevivalRewindCase {
    // Also used as the name of the generated test, so it may contain just letters, digits and
    // underscores.
    const char* name;
    // The last checkpoint's column (0: none, the level starts over).
    int checkpointColumn;
    // The block is built again (empty) by the revival.
    bool rebuilt;
};

// Adds the parameter to the terrain fixture, so each case starts with its own scene and its own
// map.
class RevivalRewind : public TerrainTest, public testing::WithParamInterface<RevivalRewindCase> {};

TEST_P(RevivalRewind, QuestionBlockEmptiedBeforeTheRevivalGivesNothingAgain)
{
    const RevivalRewindCase& c = GetParam();
    SimpleMap* map = level(QUESTION_BLOCK_OVER_START);
    ASSERT_NE(map, nullptr);
    LevelScore* score = LevelScore::getInstance();
    const int coins = score->getNumberCoin();
    bumpFromBelow(map, 3);
    ASSERT_EQ(score->getNumberCoin() - coins, 3);
    // Row 1 is the row above the floor, where a checkpoint stands. In the case without a
    // checkpoint the map keeps its initial state.
    if (c.checkpointColumn > 0) map->setCheckpoint(CELL_COORDINATE(1, c.checkpointColumn));

    map->revivalPlayer(nullptr);
    // Follows revivalPlayer so that the hero is back in play before the block is looked up and
    // bumped again.
    map->visiblePlayer();
    auto* block = terrainAt<TreasureRock>(map, 3, 3);
    if (c.rebuilt) {
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(map->getCell(3, 3)->solid);
        EXPECT_EQ(block->getTreasureType(), TREASURE_NONE);
    } else {
        // The checkpoint in column 6 lies past the block in column 3, so the rewind does not reach
        // the block and its cell stays open.
        EXPECT_EQ(block, nullptr);
        EXPECT_FALSE(map->getCell(3, 3)->solid);
    }
    // With the block gone this is a jump through an open cell, and with the block rebuilt it
    // breaks an empty one. The coins must be the same in both.
    bumpFromBelow(map, 3);
    EXPECT_EQ(score->getNumberCoin() - coins, 3);
}

INSTANTIATE_TEST_SUITE_P(Checkpoints, RevivalRewind,
                         testing::Values(RevivalRewindCase{"NoCheckpointRebuildsItEmpty", 0, true},
                                         RevivalRewindCase{"CheckpointPastItLeavesItOpened", 6, false}),
                         [](const testing::TestParamInfo<RevivalRewindCase>& item) {
                             return std::string(item.param.name);
                         });

// ---------------------------------------------------------------- star blocks

TEST_F(TerrainTest, StarBlockGivesOneStarThenOnlyBumps)
{
    TILE_MAP_DATA record = recordAt(GAME_OBJECT_TYPE_2_TREASURE_SECRET);
    TreasureSecret* block = TreasureSecret::create(record);
    ASSERT_NE(block, nullptr);
    // The hop moves with the scene's frames, so the block has to be in the scene for the test to
    // see it.
    scene->addChild(block);
    EXPECT_TRUE(shows(block, "World1_tile_star1.png"));
    const float restY = block->getPositionY();
    Receiver released;
    // Runs frames until the hop ends, at most 30, and then checks that the block is back at rest
    // with no force left. A hop that does not end fails the first check.
    auto hopOut = [&] {
        for (int i = 0; i < 30 && block->isBumping(); ++i) frames(1);
        EXPECT_FALSE(block->isBumping());
        EXPECT_FLOAT_EQ(block->getPositionY(), restY);
        EXPECT_FLOAT_EQ(block->getForce(), 0.f);
    };

    block->collideAtBottom(&released, callfuncN_selector(Receiver::take));
    ASSERT_EQ(released.received.size(), 1u);
    auto* star = dynamic_cast<GameObject*>(released.received[0]);
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->getObjectType(), GAME_OBJECT_TYPE_2_STAR);
    EXPECT_EQ(star->getPosition(), block->getPosition());
    EXPECT_EQ(star->getInitCoordinate(), CELL_COORDINATE(3, 5));
    // The state changes within the hit, before the hop has moved, so a second hit during the hop
    // finds the block already used.
    EXPECT_EQ(block->getTreasureState(), TreasureSecret::STATE_USED);
    EXPECT_TRUE(shows(block, "World1_tile_star3.png"));
    EXPECT_TRUE(block->isBumping());
    EXPECT_FLOAT_EQ(block->getForce(), 1.f);
    // Four frames are part of the way through the hop, enough to see the block above its resting
    // place.
    frames(4);
    EXPECT_GT(block->getPositionY(), restY);
    hopOut();

    // Later bumps only hop.
    for (int i = 0; i < 2; ++i) {
        block->collideAtBottom(&released, callfuncN_selector(Receiver::take));
        EXPECT_TRUE(block->isBumping());
        hopOut();
    }
    // The block was hit three times and one star came out. It also stays solid, unlike a question
    // block.
    EXPECT_EQ(released.received.size(), 1u);
    EXPECT_TRUE(block->isSolid());
    // A bump with nobody to hand a star to leaves no lasting force.
    block->collideAtBottom(nullptr, nullptr);
    EXPECT_FLOAT_EQ(block->getForce(), 1.f);
    // Without a receiver the block does not hop, but the force is set as usual and has to run out
    // on its own within 9 frames.
    EXPECT_FALSE(block->isBumping());
    frames(9);
    EXPECT_FLOAT_EQ(block->getForce(), 0.f);
    // Taken away, it only stops being solid.
    block->removeInstance();
    // A question block leaves its scene after removal. The star block stays where it is and just
    // stops taking part in collisions.
    EXPECT_EQ(block->getParent(), scene);
    EXPECT_FALSE(block->isAllowCollide());
    EXPECT_TRUE(block->shouldRemoveTerrain());
}

// ---------------------------------------------------------------- ghost rocks

TEST_F(TerrainTest, GhostRocksOfTwoGroupsAlternateAndARebuiltRockKeepsItsGroupsPhase)
{
    // New rocks take their phase from the live ones in their group, so a rock left over from
    // elsewhere would shift the timing below.
    ASSERT_TRUE(GhostRock::getLiveRocks().empty());
    TILE_MAP_DATA shownRecord = ghostRecord(true, 1);
    TILE_MAP_DATA hiddenRecord = ghostRecord(false, 1);
    GhostRock* shown = GhostRock::create(shownRecord);
    GhostRock* hidden = GhostRock::create(hiddenRecord);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(hidden, nullptr);
    shown->retain();
    hidden->retain();
    // The timer of 1 s as 60 frames. The flips expected in the loop follow from it.
    EXPECT_EQ(shown->getPeriod(), 60);
    GhostRock* late = nullptr;
    GhostRock* slower = nullptr;
    // The rocks are updated by hand and are not in the scene, so each turn is exactly one step for
    // each rock.
    for (int frame = 1; frame <= 240; ++frame) {
        shown->update(SimpleMap::WORLD_STEP_SECONDS);
        hidden->update(SimpleMap::WORLD_STEP_SECONDS);
        if (late) late->update(SimpleMap::WORLD_STEP_SECONDS);
        if (slower) slower->update(SimpleMap::WORLD_STEP_SECONDS);
        // Each group flips every 60 frames, the two always opposite.
        const bool firstShown = (frame / 60) % 2 == 0;
        ASSERT_EQ(shown->getIsVisible(), firstShown) << frame;
        ASSERT_EQ(hidden->getIsVisible(), !firstShown) << frame;
        EXPECT_EQ(shown->isAllowCollide(), firstShown);
        EXPECT_EQ(hidden->getOpacity(), firstShown ? 0 : 255);
        if (late) {
            ASSERT_EQ(late->getIsVisible(), hidden->getIsVisible()) << frame;
            ASSERT_EQ(late->getCountdown(), hidden->getCountdown()) << frame;
        }
        // Halfway between two flips, with 30 frames to go, so a rock that started its own count
        // from the beginning would be out of step at once.
        if (frame == 90) {
            // The hidden rock's cell scrolled back in: rebuilt from its record,
            // it joins its group where the group is.
            TILE_MAP_DATA saved = recordAt(GAME_OBJECT_TYPE_2_NONE, 3, 9);
            hidden->serializedInstanceData(saved);
            late = GhostRock::create(saved);
            ASSERT_NE(late, nullptr);
            late->retain();
            // The group comes from the state the rock started in and not from the present one: at
            // frame 90 this rock is visible, yet its key is still false.
            EXPECT_EQ(late->getGroupKey(), false);
            // A rock of the first group with a longer timer starts in that
            // group's phase and then keeps its own period.
            TILE_MAP_DATA longer = ghostRecord(true, 2);
            slower = GhostRock::create(longer);
            ASSERT_NE(slower, nullptr);
            slower->retain();
            // A timer of 2 s would mean 120 frames to the first flip, but the rock takes over the
            // 30 its group has left.
            EXPECT_EQ(slower->getCountdown(), shown->getCountdown());
            EXPECT_EQ(slower->getIsVisible(), shown->getIsVisible());
        }
        // 30 frames after its start it flips with its group, then every 120.
        if (slower && frame == 120) {
            EXPECT_EQ(slower->getIsVisible(), shown->getIsVisible());
        }
        if (slower && frame == 180) {
            // The first group flips at 180 and this rock does not, since its next flip after 120
            // is due at 240.
            EXPECT_NE(slower->getIsVisible(), shown->getIsVisible());
        }
        if (slower && frame == 239) {
            // The last frame before both flip at 240, so the two are still opposite.
            EXPECT_EQ(slower->getIsVisible(), !shown->getIsVisible());
        }
    }
    for (GhostRock* rock : {shown, hidden, late, slower}) rock->release();
    // The releases above give back the test's own references. The pool still holds the ones from
    // create, and the rocks leave the live list when those go as well.
    stage::AutoreleasePool::getInstance()->clear();
    EXPECT_TRUE(GhostRock::getLiveRocks().empty());
}

TEST_F(TerrainTest, HeroOnAGhostRockFallsWhenItsGroupHides)
{
    SimpleMap* map = level({
        "..........",
        "..........",
        "...S......",
        "...g......",
        "##########",
    });
    ASSERT_NE(map, nullptr);
    Player* hero = map->getPlayer();
    // The map keeps its own list of ghost rocks and steps them from it, so a rock missing here
    // would not blink.
    ASSERT_EQ(map->getGhostRocks().size(), 1u);
    int fell = -1;
    // Twice the expected time, so a rock that fails to hide ends the loop with fell at -1 and
    // fails the checks.
    for (int frame = 1; frame <= 120 && fell < 0; ++frame) {
        stand(map);
        director->mainLoop();
        // The rock's top is at 64, so a height under 63 means its support is gone.
        if (hero->getPositionY() < 63.f) fell = frame;
    }
    // The map steps the rock once a frame: it hides after one second.
    EXPECT_GE(fell, 60);
    EXPECT_LE(fell, 62);
}

// ---------------------------------------------------------------- checkpoints

TEST_F(TerrainTest, CheckpointTouchedTwiceChangesNothingTheSecondTime)
{
    // The caption depends on this preference still being on. The first touch turns it off, so the
    // test has to begin from the unspent state.
    ASSERT_TRUE(GamePreferences::getCheckTut());
    SimpleMap* map = level({
        "....................",
        "....................",
        "..S..R.....R........",
        "####################",
    });
    ASSERT_NE(map, nullptr);
    Player* hero = map->getPlayer();
    auto* first = terrainAt<RevivalPoint>(map, 1, 5);
    auto* second = terrainAt<RevivalPoint>(map, 1, 11);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(first->getIsChecked());
    ASSERT_NE(first->getCaption(), nullptr);
    EXPECT_EQ(first->getCaption()->getString(), "Checkpoint");
    ASSERT_NE(first->getSkeleton(), nullptr);
    EXPECT_EQ(first->getSkeleton()->getCurrent(0)->getAnimationName(), "chuacheck");
    // The tag is the body the hero touches, so a checkpoint without one cannot be triggered.
    EXPECT_NE(first->getTag(), nullptr);
    // Column 0 means that no checkpoint has been reached yet.
    EXPECT_EQ(map->getCheckpoint().column, 0);
    const float captionY = first->getCaption()->getPositionY();

    // Runs towards x from whichever side the hero is on, one map step and one frame at a time, so
    // that the checkpoints on the way are really passed through. It ends with a short stand, and
    // the limit of 400 keeps a blocked hero from running on.
    auto walkTo = [&](float x) {
        const MOVE_DIRECTION way = x > hero->getPositionX() ? MOVE_DIRECTION_RIGHT : MOVE_DIRECTION_LEFT;
        for (int i = 0; i < 400 && (way == MOVE_DIRECTION_RIGHT ? hero->getPositionX() < x : hero->getPositionX() > x);
             ++i) {
            map->run(way);
            director->mainLoop();
        }
        play(map, 5, stand);
    };
    walkTo(7 * CELL_SIZE);
    EXPECT_TRUE(first->getIsChecked());
    EXPECT_EQ(first->getSkeleton()->getCurrent(0)->getAnimationName(), "check");
    EXPECT_EQ(map->getCheckpoint(), CELL_COORDINATE(1, 5));
    EXPECT_EQ(sounds(RevivalPoint::SOUND), 1);
    // The first touch uses up the hint, and checkpoints built from then on come without a caption.
    EXPECT_FALSE(GamePreferences::getCheckTut());
    play(map, 60, stand);
    // Within a second the caption has risen by 48 and faded out completely. The starting height
    // was read before the walk for this comparison.
    EXPECT_FLOAT_EQ(first->getCaption()->getPositionY(), captionY + 48.f);
    EXPECT_EQ(first->getCaption()->getOpacity(), 0);

    // Back over it and on again: nothing changes.
    walkTo(3 * CELL_SIZE);
    // Column 8 is past the first checkpoint and short of the second in column 11, so the first is
    // crossed in both directions and the second not yet.
    walkTo(8 * CELL_SIZE);
    EXPECT_EQ(map->getCheckpoint(), CELL_COORDINATE(1, 5));
    EXPECT_EQ(sounds(RevivalPoint::SOUND), 1);
    // A later checkpoint takes over; going back to the earlier one does not.
    walkTo(13 * CELL_SIZE);
    EXPECT_TRUE(second->getIsChecked());
    EXPECT_EQ(map->getCheckpoint(), CELL_COORDINATE(1, 11));
    EXPECT_EQ(sounds(RevivalPoint::SOUND), 2);
    // Passes both checkpoints on the way to column 4. Both are already checked, so neither sounds
    // nor moves the point of return.
    walkTo(4 * CELL_SIZE);
    EXPECT_EQ(map->getCheckpoint(), CELL_COORDINATE(1, 11));
    EXPECT_EQ(sounds(RevivalPoint::SOUND), 2);

    // The state file names it.
    EXPECT_NE(map->getLevelStateJson().find("\"checkpoint\":[1,11]"), std::string::npos) << map->getLevelStateJson();
    // Checkpoints built from now on have no caption, and a checked one
    // rebuilt from its record has no body to be touched by.
    TILE_MAP_DATA fresh = recordAt(GAME_OBJECT_TYPE_2_RIVIVAL_POINT);
    fresh.flag = false;
    RevivalPoint* later = RevivalPoint::create(fresh);
    ASSERT_NE(later, nullptr);
    // Built after the preference was turned off, which is why it differs from the first checkpoint
    // of the map.
    EXPECT_EQ(later->getCaption(), nullptr);
    TILE_MAP_DATA saved = recordAt(GAME_OBJECT_TYPE_2_NONE);
    first->serializedInstanceData(saved);
    EXPECT_TRUE(saved.flag);
    RevivalPoint* rebuilt = RevivalPoint::create(saved);
    ASSERT_NE(rebuilt, nullptr);
    // The body is asked for in the normal way. The checked rock refuses by leaving its tag null,
    // so it cannot sound or set the checkpoint again.
    rebuilt->createBody(map->getWorld());
    EXPECT_EQ(rebuilt->getTag(), nullptr);
    EXPECT_EQ(rebuilt->getSkeleton()->getCurrent(0)->getAnimationName(), "check");
}

// ---------------------------------------------------------------- the lock's walls

TEST_F(TerrainTest, OpenedLockWallsTheWayBackWithPermanentGhostRocks)
{
    SimpleMap* map = level({
        "..........",
        "..........",
        "..........",
        "..S..k....",
        "##########",
    });
    ASSERT_NE(map, nullptr);
    Player* hero = map->getPlayer();
    // The lock is in column 5 and column 8 starts at x = 256, so the hero has run well past it
    // when the loop ends.
    for (int i = 0; i < 200 && hero->getPositionX() < 8 * CELL_SIZE; ++i) {
        map->run(MOVE_DIRECTION_RIGHT);
        director->mainLoop();
    }
    // An empty list would let the loop below pass without checking a single wall.
    ASSERT_FALSE(map->getLockCells().empty());
    float wallRight = 0.f;
    for (CELL* cell : map->getLockCells()) {
        SCOPED_TRACE(testing::Message() << "cell " << cell->row << ", " << cell->column);
        auto* wall = dynamic_cast<GhostRock*>(cell->terrain);
        ASSERT_NE(wall, nullptr);
        EXPECT_TRUE(wall->getIsVisible());
        // The wall is an ordinary ghost rock with a timer of 9999 s. That is 599940 frames, about
        // 2 hours 46 minutes, so it stays up for as long as the hero needs to be held.
        EXPECT_EQ(wall->getPeriod(), 9999 * 60);
        EXPECT_TRUE(shows(wall, "da_anhien.png"));
        // Keeps the right edge of the last cell in the list, the side of the wall that the hero
        // runs into.
        wallRight = cell->getBound().getMaxX();
    }
    // Two seconds of running left, enough to reach the wall from column 8 and push against it.
    for (int i = 0; i < 120; ++i) {
        map->run(MOVE_DIRECTION_LEFT);
        director->mainLoop();
    }
    // The small tolerance covers rounding where the hero's box rests against the wall.
    EXPECT_GE(hero->getBoundingBox().getMinX(), wallRight - 1e-3f);
}

} // namespace
