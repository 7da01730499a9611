#pragma once
// The engine log: printf-style lines with a level and an optional tag. Lines go
// to a sink (the desktop launcher points it at the log file, and at standard
// error when verbose); tests can capture them.
#include <cstdarg>
#include <functional>
#include <string>

namespace stage {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3 };

class Log {
public:
    using Sink = std::function<void(LogLevel, const std::string& tag, const std::string& line)>;

    // Replaces the sink (null restores the default, which writes errors and
    // warnings to standard error).
    static void setSink(Sink sink);
    // The sink in place (null for the default), so a caller that borrows the
    // log for a while can put it back.
    static Sink getSink();
    // Lines below this level are dropped before they reach the sink.
    static void setMinLevel(LogLevel level);
    static LogLevel getMinLevel();
    static void write(LogLevel level, const char* tag, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    // The sink receives "<tag>: <text>" when a tag is given, else the text,
    // without a trailing newline. Safe to call from any thread.
    static void writeV(LogLevel level, const char* tag, const char* format, va_list args);
};

} // namespace stage

// The engine's diagnostic line at debug level, tag-less.
#define STAGE_LOG(...) ::stage::Log::write(::stage::LogLevel::Debug, "", __VA_ARGS__)
#define STAGE_LOG_INFO(...) ::stage::Log::write(::stage::LogLevel::Info, "", __VA_ARGS__)
#define STAGE_LOG_WARN(...) ::stage::Log::write(::stage::LogLevel::Warn, "", __VA_ARGS__)
#define STAGE_LOG_ERROR(...) ::stage::Log::write(::stage::LogLevel::Error, "", __VA_ARGS__)
// Platform log with a tag at debug priority (the JNI bridge, the start-up hook).
#define STAGE_LOG_TAG(tag, ...) ::stage::Log::write(::stage::LogLevel::Debug, tag, __VA_ARGS__)
