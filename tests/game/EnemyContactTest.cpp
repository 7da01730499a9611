// Enemies and projectiles on small made-up maps: stomps and contact damage
// with the immortality that follows, the rolling bug, the hero's ice-cream
// shot, projectiles against the floor and the hero, burn blasts, the attack
// decisions, the enemy.json values every kind loads, and what the state
// sections report of it all.
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include <rapidjson/document.h>

#include "LevelTestSupport.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/EnemyConfigInfo.h"
#include "game/GameObject.h"
#include "game/SimpleMap.h"
#include "objects/enemies/Banana.h"
#include "objects/enemies/BaseBullet.h"
#include "objects/enemies/BaseEnemy.h"
#include "objects/enemies/BurnObject.h"
#include "objects/player/Player.h"

using namespace level_test;
using stage::Vec2;

namespace {

// A block without art, as the map's terrain.
class Block : public StandInObject<Block> {};

// An enemy without art: a 32-point square standing on its cell that walks
// at its speed (or hovers), keeps its hurt window and counts its attacks
// and deaths. It shoots what its bullet type says.
class TestEnemy : public BaseEnemy {
public:
    // The enemy comes back autoreleased, so a test that reads it after the map has let go of it
    // must keep its own reference through hold(). The record's type is set on the object before
    // initFromRecord() and placeFromRecord() run.
    static TestEnemy* create(TILE_MAP_DATA& record)
    {
        auto* enemy = new TestEnemy();
        enemy->init();
        enemy->setContentSize(stage::Size(CELL_SIZE, CELL_SIZE));
        enemy->setObjectType(record.type);
        enemy->initFromRecord(record);
        enemy->placeFromRecord(record, true);
        enemy->autorelease();
        return enemy;
    }
    // Names GameObject's version outright, so the call goes past BaseEnemy to the plain body.
    void createBody(b2World* world) override { GameObject::createBody(world); }
    // Death is tested before hovering, so a killed hoverer falls like any other enemy. A walker
    // gets a steady -5 downwards on each call, and any heading but left counts as right.
    Vec2 move() override
    {
        if (getIsDeath()) return deathFall();
        if (hovers) return Vec2::ZERO;
        const float s = getSpeed();
        return Vec2(getCurrentDirection() == MOVE_DIRECTION_LEFT ? -s : s, -5.f);
    }
    // Only runs down the hurt window and does not call the base update. Subtracting a whole dt can
    // leave the window slightly below zero, which counts as over.
    void update(float dt) override
    {
        if (_notHurt > 0.f) _notHurt -= dt;
    }
    // Attacking ends by clearing the can-attack flag, so one readiness gives one attack. A test
    // that wants a second must call setCanAttack(true) again, and `attacks` then tells exactly how
    // many decisions came out as yes.
    void Attack(stage::Ref* target, stage::SEL_CallFuncN member) override
    {
        ++attacks;
        BaseEnemy::Attack(target, member);
        createBullet();
        setCanAttack(false);
    }
    // Counts every call, not just the first, so an enemy that is killed twice shows up as 2 in the
    // tests that expect 1.
    void runAnimateDeath(stage::Ref* target, stage::SEL_CallFuncN member) override
    {
        ++deaths;
        BaseEnemy::runAnimateDeath(target, member);
    }
    // Stands in for the attack animation without calling the base: a bite leaves only this count.
    void runAnimateAttack() override { ++bites; }
    using BaseEnemy::loadEnemyConfig;

    // Makes move() return no movement at all, not even the downward pull, so the enemy stays
    // exactly where a test puts it until it dies.
    bool hovers = false;
    int attacks = 0;
    int deaths = 0;
    int bites = 0;
};

// A shooter without art that fires what it is told.
GameObject* shooterFacing(MOVE_DIRECTION direction, BULLET_TYPE type, bool horizontal)
{
    GameObject* shooter = GameObject::create();
    // Without this BaseBullet::create() returns null whatever the bullet type, as the CannotShoot
    // case below checks.
    shooter->setCanShoot(true);
    shooter->setBulletType(type);
    shooter->setCurrentDirection(direction);
    shooter->setIsHorizalBullet(horizontal);
    return shooter;
}

// A lane for the hero's shot: the hero at column 1, an enemy at column 8.
const std::vector<std::string> kShotLane = {
    "............",
    ".S......b...",
    "############",
};

// A lane for blasts: the hero at column 2, an enemy at column 9.
const std::vector<std::string> kBlastLane = {
    "..............",
    "..S......b....",
    "##############",
};

// The enemy of a record, tuned by the test before the map files it.
using Tuning = std::function<void(TestEnemy*)>;

// Every map object a test loads goes through the builder installed in SetUp(), which turns enemy
// records into TestEnemy and the rest into Block. A test therefore sets `tuning` first, then calls
// level() or levelWithEnemy(), then steps frames and reads the counters. Objects it reads after
// the map may have dropped them go through hold().
class EnemyContactTest : public LevelTest {
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        // Without the sheets no builder is installed and the set-up ends here.
        if (!usePackagedSheets({"sd"}, {"sprites.plist"})) return;
        // The lambda captures the fixture and reads `tuning` at the moment a record is built, so a
        // tuning assigned after the map has loaded has no effect on that map's enemies.
        MapObjectFactory::setBuilderOverride([this](TILE_MAP_DATA& record) -> GameObject* {
            if (isEnemyType(record.type)) {
                TestEnemy* enemy = TestEnemy::create(record);
                // Runs after create(), so what a test sets here wins over what the record gave.
                // Many tests leave the function empty, and calling an empty std::function would
                // throw, hence the check.
                if (tuning) tuning(enemy);
                return enemy;
            }
            return Block::create(record);
        });
    }

    void TearDown() override
    {
        // One release for each entry: an object held twice is listed twice and released twice,
        // which keeps the counts balanced.
        for (stage::Ref* held : holds) held->release();
        // The frame cache is a shared singleton, so the frames taken in by SetUp() would otherwise
        // still be there for the next test.
        stage::SpriteFrameCache::getInstance()->removeSpriteFrames();
        LevelTest::TearDown();
    }

