/*
 * Turns the parsed options into a running game and takes it down again. prepare() comes first,
 * since start-up relies on the paths it resolves; then either run() does everything or a caller
 * drives start(), stepFrame() and finish(). Both ways meet in runFrame(), which gathers scripted,
 * window and caller events, applies them, ticks the Java host, runs the director's loop and writes
 * what was asked for that frame. _lastFrame holds the last frame run and ties stepping,
 * screenshots and the final reports together. shutDown() releases things in dependency order and
 * also copes with a start-up that stopped halfway.
 */
#include "desktop/Launcher.h"

#include <SDL.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "app/AppDelegate.h"
#include "desktop/DemoScene.h"
#include "desktop/JavaHost.h"
#include "desktop/WindowInput.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/events/EventDispatcher.h"
#include "engine/jni/JniHelper.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/RunReport.h"
#include "engine/platform/View.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/BMFontConfiguration.h"
#include "engine/ui/TrueTypeFont.h"
#include "game/SimpleMap.h"
#include "map/LevelLayer.h"
#include "platform/AppInit.h"
#include "shop/ShopScene.h"
#include "social/SocialAdapter.h"
#include "ui/IntroScene.h"
#include "ui/MainScene.h"
#include "ui/SplashScene.h"

namespace pocko {

namespace {

// The screens `--scene` names (Options::getSceneNames), and the first scene
// when none is named.
stage::Scene* createNamedScene(const std::string& name)
{
    if (name.empty() || name == "intro") return IntroScene::createScene();
    if (name == "splash") return SplashScene::createScene();
    if (name == "menu") return MainScene::createScene();
    if (name == "map") {
        // The map and the shop may come back null; the menu then takes their place so that the run
        // still has a scene.
        if (stage::Scene* map = LevelLayer::scene()) return map;
        STAGE_LOG_ERROR("pocko: the world map could not be built; the menu is shown");
        return MainScene::createScene();
    }
    if (name == "shop") {
        if (stage::Scene* shop = ShopScene::createScene()) return shop;
        STAGE_LOG_ERROR("pocko: the shop could not be made; the menu is shown");
        return MainScene::createScene();
    }
    if (name == "demo") return DemoLayer::createScene();
    STAGE_LOG_ERROR("pocko: no screen is named '%s'; the intro is shown", name.c_str());
    return IntroScene::createScene();
}


namespace fs = std::filesystem;

constexpr float DESIGN_WIDTH_PT = 640.f;
constexpr float DESIGN_HEIGHT_PT = 640.f;
// The fixed step handed to the director, also used to pace a windowed run.
constexpr double FRAME_SECONDS = 1.0 / 60.0;
const char* const WINDOW_TITLE = "Pocko Adventure";
const char* const LOG_FILE_NAME = "pocko.log";
const char* const HOST_CONFIG_NAME = "host.json";

// A signal handler may only do very little, so it just sets this flag of the type meant for that.
// The frame loops look at it between frames.
volatile std::sig_atomic_t g_stopRequested = 0;

void onStopSignal(int)
{
    g_stopRequested = 1;
}

std::string absolutePath(const std::string& path)
{
    // Empty stays empty, because an empty path means that the output was not asked for.
    if (path.empty()) return path;
    std::error_code ec;
    fs::path full = fs::absolute(path, ec);
    // Folds dots by text alone, without following links: from /home/me, "shots/../a.png" becomes
    // /home/me/a.png. If the working directory cannot be read, the path is returned as given.
    return ec ? path : full.lexically_normal().string();
}

const char* levelName(stage::LogLevel level)
{
    switch (level) {
    case stage::LogLevel::Debug:
        return "D";
    case stage::LogLevel::Info:
        return "I";
    case stage::LogLevel::Warn:
        return "W";
    case stage::LogLevel::Error:
        return "E";
    }
    return "?";
}

} // namespace

Launcher::Launcher(const Options& options) : _options(options) {}

Launcher::~Launcher() = default;

std::string Launcher::getDefaultDataDir()
{
    // XDG says a relative XDG_DATA_HOME is to be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return (fs::path(xdg) / "pocko").string();
    const char* home = std::getenv("HOME");
    // An unset or empty HOME falls back to the user database, which may have no entry for this
    // user either.
    if (!home || !home[0]) {
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (home && home[0]) return (fs::path(home) / ".local" / "share" / "pocko").string();
    // The last resort is a directory below the working directory.
    return absolutePath("pocko-data");
}

std::string Launcher::getDefaultAssetsDir()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && !exe.empty()) return (exe.parent_path() / "assets").string();
    if (char* base = SDL_GetBasePath()) {
        // SDL's base path already ends in a separator, so the name is simply appended. The string
        // belongs to the caller and has to go back through SDL_free.
        std::string dir = std::string(base) + "assets";
        SDL_free(base);
        return dir;
    }
    return absolutePath("assets");
}

