#pragma once
// The game database "gamedb" in the writable directory: prepared once at
// start-up (first copied from the packaged "database/gamedb", else created from
// the schema) and reached by the record classes through the query functions
// below, each of which opens its own connection and closes it again.
//
// A "gamedb" that exists but cannot be used (not a database, tables missing or
// misshapen, unreadable or read-only) is never overwritten: it is logged and
// the game runs on a fresh database in memory for the rest of the process.
#include <functional>
#include <memory>
#include <string>

#include "data/DataParser.h"
#include "data/SqlQuery.h"
#include "engine/core/Ref.h"
#include "engine/core/RefArray.h"
#include "engine/core/Vector.h"

namespace SQLite {
class Database;
}

class DatabaseManager : public stage::Ref {
public:
    // Copies a packaged asset to a file path; true when it did.
    using AssetCopier = std::function<bool(const char* from, const char* to)>;

    static DatabaseManager* getInstance();
    // Drops the manager (and its in-memory stand-in); the next getInstance()
    // starts again. For a fresh process in tests.
    static void destroyInstance();
    // The copy step of the first start; the default asks the Java host.
    // Null restores the default.
    static void setAssetCopier(AssetCopier copier);

    ~DatabaseManager() override;
    bool init();

    // initializeDatabase(), then checkUpdateDatabase().
    void prepareDatabase();
    // Makes sure a usable database exists (see the header comment).
    void initializeDatabase();
    // Upgrade hook: no upgrade exists yet.
    void checkUpdateDatabase();

    int getDatabaseVersion() const { return _databaseVersion; }
    bool isPrepared() const { return _prepared; }
    // False while the game runs on the in-memory stand-in.
    bool isUsingFile() const { return !_memoryKeeper; }

    // What every connection opens, and how.
    std::string getConnectionTarget() const;
    int getOpenFlags() const;

    // The connection of a running DatabaseTransaction (null when none runs).
    // It is opened by the first transaction and kept for the next ones.
    SQLite::Database* getTransactionConnection() const { return _batchDepth > 0 ? _keptConnection.get() : nullptr; }
    // A statement of the running transaction failed: it will not commit.
    void markTransactionFailed() { _batchFailed = true; }

private:
    DatabaseManager() = default;
    // Checks an existing file without writing to it; "" when it is usable,
    // else why it is not.
    static std::string checkDatabaseFile(const std::string& path);
    bool createSchema();
    void useMemoryDatabase(const char* reason);

    int _databaseVersion = 1;
    bool _prepared = false;
    std::string _memoryTarget;
    std::unique_ptr<SQLite::Database> _memoryKeeper;
    // The kept connection of the transactions, and the one running now.
    std::unique_ptr<SQLite::Database> _keptConnection;
    std::string _keptTarget;
    int _batchDepth = 0;
    bool _batchFailed = false;
    friend class DatabaseTransaction;
};

// Several writes stored as one: while it lives, every query function below
// runs on one kept connection inside one transaction, so the writes cost one
// disk sync and either all of them are stored or none. A transaction begun
// while another runs joins it (only the outermost commits). commit() answers
// whether everything was stored; a failed statement, a failed commit, or the
// end of the scope without commit() rolls everything back (logged).
class DatabaseTransaction {
public:
    DatabaseTransaction();
    ~DatabaseTransaction();
    DatabaseTransaction(const DatabaseTransaction&) = delete;
    DatabaseTransaction& operator=(const DatabaseTransaction&) = delete;
    // False when the transaction could not begin: the writes then run on
    // connections of their own, one by one, as without it.
    bool isActive() const { return _active; }
    bool commit();

private:
    bool _active = false;
    bool _outermost = false;
    bool _done = false;
};

// Full path of the database file: the writable path, "/", "gamedb".
std::string getDatabaseName();

// Runs one statement in its own transaction: true when it ran and was
// committed; false (nothing stored, two log lines) when it failed.
bool executeNonQuery(const char* query);
bool executeNonQuery(const SqlQuery& query);
// Runs `update`; when it changed no row, runs `insert`. One connection, one
// transaction: either the row is written or nothing is.
bool executeUpdateOrInsert(const SqlQuery& update, const SqlQuery& insert);

// The record parsed from the first row; null when there is no row or the query
// failed.
stage::Ref* executeGetOneRecord(const char* query, DataParser& parser);
stage::Ref* executeGetOneRecord(const SqlQuery& query, DataParser& parser);

// A new autoreleased list with one record per row (rows the parser refuses are
// skipped); an empty list when no row matched, null when the query failed.
stage::RefArray* executeGetMultiRecord(const char* query, DataParser& parser);
stage::RefArray* executeGetMultiRecord(const SqlQuery& query, DataParser& parser);
// Empties `list`, then fills it the same way. When the query fails the list is
// left empty and the result is false, so a partial read never passes for a
// complete one.
bool executeGetMultiRecord(const char* query, DataParser& parser, stage::RefArray* list);
bool executeGetMultiRecord(const SqlQuery& query, DataParser& parser, stage::RefArray* list);

// The typed form the record classes use: the list is emptied, then receives
// every parsed record of type T; false (and an empty list) on failure.
template <class T>
bool executeGetMultiRecord(const SqlQuery& query, DataParser& parser, stage::Vector<T*>& list)
{
    list.clear();
    stage::RefArray* rows = executeGetMultiRecord(query, parser);
    if (!rows) return false;
    for (stage::Ref* row : *rows) {
        if (T* record = dynamic_cast<T*>(row)) list.pushBack(record);
    }
    return true;
}
