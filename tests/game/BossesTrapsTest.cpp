// Bosses and traps on small made-up maps, stepped frame by frame with the
// director running so that skeletons and timers advance: the boss's charge,
// stomps and ice creams against it, its death, drop and the finish of a boss
// level, a boss rebuilt after leaving view, a later boss jumping at a marker;
// the chest's prize and hop, the web's taps and hurts, sliding spikes in
// step; and the hero's timed states (web, shock, immortality, star).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "LevelTestSupport.h"
#include "engine/core/Random.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/TrackEntry.h"
#include "engine/ui/ProgressTimer.h"
#include "game/EnemyConfigInfo.h"
#include "game/GameObject.h"
#include "game/SimpleMap.h"
#include "objects/bonus/BaseBonus.h"
#include "objects/enemies/BaseEnemy.h"
#include "objects/enemies/BoxTrap.h"
#include "objects/enemies/BrakkLaoDaiBoss.h"
#include "objects/enemies/LongXayDa.h"
#include "objects/enemies/SkeletonPool.h"
#include "objects/enemies/SpineTrap.h"
#include "objects/enemies/SpineTrap1.h"
#include "objects/enemies/Web.h"
#include "objects/player/Player.h"
#include "objects/terrain/BaseTerrain.h"

using namespace level_test;
using stage::Vec2;

namespace {

// The tests turn seconds into frames with this: a gap of 2.0 seconds comes to about 120 frames,
// half a second to about 30.
constexpr float kFrameSeconds = SimpleMap::WORLD_STEP_SECONDS;

// The tuning these tests are written against: a boss that attacks from far
// off, a web of four taps that hurts every half second.
const char* const kEnemyJson = R"([
 {"type": "LongXayDa", "speed": 1.0, "damage": 2, "gap": 2.0, "freeze": 5, "attack_range": 20,
  "max_acceleration": 1.0, "min_acceleration": 1.0, "hp": 3, "coin_drop": 20, "icecream_drop": 5,
  "gem_drop": 2, "gem_drop_rate": -1.0},
 {"type": "BrakkLaoDaiBoss", "speed": 1.0, "damage": 1, "gap": 2.0, "freeze": 5, "attack_range": 0,
  "max_acceleration": 1.0, "min_acceleration": 1.0, "hp": 4, "coin_drop": 25, "icecream_drop": 5,
  "gem_drop": 2, "gem_drop_rate": 1.0},
 {"type": "Web", "speed": 0.0, "damage": 1, "gap": 0.5, "freeze": 4},
 {"type": "SpineTrap", "speed": 0.0, "damage": 1, "gap": 1.0, "freeze": 0},
 {"type": "SpineTrap1", "speed": 0.0, "damage": 1, "gap": 1.0, "freeze": 0},
 {"type": "BoxTrap", "speed": 0.0, "damage": 0, "gap": 1.0, "freeze": 0}
])";

// A block without art that the tests can bump (a force while set) and that
// answers as a jump marker when asked to.
class StandInBlock : public StandInObject<StandInBlock, BaseTerrain> {
public:
    bool isPortal() override
    {
        return StandInObject::isPortal() || getObjectType() == GAME_OBJECT_TYPE_2_ROCK_TO_JUMP;
    }
    // The marker's faces stop a later boss only.
    bool blocksAtLeftFace(GameObject* object) override { return isBoss(object); }
    bool blocksAtRightFace(GameObject* object) override { return isBoss(object); }
    // The force lasts until it is set again, so a single bump is one frame at 1 and then a reset
    // to 0.
    void setForce(float force) { _force = force; }

private:
    static bool isBoss(GameObject* object)
    {
        // Relies on the bosses' types standing next to each other in the enum. A dead boss no
        // longer counts, so the marker's faces let it through.
        return object && !object->getIsDeath() && object->getObjectType() >= GAME_OBJECT_TYPE_2_BRAKK_LAO_DAI_BOSS &&
               object->getObjectType() <= GAME_OBJECT_TYPE_2_ZUV_SIEU_NHAN_BOSS;
    }
};

// Keeps an engine object alive while the test reads it across frames.
template <typename T>
class Held {
public:
    explicit Held(T* object = nullptr) { reset(object); }
    ~Held() { reset(nullptr); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    void reset(T* object)
    {
        if (object) object->retain();
        if (_object) _object->release();
        _object = object;
    }
    T* get() const { return _object; }
    T* operator->() const { return _object; }
    explicit operator bool() const { return _object != nullptr; }

private:
    T* _object = nullptr;
};

// Counts what a collision member receives.
class Receiver : public stage::Ref {
public:
    // Called through callfuncN_selector, which passes a plain Node; the cast is unchecked, so the
    // sender has to pass game objects. Each is retained, as the test reads it after the call, and
    // released with the receiver.
    void take(stage::Node* node)
    {
        node->retain();
        received.push_back(static_cast<GameObject*>(node));
    }
    ~Receiver() override
    {
        for (GameObject* object : received) object->release();
    }
    std::vector<GameObject*> received;
};

int bossSoundsPlaying()
{
    int playing = 0;
    for (const auto& effect : stage::AudioEngine::getInstance()->getPlayingEffects()) {
        // Sounds are told by the boss's name in their path. The tests accept at most one at any
        // moment, so two cries over each other would fail them.
        if (effect.path.find("LongXayDa") != std::string::npos) ++playing;
    }
    return playing;
}

class BossTrapTest : public LevelTest {
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        // The test's own enemy.json first, then the packaged skeletons and sounds.
        writeAsset("sync_assets/enemy.json", kEnemyJson);
        // If the packaged sheets cannot be used, SetUp ends here, before the builder, the director
        // and the scene are set.
        if (!usePackagedSheets({"sd", ""}, {"sprites.plist"})) return;
        // The config and the pool are singletons that may still hold what an earlier test loaded;
        // dropping them makes this test read the enemy.json written above.
        EnemyConfigInfo::destroyInstance();
        SkeletonPool::getInstance()->purgePool();
        // Enemies and bonuses are built as the real classes; every other type, terrain included,
        // becomes a StandInBlock. The chest test counts on this when it casts a cell's terrain.
        MapObjectFactory::setBuilderOverride([](TILE_MAP_DATA& record) -> GameObject* {
            if (isEnemyType(record.type)) return BaseEnemy::create(record);
            if (isBonusType(record.type)) return BaseBonus::create(record);
            return StandInBlock::create(record);
        });
        director = stage::Director::getInstance();
        scene.reset(stage::Scene::create());
        director->runWithScene(scene.get());
        director->mainLoop();
    }

    void TearDown() override
    {
        // The map is let go before the scene, and the singletons are dropped again so that the
        // tuning of these tests does not reach the next ones.
        map.reset(nullptr);
        scene.reset(nullptr);
        EnemyConfigInfo::destroyInstance();
        SkeletonPool::getInstance()->purgePool();
        stage::AudioEngine::getInstance()->stopAllEffects();
        stage::AudioEngine::getInstance()->stopBackgroundMusic();
        stage::SpriteFrameCache::getInstance()->removeSpriteFrames();
        LevelTest::TearDown();
    }

