// The game database, its records, the catalogs, the stored preferences and the
// gameplay configuration, against real SQLite files in a temporary directory
// and the tiny catalogs of tests/fixtures/data.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <rapidjson/document.h>

#include "data/ConfigInfo.h"
#include "data/DataStateSections.h"
#include "data/DatabaseManager.h"
#include "data/GamePreferences.h"
#include "data/JsonUtils.h"
#include "data/LevelInfo.h"
#include "data/LevelInfoParser.h"
#include "data/PlayerInfo.h"
#include "data/ShopCategory.h"
#include "data/ShopConfigInfo.h"
#include "data/ShopItem.h"
#include "data/Wallet.h"
#include "data/WorldInfo.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/RefArray.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/RunReport.h"
#include "engine/platform/UserDefault.h"
#include "game/EnemyConfigInfo.h"
#include "game/LevelScore.h"
#include "game/PlayerConfigInfo.h"
#include "game/SaveMeGemConfig.h"
#include "game/WorldConfigInfo.h"

namespace {

namespace fs = std::filesystem;
using stage::FileUtils;
using stage::Vector;

// Checked after a schema has been built, and again after hostile texts were stored, to show that
// none of them dropped a table.
const char* const kTables[] = {"config", "player", "levels", "worlds", "shop_categories", "shop_items"};

// player.json of the good fixtures (its last object).
struct WalletItem {
    const char* tag;
    int quantity;
};
// The same amounts also stand in the new player row. The wallet is kept twice, as columns of
// "player" and as quantities of these six items, and the tests below compare both copies.
const WalletItem kStartingWallet[] = {{"mox_life", 4}, {"mox_ice_cream", 15}, {"mox_coin", 30},
                                  {"mox_gem", 12}, {"mox_magnet", 2},     {"mox_x2score", 1}};

// Reads without any text conversion, so two results can be compared to show that a file was not
// touched. A file that cannot be opened gives an empty string rather than an error.
std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Stands in for the end of the process: what was not saved is lost. Pointers to singleton records
// taken before this call are dead afterwards, so tests fetch them again.
void resetSingletons()
{
    ConfigInfo::destroyInstance();
    PlayerInfo::destroyInstance();
    ShopConfigInfo::destroyInstance();
    DatabaseManager::destroyInstance();
    WorldConfigInfo::destroyInstance();
    EnemyConfigInfo::destroyInstance();
    SaveMeGemConfig::destroyInstance();
    PlayerConfigInfo::destroyInstance();
    // Drops the preferences held in memory, so the next read comes from what was stored.
    stage::UserDefault::purgeSharedUserDefault();
    FileUtils::getInstance()->purgeCachedEntries();
    stage::AutoreleasePool::getInstance()->clear();
}

// Gives each test a directory of its own as the writable path, so the database starts out absent
// there. The global settings it replaces are read first and put back in TearDown, which lets the
// tests run in any order within one process.
class DataTest : public testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(testing::TempDir()) / ("data-" + std::to_string(::getpid())) / info->name();
        fs::remove_all(dir);
        fs::create_directories(dir);

        FileUtils* files = FileUtils::getInstance();
        savedRoot = files->getDefaultResourceRootPath();
        savedSearchPaths = files->getSearchPaths();
        savedWritable = files->getWritablePath();
        // Comes after the three saved values have been read, because it overwrites the root and
        // the search paths.
        useCatalogs("good");
        files->setWritablePath(dir.string());

