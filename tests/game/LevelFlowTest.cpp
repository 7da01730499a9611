// The level flow on a small level played in its scene with the real dialogs:
// deaths by lives, the revival and its clock, the completion's records in a
// real database, the interstitial cadence over levels and the purchase
// answers of the save-me offer.
#include <rapidjson/document.h>

#include "LevelTestSupport.h"
#include "UiTestSupport.h"
#include "data/GamePreferences.h"
#include "data/LevelInfo.h"
#include "data/ShopItem.h"
#include "engine/core/RefString.h"
#include "game/BaseDialog.h"
#include "game/LevelFlow.h"
#include "game/LevelTestScene.h"
#include "game/SimpleMap.h"
#include "objects/player/Player.h"
#include "platform/NotificationNames.h"
#include "platform/SocialMessage.h"

using namespace ui_test;
using stage::Vec2;

namespace {

class LevelFlowTest : public UiTest {
protected:
    // A flat level of 30 columns: the start on the left, the finish on the
    // right, a checkpoint cell at column 12 for the revival.
    LevelTestScene* play(int lives, int hearts, int gems = 10, int level = 3)
    {
        const int columns = 30;
        std::vector<std::string> terrain = level_test::blankRows(columns, 6);
        terrain[5] = std::string(columns, '#');
        std::vector<std::string> start = level_test::blankRows(columns, 6);
        start[4][2] = 'S';
        start[4][27] = 'C';
        level_test::writeMap(dir / "level.tmx", columns, 6, {{"Terrain", terrain}, {"Player", start}});
        PlayerInfo* player = PlayerInfo::getInstance();
        player->setLife(lives);
        player->setHp(hearts);
        player->setGem(gems);
        player->updatePlayerInfo();
        stage::Scene* next = LevelTestScene::createScene(level, (dir / "level.tmx").string());
        if (!next) return nullptr;
        stage::Director::getInstance()->replaceScene(next);
        runFrames(2);
        return dynamic_cast<LevelTestScene*>(next->getChildren().front());
    }

    std::vector<std::string> dialogs() const { return UiStateReport::getOpenModalClassNames(); }
    bool isOpen(const std::string& name) const
    {
        for (const std::string& open : dialogs())
            if (open == name) return true;
        return false;
    }

    // Hearts gone: the hero dies and its death plays out.
    void die(LevelTestScene* scene)
    {
        LevelScore::getInstance()->setHeathPoint(0);
        for (int i = 0; i < 400 && dialogs().empty(); ++i) runFrames(1);
        (void)scene;
    }

    void postPurchase(bool success, const std::string& product)
    {
        stage::NotificationCenter::getInstance()->postNotification(
            SHOP_IAP_RESPONSE_MESSAGE,
            SocialMessage::create(success ? SOCIAL_MESSAGE_SUCCESS : SOCIAL_MESSAGE_FAILED,
                                  success ? stage::RefString::create(product) : nullptr));
    }
};

struct DeathCase {
    const char* name;
    int lives;
    const char* dialog;
    int livesAfter;
};

class DeathByLives : public LevelFlowTest, public testing::WithParamInterface<DeathCase> {};

TEST_P(DeathByLives, OpensItsDialogAndCostsALife)
{
    const DeathCase& c = GetParam();
    LevelTestScene* scene = play(c.lives, 5);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getPlayState(), LevelTestScene::PLAY_STATE_PLAYING);
    die(scene);
    EXPECT_EQ(dialogs(), std::vector<std::string>{c.dialog});
    EXPECT_EQ(LevelScore::getInstance()->getLife(), c.livesAfter);
    EXPECT_EQ(LevelScore::getInstance()->getCountTimedie(), 1);
    EXPECT_EQ(scene->getPlayState(), LevelTestScene::PLAY_STATE_DIALOG);
}

INSTANTIATE_TEST_SUITE_P(Lives, DeathByLives,
                         testing::Values(DeathCase{"TwoLivesLostALife", 2, "LostALifeDialog", 1},
                                         DeathCase{"OneLifeSaveMe", 1, "SaveMeDialog", 0}),
                         [](const testing::TestParamInfo<DeathCase>& info) { return std::string(info.param.name); });

struct RevivalCase {
    const char* name;
    bool checkpoint;
};

class Revival : public LevelFlowTest, public testing::WithParamInterface<RevivalCase> {};

