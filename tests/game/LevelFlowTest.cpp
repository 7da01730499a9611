// The level flow on a small level played in its scene with the real dialogs:
// deaths by lives, the revival and its clock, the completion's records in a
// real database, the interstitial cadence over levels and the store's
// answers to the gem packs bought for a continue or a skip, also when they
// come after the level was left.
#include <rapidjson/document.h>

#include "LevelTestSupport.h"
#include "UiTestSupport.h"
#include "data/GamePreferences.h"
#include "data/LevelInfo.h"
#include "data/ShopConfigInfo.h"
#include "data/ShopItem.h"
#include "data/ShopItemPrice.h"
#include "data/Wallet.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/RefString.h"
#include "game/BaseDialog.h"
#include "game/LevelFlow.h"
#include "game/LevelTestScene.h"
#include "game/SimpleMap.h"
#include "objects/player/Player.h"
#include "platform/NotificationNames.h"
#include "platform/SocialMessage.h"
#include "shop/ShopIapPurchase.h"

using namespace ui_test;
using stage::Vec2;

namespace {

// The fixture for this suite. Its helpers keep to a fixed order: play() puts a level on the
// screen, die() drives it to its first dialog, postPurchase() answers as the store would. The
// tests then read the results from the process-wide objects (LevelScore, PlayerInfo, Wallet) and
// from the names of the open dialogs.
class LevelFlowTest : public UiTest {
protected:
    // The purchase keeper lives for the process: no purchase of another test
    // is pending here.
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the keeper is cleared while the
        // base environment is standing.
        UiTest::SetUp();
        ShopIapPurchase::getInstance()->clear();
    }
    void TearDown() override
    {
        // A test may end with its purchase still unanswered, as the StillWaiting cases do, so the
        // pending list is emptied here too.
        ShopIapPurchase::getInstance()->clear();
        UiTest::TearDown();
    }

    // A flat level of 30 columns: the start on the left, the finish on the
    // right, a checkpoint cell at column 12 for the revival.
    LevelTestScene* play(int lives, int hearts, int gems = 10, int level = 3)
    {
        // Rows are indexed from the top: of the six, row 5 is solid ground and row 4 is the one
        // the hero walks on. 'S' at column 2 and 'C' at column 27 leave 25 columns to walk. The
        // map file holds no checkpoint; a test that wants one sets it on the loaded map.
        const int columns = 30;
        std::vector<std::string> terrain = level_test::blankRows(columns, 6);
        terrain[5] = std::string(columns, '#');
        std::vector<std::string> start = level_test::blankRows(columns, 6);
        start[4][2] = 'S';
        start[4][27] = 'C';
        level_test::writeMap(dir / "level.tmx", columns, 6, {{"Terrain", terrain}, {"Player", start}});
        PlayerInfo* player = PlayerInfo::getInstance();
        // Lives and hearts are stored before the scene is created, because the level takes its
        // opening state from them: with 0 and 0 it opens the no-lives popup instead of playing.
        player->setLife(lives);
        player->setHp(hearts);
        player->updatePlayerInfo();
        // Both copies of the wallet start with the level's gems.
        Wallet::set(Wallet::Kind::Gem, gems);
        // A scene that can't be created gives nullptr. So does a first child of another type,
        // through the cast below, and callers therefore assert on the result before using it.
        stage::Scene* next = LevelTestScene::createScene(level, (dir / "level.tmx").string());
        if (!next) return nullptr;
        stage::Director::getInstance()->replaceScene(next);
        // The frames let the replacement take effect, so the caller meets a level that is already
        // running.
        runFrames(2);
        return dynamic_cast<LevelTestScene*>(next->getChildren().front());
    }

