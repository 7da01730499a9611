// The pocko-server executable: its command line, its log and its stop.
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>

#include "ServerFixture.h"

namespace pocko::server::test {
namespace {

// Runs the built server as a child process and judges it from outside: by its exit code, its HTTP
// answers and the text in its log file. spawn points both output streams of the child at that
// file, readFile takes the file's current text, and waitExit reaps the child and turns its end
// into one number. One test follows a whole run from start to SIGTERM and then searches the log.
// The parameterised one passes argument lists that must make the process end without a signal.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Starts pocko-server with its standard error in `log`.
pid_t spawn(const std::vector<std::string>& args, const std::filesystem::path& log) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        dup2(fd, 1);
        // The pointers borrow the strings in args, which stay alive in the child until execv
        // replaces its memory. execv needs the closing null pointer.
        std::vector<char*> argv{const_cast<char*>(POCKO_SERVER_BIN)};
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(POCKO_SERVER_BIN, argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and buffers copied from the
        // test process, and 127 differs from each code the tests expect.
        _exit(127);
    }
    return pid;
}

// Polls up to 1000 times, 10 ms apart, so a server that hangs costs about ten seconds and not the
// whole run. Death by signal gives 128 plus its number: an unhandled SIGTERM (15) would return
// 143, not 0.
int waitExit(pid_t pid) {
    int status = 0;
    for (int i = 0; i < 1000; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        usleep(10000);
    }
    // The blocking waitpid after SIGKILL collects the child, so no zombie is left behind.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

TEST(ServerProcess, ServesLogsOneLineARequestWithoutTheTokenAndStopsOnSigterm) {
    TempDir dir;
    const auto profiles = dir.path() / "profiles.json";
    std::ofstream(profiles) << DEFAULT_PROFILES;
    const auto log = dir.path() / "server.log";
    // Port 0 lets the system pick a free port, so the log is the only place to learn it.
    const pid_t pid = spawn({"--port", "0", "--db", "sqlite:" + (dir.path() / "db.sqlite").string(), "--profiles",
                             profiles.string()},
                            log);
    int port = 0;
    const std::string listening = "listening on http://127.0.0.1:";
    for (int i = 0; i < 500 && !port; ++i) {
        const std::string text = readFile(log);
        const auto at = text.find(listening);
        // The newline proves the whole number is written. Without it, a read that caught "5432" of
        // "54321" would give the wrong port.
        if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
            port = std::atoi(text.c_str() + at + listening.size());
        } else {
            usleep(10000);
        }
    }
    ASSERT_GT(port, 0) << readFile(log);
    {
        httplib::Client client("127.0.0.1", port);
        auto token = client.Post("/post_facebook_token", "{\"fbToken\":\"token-ann\",\"fbAppId\":\"app\"}",
                                 "application/json");
        ASSERT_TRUE(token);
        EXPECT_NE(token->body.find("\"status\":200"), std::string::npos);
        auto refused = client.Post("/post_facebook_token", "{\"fbToken\":\"secret-guess\",\"fbAppId\":\"app\"}",
                                   "application/json");
        ASSERT_TRUE(refused);
        EXPECT_NE(refused->body.find("\"status\":401"), std::string::npos);
    }
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_EQ(waitExit(pid), 0);
    const std::string text = readFile(log);
    EXPECT_EQ(text.find("token-ann"), std::string::npos) << text;
    EXPECT_EQ(text.find("secret-guess"), std::string::npos) << text;
    EXPECT_NE(text.find("POST /post_facebook_token 200 status=200"), std::string::npos) << text;
    // A refused token still travels as HTTP 200; the 401 is the status field inside the JSON body.
    EXPECT_NE(text.find("POST /post_facebook_token 200 status=401"), std::string::npos) << text;
    size_t lines = 0;
    for (size_t at = text.find("POST /"); at != std::string::npos; at = text.find("POST /", at + 1)) ++lines;
    EXPECT_EQ(lines, 2u) << text;
    EXPECT_NE(text.find("stopped"), std::string::npos);
}

// In args, the words PROFILES and DB stand for paths that exist only once the test has made its
// temporary directory.
struct BadLine {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
};

class ServerCommandLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(ServerCommandLine, IsRefusedBeforeServing) {
    TempDir dir;
    const auto profiles = dir.path() / "profiles.json";
    std::ofstream(profiles) << DEFAULT_PROFILES;
    std::vector<std::string> args;
    for (const std::string& arg : GetParam().args) {
        args.push_back(arg == "PROFILES" ? profiles.string()
                       : arg == "DB"     ? "sqlite:" + (dir.path() / "db.sqlite").string()
                                         : arg);
    }
    // A server that wrongly accepted the line would keep running until waitExit kills it and
    // returns -1, which matches no case.
    EXPECT_EQ(waitExit(spawn(args, dir.path() / "log")), GetParam().exitCode) << readFile(dir.path() / "log");
}

// Code 2 goes with a line that is wrong as written, code 1 with a well-formed one whose profiles
// file or database server cannot be reached. The two-second connect timeout stays well inside
// waitExit's ten.
INSTANTIATE_TEST_SUITE_P(
    Lines, ServerCommandLine,
    ::testing::Values(BadLine{"NoDatabase", {"--profiles", "PROFILES"}, 2},
                      BadLine{"NoProfiles", {"--db", "DB"}, 2},
                      BadLine{"UnknownOption", {"--db", "DB", "--profiles", "PROFILES", "--colour", "red"}, 2},
                      BadLine{"PortOutOfRange", {"--db", "DB", "--profiles", "PROFILES", "--port", "70000"}, 2},
                      BadLine{"UnknownDatabase", {"--db", "mysql://x", "--profiles", "PROFILES", "--port", "0"}, 2},
                      BadLine{"MissingProfiles", {"--db", "DB", "--profiles", "/nonexistent.json", "--port", "0"}, 1},
                      BadLine{"UnreachableDatabaseServer",
                              {"--db", "postgresql://127.0.0.1:1/none?connect_timeout=2", "--profiles", "PROFILES",
                               "--port", "0"},
                              1}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace pocko::server::test