    // A map drawn from rows of characters (top row first): '#' blocks, 'S'
    // the hero's start, 'b' an enemy (a bug facing left unless tuned).
    SimpleMap* level(const std::vector<std::string>& rows)
    {
        const int height = static_cast<int>(rows.size());
        // The first row sets the width, so there must be at least one row and all rows must be
        // equally long.
        const int width = static_cast<int>(rows.front().size());
        // The lifting works on a copy, and it must be finished before writeMap() gets `terrain`,
        // so that the hero and the enemies go to their own layers.
        std::vector<std::string> terrain = rows;
        const std::vector<std::string> start = liftOut(terrain, {{'S', 'S'}});
        const std::vector<std::string> enemies = liftOut(terrain, {{'b', 'b'}});
        writeMap(mapPath("level.tmx"), width, height, {{"Terrain", terrain}, {"Player", start}, {"Enemy", enemies}});
        // The map is held as soon as loadLevel() hands it over, which keeps it alive until
        // TearDown() however the test ends.
        SimpleMap* map = loadLevel(mapPath("level.tmx"), [this](SimpleMap* built) { hold(built); });
        // Gives each level the same stock of ice cream, since the score is a singleton that
        // outlives any one map.
        if (map) LevelScore::getInstance()->setNumberKem(LevelScore::DEFAULT_KEM);
        return map;
    }

    // Looks only at the map's enemies, so spikes, which are filed as traps, do not count against
    // the one. The enemy is held because tests read its counters after it has died and left the
    // lists.
    TestEnemy* onlyEnemy(SimpleMap* map)
    {
        if (map->getEnemies().size() != 1u) return nullptr;
        auto* enemy = dynamic_cast<TestEnemy*>(map->getEnemies().front());
        if (enemy) hold(enemy);
        return enemy;
    }

    // level() of a map that draws one enemy, and that enemy; the enemy is
    // null unless the map loads with exactly one.
    std::pair<SimpleMap*, TestEnemy*> levelWithEnemy(const std::vector<std::string>& rows)
    {
        SimpleMap* map = level(rows);
        // A map that failed to load gives a null enemy too, so a test needs just one check, on the
        // enemy, before it uses either.
        return {map, map ? onlyEnemy(map) : nullptr};
    }

    // A quill flying left at the hero's middle from `ahead` points to its
    // right, held and filed with the map.
    GameObject* quillAhead(SimpleMap* map, float ahead)
    {
        GameObject* quill = BaseBullet::create(shooterFacing(MOVE_DIRECTION_LEFT, BULLET_TYPE_SPINE, true));
        if (!quill) return nullptr;
        // Held before it is filed, because the tests ask for its parent after the map has taken it
        // out.
        hold(quill);
        quill->setPosition(map->getPlayer()->getPosition() + Vec2(ahead, Player::HEIGHT_PT / 2.f));
        map->handleProduceGameObject(quill);
        return quill;
    }

    // A burn blast of two hearts at `at`, held; not yet filed with the map.
    BurnObject* blastAt(const Vec2& at)
    {
        TILE_MAP_DATA record;
        record.type = GAME_OBJECT_TYPE_2_BURN_OBJECT;
        // The record's integer becomes the blast's damage, which BurnTest confirms as 2 before it
        // sets the blast off.
        record.intValue = 2;
        BurnObject* burn = BurnObject::create(record);
        if (!burn) return nullptr;
        hold(burn);
        // The place has to be set before the blast is filed, since filing it is what sets it off.
        burn->setPosition(at);
        return burn;
    }

    // Takes a reference that TearDown() gives back, and returns the same pointer so that it can
    // wrap the expression that finds the object.
    template <typename T>
    T* hold(T* object)
    {
        object->retain();
        holds.push_back(object);
        return object;
    }

    // Each call to the map's idle() advances the game by one frame with the hero standing, so the
    // count here is a length of time.
    static void idle(SimpleMap* map, int frames)
    {
        for (int i = 0; i < frames; ++i) map->idle(MOVE_DIRECTION_RIGHT);
    }

    // Text that does not parse leaves the new document null, which a later IsObject() check
    // reports as false.
    static rapidjson::Document parse(const std::string& json)
    {
        rapidjson::Document document;
        document.Parse(json.c_str());
        return document;
    }

    // Empty by default, which leaves enemies as their record made them.
    Tuning tuning;
    // One owned reference for each entry, in the order they were taken.
    std::vector<stage::Ref*> holds;
};

// ---------------------------------------------------------------- stomps and contact damage

struct StompCase {
    // Becomes the suffix of the test's name, so it must be unique in its suite and made of letters
    // and digits only.
    const char* name;
    // Passed to setIsBusy(): for a bug, being busy is what rolling means to the contact rules.
    bool rolling;
    bool killed;
};

class StompTest : public EnemyContactTest, public testing::WithParamInterface<StompCase> {};

