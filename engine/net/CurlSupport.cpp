/*
 * Prepares libcurl once for the whole process and puts the shared limits on each easy handle
 * passed in.
 */
#include "engine/net/CurlSupport.h"

#include <curl/curl.h>

#include <mutex>

namespace stage {

namespace {
constexpr long MAX_REDIRECTS = 5;
}

void initCurlOnce()
{
    static std::once_flag once;
    // Threads that arrive together wait here until curl_global_init() has returned, so none goes
    // on half-initialised.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void applyCommonCurlOptions(CURL* easy)
{
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
}

} // namespace stage