    // A snapshot by value of the open dialogs. Comparing it with a one-name list also proves that
    // nothing else is open, while isOpen() accepts other dialogs beside the named one.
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
        // The hearts are set to zero directly and the running level notices it by itself. The wait
        // stops at the first open dialog or after 400 frames without a failure of its own, so the
        // caller must check which dialog came. With a dialog already open no frame would run.
        LevelScore::getInstance()->setHeathPoint(0);
        for (int i = 0; i < 400 && dialogs().empty(); ++i) runFrames(1);
        (void)scene;
    }

    void postPurchase(bool success, const std::string& product)
    {
        // A failed answer carries no product at all, so `product` matters just for a success. The
        // notification takes the same route for a level on the screen and for one already left.
        stage::NotificationCenter::getInstance()->postNotification(
            SHOP_IAP_RESPONSE_MESSAGE,
            SocialMessage::create(success ? SOCIAL_MESSAGE_SUCCESS : SOCIAL_MESSAGE_FAILED,
                                  success ? stage::RefString::create(product) : nullptr));
    }
};

// One row of the death table. The hearts are the same in both rows; the lives before the death
// decide the dialog.
struct DeathCase {
    const char* name;
    int lives;
    const char* dialog;
    int livesAfter;
};

class DeathByLives : public LevelFlowTest, public testing::WithParamInterface<DeathCase> {};

// The death itself takes the life, before the player answers anything: 2 lives become 1 and a
// retry is offered, 1 becomes 0 and the player is asked to pay for a continue.
TEST_P(DeathByLives, OpensItsDialogAndCostsALife)
{
    const DeathCase& c = GetParam();
    LevelTestScene* scene = play(c.lives, 5);
    ASSERT_NE(scene, nullptr);
    // Checked before the death, so that the dialog found afterwards can't be one that was open
    // from the start.
    EXPECT_EQ(scene->getPlayState(), LevelTestScene::PLAY_STATE_PLAYING);
    die(scene);
    EXPECT_EQ(dialogs(), std::vector<std::string>{c.dialog});
    EXPECT_EQ(LevelScore::getInstance()->getLife(), c.livesAfter);
    // The death is counted once, although the level runs on for many frames with zero hearts
    // before the dialog opens.
    EXPECT_EQ(LevelScore::getInstance()->getCountTimedie(), 1);
    EXPECT_EQ(scene->getPlayState(), LevelTestScene::PLAY_STATE_DIALOG);
}

INSTANTIATE_TEST_SUITE_P(Lives, DeathByLives,
                         testing::Values(DeathCase{"TwoLivesLostALife", 2, "LostALifeDialog", 1},
                                         DeathCase{"OneLifeSaveMe", 1, "SaveMeDialog", 0}),
                         [](const testing::TestParamInfo<DeathCase>& item) { return std::string(item.param.name); });

// With `checkpoint` false the hero comes back at the start of the level, with true at the cell the
// test marks.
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
    // The checkpoint is set on the map by hand, so the hero dies near the start in both cases and
    // a position near column 12 can come from the revival alone.
    if (c.checkpoint) map->setCheckpoint(CELL_COORDINATE(1, 12));
    // Forty seconds is far more than the test itself plays, which makes the two outcomes easy to
    // tell apart: a kept clock reads 40 or more, a restarted one less than 5.
    LevelScore::getInstance()->setCompleteTime(40.f);
    die(scene);
    ASSERT_TRUE(isOpen("LostALifeDialog"));
    // The dialog gets time on the screen before its button is tapped, and the revival gets two
    // seconds after it.
    runSeconds(1.5f);
    ASSERT_TRUE(tapItem("pause_btn_resume.png"));
    runSeconds(2.f);
    EXPECT_TRUE(dialogs().empty());
    EXPECT_EQ(scene->getPlayState(), LevelTestScene::PLAY_STATE_PLAYING);
    Player* hero = map->getPlayer();
    ASSERT_NE(hero, nullptr);
    EXPECT_TRUE(hero->isVisible());
    // The revival refills the hearts from 0 to 5 but takes no second life: 2 lives less the one
    // lost in the death leaves 1.
    EXPECT_EQ(LevelScore::getInstance()->getHeathPoint(), 5);
    EXPECT_EQ(LevelScore::getInstance()->getLife(), 1);
    const float clock = LevelScore::getInstance()->getCompleteTime();
    if (c.checkpoint) {
        EXPECT_GE(clock, 40.f);
        // The hero is expected one cell to the right of the reference point, with a tolerance of
        // 40 units for where it settles.
        EXPECT_NEAR(hero->getPositionX(), map->getLocalPositionForCoordinate(1, 12).x + CELL_SIZE, 40.f);
    } else {
        EXPECT_LT(clock, 5.f);
        EXPECT_NEAR(hero->getPositionX(), map->getPlayerStartPosition().x + CELL_SIZE, 40.f);
    }
}