// The hero drops from four rows up onto a bug that stands still.
TEST_P(StompTest, FallingOntoABugKillsAWalkerAndScoresItsMarkButARollingBugBites)
{
    const StompCase& c = GetParam();
    // Capturing the parameter by reference works because the tuning is called only while the map
    // below is being built, inside this test.
    tuning = [&c](TestEnemy* enemy) { enemy->setIsBusy(c.rolling); };
    auto [map, bug] = levelWithEnemy({
        "..........",
        "..S.......",
        "..........",
        "..........",
        "..........",
        "..b.......",
        "##########",
    });
    ASSERT_NE(bug, nullptr) << "the map did not load with its one enemy";
    Player* hero = map->getPlayer();
    LevelScore* score = LevelScore::getInstance();

    int frame = 0;
    bool bounced = false;
    // Stops at the first result of either kind, a dead bug or a lost heart, so the checks below
    // see the very frame of contact. Reaching 120 means that neither happened.
    for (; frame < 120 && bug->deaths == 0 && score->getHeartsLost() == 0; ++frame) map->idle(MOVE_DIRECTION_RIGHT);
    // Read before any further frame, because the upward speed of a bounce is soon eaten by
    // gravity.
    bounced = hero->getVerticalVelocity() > 0.f;
    ASSERT_LT(frame, 120) << "the hero never met the bug";

    if (c.killed) {
        EXPECT_EQ(bug->deaths, 1);
        EXPECT_TRUE(bug->getIsDeath());
        // The tag is where an object keeps its physics body, so null means that the body is gone
        // and cannot touch the hero a second time.
        EXPECT_EQ(bug->getTag(), nullptr) << "a dead enemy keeps no body";
        EXPECT_TRUE(bounced) << "a stomp bounces the hero";
        EXPECT_EQ(score->getKills(), 1);
        EXPECT_EQ(score->pointAllObject(), LevelScore::getMark(GAME_OBJECT_TYPE_2_BUG));
        EXPECT_EQ(score->getHeathPoint(), LevelScore::MAX_HEATH_POINT);
        EXPECT_FALSE(hero->getIsImmotal());
    } else {
        EXPECT_EQ(bug->deaths, 0);
        // One bite for one contact: the bug attacks instead of dying, and the hero pays a heart
        // and turns immortal in the same frame.
        EXPECT_EQ(bug->bites, 1);
        EXPECT_FALSE(bounced);
        EXPECT_EQ(score->getKills(), 0);
        EXPECT_EQ(score->getHeathPoint(), LevelScore::MAX_HEATH_POINT - 1);
        EXPECT_TRUE(hero->getIsImmotal());
    }
    // The dead bug falls through the floor and leaves the map's lists.
    idle(map, 120);
    // Only a killed bug leaves the list; the rolling one must still be there after the same 120
    // frames.
    EXPECT_EQ(map->getEnemies().empty(), c.killed);
    EXPECT_EQ(score->getKills(), c.killed ? 1 : 0) << "a kill is counted once";

    const rapidjson::Document state = parse(SimpleMap::getScoreStateJson());
    ASSERT_TRUE(state.IsObject());
    EXPECT_EQ(state["kills"].GetInt(), c.killed ? 1 : 0);
    // A kind appears in the table once a kill of it has been counted; without a kill the key is
    // absent rather than zero.
    EXPECT_EQ(state["kills_by_kind"].HasMember("25"), c.killed);
    const rapidjson::Document heroState = parse(map->getHeroStateJson());
    EXPECT_EQ(heroState["hearts_lost"].GetInt(), c.killed ? 0 : 1);
    // The reported hearts must agree with the score singleton, whichever way the contact went.
    EXPECT_EQ(heroState["hearts"].GetInt(), score->getHeathPoint());
}

INSTANTIATE_TEST_SUITE_P(Bugs, StompTest,
                         testing::Values(StompCase{"Walking", false, true}, StompCase{"Rolling", true, false}),
                         [](const testing::TestParamInfo<StompCase>& p) { return std::string(p.param.name); });

// Follows one contact through the whole immortality: the first hit costs 2, nothing is lost while
// it lasts, and a second hit of 2 lands as soon as it ends.
TEST_F(EnemyContactTest, WalkingIntoATurtleCostsItsDamageAndThreeSecondsOfImmortality)
{
    // The map draws every 'b' as a bug, so the kind is changed here, before the map files the
    // enemy.
    tuning = [](TestEnemy* enemy) {
        enemy->setObjectType(GAME_OBJECT_TYPE_2_SPINE_TURTLE);
        enemy->setDamage(2);
    };
    auto [map, turtle] = levelWithEnemy({
        "..........",
        ".S...b....",
        "##########",
    });
    ASSERT_NE(turtle, nullptr) << "the map did not load with its one enemy";
    Player* hero = map->getPlayer();
    LevelScore* score = LevelScore::getInstance();
    // Lets the hero settle on the floor and shows that no heart is lost before he starts to run.
    idle(map, 5);
    ASSERT_EQ(score->getHeathPoint(), LevelScore::MAX_HEATH_POINT);

    int frame = 0;
    // Ends on the frame of the first lost heart, so the immortality has only just begun when the
    // frames below are counted.
    for (; frame < 200 && score->getHeartsLost() == 0; ++frame) map->run(MOVE_DIRECTION_RIGHT);
    ASSERT_LT(frame, 200) << "the hero never reached the turtle";
    EXPECT_EQ(score->getHeathPoint(), LevelScore::MAX_HEATH_POINT - 2);
    EXPECT_EQ(turtle->deaths, 0) << "walking into an enemy is no stomp";
    EXPECT_TRUE(hero->getIsImmotal());

    // Standing in it changes nothing while the spell lasts: 3 s of frames.
    hero->setPositionX(turtle->getPositionX());
    // Takes away the speed left from running, which would carry the hero out of the turtle and
    // spoil the later contact.
    hero->resetForwardVelocity();
    // The division gives the spell's length in frames and the cast drops any fraction. With a step
    // of 1/60 s, for example, 3 s is 180 frames, or 179 if rounding falls short; the margin of 5
    // below absorbs that.
    const int spellFrames = static_cast<int>(Player::IMMORTAL_SECONDS / SimpleMap::WORLD_STEP_SECONDS);
    // Stops 5 frames early, and the 15 frames further down pass the end by about 10. That is long
    // enough for the next hit but far too short for a third.
    idle(map, spellFrames - 5);
    EXPECT_TRUE(hero->getIsImmotal());
    EXPECT_EQ(score->getHeartsLost(), 2);
    // Once it is over, the turtle, still touching the hero, hurts again.
    idle(map, 15);
    // Two hits of 2 make 4. The second one starts a new immortality, which is why the remaining
    // frames add nothing more.
    EXPECT_EQ(score->getHeartsLost(), 4);
    EXPECT_TRUE(hero->getIsImmotal());
}

