// The storage layer on each back end: migrations, concurrent writers, and
// parameters that stay text.
#include <atomic>
#include <thread>
#include <vector>

#include "Migrations.h"
#include "PostgresDatabase.h"
#include "ServerFixture.h"

namespace pocko::server::test {
namespace {

// Checks the storage layer against real databases, running the same cases on SQLite and
// PostgreSQL. The fixture opens an empty database for each case, and the tests reach it through a
// GameStore or through a raw connection. The concurrent cases start threads that race on one
// database, join them, and only then compare the stored rows with what any order of writes should
// leave. The last two tests need no backend: they check placeholder numbering and which URLs open.
class Storage : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        // The skip returns from SetUp, so it has to come before databaseUrl, which connects to
        // PostgreSQL and drops the public schema.
        POCKO_REQUIRE_BACKEND(GetParam());
        setLogQuiet(true);
        std::string error;
        database = SqlDatabase::open(databaseUrl(GetParam(), dir), error);
        ASSERT_TRUE(database) << error;
    }
    // Declared before database so that it is destroyed after it: the database object goes first,
    // then the directory holding its file.
    TempDir dir;
    std::unique_ptr<SqlDatabase> database;
};

TEST_P(Storage, MigrationsApplyOnceAndAgainChangeNothing) {
    GameStore store(*database);
    // Relies on the list being in ascending order, with the newest version last.
    const int newest = migrations().back().version;
    EXPECT_EQ(store.migrate(), newest);
    EXPECT_EQ(store.migrate(), newest);
    auto connection = database->connect();
    EXPECT_EQ(connection->query("SELECT COUNT(*) FROM schema_migrations", {})[0].integer(0),
              static_cast<int64_t>(migrations().size()));
}

TEST_P(Storage, SeveralServersMigratingAtOnceEachSeeOneSchema) {
    // Several processes starting together on one database: each applies or
    // waits, none fails, and every migration is recorded once.
    std::vector<std::thread> servers;
    std::atomic<int> failures{0};
    for (int i = 0; i < 4; ++i) {
        servers.emplace_back([&] {
            try {
                GameStore store(*database);
                store.migrate();
            } catch (const std::exception& e) {
                // Caught inside the thread because an exception leaving a thread function would
                // terminate the whole test program.
                ADD_FAILURE() << e.what();
                ++failures;
            }
        });
    }
    for (auto& thread : servers) thread.join();
    EXPECT_EQ(failures, 0);
    auto connection = database->connect();
    EXPECT_EQ(connection->query("SELECT COUNT(*) FROM schema_migrations", {})[0].integer(0),
              static_cast<int64_t>(migrations().size()));
}

// Servers that open one fresh SQLite file at the same moment (each its own
// database object, as separate processes would) all get their connections:
// the switch to the write-ahead log waits for the others.
TEST(SqliteStorage, ServersOpeningAFreshFileTogetherAllConnect) {
    setLogQuiet(true);
    // The race exists only while the file is new, so each round uses a fresh directory.
    for (int round = 0; round < 20; ++round) {
        TempDir dir;
        const std::string url = "sqlite:" + (dir.path() / "fresh.sqlite").string();
        std::atomic<int> failures{0};
        std::atomic<int> ready{0};
        std::vector<std::thread> servers;
        for (int i = 0; i < 8; ++i) {
            servers.emplace_back([&] {
                std::string error;
                auto database = SqlDatabase::open(url, error);
                // Acts as a barrier: each thread counts itself in and spins until all eight have
                // opened, so the connect calls fall as close together as possible.
                ++ready;
                while (ready < 8) std::this_thread::yield();
                try {
                    auto connection = database->connect();
                    connection->begin();
                    // IF NOT EXISTS matters because the first thread to commit creates the table
                    // and the other seven find it there.
                    connection->executeScript("CREATE TABLE IF NOT EXISTS t (a INTEGER)");
                    connection->commit();
                } catch (const std::exception& e) {
                    ADD_FAILURE() << e.what();
                    ++failures;
                }
            });
        }
        for (auto& thread : servers) thread.join();
        ASSERT_EQ(failures, 0) << "round " << round;
    }
}

TEST_P(Storage, ADatabaseNewerThanTheServerIsRefused) {
    GameStore store(*database);
    store.migrate();
    auto connection = database->connect();
    // Stands in for a database already migrated by a later server; migrate must throw and not
    // carry on with a schema it doesn't know.
    connection->execute("INSERT INTO schema_migrations (version, description, applied_at) VALUES (?, ?, ?)",
                        {int64_t{999}, std::string("from the future"), int64_t{0}});
    EXPECT_THROW(store.migrate(), SqlError);
}