    // A map drawn from rows of characters (top row first, 'S' the hero's
    // start), added to the running scene, loaded and with full hearts.
    SimpleMap* level(const std::vector<std::string>& terrain, int levelNumber = 1)
    {
        LevelScore* score = LevelScore::getInstance();
        score->setCurrentLevel(levelNumber);
        // Worlds count from 1: level 1 gives 0 / LEVELS_PER_WORLD + 1 = 1. Both numbers are set
        // before the load, so the map is loaded as that level.
        score->setCurrentWorld((levelNumber - 1) / LevelScore::LEVELS_PER_WORLD + 1);
        const int rows = static_cast<int>(terrain.size());
        const int columns = static_cast<int>(terrain.front().size());
        std::vector<std::string> blocks = terrain;
        // Takes 'S' and '!' out of the terrain rows and puts them in the Player layer, the finish
        // mark '!' under the letter 'C'. It works on a copy, so the caller's rows stay as they
        // were.
        const std::vector<std::string> start = liftOut(blocks, {{'S', 'S'}, {'!', 'C'}});
        writeMap(mapPath("level.tmx"), columns, rows, {{"Terrain", blocks}, {"Player", start}});
        return loadLevel(mapPath("level.tmx"), [this](SimpleMap* built) {
            map.reset(built);
            scene->addChild(built);
        });
    }

    // Builds the record's object in its cell as the streaming window does.
    template <typename Kind>
    Kind* place(GAME_OBJECT_TYPE_2 type, int row, int column, const std::string& direction = "Left", int value = 0)
    {
        TILE_MAP_DATA record;
        record.type = type;
        record.row = row;
        record.column = column;
        record.position = map->getLocalPositionForCoordinate(row, column);
        record.moveDirection = direction;
        record.intValue = value;
        CELL* cell = map->getCell(row, column);
        if (!cell) return nullptr;
        // The record goes into the cell and not straight to a factory, since the map builds from
        // it now and again when the cell comes back into view.
        cell->records.push_back(record);
        map->prepareGameObjectOnMap(cell);
        for (const std::vector<GameObject*>* list : {&map->getEnemies(), &map->getTraps(), &map->getMovingTraps()}) {
            for (GameObject* object : *list) {
                // Looked up by the cell it started in, because an enemy may have moved since. A
                // match of another class than Kind comes out of the cast as null.
                if (object->getObjectType() == type && object->getInitCoordinate().column == column &&
                    object->getInitCoordinate().row == row)
                    return dynamic_cast<Kind*>(object);
            }
        }
        return nullptr;
    }

    // One frame of play with no button held (or the hero running), then the
    // engine's frame (actions, timers, skeletons).
    void frame(bool runRight = false)
    {
        if (runRight) {
            map->run(MOVE_DIRECTION_RIGHT);
        } else {
            map->idle(MOVE_DIRECTION_RIGHT);
        }
        director->mainLoop();
    }

    // Frames until `done` (checked after each) or `limit`; the frame count,
    // or -1.
    int framesUntil(const std::function<bool()>& done, int limit, const std::function<void()>& each = nullptr)
    {
        // A frame is played before the first check, so the result is at least 1 even if the
        // condition already held. each runs before done and so sees the last frame too. With a
        // condition that is never true this simply plays limit frames and gives -1.
        for (int i = 1; i <= limit; ++i) {
            frame();
            if (each) each();
            if (done()) return i;
        }
        return -1;
    }

    Player* hero() const { return map->getPlayer(); }

    // The boss's part of the level state file.
    rapidjson::Document bossState() const
    {
        rapidjson::Document level;
        level.Parse(map->getLevelStateJson().c_str());
        rapidjson::Document boss;
        // A deep copy into the returned document's own allocator; the values in level are freed
        // when this method returns. With no boss on the map the copy is null, which some tests
        // check.
        boss.CopyFrom(level["boss"], boss.GetAllocator());
        return boss;
    }

    // An ice cream thrown from right beside the boss: frames until it is
    // gone.
    void throwIceCreamAt(LongXayDa* boss)
    {
        LevelScore::getInstance()->setNumberKem(std::max(LevelScore::getInstance()->getNumberKem(), 1));
        const size_t before = map->getProjectiles().size();
        map->shoot(MOVE_DIRECTION_RIGHT);
        ASSERT_EQ(map->getProjectiles().size(), before + 1);
        // The new shot is the last in the list. It is moved to 40 points left of the boss and 30
        // above its position, so it hits soon wherever the hero stands. A failed ASSERT leaves
        // only this helper, not the test that called it.
        GameObject* shot = map->getProjectiles().back();
        shot->setPosition(Vec2(boss->getPositionX() - 40.f, boss->getPositionY() + 30.f));
        ASSERT_GE(framesUntil([&] { return map->getProjectiles().size() == before; }, 30), 1);
    }

    stage::Director* director = nullptr;
    Held<stage::Scene> scene;
    Held<SimpleMap> map;
};

// 40 columns by 12 rows: three rows of ground (the attack test wants a boss
// whose cell is well inside the screen), walls at both ends, the hero on
// column 10 of row 3.
std::vector<std::string> arena(int columns = 40)
{
    // The strings run from the top, the map's rows from the bottom: with 12 strings, strings 9 to
    // 11 are ground and map rows 2 to 0, and string 8 with the 'S' is map row 3.
    std::vector<std::string> rows(12, "#" + std::string(static_cast<std::size_t>(columns - 2), '.') + "#");
    for (int y = 9; y < 12; ++y) rows[static_cast<std::size_t>(y)] = std::string(static_cast<std::size_t>(columns), '#');
    rows[8][10] = 'S';
    return rows;
}

// The row of the arena's characters for map row `row`.
std::string& arenaRow(std::vector<std::string>& rows, int row)
{
    // Row 3 of the 12 is string 12 - 1 - 3 = 8. The reference lets a test edit the map in place,
    // and row must be below the number of rows.
    return rows[rows.size() - 1 - static_cast<std::size_t>(row)];
}

} // namespace

// ---------------------------------------------------------------- bosses

struct ChargeCase {
    const char* name;
    // The distance when the boss is built; it walks before it charges, so the test measures the
    // charge's own start.
    int columnsRightOfHero;
};

class BossCharge : public BossTrapTest, public testing::WithParamInterface<ChargeCase> {};