        savedLevel = stage::Log::getMinLevel();
        // Tests look for plain progress lines such as "DB exist" as well as failures, so the
        // threshold is lowered in case it would filter them out.
        stage::Log::setMinLevel(stage::LogLevel::Debug);
        stage::Log::setSink([this](stage::LogLevel, const std::string&, const std::string& line) {
            logLines.push_back(line);
        });
        // No packaged database unless a test provides one.
        DatabaseManager::setAssetCopier([](const char*, const char*) { return false; });
        // Runs last, so that whatever is created next starts with this test's paths, log sink and
        // asset copier.
        resetSingletons();
    }

    void TearDown() override
    {
        // Runs first, while the writable path still points into the test's directory: the database
        // is let go before its file is deleted, and nothing is left open on it.
        resetSingletons();
        DatabaseManager::setAssetCopier(nullptr);
        stage::RunReport::clear();
        // The sink writes to logLines of this fixture, so it must be gone before the fixture is
        // destroyed.
        stage::Log::setSink(nullptr);
        stage::Log::setMinLevel(savedLevel);
        FileUtils* files = FileUtils::getInstance();
        files->setDefaultResourceRootPath(savedRoot);
        files->setSearchPaths(savedSearchPaths);
        files->setWritablePath(savedWritable);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Switches the asset root only. A catalog or configuration that is already loaded stays as it
    // is, so a test calls this before its first getInstance.
    void useCatalogs(const char* name)
    {
        FileUtils* files = FileUtils::getInstance();
        files->setDefaultResourceRootPath((fs::path(POCKO_FIXTURES) / "data" / name).string());
        files->setSearchPaths({""});
    }

    // Left out of SetUp, so that a test can first put a database file in place or install its own
    // asset copier.
    void prepare() { DatabaseManager::getInstance()->prepareDatabase(); }

    // What the next process start would see.
    void restart()
    {
        resetSingletons();
        prepare();
    }

    // Must match the name under which the game stores its database in the writable path, since the
    // direct reads below open this file.
    fs::path dbPath() const { return dir / "gamedb"; }

    // Compares whole lines, so a message with a longer ending does not match. For a part of a line
    // there is loggedContaining.
    bool logged(const std::string& line) const
    {
        return std::find(logLines.begin(), logLines.end(), line) != logLines.end();
    }

    bool loggedContaining(const std::string& part) const
    {
        return std::any_of(logLines.begin(), logLines.end(),
                           [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }

    // Direct reads of the file, outside the code under test.
    int countRows(const std::string& table, const std::string& where = "") const
    {
        // A separate connection sees committed data only, and opening read-only fails on a missing
        // file instead of creating one. The table and the condition are pasted into the SQL text
        // unescaped, so pass literals here.
        SQLite::Database db(dbPath().string(), SQLite::OPEN_READONLY);
        return db.execAndGet("SELECT COUNT(*) FROM " + table + (where.empty() ? "" : " WHERE " + where)).getInt();
    }

    // Returns -1 when there is no such item, which keeps a missing row apart from one whose
    // quantity is 0.
    int itemQuantity(const std::string& tag) const
    {
        SQLite::Database db(dbPath().string(), SQLite::OPEN_READONLY);
        SQLite::Statement statement(db, "SELECT quantity FROM shop_items WHERE tag = ?");
        statement.bind(1, tag);
        return statement.executeStep() ? statement.getColumn(0).getInt() : -1;
    }

    bool tableExists(const std::string& table) const
    {
        SQLite::Database db(dbPath().string(), SQLite::OPEN_READONLY);
        return db.tableExists(table);
    }

    fs::path dir;
    // Holds the lines since SetUp or the last clear(). Tests clear it before a second start, so
    // that an old line cannot satisfy a new expectation.
    std::vector<std::string> logLines;

private:
    std::string savedRoot;
    std::vector<std::string> savedSearchPaths;
    std::string savedWritable;
    stage::LogLevel savedLevel = stage::LogLevel::Info;
};

// ------------------------------------------------------------ first start

TEST_F(DataTest, FirstStartCopiesThePackagedDatabaseOnce)
{
    // Lies in a subdirectory, so it is not taken for the game's own file, which would sit directly
    // in the test's directory.
    const fs::path packaged = dir / "packaged" / "gamedb";
    fs::create_directories(packaged.parent_path());
    {
        // The block closes this connection before prepare() runs, so the copy is made from a
        // finished file.
        SQLite::Database db(packaged.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        for (const std::string& create :
             {ConfigInfo::getCreateTableQuery(), WorldInfo::getCreateTableQuery(), LevelInfo::getCreateTableQuery(),
              ShopCategory::getCreateTableQuery(), ShopItem::getCreateTableQuery()}) {
            db.exec(create);
        }
        // Music off, not the first time and a maximum level of 7 all differ from a fresh
        // configuration, so reading them back proves that the packaged file was used rather than a
        // newly built one.
        db.exec("INSERT INTO config (on_music, on_sound, is_first, max_level) VALUES (0, 1, 0, 7)");
        db.exec("INSERT INTO levels (id, star, unlocked) VALUES (7, 3, 1)");
    }
    int copies = 0;
    // Hands back the result of the file copy as the success flag. The counter tells how often the
    // packaged database was asked for.
    DatabaseManager::setAssetCopier([&](const char* from, const char* to) {
        ++copies;
        EXPECT_STREQ(from, "database/gamedb");
        return fs::copy_file(packaged, to);
    });

    prepare();
    EXPECT_EQ(copies, 1);
    EXPECT_TRUE(logged("Copy db OK"));
    EXPECT_TRUE(DatabaseManager::getInstance()->isUsingFile());
    ConfigInfo* config = ConfigInfo::getInstance();
    ASSERT_NE(config, nullptr);
    EXPECT_FALSE(config->getTurnOnMusic());
    EXPECT_FALSE(config->getIsFirstTime());
    EXPECT_EQ(config->getMaxLevel(), 7);
    EXPECT_EQ(LevelInfo::create(7)->getStar(), 3);
    // The packaged file has no player table: the player record makes it.
    ASSERT_NE(PlayerInfo::getInstance(), nullptr);
    EXPECT_EQ(countRows("player"), 1);

    // Otherwise the lines of the first start would still be there for the checks on the second.
    logLines.clear();
    restart();
    // The count stays at 1: a database that exists is not overwritten by the packaged one, which
    // would throw away the player's progress.
    EXPECT_EQ(copies, 1);
    EXPECT_TRUE(logged("DB exist"));
    EXPECT_EQ(ConfigInfo::getInstance()->getMaxLevel(), 7);
}

TEST_F(DataTest, FailedCopyBuildsTheSchemaWithOneNewPlayer)
{
    // The copier installed by SetUp reports failure, so the tables have to be created by the game
    // itself.
    prepare();
    EXPECT_TRUE(logged("Copy db FAILED"));
    for (const char* table : kTables) EXPECT_TRUE(tableExists(table)) << table;

    ASSERT_EQ(countRows("player"), 1);
    {
        SQLite::Database db(dbPath().string(), SQLite::OPEN_READONLY);
        SQLite::Statement row(db, "SELECT * FROM player");
        ASSERT_TRUE(row.executeStep());
        // In column order: world 1, level 1, 5 hit points, 4 lives, 15 ice creams, 30 coins, 12
        // gems, three counters or times at 0, 2 magnets and 1 score doubler. A column added or
        // moved in the table breaks this list.
        const int expected[] = {1, 1, 5, 4, 15, 30, 12, 0, 0, 0, 2, 1};
        for (int column = 0; column < 12; ++column) EXPECT_EQ(row.getColumn(column).getInt(), expected[column]) << column;
    }
    EXPECT_EQ(countRows("shop_items"), 6);
    for (const WalletItem& item : kStartingWallet) EXPECT_EQ(itemQuantity(item.tag), item.quantity) << item.tag;

    // A later start reads the stored row back and leaves the wallet items alone.
    {
        // Changes the row but not the matching items. 7 and 3 differ from the 2 and 1 of
        // player.json, so a start that filled the row from the defaults again would be noticed.
        SQLite::Database db(dbPath().string(), SQLite::OPEN_READWRITE);
        db.exec("UPDATE player SET magnet = 7, x2score = 3");
    }
    logLines.clear();
    restart();
    EXPECT_TRUE(logged("DB exist"));
    PlayerInfo* player = PlayerInfo::getInstance();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->getMagnet(), 7);
    EXPECT_EQ(player->getX2Score(), 3);
    EXPECT_EQ(countRows("player"), 1);
    EXPECT_EQ(countRows("shop_items"), 6);
    // The item still holds 2 while the player row says 7: a start does not copy the row's amounts
    // over the items.
    EXPECT_EQ(itemQuantity("mox_magnet"), 2);
}

TEST_F(DataTest, EmptyDatabaseFileIsBuiltAgain)
{
    // SQLite accepts a file of zero bytes as an empty database, so opening it succeeds and only
    // the missing tables tell that the schema must be built. Unlike the damaged files of the next
    // test, it stays in use.
    std::ofstream(dbPath()).close();
    prepare();
    EXPECT_TRUE(DatabaseManager::getInstance()->isUsingFile());
    for (const char* table : kTables) EXPECT_TRUE(tableExists(table)) << table;
}

TEST_F(DataTest, UnusableDatabaseFileIsKeptAndTheGameRunsOnDefaults)
{
    // Each case makes one file. The checks that follow are the same for each of them.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    // Returns a maker that creates the tables except the skipped one, then runs the replacement
    // statement if there is one. The inner lambda copies its captures because it runs after this
    // call has returned.
    auto schemaWithout = [](const char* skipped, const char* replacement) {
        return [=](const fs::path& path) {
            SQLite::Database db(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            const std::pair<const char*, std::string> creates[] = {
                {"config", ConfigInfo::getCreateTableQuery()},     {"worlds", WorldInfo::getCreateTableQuery()},
                {"levels", LevelInfo::getCreateTableQuery()},      {"shop_categories", ShopCategory::getCreateTableQuery()},
                {"shop_items", ShopItem::getCreateTableQuery()},   {"player", PlayerInfo::getCreateTableQuery()}};
            for (const auto& [table, create] : creates) {
                if (std::string(table) != skipped) db.exec(create);
            }
            if (replacement) db.exec(replacement);
            // A marker: level 1 has 3 stars in the file. The game later sees 0 stars for that
            // level, which proves that nothing was read from the refused file.
            db.exec("INSERT INTO levels (id, star) VALUES (1, 3)");
        };
    };
    std::vector<Case> cases = {
        {"not a database",
         [](const fs::path& path) {
             // Over 2000 bytes, far longer than the 100-byte header of an SQLite file, so it is
             // the content that gives it away and not a short length.
             std::ofstream out(path, std::ios::binary);
             out << "This is my save game, written by hand. ";
             for (int i = 0; i < 200; ++i) out << "0123456789";
         }},
        {"table missing", schemaWithout("shop_items", nullptr)},
        {"table misshapen", schemaWithout("config", "CREATE TABLE config (fb_id TEXT, on_music INTEGER)")},
    };
    if (::geteuid() != 0) {
        // Permissions do not stop the superuser, so this case needs an ordinary user.
        cases.push_back({"read-only file", [&](const fs::path& path) {
                             // The database is complete and readable, but progress could not be
                             // saved to it, so it is treated like the damaged ones. It has to be
                             // filled before the write permission is taken away.
                             schemaWithout("", nullptr)(path);
                             ::chmod(path.c_str(), 0400);
                         }});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The connection of the previous case has to be let go before its file is removed and
        // replaced.
        resetSingletons();
        std::error_code ignored;
        fs::remove(dbPath(), ignored);
        c.make(dbPath());
        // Taken before the game first opens the file, so that a change made by merely opening it
        // would count too.
        const std::string before = readBytes(dbPath());
        logLines.clear();

        prepare();
        EXPECT_TRUE(logged("DB exist"));
        EXPECT_TRUE(loggedContaining("the game runs on defaults in memory and leaves the file as it is"));
        EXPECT_FALSE(DatabaseManager::getInstance()->isUsingFile());

        // The game plays on: records are created, saved and read back in memory.
        PlayerInfo* player = PlayerInfo::getInstance();
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->getLife(), 4);
        EXPECT_EQ(player->getCoin(), 30);
        // The save reports success although nothing goes to the file: it lands in the database in
        // memory.
        player->setCoin(999);
        EXPECT_TRUE(player->updatePlayerInfo());
        ConfigInfo* config = ConfigInfo::getInstance();
        ASSERT_NE(config, nullptr);
        EXPECT_TRUE(config->getTurnOnSound());
        LevelInfo* level = LevelInfo::create(1);
        // 0 and not the 3 of the file: the database in memory starts empty instead of taking over
        // the rows that were still readable.
        EXPECT_EQ(level->getStar(), 0);
        level->setStar(2);
        EXPECT_TRUE(level->createOrUpdateLevelInfo());
        EXPECT_EQ(LevelInfo::create(1)->getStar(), 2);
        // Still 30 after the player record was saved with 999 coins: updatePlayerInfo stores the
        // player row and leaves the item alone. Moving both copies is the work of Wallet.
        EXPECT_EQ(ShopItem::create("mox_coin")->getQuantity(), 30);

        // After records were created and saved, the file is the same byte for byte, so whatever
        // can be rescued from it is still there.
        EXPECT_EQ(readBytes(dbPath()), before);
        ::chmod(dbPath().c_str(), 0600);
    }
}

// ------------------------------------------------------------ query functions

TEST_F(DataTest, SyntaxErrorStoresNothingAndLogsTwoLines)
{
    prepare();
    logLines.clear();
    // The comma between the two column names is missing, so SQLite refuses the statement before
    // running it.
    const std::string bad = "INSERT INTO levels (id star) VALUES (9, 3)";
    EXPECT_FALSE(executeNonQuery(bad.c_str()));
    // The order of the two lines is checked as well: first the statement that failed, then
    // directly after it the message from SQLite. Both asserts are needed, because the checks
    // dereference the line found and the one after it.
    auto failure = std::find(logLines.begin(), logLines.end(), "EXCEPTION EXECUTE NON QUERY: " + bad);
    ASSERT_NE(failure, logLines.end());
    ASSERT_NE(failure + 1, logLines.end());
    EXPECT_NE(failure[1].find("syntax error"), std::string::npos) << failure[1];
    EXPECT_EQ(countRows("levels"), 0);

    LevelInfoParser parser;
    EXPECT_EQ(executeGetOneRecord("SELECT * FROM levels WHERE", parser), nullptr);
    EXPECT_TRUE(logged("EXCEPTION executeGetOneRecord: SELECT * FROM levels WHERE"));
    // A read of several records logs with the same prefix as a write, while a read of one record
    // has its own. The test holds both texts in place.
    EXPECT_EQ(executeGetMultiRecord("SELECT * FROM levels WHERE", parser), nullptr);
    EXPECT_TRUE(logged("EXCEPTION EXECUTE NON QUERY: SELECT * FROM levels WHERE"));
}

TEST_F(DataTest, FailedWriteLeavesThePreviousRowIntact)
{
    prepare();
    LevelInfo* level = LevelInfo::create(1);
    // Stores a value that differs from both the default of 0 and the 3 that the failing text tries
    // to write.
    level->setStar(2);
    ASSERT_TRUE(level->createOrUpdateLevelInfo());

    // The update runs before the failing part of the same statement text.
    EXPECT_FALSE(executeNonQuery("UPDATE levels SET star = 3 WHERE id = 1; INSERT INTO nowhere VALUES (1)"));
    // The text is run as a unit: its first statement had already set 3 stars, and the failure of
    // the second one took that back.
    EXPECT_EQ(LevelInfo::create(1)->getStar(), 2);
    // A second row under the same id is refused and reported.
    EXPECT_FALSE(executeNonQuery(LevelInfo::create(1)->getInsertQuery()));
    EXPECT_EQ(countRows("levels"), 1);
}

// Reads the rows of "levels" but fails on the one of level 2.
TEST_F(DataTest, TransactionStoresItsWritesTogetherOrNoneOfThem)
{
    prepare();
    PlayerInfo* player = PlayerInfo::getInstance();
    ASSERT_NE(player, nullptr);
    // The starting amount, to which the object is returned after each round so that the expected
    // values stay the same.
    const int gems = player->getGem();
    struct Case {
        const char* what;
        bool failing;
        bool committed;
    };
    // The committed case has to stay last: it leaves level 2 in the table, and the cases before it
    // expect to find no such row.
    const Case cases[] = {{"a failed statement spoils it", true, true},
                          {"left without commit", false, false},
                          {"committed", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The block sets the lifetime of the transaction. Its end settles the outcome, and
            // leaving without commit undoes the writes.
            DatabaseTransaction transaction;
            ASSERT_TRUE(transaction.isActive());
            // On first use create() inserts the row itself. That insert is part of the transaction
            // too, so after a rollback level 2 must be missing altogether, not just locked.
            LevelInfo* next = LevelInfo::create(2);
            next->setUnlocked(true);
            EXPECT_TRUE(next->createOrUpdateLevelInfo());
            {
                // A nested one joins the outer one.
                DatabaseTransaction inner;
                player->setGem(gems + 40);
                EXPECT_TRUE(player->updatePlayerInfo());
                // Reports success, but nothing is final until the outer one commits. In the case
                // left without commit, the gems go back although this call returned true.
                EXPECT_TRUE(inner.commit());
            }
            if (c.failing) {
                EXPECT_FALSE(executeNonQuery("INSERT INTO nowhere VALUES (1)"));
            }
            if (c.committed) {
                // After a failed statement commit() returns false and stores nothing, including
                // the writes that succeeded before it.
                EXPECT_EQ(transaction.commit(), !c.failing);
            }
        }
        // What another connection sees.
        const bool stored = c.committed && !c.failing;
        // Opened once the transaction is over, and on a connection of its own, so it cannot see
        // writes that were never committed.
        SQLite::Database db(getDatabaseName(), SQLite::OPEN_READONLY);
        EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM levels WHERE id = 2 AND unlocked = 1").getInt(), stored ? 1 : 0);
        EXPECT_EQ(db.execAndGet("SELECT gem FROM player").getInt(), stored ? gems + 40 : gems);
        // A rollback restores the row, not the object in memory, which still holds 40 gems more.
        player->setGem(gems);
    }
    // Writes after it run on their own again.
    EXPECT_TRUE(executeNonQuery("UPDATE levels SET star = 1 WHERE id = 2"));
    // The update before it needs the row left by the committed case. The second connection finds
    // it stored without any commit, so the earlier transactions have not left one open.
    SQLite::Database db(getDatabaseName(), SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("SELECT star FROM levels WHERE id = 2").getInt(), 1);
}

// Lets the first row through and fails on the second, so a read breaks off with one record already
// collected.
class FailingLevelParser : public DataParser {
public:
    stage::Ref* parse(SQLite::Statement& statement) override
    {
        // The table has far fewer columns, and SQLiteCpp throws on an index out of range. The
        // exception leaves through parse() into the query function under test.
        if (statement.getColumn(0).getInt() == 2) statement.getColumn(99);
        return LevelInfoParser().parse(statement);
    }
};

TEST_F(DataTest, MultiRecordReadsTellEmptyFromFailed)
{
    prepare();
    // Creating a level on first use stores its row, so this fills the table with levels 1 to 3.
    for (int id = 1; id <= 3; ++id) LevelInfo::create(id);
    LevelInfoParser parser;

    stage::RefArray* list = stage::RefArray::create();
    // An object of another kind that is in the list beforehand. The count of 3 after the read
    // shows that old contents are removed and not added to.
    list->addObject(stage::RefArray::create());
    EXPECT_TRUE(executeGetMultiRecord("SELECT * FROM levels ORDER BY id", parser, list));
    ASSERT_EQ(list->count(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        auto* level = dynamic_cast<LevelInfo*>(list->getObjectAtIndex(i));
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->getLevelId(), static_cast<int>(i) + 1);
    }

    // Without matches the result is an empty list, while null is kept for a failed read. A read of
    // one record returns null in both cases, so its caller cannot tell them apart.
    stage::RefArray* none = executeGetMultiRecord("SELECT * FROM levels WHERE id = 99", parser);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->count(), 0u);
    EXPECT_EQ(executeGetOneRecord("SELECT * FROM levels WHERE id = 99", parser), nullptr);

    // Level 1 was parsed before the failure, yet no partial list comes out: the returned list is
    // null, and a list that was passed in is left empty.
    FailingLevelParser failing;
    EXPECT_EQ(executeGetMultiRecord("SELECT * FROM levels ORDER BY id", failing), nullptr);
    EXPECT_FALSE(executeGetMultiRecord("SELECT * FROM levels ORDER BY id", failing, list));
    EXPECT_EQ(list->count(), 0u);
    // The typed overload keeps to the same rule: the entry put in beforehand is gone and no
    // half-read rows take its place.
    Vector<LevelInfo*> typed;
    typed.pushBack(LevelInfo::create(1));
    EXPECT_FALSE(executeGetMultiRecord(SqlQuery("SELECT * FROM levels ORDER BY id"), failing, typed));
    EXPECT_TRUE(typed.empty());
}

// ------------------------------------------------------------ records

TEST_F(DataTest, EveryRecordSurvivesSaveAndLoad)
{
    prepare();
    // Saving and checking are separate functions because a restart lies between them. The check
    // must fetch its record anew instead of keeping a pointer from the save.
    struct Case {
        const char* name;
        std::function<void()> save;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"config",
         [] {
             // The flags are set against the values of a new configuration, so a save that did
             // nothing would not pass the check.
             ConfigInfo* c = ConfigInfo::getInstance();
             c->setTurnOnMusic(false);
             c->setTurnOnSound(false);
             c->setIsFirstTime(false);
             c->setMaxLevel(12);
             // A time of this decade, to the quarter second.
             c->setLastReceiveLife(1798243199.25);
             c->setLifeReceived(3);
             c->setFbId("100200300");
             // The apostrophe would end a quoted SQL string, and the letter outside ASCII has to
             // come back as the same bytes.
             c->setFbName("Zoë O'Neil");
             c->setFbEmail("zoe@example.org");
             c->setFbAvatar("https://pictures.example.org/zoe?size=50&x=1");
             c->setFbToken("EAAB-secret-token");
             EXPECT_TRUE(c->updateConfigInfo());
         },
         [this] {
             ConfigInfo* c = ConfigInfo::getInstance();
             EXPECT_FALSE(c->getTurnOnMusic());
             EXPECT_FALSE(c->getTurnOnSound());
             EXPECT_FALSE(c->getIsFirstTime());
             EXPECT_EQ(c->getMaxLevel(), 12);
             // Needs the full width of a double: at this size neighbouring floats lie 128 seconds
             // apart, and the quarter second would be lost.
             EXPECT_DOUBLE_EQ(c->getLastReceiveLife(), 1798243199.25);
             EXPECT_EQ(c->getLifeReceived(), 3);
             EXPECT_EQ(c->getFbId(), "100200300");
             EXPECT_EQ(c->getFbName(), "Zoë O'Neil");
             EXPECT_EQ(c->getFbEmail(), "zoe@example.org");
             EXPECT_EQ(c->getFbAvatar(), "https://pictures.example.org/zoe?size=50&x=1");
             // The token stays in memory only.
             EXPECT_EQ(c->getFbToken(), "");
             // Looks at the stored row as well, since the getter alone would not tell an empty
             // column from a token that was stored but not loaded.
             EXPECT_EQ(countRows("config", "fb_token = ''"), 1);
             // Saving updates the existing row. A second configuration row would leave open which
             // of them is read at the next start.
             EXPECT_EQ(countRows("config"), 1);
         }},
        {"player",
         [] {
             // Apart from the 2 used twice, the values differ from one another, so two swapped
             // columns in the save or the load show up.
             PlayerInfo* p = PlayerInfo::getInstance();
             p->setWorld(3);
             p->setLevel(27);
             p->setHp(2);
             p->setLife(1);
             p->setIceCream(44);
             p->setCoin(555);
             p->setGem(66);
             p->setResetTimes(7);
             p->setPassCheckPoint(2);
             p->setTimeGameOver(1700000123);
             p->setMagnet(8);
             p->setX2Score(9);
             EXPECT_TRUE(p->updatePlayerInfo());
         },
         [] {
             PlayerInfo* p = PlayerInfo::getInstance();
             EXPECT_EQ(p->getWorld(), 3);
             EXPECT_EQ(p->getLevel(), 27);
             EXPECT_EQ(p->getHp(), 2);
             EXPECT_EQ(p->getLife(), 1);
             EXPECT_EQ(p->getIceCream(), 44);
             EXPECT_EQ(p->getCoin(), 555);
             EXPECT_EQ(p->getGem(), 66);
             EXPECT_EQ(p->getResetTimes(), 7);
             EXPECT_EQ(p->getPassCheckPoint(), 2);
             EXPECT_EQ(p->getTimeGameOver(), 1700000123);
             EXPECT_EQ(p->getMagnet(), 8);
             EXPECT_EQ(p->getX2Score(), 9);
         }},
        {"level",
         [] {
             LevelInfo* l = LevelInfo::create(5);
             l->setMaxScore(1200);
             l->setLastestScore(800);
             l->setStar(2);
             l->setUnlocked(true);
             l->setWorldId(1);
             l->setLevelPosX(310);
             // Positions may be negative and have to keep their sign.
             l->setLevelPosY(-20);
             EXPECT_TRUE(l->createOrUpdateLevelInfo());
         },
         [] {
             LevelInfo* l = LevelInfo::create(5);
             EXPECT_EQ(l->getMaxScore(), 1200);
             EXPECT_EQ(l->getLastestScore(), 800);
             EXPECT_EQ(l->getStar(), 2);
             EXPECT_TRUE(l->getUnlocked());
             EXPECT_EQ(l->getWorldId(), 1);
             EXPECT_EQ(l->getLevelPosX(), 310);
             EXPECT_EQ(l->getLevelPosY(), -20);
         }},
        {"world",
         [] {
             // World 2 is locked when it is created, unlike world 1, so the flag found after the
             // restart must come from this save.
             WorldInfo* w = WorldInfo::create(2);
             w->setUnlocked(true);
             w->setAskFriends(true);
             w->setWidthContent(777);
             EXPECT_TRUE(w->createOrUpdateWorldInfo());
         },
         [] {
             WorldInfo* w = WorldInfo::create(2);
             EXPECT_TRUE(w->getUnlocked());
             EXPECT_TRUE(w->getAskFriends());
             EXPECT_EQ(w->getWidthContent(), 777);
         }},
        {"shop item",
         [] {
             ShopItem* item = ShopItem::create("hat");
             item->setName("Magnet");
             item->setCatTag("booster");
             item->setQuantity(11);
             item->setIsPurchased(true);
             item->setIsEquipped(true);
             EXPECT_TRUE(item->createOrUpdateShopItem());
         },
         [this] {
             ShopItem* item = ShopItem::create("hat");
             EXPECT_EQ(item->getName(), "Magnet");
             EXPECT_EQ(item->getCatTag(), "booster");
             EXPECT_EQ(item->getQuantity(), 11);
             EXPECT_TRUE(item->getIsPurchased());
             EXPECT_TRUE(item->getIsEquipped());
             // create() already inserted the row under this tag, so the save has to find and
             // update it rather than insert another.
             EXPECT_EQ(countRows("shop_items", "tag = 'hat'"), 1);
         }},
        {"shop category",
         [] {
             ShopCategory* category = ShopCategory::create("boots");
             category->setCategoryName("Boots");
             category->setIsEquipUnique(true);
             EXPECT_TRUE(category->createOrUpdateShopCategory());
         },
         [this] {
             ShopCategory* category = ShopCategory::create("boots");
             EXPECT_EQ(category->getCategoryName(), "Boots");
             EXPECT_TRUE(category->getIsEquipUnique());
             EXPECT_EQ(countRows("shop_categories", "tag = 'boots'"), 1);
         }},
    };
    // The cases share one database and each is followed by a restart, so later records are saved
    // next to the earlier ones.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.save();
        restart();
        c.check();
    }
}

