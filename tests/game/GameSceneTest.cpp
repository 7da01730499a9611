// The game scene on a small flat level with the shipped art: where a touch
// lands, the held jump over landings, sliding between the move buttons, the
// back key by play state, the bands behind a run, the keys, the hearts a
// level starts with, and the messages after the last level of a world.
#include "LevelTestSupport.h"
#include "UiTestSupport.h"
#include "data/ShopItem.h"
#include "data/WorldInfo.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/View.h"
#include "engine/render/RenderBackend.h"
#include "engine/scene/Director.h"
#include "game/EnvironmentParallax.h"
#include "game/GameScene.h"
#include "game/LoadingScene.h"
#include "game/OkDialog.h"
#include "game/ScoreBoard.h"
#include "game/SimpleMap.h"
#include "objects/player/Player.h"
#include "platform/NotificationNames.h"
#include "shop/ShopScene.h"

using namespace ui_test;
using stage::KeyCode;
using stage::TouchPhase;
using stage::Vec2;

namespace {

class GameSceneTest : public UiTest {
protected:
    void TearDown() override
    {
        GameScene::setTileMapPath("");
        STAGE_SAFE_RELEASE_NULL(game);
        UiTest::TearDown();
    }

    // A flat level of 60 columns with the start on the left; the game scene
    // of `level` playing it, held by the test.
    GameScene* play(int level = 3, int storedHp = 5)
    {
        const int columns = 60;
        std::vector<std::string> terrain = level_test::blankRows(columns, 6);
        terrain[5] = std::string(columns, '#');
        std::vector<std::string> start = level_test::blankRows(columns, 6);
        start[4][2] = 'S';
        start[4][57] = 'C';
        level_test::writeMap(dir / "level.tmx", columns, 6, {{"Terrain", terrain}, {"Player", start}});
        PlayerInfo* player = PlayerInfo::getInstance();
        player->setLife(3);
        player->setHp(storedHp);
        player->updatePlayerInfo();
        const int world = (level - 1) / 10 + 1;
        LevelScore::getInstance()->setCurrentLevel(level);
        LevelScore::getInstance()->setCurrentWorld(world);
        for (const std::string& sheet : LoadingScene::getLevelSheets(world))
            stage::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        GameScene::setTileMapPath((dir / "level.tmx").string());
        stage::Scene* next = GameScene::createScene();
        if (!next) return nullptr;
        stage::Director::getInstance()->replaceScene(next);
        runFrames(2);
        game = dynamic_cast<GameScene*>(next->getChildByTag(GameScene::LAYER_TAG));
        if (game) game->retain();
        return game;
    }

    static void touch(TouchPhase phase, int id, const Vec2& at)
    {
        stage::Director::getInstance()->getEventDispatcher()->dispatchTouch(phase, id, at);
    }
    static void key(KeyCode code, bool down)
    {
        stage::Director::getInstance()->getEventDispatcher()->dispatchKey(code, down);
    }
    static void tapKey(KeyCode code)
    {
        key(code, true);
        key(code, false);
    }
    bool isOpen(const std::string& name) const
    {
        for (const std::string& open : UiStateReport::getOpenModalClassNames())
            if (open == name) return true;
        return false;
    }