bool Launcher::prepare(std::string& error)
{
    if (!_options.inputFile.empty()) {
        // Read here rather than by the script, so that the file is checked as
        // it is opened (a regular file of sane size, never a pipe or device).
        std::string text;
        std::string why;
        if (!Options::readReadableFile(_options.inputFile, Options::MAX_INPUT_FILE_BYTES, text, why)) {
            error = "option '--input' " + why + " (got '" + _options.inputFile + "')";
            return false;
        }
        if (!_script.parse(text, _options.inputFile, error)) return false;
    }

    // Every file the run writes is named relative to the working directory,
    // whatever the engine's own search paths say later.
    for (std::string* path : {&_options.recordFile, &_options.screenshotFile, &_options.stateFile,
                              &_options.traceFile, &_options.logFile, &_options.hostConfigFile}) {
        *path = absolutePath(*path);
    }
    // Done now for the same reason as the paths above.
    for (ScreenshotRequest& shot : _options.screenshotsAt) shot.path = absolutePath(shot.path);
    _dataDir = absolutePath(_options.dataDir.empty() ? getDefaultDataDir() : _options.dataDir);
    _assetsDir = absolutePath(_options.assetsDir.empty() ? getDefaultAssetsDir() : _options.assetsDir);
    // Written back so that the options and the members name the same directories.
    _options.dataDir = _dataDir;
    _options.assetsDir = _assetsDir;
    // Needs _dataDir, so it follows the lines above. A path given by the user was already made
    // absolute in the loop; an empty one passed through it unchanged.
    if (_options.hostConfigFile.empty()) _options.hostConfigFile = (fs::path(_dataDir) / HOST_CONFIG_NAME).string();
    if (!_options.mapFile.empty()) {
        // A map the level loader refuses ends the run here, before anything
        // is written.
        _options.mapFile = absolutePath(_options.mapFile);
        std::string reason;
        if (!SimpleMap::checkTileMapFile(_options.mapFile, reason)) {
            error = "--map: " + reason;
            return false;
        }
    }
    return true;
}

int Launcher::run()
{
    // Start-up can fail at several points, so shutDown() runs here too and checks for what was
    // actually made.
    if (!startUp()) {
        shutDown();
        return 1;
    }
    runFrames();
    shutDown();
    return 0;
}

bool Launcher::start()
{
    // Unlike run(), a failure here cleans nothing up; that is left to finish().
    return startUp();
}

bool Launcher::stepFrame(const std::vector<InputEvent>& events)
{
    const uint64_t frame = _lastFrame + 1;
    // With a limit of 3 frames, the calls for frames 1 to 3 may run and the one for frame 4
    // returns false. A limit of 0 means none. Once _ended is set, every later call returns false.
    if (_ended || (_options.frames != 0 && frame > _options.frames) || g_stopRequested) {
        _ended = true;
        return false;
    }
    if (!runFrame(frame, events)) {
        // The window closed before the frame ran.
        _ended = true;
        return false;
    }
    // The frame in which the director ended did run, so this call still returns true and the next
    // one returns false.
    if (stage::Director::getInstance()->isEnded()) _ended = true;
    return true;
}

void Launcher::finish()
{
    shutDown();
}