TEST_F(EnemyContactTest, JumpingUpIntoAHoveringEnemyHurtsAndTheFallBackIsNoStomp)
{
    // The enemy hovers a little above the top of a tapped jump: the hero's
    // feet never get above its bottom, so falling back through it is no
    // stomp even though the hero moves down while touching it.
    tuning = [](TestEnemy* enemy) { enemy->hovers = true; };
    auto [map, flier] = levelWithEnemy({
        "..........",
        "..........",
        "..b.......",
        "..........",
        "..S.......",
        "##########",
    });
    ASSERT_NE(flier, nullptr) << "the map did not load with its one enemy";
    Player* hero = map->getPlayer();
    // The feet must be measured on the ground, because the enemy's height and the final landing
    // check are both based on them.
    idle(map, 5);
    const float feet = hero->getBottom();
    // Its bottom 70 points above the hero's feet: above the tapped jump's
    // apex of about 60, below the head at the top of the jump.
    flier->setPositionY(feet + 70.f + CELL_SIZE / 2.f);
    // The enemy was moved by hand and hovers, so its body has to be brought to the new place
    // before contacts are looked for. Its middle is at feet + 70 + 16, which puts its bottom at
    // feet + 70.
    flier->updateBodyPosition();
    LevelScore* score = LevelScore::getInstance();

    map->jump(JUMP_DIRECTION_UP, MOVE_DIRECTION_RIGHT);
    // Released with no frame in between, which makes this the tapped jump that the height above
    // was chosen for.
    map->jump(JUMP_DIRECTION_DOWN, MOVE_DIRECTION_RIGHT);
    float apex = feet;
    for (int frame = 0; frame < 90; ++frame) {
        map->idle(MOVE_DIRECTION_RIGHT);
        apex = std::max(apex, hero->getBottom());
    }
    // Guards the set-up rather than the rule: if the jump ever rose past the enemy's bottom, the
    // fall could be a real stomp and the checks below would mean nothing.
    ASSERT_LT(apex, flier->getBottom()) << "the jump must stay below the enemy's feet";
    EXPECT_EQ(flier->deaths, 0);
    // Going up and coming down are two passes through the enemy, but the immortality from the
    // first lets only one heart go.
    EXPECT_EQ(score->getHeartsLost(), 1);
    EXPECT_FLOAT_EQ(hero->getBottom(), feet) << "the hero is back on the ground";
}

// ---------------------------------------------------------------- enemies meeting enemies

struct MeetingCase {
    const char* name;
    MOVE_DIRECTION left;   // heading of the enemy in column 3
    MOVE_DIRECTION right;  // heading of the enemy in column 7
    // Points per frame for the enemy on the left; the one on the right walks at 0.5 in both cases.
    float leftSpeed;
    bool leftTurns;
    bool rightTurns;
};

class MeetingTest : public EnemyContactTest, public testing::WithParamInterface<MeetingCase> {};

// Both cases close the gap at 1 point a frame: 0.5 + 0.5 head on, 1.5 - 0.5 when catching up. From
// column 3 to 7 is 4 x 32 = 128 points, less one width of 32, so they meet after about 96 frames,
// well within the 300 allowed.
TEST_P(MeetingTest, WalkersHeadOnBothTurnAndOneCatchingUpTurnsAlone)
{
    const MeetingCase& c = GetParam();
    tuning = [&c](TestEnemy* enemy) {
        // The tuning is called for each enemy in turn, and the starting column is what tells the
        // two apart.
        const bool left = enemy->getInitCoordinate().column == 3;
        enemy->setCurrentDirection(left ? c.left : c.right);
        enemy->setSpeed(left ? c.leftSpeed : 0.5f);
    };
    SimpleMap* map = level({
        "..............",
        "S..b...b......",
        "##############",
    });
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->getEnemies().size(), 2u);
    auto* first = hold(dynamic_cast<TestEnemy*>(map->getEnemies()[0]));
    auto* second = hold(dynamic_cast<TestEnemy*>(map->getEnemies()[1]));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The order of the map's list is not relied on; after this `first` is the one on the left.
    if (first->getPositionX() > second->getPositionX()) std::swap(first, second);
    int frame = 0;
    auto turned = [](TestEnemy* enemy, MOVE_DIRECTION heading) { return enemy->getCurrentDirection() != heading; };
    // The loop ends on the first frame in which either one turns, so the head-on case passes only
    // if both turn in that same frame.
    for (; frame < 300 && !turned(first, c.left) && !turned(second, c.right); ++frame) map->idle(MOVE_DIRECTION_RIGHT);
    ASSERT_LT(frame, 300) << "the walkers never met";
    EXPECT_EQ(turned(first, c.left), c.leftTurns);
    EXPECT_EQ(turned(second, c.right), c.rightTurns);
    // The allowance is what the pair can overlap by in a step or two: 2 points at speed 0.5 and 4
    // points at speed 1.5.
    EXPECT_LT(first->getRight(), second->getLeft() + 2.f * first->getSpeed() + 1.f) << "they met by touching";
    EXPECT_EQ(first->deaths + second->deaths, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Walkers, MeetingTest,
    testing::Values(MeetingCase{"HeadOn", MOVE_DIRECTION_RIGHT, MOVE_DIRECTION_LEFT, 0.5f, true, true},
                    MeetingCase{"CatchingUp", MOVE_DIRECTION_RIGHT, MOVE_DIRECTION_RIGHT, 1.5f, true, false}),
    [](const testing::TestParamInfo<MeetingCase>& p) { return std::string(p.param.name); });