TEST_P(BossCharge, RunsSixtyFourPointsPastWhereTheHeroStood)
{
    ASSERT_NE(level(arena()), nullptr);
    Held<LongXayDa> boss(place<LongXayDa>(GAME_OBJECT_TYPE_2_LONG_XAY_DA, 3, 10 + GetParam().columnsRightOfHero));
    ASSERT_TRUE(boss);
    EXPECT_EQ(boss->getPlayer(), hero());
    EXPECT_EQ(std::string(bossState()["state"].GetString()), "walk_in");

    // Walk-in, angry pause, then the charge as soon as it looks at the hero.
    float heroX = 0.f;
    float startX = 0.f;
    std::vector<std::string> states;
    // Adds a state only when it differs from the last, so the list shows the order of the states
    // and not their length.
    auto note = [&] {
        const std::string s = boss->getStateName();
        if (states.empty() || states.back() != s) states.push_back(s);
    };
    ASSERT_GT(framesUntil([&] { return boss->getIsBusy(); }, 400, note), 0);
    // Both positions are read on the frame the charge begins, because its length is fixed then:
    // with the two 100 points apart it is 164.
    heroX = hero()->getPositionX();
    startX = boss->getPositionX();
    EXPECT_EQ(states, (std::vector<std::string>{"walk_in", "angry", "walking", "charging"}));
    EXPECT_FLOAT_EQ(boss->getMaxDistanceAttack(), std::fabs(heroX - startX) + 64.f);

    // The hero steps away: the charge still ends where it was aimed.
    hero()->setPositionX(heroX + 20.f);
    ASSERT_GT(framesUntil([&] { return !boss->getIsBusy(); }, 600, [&] { EXPECT_LE(bossSoundsPlaying(), 1); }), 0);
    // The charge ends on the first step that reaches its length, so it may run over by less than
    // one step; 1e-3 covers float rounding.
    const float step = boss->getSpeed() * (1.f + boss->getAcceleration());
    const float run = startX - boss->getPositionX();
    EXPECT_GE(run, std::fabs(heroX - startX) + 64.f);
    EXPECT_LT(run, std::fabs(heroX - startX) + 64.f + step + 1e-3f);
    EXPECT_EQ(std::string(bossState()["state"].GetString()), "exhausted");
    EXPECT_TRUE(boss->getIsVulnerable());
    // Resting, it stands still for its gap, then walks on, no longer
    // vulnerable.
    const float restX = boss->getPositionX();
    const int rest = framesUntil([&] { return !boss->getIsResting(); }, 400);
    EXPECT_NEAR(rest, 120, 2);
    EXPECT_FLOAT_EQ(boss->getPositionX(), restX);
    EXPECT_FALSE(boss->getIsVulnerable());
}

INSTANTIATE_TEST_SUITE_P(Distances, BossCharge,
                         testing::Values(ChargeCase{"FiveColumns", 5}, ChargeCase{"SixColumns", 6},
                                         ChargeCase{"SevenColumns", 7}),
                         [](const testing::TestParamInfo<ChargeCase>& p) { return std::string(p.param.name); });

struct StompCase {
    const char* name;
    bool charging;
};

class BossStomp : public BossTrapTest, public testing::WithParamInterface<StompCase> {};

TEST_P(BossStomp, OnlyBouncesTheHeroWhileTheBossIsNotExhausted)
{
    ASSERT_NE(level(arena()), nullptr);
    Held<LongXayDa> boss(place<LongXayDa>(GAME_OBJECT_TYPE_2_LONG_XAY_DA, 3, 16));
    ASSERT_TRUE(boss);
    ASSERT_GT(framesUntil([&] { return !boss->getIsWalkingIn(); }, 400), 0);
    if (GetParam().charging) {
        ASSERT_GT(framesUntil([&] { return boss->getIsBusy(); }, 60), 0);
    } else {
        // Walking: it may not attack yet.
        boss->setCanAttack(false);
        // Together with the line above this keeps the boss from starting a charge during the 20
        // frames the stomp may take.
        boss->setInterAttack(100.f);
    }
    // The hero drops onto the boss's head from just above it.
    const float top = boss->getPositionY() + boss->getBoundingBox().size.height;
    // The boss's position is at its feet, so adding the height of its box gives the top of the
    // head; two points above it the hero lands within a few frames.
    hero()->setPosition(Vec2(boss->getPositionX(), top + 2.f));
    const int hearts = LevelScore::getInstance()->getHeathPoint();
    const int bounced = framesUntil([&] { return hero()->getVerticalVelocity() > 0.f; }, 20);
    ASSERT_GT(bounced, 0);
    EXPECT_EQ(boss->getHitPoints(), 3);
    EXPECT_FALSE(boss->getIsDeath());
    EXPECT_EQ(LevelScore::getInstance()->getHeathPoint(), hearts);
    // What a stomp does leave is the boss's not-hurt time, while its charge, if it was in one,
    // goes on.
    EXPECT_GT(boss->getNotHurt(), 0.25f);
    EXPECT_EQ(boss->getIsBusy(), GetParam().charging);
}

INSTANTIATE_TEST_SUITE_P(Moments, BossStomp,
                         testing::Values(StompCase{"Walking", false}, StompCase{"Charging", true}),
                         [](const testing::TestParamInfo<StompCase>& p) { return std::string(p.param.name); });

TEST_F(BossTrapTest, IceCreamsHurtTheBossOnlyWhileExhaustedAndTheLastOneKillsItWithItsDrop)
{
    ASSERT_NE(level(arena(), 10), nullptr);
    LevelScore* score = LevelScore::getInstance();
    Held<LongXayDa> boss(place<LongXayDa>(GAME_OBJECT_TYPE_2_LONG_XAY_DA, 3, 16));
    ASSERT_TRUE(boss);
    // The boss must not charge on its own, since the test calls exhausted() itself to open each
    // rest.
    boss->setCanAttack(false);
    boss->setInterAttack(1000.f);
    ASSERT_GT(framesUntil([&] { return !boss->getIsWalkingIn(); }, 400), 0);
    ASSERT_NE(boss->getHealthBar(), nullptr);
    EXPECT_FLOAT_EQ(boss->getHealthBar()->getPercentage(), 100.f);

    throwIceCreamAt(boss.get());
    EXPECT_EQ(boss->getHitPoints(), 3) << "walking";
    // Each round is one rest with two throws: the first takes a point, from 3 to 2 and then to 1,
    // and sets the bar to 66.7 and then 33.3 percent; the second changes nothing.
    for (int expected : {2, 1}) {
        boss->exhausted();
        throwIceCreamAt(boss.get());
        EXPECT_EQ(boss->getHitPoints(), expected);
        EXPECT_NEAR(boss->getHealthBar()->getPercentage(), expected * 100.f / 3.f, 1e-3f);
        EXPECT_EQ(std::string(bossState()["state"].GetString()), "stunned");
        EXPECT_TRUE(boss->getIsFlickering());
        // One hit per rest.
        throwIceCreamAt(boss.get());
        EXPECT_EQ(boss->getHitPoints(), expected);
        EXPECT_LE(bossSoundsPlaying(), 1);
        // Waits for both, so the next round's hit is not refused as part of this one, and so that
        // the check after it sees the skeleton once the flicker has ended.
        framesUntil([&] { return !boss->getIsResting() && !boss->getIsFlickering(); }, 400);
        EXPECT_TRUE(boss->getSkeleton()->isVisible());
    }

    const int coins = score->getNumberCoin();
    const int gems = score->getNumberGem();
    // The gem drop is a draw of the run's generator: seed it and work out the
    // draw the death will make, so the case holds whatever ran before it.
    const EnemyConfigInfo* enemies = EnemyConfigInfo::getInstance();
    const float rate = enemies->getGemDropRate(GAME_OBJECT_TYPE_2_LONG_XAY_DA);
    const int gemDrop = enemies->getGemDrop(GAME_OBJECT_TYPE_2_LONG_XAY_DA);
    std::srand(7);
    // The rate is -1.0 in the test's enemy.json, so the limit is -100 and any draw from 0 to 99
    // passes: both gems drop.
    const bool dropsGems = static_cast<float>(std::rand() % 100) > rate * 100.f;
    // Seeded again because the draw above used up the first number of the sequence.
    std::srand(7);
    boss->exhausted();
    throwIceCreamAt(boss.get());
    // Read after the killing throw, so the later check shows that the stock does not change
    // between the hit and the opening of the finish.
    const int kem = score->getNumberKem();
    EXPECT_EQ(boss->getHitPoints(), 0);
    EXPECT_TRUE(boss->getIsDeath());
    EXPECT_EQ(std::string(bossState()["state"].GetString()), "dying");
    EXPECT_EQ(boss->getSkeleton()->getCurrent(0)->getAnimationName(), "slow_motion_death");
    EXPECT_GT(boss->getDyingTime(), 1.f);
    // The drop goes straight to the wallet.
    EXPECT_EQ(score->getNumberCoin(), coins + 20);
    EXPECT_EQ(score->getNumberGem(), gems + (dropsGems ? gemDrop : 0));
    EXPECT_EQ(score->getKills(GAME_OBJECT_TYPE_2_LONG_XAY_DA), 1);
    EXPECT_FALSE(map->getBossDied());
    // The finish opens a second after the killing hit; the boss leaves after
    // its death animation and a fade.
    const int opened = framesUntil([&] { return map->getBossDied(); }, 120);
    EXPECT_NEAR(opened, 60, 2);
    EXPECT_EQ(score->getNumberKem(), kem);
    const int gone = framesUntil([&] { return boss->getParent() == nullptr; }, 400);
    // gone is counted from the opening, so the two add up to the time since the killing hit: the
    // death animation and then one second more.
    EXPECT_NEAR(static_cast<float>(opened + gone) * kFrameSeconds, boss->getDyingTime() + 1.f, 0.1f);
    EXPECT_TRUE(bossState().IsNull());
}

