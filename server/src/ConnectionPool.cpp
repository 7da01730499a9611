/*
 * Lends database connections through Leases, reusing the most recently returned idle one first,
 * and takes each back when its Lease is destroyed.
 */
#include "ConnectionPool.h"

namespace pocko::server {

ConnectionPool::Lease ConnectionPool::acquire() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_idle.empty()) {
            std::unique_ptr<SqlConnection> connection = std::move(_idle.back());
            _idle.pop_back();
            return Lease(*this, std::move(connection));
        }
    }
    // Connects after the lock is released, so a slow connect does not hold up threads taking or
    // returning connections.
    return Lease(*this, _database.connect());
}

void ConnectionPool::giveBack(std::unique_ptr<SqlConnection> connection) {
    if (connection->isBroken()) return;
    std::lock_guard<std::mutex> lock(_mutex);
    _idle.push_back(std::move(connection));
}

} // namespace pocko::server
