#pragma once
// What the tests that run the real pocko binary share: a scratch directory
// for each test, the binary started with its output sent to files, and those
// files read back whole.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace pocko_test {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One row of a --trace file (frame,scene,x,y,status,map_x,map_y).
struct TraceRow {
    int frame = 0;
    double x = 0.0;
    double y = 0.0;
    int status = 0;
};

// The rows of a --trace file whose scene has a hero (its x is given), the
// header passed over.
inline std::vector<TraceRow> readTrace(const fs::path& file)
{
    std::vector<TraceRow> rows;
    std::istringstream in(readFile(file));
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream split(line);
        std::string field;
        while (std::getline(split, field, ',')) fields.push_back(field);
        if (fields.size() < 5 || fields[2].empty()) continue;
        rows.push_back({std::stoi(fields[0]), std::stod(fields[2]), std::stod(fields[3]), std::stoi(fields[4])});
    }
    return rows;
}

// A fresh directory in the system's temporary one, named `prefix` and six
// random characters; false (the test failed) when none can be made.
inline bool makeScratchDir(const std::string& prefix, fs::path& dir)
{
    std::string pattern = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) {
        ADD_FAILURE() << "cannot make a scratch directory from " << pattern << ": " << std::strerror(errno);
        return false;
    }
    dir = buffer.data();
    return true;
}

// A level opened by --level or --map goes through the loading scene first:
// its picture stays this many frames before the game scene's first step (the
// fade in that follows already steps the level and hears the keys; touches
// reach it once the fade is over, LEVEL_TOUCH_FRAMES later).
constexpr int LEVEL_START_FRAMES = 19;
constexpr int LEVEL_TOUCH_FRAMES = 49;

// The input script with every event `frames` later, so a script written for
// the level's own first frame plays the same after the loading scene.
inline std::string shiftInput(const std::string& script, int frames)
{
    std::istringstream in(script);
    std::string out;
    std::string line;
    while (std::getline(in, line)) {
        std::size_t digits = 0;
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
        if (digits == 0) out += line;
        else out += std::to_string(std::stoll(line.substr(0, digits)) + frames) + line.substr(digits);
        out += '\n';
    }
    return out;
}

inline void removeScratchDir(const fs::path& dir)
{
    if (dir.empty()) return;
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

// Runs `args` (the program first) with environment `envp`, standard output
// into `outPath` (inherited when empty) and standard error into `errPath`,
// and waits for it: the exit code, 128 + the signal that ended it, or -1
// (the test failed) when it cannot start. With `timeoutSeconds` above 0 a
// program still running then is killed (the test failed), so a run that
// hangs fails its test instead of holding up the suite.
inline int runProgram(std::vector<std::string> args, char* const* envp, const std::string& outPath,
                      const std::string& errPath, int timeoutSeconds = 0)
{
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outPath.empty())
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(spawned);
        return -1;
    }
    int status = 0;
    if (timeoutSeconds > 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                ADD_FAILURE() << argv[0] << " still ran after " << timeoutSeconds << " s; killed";
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    } else {
        waitpid(pid, &status, 0);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Starts `args` (the program first) without waiting, standard output and
// standard error both into `logPath`: its process id, or -1 (the test failed)
// when it cannot start.
inline pid_t startProgram(std::vector<std::string> args, char* const* envp, const std::string& logPath)
{
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(spawned);
        return -1;
    }
    return pid;
}

// Ends a program started by startProgram: SIGTERM, then SIGKILL (the test
// failed) if it still runs after `timeoutSeconds`. Its exit code, or
// 128 + the signal that ended it.
inline int stopProgram(pid_t pid, int timeoutSeconds)
{
    if (pid <= 0) return -1;
    kill(pid, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ADD_FAILURE() << "process " << pid << " still ran " << timeoutSeconds << " s after SIGTERM; killed";
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs pocko with `args` (the binary first), standard error into `errPath`,
// and reads back the state file it wrote at `statePath`: an object, unless
// the run or the file failed (then the test failed).
inline rapidjson::Document runForState(std::vector<std::string> args, const fs::path& statePath,
                                       const std::string& errPath)
{
    rapidjson::Document state;
    EXPECT_EQ(runProgram(std::move(args), environ, "/dev/null", errPath), 0) << readFile(errPath);
    state.Parse(readFile(statePath).c_str());
    EXPECT_TRUE(state.IsObject());
    return state;
}

// How many calls to `method` the host's record of calls (the text of a
// host-calls.jsonl) holds.
inline int countHostCalls(const std::string& hostCalls, const std::string& method)
{
    const std::string entry = "\"method\": \"" + method + "\"";
    int count = 0;
    for (std::size_t at = hostCalls.find(entry); at != std::string::npos; at = hostCalls.find(entry, at + 1)) ++count;
    return count;
}

} // namespace pocko_test
