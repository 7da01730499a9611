// The loading scene with the shipped art: what it empties and reads for a
// level, what it keeps for the next level of the same world, the boss
// skeleton a world's last level gets before its first window is built, and
// the passage to the game scene.
#include "LevelTestSupport.h"
#include "UiTestSupport.h"
#include "game/GameObject.h"
#include "game/GameScene.h"
#include "game/LoadingScene.h"
#include "game/MapObjectFactory.h"
#include "objects/enemies/SkeletonPool.h"
#include "ui/UiFactory.h"

using namespace ui_test;

namespace {

class LoadingSceneTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // A small flat level stands in for every level the scene opens.
        const int columns = 30;
        std::vector<std::string> terrain = level_test::blankRows(columns, 6);
        terrain[5] = std::string(columns, '#');
        std::vector<std::string> start = level_test::blankRows(columns, 6);
        start[4][2] = 'S';
        start[4][27] = 'C';
        level_test::writeMap(dir / "level.tmx", columns, 6, {{"Terrain", terrain}, {"Player", start}});
        GameScene::setTileMapPath((dir / "level.tmx").string());
        SkeletonPool::getInstance()->purgePool();
    }
    void TearDown() override
    {
        MapObjectFactory::setBuilderOverride(nullptr);
        GameScene::setTileMapPath("");
        LoadingScene::setWorldMapSceneFactory(nullptr);
        SkeletonPool::getInstance()->purgePool();
        UiTest::TearDown();
    }

    // The loading layer of a fresh loading scene, held by the test.
    LoadingScene* loading(int type, int value, bool clearFirst)
    {
        stage::Scene* scene = LoadingScene::createScene(type, value, clearFirst);
        if (!scene) return nullptr;
        held.pushBack(scene);
        return dynamic_cast<LoadingScene*>(scene->getChildren().front());
    }

    static bool loaded(const std::string& sheet)
    {
        return stage::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(sheet);
    }
    static bool hasFrame(const std::string& name)
    {
        return stage::SpriteFrameCache::getInstance()->getSpriteFrameByName(name) != nullptr;
    }
    std::string runningLayer() const
    {
        return stage::RunReport::getMainLayerClassName(stage::Director::getInstance()->getRunningScene());
    }

    stage::Vector<stage::Scene*> held;
};

TEST_F(LoadingSceneTest, PictureHasTenSegmentsTheLastThreeAlike)
{
    LoadingScene* layer = loading(LOADING_TYPE_GAME, 3, true);
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->getSegments().size(), 10u);
    const auto& segments = layer->getSegments();
    EXPECT_FLOAT_EQ(segments[0]->getPositionX(), 140.f);
    for (std::size_t i = 1; i < segments.size(); ++i) {
        EXPECT_FLOAT_EQ(segments[i]->getPositionX(),
                        segments[i - 1]->getPositionX() + segments[i - 1]->getBoundingBox().size.width + 15.f);
        EXPECT_FLOAT_EQ(segments[i]->getPositionY(), 220.f);
    }
    EXPECT_TRUE(segments[9]->isFrameDisplayed(stage::SpriteFrameCache::getInstance()->getSpriteFrameByName("loading_8.png")));
    EXPECT_TRUE(segments[8]->isFrameDisplayed(stage::SpriteFrameCache::getInstance()->getSpriteFrameByName("loading_8.png")));
}