TEST_P(Storage, ConcurrentMergesKeepTheBestOfEveryWriter) {
    GameStore store(*database);
    store.migrate();
    store.registerPlayer({"p1", "p1@example.org", "P", "", "app"}, "token");
    // Eight writers raise the same levels at once, each with its own scores.
    constexpr int WRITERS = 8;
    constexpr int LEVELS = 20;
    std::vector<std::thread> writers;
    for (int w = 0; w < WRITERS; ++w) {
        // w is captured by value because the loop changes it while the threads run.
        writers.emplace_back([&, w] {
            for (int round = 0; round < 20; ++round) {
                std::vector<ScoreEntry> scores;
                for (int level = 1; level <= LEVELS; ++level) {
                    // The modulo makes scores fall as well as rise. For level 1, writer 2 reaches
                    // (74 + 11 + 11) % 97 + 1 = 97 in round 11 and drops to 1 in round 12, so a
                    // store that kept the last write would fail.
                    scores.push_back({level, (w * 37 + level * 11 + round) % 97 + 1, (w + level) % 4});
                }
                store.mergeScores("p1", scores);
            }
        });
    }
    for (auto& thread : writers) thread.join();
    const auto stored = store.scoresOf("p1");
    // One row per level: repeated merges must update rows, not add more.
    ASSERT_EQ(stored.size(), static_cast<size_t>(LEVELS));
    for (const ScoreEntry& entry : stored) {
        // Score and stars are maximised separately, as they may come from different writers. On
        // level 2 the best score, 97, comes from writers 2 and 7 with 0 and 1 stars, while the 3
        // stars come from writers 1 and 5.
        int64_t best = 0;
        int stars = 0;
        for (int w = 0; w < WRITERS; ++w) {
            for (int round = 0; round < 20; ++round) {
                best = std::max<int64_t>(best, (w * 37 + entry.level * 11 + round) % 97 + 1);
            }
            stars = std::max(stars, (w + entry.level) % 4);
        }
        EXPECT_EQ(entry.score, best) << "level " << entry.level;
        EXPECT_EQ(entry.star, stars) << "level " << entry.level;
    }
}

TEST_P(Storage, ParametersAreNeverReadAsSql) {
    auto connection = database->connect();
    connection->executeScript("CREATE TABLE notes (body TEXT NOT NULL)");
    const std::vector<std::string> texts = {"'); DROP TABLE notes; --", "?", "$1", "a'b\"c\\d", "", "x?y'?'z"};
    for (const std::string& text : texts) connection->execute("INSERT INTO notes (body) VALUES (?)", {text});
    // The quoted '?' is a literal and no parameters are passed, so counting it as a placeholder
    // would break the query. It filters out one of the six texts.
    const auto rows = connection->query("SELECT body FROM notes WHERE body <> '?' ORDER BY body", {});
    std::vector<std::string> back;
    for (const auto& row : rows) back.push_back(row.text(0));
    std::vector<std::string> expected;
    for (const std::string& text : texts) {
        if (text != "?") expected.push_back(text);
    }
    // Both lists are sorted again here because a database's collation may order punctuation
    // differently from std::string.
    std::sort(expected.begin(), expected.end());
    std::sort(back.begin(), back.end());
    EXPECT_EQ(back, expected);
}

INSTANTIATE_TEST_SUITE_P(Backends, Storage, ::testing::Values(Backend::SQLITE, Backend::POSTGRES),
                         [](const auto& testCase) { return backendName(testCase.param); });

TEST(PostgresPlaceholders, QuestionMarksInQuotedTextStayText) {
    // Five question marks go in but only the three outside quotes are numbered; single-quoted text
    // and double-quoted names are left alone.
    EXPECT_EQ(PostgresDatabase::numberPlaceholders("SELECT ? WHERE a = '?' AND b = ? AND \"c?\" = ?"),
              "SELECT $1 WHERE a = '?' AND b = $2 AND \"c?\" = $3");
}

TEST(DatabaseUrl, OnlySqliteFilesAndPostgresUrisOpen) {
    std::string error;
    EXPECT_FALSE(SqlDatabase::open("mysql://x", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(SqlDatabase::open("sqlite:", error));
    // Neither URL needs a reachable database: this test has no backend check, and connecting is a
    // separate step from open.
    EXPECT_TRUE(SqlDatabase::open("sqlite:/tmp/x.sqlite", error));
    EXPECT_TRUE(SqlDatabase::open("postgresql://localhost/x", error));
}

} // namespace
} // namespace pocko::server::test
