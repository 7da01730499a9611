// The level map: creating a map and loading it (grid, groups, hero, first
// window) from a large generated level, and one frame of streaming as the
// camera pans across a 200-column and a 2,000-column level of the same
// density; the two frame costs should stay close, since a frame touches
// only the cells at the window's edges. Objects are cheap stand-ins, so the
// figures are the map's own work.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "data/DatabaseManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/platform/FileUtils.h"
#include "game/GameObject.h"
#include "game/MapObjectFactory.h"
#include "game/SimpleMap.h"

namespace {

namespace fs = std::filesystem;

constexpr int LOAD_COLUMNS = 1000;
constexpr int MAP_ROWS = 30;
// Points the camera moves a frame: under one cell, as in play.
constexpr float PAN_STEP_PT = 7.f;
constexpr float VISIBLE_WIDTH_PT = 640.f;

const char* const TILESET = R"(<tileset firstgid="1" name="kinds" tilewidth="128" tileheight="128" tilecount="8" columns="8">
  <image source="kinds.png" width="1024" height="128"/>
  <tile id="0"><properties><property name="ObjectType" value="Rock"/><property name="ImageIndex" value="rock.png"/></properties></tile>
  <tile id="1"><properties><property name="ObjectType" value="Coin"/></properties></tile>
  <tile id="2"><properties><property name="ObjectType" value="Bug"/><property name="MoveDirection" value="Left"/></properties></tile>
  <tile id="3"><properties><property name="ObjectType" value="TreasureRock"/><property name="ImageIndex" value="q.png"/><property name="Treasure" value="Coin"/><property name="Amount" type="int" value="1"/><property name="RandomKey" type="int" value="1"/><property name="Seed" type="int" value="3"/></properties></tile>
  <tile id="4"><properties><property name="ObjectType" value="StartPoint"/></properties></tile>
  <tile id="5"><properties><property name="ObjectType" value="Complete"/></properties></tile>
  <tile id="6"><properties><property name="ObjectType" value="Gem"/></properties></tile>
  <tile id="7"><properties><property name="ObjectType" value="RockBg"/><property name="ImageIndex" value="bg.png"/></properties></tile>
 </tileset>
)";

// Laid out like a level, repeating every 40 columns: a ground row, floating
// platforms, question blocks, coin rows, a few enemies.
int terrainAt(int x, int y)
{
    if (y == MAP_ROWS - 1 || y == MAP_ROWS - 2) return 1;
    if (y == MAP_ROWS - 7 && x % 40 >= 10 && x % 40 < 18) return 1;
    if (y == MAP_ROWS - 11 && x % 40 >= 24 && x % 40 < 32) return x % 40 == 27 ? 4 : 1;
    return 0;
}

int bonusAt(int x, int y)
{
    if (y == MAP_ROWS - 8 && x % 40 >= 11 && x % 40 < 17) return 2;
    if (y == MAP_ROWS - 3 && x % 40 >= 33 && x % 40 < 37) return x % 2 ? 7 : 2;
    return 0;
}

int enemyAt(int x, int y)
{
    return y == MAP_ROWS - 3 && x % 40 == 20 ? 3 : 0;
}

void writeLayer(std::ofstream& out, const char* name, int columns, int (*at)(int, int), int start, int complete)
{
    out << " <layer name=\"" << name << "\" width=\"" << columns << "\" height=\"" << MAP_ROWS
        << "\">\n  <data encoding=\"csv\">\n";
    for (int y = 0; y < MAP_ROWS; ++y) {
        for (int x = 0; x < columns; ++x) {
            int gid = at ? at(x, y) : 0;
            if (!at && y == MAP_ROWS - 3 && x == start) gid = 5;
            if (!at && y == MAP_ROWS - 3 && x == complete) gid = 6;
            out << gid << (x + 1 < columns || y + 1 < MAP_ROWS ? "," : "");
        }
        out << '\n';
    }
    out << "  </data>\n </layer>\n";
}