TEST_F(BossTrapTest, FinishOfABossLevelStaysClosedUntilTheBossDies)
{
    std::vector<std::string> rows = arena();
    arenaRow(rows, 3)[10] = '!';
    // The '!' has just replaced the 'S' that arena() put at column 10, so the hero needs a new
    // start.
    arenaRow(rows, 3)[6] = 'S';
    ASSERT_NE(level(rows, 10), nullptr);
    Held<LongXayDa> boss(place<LongXayDa>(GAME_OBJECT_TYPE_2_LONG_XAY_DA, 3, 17));
    ASSERT_TRUE(boss);
    boss->setCanAttack(false);
    boss->setInterAttack(1000.f);
    ASSERT_NE(map->getFinishObject(), nullptr);
    EXPECT_FALSE(map->getFinishObject()->isVisible());
    // The hero stands on the finish: nothing ends.
    hero()->setPosition(Vec2(map->getFinishRect().getMidX(), map->getFinishRect().getMinY()));
    framesUntil([] { return false; }, 10);
    // Without this overlap the empty result below would prove nothing.
    ASSERT_TRUE(hero()->getBoundingBox().intersectsRect(map->getFinishRect()));
    framesUntil([&] { return !boss->getIsWalkingIn(); }, 400);
    EXPECT_EQ(map->getLevelEnded(), "");

    // Three hit points, three rests with one hit each. After the last hit there is no rest to wait
    // for.
    for (int i = 0; i < 3; ++i) {
        boss->exhausted();
        throwIceCreamAt(boss.get());
        if (!boss->getIsDeath()) framesUntil([&] { return !boss->getIsResting(); }, 400);
    }
    ASSERT_TRUE(boss->getIsDeath());
    EXPECT_EQ(map->getLevelEnded(), "");
    const int finished = framesUntil([&] { return !map->getLevelEnded().empty(); }, 120);
    // The same second as between the killing hit and the opening of the finish; the hero already
    // stands there, so the level ends as soon as it opens.
    EXPECT_NEAR(finished, 60, 2);
    EXPECT_EQ(map->getLevelEnded(), "finished");
    EXPECT_TRUE(map->getFinishObject() == nullptr || map->getFinishObject()->isVisible());
}

TEST_F(BossTrapTest, BossRebuiltAfterLeavingViewKeepsItsHitPointsAndWalksInAgain)
{
    // 90 columns give the hero room to go so far right that column 16 leaves the streaming window.
    ASSERT_NE(level(arena(90)), nullptr);
    Held<LongXayDa> boss(place<LongXayDa>(GAME_OBJECT_TYPE_2_LONG_XAY_DA, 3, 16));
    ASSERT_TRUE(boss);
    boss->setCanAttack(false);
    boss->setInterAttack(1000.f);
    framesUntil([&] { return !boss->getIsWalkingIn(); }, 400);
    boss->exhausted();
    throwIceCreamAt(boss.get());
    ASSERT_EQ(boss->getHitPoints(), 2);

    // Far right: the boss's cell leaves the window and the boss is saved.
    hero()->setPositionX(80 * CELL_SIZE);
    ASSERT_GT(framesUntil([&] { return boss->getParent() == nullptr; }, 10), 0);
    EXPECT_TRUE(bossState().IsNull());
    // Back: a new boss is built from the record, as hurt as it was.
    hero()->setPositionX(10 * CELL_SIZE);
    ASSERT_GT(framesUntil([&] { return map->findBoss() != nullptr; }, 10), 0);
    Held<LongXayDa> again(map->findBoss());
    // The old boss is still held, so its memory cannot be reused and the two addresses are bound
    // to differ if a new one was built.
    EXPECT_NE(again.get(), boss.get());
    // The hit points outlive the object because they are saved to the record it is built from,
    // while the walk-in starts over.
    EXPECT_EQ(again->getHitPoints(), 2);
    EXPECT_EQ(again->getPlayer(), hero());
    EXPECT_TRUE(again->getIsWalkingIn());
    EXPECT_NEAR(again->getHealthBar()->getPercentage(), 200.f / 3.f, 1e-3f);
    const rapidjson::Document state = bossState();
    ASSERT_TRUE(state.IsObject());
    EXPECT_EQ(state["type"].GetInt(), 32);
    EXPECT_EQ(state["hp"].GetInt(), 2);
    EXPECT_EQ(std::string(state["state"].GetString()), "walk_in");
}

struct JumpCase {
    const char* name;
    bool heroAbove;
};

class BossJump : public BossTrapTest, public testing::WithParamInterface<JumpCase> {};

