// The level score: marks by kind and factor, the clock, the total score, the
// stars, and the wallet changes with their callbacks.
#include "LevelTestSupport.h"
#include "game/LevelScore.h"

namespace {

// Counts the callbacks the score board would get.
class ScoreBoard : public stage::Ref {
public:
    // Each handler just counts, so a test can tell how often LevelScore called back as well as
    // what value it holds.
    void onHeath() { ++heath; }
    void onLife() { ++life; }
    void onScore() { ++score; }
    int heath = 0;
    int life = 0;
    int score = 0;
};

// Gives each test a new LevelScore wired to a counting board, with all three callbacks set.
class LevelScoreTest : public level_test::LevelTest {
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        score = LevelScore::create();
        // The board is a member of the fixture, so the target stays valid for the whole test body.
        score->setObjectTarget(&board);
        score->setChangeHeathCallback(callfunc_selector(ScoreBoard::onHeath));
        score->setChangeLifeCallback(callfunc_selector(ScoreBoard::onLife));
        score->setChangeScoreCallback(callfunc_selector(ScoreBoard::onScore));
    }

    ScoreBoard board;
    LevelScore* score = nullptr;
};

TEST_F(LevelScoreTest, KillsAtDoubleScoreAreKeptApartFromTheSameKindAtSingle)
{
    score->insertAnObject(GAME_OBJECT_TYPE_2_BUG, 1);
    score->setFactor(2);
    score->insertAnObject(GAME_OBJECT_TYPE_2_BUG, 1);
    // 45 for the first bug plus 45 x 2 for the second. The factor counts from when it is set and
    // leaves earlier kills as they were.
    EXPECT_EQ(score->getScore(), 135.f);
    // Same kind and same factor as the second kill, so these two join its mark and bring the count
    // to 3.
    score->insertAnObject(GAME_OBJECT_TYPE_2_BUG, 2);
    score->insertAnObject(GAME_OBJECT_TYPE_2_COIN, 3);
    score->insertAnObject(GAME_OBJECT_TYPE_2_GEM, 4);

    // Bug at 1, bug at 2, coin at 2 and gem at 2: one mark for each pair of kind and factor, in
    // order of first arrival.
    ASSERT_EQ(score->getMarks().size(), 4u);
    const GAME_OBJECT_MARK& single = score->getMarks()[0];
    const GAME_OBJECT_MARK& doubled = score->getMarks()[1];
    EXPECT_EQ(single.type, GAME_OBJECT_TYPE_2_BUG);
    EXPECT_EQ(single.count, 1);
    EXPECT_EQ(single.factor, 1);
    EXPECT_EQ(doubled.count, 3);
    EXPECT_EQ(doubled.factor, 2);
    // The mark keeps the value at single score; the factor is applied when points are added up.
    EXPECT_EQ(doubled.mark, 45);
    // One bug at single score, three at double; coins are worth 2, gems nothing.
    EXPECT_EQ(score->pointAnObject(GAME_OBJECT_TYPE_2_BUG), 45 + 3 * 90);
    // Three coins at 2 points each, doubled.
    EXPECT_EQ(score->pointAnObject(GAME_OBJECT_TYPE_2_COIN), 12);
    EXPECT_EQ(score->pointAnObject(GAME_OBJECT_TYPE_2_GEM), 0);
    EXPECT_EQ(score->pointAllObject(), 45 + 270 + 12);
    // One callback per insert, whatever its count, and also for the gems that add no points.
    EXPECT_EQ(board.score, 5);
}

TEST_F(LevelScoreTest, MarksPerKind)
{
    const std::pair<GAME_OBJECT_TYPE_2, int> marks[] = {
        {GAME_OBJECT_TYPE_2_COIN, 2},         {GAME_OBJECT_TYPE_2_TREASURE_ROCK, 1},
        {GAME_OBJECT_TYPE_2_BUG, 45},         {GAME_OBJECT_TYPE_2_SPINE_TURTLE, 20},
        {GAME_OBJECT_TYPE_2_SPINE_PORCUPINE, 30}, {GAME_OBJECT_TYPE_2_POISON_BUTTERFLY, 15},
        {GAME_OBJECT_TYPE_2_RED_FACE_MONKEY, 35}, {GAME_OBJECT_TYPE_2_CANIVOROUS_FLOWER, 25},
        {GAME_OBJECT_TYPE_2_TEETH_FISH, 50},  {GAME_OBJECT_TYPE_2_LONG_XAY_DA, 500},
        {GAME_OBJECT_TYPE_2_ZUV_SIEU_NHAN_BOSS, 500}, {GAME_OBJECT_TYPE_2_WEB, 20},
        {GAME_OBJECT_TYPE_2_KEM, 0},          {GAME_OBJECT_TYPE_2_STAR, 0},
        {GAME_OBJECT_TYPE_2_BOX_TRAP, 0},     {GAME_OBJECT_TYPE_2_SPINE_TRAP1, 0},
    };
    // Prints the kind on failure, since all rows share this one line.
    for (const auto& [type, mark] : marks) EXPECT_EQ(LevelScore::getMark(type), mark) << type;
}