TEST_F(DataTest, RecordsAreCreatedOnFirstUse)
{
    prepare();
    LevelInfo* level = LevelInfo::create(8);
    EXPECT_EQ(level->getLevelId(), 8);
    // Nothing has been saved yet: create() alone put the row on disk with its zeros.
    EXPECT_EQ(countRows("levels", "id = 8 AND max_score = 0 AND star = 0 AND unlocked = 0 AND pos_x = 0"), 1);
    // A new world 1 starts unlocked so that there is something to play, and world 2 starts locked.
    // The rows are checked too, because the flag must be stored and not only set in the object.
    EXPECT_TRUE(WorldInfo::create(1)->getUnlocked());
    EXPECT_FALSE(WorldInfo::create(2)->getUnlocked());
    EXPECT_EQ(countRows("worlds", "id = 1 AND unlocked = 1"), 1);
    EXPECT_EQ(countRows("worlds", "id = 2 AND unlocked = 0"), 1);

    // The second call has to find the row of the first. Otherwise the item would be held twice and
    // its quantity split.
    ShopItem::create("booster_pack");
    ShopItem::create("booster_pack");
    EXPECT_EQ(countRows("shop_items", "tag = 'booster_pack' AND quantity = 0 AND is_purchased = 0"), 1);

    // Flags are true only for a stored 1.
    ASSERT_NE(ConfigInfo::getInstance(), nullptr);
    {
        SQLite::Database db(dbPath().string(), SQLite::OPEN_READWRITE);
        // The update needs the row that getInstance has just created. A stored 2 must read as
        // false, where a plain test for nonzero would give true.
        db.exec("UPDATE config SET is_first = 2, on_music = 1");
    }
    restart();
    EXPECT_FALSE(ConfigInfo::getInstance()->getIsFirstTime());
    EXPECT_TRUE(ConfigInfo::getInstance()->getTurnOnMusic());

    LevelInfo* scored = LevelInfo::create(7);
    scored->setMaxScore(1200);
    scored->setStar(2);
    // Compared as text, so the order of the fields and the spaces after the commas count as well.
    EXPECT_EQ(scored->serializeJson(), "{\"level\":7, \"score\":1200, \"star\":2}");
}