// The same pair is tried twice: reached from the side, the spikes only turn the walker round; with
// the walker over them, they kill it.
TEST_F(EnemyContactTest, AWalkerTurnsAtTheSideOfSpikesAndDiesOnThemUnscored)
{
    tuning = [](TestEnemy* enemy) {
        if (enemy->getInitCoordinate().column == 6) {
            // The kind must be set while the map is being built, since that is what files this
            // object under traps and not under enemies.
            enemy->setObjectType(GAME_OBJECT_TYPE_2_SPINE_TRAP);
            enemy->hovers = true;
        } else {
            enemy->setCurrentDirection(MOVE_DIRECTION_RIGHT);
            // From column 3 to 6 is 96 points, less one width of 32, so at 1 point a frame the
            // walker reaches the spikes after about 64 of the 200 frames.
            enemy->setSpeed(1.f);
        }
    };
    SimpleMap* map = level({
        "..............",
        "S..b..b.......",
        "##############",
    });
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->getEnemies().size(), 1u) << "spikes are traps, not walkers";
    TestEnemy* walker = onlyEnemy(map);
    ASSERT_NE(walker, nullptr);
    ASSERT_EQ(map->getTraps().size(), 1u);
    TestEnemy* spikes = hold(dynamic_cast<TestEnemy*>(map->getTraps().front()));
    ASSERT_NE(spikes, nullptr);
    int frame = 0;
    for (; frame < 200 && walker->getCurrentDirection() == MOVE_DIRECTION_RIGHT; ++frame)
        map->idle(MOVE_DIRECTION_RIGHT);
    ASSERT_LT(frame, 200) << "the walker never turned";
    // The walker's middle is still short of the spikes' left edge, so the turn came from touching
    // their side.
    EXPECT_LT(walker->getPositionX(), spikes->getLeft()) << "it turned at their side";
    EXPECT_EQ(walker->deaths, 0);

    // One that finds itself over them (dropped there) dies, unscored.
    walker->setPositionX(spikes->getPositionX());
    map->idle(MOVE_DIRECTION_RIGHT);
    map->idle(MOVE_DIRECTION_RIGHT);
    // Exactly 1 after two frames: a death in the first must not be repeated in the second.
    EXPECT_EQ(walker->deaths, 1);
    EXPECT_EQ(spikes->deaths, 0);
    EXPECT_EQ(LevelScore::getInstance()->getKills(), 0);
}

// Calls killEnemy() twice with no frame in between, as two contacts found in one pass would do.
TEST_F(EnemyContactTest, AnEnemyKilledByTwoPairsOfOnePassDiesAndCountsOnce)
{
    auto [map, bug] = levelWithEnemy({
        "..........",
        ".S....b...",
        "##########",
    });
    ASSERT_NE(bug, nullptr) << "the map did not load with its one enemy";
    EXPECT_TRUE(map->killEnemy(bug));
    // The second call has to see that the enemy is already dying and say so by returning false;
    // otherwise the kill and its mark would be counted twice.
    EXPECT_FALSE(map->killEnemy(bug));
    // Removal is queued rather than done at once, and no frame runs here to empty the queue.
    map->flushRemovalQueue();
    EXPECT_EQ(bug->deaths, 1);
    EXPECT_EQ(LevelScore::getInstance()->getKills(), 1);
    EXPECT_EQ(LevelScore::getInstance()->pointAllObject(), LevelScore::getMark(GAME_OBJECT_TYPE_2_BUG));
}

// ---------------------------------------------------------------- the hero's shot

TEST_F(EnemyContactTest, AnIceCreamShotKillsAWalkerAndCostsOneIceCream)
{
    auto [map, bug] = levelWithEnemy(kShotLane);
    ASSERT_NE(bug, nullptr) << "the map did not load with its one enemy";
    // Stomp-proof does not stop an ice cream.
    bug->setNotHurt(10.f);
    LevelScore* score = LevelScore::getInstance();
    idle(map, 3);
    const int kem = score->getNumberKem();

    map->shoot(MOVE_DIRECTION_RIGHT);
    // The shot is filed within the call to shoot(), so it can be fetched before any frame has run.
    ASSERT_EQ(map->getProjectiles().size(), 1u);
    GameObject* shot = hold(map->getProjectiles().front());
    EXPECT_EQ(shot->getObjectType(), GAME_OBJECT_TYPE_2_ICREAM);
    EXPECT_EQ(score->getNumberKem(), kem - 1);
    EXPECT_FLOAT_EQ(shot->getRotation(), 90.f);

    int frame = 0;
    for (; frame < 60 && bug->deaths == 0; ++frame) map->idle(MOVE_DIRECTION_RIGHT);
    ASSERT_LT(frame, 60) << "the shot never reached the bug";
    EXPECT_EQ(bug->deaths, 1);
    EXPECT_EQ(shot->getParent(), nullptr) << "the shot is spent on the bug";
    EXPECT_TRUE(map->getProjectiles().empty());
    EXPECT_EQ(score->getKills(), 1);
    EXPECT_EQ(score->pointAllObject(), LevelScore::getMark(GAME_OBJECT_TYPE_2_BUG));
    // The ice cream is paid for at the throw; hitting the bug neither costs another nor gives one
    // back.
    EXPECT_EQ(score->getNumberKem(), kem - 1);

    // With no ice cream left the button throws nothing.
    score->setNumberKem(0);
    map->shoot(MOVE_DIRECTION_RIGHT);
    EXPECT_TRUE(map->getProjectiles().empty());
    // The count stays at zero and does not go below it.
    EXPECT_EQ(score->getNumberKem(), 0);
}

TEST_F(EnemyContactTest, AnIceCreamLeavesARollingBugUnharmed)
{
    // The same busy flag that guards a bug against a stomp guards it against the shot.
    tuning = [](TestEnemy* enemy) { enemy->setIsBusy(true); };
    auto [map, bug] = levelWithEnemy(kShotLane);
    ASSERT_NE(bug, nullptr) << "the map did not load with its one enemy";
    idle(map, 3);
    map->shoot(MOVE_DIRECTION_RIGHT);
    ASSERT_EQ(map->getProjectiles().size(), 1u);
    GameObject* shot = hold(map->getProjectiles().front());
    // Needs no check of the frame count: a shot still flying after 40 frames has a parent and
    // fails the next line.
    for (int frame = 0; frame < 40 && shot->getParent(); ++frame) map->idle(MOVE_DIRECTION_RIGHT);
    EXPECT_EQ(shot->getParent(), nullptr) << "the shot is spent on the bug";
    EXPECT_EQ(bug->deaths, 0);
    EXPECT_EQ(LevelScore::getInstance()->getKills(), 0);
}

