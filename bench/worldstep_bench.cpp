// The whole world step on a dense level: one frame of the hero running
// (its move against the cells, the camera, every other object's step, the
// streaming window, the physics step and the contact pass) with 100 coins
// and a ground of more than 40 blocks in the window. The hero runs to and
// fro under the coins, so nothing is eaten and every frame does the same
// work; the median time per frame is the figure to watch.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "data/DatabaseManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/LevelScore.h"
#include "game/SimpleMap.h"
#include "objects/player/Player.h"

namespace {

namespace fs = std::filesystem;

constexpr int MAP_COLUMNS = 40;
constexpr int MAP_ROWS = 24;
// Coins fill these rows (from the bottom) over the first columns, above the
// head of a hero on the ground.
constexpr int COIN_FIRST_ROW = 4;
constexpr int COIN_ROWS = 5;
constexpr int COIN_COLUMNS = 20;
// Frames each way: the hero stays left of the screen's middle, so the
// camera holds and the window keeps its objects.
constexpr int FRAMES_EACH_WAY = 60;

const char* const TILESET = R"(<tileset firstgid="1" name="kinds" tilewidth="128" tileheight="128" tilecount="3" columns="3">
  <image source="kinds.png" width="384" height="128"/>
  <tile id="0"><properties><property name="ObjectType" value="Rock"/><property name="ImageIndex" value="w1_block.png"/></properties></tile>
  <tile id="1"><properties><property name="ObjectType" value="Coin"/></properties></tile>
  <tile id="2"><properties><property name="ObjectType" value="StartPoint"/></properties></tile>
 </tileset>
)";

void writeLayer(std::ofstream& out, const char* name, int (*at)(int column, int rowFromBottom))
{
    out << " <layer name=\"" << name << "\" width=\"" << MAP_COLUMNS << "\" height=\"" << MAP_ROWS
        << "\">\n  <data encoding=\"csv\">\n";
    for (int y = 0; y < MAP_ROWS; ++y) {
        for (int x = 0; x < MAP_COLUMNS; ++x)
            out << at(x, MAP_ROWS - 1 - y) << (x + 1 < MAP_COLUMNS || y + 1 < MAP_ROWS ? "," : "");
        out << '\n';
    }
    out << "  </data>\n </layer>\n";
}

std::string writeLevel(const fs::path& dir)
{
    const fs::path file = dir / "dense.tmx";
    std::ofstream out(file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" "
        << "renderorder=\"right-down\" width=\"" << MAP_COLUMNS << "\" height=\"" << MAP_ROWS
        << "\" tilewidth=\"128\" tileheight=\"128\" infinite=\"0\">\n " << TILESET;
    writeLayer(out, "Terrain", [](int, int row) { return row < 2 ? 1 : 0; });
    writeLayer(out, "Bonus", [](int column, int row) {
        return column < COIN_COLUMNS && row >= COIN_FIRST_ROW && row < COIN_FIRST_ROW + COIN_ROWS ? 2 : 0;
    });
    writeLayer(out, "Player", [](int column, int row) { return column == 1 && row == 2 ? 3 : 0; });
    out << "</map>\n";
    return file.string();
}

bool setUpOnce(std::string& level)
{
    static std::string path;
    static bool ready = false;
    static bool done = false;
    if (done) {
        level = path;
        return ready;
    }
    done = true;
    stage::Log::setMinLevel(stage::LogLevel::Error);
    stage::AudioEngine::setDeviceEnabled(false);
    const fs::path dir = fs::temp_directory_path() / ("pocko-worldstep-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    stage::FileUtils* files = stage::FileUtils::getInstance();
    files->setWritablePath(dir.string());
    const fs::path assets(POCKO_ASSETS);
    files->setSearchPaths({"", (assets / "sd").string(), assets.string()});
    stage::SpriteFrameCache* frames = stage::SpriteFrameCache::getInstance();
    if (!frames->addSpriteFramesWithFile("sprites.plist") || !frames->addSpriteFramesWithFile("World1.plist"))
        return false;
    DatabaseManager::setAssetCopier([](const char*, const char*) { return false; });
    DatabaseManager::getInstance()->prepareDatabase();
    stage::seedRandom(1);
    path = writeLevel(dir);
    level = path;
    ready = true;
    return true;
}

// Live objects in the window other than the hero, and how many are bonuses.
void countWindow(SimpleMap* map, int& live, int& bonuses)
{
    rapidjson::Document state;
    state.Parse(map->getLevelStateJson().c_str());
    live = 0;
    if (state.IsObject() && state.HasMember("live")) {
        for (auto& kind : state["live"].GetObject()) {
            if (std::string(kind.name.GetString()) != std::to_string(GAME_OBJECT_TYPE_2_PLAYER))
                live += kind.value.GetInt();
        }
    }
    bonuses = static_cast<int>(map->getBonuses().size());
}

void BM_WorldStepDenseLevel(benchmark::State& state)
{
    std::string level;
    if (!setUpOnce(level)) {
        state.SkipWithError("the content pack's sprite sheets are missing");
        return;
    }
    LevelScore::getInstance()->reset();
    SimpleMap* map = SimpleMap::createWithTileMap(level);
    if (!map) {
        state.SkipWithError("the generated level was refused");
        return;
    }
    map->retain();
    map->loadMap();
    LevelScore::getInstance()->setHeathPoint(LevelScore::MAX_HEATH_POINT);
    if (!map->getPlayer()) {
        state.SkipWithError("no hero");
        map->release();
        return;
    }
    int live = 0;
    int bonuses = 0;
    countWindow(map, live, bonuses);

    int frame = 0;
    MOVE_DIRECTION direction = MOVE_DIRECTION_RIGHT;
    for (auto _ : state) {
        if (++frame % FRAMES_EACH_WAY == 0)
            direction = direction == MOVE_DIRECTION_RIGHT ? MOVE_DIRECTION_LEFT : MOVE_DIRECTION_RIGHT;
        map->run(direction);
        stage::AutoreleasePool::getInstance()->clear();
    }
    int liveAfter = 0;
    int bonusesAfter = 0;
    countWindow(map, liveAfter, bonusesAfter);
    if (!map->getLevelEnded().empty() || bonusesAfter != bonuses)
        state.SkipWithError("the level changed while it was measured");
    state.counters["bonuses"] = bonuses;
    state.counters["terrain"] = live - bonuses;
    map->release();
    stage::AutoreleasePool::getInstance()->clear();
}
BENCHMARK(BM_WorldStepDenseLevel)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
