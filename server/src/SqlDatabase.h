#pragma once
// The one small interface the server's storage is written against. A
// SqlDatabase opens connections to one database; a SqlConnection runs
// parameterised statements on it. Two back ends implement it: SQLite (one
// file, the embedded default) and PostgreSQL (several server processes share
// one database). Statements are written once, with '?' placeholders bound in
// order; the PostgreSQL back end numbers them itself.
//
// Every failure is thrown as SqlError; the storage above catches it at the
// edge of each request.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace pocko::server {

// A bound parameter: a whole number or a text. No statement needs NULL.
using SqlParam = std::variant<int64_t, std::string>;

// One result row; columns read back as text or whole numbers.
class SqlRow {
public:
    // A column: NULL is empty; a number read as text is its decimal form.
    using Column = std::variant<std::monostate, int64_t, std::string>;

    explicit SqlRow(std::vector<Column> columns) : _columns(std::move(columns)) {}
    size_t size() const { return _columns.size(); }
    std::string text(size_t index) const;
    // A text column holding a decimal number reads as that number; else 0.
    int64_t integer(size_t index) const;

private:
    std::vector<Column> _columns;
};

class SqlError : public std::runtime_error {
public:
    // Retryable: the database gave up on a transaction that may succeed when
    // run again (a deadlock, a serialisation failure, a busy file).
    SqlError(const std::string& what, bool retryable = false) : std::runtime_error(what), _retryable(retryable) {}
    bool isRetryable() const { return _retryable; }

private:
    bool _retryable;
};

class SqlConnection {
public:
    virtual ~SqlConnection() = default;
    // Runs one statement with its '?' parameters bound in order and returns
    // its rows. Statements are prepared once per connection and reused.
    virtual std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlParam>& params) = 0;
    void execute(const std::string& sql, const std::vector<SqlParam>& params = {}) { query(sql, params); }
    // Runs a script of several statements without parameters (migrations).
    virtual void executeScript(const std::string& sql) = 0;
    // A transaction that will write: SQLite takes the write lock at once, so
    // two writers never deadlock upgrading a read lock.
    virtual void begin() = 0;
    virtual void commit() = 0;
    // Never throws; a connection that cannot roll back marks itself broken.
    virtual void rollback() noexcept = 0;
    // Inside a transaction: holds every other process off the schema until
    // the transaction ends (migrations of several servers sharing a database).
    virtual void lockSchema() = 0;
    // A broken connection is dropped by the pool rather than reused.
    virtual bool isBroken() const = 0;
};

class SqlDatabase {
public:
    virtual ~SqlDatabase() = default;
    // A new connection; throws SqlError when the database cannot be reached.
    virtual std::unique_ptr<SqlConnection> connect() = 0;
    // "sqlite" or "postgresql".
    virtual const char* backendName() const = 0;

    // "sqlite:FILE" or "postgresql://..." (also "postgres://..."); null with
    // the reason in `error` for anything else.
    static std::unique_ptr<SqlDatabase> open(const std::string& url, std::string& error);
};

} // namespace pocko::server
