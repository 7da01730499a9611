#pragma once
// The pocko-server command line.
#include <string>
#include <vector>

#include "GameServer.h"

namespace pocko::server {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string database;
    std::string profiles;
    ServerSettings settings;
    bool help = false;
};

// False with the reason in `error` when the line cannot be honoured.
bool parseServerOptions(const std::vector<std::string>& args, ServerOptions& options, std::string& error);
const char* serverUsage();

} // namespace pocko::server