// ---------------------------------------------------------------- enemy projectiles

struct BulletCase {
    const char* name;
    bool canShoot;
    BULLET_TYPE type;
    // GAME_OBJECT_TYPE_2_NONE stands for no projectile at all, that is, a null from create().
    GAME_OBJECT_TYPE_2 made;
};

class BulletKindTest : public EnemyContactTest, public testing::WithParamInterface<BulletCase> {};

// Needs no map, since BaseBullet::create() works from the shooter alone: its right to shoot, its
// bullet type and its heading.
TEST_P(BulletKindTest, TheShootersBulletTypeChoosesTheProjectile)
{
    const BulletCase& c = GetParam();
    GameObject* shooter = shooterFacing(MOVE_DIRECTION_LEFT, c.type, false);
    // Overrides the true that shooterFacing() sets, for the one case where a valid type must still
    // give nothing.
    shooter->setCanShoot(c.canShoot);
    GameObject* bullet = BaseBullet::create(shooter);
    if (c.made == GAME_OBJECT_TYPE_2_NONE) {
        EXPECT_EQ(bullet, nullptr);
        return;
    }
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->getObjectType(), c.made);
    // Quills and bananas take over the shooter's heading, so left must come through; nothing is
    // asked of the ice cream's.
    if (c.made != GAME_OBJECT_TYPE_2_ICREAM) {
        EXPECT_EQ(bullet->getCurrentDirection(), MOVE_DIRECTION_LEFT);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bullets, BulletKindTest,
    testing::Values(BulletCase{"IceCream", true, BULLET_TYPE_ICREAM, GAME_OBJECT_TYPE_2_ICREAM},
                    BulletCase{"Quill", true, BULLET_TYPE_SPINE, GAME_OBJECT_TYPE_2_SPINE_BULLET},
                    BulletCase{"Banana", true, BULLET_TYPE_BANANA, GAME_OBJECT_TYPE_2_BANANA},
                    BulletCase{"None", true, BULLET_TYPE_NONE, GAME_OBJECT_TYPE_2_NONE},
                    BulletCase{"CannotShoot", false, BULLET_TYPE_SPINE, GAME_OBJECT_TYPE_2_NONE}),
    [](const testing::TestParamInfo<BulletCase>& p) { return std::string(p.param.name); });

TEST_F(EnemyContactTest, AnEnemyWithBulletTypeThreeAttacksWithoutFiring)
{
    tuning = [](TestEnemy* enemy) {
        enemy->setCanShoot(true);
        enemy->setBulletType(BULLET_TYPE_NONE);
        enemy->setCanAttack(true);
        // The hero is in column 2 and the enemy in column 8, so the distance is exactly 6 and
        // still counts as in range.
        enemy->setAttackRange(6);
    };
    auto [map, enemy] = levelWithEnemy({
        "............",
        "..S.....b...",
        "############",
    });
    ASSERT_NE(enemy, nullptr) << "the map did not load with its one enemy";
    idle(map, 2);
    // Two frames but one attack, because TestEnemy::Attack() clears the flag that the decision
    // depends on.
    EXPECT_EQ(enemy->attacks, 1);
    EXPECT_TRUE(map->getProjectiles().empty());

    // The same enemy with quills does fire one, at its own position.
    enemy->setBulletType(BULLET_TYPE_SPINE);
    // Has to be set again, as the first attack used it up.
    enemy->setCanAttack(true);
    map->idle(MOVE_DIRECTION_RIGHT);
    EXPECT_EQ(enemy->attacks, 2);
    ASSERT_EQ(map->getProjectiles().size(), 1u);
    EXPECT_EQ(map->getProjectiles().front()->getObjectType(), GAME_OBJECT_TYPE_2_SPINE_BULLET);
}

TEST_F(EnemyContactTest, AFallingBananaIsGoneTheFrameItReachesTheFloor)
{
    SimpleMap* map = level({
        "..................",
        "..................",
        "..................",
        "..................",
        "..S...............",
        "##################",
    });
    ASSERT_NE(map, nullptr);
    GameObject* banana = BaseBullet::create(shooterFacing(MOVE_DIRECTION_RIGHT, BULLET_TYPE_BANANA, false));
    ASSERT_NE(banana, nullptr);
    hold(banana);
    const float startY = 4.f * CELL_SIZE;
    // Starts at x = 256 and y = 128, six columns from the hero, so that nothing but the floor can
    // stop it.
    banana->setPosition(Vec2(8.f * CELL_SIZE, startY));
    map->handleProduceGameObject(banana);
    ASSERT_EQ(map->getProjectiles().size(), 1u);
    // Rotation spins the box; the sensor is what it is, the cells see the box.
    const float floorTop = CELL_SIZE;

    int frame = 0;
    float fall = 0.f;
    float speed = 0.f;
    while (banana->getParent() && frame < 120) {
        const float before = banana->getBoundingBox().getMinY();
        // The speed grows before it is applied, and the order matters for the expected height:
        // with acceleration a the fall is a, 3a, 6a after one, two and three frames.
        speed += Banana::FALL_ACCELERATION_PT;
        fall += speed;
        map->idle(MOVE_DIRECTION_RIGHT);
        ++frame;
        // Checked only while the banana is still on the map. If it were ever seen with its box at
        // or below the floor's top, the removal would have come a frame late.
        if (banana->getParent()) {
            EXPECT_GT(banana->getBoundingBox().getMinY(), floorTop) << "frame " << frame << ", from " << before;
            EXPECT_NEAR(banana->getPositionY(), startY - fall, 1e-3f) << "frame " << frame;
            // It drifts right by 3 points a frame, so after 10 frames it is expected at 256 + 30 =
            // 286.
            EXPECT_NEAR(banana->getPositionX(), 8.f * CELL_SIZE + 3.f * frame, 1e-3f) << "frame " << frame;
        }
    }
    EXPECT_EQ(banana->getParent(), nullptr) << "the banana never reached the floor";
    EXPECT_TRUE(map->getProjectiles().empty());
    EXPECT_EQ(banana->getTag(), nullptr);
}