// Into a level of another world: what nothing uses goes, the level's sheets
// are read (their frames back even when a purge took them), and the pool is
// emptied on a level that is no boss level.
TEST_F(LoadingSceneTest, LevelOfAnotherWorldPurgesThenPreloads)
{
    ASSERT_TRUE(stage::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("shop.plist"));
    ASSERT_TRUE(stage::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sprites.plist"));
    ASSERT_TRUE(hasFrame("shop_amount_board.png"));
    // Nothing holds the shared sheet's frames either: the purge takes them,
    // and the preload must bring them back.
    SkeletonPool::getInstance()->loadDataWithLevelID(20);
    ASSERT_EQ(SkeletonPool::getInstance()->getEntryCount(), 1);
    // A frame passes: what was only just made is no longer held by the pool.
    runFrames(1);
    LoadingScene* layer = loading(LOADING_TYPE_GAME, 25, true);
    ASSERT_NE(layer, nullptr);
    layer->loadResources();
    EXPECT_FALSE(hasFrame("shop_amount_board.png"));
    for (const std::string& sheet : LoadingScene::getLevelSheets(3)) EXPECT_TRUE(loaded(sheet)) << sheet;
    EXPECT_TRUE(hasFrame("btn_move.png"));
    EXPECT_TRUE(hasFrame("parallax3_11.png"));
    EXPECT_EQ(SkeletonPool::getInstance()->getEntryCount(), 0);
    EXPECT_EQ(LevelScore::getInstance()->getCurrentLevel(), 25);
    EXPECT_EQ(LevelScore::getInstance()->getCurrentWorld(), 3);
}

// The next level of the same world keeps what is in the caches, the boss
// pool among them; the world map always empties them.
TEST_F(LoadingSceneTest, SameWorldKeepsTheCachesAndTheMapEmptiesThem)
{
    stage::SpriteFrameCache* frames = stage::SpriteFrameCache::getInstance();
    ASSERT_TRUE(frames->addSpriteFramesWithFile("shop.plist"));
    const std::size_t shopFrames = frames->getSpriteFrameCount();
    SkeletonPool::getInstance()->loadDataWithLevelID(30);
    ASSERT_EQ(SkeletonPool::getInstance()->getEntryCount(), 1);
    LoadingScene* same = loading(LOADING_TYPE_GAME, 24, false);
    ASSERT_NE(same, nullptr);
    same->loadResources();
    EXPECT_GE(frames->getSpriteFrameCount(), shopFrames);
    EXPECT_TRUE(hasFrame("shop_amount_board.png"));
    EXPECT_EQ(SkeletonPool::getInstance()->getEntryCount(), 1);

    // Whatever the flag says, the way to the map empties the caches.
    LoadingScene* map = loading(LOADING_TYPE_MAP, 3, false);
    ASSERT_NE(map, nullptr);
    stage::Director::getInstance()->replaceScene(map->getScene());
    runFrames(2);
    map->loadResources();
    EXPECT_EQ(SkeletonPool::getInstance()->getEntryCount(), 0);
    EXPECT_FALSE(hasFrame("shop_amount_board.png"));
}

// A screen after the passage asks whether its sheet is loaded before it makes
// its buttons. Whether the loading scene read that sheet again (the info
// dialog's, on the way into a level) or only purged it (the game-over
// dialog's, and every sheet on the way to the map), the buttons find their
// pictures.
TEST_F(LoadingSceneTest, ButtonsAfterThePassageFindTheirPictures)
{
    struct SheetButton {
        const char* sheet;
        const char* button;
    };
    const SheetButton screens[] = {{"gov_dialog.plist", "gov_btn_map.png"}, {"info_dialog.plist", "btn_yes.png"}};
    auto makeButtons = [&](const char* passage) {
        for (const SheetButton& screen : screens) {
            EXPECT_TRUE(UiFactory::loadSheet(screen.sheet)) << passage << ": " << screen.sheet;
            EXPECT_NE(UiFactory::createButton(screen.button, [](stage::Ref*) {}), nullptr)
                << passage << ": " << screen.button;
        }
    };
    makeButtons("before");
    // The dialogs close: nothing holds their pictures any more.
    runFrames(1);

    LoadingScene* level = loading(LOADING_TYPE_GAME, 25, true);
    ASSERT_NE(level, nullptr);
    level->loadResources();
    EXPECT_FALSE(hasFrame("gov_btn_map.png"));
    EXPECT_TRUE(loaded("info_dialog.plist"));
    makeButtons("into a level");
    runFrames(1);

    LoadingScene* map = loading(LOADING_TYPE_MAP, 3, false);
    ASSERT_NE(map, nullptr);
    stage::Director::getInstance()->replaceScene(map->getScene());
    runFrames(2);
    map->loadResources();
    for (const SheetButton& screen : screens) EXPECT_FALSE(hasFrame(screen.button)) << screen.button;
    makeButtons("to the map");
}

struct PoolCase {
    const char* name;
    int level;
    int entries;
};

class LoadingScenePool : public LoadingSceneTest, public testing::WithParamInterface<PoolCase> {};

// A world's last level gets its boss's skeleton, and before the game scene
// builds its first window: every object of that window already finds it.
TEST_P(LoadingScenePool, BossSkeletonIsReadyBeforeTheFirstWindow)
{
    const PoolCase& c = GetParam();
    std::vector<int> poolWhenBuilt;
    MapObjectFactory::setBuilderOverride([&poolWhenBuilt](TILE_MAP_DATA&) -> GameObject* {
        poolWhenBuilt.push_back(SkeletonPool::getInstance()->getEntryCount());
        return nullptr;
    });
    LoadingScene* layer = loading(LOADING_TYPE_GAME, c.level, true);
    ASSERT_NE(layer, nullptr);
    stage::Director::getInstance()->replaceScene(layer->getScene());
    // The picture's delay, the preload, then the fade to the game.
    runFrames(80);
    EXPECT_EQ(runningLayer(), "GameScene");
    EXPECT_EQ(SkeletonPool::getInstance()->getEntryCount(), c.entries);
    ASSERT_FALSE(poolWhenBuilt.empty());
    EXPECT_EQ(poolWhenBuilt.front(), c.entries);
    if (c.entries > 0) {
        EXPECT_NE(SkeletonPool::getInstance()->getSkeletonDataWithGameObjectType(GAME_OBJECT_TYPE_2_TESK_DAI_CA_BOSS),
                  nullptr);
    }
}

const PoolCase POOL_CASES[] = {{"Level30HasTheBoss", 30, 1}, {"Level25HasNone", 25, 0}};

INSTANTIATE_TEST_SUITE_P(Levels, LoadingScenePool, testing::ValuesIn(POOL_CASES),
                         [](const testing::TestParamInfo<PoolCase>& item) { return std::string(item.param.name); });

// A level that cannot be built leads to the world map instead.
TEST_F(LoadingSceneTest, UnreadableLevelGoesToTheWorldMap)
{
    GameScene::setTileMapPath((dir / "missing.tmx").string());
    LoadingScene::setWorldMapSceneFactory([] {
        stage::Scene* scene = stage::Scene::create();
        scene->addChild(stage::Layer::create());
        return scene;
    });
    LoadingScene* layer = loading(LOADING_TYPE_GAME, 3, true);
    ASSERT_NE(layer, nullptr);
    stage::Director::getInstance()->replaceScene(layer->getScene());
    runFrames(80);
    EXPECT_EQ(runningLayer(), "Layer");
}

} // namespace