TEST_F(LevelScoreTest, TotalScoreAddsTwiceTheWholeSecondsLeftLessAHundredPerDeath)
{
    score->setTotalTime(100.f);
    score->setCompleteTime(30.5f);
    // 100 - 30.5 leaves 69.5, and the half second is dropped.
    EXPECT_EQ(score->getTimeDown(), 69);
    score->insertAnObject(GAME_OBJECT_TYPE_2_TEETH_FISH, 3);
    score->setCountTimedie(1);
    // Three fish at 50 give 150, the time adds 138 and the death takes 100, which makes 188.
    EXPECT_EQ(score->getTotalScore(), 150 + 2 * 69 - 100);
    score->setCompleteTime(100.5f);
    // Half a second over the limit counts as 0, not as negative time that would lower the score.
    EXPECT_EQ(score->getTimeDown(), 0);
    EXPECT_EQ(score->getTotalScore(), 50);
    // Takes the time back to exactly 100, the limit itself, where nothing is left either.
    score->changeCompleteTime(-0.5f);
    EXPECT_EQ(score->getTimeDown(), 0);
}

TEST_F(LevelScoreTest, StarsCountTheScoreLessTheDeathPenaltyAgainstTheLevelThresholds)
{
    // Only level 13 is listed, with thresholds of 100 and 200.
    writeAsset("sync_assets/world.json",
               R"([{"world": 2, "level": 13, "time": 200, "onestar": 100, "twostar": 200}])");
    score->setCurrentWorld(2);
    score->setCurrentLevel(13);
    score->setScore(250.f);
    // Each death takes 100 from the 250 points: 250 is above both thresholds, 150 above one, and
    // 50 and -50 above neither. A listed level still gives one star then.
    const std::pair<int, int> deathsToStars[] = {{0, 3}, {1, 2}, {2, 1}, {3, 1}};
    for (const auto& [deaths, stars] : deathsToStars) {
        score->setCountTimedie(deaths);
        EXPECT_EQ(score->getStar(), stars) << deaths << " deaths";
    }
    // A level the file does not list earns none.
    score->setCurrentLevel(14);
    EXPECT_EQ(score->getStar(), 0);
}

TEST_F(LevelScoreTest, HeartsStayWithinZeroToFiveAndCallBackOnlyWhenTheyChange)
{
    EXPECT_EQ(score->getHeathPoint(), 5);
    score->changeNumberBlood(1);
    EXPECT_EQ(score->getHeathPoint(), 5);
    // Already at the maximum of 5, so nothing changed and nothing is reported.
    EXPECT_EQ(board.heath, 0);
    score->changeNumberBlood(-2);
    EXPECT_EQ(score->getHeathPoint(), 3);
    EXPECT_EQ(board.heath, 1);
    score->changeNumberBlood(-10);
    // 3 - 10 stops at 0. The change is reported once, for the value really reached.
    EXPECT_EQ(score->getHeathPoint(), 0);
    score->changeNumberBlood(5);
    EXPECT_EQ(score->getHeathPoint(), 5);
    // Three real changes, 5 to 3, 3 to 0 and 0 to 5; the attempt at full hearts is not among them.
    EXPECT_EQ(board.heath, 3);

    score->setLife(1);
    score->changeNumberLife(-3);
    EXPECT_EQ(score->getLife(), 0);
    score->changeNumberLife(2);
    EXPECT_EQ(score->getLife(), 2);
    // Two callbacks for 1 to 0 and 0 to 2. Setting the lives directly does not call back.
    EXPECT_EQ(board.life, 2);
}

TEST_F(LevelScoreTest, ResetClearsTheLevelButKeepsTheWallet)
{
    score->setNumberCoin(33);
    score->setNumberGem(4);
    score->setFactor(2);
    score->setIsMagnet(true);
    score->insertAnObject(GAME_OBJECT_TYPE_2_COIN, 2);
    score->setCompleteTime(12.f);
    score->setLife(0);
    score->setCountTimedie(2);
    score->setSaveMeTimes(1);
    score->reset();
    EXPECT_EQ(score->getScore(), 0.f);
    EXPECT_TRUE(score->getMarks().empty());
    EXPECT_EQ(score->getCompleteTime(), 0.f);
    // Lives go to 2 even from 0, so they count as part of the level and not of the wallet.
    EXPECT_EQ(score->getLife(), 2);
    EXPECT_EQ(score->getCountTimedie(), 0);
    EXPECT_EQ(score->getSaveMeTimes(), 0);
    EXPECT_EQ(score->getFactor(), 1);
    EXPECT_FALSE(score->getIsMagnet());
    // Still 33 although two coins were inserted above: inserting coins scores points and leaves
    // the wallet alone.
    EXPECT_EQ(score->getNumberCoin(), 33);
    EXPECT_EQ(score->getNumberGem(), 4);
}

TEST_F(LevelScoreTest, SyncTakesTheWalletFromThePlayerRecord)
{
    // The database is prepared before the player record is asked for.
    DatabaseManager::getInstance()->prepareDatabase();
    PlayerInfo* stored = PlayerInfo::getInstance();
    ASSERT_NE(stored, nullptr);
    // All seven values differ, so a field copied into the wrong place would show.
    stored->setLife(4);
    stored->setHp(3);
    stored->setGem(7);
    stored->setCoin(90);
    stored->setIceCream(11);
    stored->setMagnet(2);
    stored->setX2Score(1);
    // Nothing was saved after the setters, so the values come from the shared player object in
    // memory.
    score->syncPlayerInfo();
    EXPECT_EQ(score->getLife(), 4);
    EXPECT_EQ(score->getHeathPoint(), 3);
    EXPECT_EQ(score->getNumberGem(), 7);
    EXPECT_EQ(score->getNumberCoin(), 90);
    EXPECT_EQ(score->getNumberKem(), 11);
    EXPECT_EQ(score->getNumberMagnet(), 2);
    EXPECT_EQ(score->getNumberX2(), 1);
}

} // namespace