INSTANTIATE_TEST_SUITE_P(Revivals, Revival,
                         testing::Values(RevivalCase{"AtTheStart", false}, RevivalCase{"AtTheCheckpoint", true}),
                         [](const testing::TestParamInfo<RevivalCase>& item) { return std::string(item.param.name); });

TEST_F(LevelFlowTest, CompletionWritesTheLevelRowUnlocksTheNextAndRaisesMaxLevel)
{
    LevelTestScene* scene = play(2, 5, 10, 3);
    ASSERT_NE(scene, nullptr);
    // The stored row is better than what the level is about to earn, 5000 points and 3 stars, so a
    // completion that simply overwrote it would show.
    LevelInfo* before = LevelInfo::create(3);
    before->setStar(3);
    before->setMaxScore(5000);
    before->createOrUpdateLevelInfo();
    LevelScore* score = LevelScore::getInstance();
    // The bonus comes from the unused time: 100 seconds allowed less 60 used leaves 40.
    score->setTotalTime(100.f);
    score->setCompleteTime(60.f);
    score->insertAnObject(GAME_OBJECT_TYPE_2_BUG, 2);
    score->setNumberCoin(17);
    // The completion is called directly, without walking to the finish, so the score depends on
    // the values set above and not on how the level was played.
    EXPECT_TRUE(scene->getFlow()->afterCompleteLevelGame());

    // The row is created anew instead of reading `before`, which would just give back the values
    // set on it.
    LevelInfo* level = LevelInfo::create(3);
    EXPECT_EQ(level->getStar(), 3);
    // 90 points and twice the 40 seconds left.
    EXPECT_EQ(level->getLastestScore(), 170);
    EXPECT_EQ(level->getMaxScore(), 5000);
    EXPECT_TRUE(LevelInfo::create(4)->getUnlocked());
    // The highest level follows the one completed, 3, and not the one it unlocked, 4.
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
    // The button stays pressed while the hero walks to the finish. The loop gives up after 1200
    // frames, and the assertion below then reports that no dialog opened.
    scene->pressRight(true);
    for (int i = 0; i < 1200 && dialogs().empty(); ++i) runFrames(1);
    ASSERT_EQ(dialogs(), std::vector<std::string>{"GameCompleteDialogv2"});
    EXPECT_TRUE(LevelInfo::create(4)->getUnlocked());
    // The complete dialog needs a long run before its retry button is tapped.
    runSeconds(8.f);
    ASSERT_TRUE(tapItem("gov_btn_retry.png"));
    runSeconds(1.f);
    // The retry builds a new scene, so the level is looked up again from the director. The old
    // pointer is compared by address and not used for a call.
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
    // The limit and the count are set by hand so that the third loss is the one that reaches the
    // limit, whatever an earlier run stored.
    GamePreferences::setLostLifeNumberUpperLimit(3);
    GamePreferences::setCountUpLostLife(0);
    LevelTestScene* first = play(5, 5, 10, 3);
    ASSERT_NE(first, nullptr);
    first->getFlow()->lostLife();
    first->getFlow()->lostLife();
    EXPECT_EQ(hostCalls("showInterstitialAdWithDelay"), 0);
    // The new level has its own flow object, so the two losses so far can count just because they
    // are kept in the preferences. The third loss makes 2 + 1 = 3 and shows the ad.
    LevelTestScene* second = play(5, 5, 10, 4);
    ASSERT_NE(second, nullptr);
    second->getFlow()->lostLife();
    runFrames(2);
    EXPECT_EQ(hostCalls("showInterstitialAdWithDelay"), 1);
    // Showing the ad starts the count again at zero and sets a new limit. The limit may be 2, 3 or
    // 4, so the test checks the range and not one value.
    EXPECT_EQ(GamePreferences::getCountUpLostLife(), 0);
    EXPECT_GE(GamePreferences::getLostLifeNumberUpperLimit(), 2);
    EXPECT_LE(GamePreferences::getLostLifeNumberUpperLimit(), 4);
    EXPECT_EQ(hostCalls("analyticsSendEvent"), 3);
}