TEST_F(DataTest, HostileTextIsStoredAndReadBackUnchanged)
{
    prepare();
    // Rows for the hostile texts to delete. They are counted again at the end.
    for (int id = 1; id <= 3; ++id) LevelInfo::create(id);
    // Single and double quotes, semicolons, closed-off statements, printf directives, a backslash,
    // a newline and a tab: each text would do harm if it were pasted into SQL, a format string or
    // JSON.
    const std::vector<std::string> texts = {
        "O'Brien", "say \"hi\"", "a;b;c", "'); DROP TABLE levels; --", "x\"); DELETE FROM shop_items; --",
        "100%s %d \\ \n tab\t"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        ConfigInfo* config = ConfigInfo::getInstance();
        config->setFbName(text);
        config->setFbEmail(text);
        ASSERT_TRUE(config->updateConfigInfo());

        // Here the text is the key itself, so it goes through the lookup and the insert and not
        // only through the stored columns.
        ShopItem* item = ShopItem::create(text);
        item->setName(text);
        item->setCatTag(text);
        item->setQuantity(5);
        ASSERT_TRUE(item->createOrUpdateShopItem());

        ShopCategory* category = ShopCategory::create(text);
        category->setCategoryName(text);
        ASSERT_TRUE(category->createOrUpdateShopCategory());

        // The checks below must read what is in the file, not the objects that still hold the
        // text.
        restart();
        EXPECT_EQ(ConfigInfo::getInstance()->getFbName(), text);
        EXPECT_EQ(ConfigInfo::getInstance()->getFbEmail(), text);
        ShopItem* stored = ShopItem::create(text);
        EXPECT_EQ(stored->getItemTag(), text);
        EXPECT_EQ(stored->getName(), text);
        EXPECT_EQ(stored->getQuantity(), 5);
        // Each round uses its text as the category tag, so exactly the item of this round is
        // expected. More would mean that the text had widened the condition.
        Vector<ShopItem*> inCategory;
        EXPECT_TRUE(ShopItem::getItemByCategoryTag(text, inCategory));
        EXPECT_EQ(inCategory.size(), 1u);
        EXPECT_EQ(ShopCategory::create(text)->getCategoryName(), text);

        // Quotes, backslashes and control characters have to be escaped for the parser to accept
        // the text and return the same string.
        rapidjson::Document json;
        ASSERT_TRUE(JsonUtils::stringToJson(stored->serializeJson(), json));
        EXPECT_EQ(std::string(json["name"].GetString()), text);
        EXPECT_EQ(std::string(json["tag"].GetString()), text);
    }
    for (const char* table : kTables) EXPECT_TRUE(tableExists(table)) << table;
    EXPECT_EQ(countRows("levels"), 3);
    // Six texts made one item each, next to the six wallet items created with the player: twelve
    // rows, none lost and none doubled.
    EXPECT_EQ(countRows("shop_items"), static_cast<int>(texts.size()) + 6);
}

