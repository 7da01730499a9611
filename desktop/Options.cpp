#include "desktop/Options.h"

#include <charconv>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <system_error>
#include <type_traits>

namespace pocko {

namespace {

// Largest frame edge and density a command line may ask for.
constexpr int MAX_FRAME_EDGE_PX = 16384;
constexpr int MAX_DPI = 4000;

template <class T>
bool parseInteger(const std::string& text, T minimum, T maximum, T& out)
{
    if (text.empty()) return false;
    long long value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (*begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end) return false;
    if (value < static_cast<long long>(minimum) || value > static_cast<long long>(maximum)) return false;
    out = static_cast<T>(value);
    return true;
}

bool parseWindowSize(const std::string& text, int& width, int& height)
{
    std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    return parseInteger(text.substr(0, x), 1, MAX_FRAME_EDGE_PX, width) &&
           parseInteger(text.substr(x + 1), 1, MAX_FRAME_EDGE_PX, height);
}

bool isRegularFile(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

} // namespace

bool Options::parse(int argc, const char* const* argv, Options& out, std::string& error)
{
    out = Options();
    using Handler = std::function<bool(const std::string& value, std::string& why)>;
    struct OptionRule {
        bool takesValue;
        Handler handle;
    };
    auto flag = [](bool& target) {
        return OptionRule{false, [&target](const std::string&, std::string&) { target = true; return true; }};
    };
    auto text = [](std::string& target) {
        return OptionRule{true, [&target](const std::string& value, std::string& why) {
                        if (value.empty()) {
                            why = "needs a non-empty value";
                            return false;
                        }
                        target = value;
                        return true;
                    }};
    };
    // A whole number from `minimum` to `maximum`; `expects` says what it takes.
    auto integer = [](auto& target, auto minimum, auto maximum, const std::string& expects) {
        using T = std::remove_reference_t<decltype(target)>;
        const T lowest = static_cast<T>(minimum);
        const T highest = static_cast<T>(maximum);
        return OptionRule{true, [&target, lowest, highest, expects](const std::string& value, std::string& why) {
                        if (parseInteger(value, lowest, highest, target)) return true;
                        why = expects;
                        return false;
                    }};
    };

    const std::map<std::string, OptionRule> rules = {
        {"--help", flag(out.help)},
        {"-h", flag(out.help)},
        {"--headless", flag(out.headless)},
        {"--fullscreen", flag(out.fullscreen)},
        {"--no-host", flag(out.noHost)},
        {"--verbose", flag(out.verbose)},
        {"--frames",
         integer(out.frames, 1, std::numeric_limits<uint32_t>::max(), "expects a frame count of 1 or more")},
        {"--level",
         integer(out.level, 1, LEVEL_COUNT, "expects a level number from 1 to " + std::to_string(LEVEL_COUNT))},
        {"--map", {true, [&out](const std::string& v, std::string& why) {
             if (!isRegularFile(v)) {
                 why = "cannot find the map file '" + v + "'";
                 return false;
             }
             out.mapFile = v;
             return true;
         }}},
        {"--input", text(out.inputFile)},
        {"--record", text(out.recordFile)},
        {"--screenshot", text(out.screenshotFile)},
        {"--screenshot-at", {true, [&out](const std::string& v, std::string& why) {
             std::size_t colon = v.find(':');
             ScreenshotRequest request;
             if (colon == std::string::npos ||
                 !parseInteger<uint64_t>(v.substr(0, colon), 1, std::numeric_limits<uint32_t>::max(),
                                         request.frame) ||
                 colon + 1 >= v.size()) {
                 why = "expects FRAME:FILE.png with a frame of 1 or more";
                 return false;
             }
             request.path = v.substr(colon + 1);
             out.screenshotsAt.push_back(request);
             return true;
         }}},
        {"--state", text(out.stateFile)},
        {"--trace", text(out.traceFile)},
        {"--host-config", text(out.hostConfigFile)},
        {"--data-dir", text(out.dataDir)},
        {"--assets", text(out.assetsDir)},
        {"--log", text(out.logFile)},
        {"--seed", integer(out.seed, 0, std::numeric_limits<uint32_t>::max(), "expects a seed from 0 to 4294967295")},
        {"--server", {true, [&out](const std::string& v, std::string& why) {
             if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0) {
                 why = "expects an http:// or https:// URL";
                 return false;
             }
             out.serverUrl = v;
             return true;
         }}},
        {"--window", {true, [&out](const std::string& v, std::string& why) {
             if (parseWindowSize(v, out.windowWidth, out.windowHeight)) return true;
             why = "expects WIDTHxHEIGHT in pixels, e.g. 1280x720";
             return false;
         }}},
        {"--dpi", integer(out.dpi, 1, MAX_DPI, "expects a density from 1 to " + std::to_string(MAX_DPI))},
    };

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        std::string name = arg;
        std::string value;
        bool inlineValue = false;
        // Both "--frames 5" and "--frames=5".
        std::size_t equals = arg.find('=');
        if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            inlineValue = true;
        }
        auto found = rules.find(name);
        if (found == rules.end()) {
            error = arg.rfind("-", 0) == 0 ? "unknown option '" + name + "'" : "unexpected argument '" + arg + "'";
            return false;
        }
        const OptionRule& rule = found->second;
        if (!rule.takesValue && inlineValue) {
            error = "option '" + name + "' takes no value";
            return false;
        }
        if (rule.takesValue && !inlineValue) {
            if (i + 1 >= argc) {
                error = "option '" + name + "' needs a value";
                return false;
            }
            value = argv[++i];
        }
        std::string why;
        if (!rule.handle(value, why)) {
            error = "option '" + name + "' " + why + " (got '" + value + "')";
            return false;
        }
    }
    return true;
}

