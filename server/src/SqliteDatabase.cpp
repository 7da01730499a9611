/*
 * Gives the server its SQLite connections, each with its own database handle and a cache of
 * prepared statements. A write transaction passes two gates in a fixed order: first the mutex
 * shared by the connections of one SqliteDatabase, then SQLite's own write lock through BEGIN
 * IMMEDIATE. The mutex goes back on commit or rollback, so a begin has to be followed by one of
 * them. Failures surface as SqlError, marked when SQLite reported the file busy or locked, so that
 * a caller can tell contention from a real error.
 */
#include "SqliteDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <unordered_map>

namespace pocko::server {

namespace {

// How long a writer waits for another writer's transaction to end.
constexpr int BUSY_TIMEOUT_MS = 10000;

// Opened without SQLite's own mutexes, so one connection must not be used by two threads at the
// same time.
class SqliteConnection : public SqlConnection {
public:
    SqliteConnection(const std::string& file, std::shared_ptr<std::mutex> writeLock)
        : _writeLock(std::move(writeLock)), _writing(*_writeLock, std::defer_lock) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        // A failed open usually still yields a handle, which carries the error text and has to be
        // closed. The handle is null when SQLite could not allocate it.
        if (sqlite3_open_v2(file.c_str(), &_db, flags, nullptr) != SQLITE_OK) {
            const std::string reason = _db ? sqlite3_errmsg(_db) : "out of memory";
            sqlite3_close(_db);
            _db = nullptr;
            throw SqlError("cannot open the SQLite file '" + file + "': " + reason);
        }
        sqlite3_busy_timeout(_db, BUSY_TIMEOUT_MS);
        // Extended codes refine the primary ones, which is why isBusy() masks the code before
        // comparing.
        sqlite3_extended_result_codes(_db, 1);
        try {
            useWriteAheadLog();
            // SQLite keeps both settings per connection, not in the file, so they are issued on
            // each open.
            executeScript("PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
        } catch (...) {
            // The destructor does not run when a constructor throws, so the handle is released
            // here.
            close();
            throw;
        }
    }
    ~SqliteConnection() override { close(); }

    // Runs one statement with its parameters bound in order and gathers the whole result before
    // returning. The statement comes from the cache, so what an earlier use left in it is reset
    // and unbound first; SQLite refuses to bind to a statement that is still being stepped.
    std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlParam>& params) override {
        sqlite3_stmt* statement = prepared(sql);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        if (static_cast<size_t>(sqlite3_bind_parameter_count(statement)) != params.size()) {
            throw SqlError("statement takes " + std::to_string(sqlite3_bind_parameter_count(statement)) +
                           " parameters, given " + std::to_string(params.size()));
        }
        for (size_t i = 0; i < params.size(); ++i) {
            // SQLite numbers parameters from 1, the vector from 0.
            const int index = static_cast<int>(i) + 1;
            int status;
            if (const auto* number = std::get_if<int64_t>(&params[i])) {
                status = sqlite3_bind_int64(statement, index, *number);
            } else {
                const std::string& text = std::get<std::string>(params[i]);
                // SQLITE_TRANSIENT makes SQLite copy the text, so the binding left in the cached
                // statement never points at a parameter that is gone.
                status = sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            }
            if (status != SQLITE_OK) fail("bind");
        }
        std::vector<SqlRow> rows;
        for (;;) {
            const int status = sqlite3_step(statement);
            if (status == SQLITE_DONE) break;
            if (status != SQLITE_ROW) {
                // Resetting reports the failed step's error again, so fail() still finds its
                // message and code.
                sqlite3_reset(statement);
                fail("step");
            }
            const int count = sqlite3_column_count(statement);
            std::vector<SqlRow::Column> columns;
            columns.reserve(count);
            for (int c = 0; c < count; ++c) {
                switch (sqlite3_column_type(statement, c)) {
                case SQLITE_INTEGER:
                    columns.emplace_back(static_cast<int64_t>(sqlite3_column_int64(statement, c)));
                    break;
                case SQLITE_NULL:
                    columns.emplace_back(std::monostate{});
                    break;
                // Floating-point values and blobs are read as text too. The text is fetched before
                // its byte count, because the fetch may convert the value and change its length;
                // the count keeps zero bytes inside it.
                default: {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                    columns.emplace_back(std::string(text ? text : "", sqlite3_column_bytes(statement, c)));
                }
                }
            }
            rows.emplace_back(std::move(columns));
        }
        sqlite3_reset(statement);
        return rows;
    }

