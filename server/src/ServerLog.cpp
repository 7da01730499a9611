/*
 * Writes time-stamped lines to standard error. logf formats its arguments and passes the result to
 * logLine, which does nothing while the quiet flag is set and otherwise holds the mutex just for
 * the write, so lines from different threads do not mix.
 */
#include "ServerLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <sys/time.h>

namespace pocko::server {

namespace {
std::mutex logMutex;
std::atomic<bool> quiet{false};
} // namespace

void setLogQuiet(bool value) { quiet = value; }

void logLine(const std::string& line) {
    if (quiet) return;
    timeval now{};
    gettimeofday(&now, nullptr);
    tm parts{};
    gmtime_r(&now.tv_sec, &parts);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03ldZ", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, static_cast<long>(now.tv_usec / 1000));
    std::lock_guard<std::mutex> lock(logMutex);
    std::fprintf(stderr, "%s %s\n", stamp, line.c_str());
    std::fflush(stderr);
}

void logf(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // Messages longer than 1023 bytes are cut there, still terminated.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    logLine(buffer);
}

} // namespace pocko::server
