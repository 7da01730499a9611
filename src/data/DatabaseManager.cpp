/*
 * Chooses the SQLite database the game runs on, the file or a shared in-memory one, and runs the
 * record classes' queries against it. initializeDatabase() settles the choice and
 * getConnectionTarget() reports it, so a query function learns where to connect without knowing
 * which kind it is. The query functions reach SQLite through withConnection(), which lends them
 * the running transaction's connection or a short-lived one. A failed write is reported to the
 * manager through markTransactionFailed(), and the outermost DatabaseTransaction reads that flag
 * at commit. Exceptions from SQLite are caught here and turned into return values and log lines.
 */
#include "data/DatabaseManager.h"

#include <exception>
#include <memory>

#include <sqlite3.h>
#include <unistd.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include "data/ConfigInfo.h"
#include "data/GamePreferences.h"
#include "data/LevelInfo.h"
#include "data/PlayerInfo.h"
#include "data/ShopCategory.h"
#include "data/ShopItem.h"
#include "data/WorldInfo.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "platform/JniBridge.h"

using namespace stage;

namespace {

const char* const kDatabaseFileName = "gamedb";
const char* const kPackagedDatabase = "database/gamedb";

DatabaseManager* s_manager = nullptr;
DatabaseManager::AssetCopier s_assetCopier;
// Each switch to memory gets a database of its own, even within one process.
int s_memoryDatabaseCount = 0;

// What checkDatabaseFile() expects of one table. When `required` is false a missing table is
// accepted, but a table that is present must still have exactly `columns` columns.
struct TableShape {
    const char* name;
    int columns;
    bool required;
};

// Columns are read by position, so a table with another column count would
// feed the wrong values into the records. "player" may be missing from a
// packaged file: the player record creates it.
const TableShape kTableShapes[] = {
    {ConfigInfo::TABLE_NAME, ConfigInfo::COLUMN_COUNT, true},
    {WorldInfo::TABLE_NAME, WorldInfo::COLUMN_COUNT, true},
    {LevelInfo::TABLE_NAME, LevelInfo::COLUMN_COUNT, true},
    {ShopCategory::TABLE_NAME, ShopCategory::COLUMN_COUNT, true},
    {ShopItem::TABLE_NAME, ShopItem::COLUMN_COUNT, true},
    {PlayerInfo::TABLE_NAME, PlayerInfo::COLUMN_COUNT, false},
};

SQLite::Database openConnection()
{
    DatabaseManager* manager = DatabaseManager::getInstance();
    return SQLite::Database(manager->getConnectionTarget(), manager->getOpenFlags());
}

// Runs `work` on the running transaction's connection, or on a connection of
// its own. `ownTransaction` tells the work whether it must commit itself.
template <class Work>
auto withConnection(Work&& work)
{
    // Work inside a transaction has to use its connection: another connection would not see the
    // uncommitted writes, and its own writes would run into the transaction's lock. With false
    // passed, the work neither begins nor commits. Both calls of `work` must yield the same type,
    // since the return type is deduced.
    if (SQLite::Database* kept = DatabaseManager::getInstance()->getTransactionConnection()) return work(*kept, false);
    SQLite::Database db = openConnection();
    return work(db, true);
}

void logQuery(const std::string& text)
{
    STAGE_LOG("EXECUTE QUERY: %s", text.c_str());
}

void logFailure(const char* marker, const std::string& text, const std::exception& error)
{
    STAGE_LOG_ERROR("%s%s", marker, text.c_str());
    STAGE_LOG_ERROR("%s", error.what());
}

const char* const kNonQueryFailure = "EXCEPTION EXECUTE NON QUERY: ";
const char* const kOneRecordFailure = "EXCEPTION executeGetOneRecord: ";

} // namespace

// ---------------------------------------------------------------- manager

DatabaseManager* DatabaseManager::getInstance()
{
    if (!s_manager) {
        // The pointer is set before init() runs, so a getInstance() call made during init() gets
        // this object instead of building a second one.
        s_manager = new DatabaseManager();
        s_manager->init();
    }
    return s_manager;
}