TEST_F(EnemyContactTest, AQuillTakesOneHeartAndGivesImmortalityThenIsGone)
{
    SimpleMap* map = level({
        "............",
        "..S.........",
        "############",
    });
    ASSERT_NE(map, nullptr);
    Player* hero = map->getPlayer();
    idle(map, 3);
    // Six cells are 192 points, which puts the quill near column 8, inside the 12-column map and
    // clear of the hero.
    GameObject* quill = quillAhead(map, 6.f * CELL_SIZE);
    ASSERT_NE(quill, nullptr);
    LevelScore* score = LevelScore::getInstance();
    int frame = 0;
    for (; frame < 60 && quill->getParent(); ++frame) map->idle(MOVE_DIRECTION_RIGHT);
    ASSERT_LT(frame, 60) << "the quill is still flying";
    EXPECT_EQ(score->getHeartsLost(), 1);
    EXPECT_TRUE(hero->getIsImmotal());
    EXPECT_TRUE(map->getProjectiles().empty());

    // An immortal hero lets a second quill fly through.
    GameObject* second = quillAhead(map, 3.f * CELL_SIZE);
    ASSERT_NE(second, nullptr);
    // The second quill starts 96 points ahead, so it must cover more than 9.6 points a frame for
    // the position check below to find it past the hero.
    idle(map, 10);
    EXPECT_EQ(score->getHeartsLost(), 1);
    EXPECT_LT(second->getPositionX(), hero->getPositionX());
}

// ---------------------------------------------------------------- burns

struct BurnCase {
    const char* name;
    // Points from the hero to the blast, measured along the floor.
    float distance;
    bool immortal;
    int heartsLost;
};

class BurnTest : public EnemyContactTest, public testing::WithParamInterface<BurnCase> {};

// The enemy is hit in every case, which proves that the blast went off even where the hero loses
// nothing.
TEST_P(BurnTest, ABlastHurtsWithinSixtyFourPointsWhateverTheImmortality)
{
    const BurnCase& c = GetParam();
    // Hovering keeps the enemy exactly where it is put; a walker might drift across the one-point
    // margin.
    tuning = [](TestEnemy* enemy) { enemy->hovers = true; };
    auto [map, enemy] = levelWithEnemy(kBlastLane);
    ASSERT_NE(enemy, nullptr) << "the map did not load with its one enemy";
    Player* hero = map->getPlayer();
    idle(map, 3);
    if (c.immortal) hero->setImmotal();

    const Vec2 at = hero->getPosition() + Vec2(c.distance, 0.f);
    BurnObject* burn = blastAt(at);
    ASSERT_NE(burn, nullptr);
    EXPECT_EQ(burn->getDamage(), 2);
    // The enemy stands just inside the blast on the far side.
    enemy->setPosition(at + Vec2(63.f, 0.f));
    // The blast does all its work inside this call: the results are read straight after it, with
    // no frame in between.
    map->handleProduceGameObject(burn);

    LevelScore* score = LevelScore::getInstance();
    EXPECT_EQ(score->getHeartsLost(), c.heartsLost);
    EXPECT_EQ(enemy->deaths, 1);
    EXPECT_EQ(score->getKills(), 0) << "a blast scores nothing";
    EXPECT_EQ(burn->getParent(), nullptr);
    // A hero who was hurt must end up immortal, whether or not he was before; one out of reach is
    // excused from the check.
    EXPECT_TRUE(hero->getIsImmotal() || c.heartsLost == 0);
}

// 63 hurts and 64 does not, so the reach is strictly less than 64 points. Each distance runs with
// and without immortality to show that it makes no difference to a blast.
INSTANTIATE_TEST_SUITE_P(Burns, BurnTest,
                         testing::Values(BurnCase{"Near", 63.f, false, 2}, BurnCase{"NearImmortal", 63.f, true, 2},
                                         BurnCase{"AtTheEdge", 64.f, false, 0},
                                         BurnCase{"AtTheEdgeImmortal", 64.f, true, 0}),
                         [](const testing::TestParamInfo<BurnCase>& p) { return std::string(p.param.name); });

TEST_F(EnemyContactTest, ABlastLeavesAnEnemySixtyFourPointsAwayAlive)
{
    tuning = [](TestEnemy* enemy) { enemy->hovers = true; };
    auto [map, enemy] = levelWithEnemy(kBlastLane);
    ASSERT_NE(enemy, nullptr) << "the map did not load with its one enemy";
    idle(map, 3);
    // Measures the reach straight up this time. The hero is seven columns, or 224 points, from the
    // enemy and plays no part.
    BurnObject* burn = blastAt(enemy->getPosition() + Vec2(0.f, 64.f));
    ASSERT_NE(burn, nullptr);
    map->handleProduceGameObject(burn);
    EXPECT_EQ(enemy->deaths, 0);
    EXPECT_FALSE(enemy->getIsDeath());
}

// ---------------------------------------------------------------- attack decisions

struct AttackCase {
    const char* name;
    int enemyColumn;
    // Counted from the bottom of the map: row 0 is the floor and the hero stands in row 1.
    int enemyRow;
    const char* moveDirection;
    bool attacks;
};

class AttackDecisionTest : public EnemyContactTest, public testing::WithParamInterface<AttackCase> {};

