// The regular enemy kinds built from their records with the packaged art:
// looks per world, the bug's charge, the porcupine's quill, the butterfly's
// patrol across a save, the monkey's turns, the fish's chase and the
// flower's bite.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "LevelTestSupport.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/TrackEntry.h"
#include "game/EnemyConfigInfo.h"
#include "game/SimpleMap.h"
#include "objects/enemies/BaseEnemy.h"
#include "objects/enemies/Bug.h"
#include "objects/enemies/CanivorousFlower.h"
#include "objects/enemies/PoisonButterfly.h"
#include "objects/enemies/RedFaceMonkey.h"
#include "objects/enemies/SpinePorcupine.h"
#include "objects/enemies/TeethFish.h"
#include "objects/player/Player.h"

using namespace level_test;
using namespace stage;

namespace {

// Collects what an enemy hands to the map.
class Receiver : public Ref {
public:
    // Matches the callfuncN selector passed to Attack. The node is retained because the test reads
    // it after the enemy has let go of it, and it is stored before onTake runs, so the hook
    // already sees it in received.
    void take(Node* node)
    {
        node->retain();
        received.push_back(node);
        if (onTake) onTake();
    }
    // Optional hook, empty by default. A test that captures its own locals by reference here must
    // not let a node arrive after its body has ended.
    std::function<void()> onTake;
    // Gives back the reference that take added for each stored node, so the list must not be
    // cleared without releasing its entries first.
    ~Receiver() override
    {
        for (Node* node : received) node->release();
    }
    std::vector<Node*> received;
};

// Shared ground for the enemy tests. SetUp leaves a running scene, build puts retained enemies
// into it, and the test then drives them by hand with step and update or through the engine with
// frames. TearDown releases what holds has collected.
class RegularEnemiesTest : public LevelTest {
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        // When the sheets cannot be used, setup stops here with director and scene still null.
        // TearDown touches neither of them, so it can still run.
        if (!usePackagedSheets({"", "sd"}, {"sprites.plist"})) return;
        DatabaseManager::getInstance()->prepareDatabase();
        ASSERT_NE(ConfigInfo::getInstance(), nullptr);
        // The config singleton is dropped before and after a test, so speeds and gaps read by one
        // test are not carried into the next.
        EnemyConfigInfo::destroyInstance();
        director = Director::getInstance();
        director->reset();
        scene = Scene::create();
        director->runWithScene(scene);
        // runWithScene only queues the scene; one turn of the loop makes it the running one before
        // enemies are added to it.
        director->mainLoop();
        AudioEngine::getInstance()->stopAllEffects();
    }

    void TearDown() override
    {
        AudioEngine::getInstance()->stopAllEffects();
        // Held objects go before the config, the sprite frames and the base teardown, so their
        // destructors still find those in place.
        for (Ref* held : holds) held->release();
        holds.clear();
        EnemyConfigInfo::destroyInstance();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        LevelTest::TearDown();
    }

    // Fixed cell at row 3, column 5. The position adds 16 points to the cell's corner on both
    // axes; with a 32 point cell that gives (176, 112).
    static TILE_MAP_DATA recordOf(GAME_OBJECT_TYPE_2 type, const std::string& direction)
    {
        TILE_MAP_DATA record;
        record.type = type;
        record.moveDirection = direction;
        record.row = 3;
        record.column = 5;
        record.position = Vec2(5 * CELL_SIZE + 16.f, 3 * CELL_SIZE + 16.f);
        return record;
    }

    // Built, retained for the test and placed in the running scene.
    template <typename Kind>
    Kind* build(GAME_OBJECT_TYPE_2 type, const std::string& direction = "Left")
    {
        TILE_MAP_DATA record = recordOf(type, direction);
        // A failed create and an enemy of another kind both end as null here, so callers must
        // assert the result before using it.
        auto* enemy = dynamic_cast<Kind*>(BaseEnemy::create(record));
        if (!enemy) return nullptr;
        // The scene holds a reference of its own, but saveInstaneState can take an enemy out of
        // its parent. This extra reference keeps the pointer valid until TearDown.
        enemy->retain();
        holds.push_back(enemy);
        scene->addChild(enemy);
        return enemy;
    }

    // Applies the displacement that move returns, with no map and no collisions. It does not call
    // update, so cooldowns and timers counted there stay where they are unless the test advances
    // them itself.
    static void step(GameObject* object, int frames = 1)
    {
        for (int i = 0; i < frames; ++i) object->setPosition(object->getPosition() + object->move());
    }

