// Every shipped level is played to its end by a replay in tests/replays
// (LevelN.input, found by the level solver): pocko replays it headless, twice
// at once, and the level must end at its complete dialog with the hero alive,
// a star and the level's row in the database. The two runs must give the same
// trace and state, byte for byte, and those must match the digests committed
// beside the replay (LevelN.digest), so a change of the game's play shows as
// the level and the frames where its trace first moved.
//
// With POCKO_REGEN_REPLAY_DIGESTS=1 the digests are written instead of
// compared (scripts/regen-replay-digests.sh), for a change of play that is
// meant.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <rapidjson/document.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "PockoRun.h"

namespace {

namespace fs = std::filesystem;
using pocko_test::readFile;

// Trace lines hashed together in the committed digest: a changed run is
// placed within this many frames.
constexpr std::size_t FRAMES_A_BLOCK = 16;
// Seconds one run may take (a sanitizer build is slow).
constexpr int RUN_TIMEOUT_S = 900;
const char* const COMPLETE_DIALOG = "GameCompleteDialogv2";

struct Replay {
    std::string name;
    int level = 0;
};

void PrintTo(const Replay& replay, std::ostream* out)
{
    *out << replay.name;
}

// The levels with a replay file, in level order.
std::vector<Replay> replays()
{
    std::vector<Replay> found;
    const std::regex name("Level([0-9]+)\\.input");
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(POCKO_REPLAYS, ec)) {
        std::smatch match;
        const std::string file = entry.path().filename().string();
        if (std::regex_match(file, match, name)) found.push_back({"Level" + match[1].str(), std::stoi(match[1].str())});
    }
    std::sort(found.begin(), found.end(), [](const Replay& a, const Replay& b) { return a.level < b.level; });
    return found;
}

std::string sha256(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    char byte[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(byte, sizeof byte, "%02x", digest[i]);
        hex += byte;
    }
    return hex;
}

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// 32-bit FNV-1a of each block of trace lines (the header left out), as hex.
std::vector<std::string> blockHashes(const std::vector<std::string>& traceLines)
{
    std::vector<std::string> blocks;
    for (std::size_t first = 1; first < traceLines.size(); first += FRAMES_A_BLOCK) {
        uint32_t hash = 2166136261u;
        for (std::size_t i = first; i < std::min(traceLines.size(), first + FRAMES_A_BLOCK); ++i) {
            for (unsigned char c : traceLines[i] + "\n") hash = (hash ^ c) * 16777619u;
        }
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08x", hash);
        blocks.push_back(hex);
    }
    return blocks;
}

struct Digest {
    std::string trace;
    std::string state;
    std::vector<std::string> blocks;
};

Digest makeDigest(const std::string& trace, const std::string& state)
{
    return {sha256(trace), sha256(state), blockHashes(splitLines(trace))};
}

std::string formatDigest(const Replay& replay, const Digest& digest)
{
    std::ostringstream out;
    out << "# " << replay.name << ": sha256 of the replay's trace and final state, and a hash of each "
        << FRAMES_A_BLOCK << " trace frames.\n";
    out << "# Written by scripts/regen-replay-digests.sh; regenerate only for a change of play that is meant.\n";
    out << "trace " << digest.trace << "\nstate " << digest.state << "\nblocks " << FRAMES_A_BLOCK;
    for (const std::string& block : digest.blocks) out << ' ' << block;
    out << '\n';
    return out.str();
}

bool parseDigest(const std::string& text, Digest& digest)
{
    std::size_t blockFrames = 0;
    for (const std::string& line : splitLines(text)) {
        std::istringstream in(line);
        std::string key;
        in >> key;
        if (key == "trace") in >> digest.trace;
        else if (key == "state") in >> digest.state;
        else if (key == "blocks") {
            in >> blockFrames;
            std::string block;
            while (in >> block) digest.blocks.push_back(block);
        }
    }
    return !digest.trace.empty() && !digest.state.empty() && blockFrames == FRAMES_A_BLOCK;
}

// The number of level frames the replay says it runs ("# frames N").
int replayFrames(const std::string& script)
{
    std::smatch match;
    const std::regex line("(^|\n)# frames ([0-9]+)");
    if (!std::regex_search(script, match, line)) return 0;
    return std::stoi(match[2].str());
}

// Waits for a program started by startProgram: its exit code, or 128 + the
// signal that ended it; killed (the test failed) past the timeout.
int waitForProgram(pid_t pid, int timeoutSeconds)
{
    if (pid <= 0) return -1;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ADD_FAILURE() << "pocko still ran after " << timeoutSeconds << " s; killed";
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The level's row: its stars and latest score, or false when there is none.
bool readLevelRow(const fs::path& database, int level, int& stars, int& score)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* query = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(db, "SELECT star, lastest_score FROM levels WHERE id = ?", -1, &query, nullptr) ==
        SQLITE_OK) {
        sqlite3_bind_int(query, 1, level);
        if (sqlite3_step(query) == SQLITE_ROW) {
            stars = sqlite3_column_int(query, 0);
            score = sqlite3_column_int(query, 1);
            found = true;
        }
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    return found;
}

class LevelReplay : public ::testing::TestWithParam<Replay> {
protected:
    void SetUp() override { ASSERT_TRUE(pocko_test::makeScratchDir("pocko-replay-", dir)); }
    void TearDown() override { pocko_test::removeScratchDir(dir); }

