// pocko with and without the Java host, run as a black box: what its log and
// its data directory show after a few headless frames.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

struct HostRun {
    const char* name;
    std::vector<std::string> args;
    std::string javaHome;  // "": JAVA_HOME unset
    bool hostRuns;
    std::string logged;
};

// Keeps the test names readable in CTest.
void PrintTo(const HostRun& run, std::ostream* out)
{
    *out << run.name;
}

class PockoJavaHost : public ::testing::TestWithParam<HostRun> {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "pocko-host-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        ASSERT_NE(mkdtemp(buffer.data()), nullptr);
        _dir = buffer.data();
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }

    int run(const HostRun& how)
    {
        std::vector<std::string> args = {POCKO_BIN, "--headless", "--frames", "5", "--data-dir",
                                          (_dir / "data").string()};
        for (const std::string& arg : how.args) args.push_back(arg == "@config" ? (_dir / "host.json").string() : arg);
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);

        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            if (std::strncmp(*e, "JAVA_HOME=", 10) != 0) env.emplace_back(*e);
        }
        if (!how.javaHome.empty()) env.push_back("JAVA_HOME=" + how.javaHome);
        std::vector<char*> envp;
        for (std::string& entry : env) envp.push_back(entry.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string errPath = (_dir / "stderr.txt").string();
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start pocko: " << std::strerror(spawned);
            return -1;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    fs::path _dir;
};

TEST_P(PockoJavaHost, HostStartsOrTheGameRunsWithoutIt)
{
    const HostRun& how = GetParam();
    std::ofstream(_dir / "host.json") << R"({"network": true, "netwrok": false})";
    EXPECT_EQ(run(how), 0) << readFile(_dir / "stderr.txt");
    const std::string log = readFile(_dir / "data" / "pocko.log");
    EXPECT_EQ(countOf(log, how.logged), 1u) << log;
    EXPECT_EQ(log.find("Java host started") != std::string::npos, how.hostRuns) << log;
    EXPECT_EQ(fs::exists(_dir / "data" / "host-calls.jsonl"), how.hostRuns);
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