    // Runs whole turns of the engine loop, for what the engine drives by itself, such as skeleton
    // playback and delayed actions.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) director->mainLoop();
    }

    // Reads track 0. A missing skeleton or an empty track gives an empty string, so a comparison
    // fails with a readable message instead of crashing.
    static std::string animationOf(BaseEnemy* enemy)
    {
        TrackEntry* entry = enemy->getSkeleton() ? enemy->getSkeleton()->getCurrent(0) : nullptr;
        return entry ? entry->getAnimationName() : std::string();
    }

    // Searches by path and not by sound id, so one playing copy is enough, whichever enemy started
    // it.
    static bool soundPlaying(const char* file)
    {
        for (const auto& effect : AudioEngine::getInstance()->getPlayingEffects()) {
            if (effect.path == file) return true;
        }
        return false;
    }

    Director* director = nullptr;
    Scene* scene = nullptr;
    // Owns one reference per entry. Objects made with new are pushed without a retain, since their
    // first reference is the one released in TearDown.
    std::vector<Ref*> holds;
};

// ---------------------------------------------------------------- looks per kind and world

struct KindCase {
    // Becomes part of the test name, so it may hold only letters, digits and underscores.
    const char* label;
    GAME_OBJECT_TYPE_2 type;
    // Skeleton file with %d for the world, and whether world 2 wears world 1's.
    const char* skeleton;
    // Used by the porcupine and the monkey, whose world 2 look is the world 1 file.
    bool secondWorldUsesFirst;
    const char* skin;
    // The animation expected to loop on track 0 straight after the build, before the enemy has
    // moved or attacked.
    const char* animation;
    // Facing right (MoveDirection "Right"): is the art mirrored?
    bool mirroredFacingRight;
    // True when the feet rest on the cell's bottom edge, whatever the height of the art; false
    // when the enemy sits exactly at the record's position.
    bool standsOnCell;
    int attackRange;
    BULLET_TYPE bullet;
    bool canShoot;
};

// One row per kind. The looks test runs the seven rows in five worlds, 35 cases, and the missing
// frame test walks the same rows, so a new row is covered by both.
const KindCase kKinds[] = {
    {"Bug", GAME_OBJECT_TYPE_2_BUG, "spine/bolan/bo_lan_%d.json", false, "default", "run", false, true, 6,
     BULLET_TYPE_NONE, false},
    {"SpineTurtle", GAME_OBJECT_TYPE_2_SPINE_TURTLE, "spine/rua/rua_%d.json", false, "rua_1", "run", true, true, 0,
     BULLET_TYPE_NONE, false},
    {"SpinePorcupine", GAME_OBJECT_TYPE_2_SPINE_PORCUPINE, "spine/nhim/nhim_%d.json", true, "default", "run", true,
     true, 6, BULLET_TYPE_SPINE, true},
    {"PoisonButterfly", GAME_OBJECT_TYPE_2_POISON_BUTTERFLY, "spine/buom/buom_%d.json", false, "buom_1", "fly", true,
     false, 0, BULLET_TYPE_NONE, false},
    {"RedFaceMonkey", GAME_OBJECT_TYPE_2_RED_FACE_MONKEY, "spine/khido/khido_%d.json", true, "default", "climb", true,
     false, 6, BULLET_TYPE_BANANA, true},
    {"CanivorousFlower", GAME_OBJECT_TYPE_2_CANIVOROUS_FLOWER, "spine/hoa_2_spine/hoa_%d.json", false, "default",
     "idle", false, false, 1, BULLET_TYPE_NONE, false},
    {"TeethFish", GAME_OBJECT_TYPE_2_TEETH_FISH, "spine/ca/ca_%d.json", false, "ca_1", "swim", true, false, 5,
     BULLET_TYPE_NONE, false},
};

// Holds a copy of the row. The text pointers inside refer to string literals, so copies stay valid
// for the whole run.
struct KindWorld {
    KindCase kind;
    int world;
};

// The world changes fastest: the bug's worlds 1 to 5 come first, then the turtle's, and so on down
// the table.
std::vector<KindWorld> kindsByWorld()
{
    std::vector<KindWorld> cases;
    for (const KindCase& kind : kKinds) {
        for (int world = 1; world <= 5; ++world) cases.push_back({kind, world});
    }
    return cases;
}

// The fixture already brings the test base class, so only the parameter interface is added to it.
class RegularEnemyLooks : public RegularEnemiesTest, public ::testing::WithParamInterface<KindWorld> {};