// The hero stands in column 4 of a 20-column map; the camera rests at the
// left edge, so columns 1 to 18 lie wholly on a 640-point screen.
TEST_P(AttackDecisionTest, AnEnemyAttacksAHeroInRangeThatItFacesWhileWhollyOnScreen)
{
    const AttackCase& c = GetParam();
    // The map draws no enemy, so the builder never calls this; the test applies it by hand further
    // down.
    tuning = [](TestEnemy* enemy) {
        enemy->hovers = true;
        enemy->setCanAttack(true);
        enemy->setAttackRange(6);
        enemy->setObjectType(GAME_OBJECT_TYPE_2_SPINE_PORCUPINE);
    };
    std::vector<std::string> rows = {
        "....................", "....................", "....................", "....................",
        "....................", "....S...............", "####################",
    };
    SimpleMap* map = level(rows);
    ASSERT_NE(map, nullptr);
    idle(map, 2);
    // The enemy is placed by hand so the map's window holds it.
    TILE_MAP_DATA record;
    record.type = GAME_OBJECT_TYPE_2_SPINE_PORCUPINE;
    record.moveDirection = c.moveDirection;
    record.row = c.enemyRow;
    record.column = c.enemyColumn;
    record.position = map->getLocalPositionForCoordinate(c.enemyRow, c.enemyColumn);
    TestEnemy* enemy = TestEnemy::create(record);
    hold(enemy);
    // TestEnemy::create() is called directly here, past the builder that would have applied the
    // tuning.
    tuning(enemy);
    map->addChild(enemy);
    map->handleProduceGameObject(enemy);
    // Out of a block it waits; here it is ready at once.
    enemy->setCanAttack(true);
    // Asks for the decision once, without running a frame, so nothing can move and the count is 0
    // or 1.
    map->detectEnemyCanAttack();
    EXPECT_EQ(enemy->attacks, c.attacks ? 1 : 0);
}

// With the hero in column 4, column 10 is 6 away and in range while 11 is 7 away and out. Each
// refusal has one cause: columns 0 and 8 in the last two cases are both 4 away and face the hero,
// so only the screen rule can turn them down.
INSTANTIATE_TEST_SUITE_P(
    Attacks, AttackDecisionTest,
    testing::Values(AttackCase{"FacingInRange", 10, 1, "Left", true}, AttackCase{"FacingAway", 10, 1, "Right", false},
                    AttackCase{"OutOfRange", 11, 1, "Left", false},
                    AttackCase{"BehindFacingRight", 1, 1, "Right", true},
                    AttackCase{"HighAboveStillInRange", 8, 5, "Left", true},
                    AttackCase{"PartlyOffScreen", 0, 1, "Right", false},
                    AttackCase{"OnTheBottomRowPartlyOff", 8, 0, "Left", false}),
    [](const testing::TestParamInfo<AttackCase>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------- enemy.json values

struct ConfigCase {
    const char* name;
    GAME_OBJECT_TYPE_2 type;
    // The expected value differs by what is missing: a kind without the key gets 0.8, but a kind
    // not listed at all gets 0.
    float speed;
    int damage;
    float gap;
    int freeze;
};

class EnemyConfigTest : public EnemyContactTest, public testing::WithParamInterface<ConfigCase> {};

// The file lists some kinds in full, one by its type alone (the defaults
// of a missing key) and leaves others out (the defaults of a missing kind).
TEST_P(EnemyConfigTest, EachKindLoadsItsEnemyJsonValuesOrTheDefaults)
{
    const ConfigCase& c = GetParam();
    // Bug is listed twice with different speeds, and the case expects 1.5, so the first entry
    // wins. TeethFish lacks damage and freeze and Web lacks speed, so those values fall back to 1,
    // 5 and 0.8 one by one.
    writeAsset("sync_assets/enemy.json", R"([
        {"type": "Bug", "speed": 1.5, "damage": 2, "gap": 3.0, "freeze": 4},
        {"type": "SpinePorcupine", "speed": 0.6, "damage": 1, "gap": 2.5, "freeze": 5},
        {"type": "PoisonButterfly"},
        {"type": "TeethFish", "speed": 1.4, "gap": 3.0},
        {"type": "Web", "damage": 1, "gap": 2.0, "freeze": 7},
        {"type": "Bug", "speed": 9.0}
    ])");
    // Drops the values already loaded, so that the next access reads the file just written.
    EnemyConfigInfo::destroyInstance();
    TILE_MAP_DATA record;
    record.type = c.type;
    TestEnemy* enemy = TestEnemy::create(record);
    hold(enemy);
    enemy->loadEnemyConfig();
    EXPECT_FLOAT_EQ(enemy->getSpeed(), c.speed);
    EXPECT_EQ(enemy->getDamage(), c.damage);
    EXPECT_FLOAT_EQ(enemy->getGap(), c.gap);
    EXPECT_EQ(enemy->getFreeze(), c.freeze);
    // Done again at the end so that later tests do not get this test's values from the singleton.
    EnemyConfigInfo::destroyInstance();
}

// SpineTurtle, RedFaceMonkey and CanivorousFlower are not in the file and share one set of
// defaults: speed 0, damage 1, gap 5 and freeze 5.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EnemyConfigTest,
    testing::Values(ConfigCase{"Bug", GAME_OBJECT_TYPE_2_BUG, 1.5f, 2, 3.0f, 4},
                    ConfigCase{"SpineTurtle", GAME_OBJECT_TYPE_2_SPINE_TURTLE, 0.f, 1, 5.0f, 5},
                    ConfigCase{"SpinePorcupine", GAME_OBJECT_TYPE_2_SPINE_PORCUPINE, 0.6f, 1, 2.5f, 5},
                    ConfigCase{"PoisonButterfly", GAME_OBJECT_TYPE_2_POISON_BUTTERFLY, 0.8f, 1, 5.0f, 5},
                    ConfigCase{"RedFaceMonkey", GAME_OBJECT_TYPE_2_RED_FACE_MONKEY, 0.f, 1, 5.0f, 5},
                    ConfigCase{"CanivorousFlower", GAME_OBJECT_TYPE_2_CANIVOROUS_FLOWER, 0.f, 1, 5.0f, 5},
                    ConfigCase{"TeethFish", GAME_OBJECT_TYPE_2_TEETH_FISH, 1.4f, 1, 3.0f, 5},
                    ConfigCase{"Web", GAME_OBJECT_TYPE_2_WEB, 0.8f, 1, 2.0f, 7}),
    [](const testing::TestParamInfo<ConfigCase>& p) { return std::string(p.param.name); });

} // namespace
