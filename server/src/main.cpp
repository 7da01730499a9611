// pocko-server: the reference game-services server. Serves until SIGTERM or
// SIGINT, then finishes the requests in progress and exits 0. Exit 2: the
// command line cannot be honoured; 1: the storage, the profiles or the
// address cannot be set up.
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

#include "GameServer.h"
#include "GameStore.h"
#include "ProfilesFile.h"
#include "ServerLog.h"
#include "ServerOptions.h"

using namespace pocko::server;

int main(int argc, char** argv) {
    ServerOptions options;
    std::string error;
    if (!parseServerOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "pocko-server: %s\n%s", error.c_str(), serverUsage());
        return 2;
    }
    if (options.help) {
        std::fputs(serverUsage(), stdout);
        return 0;
    }

    // The stop signals are taken by one thread with sigwait, never by a
    // handler: blocked here, before any other thread exists, so every thread
    // inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    auto profiles = ProfilesFile::load(options.profiles, error);
    if (!profiles) {
        logf("pocko-server: %s", error.c_str());
        return 1;
    }
    auto database = SqlDatabase::open(options.database, error);
    if (!database) {
        logf("pocko-server: %s", error.c_str());
        return 2;
    }
    GameStore store(*database);
    try {
        const int version = store.migrate();
        logf("storage: %s at schema version %d", database->backendName(), version);
    } catch (const std::exception& e) {
        logf("pocko-server: cannot prepare the storage: %s", e.what());
        return 1;
    }

    GameServer server(store, *profiles, options.settings);
    const int port = server.bind(options.host, options.port);
    if (port < 0) {
        logf("pocko-server: cannot listen on %s:%d", options.host.c_str(), options.port);
        return 1;
    }
    logf("pocko-server: %zu profiles; listening on http://%s:%d", profiles->size(), options.host.c_str(), port);

    std::thread stopper([&server, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        logf("pocko-server: %s received; stopping", signal == SIGTERM ? "SIGTERM" : "SIGINT");
        server.stop();
    });
    const bool served = server.run();
    if (!served) {
        // run() ended without a signal: wake the stopper so it can be joined.
        pthread_kill(stopper.native_handle(), SIGTERM);
    }
    stopper.join();
    logf("pocko-server: stopped");
    return served ? 0 : 1;
}
