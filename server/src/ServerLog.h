#pragma once
// The server's log: one line at a time on standard error, with a UTC time
// stamp, safe to call from every request thread. Nothing secret is ever
// passed to it: request bodies (which carry access tokens) are never logged.
#include <string>

namespace pocko::server {

void logLine(const std::string& line);
// printf-style convenience over logLine.
void logf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Silences the log (the tests' in-process servers keep their output short).
void setLogQuiet(bool quiet);

} // namespace pocko::server
