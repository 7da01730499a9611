#pragma once
// The embedded back end: one SQLite file, in write-ahead-log mode so that
// readers never wait for the writer; writers wait for each other up to a
// bound rather than failing at once.
#include <memory>
#include <mutex>
#include <string>

#include "SqlDatabase.h"

namespace pocko::server {

class SqliteDatabase : public SqlDatabase {
public:
    explicit SqliteDatabase(std::string file) : _file(std::move(file)) {}
    std::unique_ptr<SqlConnection> connect() override;
    const char* backendName() const override { return "sqlite"; }

private:
    std::string _file;
    // The connections of this process take turns at writing here rather than
    // in SQLite's busy handler, which sleeps in steps of up to 100 ms.
    std::shared_ptr<std::mutex> _writeLock = std::make_shared<std::mutex>();
};

} // namespace pocko::server
