// Start-up of the application delegate: the art folder by screen, the view
// and search paths it leaves, the first scene and the level it opens.
#include "LevelTestSupport.h"
#include "app/AppDelegate.h"
#include "engine/platform/View.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "game/GameScene.h"
#include "game/PauseDialog.h"
#include "ui/UiStateReport.h"
#include "game/SimpleMap.h"

namespace fs = std::filesystem;

namespace {

// One screen and the folder it must get. The content scale is no field here, since the test works
// it out from the folder: 2 for "hd", 1 for anything else.
struct ScreenCase {
    float frameWidthPx;
    int maxTexturePx;
    int dpi;
    const char* folder;
};

// Each limit is tried from both sides while the other two values pass: 160 dpi gives "hd" and 159
// "sd", a width of 1001 "hd" and 1000 "sd", a texture size of 1025 "hd" and 1024 "sd". All three
// must pass at once, so the 720 px screen stays on "sd" even with 4096 px textures.
const ScreenCase SCREEN_CASES[] = {
    {1080.f, 2048, 160, "hd"}, {1080.f, 2048, 159, "sd"}, {1000.f, 2048, 320, "sd"}, {1001.f, 2048, 320, "hd"},
    {1080.f, 1024, 320, "sd"}, {1080.f, 1025, 320, "hd"}, {720.f, 4096, 320, "sd"},
};

// googletest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of ScreenCase; otherwise a failure shows the struct as raw bytes.
void PrintTo(const ScreenCase& c, std::ostream* out)
{
    *out << c.frameWidthPx << " px wide, textures to " << c.maxTexturePx << " px, " << c.dpi << " dpi";
}

class ScreenResolution : public testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenResolution, PicksTheArtFolderAndScale)
{
    const ScreenCase& c = GetParam();
    const AppDelegate::Resolution r = AppDelegate::chooseResolution(c.frameWidthPx, c.maxTexturePx, c.dpi);
    EXPECT_EQ(r.folder, c.folder);
    EXPECT_FLOAT_EQ(r.contentScale, r.folder == "hd" ? 2.f : 1.f);
}

// "Width1080Texture2048Dpi160".
INSTANTIATE_TEST_SUITE_P(Screens, ScreenResolution, testing::ValuesIn(SCREEN_CASES),
                         [](const testing::TestParamInfo<ScreenCase>& tested) {
                             const ScreenCase& c = tested.param;
                             // Test names may hold only letters, digits and underscores, so the
                             // width is cast to int: std::to_string of the float would give
                             // "1080.000000". Names must also differ, so no two cases may share
                             // all three numbers.
                             return "Width" + std::to_string(static_cast<int>(c.frameWidthPx)) + "Texture" +
                                    std::to_string(c.maxTexturePx) + "Dpi" + std::to_string(c.dpi);
                         });

class FirstLayer : public stage::Layer {
public:
    // The layer's class name is what the tests look for as "FirstLayer". autorelease gives up the
    // reference that new made, which leaves the scene as the layer's owner once addChild has taken
    // it.
    static stage::Scene* createScene()
    {
        auto* layer = new FirstLayer();
        layer->init();
        layer->autorelease();
        stage::Scene* scene = stage::Scene::create();
        scene->addChild(layer);
        return scene;
    }
};

class AppDelegateTest : public level_test::LevelTest {
protected:
    // Does everything short of launching, so that a test can still call setStartLevel before
    // applicationDidFinishLaunching. Height and texture limit are the same for all tests here, so
    // width and dpi alone pick the art: 1280 at 160 gives "hd", 720 at 320 gives "sd".
    void startWith(int frameWidthPx, int dpi)
    {
        view = std::make_unique<stage::View>(stage::createHeadlessBackend(frameWidthPx, 720),
                                             stage::Size(static_cast<float>(frameWidthPx), 720.f), dpi, 2048);
        stage::Director::getInstance()->setView(view.get());
        app = std::make_unique<AppDelegate>();
        app->setFirstSceneFactory([] { return FirstLayer::createScene(); });
    }
    void TearDown() override
    {
        // The director was given a plain pointer to the view, so it is reset while the view still
        // exists; the delegate goes before both.
        app.reset();
        stage::Director::getInstance()->reset();
        view.reset();
        LevelTest::TearDown();
    }
    static void mainLoop(int frames)
    {
        for (int i = 0; i < frames; ++i) stage::Director::getInstance()->mainLoop();
    }
    // The running scene's main layer after the next frame has swapped scenes.
    std::string mainLayer() const
    {
        // This plays a frame, so each call moves the game on although the method is const.
        stage::Director::getInstance()->mainLoop();
        return stage::RunReport::getMainLayerClassName(stage::Director::getInstance()->getRunningScene());
    }

