#pragma once
// An in-process pocko-server on a loopback port for the tests, over either
// back end: SQLite in a fresh temporary file, or the PostgreSQL database named
// by POCKO_TEST_POSTGRES_URL (emptied first), which the storage test script
// sets after starting its own cluster.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <memory>
#include <rapidjson/document.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "GameServer.h"
#include "GameStore.h"
#include "ProfilesFile.h"
#include "ServerLog.h"
#include "TokenHash.h"
#include <map>
#include <set>

namespace pocko::server::test {

enum class Backend { SQLITE, POSTGRES };

inline std::string backendName(Backend backend) { return backend == Backend::SQLITE ? "Sqlite" : "Postgres"; }

inline std::string postgresUrl() {
    const char* url = std::getenv("POCKO_TEST_POSTGRES_URL");
    return url ? url : "";
}

// A fresh directory under the system's temporary one, removed at the end.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pocko-server-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        _path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    const std::filesystem::path& path() const { return _path; }

private:
    std::filesystem::path _path;
};

// Two friends and a stranger; tokens are only ever in this text.
inline const char* DEFAULT_PROFILES = R"({"profiles": [
  {"id": "1001", "name": "Ann", "email": "ann@example.org", "token": "token-ann", "app_id": "app",
   "friends": [{"id": "1002", "name": "Bob", "picture": ""}]},
  {"facebook": {"id": "1002", "name": "Bob", "email": "bob@example.org", "token": "token-bob", "app_id": "app",
   "picture": "http://pictures.invalid/bob.png", "logged_in": true}},
  {"id": "1003", "name": "Cid", "email": "cid@example.org", "token": "token-cid", "app_id": "app"}
]})";

// The database URL for a backend; for PostgreSQL the database is emptied.
inline std::string databaseUrl(Backend backend, const TempDir& dir) {
    if (backend == Backend::SQLITE) return "sqlite:" + (dir.path() / "server.sqlite").string();
    const std::string url = postgresUrl();
    std::string error;
    auto database = SqlDatabase::open(url, error);
    auto connection = database->connect();
    connection->executeScript("DROP SCHEMA public CASCADE; CREATE SCHEMA public;");
    return url;
}

struct Reply {
    int http = 0;
    rapidjson::Document json;
    std::string body;
    int status() const {
        return json.IsObject() && json.HasMember("status") && json["status"].IsInt() ? json["status"].GetInt() : -1;
    }
};

class RunningServer {
public:
    RunningServer(const std::string& url, const std::string& profilesText, ServerSettings settings = {}) {
        setLogQuiet(true);
        std::string error;
        _database = SqlDatabase::open(url, error);
        if (!_database) throw std::runtime_error(error);
        _profiles = ProfilesFile::parse(profilesText, "test profiles", error);
        if (!_profiles) throw std::runtime_error(error);
        _store = std::make_unique<GameStore>(*_database);
        _store->migrate();
        settings.threads = settings.threads > 0 ? settings.threads : 8;
        _server = std::make_unique<GameServer>(*_store, *_profiles, settings);
        _port = _server->bind("127.0.0.1", 0);
        if (_port <= 0) throw std::runtime_error("cannot bind a loopback port");
        _thread = std::thread([this] { _server->run(); });
        _client = std::make_unique<httplib::Client>("127.0.0.1", _port);
        _client->set_read_timeout(15, 0);
        // The listener is ready once a request is answered.
        for (int i = 0; i < 200 && !_client->Get("/asset_version"); ++i) usleep(5000);
    }
    ~RunningServer() {
        _client.reset();
        _server->stop();
        _thread.join();
    }

    Reply post(const std::string& path, const std::string& body) {
        Reply reply;
        auto result = _client->Post(path.c_str(), body, "application/json; charset=utf-8");
        if (!result) return reply;
        reply.http = result->status;
        reply.body = result->body;
        reply.json.Parse(result->body.c_str());
        return reply;
    }
    httplib::Client& client() { return *_client; }
    GameStore& store() { return *_store; }
    int port() const { return _port; }

private:
    std::unique_ptr<SqlDatabase> _database;
    std::unique_ptr<ProfilesFile> _profiles;
    std::unique_ptr<GameStore> _store;
    std::unique_ptr<GameServer> _server;
    std::unique_ptr<httplib::Client> _client;
    std::thread _thread;
    int _port = 0;
};

// Skips a PostgreSQL case when no cluster was given (the default test run
// leaves these out; the storage script runs them against its own cluster).
#define POCKO_REQUIRE_BACKEND(backend)                                                                                \
    do {                                                                                                               \
        if ((backend) == ::pocko::server::test::Backend::POSTGRES && ::pocko::server::test::postgresUrl().empty()) {   \
            GTEST_SKIP() << "no PostgreSQL cluster: POCKO_TEST_POSTGRES_URL is not set (server/tests/postgres_storage.sh sets it)"; \
        }                                                                                                              \
    } while (0)

} // namespace pocko::server::test
