// pocko with and without the Java host, run as a black box: what its log and
// its data directory show after a few headless frames.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "PockoRun.h"

namespace {

namespace fs = std::filesystem;
using pocko_test::readFile;

// Counts matches that do not overlap, since each search resumes behind the last match: "aa" is
// found once in "aaa". The part must not be empty, or the search would not advance.
size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

struct HostRun {
    const char* name;
    // The word "@config" stands for the settings file's path, which is not known until the fixture
    // has made its directory.
    std::vector<std::string> args;
    std::string javaHome;  // "": JAVA_HOME unset
    bool hostRuns;
    // Must appear in pocko.log exactly once.
    std::string logged;
};

// Keeps the test names readable in CTest.
void PrintTo(const HostRun& run, std::ostream* out)
{
    *out << run.name;
}

class PockoJavaHost : public ::testing::TestWithParam<HostRun> {
protected:
    void SetUp() override { ASSERT_TRUE(pocko_test::makeScratchDir("pocko-host-", _dir)); }
    void TearDown() override { pocko_test::removeScratchDir(_dir); }

    // Returns pocko's exit code and leaves its standard error in stderr.txt.
    int run(const HostRun& how)
    {
        std::vector<std::string> args = {POCKO_BIN, "--headless", "--frames", "5", "--data-dir",
                                          (_dir / "data").string()};
        for (const std::string& arg : how.args) args.push_back(arg == "@config" ? (_dir / "host.json").string() : arg);

        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            // An inherited JAVA_HOME is dropped so that the machine's own setting cannot decide
            // the outcome. The ten characters compared include the equals sign, so longer names
            // with the same beginning stay.
            if (std::strncmp(*e, "JAVA_HOME=", 10) != 0) env.emplace_back(*e);
        }
        if (!how.javaHome.empty()) env.push_back("JAVA_HOME=" + how.javaHome);
        std::vector<char*> envp;
        // These pointers lead into the strings of env, which must not grow or change until the
        // program has been started.
        for (std::string& entry : env) envp.push_back(entry.data());
        // The environment array is ended by a null pointer, not by a count.
        envp.push_back(nullptr);
        return pocko_test::runProgram(args, envp.data(), "", (_dir / "stderr.txt").string());
    }

    fs::path _dir;
};

TEST_P(PockoJavaHost, HostStartsOrTheGameRunsWithoutIt)
{
    const HostRun& how = GetParam();
    // The second key is misspelt on purpose: the log line complaining about it proves that this
    // file was read.
    std::ofstream(_dir / "host.json") << R"({"network": true, "netwrok": false})";
    EXPECT_EQ(run(how), 0) << readFile(_dir / "stderr.txt");
    const std::string log = readFile(_dir / "data" / "pocko.log");
    EXPECT_EQ(countOf(log, how.logged), 1u) << log;
    // Compares two truth values, so a host that starts when it should not fails as well.
    EXPECT_EQ(log.find("Java host started") != std::string::npos, how.hostRuns) << log;
    EXPECT_EQ(fs::exists(_dir / "data" / "host-calls.jsonl"), how.hostRuns);
    // Expected in all three runs: a missing Java VM library must not cut the game short.
    EXPECT_NE(log.find("ended after 5 frames"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PockoJavaHost,
    ::testing::Values(
        // The settings file named on the command line is the one the host reads.
        HostRun{"WithHost", {"--host-config", "@config"}, "", true, "unknown key \"netwrok\""},
        HostRun{"NoHost", {"--no-host", "--host-config", "@config"}, "", false,
                "running without the Java host (--no-host)"},
        HostRun{"NoJvmLibrary", {}, "/nonexistent-jdk", false,
                "cannot load the Java VM library '/nonexistent-jdk/lib/server/libjvm.so'"}),
    [](const ::testing::TestParamInfo<HostRun>& run) { return std::string(run.param.name); });

} // namespace