TEST_P(BossJump, LaterBossJumpsAtAMarkerOnlyWithTheHeroAbove)
{
    std::vector<std::string> rows = arena();
    // A ledge over the hero for the "above" case.
    if (GetParam().heroAbove) arenaRow(rows, 7).replace(8, 5, "#####");
    ASSERT_NE(level(rows), nullptr);
    // Row 7 is the ledge, columns 8 to 12, and its top is at 8 * CELL_SIZE; 16 points are added to
    // put the hero inside column 10.
    if (GetParam().heroAbove) hero()->setPosition(Vec2(10 * CELL_SIZE + 16, 8 * CELL_SIZE));
    framesUntil([] { return false; }, 5);
    // A jump marker on the boss's way, three columns left of it.
    CELL* cell = map->getCell(3, 13);
    ASSERT_NE(cell, nullptr);
    TILE_MAP_DATA record;
    record.type = GAME_OBJECT_TYPE_2_ROCK_TO_JUMP;
    record.row = 3;
    record.column = 13;
    record.position = map->getLocalPositionForCoordinate(3, 13);
    StandInBlock* marker = StandInBlock::create(record);
    map->addChild(marker);
    // The marker is put in the cell by hand and not built by the map from a record, so object,
    // solid flag and type all have to be set here and have to agree.
    cell->terrain = marker;
    cell->solid = true;
    cell->terrainType = GAME_OBJECT_TYPE_2_ROCK_TO_JUMP;

    Held<BrakkLaoDaiBoss> boss(place<BrakkLaoDaiBoss>(GAME_OBJECT_TYPE_2_BRAKK_LAO_DAI_BOSS, 3, 17));
    ASSERT_TRUE(boss);
    const float ground = boss->getPositionY();
    // Read before the first frame: where the boss finds the hero decides whether the marker makes
    // it jump.
    EXPECT_EQ(boss->playerIsAbove(), GetParam().heroAbove);
    float highest = ground;
    bool jumped = false;
    // Runs until the boss is past the marker's column, noting the highest point and whether it
    // ever jumped, since by the end it may have landed.
    framesUntil([&] { return boss->getPositionX() < 12 * CELL_SIZE; }, 600, [&] {
        highest = std::max(highest, boss->getPositionY());
        jumped = jumped || boss->getIsJumping();
    });
    EXPECT_EQ(jumped, GetParam().heroAbove);
    if (GetParam().heroAbove) {
        // 160 points of rise, give or take the last frame's.
        EXPECT_GT(highest - ground, 150.f);
        // It comes down on the hero's ledge.
        framesUntil([&] { return boss->getVerticalVelocity() == 0.f; }, 200);
        EXPECT_FLOAT_EQ(boss->getPositionY(), 8 * CELL_SIZE);
    } else {
        EXPECT_FLOAT_EQ(highest, ground);
    }
    EXPECT_FALSE(boss->getIsJumping());
}

INSTANTIATE_TEST_SUITE_P(Hero, BossJump,
                         testing::Values(JumpCase{"Above", true}, JumpCase{"Level", false}),
                         [](const testing::TestParamInfo<JumpCase>& p) { return std::string(p.param.name); });

TEST_F(BossTrapTest, BossWithoutPooledDataReadsItsOwnSkeletonAndAWorldTwoBossFallsSlowly)
{
    ASSERT_NE(level(arena()), nullptr);
    SkeletonPool::getInstance()->loadDataWithWorldID(1);
    Held<LongXayDa> first(place<LongXayDa>(GAME_OBJECT_TYPE_2_LONG_XAY_DA, 3, 16));
    ASSERT_TRUE(first);
    ASSERT_NE(first->getSkeleton(), nullptr);
    EXPECT_EQ(first->getSkeleton()->getSkeletonData(),
              SkeletonPool::getInstance()->getSkeletonDataWithGameObjectType(GAME_OBJECT_TYPE_2_LONG_XAY_DA));
    // The pool holds world 1's boss only: world 2's reads its files.
    Held<BrakkLaoDaiBoss> second(place<BrakkLaoDaiBoss>(GAME_OBJECT_TYPE_2_BRAKK_LAO_DAI_BOSS, 6, 5));
    ASSERT_TRUE(second);
    ASSERT_NE(second->getSkeleton(), nullptr);
    EXPECT_EQ(second->getSkeleton()->getCurrent(0)->getAnimationName(), "walk");
    EXPECT_EQ(second->getOpacity(), 0);
    // Dropped from three rows up, it gains 0.4 points a frame of fall.
    const float y0 = second->getPositionY();
    frame();
    frame();
    frame();
    // The speed grows before each move, to 0.4, 0.8 and 1.2, which makes 2.4 points in three
    // frames. Another frame anywhere after the boss is placed would break the sum.
    EXPECT_NEAR(y0 - second->getPositionY(), 0.4f + 0.8f + 1.2f, 1e-3f);
}

// ---------------------------------------------------------------- chests

struct PrizeCase {
    const char* name;
    // A number from 0 to 99; the table has the first and last draw of each prize's range. The
    // ranges give coins 28 draws in 100, gems 8, ice creams 11, a life 11, the blast 30 and an
    // enemy 12.
    int draw;
    GAME_OBJECT_TYPE_2 type;
    int amount;
};

class ChestPrizeTable : public testing::TestWithParam<PrizeCase> {};

TEST_P(ChestPrizeTable, DrawGivesThePrizeAndItsAmount)
{
    const PrizeCase& c = GetParam();
    // The 2 is the second draw, which matters only for an enemy and then gives the porcupine.
    const TILE_MAP_DATA record = BoxTrap::prizeRecordFor(c.draw, 2, Vec2(50.f, 60.f));
    EXPECT_EQ(record.type, c.type);
    if (c.type >= GAME_OBJECT_TYPE_2_BUG && c.type <= GAME_OBJECT_TYPE_2_POISON_BUTTERFLY) {
        EXPECT_EQ(record.moveDirection, "Left");
    } else {
        EXPECT_EQ(record.intValue, c.amount);
    }
    EXPECT_TRUE(record.flag);
    EXPECT_EQ(record.treasureType, TREASURE_NONE);
    EXPECT_EQ(record.randomKey, -1);
    EXPECT_EQ(record.seed, -1);
    EXPECT_EQ(record.position, Vec2(50.f, 60.f));
}

INSTANTIATE_TEST_SUITE_P(
    Draws, ChestPrizeTable,
    testing::Values(PrizeCase{"CoinsFrom0", 0, GAME_OBJECT_TYPE_2_COIN, 10}, PrizeCase{"CoinsTo27", 27, GAME_OBJECT_TYPE_2_COIN, 10},
                    PrizeCase{"GemsFrom28", 28, GAME_OBJECT_TYPE_2_GEM, 2}, PrizeCase{"GemsTo35", 35, GAME_OBJECT_TYPE_2_GEM, 2},
                    PrizeCase{"IceCreamsFrom36", 36, GAME_OBJECT_TYPE_2_KEM, 5},
                    PrizeCase{"IceCreamsTo46", 46, GAME_OBJECT_TYPE_2_KEM, 5},
                    PrizeCase{"LifeFrom47", 47, GAME_OBJECT_TYPE_2_LIFE, 1}, PrizeCase{"LifeTo57", 57, GAME_OBJECT_TYPE_2_LIFE, 1},
                    PrizeCase{"BlastFrom58", 58, GAME_OBJECT_TYPE_2_BURN_OBJECT, 2},
                    PrizeCase{"BlastTo87", 87, GAME_OBJECT_TYPE_2_BURN_OBJECT, 2},
                    PrizeCase{"EnemyFrom88", 88, GAME_OBJECT_TYPE_2_SPINE_PORCUPINE, 0},
                    PrizeCase{"EnemyTo99", 99, GAME_OBJECT_TYPE_2_SPINE_PORCUPINE, 0}),
    [](const testing::TestParamInfo<PrizeCase>& p) { return std::string(p.param.name); });

