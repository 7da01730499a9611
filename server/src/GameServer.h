#pragma once
// The game-services HTTP API: every path the game's SocialAdapter posts to,
// plus the asset version file and package the splash screen's updater reads.
//
// Every answer is a JSON object with an integer "status". The game reads that
// member and treats any HTTP status other than 2xx as a transport failure
// (after which most screens hear nothing), so a refusal the game can meet in
// normal play (an unknown e-mail, a rejected token, nothing published) travels
// as HTTP 200 with a non-200 "status" and a "message". Faults of the request
// itself are real HTTP statuses with the same body shape: 400 for a body that
// is not JSON or lacks a member, 404 for an unknown path, 413 for a body over
// the limit, 500 when the storage fails.
#include <memory>
#include <string>

#include "GameStore.h"
#include "IdentityProvider.h"

namespace httplib {
class Server;
}

namespace pocko::server {

struct ServerSettings {
    // Request bodies above this many bytes are refused with 413.
    size_t maxBodyBytes = 1 << 20;
    // A directory holding "version" (one line) and "package.zip": the asset
    // update on offer. Empty: none.
    std::string assetsDir;
    // The base URL the package link is built on; empty: "http://" and the
    // request's Host header.
    std::string publicUrl;
    // Request threads; each holds a connection while a client keeps it alive.
    int threads = 64;
};

class GameServer {
public:
    GameServer(GameStore& store, const IdentityProvider& identity, ServerSettings settings);
    ~GameServer();

    // Binds the address; port 0 takes a free one. The bound port, or -1.
    int bind(const std::string& host, int port);
    // Serves until stop(); false when it could not serve at all.
    bool run();
    // Safe from any thread; run() returns once requests in progress end.
    void stop();

private:
    void installRoutes();

    GameStore& _store;
    const IdentityProvider& _identity;
    ServerSettings _settings;
    std::unique_ptr<httplib::Server> _http;
};

} // namespace pocko::server