bool Launcher::startUp()
{
    if (_options.headless) {
        // No display and no sound card are needed, or touched.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        stage::AudioEngine::setDeviceEnabled(false);
    }

    std::error_code ec;
    fs::create_directories(_dataDir, ec);
    // The result is tested rather than the creation's error, so a directory that was already there
    // is fine and a plain file of that name is not.
    if (!fs::is_directory(_dataDir, ec)) {
        std::fprintf(stderr, "pocko: cannot create the data directory '%s'\n", _dataDir.c_str());
        return false;
    }
    stage::FileUtils::getInstance()->setWritablePath(_dataDir);

    std::string logPath = _options.logFile.empty() ? (fs::path(_dataDir) / LOG_FILE_NAME).string() : _options.logFile;
    // Each run starts the log afresh. The sink below shares ownership of the stream, which keeps
    // it open after this method returns.
    auto logFile = std::make_shared<std::ofstream>(logPath, std::ios::trunc);
    if (!*logFile) {
        std::fprintf(stderr, "pocko: cannot write the log file '%s'; logging to standard error\n", logPath.c_str());
        logFile.reset();
    }
    // Standard error also takes over when the log file could not be opened, so that lines are not
    // lost.
    const bool toStderr = _options.verbose || !logFile;
    stage::Log::setMinLevel(_options.verbose ? stage::LogLevel::Debug : stage::LogLevel::Info);
    stage::Log::setSink([logFile, toStderr](stage::LogLevel level, const std::string& tag, const std::string& line) {
        (void)tag;
        if (logFile) {
            *logFile << levelName(level) << ' ' << line << '\n';
            // Flushed line by line, so that a crash does not take the last lines with it.
            logFile->flush();
        }
        if (toStderr) std::fprintf(stderr, "%s %s\n", levelName(level), line.c_str());
    });

    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);

    // Seeded before any scene is made, so that random choices made while building one follow the
    // seed too.
    stage::seedRandom(_options.seed);

    stage::FileUtils* files = stage::FileUtils::getInstance();
    if (fs::is_directory(_assetsDir, ec)) {
        files->setDefaultResourceRootPath(_assetsDir);
    } else {
        // Only a warning: the run goes on without a resource root.
        STAGE_LOG_WARN("pocko: no packaged asset tree at '%s'; running without it", _assetsDir.c_str());
    }

    std::unique_ptr<stage::RenderBackend> backend;
    int maxTexture = Options::DEFAULT_MAX_TEXTURE_SIZE_PX;
    if (_options.headless) {
        // A factory, when one is set, supplies the headless back end in place of the engine's own.
        backend = _headlessBackendFactory ? _headlessBackendFactory(_options.windowWidth, _options.windowHeight)
                                          : stage::createHeadlessBackend(_options.windowWidth, _options.windowHeight);
    } else {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            std::fprintf(stderr, "pocko: cannot open a window: %s\n", SDL_GetError());
            STAGE_LOG_ERROR("pocko: cannot start the video system: %s", SDL_GetError());
            return false;
        }
        // Set as soon as SDL's video is up, before the window is tried. If the window then fails,
        // shutDown() still knows to quit the subsystem.
        _sdlVideo = true;
        backend = stage::createWindowBackend(WINDOW_TITLE, _options.windowWidth, _options.windowHeight,
                                             _options.fullscreen);
        // The default texture limit stays when the back end reports none.
        if (backend && backend->getMaxTextureSize() > 0) maxTexture = backend->getMaxTextureSize();
    }
    if (!backend) {
        std::fprintf(stderr, "pocko: cannot open the %s (see the log)\n",
                     _options.headless ? "headless frame" : "window");
        STAGE_LOG_ERROR("pocko: no render back end could be made");
        return false;
    }
    // A window copies each frame for reading only when a screenshot wants one.
    backend->setKeepFrameCopy(!_options.screenshotFile.empty() || !_options.screenshotsAt.empty());
    // Uses the size the back end really has, which may differ from the requested one. It is read
    // before the back end is moved into the view.
    stage::Size frameSize(static_cast<float>(backend->getWidth()), static_cast<float>(backend->getHeight()));
    _view = std::make_unique<stage::View>(std::move(backend), frameSize, _options.dpi, maxTexture);
    _view->setDesignResolutionSize(DESIGN_WIDTH_PT, DESIGN_HEIGHT_PT, stage::ResolutionPolicy::FIXED_WIDTH);
    // Besides translating events, this pointer marks a windowed run: without it there is no window
    // polling in runFrame() and no pacing in runFrames().
    if (!_options.headless) _windowInput = std::make_unique<WindowInput>(_view.get());

    stage::Director* director = stage::Director::getInstance();
    // The director gets a plain pointer and _view keeps the ownership, so shutDown() clears the
    // pointer before destroying the view.
    director->setView(_view.get());
    director->setAnimationInterval(FRAME_SECONDS);

    STAGE_LOG_INFO("pocko: %s frame %dx%d px, %d dpi, max texture %d, seed %u, data '%s', assets '%s'",
                   _options.headless ? "headless" : "window", static_cast<int>(frameSize.width),
                   static_cast<int>(frameSize.height), _options.dpi, maxTexture, _options.seed, _dataDir.c_str(),
                   _assetsDir.c_str());

    if (!_options.traceFile.empty()) {
        _trace.open(_options.traceFile, std::ios::trunc);
        // A failed open leaves the stream in an error state. The later tests of the stream then
        // skip writing, and the game runs on without a trace.
        if (_trace) _trace << stage::RunReport::getTraceHeader() << '\n';
        else STAGE_LOG_ERROR("pocko: cannot write the trace file '%s'", _options.traceFile.c_str());
    }
    if (!_options.recordFile.empty()) {
        _record.open(_options.recordFile, std::ios::trunc);
        if (_record) _record << "# pocko input, one event a line: FRAME press|release KEY, FRAME touch PHASE ID X Y\n";
        else STAGE_LOG_ERROR("pocko: cannot write the recording '%s'", _options.recordFile.c_str());
    }

    // The game's delegate, made by the start-up hook; its first scene is the
    // intro unless --scene names another screen.
    const int startLevel = _options.level;
    const std::string startMap = _options.mapFile;
    const std::string startScene = _options.scene;
    if (!_options.serverUrl.empty()) SocialAdapter::setBaseUrl(_options.serverUrl);
    if (!_options.pictureUrl.empty()) SocialAdapter::setPictureBaseUrl(_options.pictureUrl);
    // The lambda holds copies of the level, map and scene name, so it does not depend on this
    // Launcher's lifetime.
    setApplicationDelegateFactory([startLevel, startMap, startScene]() -> stage::Application* {
        auto* app = new AppDelegate();
        app->setFirstSceneFactory([startScene] { return createNamedScene(startScene); });
        app->setStartLevel(startLevel, startMap);
        return app;
    });
    // Has to follow the factory above, because this ends by calling the start-up hook that makes
    // the delegate.
    startHost();
    if (stage::Application* app = stage::Application::getInstance()) {
        // A refusal is logged, but start-up still counts as successful and the frames run.
        if (!app->applicationDidFinishLaunching()) STAGE_LOG_ERROR("pocko: the application did not start");
    } else if (stage::Scene* demo = DemoLayer::createScene()) {
        director->runWithScene(demo);
    } else {
        STAGE_LOG_ERROR("pocko: the demo scene could not be made");
    }
    return true;
}