void DatabaseManager::destroyInstance()
{
    if (!s_manager) return;
    // The kept connection may itself be open on the in-memory database. Once it and the keeper are
    // closed, that database and its contents are gone. The counter of memory databases is not
    // reset, so a later one gets a new name.
    s_manager->_keptConnection.reset();
    s_manager->_memoryKeeper.reset();
    s_manager->release();
    s_manager = nullptr;
}

void DatabaseManager::setAssetCopier(AssetCopier copier)
{
    s_assetCopier = std::move(copier);
}

DatabaseManager::~DatabaseManager() = default;

bool DatabaseManager::init()
{
    _databaseVersion = GamePreferences::getDatabaseVersion();
    return true;
}

void DatabaseManager::prepareDatabase()
{
    initializeDatabase();
    checkUpdateDatabase();
}

void DatabaseManager::checkUpdateDatabase()
{
    // The stored version selects no upgrade yet: an existing file stays as it is.
}

std::string DatabaseManager::getConnectionTarget() const
{
    // The keeper's presence is the switch: as soon as it is set, new connections go to memory, and
    // isUsingFile() turns false with it.
    return _memoryKeeper ? _memoryTarget : getDatabaseName();
}

int DatabaseManager::getOpenFlags() const
{
    int flags = SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE;
    // Without this flag SQLite would take the "file:...?mode=memory" text for an ordinary file
    // name.
    if (_memoryKeeper) flags |= SQLite::OPEN_URI;
    return flags;
}