TEST(ChestPrizeEnemies, SecondDrawPicksBugTurtlePorcupineOrButterfly)
{
    EXPECT_EQ(BoxTrap::prizeTypeFor(90, 0), GAME_OBJECT_TYPE_2_BUG);
    EXPECT_EQ(BoxTrap::prizeTypeFor(90, 1), GAME_OBJECT_TYPE_2_SPINE_TURTLE);
    EXPECT_EQ(BoxTrap::prizeTypeFor(90, 2), GAME_OBJECT_TYPE_2_SPINE_PORCUPINE);
    EXPECT_EQ(BoxTrap::prizeTypeFor(90, 3), GAME_OBJECT_TYPE_2_POISON_BUTTERFLY);
}

TEST_F(BossTrapTest, ChestPrizeFollowsTheSeededDrawAndComesOutAfterTheBreak)
{
    ASSERT_NE(level(arena()), nullptr);
    std::vector<int> seen;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        // What the run's generator draws next under this seed.
        stage::seedRandom(seed);
        const int d = std::rand() % 100;
        // Follows the chest's order of draws: a second number is taken only when the first is 88
        // or more. For example 90 and then 1 means a turtle.
        const int e = d >= 88 ? std::rand() % 4 : 0;
        const GAME_OBJECT_TYPE_2 expected = BoxTrap::prizeTypeFor(d, e);

        TILE_MAP_DATA record;
        record.type = GAME_OBJECT_TYPE_2_BOX_TRAP;
        record.row = 3;
        record.column = 14;
        record.position = map->getLocalPositionForCoordinate(3, 14);
        Held<BoxTrap> chest(BoxTrap::create(record));
        ASSERT_TRUE(chest);
        map->addChild(chest.get());
        // New for each seed, so what it received counts for this chest alone and is released at
        // the end of the round.
        Receiver receiver;
        // Back to the same seed, so the chest makes the draws just worked out; nothing between
        // here and the break may draw a number.
        stage::seedRandom(seed);
        chest->runAnimateDeath(&receiver, callfuncN_selector(Receiver::take));
        // Drawn at once, handed over only when the break has played.
        ASSERT_TRUE(chest->getIsDeath());
        EXPECT_TRUE(receiver.received.empty()) << "seed " << seed;
        const std::string breaking = chest->getSkeleton()->getCurrent(0)->getAnimationName();
        // Shows that the prize is already settled here: the blast has a breaking animation of its
        // own.
        EXPECT_EQ(breaking, expected == GAME_OBJECT_TYPE_2_BURN_OBJECT ? "break_dame" : "break");
        director->mainLoop();
        EXPECT_TRUE(receiver.received.empty());
        // Stops at the prize or when the chest has left, so a prize that cannot be built does not
        // use up the 300 frames.
        framesUntil([&] { return !receiver.received.empty() || chest->getParent() == nullptr; }, 300);
        const bool enemy = expected >= GAME_OBJECT_TYPE_2_BUG && expected <= GAME_OBJECT_TYPE_2_POISON_BUTTERFLY;
        if (receiver.received.empty()) {
            // Kinds not built on this map (no art for them) leave nothing.
            EXPECT_TRUE(enemy) << "seed " << seed << " draw " << d;
        } else {
            ASSERT_EQ(receiver.received.size(), 1u);
            EXPECT_EQ(receiver.received.front()->getObjectType(), expected) << "seed " << seed << " draw " << d;
        }
        seen.push_back(static_cast<int>(expected));
        // The broken chest leaves soon after.
        EXPECT_GT(framesUntil([&] { return chest->getParent() == nullptr; }, 20), 0);
    }
    // The seeds cover coins, gems or ice creams, and the blast.
    EXPECT_NE(std::find(seen.begin(), seen.end(), GAME_OBJECT_TYPE_2_COIN), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), GAME_OBJECT_TYPE_2_BURN_OBJECT), seen.end());
}

TEST_F(BossTrapTest, ChestBumpedFromBelowOnlyHopsAndAStompOpensIt)
{
    std::vector<std::string> rows = arena();
    arenaRow(rows, 3)[14] = '#';
    ASSERT_NE(level(rows), nullptr);
    auto* block = dynamic_cast<StandInBlock*>(map->getCell(3, 14)->terrain);
    ASSERT_NE(block, nullptr);
    // A chest that a block released sits on this block.
    TILE_MAP_DATA record;
    record.type = GAME_OBJECT_TYPE_2_BOX_TRAP;
    record.row = 4;
    record.column = 14;
    record.position = map->getLocalPositionForCoordinate(4, 14);
    Held<BoxTrap> chest(BoxTrap::create(record));
    ASSERT_TRUE(chest);
    map->handleProduceGameObject(chest.get());
    // Time for the chest to settle, so that the height read next is the one it comes back to after
    // a hop.
    framesUntil([] { return false; }, 130);
    const float rest = chest->getPositionY();
    EXPECT_FLOAT_EQ(chest->getBoundingBox().getMinY(), 4 * CELL_SIZE);

    // One frame of force is one bump. Left on, it could bump the chest again as it lands, and the
    // end of the hop would be missed.
    block->setForce(1.f);
    frame();
    block->setForce(0.f);
    EXPECT_TRUE(chest->getIsHopping());
    float highest = rest;
    const int landed = framesUntil([&] { return !chest->getIsHopping(); }, 60,
                                   [&] { highest = std::max(highest, chest->getPositionY()); });
    EXPECT_GT(landed, 10);
    EXPECT_GT(highest - rest, 10.f);
    EXPECT_FLOAT_EQ(chest->getPositionY(), rest);
    EXPECT_FALSE(chest->getIsDeath());
    EXPECT_EQ(chest->getPrize(), nullptr);
    EXPECT_EQ(LevelScore::getInstance()->getKills(GAME_OBJECT_TYPE_2_BOX_TRAP), 0);

    // A stomp breaks it.
    hero()->setPosition(Vec2(chest->getPositionX(), chest->getBoundingBox().getMaxY() + 2.f));
    ASSERT_GT(framesUntil([&] { return chest->getIsDeath(); }, 20), 0);
    EXPECT_GT(hero()->getVerticalVelocity(), 0.f);
    EXPECT_EQ(LevelScore::getInstance()->getKills(GAME_OBJECT_TYPE_2_BOX_TRAP), 1);
}

// ---------------------------------------------------------------- webs and spikes