    // Frames until the loading scene has handed over to the game (or 120
    // frames have gone); the game layer, held by the test, or null.
    GameScene* runToGame()
    {
        // mainLayer plays the frame of each round. The game layer is asked for only once the name
        // matches, and it is retained so that a later scene change cannot free it while the test
        // still uses it.
        for (int frame = 0; frame < 120; ++frame) {
            if (mainLayer() != "GameScene") continue;
            GameScene* game = AppDelegate::getRunningGameScene();
            if (game) heldGame.reset(game);
            return game;
        }
        return nullptr;
    }

    struct Held {
        stage::Ref* ref = nullptr;
        void reset(stage::Ref* r)
        {
            // Retaining before releasing keeps an object alive when it is set again over itself
            // and the test holds its last reference.
            if (r) r->retain();
            if (ref) ref->release();
            ref = r;
        }
        ~Held() { reset(nullptr); }
    };

    std::unique_ptr<stage::View> view;
    std::unique_ptr<AppDelegate> app;
    Held heldGame;
};

TEST_F(AppDelegateTest, StartUpSetsTheViewPathsAndDatabaseThenShowsTheFirstScene)
{
    startWith(1280, 160);
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    stage::Director* director = stage::Director::getInstance();
    EXPECT_EQ(view->getResolutionPolicy(), stage::ResolutionPolicy::FIXED_WIDTH);
    EXPECT_FLOAT_EQ(view->getDesignResolutionSize().width, 640.f);
    EXPECT_FLOAT_EQ(director->getContentScaleFactor(), 2.f);
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_TRUE(stage::TextureCache::getInstance()->isCompressedTexturesPremultiplied());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(stage::TextureCache::getInstance()->getArchiveKeyPart(i), AppDelegate::getTextureKeyPart(i));
    EXPECT_TRUE(DatabaseManager::getInstance()->isPrepared());

    const auto paths = stage::FileUtils::getInstance()->getSearchPaths();
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(fs::path(paths[1]).filename(), "hd");
    EXPECT_EQ(fs::path(paths[2]).filename(), "font_ttf");
    EXPECT_EQ(mainLayer(), "FirstLayer");
    const std::string state = stage::RunReport::makeStateJson(0, mainLayer());
    // The match includes line breaks and indentation, so a change in the report's layout fails
    // here as well as a change in the paths or their order.
    EXPECT_NE(state.find("\"search_paths\": [\n    \"\",\n    \"hd\",\n    \"font_ttf\"\n  ]"), std::string::npos)
        << state;
    EXPECT_NE(state.find("\"content_scale\": 2"), std::string::npos) << state;
}

TEST_F(AppDelegateTest, NarrowScreenGetsTheSingleResolutionArt)
{
    startWith(720, 320);
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    EXPECT_FLOAT_EQ(stage::Director::getInstance()->getContentScaleFactor(), 1.f);
    EXPECT_EQ(fs::path(stage::FileUtils::getInstance()->getSearchPaths()[1]).filename(), "sd");
}

