/*
 * Turns the command line into ServerOptions. Arguments are read in pairs of option and value, in
 * whatever order they come, and the two required ones are checked after the last pair. On failure
 * the options may already be partly filled in, so the caller should use them only after a true
 * result.
 */
#include "ServerOptions.h"

#include <charconv>

namespace pocko::server {

namespace {

// The whole text must be a number within the inclusive bounds: "80x", "+80", an empty text and a
// value too large for long long all fail. `out` may be changed even when the result is false.
bool number(const std::string& text, long long low, long long high, long long& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && out >= low && out <= high;
}

} // namespace

// The port and host defaults named here repeat the initialisers in ServerOptions; change them
// together.
const char* serverUsage() {
    return "usage: pocko-server --db sqlite:FILE|postgresql://... --profiles FILE [options]\n"
           "  --port N          port to listen on (default 8080; 0 takes a free one)\n"
           "  --host ADDR       address to listen on (default 127.0.0.1)\n"
           "  --db URL          storage: sqlite:FILE (one file) or a PostgreSQL URI\n"
           "  --profiles FILE   player profiles (token, id, name, e-mail, friends)\n"
           "  --assets DIR      asset update on offer: DIR/version and DIR/package.zip\n"
           "  --public-url URL  base of the package link (default: http:// and the Host header)\n"
           "  --max-body BYTES  largest request body accepted (default 1048576)\n"
           "  --threads N       request threads (default 64)\n";
}

bool parseServerOptions(const std::vector<std::string>& args, ServerOptions& options, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Returns before the required options are checked, so --help works alone. The caller has
        // to look at `help` before using the rest.
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            return true;
        }
        // Every option other than help takes a value, so a last argument standing alone is an
        // error whichever it is.
        if (i + 1 >= args.size()) {
            error = arg.rfind("--", 0) == 0 ? arg + " needs a value" : "unknown argument " + arg;
            return false;
        }
        const std::string& value = args[++i];
        long long n = 0;
        if (arg == "--port") {
            if (!number(value, 0, 65535, n)) {
                error = "--port needs a number from 0 to 65535";
                return false;
            }
            options.port = static_cast<int>(n);
        } else if (arg == "--host") {
            options.host = value;
        } else if (arg == "--db") {
            options.database = value;
        } else if (arg == "--profiles") {
            options.profiles = value;
        } else if (arg == "--assets") {
            options.settings.assetsDir = value;
        } else if (arg == "--public-url") {
            options.settings.publicUrl = value;
            // A base ending in one or more slashes loses them all, so a path starting with '/' can
            // be appended without doubling it.
            while (!options.settings.publicUrl.empty() && options.settings.publicUrl.back() == '/') {
                options.settings.publicUrl.pop_back();
            }
        } else if (arg == "--max-body") {
            if (!number(value, 1024, 1LL << 30, n)) {
                error = "--max-body needs a number of bytes from 1024 to 1073741824";
                return false;
            }
            options.settings.maxBodyBytes = static_cast<size_t>(n);
        } else if (arg == "--threads") {
            if (!number(value, 1, 4096, n)) {
                error = "--threads needs a number from 1 to 4096";
                return false;
            }
            options.settings.threads = static_cast<int>(n);
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    if (options.database.empty()) {
        error = "--db is required";
        return false;
    }
    if (options.profiles.empty()) {
        error = "--profiles is required";
        return false;
    }
    return true;
}

} // namespace pocko::server