void Launcher::startHost()
{
    if (_options.noHost) {
        STAGE_LOG_INFO("pocko: running without the Java host (--no-host)");
    } else {
        JavaHostSettings settings;
        settings.configFile = _options.hostConfigFile;
        // The default settings file is not checked with the command line; one
        // that is there but no regular file (a pipe would hold the host's read
        // forever) is passed over, and the host keeps its defaults.
        std::string why;
        struct stat status {};
        // Only a file that exists but fails the check is dropped. A missing one is passed on by
        // name, and the host then uses its defaults.
        if (::stat(settings.configFile.c_str(), &status) == 0 &&
            !Options::checkReadableFile(settings.configFile, Options::MAX_HOST_CONFIG_BYTES, why)) {
            STAGE_LOG_ERROR("pocko: the host settings '%s' %s; using the defaults", settings.configFile.c_str(),
                            why.c_str());
            settings.configFile.clear();
        }
        settings.dataDir = _dataDir;
        std::error_code ec;
        // Left empty when there is no asset directory.
        if (fs::is_directory(_assetsDir, ec)) settings.assetRoot = _assetsDir;
        auto host = std::make_unique<JavaHost>();
        // Kept only once started, so a non-null _javaHost means a session was begun. A host that
        // failed is destroyed at the end of this block, where its stop() finds nothing to do.
        if (host->start(settings)) _javaHost = std::move(host);
    }
    // As the phone's activity does once at launch; without a host the hook
    // gets no environment, and the game still starts.
    stage_app_init(_javaHost ? _javaHost->getEnv() : nullptr, _javaHost ? _javaHost->getActivity() : nullptr);
}