std::string writeLevel(int columns)
{
    const fs::path dir = fs::temp_directory_path() / ("pocko-level-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / ("level" + std::to_string(columns) + ".tmx");
    if (fs::exists(file)) return file.string();
    std::ofstream out(file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" "
        << "renderorder=\"right-down\" width=\"" << columns << "\" height=\"" << MAP_ROWS
        << "\" tilewidth=\"128\" tileheight=\"128\" infinite=\"0\">\n " << TILESET;
    writeLayer(out, "Terrain", columns, terrainAt, 0, 0);
    writeLayer(out, "Bonus", columns, bonusAt, 0, 0);
    writeLayer(out, "Enemy", columns, enemyAt, 0, 0);
    writeLayer(out, "Player", columns, nullptr, 3, columns - 3);
    out << "</map>\n";
    return file.string();
}

class StandIn : public GameObject {
public:
    static StandIn* create(const TILE_MAP_DATA& record)
    {
        auto* object = new StandIn();
        object->init();
        object->setContentSize(stage::Size(32.f, 32.f));
        object->setPosition(record.position);
        object->setObjectType(record.type);
        object->_type = record.type;
        object->autorelease();
        return object;
    }
    void serializedInstanceData(TILE_MAP_DATA& record) override { record.type = _type; }

private:
    GAME_OBJECT_TYPE_2 _type = GAME_OBJECT_TYPE_2_NONE;
};

void setUpOnce()
{
    static bool done = false;
    if (done) return;
    done = true;
    stage::Log::setMinLevel(stage::LogLevel::Error);
    const fs::path data = fs::temp_directory_path() / ("pocko-level-bench-data-" + std::to_string(::getpid()));
    fs::create_directories(data);
    stage::FileUtils::getInstance()->setWritablePath(data.string());
    DatabaseManager::setAssetCopier([](const char*, const char*) { return false; });
    DatabaseManager::getInstance()->prepareDatabase();
    MapObjectFactory::setBuilderOverride([](TILE_MAP_DATA& record) { return StandIn::create(record); });
    stage::seedRandom(1);
}

void BM_CreateAndLoadMap(benchmark::State& state)
{
    setUpOnce();
    const std::string path = writeLevel(LOAD_COLUMNS);
    for (auto _ : state) {
        SimpleMap* map = SimpleMap::createWithTileMap(path);
        if (!map) {
            state.SkipWithError("the generated level was refused");
            break;
        }
        map->loadMap();
        benchmark::DoNotOptimize(map->getChildrenCount());
        state.PauseTiming();
        stage::AutoreleasePool::getInstance()->clear();
        state.ResumeTiming();
    }
    state.counters["cells"] = LOAD_COLUMNS * MAP_ROWS;
}
BENCHMARK(BM_CreateAndLoadMap)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_StreamingFrame(benchmark::State& state)
{
    setUpOnce();
    const int columns = static_cast<int>(state.range(0));
    SimpleMap* map = SimpleMap::createWithTileMap(writeLevel(columns));
    if (!map) {
        state.SkipWithError("the generated level was refused");
        return;
    }
    map->retain();
    map->prepareVisibleAreaFirstTime();
    // The camera pans across the whole map and back, as far as the shorter
    // map allows, so both maps stream the same kind of cells.
    const float span = 200.f * 32.f - VISIBLE_WIDTH_PT;
    float x = 0.f;
    float step = -PAN_STEP_PT;
    for (auto _ : state) {
        x += step;
        if (x < -span || x > 0.f) {
            step = -step;
            x += 2.f * step;
        }
        map->setPosition(stage::Vec2(x, 0.f));
        map->updateVisibleTerrainArea();
        map->removeGameObjectFromVisibleAreav2();
        // Objects saved this frame go when the frame's pool drains.
        stage::AutoreleasePool::getInstance()->clear();
    }
    map->release();
    stage::AutoreleasePool::getInstance()->clear();
}
BENCHMARK(BM_StreamingFrame)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