    void executeScript(const std::string& sql) override {
        char* message = nullptr;
        if (sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string reason = message ? message : sqlite3_errmsg(_db);
            sqlite3_free(message);
            throw SqlError("SQLite: " + reason, isBusy());
        }
    }

    void begin() override {
        // The mutex comes before SQLite's lock, so writers of this process queue here. If BEGIN
        // fails the mutex is given back, since no transaction exists to end.
        if (!_writing.owns_lock()) _writing.lock();
        try {
            executeScript("BEGIN IMMEDIATE");
        } catch (...) {
            _writing.unlock();
            throw;
        }
    }
    void commit() override {
        // When COMMIT throws, the mutex stays held; rollback() then ends the transaction and
        // releases it.
        executeScript("COMMIT");
        if (_writing.owns_lock()) _writing.unlock();
    }
    void rollback() noexcept override {
        // SQLite ends the transaction by itself on some errors, and a ROLLBACK would then fail.
        // Autocommit being on again shows that nothing is left to undo, so the connection is not
        // marked broken.
        if (!sqlite3_get_autocommit(_db) && sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK) {
            _broken = true;
        }
        if (_writing.owns_lock()) _writing.unlock();
    }
    // BEGIN IMMEDIATE already holds every other writer off the file.
    void lockSchema() override {}
    bool isBroken() const override { return _broken; }

private:
    // Switching a file to the write-ahead log takes it for this connection
    // alone, and SQLite reports another connection in the way at once rather
    // than through the busy handler: servers opening a fresh file together
    // try again until the busy time-out.
    void useWriteAheadLog() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(BUSY_TIMEOUT_MS);
        for (int attempt = 1;; ++attempt) {
            try {
                executeScript("PRAGMA journal_mode=WAL;");
                return;
            } catch (const SqlError& e) {
                if (!e.isRetryable() || std::chrono::steady_clock::now() >= deadline) throw;
                // The pause grows by 1 ms with each attempt, from 1 ms up to 20 ms, and stays
                // there.
                std::this_thread::sleep_for(std::chrono::milliseconds(std::min(attempt, 20)));
            }
        }
    }

    // Statements are keyed by their exact text and kept until close(). Values belong in
    // parameters: text with values pasted in would add an entry for each new value.
    sqlite3_stmt* prepared(const std::string& sql) {
        auto found = _statements.find(sql);
        if (found != _statements.end()) return found->second;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(_db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                               nullptr) != SQLITE_OK) {
            fail("prepare");
        }
        _statements.emplace(sql, statement);
        return statement;
    }

    bool isBusy() const {
        // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5,
        // SQLITE_BUSY.
        const int code = sqlite3_errcode(_db) & 0xff;
        return code == SQLITE_BUSY || code == SQLITE_LOCKED;
    }

    [[noreturn]] void fail(const char* step) {
        throw SqlError(std::string("SQLite ") + step + ": " + sqlite3_errmsg(_db), isBusy());
    }

    void close() {
        // sqlite3_close refuses a handle with unfinalized statements, so these go first.
        for (auto& entry : _statements) sqlite3_finalize(entry.second);
        _statements.clear();
        if (_db) sqlite3_close(_db);
        _db = nullptr;
    }

    // Declared before the lock that refers to it: it is built first and destroyed last.
    std::shared_ptr<std::mutex> _writeLock;
    std::unique_lock<std::mutex> _writing;
    sqlite3* _db = nullptr;
    bool _broken = false;
    std::unordered_map<std::string, sqlite3_stmt*> _statements;
};

} // namespace

// Sharing ownership of the mutex lets a connection outlive the database object that made it.
std::unique_ptr<SqlConnection> SqliteDatabase::connect() { return std::make_unique<SqliteConnection>(_file, _writeLock); }

} // namespace pocko::server