void Launcher::runFrames()
{
    using Clock = std::chrono::steady_clock;
    // The conversion cuts to whole clock ticks: on a nanosecond clock a step is 16,666,666 ns.
    const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(FRAME_SECONDS));
    auto deadline = Clock::now();
    stage::Director* director = stage::Director::getInstance();

    for (uint64_t frame = 1; _options.frames == 0 || frame <= _options.frames; ++frame) {
        if (g_stopRequested) {
            // The flag is seen before the new frame runs, so the last complete frame is the one
            // before it.
            STAGE_LOG_INFO("pocko: stopped by a signal after frame %llu", static_cast<unsigned long long>(frame - 1));
            break;
        }
        if (!runFrame(frame, {})) break;
        if (director->isEnded()) break;

        // A headless run skips the waiting and goes as fast as it can.
        if (_windowInput) {
            // Frames keep their fixed step; real time only decides when the
            // next one starts. After a stall the clock is let go rather than
            // running a burst of frames.
            deadline += step;
            auto now = Clock::now();
            // A small lag is made up by frames that do not sleep. Once it exceeds
            // MAX_CATCH_UP_FRAMES steps, the deadline moves to the present and the lost time is
            // dropped.
            if (deadline > now) std::this_thread::sleep_until(deadline);
            else if (now - deadline > step * MAX_CATCH_UP_FRAMES) deadline = now;
        }
    }
}

bool Launcher::runFrame(uint64_t frame, const std::vector<InputEvent>& extra)
{
    std::vector<InputEvent> events = _script.takeEventsForFrame(frame);
    // When the window is closed, the frame is given up before any event is applied, so _lastFrame
    // keeps the number of the last frame that really ran.
    if (_windowInput && !pollWindow(frame, events)) return false;
    // The order is fixed: scripted events first, then the window's, then the caller's.
    events.insert(events.end(), extra.begin(), extra.end());
    for (const InputEvent& event : events) applyEvent(event);
    // The host's answers due by this frame arrive, like input, before its update.
    if (_javaHost) _javaHost->tick(frame);

    stage::Director::getInstance()->mainLoop();
    // Set before afterFrame() and used by shutDown() to tell which requested screenshots were
    // never reached.
    _lastFrame = frame;
    afterFrame(frame);
    return true;
}

bool Launcher::pollWindow(uint64_t frame, std::vector<InputEvent>& events)
{
    SDL_Event event;
    bool open = true;
    // The queue is emptied even after a close request, so that nothing is left waiting in it.
    while (SDL_PollEvent(&event)) {
        if (!_windowInput->translate(event, frame, events)) open = false;
    }
    return open;
}

void Launcher::applyEvent(const InputEvent& event)
{
    // Written before the event is dispatched and whatever its source, so scripted, window and
    // caller events all land in the recording.
    if (_record) _record << InputScript::formatEvent(event) << '\n';
    stage::Director* director = stage::Director::getInstance();
    stage::EventDispatcher* dispatcher = director->getEventDispatcher();
    stage::Application* app = stage::Application::getInstance();
    switch (event.kind) {
    case InputKind::PRESS:
    case InputKind::RELEASE:
        // Both kinds share one call; the last argument is true for a press and false for a
        // release.
        dispatcher->dispatchKey(InputScript::getKeyCode(event.key), event.kind == InputKind::PRESS);
        break;
    case InputKind::TOUCH:
        dispatcher->dispatchTouch(event.phase, event.touchId, stage::Vec2(event.x, event.y));
        break;
    case InputKind::SCROLL:
        // Only the vertical amount is passed on; the horizontal one is always zero.
        dispatcher->dispatchMouseScroll(0.f, event.y);
        break;
    case InputKind::BACKGROUND:
        // With an application, the change goes through it; without one, as when the demo scene
        // runs alone, the director is paused or resumed directly.
        if (app) app->applicationDidEnterBackground();
        else director->pause();
        break;
    case InputKind::FOREGROUND:
        if (app) app->applicationWillEnterForeground();
        else director->resume();
        break;
    }
}