TEST_F(DataTest, ServerSyncMirrorsTheWallet)
{
    prepare();
    rapidjson::Document answer;
    ASSERT_TRUE(JsonUtils::stringToJson(R"({"items": [
        {"tag": "mox_life", "quantity": 3, "is_equipped": false, "is_purchased": true},
        {"tag": "mox_ice_cream", "quantity": 9},
        {"tag": "mox_coin", "quantity": 120},
        {"tag": "mox_gem", "quantity": 7},
        {"tag": "mox_magnet", "quantity": 5},
        {"tag": "mox_x2score", "quantity": 6},
        {"tag": "golden_hat", "quantity": 4, "is_equipped": true, "is_purchased": 1}]})",
                                        answer));
    // One call has to reach the items, the player record and the running score. The checks below
    // visit them in that order.
    ASSERT_TRUE(JsonUtils::syncInfoFromServer(answer));

    const WalletItem synced[] = {{"mox_life", 3}, {"mox_ice_cream", 9}, {"mox_coin", 120},
                             {"mox_gem", 7},  {"mox_magnet", 5},    {"mox_x2score", 6}};
    for (const WalletItem& item : synced) EXPECT_EQ(itemQuantity(item.tag), item.quantity) << item.tag;
    // The running score is updated at once, without a restart, so a game in progress shows the new
    // amounts.
    EXPECT_EQ(LevelScore::getInstance()->getLife(), 3);
    EXPECT_EQ(LevelScore::getInstance()->getNumberCoin(), 120);

    // From here on the values come from the file: the player row was saved together with the
    // items.
    restart();
    PlayerInfo* player = PlayerInfo::getInstance();
    EXPECT_EQ(player->getLife(), 3);
    EXPECT_EQ(player->getIceCream(), 9);
    EXPECT_EQ(player->getCoin(), 120);
    EXPECT_EQ(player->getGem(), 7);
    EXPECT_EQ(player->getMagnet(), 5);
    EXPECT_EQ(player->getX2Score(), 6);
    // An item the game does not know is kept and touches no wallet field.
    ShopItem* hat = ShopItem::create("golden_hat");
    EXPECT_EQ(hat->getQuantity(), 4);
    EXPECT_TRUE(hat->getIsEquipped());
    // The answer holds the number 1 here, and just a JSON true counts as set. The item mox_life
    // was sent with true and reads as purchased.
    EXPECT_FALSE(hat->getIsPurchased());
    EXPECT_TRUE(ShopItem::create("mox_life")->getIsPurchased());

    rapidjson::Document noItems;
    ASSERT_TRUE(JsonUtils::stringToJson(R"({"status": 1})", noItems));
    // Without an item list the call reports failure and leaves the wallet as it was. It does not
    // take the absence for an empty wallet.
    EXPECT_FALSE(JsonUtils::syncInfoFromServer(noItems));
    EXPECT_EQ(PlayerInfo::getInstance()->getCoin(), 120);
}