TEST_P(RegularEnemyLooks, BuildFromARecordInTheirWorldsArt)
{
    const KindCase& k = GetParam().kind;
    const int world = GetParam().world;
    // The world has to be set before create, because the skeleton file is chosen while the enemy
    // is being built.
    LevelScore::getInstance()->setCurrentWorld(world);
    for (const char* direction : {"Right", "Left"}) {
        SCOPED_TRACE(direction);
        TILE_MAP_DATA record = recordOf(k.type, direction);
        GameObject* object = BaseEnemy::create(record);
        ASSERT_NE(object, nullptr);
        auto* enemy = dynamic_cast<BaseEnemy*>(object);
        ASSERT_NE(enemy, nullptr);
        EXPECT_EQ(enemy->getObjectType(), k.type);
        EXPECT_EQ(enemy->getCurrentDirection(),
                  std::string(direction) == "Left" ? MOVE_DIRECTION_LEFT : MOVE_DIRECTION_RIGHT);

        SkeletonAnimation* skeleton = enemy->getSkeleton();
        ASSERT_NE(skeleton, nullptr);
        char file[96];
        // In world 2 the porcupine's pattern becomes spine/nhim/nhim_1.json, while the bug's
        // becomes spine/bolan/bo_lan_2.json.
        std::snprintf(file, sizeof file, k.skeleton, k.secondWorldUsesFirst && world == 2 ? 1 : world);
        EXPECT_EQ(skeleton->getSkeletonData()->getName(), file);
        EXPECT_EQ(skeleton->getSkinName(), k.skin);
        EXPECT_EQ(animationOf(enemy), k.animation);
        ASSERT_NE(skeleton->getCurrent(0), nullptr);
        EXPECT_TRUE(skeleton->getCurrent(0)->isLoop());
        EXPECT_EQ(skeleton->getGlobalZOrder(), -37.f);
        // The skeleton is what shows; the sprite only gives the box.
        EXPECT_EQ(enemy->getOpacity(), 0);

        const bool facingRight = std::string(direction) == "Right";
        // Art is drawn facing one way and flipped for the other, so exactly one direction is
        // mirrored. The turtle is mirrored facing right and plain facing left, the bug the
        // reverse. The flower keeps its art unflipped in both.
        const bool mirrored = k.type != GAME_OBJECT_TYPE_2_CANIVOROUS_FLOWER &&
                              (facingRight ? k.mirroredFacingRight : !k.mirroredFacingRight);
        // A negative X scale is the mirror, so the sign is checked and the size of the scale is
        // left free.
        EXPECT_EQ(enemy->getScaleX() < 0.f, mirrored);

        // The position is the middle of the box, so half the height below it are the feet. For a
        // standing kind they must meet the cell's lower edge, half a cell under the record's
        // position.
        const float halfHeight = enemy->getContentSize().height / 2.f;
        if (k.standsOnCell) {
            EXPECT_FLOAT_EQ(enemy->getPositionY() - halfHeight, record.position.y - CELL_SIZE / 2.f);
        } else {
            EXPECT_EQ(enemy->getPosition(), record.position);
        }
        EXPECT_EQ(enemy->getAttackRange(), k.attackRange);
        EXPECT_EQ(enemy->getBulletType(), k.bullet);
        EXPECT_EQ(enemy->getCanShoot(), k.canShoot);
        // enemy.json values of its own kind.
        EXPECT_FLOAT_EQ(enemy->getSpeed(), EnemyConfigInfo::getInstance()->getSpeed(k.type));
        EXPECT_FLOAT_EQ(enemy->getGap(), EnemyConfigInfo::getInstance()->getGapBetweenTwoAttack(k.type));

        // A record written back builds the same kind facing the same way.
        TILE_MAP_DATA saved;
        enemy->serializedInstanceData(saved);
        EXPECT_EQ(saved.type, k.type);
        EXPECT_EQ(saved.moveDirection, direction);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RegularEnemyLooks, ::testing::ValuesIn(kindsByWorld()),
                         [](const ::testing::TestParamInfo<KindWorld>& param) {
                             // Gives names such as Bug_World1. The label and world pair is unique,
                             // which the framework requires of parameter names.
                             return std::string(param.param.kind.label) + "_World" +
                                    std::to_string(param.param.world);
                         });

TEST_F(RegularEnemiesTest, AKindWhoseFrameIsMissingIsNotBuilt)
{
    // Empties the cache that SetUp filled. The sprite frame is a hard requirement for create,
    // unlike the skeleton, whose absence a bug survives in the next test.
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    for (const KindCase& k : kKinds) {
        TILE_MAP_DATA record = recordOf(k.type, "Left");
        EXPECT_EQ(BaseEnemy::create(record), nullptr) << k.label;
    }
}

// SetUp has already loaded the sprite frames, so narrowing the search paths now takes away the
// skeletons and enemy.json but leaves the frame the bug is built from.
TEST_F(RegularEnemiesTest, WithoutItsSkeletonOrItsEnemyJsonEntryABugStillPlays)
{
    // Only the sheets: no skeletons, no enemy.json.
    FileUtils::getInstance()->setSearchPaths({"", (fs::path(POCKO_ASSETS) / "sd").string()});
    Bug* bug = build<Bug>(GAME_OBJECT_TYPE_2_BUG);
    ASSERT_NE(bug, nullptr);
    EXPECT_EQ(bug->getSkeleton(), nullptr);
    // Its sprite shows instead of nothing.
    EXPECT_EQ(bug->getOpacity(), 255);
    // A kind without its entry has no speed: its charge ends at once instead
    // of rolling in place for ever.
    EXPECT_EQ(bug->getSpeed(), EnemyConfigInfo::getInstance()->getSpeed(GAME_OBJECT_TYPE_2_BUG));
    // Sets the zero speed outright, so the check below does not depend on what the config returned
    // for a kind without an entry.
    bug->setSpeed(0.f);
    // The bug fires no bullet, so it needs neither a target nor a selector.
    bug->Attack(nullptr, nullptr);
    ASSERT_TRUE(bug->getIsBusy());
    step(bug);
    EXPECT_FALSE(bug->getIsBusy());
    // With a speed it charges its full length without its skeleton's looks.
    bug->setSpeed(2.f);
    // The first Attack used up the permission and no update has run since, so it is given back by
    // hand.
    bug->setCanAttack(true);
    bug->Attack(nullptr, nullptr);
    // A charge moves three times the speed per frame: at speed 2 that is 6 points, and 288 / 6 =
    // 48 steps. The charge is still on after the 48th and ends on the 49th.
    step(bug, 48);
    EXPECT_TRUE(bug->getIsBusy());
    step(bug);
    EXPECT_FALSE(bug->getIsBusy());
}

// ---------------------------------------------------------------- the bug's charge

TEST_F(RegularEnemiesTest, BugRolls288PointsIn96FramesAndWaitsItsCooldownBeforeTheNext)
{
    ConfigInfo::getInstance()->setTurnOnSound(true);
    Bug* bug = build<Bug>(GAME_OBJECT_TYPE_2_BUG, "Right");
    ASSERT_NE(bug, nullptr);
    // A fixed speed makes the numbers independent of enemy.json: 3 points a frame for 96 frames is
    // 288 points.
    bug->setSpeed(1.f);
    // The gap is in seconds and the reload in frames at 60 a second; a gap of 1.5 gives 90.
    // Rounding keeps a product just under a whole number from losing a frame.
    const int reload = static_cast<int>(std::lround(bug->getGap() * 60.f));
    ASSERT_EQ(bug->getReload(), reload);
    ASSERT_GT(reload, 0);
    // The first charge waits for the cooldown too.
    EXPECT_FALSE(bug->getCanAttack());
    for (int i = 0; i < reload; ++i) bug->update(1.f / 60.f);
    EXPECT_TRUE(bug->getCanAttack());

    // The walking box is remembered because rolling swaps it for one of another width. The feet
    // must stay at this height through both swaps, or the bug would sink into the ground or float.
    const float bottom = bug->getBottom();
    const Size walking = bug->getContentSize();
    bug->Attack(nullptr, nullptr);
    EXPECT_TRUE(bug->getIsBusy());
    EXPECT_FALSE(bug->getCanAttack());
    EXPECT_EQ(animationOf(bug), "attacking");
    EXPECT_NE(bug->getContentSize().width, walking.width);
    EXPECT_FLOAT_EQ(bug->getBottom(), bottom);
    // The skeleton is placed relative to the box, so it has to be centred again when the width
    // changes.
    EXPECT_FLOAT_EQ(bug->getSkeleton()->getPositionX(), bug->getContentSize().width / 2.f);
    EXPECT_NE(bug->getRollingSoundId(), 0u);
    EXPECT_TRUE(soundPlaying(Bug::ROLL_SOUND));

    float rolled = 0.f;
    int rollingFrames = 0;
    // The limit turns a charge that never ends into a failed count instead of a hanging test.
    while (rollingFrames < 500) {
        const Vec2 d = bug->move();
        EXPECT_EQ(d.y, -5.f);
        // The move that ends the charge clears the busy flag itself, so it is left out of both the
        // frame count and the distance.
        if (!bug->getIsBusy()) break;
        rolled += d.x;
        ++rollingFrames;
        bug->update(1.f / 60.f);
    }
    EXPECT_EQ(rollingFrames, 96);
    EXPECT_FLOAT_EQ(rolled, 288.f);
    // Walking again: its own frame, feet where they were, the sound stopped.
    EXPECT_EQ(bug->getContentSize().width, walking.width);
    EXPECT_FLOAT_EQ(bug->getBottom(), bottom);
    EXPECT_EQ(bug->getRollingSoundId(), 0u);
    EXPECT_FALSE(soundPlaying(Bug::ROLL_SOUND));
    EXPECT_EQ(bug->move().x, 1.f);

    // No second charge until the whole cooldown has run after the first.
    for (int i = 1; i < reload; ++i) bug->update(1.f / 60.f);
    EXPECT_FALSE(bug->getCanAttack());
    // The loop above made reload - 1 updates and this is the last one needed. The 96 updates made
    // during the roll did not shorten the wait, so the cooldown counts from the end of the charge.
    bug->update(1.f / 60.f);
    EXPECT_TRUE(bug->getCanAttack());
}

TEST_F(RegularEnemiesTest, ABugDyingOrScrolledAwayMidChargeStopsItsRollingSound)
{
    ConfigInfo::getInstance()->setTurnOnSound(true);
    Bug* dying = build<Bug>(GAME_OBJECT_TYPE_2_BUG);
    Bug* leaving = build<Bug>(GAME_OBJECT_TYPE_2_BUG);
    ASSERT_TRUE(dying && leaving);
    dying->Attack(nullptr, nullptr);
    leaving->Attack(nullptr, nullptr);
    // One looping sound per bug; with both running, the later check passes only if each of the two
    // ways out stops its own.
    ASSERT_EQ(AudioEngine::getInstance()->getPlayingEffects().size(), 2u);
    dying->runAnimateDeath(nullptr, nullptr);
    EXPECT_EQ(animationOf(dying), "hurt");
    // Leaving the screen has to end the sound as well, since the charge will not reach its normal
    // end.
    leaving->saveInstaneState();
    EXPECT_FALSE(soundPlaying(Bug::ROLL_SOUND));
    // A dead bug falls ever faster.
    const float first = dying->move().y;
    // Each call to move adds to the fall: the second displacement is 0.4 points lower than the
    // first.
    EXPECT_FLOAT_EQ(dying->move().y, first - 0.4f);
}

// ---------------------------------------------------------------- the porcupine's quill

TEST_F(RegularEnemiesTest, PorcupineQuillLeavesHalfASecondAfterTheAttackStarts)
{
    auto* receiver = new Receiver();
    // Pushed without a retain: the reference from new is the one TearDown releases, and that also
    // frees the nodes received.
    holds.push_back(receiver);
    SpinePorcupine* porcupine = build<SpinePorcupine>(GAME_OBJECT_TYPE_2_SPINE_PORCUPINE, "Left");
    ASSERT_NE(porcupine, nullptr);
    // One update is enough to make a fresh porcupine ready, whereas the bug waits through a whole
    // cooldown before its first charge.
    porcupine->update(1.f / 60.f);
    ASSERT_TRUE(porcupine->getCanAttack());
    porcupine->Attack(receiver, callfuncN_selector(Receiver::take));
    EXPECT_FALSE(porcupine->getCanAttack());
    EXPECT_FLOAT_EQ(porcupine->getInterAttack(), porcupine->getGap());

    // How long the attack animation had played when the quill left.
    float attackPlayed = -1.f;
    // Reads the track at the moment of the hand-over. The quill must leave while "attack" is still
    // the current animation; if the switch back to "run" came first, attackPlayed would stay at -1
    // and the check below would fail.
    receiver->onTake = [&] {
        TrackEntry* entry = porcupine->getSkeleton()->getCurrent(0);
        if (entry && entry->getAnimationName() == "attack") attackPlayed = entry->getTrackTime();
    };
    EXPECT_EQ(animationOf(porcupine), "attack");
    for (int frame = 0; receiver->received.empty() && frame < 120; ++frame) frames(1);
    // Half a second is 30 frames. The hand-over can fall up to one frame to either side, plus a
    // little for float error.
    EXPECT_NEAR(attackPlayed, 0.5f, 1.f / 60.f + 1e-4f);
    ASSERT_EQ(receiver->received.size(), 1u);
    auto* quill = dynamic_cast<GameObject*>(receiver->received.front());
    ASSERT_NE(quill, nullptr);
    EXPECT_EQ(quill->getObjectType(), GAME_OBJECT_TYPE_2_SPINE_BULLET);
    EXPECT_EQ(quill->getCurrentDirection(), MOVE_DIRECTION_LEFT);
    EXPECT_EQ(quill->getPosition(), porcupine->getPosition());
    EXPECT_EQ(animationOf(porcupine), "run");

    // The next attack waits for the gap, counted in seconds.
    const int gapFrames = static_cast<int>(std::lround(porcupine->getGap() * 60.f));
    for (int i = 0; i < gapFrames - 1; ++i) porcupine->update(1.f / 60.f);
    EXPECT_FALSE(porcupine->getCanAttack());
    // The gap is counted down in float seconds, and 1/60 is not exact, so a few extra updates are
    // allowed before the porcupine must be ready.
    for (int i = 0; i < 3; ++i) porcupine->update(1.f / 60.f);
    EXPECT_TRUE(porcupine->getCanAttack());
}

TEST_F(RegularEnemiesTest, APorcupineKilledBeforeItsQuillLeavesFiresNothing)
{
    auto* receiver = new Receiver();
    holds.push_back(receiver);
    SpinePorcupine* porcupine = build<SpinePorcupine>(GAME_OBJECT_TYPE_2_SPINE_PORCUPINE);
    ASSERT_NE(porcupine, nullptr);
    porcupine->Attack(receiver, callfuncN_selector(Receiver::take));
    // Ten frames is well before the release at about frame 30. The 40 run after the death go past
    // it, so a quill still pending would have arrived.
    frames(10);
    porcupine->runAnimateDeath(nullptr, nullptr);
    frames(40);
    EXPECT_TRUE(receiver->received.empty());
    EXPECT_TRUE(porcupine->getIsDeath());
}

// ---------------------------------------------------------------- the butterfly's patrol

TEST_F(RegularEnemiesTest, ButterflyPatrolOf640By64SurvivesASaveAndRebuild)
{
    PoisonButterfly* butterfly = build<PoisonButterfly>(GAME_OBJECT_TYPE_2_POISON_BUTTERFLY, "Left");
    ASSERT_NE(butterfly, nullptr);
    // A step covers twice the speed sideways. At speed 1 the stride is 2, a 640 point leg takes
    // 320 steps and legFrames is 321.
    const float stride = 2.f * butterfly->getSpeed();
    ASSERT_GT(stride, 0.f);
    const Vec2 start = butterfly->getPosition();
    float minX = start.x, maxX = start.x, minY = start.y, maxY = start.y;
    const int legFrames = static_cast<int>(std::ceil(640.f / stride)) + 1;
    // Two full legs show both ends of the patrol, and 17 more steps leave the butterfly in the
    // middle of a leg for the save that follows.
    for (int i = 0; i < legFrames * 2 + 17; ++i) {
        step(butterfly);
        minX = std::min(minX, butterfly->getPositionX());
        maxX = std::max(maxX, butterfly->getPositionX());
        minY = std::min(minY, butterfly->getPositionY());
        maxY = std::max(maxY, butterfly->getPositionY());
    }
    // It went left first, 640 points and one more step, then came back.
    // It goes left first; each leg ends on the step that reaches 640 (and
    // 64), and the turning step already heads back.
    EXPECT_GE(start.x - minX, 640.f);
    EXPECT_LE(start.x - minX, 640.f + stride + 0.01f);
    EXPECT_GE(maxX - minX, 640.f);
    // Both ends may overshoot by up to a stride, so the full width gets twice the allowance of a
    // single end.
    EXPECT_LE(maxX - minX, 640.f + 2.f * stride + 0.01f);
    EXPECT_FLOAT_EQ(start.y - minY, 64.f);
    // It dips 64 points below the start and spans 66 in all, so its highest point is 2 points
    // above the start.
    EXPECT_FLOAT_EQ(maxY - minY, 66.f);

    // Its cell leaves the screen mid-patrol: the map keeps a record at the
    // cell's centre, the butterfly writes its own place over it.
    const Vec2 where = butterfly->getPosition();
    // The direction is left empty to show that serializedInstanceData fills it in, along with the
    // position.
    TILE_MAP_DATA record = recordOf(GAME_OBJECT_TYPE_2_POISON_BUTTERFLY, "");
    butterfly->serializedInstanceData(record);
    EXPECT_EQ(record.type, GAME_OBJECT_TYPE_2_POISON_BUTTERFLY);
    EXPECT_EQ(record.moveDirection, "Left");
    EXPECT_EQ(record.position, where);
    butterfly->saveInstaneState();
    EXPECT_EQ(butterfly->getParent(), nullptr);

    // build would make a fresh record at the fixed cell, so the saved one is passed to create
    // directly and the result is retained by hand.
    auto* rebuilt = dynamic_cast<PoisonButterfly*>(BaseEnemy::create(record));
    ASSERT_NE(rebuilt, nullptr);
    rebuilt->retain();
    holds.push_back(rebuilt);
    EXPECT_EQ(rebuilt->getPosition(), where);
    // The limits come back whole: the rebuilt butterfly starts a full patrol from where it was
    // saved instead of finishing the interrupted leg.
    EXPECT_EQ(rebuilt->getMaxDistance(), 640.f);
    EXPECT_EQ(rebuilt->getMaxHeigh(), 64.f);
    // From there it patrols the same rectangle size again.
    float rMinX = where.x, rMaxX = where.x;
    for (int i = 0; i < legFrames * 2 + 1; ++i) {
        step(rebuilt);
        rMinX = std::min(rMinX, rebuilt->getPositionX());
        rMaxX = std::max(rMaxX, rebuilt->getPositionX());
    }
    EXPECT_GE(rMaxX - rMinX, 640.f);
    EXPECT_LE(rMaxX - rMinX, 640.f + 2.f * stride + 0.01f);
}

// ---------------------------------------------------------------- the monkey's turns

TEST_F(RegularEnemiesTest, MonkeyRefacesTheHeroShifting32PointsOnEachTurn)
{
    RedFaceMonkey* monkey = build<RedFaceMonkey>(GAME_OBJECT_TYPE_2_RED_FACE_MONKEY, "Left");
    ASSERT_NE(monkey, nullptr);
    const float x = monkey->getPositionX();
    const float scale = monkey->getScaleX();
    monkey->setAniamte(MOVE_DIRECTION_LEFT);
    EXPECT_EQ(monkey->getPositionX(), x);
    // Facing left, it turns right: mirrored, and moved left past its trunk.
    monkey->setAniamte(MOVE_DIRECTION_RIGHT);
    EXPECT_EQ(monkey->getCurrentDirection(), MOVE_DIRECTION_RIGHT);
    EXPECT_FLOAT_EQ(monkey->getScaleX(), -scale);
    EXPECT_FLOAT_EQ(monkey->getPositionX(), x - 32.f);
    // Asking for the direction it already faces must not shift it again, or repeated calls would
    // walk the monkey away from its trunk.
    monkey->setAniamte(MOVE_DIRECTION_RIGHT);
    EXPECT_FLOAT_EQ(monkey->getPositionX(), x - 32.f);
    monkey->setAniamte(MOVE_DIRECTION_LEFT);
    EXPECT_FLOAT_EQ(monkey->getScaleX(), scale);
    // Turning back shifts 32 points the other way, so a pair of turns cancels out and no drift
    // builds up.
    EXPECT_FLOAT_EQ(monkey->getPositionX(), x);
    // It is saved into the cell it started from, wherever it climbed.
    step(monkey, 40);
    EXPECT_EQ(monkey->getSavePosition(), recordOf(GAME_OBJECT_TYPE_2_RED_FACE_MONKEY, "").position);
}

TEST_F(RegularEnemiesTest, MonkeyClimbsTurnsAtTheBottomAndThrowsAfterItsFirstDelay)
{
    auto* receiver = new Receiver();
    holds.push_back(receiver);
    RedFaceMonkey* monkey = build<RedFaceMonkey>(GAME_OBJECT_TYPE_2_RED_FACE_MONKEY, "Left");
    ASSERT_NE(monkey, nullptr);
    // Sets a known climbing direction, so the signs checked below do not depend on how the monkey
    // starts.
    monkey->setJumpDirection(JUMP_DIRECTION_DOWN);
    EXPECT_FLOAT_EQ(monkey->move().y, -monkey->getSpeed());
    // Reaching the bottom turns the climb upwards: the same speed with the opposite sign, and
    // still no sideways movement.
    EXPECT_TRUE(monkey->resetVerticalVelocity());
    EXPECT_FLOAT_EQ(monkey->move().y, monkey->getSpeed());
    EXPECT_EQ(monkey->move().x, 0.f);
    // Blocked sideways it climbs the other way and skips the landing checks.
    EXPECT_FALSE(monkey->revertDirection());
    EXPECT_EQ(monkey->getJumpDirection(), JUMP_DIRECTION_DOWN);

    // The first throw waits two seconds, 120 frames. After 119 updates it is still not allowed;
    // three more cover the float rounding.
    for (int i = 0; i < 119; ++i) monkey->update(1.f / 60.f);
    EXPECT_FALSE(monkey->getCanAttack());
    for (int i = 0; i < 3; ++i) monkey->update(1.f / 60.f);
    EXPECT_TRUE(monkey->getCanAttack());
    // Set before the throw, because the banana is expected to carry the flag when it reaches the
    // receiver.
    monkey->setIsHorizalBullet(true);
    monkey->Attack(receiver, callfuncN_selector(Receiver::take));
    // Two frames are enough for the banana to arrive, with no half-second wait like the quill's.
    frames(2);
    ASSERT_EQ(receiver->received.size(), 1u);
    auto* banana = dynamic_cast<GameObject*>(receiver->received.front());
    ASSERT_NE(banana, nullptr);
    EXPECT_EQ(banana->getObjectType(), GAME_OBJECT_TYPE_2_BANANA);
    EXPECT_TRUE(banana->getIsHorizalBullet());
    EXPECT_EQ(animationOf(monkey), "attack");
}

// ---------------------------------------------------------------- the fish's chase

TEST_F(RegularEnemiesTest, FishTurnsToChaseOnlyAfterSwimming160Points)
{
    // Both passes share the engine and the first fish stays in the scene, so its rush must end in
    // silence before the second pass can check that nothing plays.
    for (bool soundOn : {true, false}) {
        SCOPED_TRACE(soundOn ? "sound on" : "sound off");
        ConfigInfo::getInstance()->setTurnOnSound(soundOn);
        TeethFish* fish = build<TeethFish>(GAME_OBJECT_TYPE_2_TEETH_FISH, "Left");
        ASSERT_NE(fish, nullptr);
        EXPECT_TRUE(fish->getCanAttack());
        // At speed 1 a step covers one point, so the step count equals the distance swum.
        fish->setSpeed(1.f);
        const float y = fish->getPositionY();
        // Returns true, unlike the monkey's, and also starts the rush and blocks the next turn
        // until the fish has swum far enough.
        EXPECT_TRUE(fish->revertDirection());
        EXPECT_EQ(fish->getCurrentDirection(), MOVE_DIRECTION_RIGHT);
        EXPECT_FALSE(fish->getCanAttack());
        EXPECT_TRUE(fish->getChasing());
        // The rush looks the same with the sound off; only the sound depends on it.
        EXPECT_EQ(animationOf(fish), "attack");
        EXPECT_EQ(soundPlaying(TeethFish::CHASE_SOUND), soundOn);

        step(fish, 160);
        EXPECT_FLOAT_EQ(fish->getDistance(), 160.f);
        EXPECT_FALSE(fish->getCanAttack());
        // The distance has to exceed 160, not just reach it, so the 161st step is the one that
        // allows a new turn.
        step(fish);
        EXPECT_TRUE(fish->getCanAttack());
        EXPECT_EQ(fish->getPositionY(), y);

        // The rush lasts a second.
        for (int i = 0; i < 60; ++i) fish->update(1.f / 60.f);
        EXPECT_TRUE(fish->getChasing());
        // The steps above did not advance the rush timer, which runs in update. After 60 updates
        // it is still on, and two more take it past the second despite rounding.
        fish->update(1.f / 60.f);
        fish->update(1.f / 60.f);
        EXPECT_FALSE(fish->getChasing());
        EXPECT_EQ(animationOf(fish), "swim");
        EXPECT_FALSE(soundPlaying(TeethFish::CHASE_SOUND));
        EXPECT_EQ(fish->getChaseSoundId(), 0u);
    }
}

TEST_F(RegularEnemiesTest, FishBitesOnceAtATimeAndSwimsOnASecondLater)
{
    ConfigInfo::getInstance()->setTurnOnSound(true);
    TeethFish* fish = build<TeethFish>(GAME_OBJECT_TYPE_2_TEETH_FISH);
    ASSERT_NE(fish, nullptr);
    fish->runAnimateAttack();
    EXPECT_TRUE(fish->getAttacking());
    EXPECT_EQ(animationOf(fish), "attack");
    const std::size_t sounds = AudioEngine::getInstance()->getPlayingEffects().size();
    // A bite during a bite is ignored, so no second sound joins the first.
    fish->runAnimateAttack();
    EXPECT_EQ(AudioEngine::getInstance()->getPlayingEffects().size(), sounds);
    // Just over a second at 60 frames a second. The end of the bite comes through the engine loop;
    // update is not called by the test.
    frames(62);
    EXPECT_FALSE(fish->getAttacking());
    EXPECT_EQ(animationOf(fish), "swim");
}

// ---------------------------------------------------------------- the flower's bite

TEST_F(RegularEnemiesTest, FlowerBitesOnlyWhenItsCooldownAllows)
{
    ConfigInfo::getInstance()->setTurnOnSound(true);
    CanivorousFlower* flower = build<CanivorousFlower>(GAME_OBJECT_TYPE_2_CANIVOROUS_FLOWER, "");
    ASSERT_NE(flower, nullptr);
    const int reload = flower->getReload();
    ASSERT_EQ(reload, static_cast<int>(std::lround(flower->getGap() * 60.f)));
    ASSERT_GT(reload, 1);
    // Without permission the call changes nothing: no animation, no sound, and the cooldown still
    // finishes after reload updates.
    flower->runAnimateAttack();
    EXPECT_EQ(animationOf(flower), "idle");
    EXPECT_FALSE(soundPlaying(CanivorousFlower::BITE_SOUND));
    for (int i = 0; i < reload; ++i) flower->update(1.f / 60.f);
    ASSERT_TRUE(flower->getCanAttack());
    flower->runAnimateAttack();
    EXPECT_EQ(animationOf(flower), "attack");
    EXPECT_TRUE(soundPlaying(CanivorousFlower::BITE_SOUND));
    EXPECT_FALSE(flower->getCanAttack());
    // Just over half a second of engine frames brings the flower back to idle, long enough for the
    // bite to play out.
    frames(31);
    EXPECT_EQ(animationOf(flower), "idle");
    // The 31 engine frames did not shorten the cooldown: it still takes the full reload count of
    // updates after the bite.
    for (int i = 0; i < reload - 1; ++i) flower->update(1.f / 60.f);
    EXPECT_FALSE(flower->getCanAttack());
    flower->update(1.f / 60.f);
    EXPECT_TRUE(flower->getCanAttack());
}

} // namespace