std::string Launcher::getSceneName() const
{
    return stage::RunReport::getMainLayerClassName(stage::Director::getInstance()->getRunningScene());
}

void Launcher::afterFrame(uint64_t frame)
{
    for (const ScreenshotRequest& shot : _options.screenshotsAt) {
        // The whole list is searched on each frame, so requests may be in any order and several
        // may name the same frame.
        if (shot.frame != frame) continue;
        if (!_view->getBackend()->saveFramePng(shot.path))
            STAGE_LOG_ERROR("pocko: cannot save frame %llu to '%s'", static_cast<unsigned long long>(frame),
                            shot.path.c_str());
    }
    // Written after the director's loop, so a scene that changed during the frame appears under
    // its new name.
    if (_trace) _trace << stage::RunReport::makeTraceLine(frame, getSceneName()) << '\n';
}

void Launcher::shutDown()
{
    // The view is missing if start-up failed early, and with no frame run there is no picture to
    // save.
    if (_view && _lastFrame > 0 && !_options.screenshotFile.empty() &&
        !_view->getBackend()->saveFramePng(_options.screenshotFile)) {
        STAGE_LOG_ERROR("pocko: cannot save the last frame to '%s'", _options.screenshotFile.c_str());
    }
    for (const ScreenshotRequest& shot : _options.screenshotsAt) {
        if (shot.frame > _lastFrame)
            STAGE_LOG_WARN("pocko: the run ended at frame %llu, before frame %llu for '%s'",
                           static_cast<unsigned long long>(_lastFrame), static_cast<unsigned long long>(shot.frame),
                           shot.path.c_str());
    }
    // Has to come before the director is reset, since the scene name is read from the running
    // scene.
    if (_view && !_options.stateFile.empty()) {
        std::string state = stage::RunReport::makeStateJson(_lastFrame, getSceneName());
        if (!stage::FileUtils::getInstance()->writeStringToFile(state, _options.stateFile))
            STAGE_LOG_ERROR("pocko: cannot write the state file '%s'", _options.stateFile.c_str());
    }
    if (_trace.is_open()) _trace.close();
    if (_record.is_open()) _record.close();

    // The host goes before the scenes its answers could reach.
    if (_javaHost) {
        // stop() still calls Java code, so the VM can be shut down only afterwards.
        _javaHost->stop();
        _javaHost.reset();
        JavaHost::destroyVm();
    }

    // Scenes, textures and sounds go before the back end they were made for.
    stage::Director* director = stage::Director::getInstance();
    // From here on the order matters: the running scenes let go of their resources before the
    // caches are emptied.
    director->reset();
    // The caches go too: sprite frames hold their sheets' textures.
    stage::SpriteFrameCache::getInstance()->removeSpriteFrames();
    stage::TextureCache::getInstance()->removeAllTextures();
    stage::BMFontConfiguration::purgeCachedData();
    stage::TrueTypeFont::purgeCache();
    // Objects still waiting in the pool are released while the back end exists.
    stage::AutoreleasePool::getInstance()->clear();
    stage::AudioEngine::end();
    stage::RunReport::clear();
    // The director must not keep a pointer to a view that is about to be destroyed.
    director->setView(nullptr);
    // Built with a plain pointer to the view, so it goes before the view.
    _windowInput.reset();
    _view.reset();
    // Follows the view, because the back end inside it holds the window. The flag keeps this
    // matched to the one successful start of the subsystem.
    if (_sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    STAGE_LOG_INFO("pocko: ended after %llu frames", static_cast<unsigned long long>(_lastFrame));
    // The closing line above has to be logged before this, because the sink holds the log file.
    stage::Log::setSink(nullptr);
    // Back to the default action, so an interrupt after this point ends the process at once
    // instead of setting a flag that is no longer read.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

} // namespace pocko
