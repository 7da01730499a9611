// The database work of one completed level: the level's record, the next
// level unlocked, the settings, the player record and four wallet items, each
// statement on a connection of its own, and the same as one transaction on
// the kept connection (as the level flow stores it). The goal is under 5 ms
// a completion.
// Also the parts that cost: a connection opened and closed with nothing done,
// one read with and without its own connection, and one committed write.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "data/ConfigInfo.h"
#include "data/DatabaseManager.h"
#include "data/LevelInfo.h"
#include "data/PlayerInfo.h"
#include "data/ShopItem.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/platform/FileUtils.h"

namespace {

namespace fs = std::filesystem;

constexpr int LEVEL_COUNT = 50;

// A fresh game database in a directory of its own, removed afterwards.
class BenchDatabase {
public:
    BenchDatabase()
    {
        _dir = fs::temp_directory_path() / ("pocko-db-bench-" + std::to_string(::getpid()));
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        stage::Log::setMinLevel(stage::LogLevel::Warn);
        stage::FileUtils::getInstance()->setWritablePath(_dir.string());
        DatabaseManager::setAssetCopier([](const char*, const char*) { return false; });
        DatabaseManager::getInstance()->prepareDatabase();
        for (int id = 1; id <= LEVEL_COUNT; ++id) LevelInfo::create(id);
        ConfigInfo::getInstance();
        stage::AutoreleasePool::getInstance()->clear();
    }
    ~BenchDatabase()
    {
        ConfigInfo::destroyInstance();
        PlayerInfo::destroyInstance();
        DatabaseManager::destroyInstance();
        DatabaseManager::setAssetCopier(nullptr);
        stage::AutoreleasePool::getInstance()->clear();
        std::error_code ignored;
        fs::remove_all(_dir, ignored);
    }

private:
    fs::path _dir;
};

void completeLevel(int levelId, int score)
{
    LevelInfo* level = LevelInfo::create(levelId);
    level->setLastestScore(score);
    if (score > level->getMaxScore()) level->setMaxScore(score);
    level->setStar(3);
    level->createOrUpdateLevelInfo();

    LevelInfo* next = LevelInfo::create(levelId % LEVEL_COUNT + 1);
    next->setUnlocked(true);
    next->createOrUpdateLevelInfo();

    ConfigInfo* config = ConfigInfo::getInstance();
    config->setMaxLevel(levelId);
    config->updateConfigInfo();

    PlayerInfo* player = PlayerInfo::getInstance();
    player->setCoin(player->getCoin() + 25);
    player->setGem(player->getGem() + 1);
    player->setIceCream(player->getIceCream() + 3);
    player->setLevel(levelId);
    player->updatePlayerInfo();

    const std::pair<const char*, int> wallet[] = {{SHOP_ITEM_MOX_LIFE, player->getLife()},
                                                  {SHOP_ITEM_MOX_ICE_CREAM, player->getIceCream()},
                                                  {SHOP_ITEM_MOX_COIN, player->getCoin()},
                                                  {SHOP_ITEM_MOX_GEM, player->getGem()}};
    for (const auto& [tag, quantity] : wallet) {
        ShopItem* item = ShopItem::create(tag);
        item->setQuantity(quantity);
        item->createOrUpdateShopItem();
    }
    stage::AutoreleasePool::getInstance()->clear();
}

void BM_LevelCompletion(benchmark::State& state)
{
    BenchDatabase database;
    int levelId = 1;
    for (auto _ : state) {
        completeLevel(levelId, 1000 + levelId);
        levelId = levelId % LEVEL_COUNT + 1;
    }
}
BENCHMARK(BM_LevelCompletion)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same work as the level flow stores it: one transaction on the kept
// connection, one commit.
void BM_LevelCompletionOneTransaction(benchmark::State& state)
{
    BenchDatabase database;
    int levelId = 1;
    for (auto _ : state) {
        DatabaseTransaction transaction;
        completeLevel(levelId, 1000 + levelId);
        if (!transaction.commit()) state.SkipWithError("the completion was not stored");
        levelId = levelId % LEVEL_COUNT + 1;
    }
}
BENCHMARK(BM_LevelCompletionOneTransaction)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_OpenAndCloseConnection(benchmark::State& state)
{
    BenchDatabase database;
    const std::string path = getDatabaseName();
    for (auto _ : state) {
        SQLite::Database db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        benchmark::DoNotOptimize(db.getHandle());
    }
}
BENCHMARK(BM_OpenAndCloseConnection)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ReadOneLevel(benchmark::State& state)
{
    BenchDatabase database;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LevelInfo::create(7));
        stage::AutoreleasePool::getInstance()->clear();
    }
}
BENCHMARK(BM_ReadOneLevel)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same read on a connection kept open: what the per-statement connection
// (open, schema read, close) adds to every statement.
void BM_ReadOneLevelKeptConnection(benchmark::State& state)
{
    BenchDatabase database;
    SQLite::Database db(getDatabaseName(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    for (auto _ : state) {
        SQLite::Statement statement(db, "SELECT * FROM levels WHERE id=?");
        statement.bind(1, 7);
        benchmark::DoNotOptimize(statement.executeStep());
        benchmark::DoNotOptimize(statement.getColumn(1).getInt());
    }
}
BENCHMARK(BM_ReadOneLevelKeptConnection)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_OneCommittedWrite(benchmark::State& state)
{
    BenchDatabase database;
    PlayerInfo* player = PlayerInfo::getInstance();
    for (auto _ : state) {
        player->setCoin(player->getCoin() + 1);
        benchmark::DoNotOptimize(player->updatePlayerInfo());
    }
}
BENCHMARK(BM_OneCommittedWrite)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
