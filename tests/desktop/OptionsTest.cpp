/*
 * Checks how a command line becomes pocko's settings and which files it agrees to read. parseArgs
 * builds an argument vector for Options::parse, and the tests compare the result, the filled
 * Options and the error text. Parameterised suites then point the three file options at things
 * that are not plain files, made in a scratch directory, and at files of exactly the permitted
 * size. The last tests leave the command line out and call Options::readReadableFile, which has to
 * refuse pipes, devices and oversized files on its own.
 */
#include "desktop/Options.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "PockoRun.h"

using pocko::Options;

namespace {

namespace fs = std::filesystem;

// Puts a program name in front, as main would receive it. The vector borrows the characters of
// args and has no closing null pointer, so the count is what bounds it.
bool parseArgs(const std::vector<std::string>& args, Options& out, std::string& error)
{
    std::vector<const char*> argv = {"pocko"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    return Options::parse(static_cast<int>(argv.size()), argv.data(), out, error);
}

} // namespace

TEST(PockoOptions, DefaultsDescribeTheHeadlessFrame)
{
    Options o;
    std::string error;
    ASSERT_TRUE(parseArgs({}, o, error)) << error;
    EXPECT_FALSE(o.headless);
    // Zero can only mean that the option was not given, because "--frames 0" is refused further
    // down.
    EXPECT_EQ(o.frames, 0u);
    EXPECT_EQ(o.windowWidth, 1280);
    EXPECT_EQ(o.windowHeight, 720);
    EXPECT_EQ(o.dpi, 160);
    EXPECT_EQ(o.seed, 1u);
    EXPECT_TRUE(o.dataDir.empty());
    EXPECT_TRUE(o.screenshotsAt.empty());
}

TEST(PockoOptions, EveryOptionIsStored)
{
    // The read options take only files that are there.
    const std::string input = POCKO_FIXTURES "/pocko/walk_and_tap.input";
    // This is an input script with a bad line, and --map gets one as well: parsing the command
    // line accepts a readable file without judging its contents.
    const std::string hostConfig = POCKO_FIXTURES "/pocko/bad_line3.input";
    Options o;
    std::string error;
    // Values come both as a separate argument and after an equals sign, and the window size is
    // written with a capital X.
    ASSERT_TRUE(parseArgs({"--headless", "--frames", "90", "--level=50", "--map", POCKO_FIXTURES "/pocko/one.input",
                           "--input", input, "--record", "rec.txt", "--screenshot", "last.png",
                           "--screenshot-at", "3:a.png", "--screenshot-at=7:dir/b:c.png", "--state", "s.json",
                           "--trace", "t.csv", "--host-config", hostConfig, "--data-dir", "data", "--assets", "pack",
                           "--seed", "4294967295", "--server", "http://127.0.0.1:8080/api",
                           "--picture-url", "https://pictures.example.org/p", "--window", "800X600",
                           "--dpi", "320", "--fullscreen", "--no-host", "--log", "l.log", "--verbose", "--scene", "demo"},
                          o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 90u);
    EXPECT_EQ(o.level, 50);
    EXPECT_EQ(o.mapFile, POCKO_FIXTURES "/pocko/one.input");
    EXPECT_EQ(o.inputFile, input);
    EXPECT_EQ(o.recordFile, "rec.txt");
    EXPECT_EQ(o.screenshotFile, "last.png");
    // A repeated --screenshot-at adds an entry instead of replacing the one before.
    ASSERT_EQ(o.screenshotsAt.size(), 2u);
    EXPECT_EQ(o.screenshotsAt[0].frame, 3u);
    EXPECT_EQ(o.screenshotsAt[0].path, "a.png");
    EXPECT_EQ(o.screenshotsAt[1].frame, 7u);
    // The split is at the first colon, so "7:dir/b:c.png" gives frame 7 and a path that keeps its
    // own colon.
    EXPECT_EQ(o.screenshotsAt[1].path, "dir/b:c.png");
    EXPECT_EQ(o.stateFile, "s.json");
    EXPECT_EQ(o.traceFile, "t.csv");
    EXPECT_EQ(o.hostConfigFile, hostConfig);
    EXPECT_EQ(o.dataDir, "data");
    EXPECT_EQ(o.assetsDir, "pack");
    // 2^32 - 1, the largest value that fits; 4294967296 is among the refused command lines.
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_EQ(o.serverUrl, "http://127.0.0.1:8080/api");
    EXPECT_EQ(o.pictureUrl, "https://pictures.example.org/p");
    EXPECT_EQ(o.windowWidth, 800);
    EXPECT_EQ(o.windowHeight, 600);
    EXPECT_EQ(o.dpi, 320);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_TRUE(o.noHost);
    EXPECT_EQ(o.logFile, "l.log");
    EXPECT_TRUE(o.verbose);
    EXPECT_EQ(o.scene, "demo");
}

TEST(PockoOptions, RefusedCommandLinesNameTheOption)
{
    struct Case {
        std::vector<std::string> args;
        // Text the error must contain, so that the user can tell which argument was wrong.
        std::string named;
    };
    // Several cases sit right at a limit: level 51 is one past the 50 accepted above, and the seed
    // is one past its maximum. "0x10" is a width of zero and a height of 10, not a hexadecimal
    // number. "--headless=1" gives a value to a switch that takes none, and "4:" has a frame but
    // no path.
    const std::vector<Case> cases = {
        {{"--bogus"}, "--bogus"},
        {{"stray"}, "stray"},
        {{"--frames", "x"}, "--frames"},
        {{"--frames", "0"}, "--frames"},
        {{"--frames", "-3"}, "--frames"},
        {{"--frames"}, "--frames"},
        {{"--headless=1"}, "--headless"},
        {{"--level", "0"}, "--level"},
        {{"--level", "51"}, "--level"},
        {{"--map", "no/such/map.tmx"}, "--map"},
        {{"--window", "12"}, "--window"},
        {{"--window", "0x10"}, "--window"},
        {{"--window", "10x"}, "--window"},
        {{"--dpi", "abc"}, "--dpi"},
        {{"--seed", "4294967296"}, "--seed"},
        {{"--screenshot-at", "a.png"}, "--screenshot-at"},
        {{"--screenshot-at", "0:a.png"}, "--screenshot-at"},
        {{"--screenshot-at", "4:"}, "--screenshot-at"},
        {{"--server", "ftp://x"}, "--server"},
        {{"--picture-url", "file:///etc/passwd"}, "--picture-url"},
        {{"--scene", "nowhere"}, "--scene"},
        {{"--state", ""}, "--state"},
        {{"--input", ""}, "--input"},
        {{"--host-config", ""}, "--host-config"},
    };
    // Fresh Options and error for each case, so nothing left from an earlier one can satisfy the
    // check.
    for (const Case& c : cases) {
        Options o;
        std::string error;
        EXPECT_FALSE(parseArgs(c.args, o, error)) << c.args.front();
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
}

TEST(PockoOptions, HelpIsRecognised)
{
    Options o;
    std::string error;
    // Help counts as a successful parse; the caller has to look at the help flag before starting
    // anything.
    ASSERT_TRUE(parseArgs({"--help"}, o, error));
    EXPECT_TRUE(o.help);
    EXPECT_NE(Options::getUsage("pocko").find("--screenshot-at"), std::string::npos);
}

namespace {

// The options that name a file to read, and the most each one takes.
struct ReadOption {
    // Used in the generated test name, where the dashes of the option itself are not permitted.
    const char* name;
    const char* option;
    // Inclusive: a file of exactly this size is taken, one byte more is refused.
    uint64_t maxBytes;
};

// What such an option can be pointed at instead of a file, and what the
// refusal says about it.
enum class NotAFile { MISSING, DIRECTORY, PIPE, DEVICE, TOO_BIG };
struct HostileFile {
    const char* name;
    NotAFile kind;
    // A part of the refusal that tells this kind from the others.
    const char* said;
};

void PrintTo(const ReadOption& option, std::ostream* out)
{
    *out << option.option;
}

void PrintTo(const HostileFile& file, std::ostream* out)
{
    *out << file.name;
}

// Shared by the refusing and the accepting suite, so both cover the same options and limits. The
// return type is auto because the type Values produces is a GoogleTest detail.
auto readOptions()
{
    return ::testing::Values(ReadOption{"Map", "--map", Options::MAX_MAP_FILE_BYTES},
                             ReadOption{"Input", "--input", Options::MAX_INPUT_FILE_BYTES},
                             ReadOption{"HostConfig", "--host-config", Options::MAX_HOST_CONFIG_BYTES});
}

// A scratch directory for the files a test points the options at.
template <class Param>
class ScratchTest : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override { ASSERT_TRUE(pocko_test::makeScratchDir("pocko-options-", _dir)); }
    void TearDown() override { pocko_test::removeScratchDir(_dir); }

    fs::path _dir;
};

// Combines three options with five kinds of target, which makes 15 tests.
class PockoReadOption : public ScratchTest<std::tuple<ReadOption, HostileFile>> {
protected:
    // Makes the thing `kind` names in the scratch directory; its path.
    std::string make(NotAFile kind, uint64_t maxBytes)
    {
        switch (kind) {
        case NotAFile::MISSING:
            return (_dir / "absent.txt").string();
        case NotAFile::DIRECTORY:
            fs::create_directory(_dir / "folder");
            return (_dir / "folder").string();
        case NotAFile::PIPE:
            // No process holds the other end, so a plain blocking open for reading would wait here
            // forever. The refusal has to come from the file's type.
            EXPECT_EQ(mkfifo((_dir / "pipe").c_str(), 0600), 0);
            return (_dir / "pipe").string();
        case NotAFile::DEVICE:
            // Delivers zero bytes without end, so reading until the end of the file would never
            // finish.
            return "/dev/zero";
        case NotAFile::TOO_BIG:
            // A sparse file: one byte over the limit, no disk used.
            std::ofstream(_dir / "big.txt").close();
            // resize_file needs an existing file, hence the empty one made first.
            fs::resize_file(_dir / "big.txt", maxBytes + 1);
            return (_dir / "big.txt").string();
        }
        // Not reached for the listed kinds; it gives the function a return value on the path after
        // the switch.
        return {};
    }
};

TEST_P(PockoReadOption, RefusesWhatIsNotASaneFile)
{
    const auto& [option, hostile] = GetParam();
    const std::string file = make(hostile.kind, option.maxBytes);
    Options o;
    std::string error;
    EXPECT_FALSE(parseArgs({option.option, file}, o, error));
    // A refusal must carry three things: the option, what is wrong, and the path as it was given.
    EXPECT_NE(error.find(option.option), std::string::npos) << error;
    EXPECT_NE(error.find(hostile.said), std::string::npos) << error;
    EXPECT_NE(error.find(file), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Files, PockoReadOption,
    ::testing::Combine(readOptions(),
                       ::testing::Values(HostileFile{"Missing", NotAFile::MISSING, "cannot find"},
                                         HostileFile{"Directory", NotAFile::DIRECTORY, "directory"},
                                         HostileFile{"Pipe", NotAFile::PIPE, "pipe"},
                                         HostileFile{"Device", NotAFile::DEVICE, "device"},
                                         HostileFile{"TooBig", NotAFile::TOO_BIG, "larger than"})),
    [](const ::testing::TestParamInfo<PockoReadOption::ParamType>& tested) {
        // Joins both names, for example "MapMissing" or "HostConfigTooBig", which keeps the 15
        // names distinct.
        return std::string(std::get<0>(tested.param).name) + std::get<1>(tested.param).name;
    });

using PockoReadOptionTakes = ScratchTest<ReadOption>;

TEST_P(PockoReadOptionTakes, ARegularFileUpToTheLimitAndALinkToOne)
{
    const ReadOption& option = GetParam();
    std::ofstream(_dir / "full.txt").close();
    // The counterpart of the TooBig case: together they pin the limit from both sides. The bytes
    // added are zeros, which is fine because parsing does not look at the contents.
    fs::resize_file(_dir / "full.txt", option.maxBytes);
    // The link leads to a regular file and must be followed; what counts is the type of its
    // target.
    fs::create_symlink(_dir / "full.txt", _dir / "link.txt");
    for (const fs::path& file : {_dir / "full.txt", _dir / "link.txt"}) {
        Options o;
        std::string error;
        EXPECT_TRUE(parseArgs({option.option, file.string()}, o, error)) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, PockoReadOptionTakes, readOptions(),
                         [](const ::testing::TestParamInfo<ReadOption>& tested) { return std::string(tested.param.name); });

class PockoReadableFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pocko_test::makeScratchDir("pocko-readable-", _dir)); }
    void TearDown() override { pocko_test::removeScratchDir(_dir); }

    fs::path _dir;
};

TEST_F(PockoReadableFile, ReadsTheWholeFileByteForByte)
{
    // Longer than one read, with a zero byte inside.
    std::string content(200000, 'x');
    // Code that treated the contents as a C string would stop here, after 1234 bytes.
    content[1234] = '\0';
    content.back() = '\n';
    std::ofstream(_dir / "in.txt", std::ios::binary) << content;
    std::string text;
    std::string why;
    // The limit equals the file's size, which must still be enough.
    ASSERT_TRUE(Options::readReadableFile((_dir / "in.txt").string(), content.size(), text, why)) << why;
    EXPECT_EQ(text, content);

    // One byte too few. text still holds the 200000 bytes from the first call, so finding it empty
    // below shows that a refusal clears the output.
    EXPECT_FALSE(Options::readReadableFile((_dir / "in.txt").string(), content.size() - 1, text, why));
    EXPECT_NE(why.find("larger than"), std::string::npos) << why;
    EXPECT_TRUE(text.empty());
}

TEST_F(PockoReadableFile, RefusesAPipeWithoutWaitingForItsWriter)
{
    const fs::path pipe = _dir / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Should the read wait for a writer after all, this one turns up after a
    // while and closes at once: the wait ends, and the test fails instead of
    // hanging.
    std::mutex lock;
    // Lets the test wake the writer as soon as the read has returned, so a passing run does not
    // sit out the ten seconds.
    std::condition_variable done;
    bool finished = false;
    std::atomic<bool> writerCame{false};
    std::thread writer([&] {
        std::unique_lock<std::mutex> hold(lock);
        // Returns the value of finished: true means the read came back in time and no writer is
        // needed. The predicate also covers a notification sent before this thread began to wait,
        // and spurious wake-ups.
        if (done.wait_for(hold, std::chrono::seconds(10), [&] { return finished; })) return;
        // Set before the pipe is opened, because the open is what could release a blocked read.
        writerCame = true;
        // Opening for reading and writing does not itself wait for a partner on Linux. A reader
        // that was blocked gets its writer, and the close then gives it the end of the file.
        int fd = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    });
    std::string text;
    std::string why;
    const bool read = Options::readReadableFile(pipe.string(), Options::MAX_INPUT_FILE_BYTES, text, why);
    {
        // Changing the flag under the lock means the writer cannot test it, miss the notification
        // and then go to sleep.
        std::lock_guard<std::mutex> hold(lock);
        finished = true;
    }
    done.notify_all();
    // Must come before the locals the thread refers to go away, and a std::thread destroyed while
    // still joinable ends the program. The checks therefore wait until after it.
    writer.join();
    EXPECT_FALSE(read);
    // The false result alone would not prove the point, since a read that had waited could also
    // fail; this shows that it returned before the writer was needed.
    EXPECT_FALSE(writerCame);
    EXPECT_NE(why.find("pipe"), std::string::npos) << why;
}

TEST_F(PockoReadableFile, RefusesADeviceThatNeverEnds)
{
    std::string text;
    std::string why;
    // There is no useful file size to compare with the limit here, so the message must name the
    // device, not the length.
    EXPECT_FALSE(Options::readReadableFile("/dev/zero", Options::MAX_INPUT_FILE_BYTES, text, why));
    EXPECT_NE(why.find("device"), std::string::npos) << why;
    EXPECT_TRUE(text.empty());
}

} // namespace
