#pragma once
// Connections shared by the request threads: a thread takes one for the
// length of one request's transaction and hands it back. Connections are made
// on demand (at most one per thread at a time) and a broken one is dropped.
#include <memory>
#include <mutex>
#include <vector>

#include "SqlDatabase.h"

namespace pocko::server {

class ConnectionPool {
public:
    explicit ConnectionPool(SqlDatabase& database) : _database(database) {}

    class Lease {
    public:
        Lease(ConnectionPool& pool, std::unique_ptr<SqlConnection> connection)
            : _pool(&pool), _connection(std::move(connection)) {}
        Lease(Lease&& other) noexcept = default;
        Lease& operator=(Lease&&) = delete;
        ~Lease() {
            if (_pool && _connection) _pool->giveBack(std::move(_connection));
        }
        SqlConnection& operator*() const { return *_connection; }
        SqlConnection* operator->() const { return _connection.get(); }

    private:
        ConnectionPool* _pool;
        std::unique_ptr<SqlConnection> _connection;
    };

    // An idle connection, or a new one; throws SqlError when none can be made.
    Lease acquire();
    SqlDatabase& database() const { return _database; }

private:
    void giveBack(std::unique_ptr<SqlConnection> connection);

    SqlDatabase& _database;
    std::mutex _mutex;
    std::vector<std::unique_ptr<SqlConnection>> _idle;
};

} // namespace pocko::server