TEST_F(DataTest, WalletMovesBothCopiesTogetherAndNeverBelowZero)
{
    prepare();
    ASSERT_TRUE(Wallet::set(Wallet::Kind::Coin, 100));
    // Exactly the price leaves nothing, in the record and in the item.
    EXPECT_TRUE(Wallet::spend(Wallet::Kind::Coin, 100));
    // The price may equal the balance: 100 less 100 is allowed and gives 0. Asking for one more
    // coin is refused, not cut down to what is left.
    EXPECT_EQ(PlayerInfo::getInstance()->getCoin(), 0);
    EXPECT_EQ(itemQuantity("mox_coin"), 0);
    // More than is held changes nothing.
    EXPECT_FALSE(Wallet::spend(Wallet::Kind::Coin, 1));
    // A credit cannot be used to take something away, so a negative amount is refused.
    EXPECT_FALSE(Wallet::credit(Wallet::Kind::Coin, -5));
    EXPECT_EQ(itemQuantity("mox_coin"), 0);

    ASSERT_TRUE(Wallet::credit(Wallet::Kind::Gem, 10));
    // The 12 gems of a new player and the 10 credited make 22. The item has to show the same sum
    // as the record.
    const int gems = PlayerInfo::getInstance()->getGem();
    EXPECT_EQ(itemQuantity("mox_gem"), gems);
    // set() accepts a negative amount and stores 0, where credit() refuses one. Callers get true
    // here although the value was changed.
    EXPECT_TRUE(Wallet::set(Wallet::Kind::Life, -3));
    EXPECT_EQ(itemQuantity("mox_life"), 0);
    // One below the largest int, so adding 5 would overflow. The sum is held at INT_MAX and the
    // credit still counts as done.
    ASSERT_TRUE(Wallet::set(Wallet::Kind::Magnet, INT_MAX - 1));
    EXPECT_TRUE(Wallet::credit(Wallet::Kind::Magnet, 5));
    EXPECT_EQ(itemQuantity("mox_magnet"), INT_MAX);

    // Not initialized, so it may be read only after getKind has returned true, as in the first of
    // the two calls.
    Wallet::Kind kind;
    EXPECT_TRUE(Wallet::getKind("mox_x2score", kind));
    EXPECT_EQ(kind, Wallet::Kind::X2Score);
    EXPECT_FALSE(Wallet::getKind("golden_hat", kind));

    // Both copies were written at each step, so the player row must hold the final amounts without
    // a further save.
    restart();
    EXPECT_EQ(PlayerInfo::getInstance()->getCoin(), 0);
    EXPECT_EQ(PlayerInfo::getInstance()->getGem(), gems);
    EXPECT_EQ(PlayerInfo::getInstance()->getMagnet(), INT_MAX);
}

// ------------------------------------------------------------ catalogs

TEST_F(DataTest, FirstRunBuildsTheWorldMapFromTheCatalog)
{
    prepare();
    // Needs the prepared database, because the catalog is turned into rows of "worlds" and
    // "levels" here.
    ASSERT_TRUE(JsonUtils::initLevelWorldData());
    EXPECT_TRUE(logged("initLevelWorldData: end"));
    EXPECT_EQ(countRows("worlds"), 3);
    EXPECT_EQ(countRows("levels"), 6);
    // One world and one level start unlocked. The remaining two worlds and five levels have to be
    // opened by playing.
    EXPECT_EQ(countRows("worlds", "unlocked = 1"), 1);
    EXPECT_EQ(countRows("levels", "unlocked = 1"), 1);
    EXPECT_EQ(countRows("levels", "id = 1 AND unlocked = 1 AND world_id = 1 AND pos_x = 100 AND pos_y = 80"), 1);
    EXPECT_EQ(countRows("levels", "id = 4 AND world_id = 2 AND pos_x = 300 AND pos_y = 200"), 1);

    // A catalog of three worlds over two stored ones shows two.
    ASSERT_TRUE(WorldInfo::create(3)->deleteWorldInfo());
    Vector<WorldInfo*> worlds;
    // An entry left from an earlier call, which must be dropped: two worlds are expected
    // afterwards, not three. autorelease gives up the reference made by new, so the vector is left
    // holding it.
    auto* stale = new WorldInfo();
    stale->autorelease();
    worlds.pushBack(stale);
    ASSERT_TRUE(JsonUtils::updateWorlds(worlds));
    // The stored rows decide which worlds appear, and the catalog supplies their looks. World 3 is
    // still in the catalog, but its row has been deleted. The assert also covers the at() calls
    // below.
    ASSERT_EQ(worlds.size(), 2u);
    WorldInfo* first = worlds.at(0);
    EXPECT_EQ(first->getWorldId(), 1);
    EXPECT_EQ(first->getWidthContent(), 900);
    EXPECT_EQ(first->getWorldIcon(), "world_1.png");
    EXPECT_EQ(first->getLevelIcon(), "level_1.png");
    EXPECT_EQ(first->getLevels().size(), 2u);
    ASSERT_EQ(first->getDecorations().size(), 2u);
    // The two kinds of decoration: a still picture named by its background, and an animated one
    // named by its animation.
    DecorationInfo* still = first->getDecorations().at(0);
    DecorationInfo* flying = first->getDecorations().at(1);
    EXPECT_FALSE(still->getHasAnim());
    EXPECT_EQ(still->getBackground(), "tree.png");
    EXPECT_EQ(still->getItemPosition(), stage::Vec2(10, 20));
    EXPECT_TRUE(flying->getHasAnim());
    EXPECT_EQ(flying->getAnimName(), "fly");
    EXPECT_EQ(flying->getDebugSize(), stage::Size(16, 16));
    EXPECT_EQ(worlds.at(1)->getLevels().size(), 2u);
}

TEST_F(DataTest, ShopCatalogFillsCategoriesAndFindsPacks)
{
    prepare();
    // The first call loads the catalog and also stores its categories and items, so the database
    // has to be prepared before it.
    ShopConfigInfo* shop = ShopConfigInfo::getInstance();
    const auto& categories = shop->getShopCategories();
    // The order of the catalog is kept, which the index lookups below rely on.
    ASSERT_EQ(categories.size(), 3u);
    EXPECT_EQ(categories.at(0)->getCategoryTag(), "bullet");
    EXPECT_EQ(categories.at(2)->getCategoryName(), "Coins & gems");
    EXPECT_EQ(countRows("shop_categories"), 3);
    EXPECT_EQ(countRows("shop_categories", "tag = 'coin' AND name = 'Coins & gems'"), 1);

    const auto& packs = categories.at(2)->getShopItemPrices();
    ASSERT_EQ(packs.size(), 3u);
    EXPECT_EQ(categories.at(2)->getShopItems().size(), 3u);
    ShopItemPrice* gems = packs.at(1);
    EXPECT_EQ(gems->getCatTag(), "coin");
    EXPECT_EQ(gems->getIcon(), "gem_50.png");
    EXPECT_EQ(gems->getQuantity(), 50);
    EXPECT_FLOAT_EQ(gems->getMoneyPrice(), 1.99f);
    EXPECT_EQ(gems->getDescription(), "A bag of \"shiny\" gems");
    ShopItemPrice* free = packs.at(2);
    EXPECT_EQ(free->getQuantity(), 1);
    EXPECT_EQ(free->getCoinPrice(), 0.0f);
    EXPECT_EQ(free->getGemPrice(), 0.0f);
    // The magnet item was already stored along with the new player. Loading the shop has to reuse
    // that row and not add a second one.
    EXPECT_EQ(countRows("shop_items", "tag = 'mox_magnet'"), 1);

    // The search goes through the categories in catalog order, and the pack returned is that of
    // "bullet", the first of them. An unknown product id gives null, so callers have to check.
    ShopItemPrice* dup = shop->getIAPShopItemPriceById("dup_id");
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(dup->getCatTag(), "bullet");
    EXPECT_EQ(shop->getIAPShopItemPriceById("no_such_product"), nullptr);
    // The gem packs live in the category tagged "coin".
    ASSERT_NE(shop->getFirstIAPShopItemPrice(), nullptr);
    EXPECT_EQ(shop->getFirstIAPShopItemPrice()->getIapAndroid(), "mox_gem_50");
}

