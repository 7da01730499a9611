#pragma once
// libcurl set-up shared by the HTTP client and the asset manager.
#include <curl/curl.h>

namespace stage {

// Initialises libcurl once per process (safe from any thread).
void initCurlOnce();
// The options every transfer of the engine uses: no signals (transfers run on
// worker threads), HTTP and HTTPS only, redirects followed a few times.
void applyCommonCurlOptions(CURL* easy);

} // namespace stage
