/*
 * Turns argv into an Options value through a table that maps each option name to a handler, and
 * opens the files a run reads without blocking on them. The parser walks the arguments once,
 * splits off inline values, looks up the name and lets the handler convert, check and store the
 * value; the first failure ends the walk with a single message. Handlers write straight into the
 * result, so after a failure it may be partly filled and must not be used. The check made while
 * parsing and the later read of a file share one opening routine, so both apply the same refusals.
 */
#include "desktop/Options.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <type_traits>

namespace pocko {

namespace {

// Largest frame edge and density a command line may ask for.
constexpr int MAX_FRAME_EDGE_PX = 16384;
constexpr int MAX_DPI = 4000;

// Accepts a decimal number only when the entire text is used up and the value lies within the
// inclusive bounds; `out` keeps its old value on failure. Bounds are compared as long long, so
// `maximum` has to fit in that type.
template <class T>
bool parseInteger(const std::string& text, T minimum, T maximum, T& out)
{
    if (text.empty()) return false;
    long long value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // std::from_chars takes no leading plus, so "+5" needs the sign skipped here. A lone "+" then
    // leaves an empty range, which from_chars reports as an error.
    if (*begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // The error code covers text without digits and values too big for long long; the pointer test
    // covers trailing text, so "12a" stops at the 'a' and is refused.
    if (ec != std::errc() || ptr != end) return false;
    // The range is tested before narrowing: 4294967296 cast to uint32_t first would become 0 and
    // pass as a valid seed.
    if (value < static_cast<long long>(minimum) || value > static_cast<long long>(maximum)) return false;
    out = static_cast<T>(value);
    return true;
}

// Splits at the first x of either case, so "1280x720" gives 1280 and 720, while "1280x720x2" fails
// because "720x2" is no number. The width is stored before the height is read, so callers must
// ignore both when this returns false.
bool parseWindowSize(const std::string& text, int& width, int& height)
{
    std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    return parseInteger(text.substr(0, x), 1, MAX_FRAME_EDGE_PX, width) &&
           parseInteger(text.substr(x + 1), 1, MAX_FRAME_EDGE_PX, height);
}

// What a path that is not a regular file names, for a refusal.
std::string describeNonRegular(mode_t mode)
{
    if (S_ISDIR(mode)) return "names a directory, not a file";
    if (S_ISFIFO(mode)) return "names a pipe, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "names a device, not a regular file";
    if (S_ISSOCK(mode)) return "names a socket, not a regular file";
    return "names no regular file";
}

// Uses a larger unit only when it divides evenly, so a limit is never rounded in a message:
// 4194304 gives "4 MiB", but 1536 gives "1536 bytes".
std::string describeSize(uint64_t bytes)
{
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

// Applied to a path before it is opened and to the descriptor afterwards. A file of exactly
// `maxBytes` passes.
bool checkFileStatus(const struct stat& status, uint64_t maxBytes, std::string& why)
{
    if (!S_ISREG(status.st_mode)) {
        why = describeNonRegular(status.st_mode);
        return false;
    }
    if (status.st_size < 0 || static_cast<uint64_t>(status.st_size) > maxBytes) {
        why = "names a file larger than " + describeSize(maxBytes);
        return false;
    }
    return true;
}

// Opens `path` for reading without ever waiting: stat first (which never
// blocks), then an open that does not wait for a pipe's writer, then the
// opened file checked again. -1 with `why` set when it is refused.
int openRegularFile(const std::string& path, uint64_t maxBytes, std::string& why)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        // ENOTDIR means that a parent part of the path is itself a file, which to the user is just
        // another missing file.
        why = errno == ENOENT || errno == ENOTDIR ? "cannot find the file"
                                                  : std::string("cannot read the file (") + std::strerror(errno) + ")";
        return -1;
    }
    // Refusing here means a device or pipe found by stat is not opened at all; opening one can
    // already have effects of its own.
    if (!checkFileStatus(status, maxBytes, why)) return -1;
    // O_NONBLOCK lets the open of a pipe without a writer return at once, and changes nothing for
    // reads of a regular file. O_NOCTTY keeps a terminal from becoming the controlling one, and
    // O_CLOEXEC keeps the descriptor out of programs started by exec.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why = std::string("cannot read the file (") + std::strerror(errno) + ")";
        return -1;
    }
    // fstat looks at the opened file rather than the name, so the answer still holds if the path
    // was replaced between the stat and the open.
    if (::fstat(fd, &status) != 0) {
        // The message is built before the close, which may overwrite errno.
        why = std::string("cannot read the file (") + std::strerror(errno) + ")";
        ::close(fd);
        return -1;
    }
    if (!checkFileStatus(status, maxBytes, why)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

bool Options::parse(int argc, const char* const* argv, Options& out, std::string& error)
{
    // Starts from the defaults, so nothing set in `out` earlier survives. The handlers below hold
    // references into `out` and live no longer than this call.
    out = Options();
    using Handler = std::function<bool(const std::string& value, std::string& why)>;
    // `takesValue` tells the loop below whether to consume a value. `handle` stores it, or returns
    // false with `why` worded to follow the option's name in the message.
    struct OptionRule {
        bool takesValue;
        Handler handle;
    };
    auto flag = [](bool& target) {
        return OptionRule{false, [&target](const std::string&, std::string&) { target = true; return true; }};
    };
    // A repeated option overwrites the earlier value, so the last one wins.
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
    // A file the run reads: a regular file of at most `maxBytes`, so that
    // neither a device that never ends nor a pipe that never opens can hold
    // up the start.
    auto readFile = [](std::string& target, uint64_t maxBytes) {
        // The limit is captured by value because the handler outlives this lambda's parameters;
        // the target is a field of `out`, which outlives the handler.
        return OptionRule{true, [&target, maxBytes](const std::string& value, std::string& why) {
                        if (value.empty()) {
                            why = "needs a non-empty value";
                            return false;
                        }
                        // Only the path is kept, not the contents, so the file has to be checked
                        // again when it is read.
                        if (!checkReadableFile(value, maxBytes, why)) return false;
                        target = value;
                        return true;
                    }};
    };
    // A whole number from `minimum` to `maximum`; `expects` says what it takes.
    auto integer = [](auto& target, auto minimum, auto maximum, const std::string& expects) {
        using T = std::remove_reference_t<decltype(target)>;
        // The bounds are converted to the field's own type, which lets plain int literals serve
        // for fields such as the uint64_t frame count.
        const T lowest = static_cast<T>(minimum);
        const T highest = static_cast<T>(maximum);
        return OptionRule{true, [&target, lowest, highest, expects](const std::string& value, std::string& why) {
                        if (parseInteger(value, lowest, highest, target)) return true;
                        why = expects;
                        return false;
                    }};
    };

    // Names are matched exactly, so abbreviations are not recognised and each alias, such as -h,
    // needs its own entry.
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
        {"--map", readFile(out.mapFile, MAX_MAP_FILE_BYTES)},
        {"--input", readFile(out.inputFile, MAX_INPUT_FILE_BYTES)},
        {"--record", text(out.recordFile)},
        {"--screenshot", text(out.screenshotFile)},
        {"--screenshot-at", {true, [&out](const std::string& v, std::string& why) {
             // The first colon separates the two parts, so the file name may contain more of them:
             // "30:a:b.png" is frame 30 and "a:b.png". "30:" is refused for its empty name.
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
             // Requests add up over repeated options instead of replacing one another.
             out.screenshotsAt.push_back(request);
             return true;
         }}},
        {"--state", text(out.stateFile)},
        {"--trace", text(out.traceFile)},
        {"--host-config", readFile(out.hostConfigFile, MAX_HOST_CONFIG_BYTES)},
        {"--data-dir", text(out.dataDir)},
        {"--assets", text(out.assetsDir)},
        {"--log", text(out.logFile)},
        {"--scene", {true, [&out](const std::string& v, std::string& why) {
             const std::vector<std::string>& names = getSceneNames();
             if (std::find(names.begin(), names.end(), v) != names.end()) {
                 out.scene = v;
                 return true;
             }
             why = "expects one of:";
             for (const std::string& name : names) why += " " + name;
             return false;
         }}},
        {"--seed", integer(out.seed, 0, std::numeric_limits<uint32_t>::max(), "expects a seed from 0 to 4294967295")},
        {"--server", {true, [&out](const std::string& v, std::string& why) {
             // With start position 0, rfind can match only at the beginning, which makes this a
             // prefix test. The scheme has to be in lower case, and nothing after it is examined.
             if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0) {
                 why = "expects an http:// or https:// URL";
                 return false;
             }
             out.serverUrl = v;
             return true;
         }}},
        {"--picture-url", {true, [&out](const std::string& v, std::string& why) {
             if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0) {
                 why = "expects an http:// or https:// URL";
                 return false;
             }
             out.pictureUrl = v;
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
        // A null entry becomes an empty string, which matches no rule and is reported as an
        // unexpected argument.
        std::string arg = argv[i] ? argv[i] : "";
        std::string name = arg;
        std::string value;
        bool inlineValue = false;
        // Both "--frames 5" and "--frames=5".
        std::size_t equals = arg.find('=');
        // Only arguments with two dashes are split, and at the first equals sign: "--log=a=b"
        // yields the value "a=b", while "-h=1" is looked up whole and is unknown.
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
        // Refusing "--headless=0" avoids switching the flag on when the user meant the opposite.
        if (!rule.takesValue && inlineValue) {
            error = "option '" + name + "' takes no value";
            return false;
        }
        if (rule.takesValue && !inlineValue) {
            if (i + 1 >= argc) {
                error = "option '" + name + "' needs a value";
                return false;
            }
            // The value is taken as it stands, even if it begins with a dash. Advancing `i` keeps
            // the loop from reading it again as an option.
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

// Opens the file to prove that it can be read, then closes it at once. The answer describes this
// moment only, which is why readReadableFile repeats the checks.
bool Options::checkReadableFile(const std::string& path, uint64_t maxBytes, std::string& why)
{
    int fd = openRegularFile(path, maxBytes, why);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool Options::readReadableFile(const std::string& path, uint64_t maxBytes, std::string& text, std::string& why)
{
    // `text` is empty after every failure, including one at opening.
    text.clear();
    int fd = openRegularFile(path, maxBytes, why);
    if (fd < 0) return false;
    // A file still growing is cut off one byte past the limit and refused.
    char buffer[64 * 1024];
    bool ok = true;
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A signal arriving before any data was read is no error, so the read is simply tried
        // again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            why = std::string("cannot read the file (") + std::strerror(errno) + ")";
            ok = false;
            break;
        }
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        // The size seen at opening may be out of date, so the limit is enforced on what was really
        // read. The test follows each append, so `text` exceeds the limit by at most one buffer
        // before reading stops.
        if (text.size() > maxBytes) {
            why = "names a file larger than " + describeSize(maxBytes);
            ok = false;
            break;
        }
    }
    ::close(fd);
    if (!ok) text.clear();
    return ok;
}

// The order here is the order shown in the usage text and in the refusal of an unknown scene. The
// list is built once and lives until exit, so the reference may be kept.
const std::vector<std::string>& Options::getSceneNames()
{
    // Each screen joins this list, and the launcher's table, as it is built.
    static const std::vector<std::string> names = {"intro", "splash", "menu", "map", "shop", "demo"};
    return names;
}

// The scene list comes from the same source that the parser checks against. The other options,
// ranges and defaults are written out by hand, so a change to the rules table or to a constant
// such as LEVEL_COUNT has to be repeated here.
std::string Options::getUsage(const std::string& program)
{
    std::string sceneList;
    for (const std::string& name : getSceneNames()) sceneList += (sceneList.empty() ? "" : ", ") + name;
    return "Usage: " + program + " [options]\n"
           "Pocko Adventure. With no options it opens a window at the first scene (the intro).\n"
           "\n"
           "  --headless              no window and no audio device; frames run back to back\n"
           "  --frames N              quit after N frames (frames count from 1)\n"
           "  --level N               after start-up go straight to level N (1 to 50)\n"
           "  --map FILE.tmx          play that tile map as the level\n"
           "  --input FILE            replay input, one event a line:\n"
           "                            N press|release left|right|jump|fire|pause|back|select\n"
           "                            N touch began|moved|ended|cancelled ID X Y\n"
           "                            N background | N foreground\n"
           "                            N scroll DY (mouse wheel notches, + away from the user)\n"
           "  --record FILE           write this run's input in the same format\n"
           "  --screenshot FILE.png   save the last frame\n"
           "  --screenshot-at N:FILE  save frame N (repeatable)\n"
           "  --state FILE.json       write the game state as JSON at exit\n"
           "  --trace FILE.csv        one line a frame: frame,scene,x,y,status,map_x,map_y\n"
           "  --host-config FILE      the desktop host's settings (default: host.json in the data directory)\n"
           "  --data-dir DIR          the writable directory (default: $XDG_DATA_HOME/pocko\n"
           "                          or ~/.local/share/pocko)\n"
           "  --assets DIR            the packaged asset tree (default: assets/ beside the executable)\n"
           "  --scene NAME            after start-up open that screen (" + sceneList + ")\n"
           "  --seed N                seed of the random generators (default 1)\n"
           "  --server URL            the game-services base URL\n"
           "  --picture-url URL       where friends' pictures come from (default: the server's /pictures)\n"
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