TEST_P(Revival, ClockRestartsOnlyWithoutACheckpoint)
{
    const RevivalCase& c = GetParam();
    LevelTestScene* scene = play(2, 5);
    ASSERT_NE(scene, nullptr);
    SimpleMap* map = scene->getMap();
    if (c.checkpoint) map->setCheckpoint(CELL_COORDINATE(1, 12));
    LevelScore::getInstance()->setCompleteTime(40.f);
    die(scene);
    ASSERT_TRUE(isOpen("LostALifeDialog"));
    runSeconds(1.5f);
    ASSERT_TRUE(tapItem("pause_btn_resume.png"));
    runSeconds(2.f);
    EXPECT_TRUE(dialogs().empty());
    EXPECT_EQ(scene->getPlayState(), LevelTestScene::PLAY_STATE_PLAYING);
    Player* hero = map->getPlayer();
    ASSERT_NE(hero, nullptr);
    EXPECT_TRUE(hero->isVisible());
    EXPECT_EQ(LevelScore::getInstance()->getHeathPoint(), 5);
    EXPECT_EQ(LevelScore::getInstance()->getLife(), 1);
    const float clock = LevelScore::getInstance()->getCompleteTime();
    if (c.checkpoint) {
        EXPECT_GE(clock, 40.f);
        EXPECT_NEAR(hero->getPositionX(), map->getLocalPositionForCoordinate(1, 12).x + CELL_SIZE, 40.f);
    } else {
        EXPECT_LT(clock, 5.f);
        EXPECT_NEAR(hero->getPositionX(), map->getPlayerStartPosition().x + CELL_SIZE, 40.f);
    }
}

INSTANTIATE_TEST_SUITE_P(Revivals, Revival,
                         testing::Values(RevivalCase{"AtTheStart", false}, RevivalCase{"AtTheCheckpoint", true}),
                         [](const testing::TestParamInfo<RevivalCase>& info) { return std::string(info.param.name); });

TEST_F(LevelFlowTest, CompletionWritesTheLevelRowUnlocksTheNextAndRaisesMaxLevel)
{
    LevelTestScene* scene = play(2, 5, 10, 3);
    ASSERT_NE(scene, nullptr);
    LevelInfo* before = LevelInfo::create(3);
    before->setStar(3);
    before->setMaxScore(5000);
    before->createOrUpdateLevelInfo();
    LevelScore* score = LevelScore::getInstance();
    score->setTotalTime(100.f);
    score->setCompleteTime(60.f);
    score->insertAnObject(GAME_OBJECT_TYPE_2_BUG, 2);
    score->setNumberCoin(17);
    EXPECT_TRUE(scene->getFlow()->afterCompleteLevelGame());

    LevelInfo* level = LevelInfo::create(3);
    EXPECT_EQ(level->getStar(), 3);
    // 90 points and twice the 40 seconds left.
    EXPECT_EQ(level->getLastestScore(), 170);
    EXPECT_EQ(level->getMaxScore(), 5000);
    EXPECT_TRUE(LevelInfo::create(4)->getUnlocked());
    EXPECT_EQ(ConfigInfo::getInstance()->getMaxLevel(), 3);
    EXPECT_EQ(ShopItem::create(SHOP_ITEM_MOX_COIN)->getQuantity(), 17);

    // A second, lower completion keeps the best and the stars.
    score->setCompleteTime(90.f);
    EXPECT_TRUE(scene->getFlow()->afterCompleteLevelGame());
    level = LevelInfo::create(3);
    EXPECT_EQ(level->getLastestScore(), 110);
    EXPECT_EQ(level->getMaxScore(), 5000);
    EXPECT_EQ(level->getStar(), 3);
}

TEST_F(LevelFlowTest, FinishOpensTheCompleteDialogWhoseRetryPlaysTheLevelAgain)
{
    LevelTestScene* scene = play(2, 5);
    ASSERT_NE(scene, nullptr);
    scene->pressRight(true);
    for (int i = 0; i < 1200 && dialogs().empty(); ++i) runFrames(1);
    ASSERT_EQ(dialogs(), std::vector<std::string>{"GameCompleteDialogv2"});
    EXPECT_TRUE(LevelInfo::create(4)->getUnlocked());
    runSeconds(8.f);
    ASSERT_TRUE(tapItem("gov_btn_retry.png"));
    runSeconds(1.f);
    auto* again = dynamic_cast<LevelTestScene*>(stage::Director::getInstance()->getRunningScene()->getChildren().front());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, scene);
    EXPECT_TRUE(dialogs().empty());
    EXPECT_EQ(again->getPlayState(), LevelTestScene::PLAY_STATE_PLAYING);
}

// Starts the host: its name keeps the sanitizer run's leak check away.
class LevelFlowWithHost : public LevelFlowTest {};

