#pragma once
// What the fuzz targets share: a scratch folder of their own, a log sink that
// keeps the run quiet but stops it when one input floods the log, and the
// end-of-input cleanup a frame's end would do.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"

namespace pocko_fuzz {

// More lines than this from one input is a flood: a warning repeated for
// every cell, every element or every byte instead of once with a count.
constexpr long kLogLineLimit = 10000;

inline long& logLinesOfThisInput()
{
    static long count = 0;
    return count;
}

// Quiet logging: lines are formatted and counted, not printed (set
// POCKO_FUZZ_VERBOSE=1 to see them on standard error).
inline void quietLog()
{
    static const bool verbose = std::getenv("POCKO_FUZZ_VERBOSE") != nullptr;
    stage::Log::setMinLevel(stage::LogLevel::Debug);
    stage::Log::setSink([](stage::LogLevel, const std::string&, const std::string& line) {
        if (verbose) std::fprintf(stderr, "%s\n", line.c_str());
        if (++logLinesOfThisInput() > kLogLineLimit) {
            std::fprintf(stderr, "fuzz: more than %ld log lines from one input; the last: %s\n", kLogLineLimit,
                         line.c_str());
            std::abort();
        }
    });
}

// Called before each input.
inline void beginInput()
{
    logLinesOfThisInput() = 0;
}

// Called after each input: what nobody kept is freed, as at a frame's end.
inline void endInput()
{
    stage::AutoreleasePool::getInstance()->clear();
}

// A folder of this process's own under the system's temporary folder, made
// once and removed at exit.
inline const std::filesystem::path& scratchDirectory()
{
    static const std::filesystem::path dir = [] {
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("pocko-fuzz-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratchDirectory(), ignored);
        });
        return path;
    }();
    return dir;
}

inline void writeFile(const std::filesystem::path& path, const uint8_t* data, std::size_t size)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline void writeFile(const std::filesystem::path& path, const std::string& text)
{
    writeFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The folders named by a colon-separated environment variable; none when unset.
inline std::vector<std::filesystem::path> foldersFrom(const char* variable)
{
    std::vector<std::filesystem::path> folders;
    const char* value = std::getenv(variable);
    if (!value) return folders;
    std::string list = value;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t colon = list.find(':', start);
        if (colon == std::string::npos) colon = list.size();
        if (colon > start) folders.emplace_back(list.substr(start, colon - start));
        start = colon + 1;
    }
    return folders;
}

// Stops the run with a message: a broken promise of the code under test that
// is not a memory fault (a value that does not read back, say).
[[noreturn]] inline void fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "fuzz: %s: %s\n", what, detail.c_str());
    std::abort();
}

} // namespace pocko_fuzz