// What the level should do with the store's answer: go on with the purchase, treat it as failed,
// or ignore it and keep waiting. The continue and the skip share these outcomes but react to a
// refusal differently.
enum class Outcome { Bought, Refused, StillWaiting };

struct PurchaseCase {
    const char* name;
    bool success;
    // The product the answer names; empty: the one asked for.
    const char* answered;
    Outcome outcome;
};

class SaveMePurchase : public LevelFlowTest, public testing::WithParamInterface<PurchaseCase> {};

TEST_P(SaveMePurchase, CreditsOnlyTheRequestedPackAndNeverGoesNegative)
{
    const PurchaseCase& c = GetParam();
    // One life brings the paid continue and zero gems make it unaffordable, which leads to the
    // question about buying a pack.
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
    // Yes sends the request and records which product was asked for. The flow compares later
    // answers with this id, so the test reads it from the flow instead of assuming one.
    const std::string requested = flow->getRequestedProduct();
    ASSERT_FALSE(requested.empty());
    EXPECT_EQ(flow->getDialogState(), LevelFlow::DIALOG_STATE_SAVE_ME_PURCHASE);
    postPurchase(c.success, *c.answered ? c.answered : requested);
    runFrames(3);
    const int gems = LevelScore::getInstance()->getNumberGem();
    EXPECT_GE(gems, 0);
    // The level's own count and both stored copies must agree after the answer; a difference would
    // let gems vanish or return when the level saves.
    EXPECT_EQ(PlayerInfo::getInstance()->getGem(), gems);
    EXPECT_EQ(ShopItem::create(SHOP_ITEM_MOX_GEM)->getQuantity(), gems);
    switch (c.outcome) {
    case Outcome::Bought:
        EXPECT_GT(gems + price, 0);
        // The death left 0 lives and the paid continue gives one back. The dialogs are checked two
        // seconds later, once the revival has played out.
        EXPECT_EQ(LevelScore::getInstance()->getLife(), 1);
        runSeconds(2.f);
        EXPECT_TRUE(dialogs().empty());
        break;
    case Outcome::Refused:
        EXPECT_EQ(gems, 0);
        // A refused purchase ends the continue offer as well: the level is failed and the player
        // isn't asked again.
        EXPECT_TRUE(isOpen("GameOverDialog"));
        EXPECT_EQ(LevelScore::getInstance()->getLife(), 0);
        break;
    case Outcome::StillWaiting:
        // Nothing is credited and the question still waits for its own pack.
        EXPECT_EQ(gems, 0);
        EXPECT_EQ(flow->getDialogState(), LevelFlow::DIALOG_STATE_SAVE_ME_PURCHASE);
        EXPECT_EQ(ShopIapPurchase::getInstance()->getPending(), std::vector<std::string>{requested});
        EXPECT_TRUE(isOpen("InfoDialog"));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, SaveMePurchase,
                         testing::Values(PurchaseCase{"RequestedPackRevives", true, "", Outcome::Bought},
                                         PurchaseCase{"OtherProductCreditsNothing", true, "mox_coin_1000",
                                                      Outcome::StillWaiting},
                                         PurchaseCase{"FailedPurchaseFailsTheLevel", false, "", Outcome::Refused}),
                         [](const testing::TestParamInfo<PurchaseCase>& item) { return std::string(item.param.name); });

class SkipPurchase : public LevelFlowTest, public testing::WithParamInterface<PurchaseCase> {};

TEST_P(SkipPurchase, SkipsOnlyWithTheRequestedPackAndNeverGoesNegative)
{
    const PurchaseCase& c = GetParam();
    // Two lives lead to the dialog with the skip button, and zero gems make the skip unaffordable.
    LevelTestScene* scene = play(2, 5, 0);
    ASSERT_NE(scene, nullptr);
    LevelFlow* flow = scene->getFlow();
    die(scene);
    ASSERT_TRUE(isOpen("LostALifeDialog"));
    flow->onLostALifeDialogSkipLevelClick();
    // Each step replaces the dialog before it, which is why the whole list is compared and not
    // just the presence of one name.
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
    const int gems = LevelScore::getInstance()->getNumberGem();
    EXPECT_GE(gems, 0);
    EXPECT_EQ(PlayerInfo::getInstance()->getGem(), gems);
    EXPECT_EQ(ShopItem::create(SHOP_ITEM_MOX_GEM)->getQuantity(), gems);
    // An answer for another product leaves the purchase open, so this case ends before the checks
    // below, which expect the flow to be idle again.
    if (c.outcome == Outcome::StillWaiting) {
        EXPECT_EQ(gems, 0);
        EXPECT_EQ(flow->getDialogState(), LevelFlow::DIALOG_STATE_SKIP_LEVEL_PURCHASE);
        EXPECT_EQ(dialogs(), std::vector<std::string>{"InfoDialog"});
        EXPECT_FALSE(LevelInfo::create(4)->getUnlocked());
        return;
    }
    EXPECT_EQ(flow->getDialogState(), LevelFlow::DIALOG_STATE_IDLE);
    if (c.outcome == Outcome::Bought) {
        // A bought skip ends like a completion: the complete dialog opens and the next level is
        // unlocked.
        EXPECT_TRUE(isOpen("GameCompleteDialogv2"));
        EXPECT_TRUE(LevelInfo::create(4)->getUnlocked());
    } else {
        EXPECT_EQ(gems, 0);
        // Unlike the continue, a refused skip doesn't fail the level. The question stays open and,
        // with the state idle again, its No button works.
        EXPECT_EQ(dialogs(), std::vector<std::string>{"InfoDialog"});
        EXPECT_FALSE(LevelInfo::create(4)->getUnlocked());
        // No: back to the skip question.
        flow->onSkipLevelNotEnoughGemDialogNoButtonClick();
        EXPECT_EQ(dialogs(), std::vector<std::string>{"SkipLevelDialog"});
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, SkipPurchase,
                         testing::Values(PurchaseCase{"RequestedPackSkips", true, "", Outcome::Bought},
                                         PurchaseCase{"OtherProductCreditsNothing", true, "mox_coin_1000",
                                                      Outcome::StillWaiting},
                                         PurchaseCase{"FailedPurchaseStaysAsked", false, "", Outcome::Refused}),
                         [](const testing::TestParamInfo<PurchaseCase>& item) { return std::string(item.param.name); });

struct DeliveryCase {
    const char* name;
    // The gems were asked for a skip (else for a continue).
    bool forSkip;
    // The level is left before the store answers.
    bool leaveFirst;
};

class GemDelivery : public LevelFlowTest, public testing::WithParamInterface<DeliveryCase> {
protected:
    // Opens the not-enough-gems question of the path and says Yes.
    LevelFlow* startPurchase(LevelTestScene* scene, bool forSkip)
    {
        // The scene must have been started with the lives that fit the path, 2 for a skip and 1
        // for a continue, since the death decides which dialog these handlers answer.
        LevelFlow* flow = scene->getFlow();
        die(scene);
        if (forSkip) {
            flow->onLostALifeDialogSkipLevelClick();
            flow->onSkipLevelDialogYesClick();
            flow->onSkipLevelNotEnoughGemDialogYesButtonClick();
        } else {
            flow->onPay2GemContinue();
            flow->onInfoDialogYesButtonClick();
        }
        return flow;
    }

    static int packOf(const std::string& product)
    {
        // A product that the shop's configuration doesn't list counts as the fallback quantity, so
        // the expected sums hold with or without a configured pack.
        ShopItemPrice* pack = ShopConfigInfo::getInstance()->getIAPShopItemPriceById(product);
        return pack ? pack->getQuantity() : ShopIapPurchase::FALLBACK_GEM_PACK_QUANTITY;
    }

    // Both copies of the stored wallet hold `gems`.
    static void expectStoredGems(int gems)
    {
        EXPECT_EQ(PlayerInfo::getInstance()->getGem(), gems);
        EXPECT_EQ(ShopItem::create(SHOP_ITEM_MOX_GEM)->getQuantity(), gems);
    }
};

TEST_P(GemDelivery, PackIsCreditedOnceWhenAskedForAndNeverForAnotherId)
{
    const DeliveryCase& c = GetParam();
    LevelTestScene* scene = play(c.forSkip ? 2 : 1, 5, 0);
    ASSERT_NE(scene, nullptr);
    LevelFlow* flow = startPurchase(scene, c.forSkip);
    const std::string requested = flow->getRequestedProduct();
    ASSERT_EQ(ShopIapPurchase::getInstance()->getPending(), std::vector<std::string>{requested});
    const int price = c.forSkip ? LevelFlow::SKIP_LEVEL_PRICE : flow->getSaveMePrice();
    const int pack = packOf(requested);
    // The pack has to cover the price, or the remainder expected in the level would be negative.
    ASSERT_GE(pack, price);

    // An id nobody asked for credits nothing, in the level or after it.
    postPurchase(true, "mox_coin_1000");
    runFrames(2);
    expectStoredGems(0);

    if (c.leaveFirst) {
        // An empty scene takes the level's place, so from here on the answer has to be credited
        // without a level to receive it.
        stage::Director::getInstance()->replaceScene(stage::Scene::create());
        runFrames(3);
        ASSERT_TRUE(dialogs().empty());
        postPurchase(true, "mox_coin_1000");
        expectStoredGems(0);
    }
    // Neither the foreign id nor leaving the level may drop the request, or the paid pack would be
    // lost when its answer comes.
    EXPECT_EQ(ShopIapPurchase::getInstance()->getPending(), std::vector<std::string>{requested});

    postPurchase(true, requested);
    runFrames(3);
    // In the level the price is paid from the pack; after it the whole pack
    // waits in the wallet.
    const int expected = c.leaveFirst ? pack : pack - price;
    expectStoredGems(expected);
    // The request is removed once it is served. That is what makes the repeated answer below
    // harmless: it no longer matches anything pending.
    EXPECT_TRUE(ShopIapPurchase::getInstance()->getPending().empty());
    if (!c.leaveFirst) {
        EXPECT_EQ(LevelScore::getInstance()->getNumberGem(), expected);
        // The pack paid for what it was bought for.
        if (c.forSkip) {
            EXPECT_TRUE(isOpen("GameCompleteDialogv2"));
        } else {
            EXPECT_EQ(LevelScore::getInstance()->getLife(), 1);
        }
    }

    // The store repeating its answer changes nothing.
    postPurchase(true, requested);
    runFrames(3);
    expectStoredGems(expected);
    if (!c.leaveFirst) {
        EXPECT_EQ(LevelScore::getInstance()->getNumberGem(), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, GemDelivery,
                         testing::Values(DeliveryCase{"ContinueInTheLevel", false, false},
                                         DeliveryCase{"ContinueAfterLeaving", false, true},
                                         DeliveryCase{"SkipInTheLevel", true, false},
                                         DeliveryCase{"SkipAfterLeaving", true, true}),
                         [](const testing::TestParamInfo<DeliveryCase>& param) { return std::string(param.param.name); });

TEST_F(LevelFlowTest, GemsArrivingAfterTheLevelReachTheNextLevelsCountAndStay)
{
    LevelTestScene* first = play(1, 5, 0);
    ASSERT_NE(first, nullptr);
    LevelFlow* flow = first->getFlow();
    die(first);
    flow->onPay2GemContinue();
    flow->onInfoDialogYesButtonClick();
    // The id is copied out while the first level exists, because its flow isn't to be used once
    // the second level has replaced it.
    const std::string requested = flow->getRequestedProduct();
    ShopItemPrice* pack = ShopConfigInfo::getInstance()->getIAPShopItemPriceById(requested);
    const int bought = pack ? pack->getQuantity() : ShopIapPurchase::FALLBACK_GEM_PACK_QUANTITY;

    // Another level starts before the answer; it began with no gems and
    // has picked up 7, not stored yet.
    LevelTestScene* second = play(3, 5, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(LevelScore::getInstance()->getNumberGem(), 0);
    // These pickups live in the level's count alone. If the arriving pack replaced that count with
    // the stored one, the 7 would be lost.
    LevelScore::getInstance()->changeNumberGem(7);
    postPurchase(true, requested);
    runFrames(2);
    // With a pack of 20, say, the level would show 27 while the wallet holds 20. The difference is
    // the 7 pickups, which reach the wallet when the level saves.
    EXPECT_EQ(LevelScore::getInstance()->getNumberGem(), 7 + bought);
    EXPECT_EQ(PlayerInfo::getInstance()->getGem(), bought);
    // A later refill notice with nothing new in the store changes nothing.
    stage::NotificationCenter::getInstance()->postNotification(UPDATE_INFO_WHEN_FILL_LIFE);
    EXPECT_EQ(LevelScore::getInstance()->getNumberGem(), 7 + bought);
    // What that level stores when it ends keeps the pack and the pickups.
    second->getFlow()->savePlayerData();
    EXPECT_EQ(PlayerInfo::getInstance()->getGem(), 7 + bought);
    EXPECT_EQ(ShopItem::create(SHOP_ITEM_MOX_GEM)->getQuantity(), 7 + bought);
}

TEST_F(LevelFlowTest, ALevelUnderAPushedSceneHearsTheWalletAgainWhenItReturns)
{
    LevelTestScene* level = play(1, 5, 0);
    ASSERT_NE(level, nullptr);
    stage::Scene* below = stage::Director::getInstance()->getRunningScene();
    stage::Scene* over = stage::Scene::create();
    // The test holds its own reference to the pushed scene, so the scene outlives being popped and
    // is released at the end.
    over->retain();
    stage::Director::getInstance()->pushScene(over);
    runFrames(2);
    stage::Director::getInstance()->popScene();
    runFrames(2);
    // The same scene object must be back, since a newly built one would read the wallet afresh and
    // prove nothing about listening again.
    ASSERT_EQ(stage::Director::getInstance()->getRunningScene(), below);
    const int before = LevelScore::getInstance()->getNumberGem();
    // The credit goes to the wallet and the notice tells the level about it. A level that stopped
    // listening when it was covered would stay at the old count.
    ASSERT_TRUE(Wallet::credit(Wallet::Kind::Gem, 4));
    stage::NotificationCenter::getInstance()->postNotification(UPDATE_INFO_WHEN_FILL_LIFE);
    EXPECT_EQ(LevelScore::getInstance()->getNumberGem(), before + 4);
    over->release();
}

TEST_F(LevelFlowTest, SaveMeOfferLeftAloneFailsTheLevelAfterFiveSeconds)
{
    LevelTestScene* scene = play(1, 5, 0);
    ASSERT_NE(scene, nullptr);
    die(scene);
    ASSERT_EQ(dialogs(), std::vector<std::string>{"SaveMeDialog"});
    // The two waits bracket the limit: at 4.5 seconds the offer still stands, at 5.5 it has run
    // out. The time counts from the dialog's opening, where die() stops.
    runSeconds(4.5f);
    EXPECT_EQ(dialogs(), std::vector<std::string>{"SaveMeDialog"});
    runSeconds(1.f);
    EXPECT_TRUE(isOpen("GameOverDialog"));
    EXPECT_EQ(LevelScore::getInstance()->getLife(), 0);
}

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
    // The hero is held by a reference because its position is compared across the whole wait for
    // lives.
    hero->retain();
    const Vec2 start = hero->getPosition();
    // The press isn't released. The waiting level ignores it for 30 frames, and the same held
    // press moves the hero once the level starts.
    scene->pressRight(true);
    runFrames(30);
    EXPECT_EQ(hero->getPosition(), start);
    EXPECT_TRUE(scene->getFlow()->getIsWaitingForLives());

    // The countdown is over: the reward is offered; once it is stored the
    // level starts with full hearts.
    stage::NotificationCenter::getInstance()->postNotification(COUNTDOWN_FINISHED_MESSAGE);
    EXPECT_TRUE(isOpen("AlivePopup"));
    // The lives must be stored before the notice is posted, because the level takes them from the
    // player's record when it hears it. It starts during the call, so the state is checked without
    // running a frame.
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
    // Both outcomes run in one test. play() replaces the scene and stores the lives, hearts and
    // gems again, so the second round doesn't depend on how the first ended.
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
        // A watched video pays for the revival itself: the life comes back without gems passing
        // through the count, which stays at zero in both rounds.
        EXPECT_EQ(LevelScore::getInstance()->getNumberGem(), 0);
    }
}

} // namespace
