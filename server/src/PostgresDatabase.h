#pragma once
// The shared back end: a PostgreSQL database reached through libpqxx, for an
// operator whose players outgrow one machine; any number of server
// processes may use the same database at once.
#include <string>

#include "SqlDatabase.h"

namespace pocko::server {

class PostgresDatabase : public SqlDatabase {
public:
    // A libpq connection URI, "postgresql://user@host:port/database?...".
    explicit PostgresDatabase(std::string url) : _url(std::move(url)) {}
    std::unique_ptr<SqlConnection> connect() override;
    const char* backendName() const override { return "postgresql"; }

    // '?' placeholders outside quoted text become $1, $2, ... in order.
    static std::string numberPlaceholders(const std::string& sql);

private:
    std::string _url;
};

} // namespace pocko::server