    std::vector<std::string> args(const std::string& run, const fs::path& input, int frames) const
    {
        return {POCKO_BIN,
                "--headless",
                "--no-host",
                "--data-dir",
                (dir / run / "data").string(),
                "--level",
                std::to_string(GetParam().level),
                "--input",
                input.string(),
                "--frames",
                std::to_string(frames),
                "--state",
                (dir / run / "s.json").string(),
                "--trace",
                (dir / run / "t.csv").string()};
    }

    fs::path dir;
};

TEST_P(LevelReplay, FinishesWithAStarTheSameEveryRun)
{
    const Replay& replay = GetParam();
    const std::string script = readFile(fs::path(POCKO_REPLAYS) / (replay.name + ".input"));
    const int frames = replayFrames(script);
    ASSERT_GT(frames, 0) << replay.name << ".input has no '# frames N' line";
    // The replay counts the level's own frames; the loading scene comes first.
    const fs::path input = dir / "run.input";
    std::ofstream(input) << pocko_test::shiftInput(script, pocko_test::LEVEL_START_FRAMES);
    const int total = frames + pocko_test::LEVEL_START_FRAMES;

    // The two runs at once, each in a data directory of its own.
    pid_t pids[2];
    const char* runs[2] = {"a", "b"};
    for (int i = 0; i < 2; ++i) {
        fs::create_directories(dir / runs[i]);
        pids[i] = pocko_test::startProgram(args(runs[i], input, total), environ, (dir / runs[i] / "log.txt").string());
    }
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(waitForProgram(pids[i], RUN_TIMEOUT_S), 0) << readFile(dir / runs[i] / "log.txt");

    const std::string stateText = readFile(dir / "a" / "s.json");
    rapidjson::Document state;
    state.Parse(stateText.c_str());
    ASSERT_TRUE(state.IsObject()) << replay.name << ": no state file";
    ASSERT_TRUE(state.HasMember("level") && state["level"].IsObject()) << replay.name << ": the run left the level";
    const rapidjson::Value& level = state["level"];
    EXPECT_EQ(level["number"].GetInt(), replay.level);
    ASSERT_TRUE(level["ended"].IsString()) << replay.name << ": the level still ran at frame " << total;
    EXPECT_STREQ(level["ended"].GetString(), "finished") << replay.name;
    bool complete = false;
    for (const rapidjson::Value& dialog : state["dialogs"].GetArray())
        complete = complete || (dialog.IsString() && std::string(dialog.GetString()) == COMPLETE_DIALOG);
    EXPECT_TRUE(complete) << replay.name << ": the complete dialog is not open at frame " << total;
    ASSERT_TRUE(state["hero"].IsObject());
    EXPECT_GT(state["hero"]["hearts"].GetInt(), 0) << replay.name;
    const int stars = state["score"]["stars"].GetInt();
    EXPECT_GE(stars, 1) << replay.name;

    // The finish is stored: the level's stars and score, and the next level open.
    int storedStars = 0;
    int storedScore = 0;
    ASSERT_TRUE(readLevelRow(dir / "a" / "data" / "gamedb", replay.level, storedStars, storedScore))
        << replay.name << ": no row for the level in the database";
    EXPECT_EQ(storedStars, stars) << replay.name;
    EXPECT_EQ(storedScore, state["score"]["total_score"].GetInt()) << replay.name;

    // The same input gave the same run.
    const std::string trace = readFile(dir / "a" / "t.csv");
    const std::string otherTrace = readFile(dir / "b" / "t.csv");
    if (trace != otherTrace) {
        const std::vector<std::string> a = splitLines(trace);
        const std::vector<std::string> b = splitLines(otherTrace);
        std::size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
        ADD_FAILURE() << replay.name << ": two runs of the same input differ from trace line " << i << ": '"
                      << (i < a.size() ? a[i] : "") << "' against '" << (i < b.size() ? b[i] : "") << "'";
    }
    EXPECT_TRUE(stateText == readFile(dir / "b" / "s.json")) << replay.name << ": two runs left different states";

    const Digest digest = makeDigest(trace, stateText);
    const fs::path digestFile = fs::path(POCKO_REPLAYS) / (replay.name + ".digest");
    const char* regen = std::getenv("POCKO_REGEN_REPLAY_DIGESTS");
    if (regen && std::string(regen) == "1") {
        std::ofstream(digestFile) << formatDigest(replay, digest);
        return;
    }
    Digest committed;
    ASSERT_TRUE(parseDigest(readFile(digestFile), committed))
        << replay.name << ": no digest in " << digestFile.filename() << " (scripts/regen-replay-digests.sh)";
    if (digest.trace != committed.trace) {
        // The first block of frames that moved, and this run's rows there.
        std::size_t block = 0;
        while (block < digest.blocks.size() && block < committed.blocks.size() &&
               digest.blocks[block] == committed.blocks[block])
            ++block;
        const std::vector<std::string> lines = splitLines(trace);
        const std::size_t first = 1 + block * FRAMES_A_BLOCK;
        std::ostringstream rows;
        for (std::size_t i = first; i < std::min(lines.size(), first + FRAMES_A_BLOCK); ++i) rows << "\n  " << lines[i];
        ADD_FAILURE() << replay.name << ": the trace differs from the committed run, first within frames " << first
                      << " to " << first + FRAMES_A_BLOCK - 1 << " (of " << lines.size() - 1
                      << "); this run there:" << rows.str();
    }
    EXPECT_EQ(digest.state, committed.state) << replay.name << ": the final state differs from the committed run";
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelReplay, ::testing::ValuesIn(replays()),
                         [](const ::testing::TestParamInfo<Replay>& param) { return param.param.name; });

} // namespace
