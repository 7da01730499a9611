#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace stage {

namespace {

// One lock serialises sink changes and sink calls, so lines written by the
// HTTP workers and the main thread never interleave inside a sink.
std::mutex& sinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

Log::Sink& currentSink()
{
    static Log::Sink sink;
    return sink;
}

std::atomic<int> g_minLevel{static_cast<int>(LogLevel::Debug)};

// A sink that logs from inside itself would wait on its own lock; such nested
// lines go straight to standard error instead.
thread_local bool t_insideSink = false;

void writeToStandardError(LogLevel level, const std::string& line)
{
    if (level < LogLevel::Warn) return;
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

} // namespace

void Log::setSink(Sink sink)
{
    std::lock_guard<std::mutex> lock(sinkMutex());
    currentSink() = std::move(sink);
}

Log::Sink Log::getSink()
{
    std::lock_guard<std::mutex> lock(sinkMutex());
    return currentSink();
}

void Log::setMinLevel(LogLevel level)
{
    g_minLevel.store(static_cast<int>(level));
}

LogLevel Log::getMinLevel()
{
    return static_cast<LogLevel>(g_minLevel.load());
}

void Log::write(LogLevel level, const char* tag, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    writeV(level, tag, format, args);
    va_end(args);
}

void Log::writeV(LogLevel level, const char* tag, const char* format, va_list args)
{
    if (static_cast<int>(level) < g_minLevel.load()) return;
    if (!format) format = "";

    char small[512];
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    std::string text;
    if (needed < 0) {
        text = format;
    } else if (static_cast<size_t>(needed) < sizeof small) {
        text.assign(small, static_cast<size_t>(needed));
    } else {
        std::vector<char> big(static_cast<size_t>(needed) + 1);
        std::vsnprintf(big.data(), big.size(), format, args);
        text.assign(big.data(), static_cast<size_t>(needed));
    }
    // Callers written for printf often end their lines with a newline; the
    // sink adds its own.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();

    std::string tagText = tag ? tag : "";
    std::string line = tagText.empty() ? text : tagText + ": " + text;

    if (t_insideSink) {
        writeToStandardError(level, line);
        return;
    }
    std::lock_guard<std::mutex> lock(sinkMutex());
    Sink& sink = currentSink();
    if (!sink) {
        writeToStandardError(level, line);
        return;
    }
    t_insideSink = true;
    sink(level, tagText, line);
    t_insideSink = false;
}

} // namespace stage
