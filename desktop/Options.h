#pragma once
// The pocko command line: every option parsed and checked up front, so a
// command line that cannot be honoured is refused before anything starts.
#include <cstdint>
#include <string>
#include <vector>

namespace pocko {

// `--screenshot-at N:FILE.png`: the picture drawn at frame N.
struct ScreenshotRequest {
    uint64_t frame = 0;
    std::string path;
};

class Options {
public:
    // Headless frame and device defaults.
    static constexpr int DEFAULT_FRAME_WIDTH_PX = 1280;
    static constexpr int DEFAULT_FRAME_HEIGHT_PX = 720;
    static constexpr int DEFAULT_DPI = 160;
    static constexpr int DEFAULT_MAX_TEXTURE_SIZE_PX = 2048;
    static constexpr uint32_t DEFAULT_SEED = 1;
    static constexpr int LEVEL_COUNT = 50;
    // Largest file each read option takes: far above any real one, low
    // enough that reading it whole is harmless.
    static constexpr uint64_t MAX_MAP_FILE_BYTES = 64ull << 20;
    static constexpr uint64_t MAX_INPUT_FILE_BYTES = 64ull << 20;
    static constexpr uint64_t MAX_HOST_CONFIG_BYTES = 4ull << 20;

    // Fills `out` from argv (argv[0] is the program). False with `error` set
    // when an option is unknown, lacks its value or has a bad one.
    static bool parse(int argc, const char* const* argv, Options& out, std::string& error);
    // The screens `--scene NAME` opens after start-up, as the game has them.
    static const std::vector<std::string>& getSceneNames();
    static std::string getUsage(const std::string& program);

    // Whether `path` names a regular file of at most `maxBytes` that can be
    // opened for reading. False with `why` set ("is a directory", ...) for a
    // missing path, a directory, a pipe, a device, a socket or a file too
    // big. Never waits on a pipe or device.
    static bool checkReadableFile(const std::string& path, uint64_t maxBytes, std::string& why);
    // The whole of such a file into `text`; the same refusals. The file is
    // checked again as it is opened, so one swapped for a pipe since the
    // command line was read cannot stall the start either.
    static bool readReadableFile(const std::string& path, uint64_t maxBytes, std::string& text, std::string& why);

    bool help = false;
    bool headless = false;
    uint64_t frames = 0;  // 0: no limit
    int level = 0;        // 0: none
    std::string scene;    // "": the first scene
    std::string mapFile;
    std::string inputFile;
    std::string recordFile;
    std::string screenshotFile;
    std::vector<ScreenshotRequest> screenshotsAt;
    std::string stateFile;
    std::string traceFile;
    std::string hostConfigFile;  // "": host.json in the data directory
    std::string dataDir;         // "": the per-user default
    std::string assetsDir;       // "": the tree next to the executable
    uint32_t seed = DEFAULT_SEED;
    std::string serverUrl;
    std::string pictureUrl;  // "": the build's, or the server's /pictures
    int windowWidth = DEFAULT_FRAME_WIDTH_PX;
    int windowHeight = DEFAULT_FRAME_HEIGHT_PX;
    int dpi = DEFAULT_DPI;
    bool fullscreen = false;
    bool noHost = false;
    std::string logFile;  // "": pocko.log in the data directory
    bool verbose = false;
};

} // namespace pocko