// Goes from the cheap tests to the costly ones and returns the first problem found. SQLite reads
// the file lazily, so one that is not a database usually passes the open and throws at the first
// statement; the catch below turns that into a reason too.
std::string DatabaseManager::checkDatabaseFile(const std::string& path)
{
    FileUtils* files = FileUtils::getInstance();
    if (files->isDirectoryExist(path)) return "it is a directory";
    if (::access(path.c_str(), R_OK | W_OK) != 0) return "it cannot be read and written";
    try {
        // No CREATE: an unusable file must not be touched.
        SQLite::Database db(path, SQLite::OPEN_READWRITE);
        // SQLite may fall back to a read-only connection when asked for a writable one, without
        // reporting an error, so the result of the open has to be asked for.
        if (sqlite3_db_readonly(db.getHandle(), "main") == 1) return "it is read-only";
        {
            // quick_check answers with a single row "ok" for a sound file, otherwise with rows
            // describing the damage; the first row is therefore enough.
            SQLite::Statement check(db, "PRAGMA quick_check");
            if (!check.executeStep() || check.getColumn(0).getString() != "ok") return "its pages are damaged";
        }
        for (const TableShape& shape : kTableShapes) {
            if (!db.tableExists(shape.name)) {
                if (!shape.required) continue;
                return std::string("table ") + shape.name + " is missing";
            }
            // LIMIT 0 fetches no rows; the prepared statement alone already knows the column
            // count.
            SQLite::Statement columns(db, std::string("SELECT * FROM ") + shape.name + " LIMIT 0");
            if (columns.getColumnCount() != shape.columns) {
                return std::string("table ") + shape.name + " has " + std::to_string(columns.getColumnCount()) +
                       " columns instead of " + std::to_string(shape.columns);
            }
        }
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

bool DatabaseManager::createSchema()
{
    // The chain stops at the first failure, so the player record is not touched unless the five
    // tables were created. The statements go to getConnectionTarget(), which means the caller
    // decides beforehand whether the tables land in the file or in memory.
    bool created = executeNonQuery(ConfigInfo::getCreateTableQuery().c_str()) &&
                   executeNonQuery(WorldInfo::getCreateTableQuery().c_str()) &&
                   executeNonQuery(LevelInfo::getCreateTableQuery().c_str()) &&
                   executeNonQuery(ShopCategory::getCreateTableQuery().c_str()) &&
                   executeNonQuery(ShopItem::getCreateTableQuery().c_str());
    // The player record creates its own table and the new player's row.
    return created && PlayerInfo::getInstance() != nullptr;
}

void DatabaseManager::useMemoryDatabase(const char* reason)
{
    STAGE_LOG_ERROR("gamedb: %s: %s; the game runs on defaults in memory and leaves the file as it is",
                    getDatabaseName().c_str(), reason);
    // The counter is raised before use, so the first name ends in 1 and the next in 2.
    // cache=shared lets separate connections of this process that open the same name reach the
    // same data.
    _memoryTarget = "file:pocko_gamedb_" + std::to_string(++s_memoryDatabaseCount) + "?mode=memory&cache=shared";
    try {
        // A shared in-memory database lives while one connection holds it.
        _memoryKeeper = std::make_unique<SQLite::Database>(
            _memoryTarget, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_URI);
    } catch (const std::exception& error) {
        STAGE_LOG_ERROR("gamedb: no database in memory either: %s", error.what());
        _memoryKeeper.reset();
        return;
    }
    // Must come after the keeper is set, because createSchema() would otherwise build its tables
    // in the file. A failure here is only logged.
    if (!createSchema()) STAGE_LOG_ERROR("gamedb: the schema could not be built in memory");
}

void DatabaseManager::initializeDatabase()
{
    // Says that preparation was run, not that the file is usable; isUsingFile() answers that.
    _prepared = true;
    FileUtils* files = FileUtils::getInstance();
    const std::string path = getDatabaseName();

    // An empty file holds nothing to keep: a copy that died before writing.
    if (files->isFileExist(path) && files->getFileSize(path) == 0) {
        STAGE_LOG_WARN("gamedb: %s is empty; building it again", path.c_str());
        // With the file gone, the test below is false and the first-start path runs. If the
        // removal fails, the empty file is checked like any other, found to lack its tables, and
        // the game moves to memory.
        files->removeFile(path);
    }

    // A directory of that name counts as existing too, so nothing is copied over it;
    // checkDatabaseFile() then gives the reason for the switch to memory.
    if (files->isFileExist(path) || files->isDirectoryExist(path)) {
        STAGE_LOG("DB exist");
        const std::string problem = checkDatabaseFile(path);
        if (!problem.empty()) useMemoryDatabase(problem.c_str());
        return;
    }

    const AssetCopier& copier = s_assetCopier;
    // An empty std::function tests false, which selects copyFile() when no copier was set.
    bool copied = copier ? copier(kPackagedDatabase, path.c_str()) : copyFile(kPackagedDatabase, path.c_str());
    if (copied) {
        STAGE_LOG("Copy db OK");
        // The fresh copy passes the same check as an old file, so a bad package is noticed now and
        // not at the first query.
        const std::string problem = checkDatabaseFile(path);
        if (problem.empty()) return;
        // The copy is ours, not the player's: replace it with an empty database.
        STAGE_LOG_ERROR("gamedb: the packaged database is unusable (%s); building an empty one", problem.c_str());
        files->removeFile(path);
    } else {
        STAGE_LOG("Copy db FAILED");
        // Whatever a failed copy left behind is no database of the player's.
        if (files->isFileExist(path)) files->removeFile(path);
    }

    // The target is still the file path here, and OPEN_CREATE lets the first statement create the
    // file.
    if (createSchema()) return;
    // A file half-built this run would look like a damaged one at the next start.
    if (files->isFileExist(path)) files->removeFile(path);
    useMemoryDatabase("the schema could not be created");
}

// ---------------------------------------------------------------- queries

std::string getDatabaseName()
{
    return FileUtils::getInstance()->getWritablePath() + "/" + kDatabaseFileName;
}

bool executeNonQuery(const char* query)
{
    // A null query becomes empty text, which SQLite runs as nothing at all, so the result is true.
    const std::string text = query ? query : "";
    logQuery(text);
    try {
        return withConnection([&](SQLite::Database& db, bool own) {
            // SQLite does not nest BEGIN, so inside a DatabaseTransaction the text runs bare and
            // is stored or dropped with the rest.
            if (!own) {
                db.exec(text);
                return true;
            }
            // If exec() throws, this object's destructor rolls back, so a text of several
            // statements is not left half done.
            SQLite::Transaction transaction(db);
            db.exec(text);
            transaction.commit();
            return true;
        });
    } catch (const std::exception& error) {
        logFailure(kNonQueryFailure, text, error);
        // Also called when no transaction runs; the flag then has no effect, since the next
        // outermost DatabaseTransaction clears it when it begins.
        DatabaseManager::getInstance()->markTransactionFailed();
        return false;
    }
}

bool executeNonQuery(const SqlQuery& query)
{
    logQuery(query.getText());
    try {
        return withConnection([&](SQLite::Database& db, bool own) {
            std::unique_ptr<SQLite::Transaction> transaction;
            if (own) transaction = std::make_unique<SQLite::Transaction>(db);
            SQLite::Statement statement(db, query.getText());
            query.bindTo(statement);
            // exec() is for statements without result rows and throws when one comes back, so a
            // SELECT passed here ends in the catch.
            statement.exec();
            if (transaction) transaction->commit();
            return true;
        });
    } catch (const std::exception& error) {
        logFailure(kNonQueryFailure, query.getText(), error);
        DatabaseManager::getInstance()->markTransactionFailed();
        return false;
    }
}

bool executeUpdateOrInsert(const SqlQuery& update, const SqlQuery& insert)
{
    logQuery(update.getText());
    // Follows the statement being run, so that the failure log shows the insert's text when it was
    // the insert that failed.
    const std::string* current = &update.getText();
    try {
        return withConnection([&](SQLite::Database& db, bool own) {
            std::unique_ptr<SQLite::Transaction> transaction;
            if (own) transaction = std::make_unique<SQLite::Transaction>(db);
            int changed = 0;
            {
                SQLite::Statement statement(db, update.getText());
                update.bindTo(statement);
                changed = statement.exec();
            }
            // SQLite counts the rows an UPDATE matched, even if their values stay the same.
            // Writing identical values to an existing row thus gives 1 and no insert; 0 means that
            // no row matched.
            if (changed == 0) {
                current = &insert.getText();
                logQuery(insert.getText());
                SQLite::Statement statement(db, insert.getText());
                insert.bindTo(statement);
                statement.exec();
            }
            if (transaction) transaction->commit();
            return true;
        });
    } catch (const std::exception& error) {
        logFailure(kNonQueryFailure, *current, error);
        DatabaseManager::getInstance()->markTransactionFailed();
        return false;
    }
}

stage::Ref* executeGetOneRecord(const char* query, DataParser& parser)
{
    return executeGetOneRecord(SqlQuery(query ? query : ""), parser);
}

stage::Ref* executeGetOneRecord(const SqlQuery& query, DataParser& parser)
{
    logQuery(query.getText());
    try {
        // The return type is spelled out because nullptr and the parser's pointer would otherwise
        // deduce to different types.
        return withConnection([&](SQLite::Database& db, bool) -> stage::Ref* {
            SQLite::Statement statement(db, query.getText());
            query.bindTo(statement);
            if (!statement.executeStep()) return nullptr;
            // The parser reads the statement's current row; the statement is finalized on return,
            // so a record must not keep a reference to it.
            return parser.parse(statement);
        });
    } catch (const std::exception& error) {
        logFailure(kOneRecordFailure, query.getText(), error);
        // A failed read does not mark the running transaction as failed, so the writes around it
        // can still be committed.
        return nullptr;
    }
}

stage::RefArray* executeGetMultiRecord(const char* query, DataParser& parser)
{
    return executeGetMultiRecord(SqlQuery(query ? query : ""), parser);
}

stage::RefArray* executeGetMultiRecord(const SqlQuery& query, DataParser& parser)
{
    RefArray* list = RefArray::create();
    // Keeps failure apart from "no rows": null for the first, an empty list for the second.
    return executeGetMultiRecord(query, parser, list) ? list : nullptr;
}

bool executeGetMultiRecord(const char* query, DataParser& parser, stage::RefArray* list)
{
    return executeGetMultiRecord(SqlQuery(query ? query : ""), parser, list);
}

bool executeGetMultiRecord(const SqlQuery& query, DataParser& parser, stage::RefArray* list)
{
    logQuery(query.getText());
    // A null list is refused before the database is opened, though the query has been logged by
    // then.
    if (!list) return false;
    if (list->count() > 0) list->removeAllObjects();
    try {
        return withConnection([&](SQLite::Database& db, bool) {
            SQLite::Statement statement(db, query.getText());
            query.bindTo(statement);
            while (statement.executeStep()) {
                if (Ref* record = parser.parse(statement)) list->addObject(record);
            }
            return true;
        });
    } catch (const std::exception& error) {
        logFailure(kNonQueryFailure, query.getText(), error);
        list->removeAllObjects();
        return false;
    }
}

// ---------------------------------------------------------------- transactions

DatabaseTransaction::DatabaseTransaction()
{
    DatabaseManager* manager = DatabaseManager::getInstance();
    // The depth counts open scopes. An outer scope makes it 1 and a joined one 2; the joined
    // commit() brings it back to 1, and the outer one ends it at 0.
    if (manager->_batchDepth > 0) {
        // Joins the running one.
        ++manager->_batchDepth;
        _active = true;
        return;
    }
    try {
        const std::string target = manager->getConnectionTarget();
        // The target changes when the game moves to memory, so a connection kept from before must
        // not be reused for the new one.
        if (!manager->_keptConnection || manager->_keptTarget != target) {
            manager->_keptConnection.reset();
            manager->_keptConnection = std::make_unique<SQLite::Database>(target, manager->getOpenFlags());
            manager->_keptTarget = target;
        }
        manager->_keptConnection->exec("BEGIN");
    } catch (const std::exception& error) {
        STAGE_LOG_ERROR("DatabaseTransaction: cannot begin (%s); the writes go one by one", error.what());
        manager->_keptConnection.reset();
        return;
    }
    // Set only after BEGIN succeeded. Until then getTransactionConnection() returns null, so after
    // a failed begin the queries open connections of their own.
    manager->_batchDepth = 1;
    // Clears a failure left by an earlier transaction or by a single write outside one; otherwise
    // this transaction would be rolled back for it.
    manager->_batchFailed = false;
    _active = true;
    _outermost = true;
}

bool DatabaseTransaction::commit()
{
    if (!_active || _done) return false;
    // Set before the outcome is known: a second commit() returns false, and the destructor does
    // not roll back again after a failed one.
    _done = true;
    DatabaseManager* manager = DatabaseManager::getInstance();
    if (!_outermost) {
        --manager->_batchDepth;
        // True here means that nothing has failed so far; the data is stored only once the
        // outermost scope commits.
        return !manager->_batchFailed;
    }
    manager->_batchDepth = 0;
    SQLite::Database* db = manager->_keptConnection.get();
    if (manager->_batchFailed) {
        STAGE_LOG_ERROR("DatabaseTransaction: a statement failed; nothing of the transaction is stored");
        try {
            // A rollback that throws leaves the connection in an unknown state, so it is dropped
            // and the next transaction opens a new one.
            db->exec("ROLLBACK");
        } catch (const std::exception&) {
            manager->_keptConnection.reset();
        }
        return false;
    }
    try {
        db->exec("COMMIT");
        return true;
    } catch (const std::exception& error) {
        STAGE_LOG_ERROR("DatabaseTransaction: the commit failed (%s); nothing of it is stored", error.what());
        try {
            // A failed COMMIT, for example on a busy database, can leave the transaction open,
            // hence the rollback. Its own failure can be ignored because the connection is closed
            // right after, which discards whatever is still pending.
            db->exec("ROLLBACK");
        } catch (const std::exception&) {
        }
        manager->_keptConnection.reset();
        return false;
    }
}

DatabaseTransaction::~DatabaseTransaction()
{
    // Nothing to undo when the begin failed or commit() already settled the outcome, whichever way
    // it went.
    if (!_active || _done) return;
    DatabaseManager* manager = DatabaseManager::getInstance();
    if (!_outermost) {
        // A joined scope left without commit spoils the whole transaction.
        --manager->_batchDepth;
        // The outermost scope sees this flag in its commit() and rolls back, including writes made
        // before the joined scope began.
        manager->_batchFailed = true;
        return;
    }
    // Runs on early returns and exceptions as well; with the depth at 0, later queries no longer
    // use the kept connection.
    manager->_batchDepth = 0;
    STAGE_LOG_WARN("DatabaseTransaction: left without commit; nothing of it is stored");
    try {
        if (manager->_keptConnection) manager->_keptConnection->exec("ROLLBACK");
    } catch (const std::exception&) {
        manager->_keptConnection.reset();
    }
}
