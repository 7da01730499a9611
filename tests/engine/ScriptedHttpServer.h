/*
 * Each request is recorded and answered inside the handler given to the loopback server, while
 * tests script replies and read the record through methods that take the same mutex.
 */
#pragma once
// A loopback server with an answer scripted per path ({"status":200} with
// HTTP 200 when a path is not scripted) that keeps every request it saw, in
// arrival order.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "LoopbackHttpServer.h"

namespace testnet {

class ScriptedServer {
public:
    ScriptedServer()
        : _server([this](const HttpRequestSeen& request) {
              std::lock_guard<std::mutex> lock(_mutex);
              _seen.push_back(request);
              // The request target must equal the scripted path exactly. Scripting a path again
              // replaces its reply for later requests.
              auto reply = _replies.find(request.target);
              return reply == _replies.end() ? HttpReply{200, "{\"status\":200}"} : reply->second;
          })
    {
    }
    void script(const std::string& path, HttpReply reply)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _replies[path] = std::move(reply);
    }
    void answer(const std::string& path, const std::string& body, int http = 200)
    {
        script(path, HttpReply{http, body});
    }
    std::vector<HttpRequestSeen> seen() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _seen;
    }
    std::vector<std::string> paths() const
    {
        std::vector<std::string> all;
        // Works on the copy from seen(), which takes the lock itself; holding the non-recursive
        // mutex here as well would lock it twice on one thread.
        for (const HttpRequestSeen& request : seen()) all.push_back(request.target);
        return all;
    }
    int count(const std::string& path) const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        int n = 0;
        for (const HttpRequestSeen& request : _seen) n += request.target == path;
        return n;
    }
    std::string url(const std::string& path = "") const { return _server.url(path); }
    void stop() { _server.stop(); }

private:
    mutable std::mutex _mutex;
    std::map<std::string, HttpReply> _replies;
    std::vector<HttpRequestSeen> _seen;
    // Declared last so that the mutex, replies and record its handler uses are built before it and
    // destroyed after it.
    LoopbackHttpServer _server;
};

} // namespace testnet