TEST_F(BossTrapTest, WebNeedsItsTapsAndHurtsEveryGapWhileItHolds)
{
    ASSERT_NE(level(arena()), nullptr);
    Held<Web> web(place<Web>(GAME_OBJECT_TYPE_2_WEB, 3, 12));
    ASSERT_TRUE(web);
    // The hero runs right from column 10 into the web at column 12; 120 frames is the limit if it
    // is never caught.
    int run = 0;
    while (!hero()->getIsBindingWed() && run++ < 120) frame(true);
    ASSERT_TRUE(hero()->getIsBindingWed());
    EXPECT_EQ(hero()->getPlayerStatus(), PLAYER_STATUS_BOUND);
    EXPECT_EQ(hero()->getPosition(), web->getPosition());
    // The web's freeze, 4 in the test's enemy.json, serves as the number of taps needed, and its
    // gap of 0.5 as the seconds between two hurts.
    EXPECT_FLOAT_EQ(hero()->getTimeWebBinding(), 4.f);
    EXPECT_FLOAT_EQ(hero()->getTimeWebHur(), 0.5f);
    EXPECT_EQ(web->getSkeleton()->getCurrent(0)->getAnimationName(), "move");

    // A heart every half second while held.
    LevelScore* score = LevelScore::getInstance();
    std::vector<int> lossFrames;
    int hearts = score->getHeathPoint();
    // 100 frames hold at least three losses 30 frames apart. Only the spacing is checked, not the
    // frame of the first loss.
    for (int i = 1; i <= 100; ++i) {
        frame();
        if (score->getHeathPoint() < hearts) lossFrames.push_back(i);
        hearts = score->getHeathPoint();
    }
    ASSERT_GE(lossFrames.size(), 3u);
    for (std::size_t i = 1; i < lossFrames.size(); ++i) EXPECT_NEAR(lossFrames[i] - lossFrames[i - 1], 30, 1);
    EXPECT_TRUE(hero()->getIsBindingWed());

    // Jumps are taps; three are not enough, the fourth frees the hero.
    for (int tap = 1; tap <= 3; ++tap) {
        map->countToUnBindingWed();
        frame();
        EXPECT_TRUE(hero()->getIsBindingWed()) << "tap " << tap;
    }
    // Checked without a frame in between: the fourth tap itself frees the hero, makes it immortal
    // and sets the count of taps back to 0.
    map->countToUnBindingWed();
    EXPECT_FALSE(hero()->getIsBindingWed());
    EXPECT_TRUE(hero()->getIsImmotal());
    EXPECT_EQ(hero()->getPlayerStatus(), PLAYER_STATUS_JUMP);
    EXPECT_EQ(map->getWebTaps(), 0);
    EXPECT_EQ(web->getSkeleton()->getCurrent(0)->getAnimationName(), "idle");
    EXPECT_FALSE(web->getSkeleton()->getCurrent(0)->isLoop());
    // The immortality keeps the web from catching again at once.
    frame();
    EXPECT_FALSE(hero()->getIsBindingWed());
}

TEST_F(BossTrapTest, SlidingSpikesOfAGroupMoveInStepWhenBuiltAtDifferentTimes)
{
    ASSERT_NE(level(arena()), nullptr);
    TILE_MAP_DATA record;
    record.type = GAME_OBJECT_TYPE_2_SPINE_TRAP1;
    record.intValue = 1;
    record.flag = false;
    record.row = 2;
    record.column = 5;
    record.position = map->getLocalPositionForCoordinate(2, 5);
    Held<SpineTrap1> first(SpineTrap1::create(record));
    ASSERT_TRUE(first);
    // Hidden at first: it waits a period, then slides out over 32 frames.
    std::vector<int> offsets;
    // offsets[i] is the state after i + 1 moves. From index 60 it grows by one point a move, 1 at
    // 60 and 32 at 91, the 32 moves of the slide.
    for (int i = 0; i < 100; ++i) {
        first->move();
        offsets.push_back(first->getOffset());
    }
    EXPECT_EQ(offsets[58], 0);
    EXPECT_EQ(offsets[60], 1);
    EXPECT_EQ(offsets[91], 32);
    EXPECT_FLOAT_EQ(first->getPositionY() - first->getRetractedY(), 32.f);

    // One of the other group keeps to its own phase.
    record.flag = true;
    record.column = 7;
    record.position = map->getLocalPositionForCoordinate(2, 7);
    Held<SpineTrap1> other(SpineTrap1::create(record));
    ASSERT_TRUE(other);
    // A spike with flag set starts fully out and waiting, while the first one began hidden.
    EXPECT_EQ(other->getOffset(), 32);
    EXPECT_TRUE(other->getIsWaiting());

    record.flag = false;
    // The first of these is built after 100 moves of the group and the second after 350, so each
    // has to take up the group's phase, not start its own from zero.
    for (int late : {9, 11}) {
        record.column = late;
        record.position = map->getLocalPositionForCoordinate(2, late);
        Held<SpineTrap1> later(SpineTrap1::create(record));
        ASSERT_TRUE(later);
        for (int i = 0; i < 250; ++i) {
            // Compared before the moves, so round 0 checks the state right after building.
            ASSERT_EQ(later->getOffset(), first->getOffset()) << "frame " << i;
            ASSERT_EQ(later->getIsWaiting(), first->getIsWaiting());
            ASSERT_FLOAT_EQ(later->getPositionY() - later->getRetractedY(), first->getPositionY() - first->getRetractedY());
            first->move();
            later->move();
            other->move();
        }
    }
    // Spikes that start out stand on their cell, 32 points out of their hole.
    EXPECT_FLOAT_EQ(record.position.y - 32.f, other->getRetractedY());
}

struct SpikeCase {
    const char* name;
    const char* direction;
    // dx and dy lead from the cell's centre to the face the spikes sit on, opposite to where they
    // point: "Left" spikes sit on the right face, dx 1, turned by -90 degrees.
    float dx;
    float dy;
    float rotation;
};

class FixedSpikes : public BossTrapTest, public testing::WithParamInterface<SpikeCase> {};

TEST_P(FixedSpikes, SitOnTheFaceTheirDirectionNamesAndHurtOnContact)
{
    ASSERT_NE(level(arena()), nullptr);
    Held<SpineTrap> spikes(place<SpineTrap>(GAME_OBJECT_TYPE_2_SPINE_TRAP, 3, 12, GetParam().direction));
    ASSERT_TRUE(spikes);
    const Vec2 centre = map->getLocalPositionForCoordinate(3, 12);
    const float h = spikes->getContentSize().height;
    // Half a 32 point cell less half the spikes' height puts them against the face, and 5 more
    // points sink them into it: a height of 20 gives 16 - 10 + 5 = 11.
    const float inset = 16.f - h / 2.f + 5.f;
    EXPECT_NEAR(spikes->getPositionX() - centre.x, GetParam().dx * inset, 1e-3f);
    EXPECT_NEAR(spikes->getPositionY() - centre.y, GetParam().dy * inset, 1e-3f);
    EXPECT_FLOAT_EQ(spikes->getRotation(), GetParam().rotation);
    EXPECT_EQ(spikes->getDamage(), 1);

    // The hero walking into them loses a heart and gets its immortality.
    const int hearts = LevelScore::getInstance()->getHeathPoint();
    // The spikes are moved onto the hero, not the other way round. Setting the position by hand
    // leaves the body to be brought along too, hence the call that follows.
    spikes->setPosition(Vec2(hero()->getPositionX(), hero()->getPositionY() + 10.f));
    spikes->updateBodyPosition();
    frame();
    EXPECT_EQ(LevelScore::getInstance()->getHeathPoint(), hearts - 1);
    EXPECT_TRUE(hero()->getIsImmotal());
}