TEST_F(DataTest, MalformedCatalogsAreLoggedAndGiveNothing)
{
    // Has to come before anything loads a catalog, since a shop that is already loaded would keep
    // the good one.
    useCatalogs("broken");
    prepare();
    EXPECT_FALSE(JsonUtils::initLevelWorldData());
    EXPECT_TRUE(loggedContaining("sync_assets/json/map_level.json is not valid JSON"));
    // A catalog that cannot be read leaves no half-built map behind, so a later run can still
    // build it from the start.
    EXPECT_EQ(countRows("worlds"), 0);

    Vector<ShopCategory*> categories;
    // Even on failure the vector is emptied, so a caller that ignores the result does not go on
    // showing old categories.
    categories.pushBack(ShopCategory::create("stale"));
    EXPECT_FALSE(JsonUtils::parseCategories(categories));
    EXPECT_TRUE(categories.empty());
    EXPECT_TRUE(loggedContaining("sync_assets/json/shop.json has no \"categories\" array"));
    // The singleton exists with an empty list instead of being null, and the search for a first
    // pack then gives null.
    EXPECT_TRUE(ShopConfigInfo::getInstance()->getShopCategories().empty());
    EXPECT_EQ(ShopConfigInfo::getInstance()->getFirstIAPShopItemPrice(), nullptr);

    // Stores one world by hand, because the catalog could not supply any. updateWorlds then
    // returns false, but it still lists that world, without an icon. The false is about the
    // catalog, not about the list being empty.
    WorldInfo::create(1);
    Vector<WorldInfo*> worlds;
    EXPECT_FALSE(JsonUtils::updateWorlds(worlds));
    ASSERT_EQ(worlds.size(), 1u);
    EXPECT_EQ(worlds.at(0)->getWorldIcon(), "");
}

// ------------------------------------------------------------ gameplay configuration

TEST_F(DataTest, GameplayConfigurationReadsTheFilesWithTheirDefaults)
{
    // No prepare() here: the gameplay configuration comes from the JSON files and needs no
    // database.
    WorldConfigInfo* worlds = WorldConfigInfo::getInstance();
    // A threshold must be exceeded, not just reached: on level 1-1, 1000 points give one star and
    // 1001 give two, 2000 still give two and 2001 give three. On level 1-2 a single point is
    // enough for three. The last three rows expect no star at all, whatever the score.
    const struct {
        int score, world, level, stars;
    } stars[] = {{1000, 1, 1, 1}, {1001, 1, 1, 2}, {2000, 1, 1, 2}, {2001, 1, 1, 3}, {0, 1, 2, 1},
                 {1, 1, 2, 3},    {50, 1, 3, 0},   {50, 1, 4, 0},   {50, 2, 1, 0}};
    for (const auto& s : stars) {
        EXPECT_EQ(worlds->getStar(s.score, s.world, s.level), s.stars) << s.score << " " << s.world << "-" << s.level;
    }
    EXPECT_EQ(worlds->getTimeLimitForLevel(1, 1), 120);
    EXPECT_EQ(worlds->getTimeLimitForLevel(1, 2), 150);
    // Levels without a usable time in the file get 300.
    EXPECT_EQ(worlds->getTimeLimitForLevel(1, 3), 300);
    EXPECT_EQ(worlds->getTimeLimitForLevel(1, 4), 300);

    EnemyConfigInfo* enemies = EnemyConfigInfo::getInstance();
    EXPECT_FLOAT_EQ(enemies->getSpeed(GAME_OBJECT_TYPE_2_BUG), 0.8f);
    EXPECT_EQ(enemies->getDamagePerHit(GAME_OBJECT_TYPE_2_BUG), 1);
    EXPECT_FLOAT_EQ(enemies->getGapBetweenTwoAttack(GAME_OBJECT_TYPE_2_BUG), 5.0f);
    EXPECT_EQ(enemies->getFreezeDuration(GAME_OBJECT_TYPE_2_BUG), 5);
    EXPECT_EQ(enemies->getAttackRange(GAME_OBJECT_TYPE_2_BUG), 4);
    EXPECT_EQ(enemies->getCoinDrop(GAME_OBJECT_TYPE_2_BUG), 200);
    EXPECT_FLOAT_EQ(enemies->getGemDropRate(GAME_OBJECT_TYPE_2_BUG), 200.0f);
    EXPECT_FLOAT_EQ(enemies->getSpeed(GAME_OBJECT_TYPE_2_LONG_XAY_DA), 1.5f);
    EXPECT_FLOAT_EQ(enemies->getHp(GAME_OBJECT_TYPE_2_LONG_XAY_DA), 8.0f);
    EXPECT_EQ(enemies->getCoinDrop(GAME_OBJECT_TYPE_2_LONG_XAY_DA), 50);
    EXPECT_FLOAT_EQ(enemies->getGemDropRate(GAME_OBJECT_TYPE_2_LONG_XAY_DA), 0.3f);
    EXPECT_FLOAT_EQ(enemies->getMaxAcceleration(GAME_OBJECT_TYPE_2_LONG_XAY_DA), 1.2f);
    // A kind without a record.
    EXPECT_FLOAT_EQ(enemies->getSpeed(GAME_OBJECT_TYPE_2_SPINE_TURTLE), 0.0f);
    // What a getter returns without a record depends on the getter: speed is 0, while hit points
    // and coins are 6. getEnemyParam gives null instead, so code that uses it directly has to
    // check.
    EXPECT_FLOAT_EQ(enemies->getHp(GAME_OBJECT_TYPE_2_SPINE_TURTLE), 6.0f);
    EXPECT_EQ(enemies->getCoinDrop(GAME_OBJECT_TYPE_2_SPINE_TURTLE), 6);
    EXPECT_EQ(enemies->getIcecreamDrop(GAME_OBJECT_TYPE_2_SPINE_TURTLE), 2);
    EXPECT_EQ(enemies->getGemDrop(GAME_OBJECT_TYPE_2_SPINE_TURTLE), 2);
    EXPECT_FLOAT_EQ(enemies->getGemDropRate(GAME_OBJECT_TYPE_2_SPINE_TURTLE), 2.0f);
    EXPECT_FLOAT_EQ(enemies->getMinAcceleration(GAME_OBJECT_TYPE_2_SPINE_TURTLE), 0.5f);
    EXPECT_EQ(enemies->getEnemyParam(GAME_OBJECT_TYPE_2_NONE), nullptr);

    SaveMeGemConfig* saveMe = SaveMeGemConfig::getInstance();
    EXPECT_EQ(saveMe->getGemForTimes(1), 5);
    EXPECT_EQ(saveMe->getGemForTimes(2), 10);
    // Past the last entry of the file the answer is 0, not the price of the last known time.
    EXPECT_EQ(saveMe->getGemForTimes(3), 0);

    // The amounts here are those with which a new player row and the six wallet items are filled,
    // so a change to them in player.json also changes what the tests of a first start expect.
    PlayerConfigInfo* player = PlayerConfigInfo::getInstance();
    EXPECT_EQ(player->getLife(), 4);
    EXPECT_EQ(player->getKem(), 15);
    EXPECT_EQ(player->getGem(), 12);
    EXPECT_EQ(player->getCoin(), 30);
    EXPECT_EQ(player->getHeath(), 5);
    EXPECT_EQ(player->getMagnet(), 2);
    EXPECT_EQ(player->getX2Score(), 1);
    EXPECT_EQ(player->getFreeGemWatchVideo(), 3);
}

TEST_F(DataTest, BrokenConfigurationFilesGiveTheGetterDefaults)
{
    // The files fail in different ways: one is not JSON, one is JSON of the wrong shape and one is
    // missing. Each has its own log message, and in each case the getters still answer.
    useCatalogs("broken");
    EXPECT_EQ(WorldConfigInfo::getInstance()->getTimeLimitForLevel(1, 1), 300);
    // Without a record there are no stars, even for a score above 0. This differs from a record
    // whose thresholds are 0, where one point gives three.
    EXPECT_EQ(WorldConfigInfo::getInstance()->getStar(10, 1, 1), 0);
    EXPECT_TRUE(loggedContaining("sync_assets/world.json is not valid JSON"));
    EXPECT_FLOAT_EQ(EnemyConfigInfo::getInstance()->getSpeed(GAME_OBJECT_TYPE_2_BUG), 0.0f);
    EXPECT_TRUE(loggedContaining("sync_assets/enemy.json does not hold an array"));
    EXPECT_EQ(SaveMeGemConfig::getInstance()->getGemForTimes(1), 0);
    EXPECT_TRUE(loggedContaining("sync_assets/saveme.json not found"));
    EXPECT_EQ(PlayerConfigInfo::getInstance()->getLife(), 0);
    EXPECT_EQ(PlayerConfigInfo::getInstance()->getFreeGemWatchVideo(), 0);
}