std::string Options::getUsage(const std::string& program)
{
    return "Usage: " + program + " [options]\n"
           "Pocko Adventure. With no options it opens a window at the first scene.\n"
           "\n"
           "  --headless              no window and no audio device; frames run back to back\n"
           "  --frames N              quit after N frames (frames count from 1)\n"
           "  --level N               after start-up go straight to level N (1 to 50)\n"
           "  --map FILE.tmx          play that tile map as the level\n"
           "  --input FILE            replay input, one event a line:\n"
           "                            N press|release left|right|jump|fire|pause|back|select\n"
           "                            N touch began|moved|ended|cancelled ID X Y\n"
           "                            N background | N foreground\n"
           "  --record FILE           write this run's input in the same format\n"
           "  --screenshot FILE.png   save the last frame\n"
           "  --screenshot-at N:FILE  save frame N (repeatable)\n"
           "  --state FILE.json       write the game state as JSON at exit\n"
           "  --trace FILE.csv        one line a frame: frame,scene,x,y,status,map_x,map_y\n"
           "  --host-config FILE      the desktop host's settings (default: host.json in the data directory)\n"
           "  --data-dir DIR          the writable directory (default: $XDG_DATA_HOME/pocko\n"
           "                          or ~/.local/share/pocko)\n"
           "  --assets DIR            the packaged asset tree (default: assets/ beside the executable)\n"
           "  --seed N                seed of the random generators (default 1)\n"
           "  --server URL            the game-services base URL\n"
           "  --window WxH            frame size in pixels (default 1280x720)\n"
           "  --dpi N                 screen density (default 160)\n"
           "  --fullscreen            full screen\n"
           "  --no-host               run without the Java host\n"
           "  --log FILE              where the log goes (default: pocko.log in the data directory)\n"
           "  --verbose               log everything, and copy the log to standard error\n"
           "  --help                  this text\n"
           "\n"
           "Exit codes: 0 after a normal end, 2 when the command line cannot be honoured.\n";
}

} // namespace pocko
