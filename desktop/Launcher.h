#pragma once
// The pocko run: start-up (data directory, log, assets, seed, view), the
// frame loop with replayed and window input, screenshots, the trace, the
// recording and the state file at exit.
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/InputScript.h"
#include "desktop/Options.h"

namespace stage {
class RenderBackend;
class View;
}

namespace pocko {

class JavaHost;
class WindowInput;

class Launcher {
public:
    // Frames the window may fall behind real time before it stops trying to
    // catch up (it never runs a frame with a bigger step).
    static constexpr int MAX_CATCH_UP_FRAMES = 3;

    explicit Launcher(const Options& options);
    ~Launcher();

    // Reads what the command line names (the input script) without writing
    // anything. False with `error` when the run cannot be honoured.
    bool prepare(std::string& error);
    // Starts up, runs the frames and shuts down; the process exit code.
    int run();

    // The same run a frame at a time, for a tool that drives the game itself
    // (the level solver): start, then frames until `stepFrame` returns false,
    // then finish. False from `start` when the run cannot start (finish is
    // still called).
    bool start();
    // Runs the next frame: the script's events for it, then `events` (their
    // frame numbers are not read), then the update. False once the run has
    // ended (`--frames` reached, the window closed, the game ended itself)
    // and no frame was run.
    bool stepFrame(const std::vector<InputEvent>& events = {});
    void finish();
    // The number of the last frame run (0 before the first).
    uint64_t getLastFrame() const { return _lastFrame; }

    // What a headless run draws on, in place of the software surface (a
    // search that never looks at a frame draws on nothing). Set before start.
    using BackendFactory = std::function<std::unique_ptr<stage::RenderBackend>(int width, int height)>;
    void setHeadlessBackendFactory(BackendFactory factory) { _headlessBackendFactory = std::move(factory); }
    // The options with every default filled in and every path absolute
    // (after prepare).
    const Options& getOptions() const { return _options; }

    // The writable directory when --data-dir is not given.
    static std::string getDefaultDataDir();
    // The packaged asset tree beside the running executable.
    static std::string getDefaultAssetsDir();

private:
    bool startUp();
    // The Java host (unless --no-host), then the game's start-up hook.
    void startHost();
    void runFrames();
    // False when the window asked to close.
    bool runFrame(uint64_t frame, const std::vector<InputEvent>& extra);
    void shutDown();
    // False when the window asked to close.
    bool pollWindow(uint64_t frame, std::vector<InputEvent>& events);
    void applyEvent(const InputEvent& event);
    void afterFrame(uint64_t frame);
    std::string getSceneName() const;

    Options _options;
    InputScript _script;
    std::string _dataDir;
    std::string _assetsDir;
    std::unique_ptr<stage::View> _view;
    std::unique_ptr<WindowInput> _windowInput;
    std::unique_ptr<JavaHost> _javaHost;
    std::ofstream _trace;
    std::ofstream _record;
    uint64_t _lastFrame = 0;
    bool _sdlVideo = false;
    bool _ended = false;
    BackendFactory _headlessBackendFactory;
};

} // namespace pocko