TEST_F(LevelFlowWithHost, InterstitialEveryThirdLostLifeCountingAcrossLevels)
{
    startHost("{}");
    GamePreferences::setLostLifeNumberUpperLimit(3);
    GamePreferences::setCountUpLostLife(0);
    LevelTestScene* first = play(5, 5, 10, 3);
    ASSERT_NE(first, nullptr);
    first->getFlow()->lostLife();
    first->getFlow()->lostLife();
    EXPECT_EQ(hostCalls("showInterstitialAdWithDelay"), 0);
    LevelTestScene* second = play(5, 5, 10, 4);
    ASSERT_NE(second, nullptr);
    second->getFlow()->lostLife();
    runFrames(2);
    EXPECT_EQ(hostCalls("showInterstitialAdWithDelay"), 1);
    EXPECT_EQ(GamePreferences::getCountUpLostLife(), 0);
    EXPECT_GE(GamePreferences::getLostLifeNumberUpperLimit(), 2);
    EXPECT_LE(GamePreferences::getLostLifeNumberUpperLimit(), 4);
    EXPECT_EQ(hostCalls("analyticsSendEvent"), 3);
}

struct PurchaseCase {
    const char* name;
    bool success;
    // The product the answer names; empty: the one asked for.
    const char* answered;
    bool revives;
};

class SaveMePurchase : public LevelFlowTest, public testing::WithParamInterface<PurchaseCase> {};

