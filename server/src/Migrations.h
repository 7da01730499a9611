#pragma once
// The storage schema, as numbered migrations. Each server applies, at start,
// every migration newer than the database's version, in order, each in its
// own transaction with the schema lock held; a migration once released is
// never edited, only followed by a new one. The SQL is the same for SQLite
// and PostgreSQL.
#include <string>
#include <vector>

#include "SqlDatabase.h"

namespace pocko::server {

struct Migration {
    int version;
    const char* description;
    const char* sql;
};

const std::vector<Migration>& migrations();

// Brings the database up to the newest migration and returns its version.
// Throws SqlError when a migration fails (the database keeps the versions
// applied before it) or when the database is newer than this server.
int applyMigrations(SqlConnection& connection);

} // namespace pocko::server