// ------------------------------------------------------------ preferences and state

TEST_F(DataTest, PreferencesReadTheirDefaultsOnAFreshInstallation)
{
    const struct {
        const char* key;
        int value;
    } ints[] = {{"DATABASE_VERSION", GamePreferences::getDatabaseVersion()},
                {"COUNT_DOWN counting up", GamePreferences::getCountDownTimeInDay(0)},
                {"COUNT_DOWN remaining", GamePreferences::getCountDownTimeInDay(1)},
                {"MAX_TIMES_SHOWN_RATE_US", GamePreferences::getMaxTimesShownRateUs()},
                {"IN_LEVEL_SCENE_TIMES", GamePreferences::getInLevelSceneTimesToCheckRateMe()},
                {"LOST_LIFE_NUMBER_UPPER_LIMIT", GamePreferences::getLostLifeNumberUpperLimit()},
                {"COUNTUP_LOST_LIFE", GamePreferences::getCountUpLostLife()}};
    // Matched to the table above by position, so an entry added there needs its value at the same
    // place here. The two countdown calls differ by their argument: 0 gives 0, and 1 gives 1.
    const int expected[] = {1, 0, 1, 0, 0, 0, 0};
    for (size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(ints[i].value, expected[i]) << ints[i].key;
    EXPECT_FALSE(GamePreferences::getInviteFriendBonusGiven());
    EXPECT_FALSE(GamePreferences::getHelpFriendBonusGiven());
    EXPECT_FALSE(GamePreferences::getFbNoticeDialogShown());
    // The one flag that starts as true, so its getter cannot rely on a missing key reading as
    // false.
    EXPECT_TRUE(GamePreferences::getCheckTut());

    GamePreferences::setCheckTut(false);
    GamePreferences::setMaxTimesShownRateUs(3);
    // Forces the next read to load the stored values, so the check does not merely see the object
    // that was just changed.
    stage::UserDefault::purgeSharedUserDefault();
    EXPECT_FALSE(GamePreferences::getCheckTut());
    // Reads through the key itself, which shows under which name the setter stored the value.
    EXPECT_EQ(stage::UserDefault::getInstance()->getIntegerForKey(MAX_TIMES_SHOWN_RATE_US_KEY, 0), 3);
}

TEST_F(DataTest, InterstitialsComeEveryFewLostLives)
{
    // Fixed, so that a failure can be repeated. The limits checked below are ranges, not the
    // sequence that this seed happens to give.
    stage::seedRandom(7);
    std::vector<int> adAt;
    for (int life = 1; life <= 60; ++life) {
        if (GamePreferences::countLostLifeForAdvertisement()) adAt.push_back(life);
        // Each lost life is a separate moment of play: the counters are stored.
        stage::UserDefault::purgeSharedUserDefault();
    }
    // At the slowest, the first one comes at the 5th life and the others 4 apart: 5, 9, 13 and so
    // on up to 57, which makes 14. Twelve leaves some room and also guards the index below.
    ASSERT_GE(adAt.size(), 12u);
    // The first wait is longer than the later ones: 3 to 5 lives here, against 2 to 4 between two
    // of them.
    EXPECT_GE(adAt[0], 3);
    EXPECT_LE(adAt[0], 5);
    for (size_t i = 1; i < adAt.size(); ++i) {
        EXPECT_GE(adAt[i] - adAt[i - 1], 2);
        EXPECT_LE(adAt[i] - adAt[i - 1], 4);
    }
    // The counter starts again at each advertisement. With the last one at life 58 it would stand
    // at 2.
    EXPECT_EQ(GamePreferences::getCountUpLostLife(), 60 - adAt.back());
}

TEST_F(DataTest, StateFileReportsPlayerAndSettings)
{
    // Registered before the database is prepared, to show that the report can be made at any
    // moment, even on the first screen.
    registerDataStateSections();
    rapidjson::Document before;
    ASSERT_TRUE(JsonUtils::stringToJson(stage::RunReport::makeStateJson(0, "Intro"), before));
    EXPECT_TRUE(before["player"].IsNull());
    // Writing the report must not create the database as a side effect, or the next start would
    // find a file and skip the copy of the packaged one.
    EXPECT_FALSE(fs::exists(dbPath()));

    prepare();
    // Neither change is saved, yet both appear below: the report describes the records in memory,
    // not the rows on disk.
    PlayerInfo::getInstance()->setCoin(77);
    ConfigInfo::getInstance()->setMaxLevel(4);
    rapidjson::Document state;
    ASSERT_TRUE(JsonUtils::stringToJson(stage::RunReport::makeStateJson(10, "MapLayer"), state));
    const rapidjson::Value& player = state["player"];
    EXPECT_EQ(player["coin"].GetInt(), 77);
    EXPECT_EQ(player["life"].GetInt(), 4);
    EXPECT_EQ(player["x2score"].GetInt(), 1);
    EXPECT_EQ(player["world"].GetInt(), 1);
    const rapidjson::Value& config = state["config"];
    EXPECT_EQ(config["max_level"].GetInt(), 4);
    EXPECT_TRUE(config["on_music"].GetBool());
    EXPECT_TRUE(config["is_first"].GetBool());
    // The identity as stored, quotes and all; an empty one before a login.
    EXPECT_STREQ(config["fb_id"].GetString(), "");
    // A quote and a backslash would break the JSON text if they were inserted as they are. Parsing
    // it and comparing the strings shows that they were escaped.
    ConfigInfo::getInstance()->setFbId("10\"7");
    ConfigInfo::getInstance()->setFbEmail("a\\b@example.org");
    rapidjson::Document again;
    ASSERT_TRUE(JsonUtils::stringToJson(stage::RunReport::makeStateJson(11, "MapLayer"), again));
    EXPECT_STREQ(again["config"]["fb_id"].GetString(), "10\"7");
    EXPECT_STREQ(again["config"]["fb_email"].GetString(), "a\\b@example.org");
}

TEST_F(DataTest, FriendPagesBecomeTickedFriends)
{
    rapidjson::Document page;
    ASSERT_TRUE(JsonUtils::stringToJson(R"({"data": [
        {"id": "1001", "name": "Ann", "picture": {"data": {"url": "https://p.example/1001.jpg"}}},
        {"id": "10.02", "name": "Bob"},
        {"name": "no id"}],
        "paging": {"cursors": {"after": "QVFI"}, "next": "https://graph.example/next"}})",
                                        page));
    // Goes through the page in order and builds a friend from each entry that has an id.
    Vector<InvitedFriend*> friends = JsonUtils::getInviteFriendResult(page);
    // Two of three: the entry without an id is skipped. The one without a picture is kept and gets
    // an empty avatar.
    ASSERT_EQ(friends.size(), 2u);
    EXPECT_EQ(friends.at(0)->getFbId(), "1001");
    EXPECT_EQ(friends.at(0)->getUid(), "1001");
    EXPECT_EQ(friends.at(0)->getFbAvatar(), "https://p.example/1001.jpg");
    EXPECT_TRUE(friends.at(0)->getIsChecked());
    // The dot of the id becomes an underscore in the uid, while "1001" passes unchanged.
    EXPECT_EQ(friends.at(1)->getUid(), "10_02");
    EXPECT_EQ(friends.at(1)->getFbAvatar(), "");
    EXPECT_EQ(JsonUtils::getNextPageID(page), "QVFI");

    rapidjson::Document last;
    // This page still carries an "after" cursor but no "next" link, and it is the missing link
    // that ends the paging. Going by the cursor alone would ask for pages without end.
    ASSERT_TRUE(JsonUtils::stringToJson(R"({"data": [], "paging": {"cursors": {"after": "QVFI"}}})", last));
    EXPECT_EQ(JsonUtils::getNextPageID(last), "");
}

} // namespace