TEST_F(AppDelegateTest, StartLevelOpensTheMapAndAFailingLevelFallsBackToTheFirstScene)
{
    startWith(1280, 160);
    app->setStartLevel(12, (fs::path(POCKO_FIXTURES) / "maps" / "small.tmx").string());
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    // Through the loading scene into the game.
    EXPECT_EQ(mainLayer(), "LoadingScene");
    ASSERT_NE(runToGame(), nullptr);
    EXPECT_EQ(LevelScore::getInstance()->getCurrentLevel(), 12);
    EXPECT_EQ(LevelScore::getInstance()->getCurrentWorld(), 2);
    const std::string state = stage::RunReport::makeStateJson(0, mainLayer());
    EXPECT_NE(state.find("\"columns\": 30"), std::string::npos) << state;

    // No shipped level 7 in this asset tree.
    EXPECT_FALSE(app->openLevel(7, ""));
    // openLevel returns false but still brings a scene change: the game that was running is
    // replaced by the next frame.
    EXPECT_EQ(mainLayer(), "FirstLayer");
    EXPECT_TRUE(logged("level 7 could not be loaded"));
}

// Going to the background pauses a level that is being played, once; a
// dialog already up (paused, quit asked) gets no second one; coming back from
// a rewarded video plays on without the pause dialog.
TEST_F(AppDelegateTest, BackgroundPausesOnlyALevelInPlayAndAWatchedVideoResumesIt)
{
    startWith(1280, 160);
    app->setStartLevel(12, (fs::path(POCKO_FIXTURES) / "maps" / "small.tmx").string());
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    GameScene* game = runToGame();
    ASSERT_NE(game, nullptr);
    // Counts the dialogs instead of asking whether one is open, since a second one on top of the
    // first is the failure looked for.
    auto pauseDialogs = [] {
        int count = 0;
        for (const std::string& name : UiStateReport::getOpenModalClassNames()) count += name == "PauseDialog";
        return count;
    };
    ASSERT_EQ(game->getPlayState(), GAME_SCENE_STATE_PLAYING);

    app->applicationDidEnterBackground();
    EXPECT_EQ(game->getPlayState(), GAME_SCENE_STATE_PAUSED);
    app->applicationWillEnterForeground();
    // Half a second of frames at 60 a second, so that a dialog opened with a delay would be
    // counted too.
    mainLoop(30);
    EXPECT_EQ(pauseDialogs(), 1);
    EXPECT_EQ(game->getPlayState(), GAME_SCENE_STATE_PAUSED);

    // Paused already: nothing more opens.
    app->applicationDidEnterBackground();
    app->applicationWillEnterForeground();
    mainLoop(30);
    EXPECT_EQ(pauseDialogs(), 1);

    // The quit question is up.
    game->onLevelQuit();
    ASSERT_EQ(game->getPlayState(), GAME_SCENE_STATE_QUIT_ASKED);
    app->applicationDidEnterBackground();
    app->applicationWillEnterForeground();
    mainLoop(30);
    EXPECT_EQ(game->getPlayState(), GAME_SCENE_STATE_QUIT_ASKED);
    EXPECT_EQ(pauseDialogs(), 1);

    // The host says a rewarded video was watched while in the background.
    game->onQuitLevelNoButtonClick();
    app->applicationDidEnterBackground();
    // Set between the two calls because the return to the foreground is where this state is acted
    // on. The pause dialog still open from before has to close as well, taking the count from 1 to
    // 0.
    game->setPlayState(GAME_SCENE_STATE_VIDEO_WATCHED);
    app->applicationWillEnterForeground();
    mainLoop(2);
    EXPECT_EQ(game->getPlayState(), GAME_SCENE_STATE_PLAYING);
    EXPECT_FALSE(game->getPopupShown());
    EXPECT_EQ(pauseDialogs(), 0);
}

TEST_F(AppDelegateTest, BackgroundStopsTheFramesAndForegroundResumesThem)
{
    startWith(1280, 160);
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    stage::Director* director = stage::Director::getInstance();
    app->applicationDidEnterBackground();
    EXPECT_FALSE(director->isAnimating());
    EXPECT_TRUE(director->isPaused());
    app->applicationWillEnterForeground();
    EXPECT_TRUE(director->isAnimating());
    EXPECT_FALSE(director->isPaused());
}

} // namespace