TEST_P(SaveMePurchase, CreditsOnlyTheRequestedPackAndNeverGoesNegative)
{
    const PurchaseCase& c = GetParam();
    LevelTestScene* scene = play(1, 5, 0);
    ASSERT_NE(scene, nullptr);
    LevelFlow* flow = scene->getFlow();
    die(scene);
    ASSERT_TRUE(isOpen("SaveMeDialog"));
    const int price = flow->getSaveMePrice();
    ASSERT_GT(price, 0);
    flow->onPay2GemContinue();
    ASSERT_TRUE(isOpen("InfoDialog"));
    flow->onInfoDialogYesButtonClick();
    const std::string requested = flow->getRequestedProduct();
    ASSERT_FALSE(requested.empty());
    EXPECT_EQ(flow->getDialogState(), LevelFlow::DIALOG_STATE_SAVE_ME_PURCHASE);
    postPurchase(c.success, *c.answered ? c.answered : requested);
    runFrames(3);
    const int gems = LevelScore::getInstance()->getNumberGem();
    EXPECT_GE(gems, 0);
    EXPECT_EQ(PlayerInfo::getInstance()->getGem(), gems);
    if (c.revives) {
        EXPECT_GT(gems + price, 0);
        EXPECT_EQ(LevelScore::getInstance()->getLife(), 1);
        runSeconds(2.f);
        EXPECT_TRUE(dialogs().empty());
    } else {
        EXPECT_EQ(gems, 0);
        EXPECT_TRUE(isOpen("GameOverDialog"));
        EXPECT_EQ(LevelScore::getInstance()->getLife(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, SaveMePurchase,
                         testing::Values(PurchaseCase{"RequestedPackRevives", true, "", true},
                                         PurchaseCase{"OtherProductCreditsNothing", true, "mox_coin_1000", false},
                                         PurchaseCase{"FailedPurchaseFailsTheLevel", false, "", false}),
                         [](const testing::TestParamInfo<PurchaseCase>& info) { return std::string(info.param.name); });

class SkipPurchase : public LevelFlowTest, public testing::WithParamInterface<PurchaseCase> {};

TEST_P(SkipPurchase, SkipsOnlyWithTheRequestedPackAndNeverGoesNegative)
{
    const PurchaseCase& c = GetParam();
    LevelTestScene* scene = play(2, 5, 0);
    ASSERT_NE(scene, nullptr);
    LevelFlow* flow = scene->getFlow();
    die(scene);
    ASSERT_TRUE(isOpen("LostALifeDialog"));
    flow->onLostALifeDialogSkipLevelClick();
    EXPECT_EQ(dialogs(), std::vector<std::string>{"SkipLevelDialog"});
    flow->onSkipLevelDialogYesClick();
    ASSERT_EQ(dialogs(), std::vector<std::string>{"InfoDialog"});
    flow->onSkipLevelNotEnoughGemDialogYesButtonClick();
    EXPECT_EQ(flow->getDialogState(), LevelFlow::DIALOG_STATE_SKIP_LEVEL_PURCHASE);
    // No is ignored while the purchase runs.
    flow->onSkipLevelNotEnoughGemDialogNoButtonClick();
    EXPECT_EQ(dialogs(), std::vector<std::string>{"InfoDialog"});
    const std::string requested = flow->getRequestedProduct();
    postPurchase(c.success, *c.answered ? c.answered : requested);
    runFrames(3);
    EXPECT_EQ(flow->getDialogState(), LevelFlow::DIALOG_STATE_IDLE);
    const int gems = LevelScore::getInstance()->getNumberGem();
    EXPECT_GE(gems, 0);
    EXPECT_EQ(PlayerInfo::getInstance()->getGem(), gems);
    if (c.revives) {
        EXPECT_TRUE(isOpen("GameCompleteDialogv2"));
        EXPECT_TRUE(LevelInfo::create(4)->getUnlocked());
    } else {
        EXPECT_EQ(gems, 0);
        EXPECT_EQ(dialogs(), std::vector<std::string>{"InfoDialog"});
        EXPECT_FALSE(LevelInfo::create(4)->getUnlocked());
        // No: back to the skip question.
        flow->onSkipLevelNotEnoughGemDialogNoButtonClick();
        EXPECT_EQ(dialogs(), std::vector<std::string>{"SkipLevelDialog"});
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, SkipPurchase,
                         testing::Values(PurchaseCase{"RequestedPackSkips", true, "", true},
                                         PurchaseCase{"OtherProductCreditsNothing", true, "mox_coin_1000", false},
                                         PurchaseCase{"FailedPurchaseStaysAsked", false, "", false}),
                         [](const testing::TestParamInfo<PurchaseCase>& info) { return std::string(info.param.name); });

TEST_F(LevelFlowTest, NoLivesAndNoHeartsOpensTheNoLivesPopupAndTheLevelWaitsForLives)
{
    // The last failure ten seconds ago: the first minute's countdown runs.
    PlayerInfo::getInstance()->setTimeGameOver(static_cast<int64_t>(now) - 10);
    LevelTestScene* scene = play(0, 0);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(dialogs(), std::vector<std::string>{"NoLifePopup"});
    EXPECT_EQ(scene->getPlayState(), LevelTestScene::PLAY_STATE_DIALOG);
    Player* hero = scene->getMap()->getPlayer();
    ASSERT_NE(hero, nullptr);
    hero->retain();
    const Vec2 start = hero->getPosition();
    scene->pressRight(true);
    runFrames(30);
    EXPECT_EQ(hero->getPosition(), start);
    EXPECT_TRUE(scene->getFlow()->getIsWaitingForLives());

    // The countdown is over: the reward is offered; once it is stored the
    // level starts with full hearts.
    stage::NotificationCenter::getInstance()->postNotification(COUNTDOWN_FINISHED_MESSAGE);
    EXPECT_TRUE(isOpen("AlivePopup"));
    PlayerInfo::getInstance()->setLife(4);
    PlayerInfo::getInstance()->updatePlayerInfo();
    stage::NotificationCenter::getInstance()->postNotification(UPDATE_INFO_WHEN_FILL_LIFE);
    EXPECT_EQ(scene->getPlayState(), LevelTestScene::PLAY_STATE_PLAYING);
    EXPECT_EQ(LevelScore::getInstance()->getLife(), 4);
    EXPECT_EQ(LevelScore::getInstance()->getHeathPoint(), 5);
    runFrames(30);
    EXPECT_GT(hero->getPositionX(), start.x);
    hero->release();
}

TEST_F(LevelFlowTest, WatchedVideoRevivesAndAnUnwatchedOneFailsTheLevel)
{
    for (bool watched : {true, false}) {
        SCOPED_TRACE(watched ? "watched" : "closed early");
        LevelTestScene* scene = play(1, 5, 0);
        ASSERT_NE(scene, nullptr);
        die(scene);
        ASSERT_TRUE(isOpen("SaveMeDialog"));
        scene->getFlow()->onWatchVideoEarnGem();
        stage::NotificationCenter::getInstance()->postNotification(
            VIDEO_WATCHED_MESSAGE, SocialMessage::create(watched ? SOCIAL_MESSAGE_SUCCESS : SOCIAL_MESSAGE_FAILED));
        runSeconds(2.5f);
        if (watched) {
            EXPECT_TRUE(dialogs().empty());
            EXPECT_EQ(LevelScore::getInstance()->getLife(), 1);
            EXPECT_EQ(LevelScore::getInstance()->getHeathPoint(), 5);
            EXPECT_EQ(scene->getPlayState(), LevelTestScene::PLAY_STATE_PLAYING);
        } else {
            EXPECT_EQ(dialogs(), std::vector<std::string>{"GameOverDialog"});
            EXPECT_EQ(LevelScore::getInstance()->getLife(), 0);
        }
        EXPECT_EQ(LevelScore::getInstance()->getNumberGem(), 0);
    }
}

} // namespace
