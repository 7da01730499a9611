// A whole frame of a shipped level on the software back end: the world step,
// the engine frame (scheduler, scene visit) and the headless draw, at
// 1280 x 720 (sd art, 160 DPI) and at 2560 x 1440 (hd art, 320 DPI). The
// level is the densest one shipped (46: the most sprites and terrain in its
// first screens). The hero stands (its idle squash is the scaled sprite the
// software scaler finds hardest), then runs a little right, stands and runs
// back, so the camera and the streaming window move as in play while every
// repetition does much the same work.
//
// Two hosts: `BM_LevelFrame` puts the bare map in a plain scene and drives it
// directly; `BM_GameSceneFrame` plays the level in the game scene (far
// background, parallax bands, buttons, score board over the map) driven by
// the arrow keys as a player would, so the world step and the board's update
// run in the scene's own update. The figure is the median time a frame;
// `director_share` is the part of it spent in the director's frame (actions,
// scheduler, scene visit, draw); for the game scene that is the whole frame.
// `worst_frame_ms` is the slowest single frame of a repetition.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "data/DatabaseManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/View.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/GameScene.h"
#include "game/LevelScore.h"
#include "game/LoadingScene.h"
#include "game/SimpleMap.h"

namespace {

namespace fs = std::filesystem;

constexpr int LEVEL = 46;
constexpr int WORLD = (LEVEL - 1) / LevelScore::LEVELS_PER_WORLD + 1;
constexpr float DESIGN_WIDTH_PT = 640.f;
constexpr float DESIGN_HEIGHT_PT = 640.f;
constexpr int MAX_TEXTURE_PX = 2048;
// One cycle: stand, run right, stand, run left (frames each).
constexpr int PHASE_FRAMES = 45;
// Frames run before measuring, so the level has settled (the hero landed,
// the first window streamed in).
constexpr int WARM_UP_FRAMES = 30;

struct FrameSize {
    int width;
    int height;
    int dpi;
};

const FrameSize SIZES[] = {{1280, 720, 160}, {2560, 1440, 320}};

enum class Host { PLAIN_SCENE, GAME_SCENE };

bool prepareOnce()
{
    static bool done = false;
    static bool ready = false;
    if (done) return ready;
    done = true;
    stage::Log::setMinLevel(stage::LogLevel::Error);
    stage::AudioEngine::setDeviceEnabled(false);
    const fs::path dir = fs::temp_directory_path() / ("pocko-levelframe-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    stage::FileUtils::getInstance()->setWritablePath(dir.string());
    DatabaseManager::setAssetCopier([](const char*, const char*) { return false; });
    DatabaseManager::getInstance()->prepareDatabase();
    ready = fs::is_directory(fs::path(POCKO_ASSETS) / "sync_assets");
    return ready;
}

// Everything one size needs: the headless view, the art of its resolution.
class LevelHost {
public:
    LevelHost(const FrameSize& size, Host host) : _host(host)
    {
        auto backend = stage::createHeadlessBackend(size.width, size.height);
        if (!backend) return;
        _view = std::make_unique<stage::View>(
            std::move(backend), stage::Size(static_cast<float>(size.width), static_cast<float>(size.height)),
            size.dpi, MAX_TEXTURE_PX);
        _view->setDesignResolutionSize(DESIGN_WIDTH_PT, DESIGN_HEIGHT_PT, stage::ResolutionPolicy::FIXED_WIDTH);
        stage::Director* director = stage::Director::getInstance();
        director->setView(_view.get());
        director->setAnimationInterval(1.0 / 60.0);
        const AppDelegate::Resolution resolution =
            AppDelegate::chooseResolution(static_cast<float>(size.width), MAX_TEXTURE_PX, size.dpi);
        director->setContentScaleFactor(resolution.contentScale);
        const fs::path assets(POCKO_ASSETS);
        stage::FileUtils::getInstance()->setSearchPaths(
            {"", (assets / resolution.folder).string(), (assets / "sync_assets").string(), assets.string()});
        stage::FileUtils::getInstance()->setDefaultResourceRootPath(assets.string());
        _folder = resolution.folder;

        stage::seedRandom(1);
        LevelScore* score = LevelScore::getInstance();
        score->reset();
        score->setCurrentLevel(LEVEL);
        score->setCurrentWorld(WORLD);
        stage::SpriteFrameCache* frames = stage::SpriteFrameCache::getInstance();
        stage::Scene* scene = nullptr;
        if (host == Host::GAME_SCENE) {
            // The sheets the loading scene preloads before it opens the level.
            for (const std::string& sheet : LoadingScene::getLevelSheets(WORLD)) {
                if (!frames->addSpriteFramesWithFile(sheet)) return;
            }
            scene = GameScene::createScene();
            _game = scene ? dynamic_cast<GameScene*>(scene->getChildByTag(GameScene::LAYER_TAG)) : nullptr;
            if (!_game) return;
            _game->retain();
            _map = _game->getMap();
        } else {
            if (!frames->addSpriteFramesWithFile("sprites.plist") ||
                !frames->addSpriteFramesWithFile("World" + std::to_string(WORLD) + ".plist"))
                return;
            _map = SimpleMap::create();
            if (!_map) return;
            scene = stage::Scene::create();
            scene->addChild(_map);
            _map->loadMap();
            score->setHeathPoint(LevelScore::MAX_HEATH_POINT);
        }
        _map->retain();
        director->runWithScene(scene);
        for (int i = 0; i < WARM_UP_FRAMES; ++i) frame(0);
    }

    ~LevelHost()
    {
        stage::Director* director = stage::Director::getInstance();
        director->reset();
        if (_map) _map->release();
        if (_game) _game->release();
        stage::SpriteFrameCache::getInstance()->removeSpriteFrames();
        stage::TextureCache::getInstance()->removeAllTextures();
        stage::AutoreleasePool::getInstance()->clear();
        director->setView(nullptr);
    }

    bool ready() const { return _map && _map->getPlayer(); }
    const std::string& folder() const { return _folder; }

    // One frame; the seconds spent drawing are added to `drawSeconds`.
    void frame(int index, double* drawSeconds = nullptr)
    {
        const int phase = (index / PHASE_FRAMES) % 4;
        if (_host == Host::GAME_SCENE) {
            // The arrow keys go down and up where a phase starts.
            if (index % PHASE_FRAMES == 0) {
                stage::EventDispatcher* events = stage::Director::getInstance()->getEventDispatcher();
                events->dispatchKey(stage::KeyCode::KEY_RIGHT_ARROW, phase == 1);
                events->dispatchKey(stage::KeyCode::KEY_LEFT_ARROW, phase == 3);
            }
        } else if (phase == 1) {
            _map->run(MOVE_DIRECTION_RIGHT);
        } else if (phase == 3) {
            _map->run(MOVE_DIRECTION_LEFT);
        } else {
            _map->idle(phase == 0 ? MOVE_DIRECTION_RIGHT : MOVE_DIRECTION_LEFT);
        }
        const auto start = std::chrono::steady_clock::now();
        stage::Director::getInstance()->mainLoop();
        if (drawSeconds) *drawSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

private:
    Host _host;
    std::unique_ptr<stage::View> _view;
    SimpleMap* _map = nullptr;
    GameScene* _game = nullptr;
    std::string _folder;
};

void runFrames(benchmark::State& state, Host which)
{
    const FrameSize& size = SIZES[state.range(0)];
    if (!prepareOnce()) {
        state.SkipWithError("the packaged asset tree is missing");
        return;
    }
    LevelHost host(size, which);
    if (!host.ready()) {
        state.SkipWithError("the level could not be loaded");
        return;
    }
    int index = 0;
    double drawSeconds = 0;
    double worstSeconds = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const auto frameStart = std::chrono::steady_clock::now();
        host.frame(index++, &drawSeconds);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart).count();
        worstSeconds = std::max(worstSeconds, seconds);
    }
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetLabel(std::to_string(size.width) + "x" + std::to_string(size.height) + " " + host.folder());
    state.counters["director_share"] = total > 0 ? drawSeconds / total : 0;
    // A hitch (a picture scaled afresh, a stream of the map) shows here, not in the median.
    state.counters["worst_frame_ms"] = worstSeconds * 1e3;
}

void BM_LevelFrame(benchmark::State& state)
{
    runFrames(state, Host::PLAIN_SCENE);
}

void BM_GameSceneFrame(benchmark::State& state)
{
    runFrames(state, Host::GAME_SCENE);
}

} // namespace

BENCHMARK(BM_LevelFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_GameSceneFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