INSTANTIATE_TEST_SUITE_P(Faces, FixedSpikes,
                         testing::Values(SpikeCase{"Up", "", 0.f, -1.f, 0.f}, SpikeCase{"Down", "Down", 0.f, 1.f, 180.f},
                                         SpikeCase{"Left", "Left", 1.f, 0.f, -90.f},
                                         SpikeCase{"Right", "Right", -1.f, 0.f, 90.f}),
                         [](const testing::TestParamInfo<SpikeCase>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------- the hero's timed states

TEST_F(BossTrapTest, HeroCaughtTakesTheWebsTapsAndIntervalAndLosesAHeartEachInterval)
{
    ASSERT_NE(level(arena()), nullptr);
    // Column 30 is far from the hero at column 10, so the web cannot catch it on its own; the test
    // binds it by hand.
    Held<Web> web(place<Web>(GAME_OBJECT_TYPE_2_WEB, 3, 30));
    ASSERT_TRUE(web);
    // Other values than the 4 and 0.5 of enemy.json, which shows that the hero takes them from the
    // web.
    web->setFreeze(7);
    web->setGap(2.f);
    Player* pib = hero();
    // The web's setNormalAnimate is passed along to be called when the hero gets free; the "idle"
    // animation at the end of the test shows that it ran.
    pib->setBindingWed(web.get(), callfunc_selector(Web::setNormalAnimate));
    EXPECT_FLOAT_EQ(pib->getTimeWebBinding(), 7.f);
    EXPECT_FLOAT_EQ(pib->getTimeWebHur(), 2.f);
    EXPECT_EQ(pib->getPlayerStatus(), PLAYER_STATUS_BOUND);
    EXPECT_FLOAT_EQ(pib->getVerticalVelocity(), 0.f);
    EXPECT_FALSE(pib->getIsNormal());
    // Immortality is refused while caught.
    pib->setImmotal();
    EXPECT_FALSE(pib->getIsImmotal());

    LevelScore* score = LevelScore::getInstance();
    const int hearts = score->getHeathPoint();
    int frames = 0;
    // Only the hero is updated, not the map. With a gap of 2.0 seconds the heart goes at update
    // 120; the limit of 400 ends the loop if none is lost.
    while (score->getHeathPoint() == hearts && frames < 400) {
        pib->update(kFrameSeconds);
        ++frames;
    }
    EXPECT_EQ(frames, 120);
    // frames counts on from 120, so 240 means the interval started over without losing a frame.
    while (score->getHeathPoint() == hearts - 1 && frames < 400) {
        pib->update(kFrameSeconds);
        ++frames;
    }
    EXPECT_EQ(frames, 240);
    pib->setUnBindingWed();
    EXPECT_TRUE(pib->getIsImmotal());
    EXPECT_EQ(web->getSkeleton()->getCurrent(0)->getAnimationName(), "idle");
}

TEST_F(BossTrapTest, ShockedHeroFallsAtAConstantSpeedAndRecoversWhenItsTimeIsUp)
{
    std::vector<std::string> rows = arena();
    arenaRow(rows, 3)[10] = '.';
    arenaRow(rows, 10)[10] = 'S';
    ASSERT_NE(level(rows), nullptr);
    Player* pib = hero();
    pib->setPosition(Vec2(10 * CELL_SIZE + 16, 7 * CELL_SIZE));
    // Shocked once it is falling.
    frame();
    ASSERT_TRUE(pib->isFallDown());
    pib->setShock(2);
    EXPECT_EQ(pib->getPlayerStatus(), PLAYER_STATUS_SHOCK);
    // Jumps are ignored while shocked.
    map->jump(JUMP_DIRECTION_UP, MOVE_DIRECTION_RIGHT);
    std::vector<float> falls;
    // Starts at 1 for the frame already played to make the hero fall. The shock began after that
    // frame, so the time check further down takes 1 off again.
    int frames = 1;
    while (pib->getPositionY() > 3 * CELL_SIZE + 1e-3f && frames < 100) {
        const float y = pib->getPositionY();
        frame();
        ++frames;
        // The step that lands is cut short by the ground and would not measure 4.8, so it is left
        // out.
        if (pib->getPositionY() > 3 * CELL_SIZE + 1e-3f) falls.push_back(y - pib->getPositionY());
    }
    ASSERT_GE(falls.size(), 5u);
    // The same 4.8 points each frame: no gravity builds up, and the jump asked for above left no
    // mark.
    for (float fall : falls) EXPECT_NEAR(fall, 4.8f, 1e-3f);
    // Landing does not end the shock; its time does.
    EXPECT_TRUE(pib->getIsShock());
    const int more = framesUntil([&] { return !pib->getIsShock(); }, 200);
    EXPECT_NEAR(static_cast<float>(frames - 1 + more) * kFrameSeconds, 2.f, 0.05f);
    EXPECT_EQ(pib->getPlayerStatus(), PLAYER_STATUS_IDLE);
}

TEST_F(BossTrapTest, HitImmortalityLastsThreeSecondsWithTheSkinsBlinkingEveryFiveFrames)
{
    ASSERT_NE(level(arena()), nullptr);
    Player* pib = hero();
    ASSERT_NE(pib->getSkeleton(), nullptr);
    pib->setImmotal();
    EXPECT_EQ(pib->getSkeleton()->getSkinName(), Player::HIT_SKIN);
    std::string skins;
    int frames = 0;
    while (pib->getIsImmotal() && frames < 400) {
        pib->update(kFrameSeconds);
        ++frames;
        // Records the skin after each of the first 20 updates. The hit skin is on before the first
        // of them and changes within every fifth, at 5, 10, 15 and 20, so the string opens with
        // four 'h' and then goes in fives.
        if (frames <= 20) skins += pib->getSkeleton()->getSkinName() == Player::HIT_SKIN ? 'h' : 'n';
    }
    EXPECT_EQ(skins, "hhhhnnnnnhhhhhnnnnnh");
    // About 180 updates: 3 seconds divided by the step, with ceil for the last update that takes
    // the timer past its end.
    EXPECT_EQ(frames, static_cast<int>(std::ceil(3.f / kFrameSeconds)));
    EXPECT_EQ(pib->getSkeleton()->getSkinName(), Player::NORMAL_SKIN);
    EXPECT_TRUE(pib->getIsNormal());
}

TEST_F(BossTrapTest, StarGivesFifteenSecondsOfInvulnerabilityAndAHitRestartsTheTimerAtThree)
{
    ASSERT_NE(level(arena()), nullptr);
    Player* pib = hero();
    TILE_MAP_DATA record;
    record.type = GAME_OBJECT_TYPE_2_STAR;
    record.position = Vec2(100.f, 100.f);
    Held<GameObject> star(BaseBonus::create(record));
    ASSERT_TRUE(star);
    pib->eatBonus(star.get());
    EXPECT_TRUE(pib->getIsInvulnerable());
    // The skin is left to the blinking.
    EXPECT_EQ(pib->getSkeleton()->getSkinName(), Player::NORMAL_SKIN);
    int frames = 0;
    while (pib->getIsInvulnerable() && frames < 2000) {
        pib->update(kFrameSeconds);
        ++frames;
    }
    EXPECT_EQ(frames, static_cast<int>(std::ceil(15.f / kFrameSeconds)));

    pib->eatBonus(star.get());
    for (int i = 0; i < 60; ++i) pib->update(kFrameSeconds);
    // About 14 seconds of the star are left here. The hit sets the timer to 3 instead of adding to
    // it or keeping the longer time, so about 180 updates follow.
    pib->setImmotal();
    frames = 0;
    while (pib->getIsInvulnerable() && frames < 2000) {
        pib->update(kFrameSeconds);
        ++frames;
    }
    EXPECT_EQ(frames, static_cast<int>(std::ceil(3.f / kFrameSeconds)));
}