    GameScene* game = nullptr;
};

TEST_F(GameSceneTest, BuildsTheSceneTheApplicationFindsByItsTags)
{
    ASSERT_NE(play(), nullptr);
    stage::Scene* scene = stage::Director::getInstance()->getRunningScene();
    EXPECT_EQ(scene->getTag(), GameScene::SCENE_TAG);
    EXPECT_EQ(game->getTag(), GameScene::LAYER_TAG);
    EXPECT_EQ(game->getPlayState(), GAME_SCENE_STATE_PLAYING);
    ASSERT_NE(game->getFarBackground(), nullptr);
    ASSERT_NE(game->getNearParallax(), nullptr);
    ASSERT_NE(game->getFarParallax(), nullptr);
    EXPECT_FLOAT_EQ(game->getNearParallax()->getHorizontalVelocity(), 0.2f);
    EXPECT_FLOAT_EQ(game->getFarParallax()->getHorizontalVelocity(), 0.1f);
    // Two pictures a band, each shown twice.
    EXPECT_EQ(game->getNearParallax()->getItems().size(), 4u);
    EXPECT_EQ(stage::AudioEngine::getInstance()->getPlayingMusicPath(), "sync_assets/sound/World_1.ogg");
}

// A touch exactly on the half-way line belongs to the move side: there it is
// within the right move button's radius; just past it, neither the move
// buttons nor the jump button (too far) take it.
TEST_F(GameSceneTest, TouchAtTheHalfWayLineIsTheLeftHalf)
{
    ASSERT_NE(play(), nullptr);
    const float y = game->getRightButton()->getPositionY();
    touch(TouchPhase::BEGAN, 1, Vec2(GameScene::HALF_SCREEN_X_PT, y));
    EXPECT_EQ(game->getControlState(), 2);
    EXPECT_EQ(game->getDirection(), MOVE_DIRECTION_RIGHT);
    EXPECT_TRUE(game->getTouchMoveSet());
    touch(TouchPhase::ENDED, 1, Vec2(GameScene::HALF_SCREEN_X_PT, y));
    EXPECT_EQ(game->getControlState(), 0);

    touch(TouchPhase::BEGAN, 2, Vec2(GameScene::HALF_SCREEN_X_PT + 0.5f, y));
    EXPECT_EQ(game->getControlState(), 0);
    EXPECT_FALSE(game->getTouchMoveSet());
    EXPECT_FALSE(game->isJumpHeld());
}

// A finger held on the jump button survives two landings; the third forgets
// it, so a lost touch end cannot block jumping. A second finger on the button
// while one holds it does not jump again.
TEST_F(GameSceneTest, HeldJumpTouchIsForgottenAfterThreeLandings)
{
    ASSERT_NE(play(), nullptr);
    const Vec2 jump = game->getJumpButton()->getPosition();
    touch(TouchPhase::BEGAN, 1, jump);
    ASSERT_TRUE(game->isJumpHeld());
    EXPECT_EQ(game->getJumpButton()->getTag(), 1);
    touch(TouchPhase::BEGAN, 2, jump);
    game->synStateWithMap();
    EXPECT_TRUE(game->isJumpHeld());
    EXPECT_EQ(game->getJumpLandings(), 2);
    game->synStateWithMap();
    EXPECT_TRUE(game->isJumpHeld());
    EXPECT_EQ(game->getJumpLandings(), 1);
    game->synStateWithMap();
    EXPECT_FALSE(game->isJumpHeld());
    EXPECT_EQ(game->getJumpLandings(), GameScene::JUMP_LANDINGS);
    // The lost finger's end only resets the button; a new finger jumps.
    touch(TouchPhase::ENDED, 1, jump);
    EXPECT_EQ(game->getJumpButton()->getTag(), 0);
    touch(TouchPhase::BEGAN, 3, jump);
    EXPECT_TRUE(game->isJumpHeld());
}

// Sliding the finger from the left button onto the right one turns the hero
// without lifting it; sliding on into the right half stops nothing.
TEST_F(GameSceneTest, SlidingFromLeftToRightSwitchesDirection)
{
    ASSERT_NE(play(), nullptr);
    const Vec2 left = game->getLeftButton()->getPosition();
    const Vec2 right = game->getRightButton()->getPosition();
    touch(TouchPhase::BEGAN, 1, left);
    EXPECT_EQ(game->getDirection(), MOVE_DIRECTION_LEFT);
    EXPECT_EQ(game->getLeftButton()->getTag(), 1);
    touch(TouchPhase::MOVED, 1, right);
    EXPECT_EQ(game->getDirection(), MOVE_DIRECTION_RIGHT);
    EXPECT_EQ(game->getControlState(), 2);
    EXPECT_EQ(game->getRightButton()->getTag(), 1);
    EXPECT_EQ(game->getLeftButton()->getTag(), 0);
    EXPECT_TRUE(game->getLeftButton()->isFlippedX());
    touch(TouchPhase::MOVED, 1, Vec2(500.f, right.y));
    EXPECT_EQ(game->getControlState(), 2);
    EXPECT_EQ(game->getDirection(), MOVE_DIRECTION_RIGHT);
    touch(TouchPhase::ENDED, 1, Vec2(500.f, right.y));
    EXPECT_EQ(game->getControlState(), 0);
    EXPECT_EQ(game->getRightButton()->getTag(), 0);
}

// The back key: playing, it pauses (one dialog, however often); paused, it
// resumes; on the quit question it goes back to the pause dialog.
TEST_F(GameSceneTest, BackKeyActsByPlayState)
{
    ASSERT_NE(play(), nullptr);
    tapKey(KeyCode::KEY_BACK);
    EXPECT_EQ(game->getPlayState(), GAME_SCENE_STATE_PAUSED);
    EXPECT_TRUE(isOpen("PauseDialog"));
    game->pauseGame(nullptr);
    EXPECT_EQ(UiStateReport::getOpenModalClassNames().size(), 1u);
    runFrames(90);

    tapKey(KeyCode::KEY_BACK);
    runFrames(30);
    EXPECT_EQ(game->getPlayState(), GAME_SCENE_STATE_PLAYING);
    EXPECT_FALSE(game->getPopupShown());
    EXPECT_FALSE(isOpen("PauseDialog"));

    tapKey(KeyCode::KEY_P);
    ASSERT_EQ(game->getPlayState(), GAME_SCENE_STATE_PAUSED);
    game->onLevelQuit();
    EXPECT_EQ(game->getPlayState(), GAME_SCENE_STATE_QUIT_ASKED);
    EXPECT_TRUE(isOpen("InfoDialog"));
    runFrames(90);
    tapKey(KeyCode::KEY_BACK);
    runFrames(30);
    EXPECT_EQ(game->getPlayState(), GAME_SCENE_STATE_PAUSED);
    EXPECT_FALSE(isOpen("InfoDialog"));
    EXPECT_TRUE(isOpen("PauseDialog"));
    // The same answers without a dialog on top to take the key.
    game->onKeyBack();
    EXPECT_EQ(game->getPlayState(), GAME_SCENE_STATE_PLAYING);
}

// The bands follow the hero's run at a fifth and a tenth of its motion.
TEST_F(GameSceneTest, ParallaxBandsMoveAtTheirShareOfTheRun)
{
    ASSERT_NE(play(), nullptr);
    Player* hero = game->getMap()->getPlayer();
    ASSERT_NE(hero, nullptr);
    const float startX = hero->getPositionX();
    key(KeyCode::KEY_RIGHT_ARROW, true);
    runFrames(150);
    key(KeyCode::KEY_RIGHT_ARROW, false);
    hero = game->getMap()->getPlayer();
    const float run = hero->getPositionX() - startX;
    ASSERT_GT(run, 200.f);
    EXPECT_NEAR(game->getNearParallax()->getScrollPositionX(), -0.2f * run, 0.05f);
    EXPECT_NEAR(game->getFarParallax()->getScrollPositionX(), -0.1f * run, 0.05f);
    // On a frame of 2560 x 1440 pixels (four a point) each band is shown at
    // the whole pixel nearest to where it has moved, so its frame-wide
    // pictures keep their width in pixels from frame to frame.
    stage::View view(nullptr, stage::Size(2560, 1440), 320, 2048);
    view.setDesignResolutionSize(640, 640, stage::ResolutionPolicy::FIXED_WIDTH);
    ASSERT_FLOAT_EQ(view.getScaleX(), 4.f);
    stage::Director::getInstance()->setView(&view);
    for (EnvironmentParallax* band : {game->getNearParallax(), game->getFarParallax()}) {
        const float before = band->getScrollPositionX();
        for (float step : {0.37f, 1.013f, -2.71f, 0.0625f}) {
            band->move(stage::Vec2::ZERO, stage::Vec2(step, 0.f));
            const float shown = band->getPositionX() * 4.f;
            EXPECT_EQ(shown, std::round(shown)) << "after a step of " << step;
            EXPECT_LE(std::fabs(band->getPositionX() - band->getScrollPositionX()), 0.125f + 1e-4f);
        }
        EXPECT_NEAR(band->getScrollPositionX(),
                    before - band->getHorizontalVelocity() * (0.37f + 1.013f - 2.71f + 0.0625f), 1e-3f);
    }
    stage::Director::getInstance()->setView(nullptr);
    // Past one period the near band has wrapped an item round.
    EXPECT_LT(std::fabs(game->getNearParallax()->getScrollOffset()), game->getNearParallax()->getPeriod());
}

// A key already down when the level starts counts as held.
TEST_F(GameSceneTest, KeyHeldBeforeTheLevelStartsIsHeld)
{
    key(KeyCode::KEY_RIGHT_ARROW, true);
    ASSERT_NE(play(), nullptr);
    const float startX = game->getMap()->getPlayer()->getPositionX();
    runFrames(30);
    EXPECT_EQ(game->getControlState(), 2);
    EXPECT_GT(game->getMap()->getPlayer()->getPositionX(), startX + 20.f);
    key(KeyCode::KEY_RIGHT_ARROW, false);
    runFrames(1);
    EXPECT_EQ(game->getControlState(), 0);
}

TEST_F(GameSceneTest, StoredHeartsOfZeroBecomeFiveAtTheStart)
{
    ASSERT_NE(play(3, 0), nullptr);
    EXPECT_EQ(LevelScore::getInstance()->getHeathPoint(), 5);
    EXPECT_EQ(game->getScoreBoard()->getVisibleHearts(), 5);
    // Stored, not only in play.
    PlayerInfo::destroyInstance();
    EXPECT_EQ(PlayerInfo::getInstance()->getHp(), 5);
}

TEST_F(GameSceneTest, ScoreBoardShowsTheCountsAndTheBoostersSideBySide)
{
    ASSERT_NE(play(), nullptr);
    LevelScore* score = LevelScore::getInstance();
    score->changeNumberCoin(7);
    score->changeNumberBlood(-2);
    ScoreBoard* board = game->getScoreBoard();
    EXPECT_EQ(board->getVisibleHearts(), 3);
    EXPECT_NE(board->getStateJson().find("\"coins\":7"), std::string::npos) << board->getStateJson();

    score->setFactor(2);
    score->updateBoosterIndicator();
    ASSERT_TRUE(board->isDoubleScoreIndicatorShown());
    EXPECT_FALSE(board->isMagnetIndicatorShown());
    const float alone = board->getDoubleScoreIndicator()->getPositionX();
    score->setIsMagnet(true);
    score->updateBoosterIndicator();
    ASSERT_TRUE(board->isMagnetIndicatorShown());
    EXPECT_FLOAT_EQ(board->getMagnetIndicator()->getPositionX(), alone);
    EXPECT_FLOAT_EQ(board->getDoubleScoreIndicator()->getPositionX(),
                    alone + 0.7f * board->getDoubleScoreIndicator()->getContentSize().width);
}

// The shop is pushed over a level with what the level holds stored first;
// what is bought there is in the level when the shop returns.
TEST_F(GameSceneTest, ShopPushedOverTheLevelPaysFromWhatTheLevelHoldsAndGivesItBack)
{
    ASSERT_NE(play(), nullptr);
    ShopScene::installEntries();
    stage::Scene* level = stage::Director::getInstance()->getRunningScene();
    LevelScore* score = LevelScore::getInstance();
    // Coins picked up in the level and not stored yet.
    score->setNumberCoin(150);
    const int iceCreams = score->getNumberKem();
    game->onPushShop();
    runFrames(2);
    stage::Scene* shopScene = stage::Director::getInstance()->getRunningScene();
    ASSERT_NE(shopScene, level);
    auto* shop = dynamic_cast<ShopScene*>(shopScene->getChildren().front());
    ASSERT_NE(shop, nullptr);
    EXPECT_FALSE(shop->getWillBeReplaced());
    // The first ice-cream pack: 10 for 100 coins.
    shop->buttonBuyClickHandler(nullptr);
    EXPECT_EQ(shop->getLastMessage(), "Your purchase Scoop successful");
    shop->buttonBackClickHandler(nullptr);
    runFrames(2);
    GameScene::setShopSceneFactory(nullptr);

    EXPECT_EQ(stage::Director::getInstance()->getRunningScene(), level);
    EXPECT_EQ(score->getNumberCoin(), 50);
    EXPECT_EQ(score->getNumberKem(), iceCreams + 10);
    EXPECT_EQ(PlayerInfo::getInstance()->getCoin(), 50);
    EXPECT_EQ(ShopItem::create(SHOP_ITEM_MOX_COIN)->getQuantity(), 50);
}

struct NextCase {
    const char* name;
    int level;
    bool nextWorldUnlocked;
    // The OK dialog's type, or 0 when the next level opens.
    int okType;
};

class GameSceneNext : public GameSceneTest, public testing::WithParamInterface<NextCase> {};

// After the last level comes the "coming soon" message; after a world's last
// level with the next world locked, that world's locked message; otherwise
// the next level opens through the loading scene.
TEST_P(GameSceneNext, NextButtonLeadsOnByLevelAndWorld)
{
    const NextCase& c = GetParam();
    ASSERT_NE(play(c.level), nullptr);
    if (WorldInfo* next = WorldInfo::create(LevelScore::getInstance()->getCurrentWorld() + 1)) {
        next->setUnlocked(c.nextWorldUnlocked);
        next->createOrUpdateWorldInfo();
    }
    stage::NotificationCenter::getInstance()->postNotification(SHOW_CONFIRM_DIALOG_GAME_SCENE_MESSAGE, nullptr);
    runFrames(2);
    auto* ok = dynamic_cast<OkDialog*>(game->getMessageDialog());
    if (c.okType == 0) {
        EXPECT_EQ(ok, nullptr);
        EXPECT_EQ(stage::RunReport::getMainLayerClassName(stage::Director::getInstance()->getRunningScene()),
                  "LoadingScene");
        return;
    }
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getType(), c.okType);
    EXPECT_TRUE(isOpen("OkDialog"));
}

const NextCase NEXT_CASES[] = {
    {"LastLevelIsComingSoon", 50, true, OkDialog::OK_DIALOG_TYPE_MESSAGE},
    {"LockedNextWorld", 10, false, OkDialog::OK_DIALOG_TYPE_UNLOCK_WORLD_2},
    {"UnlockedNextWorld", 10, true, 0},
    {"SameWorld", 4, false, 0},
};

INSTANTIATE_TEST_SUITE_P(Levels, GameSceneNext, testing::ValuesIn(NEXT_CASES),
                         [](const testing::TestParamInfo<NextCase>& param) { return std::string(param.param.name); });

} // namespace
