/*
 * Holds the schema as a list of SQL scripts and brings a database up to the last one. Each pass of
 * applyMigrations takes the schema lock, reads the recorded version, runs the first newer script
 * and records it, all in one transaction. The list must stay in ascending order, because its last
 * entry is taken as the newest and the search stops at the first higher version.
 */
#include "Migrations.h"

#include <ctime>

#include "ServerLog.h"

namespace pocko::server {

// The static list lives until the program ends, so pointers to its entries stay valid.
const std::vector<Migration>& migrations() {
    static const std::vector<Migration> list = {
        {1, "players, scores, items and life messages", R"SQL(
CREATE TABLE players (
  fb_id TEXT PRIMARY KEY,
  email TEXT UNIQUE,
  name TEXT NOT NULL,
  avatar TEXT NOT NULL,
  app_id TEXT NOT NULL,
  token_salt TEXT NOT NULL,
  token_hash TEXT NOT NULL,
  registered_at BIGINT NOT NULL
);
CREATE TABLE scores (
  fb_id TEXT NOT NULL REFERENCES players(fb_id) ON DELETE CASCADE,
  level INTEGER NOT NULL,
  score BIGINT NOT NULL,
  star INTEGER NOT NULL,
  PRIMARY KEY (fb_id, level)
);
CREATE INDEX scores_by_level ON scores (level, score);
CREATE TABLE items (
  fb_id TEXT NOT NULL REFERENCES players(fb_id) ON DELETE CASCADE,
  tag TEXT NOT NULL,
  name TEXT NOT NULL,
  is_equipped INTEGER NOT NULL,
  is_purchased INTEGER NOT NULL,
  quantity BIGINT NOT NULL,
  PRIMARY KEY (fb_id, tag)
);
CREATE TABLE life_messages (
  kind TEXT NOT NULL,
  sender TEXT NOT NULL,
  recipient TEXT NOT NULL,
  request_id TEXT NOT NULL,
  created_at BIGINT NOT NULL,
  served INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (kind, sender, recipient)
);
CREATE INDEX life_messages_by_recipient ON life_messages (recipient, kind, served);
)SQL"},
        // A gift is served by "received" only once its recipient has been
        // shown it: one that arrives between the list and the accept waits.
        {2, "life messages remember whether their recipient has been shown them", R"SQL(
ALTER TABLE life_messages ADD COLUMN shown INTEGER NOT NULL DEFAULT 0;
)SQL"},
    };
    return list;
}

namespace {

// An empty table gives NULL, turned into 0, so migration numbers start at 1.
int currentVersion(SqlConnection& connection) {
    const auto rows = connection.query("SELECT COALESCE(MAX(version), 0) FROM schema_migrations", {});
    return rows.empty() ? 0 : static_cast<int>(rows[0].integer(0));
}

} // namespace

int applyMigrations(SqlConnection& connection) {
    const int newest = migrations().empty() ? 0 : migrations().back().version;
    // From version 0, two passes apply 1 and 2, and a third finds nothing newer and returns 2.
    for (;;) {
        connection.begin();
        try {
            // Locked before the version is read; otherwise two servers starting together could
            // both run the same script.
            connection.lockSchema();
            connection.executeScript("CREATE TABLE IF NOT EXISTS schema_migrations ("
                                     "version INTEGER PRIMARY KEY, description TEXT NOT NULL, "
                                     "applied_at BIGINT NOT NULL)");
            const int version = currentVersion(connection);
            // Thrown inside the try, so the transaction is rolled back below.
            if (version > newest) {
                throw SqlError("the database is at schema version " + std::to_string(version) +
                               ", newer than this server's " + std::to_string(newest));
            }
            const Migration* next = nullptr;
            for (const Migration& migration : migrations()) {
                if (migration.version > version) {
                    next = &migration;
                    break;
                }
            }
            if (!next) {
                connection.commit();
                return version;
            }
            connection.executeScript(next->sql);
            // Recorded in the script's own transaction, so schema and version change together.
            connection.execute("INSERT INTO schema_migrations (version, description, applied_at) VALUES (?, ?, ?)",
                               {int64_t{next->version}, std::string(next->description),
                                static_cast<int64_t>(std::time(nullptr))});
            connection.commit();
            logf("storage: applied migration %d (%s)", next->version, next->description);
        } catch (...) {
            // Only the current step is undone; earlier passes are already committed.
            connection.rollback();
            throw;
        }
    }
}

} // namespace pocko::server
