// The whole world step on generated levels: one frame of the hero running
// (its move against the cells, the camera, every other object's step, the
// streaming window, the physics step and the contact pass). The hero runs
// to and fro, so every frame does comparable work; the median time per
// frame is the figure to watch.
//
// Dense level: 100 coins and a ground of more than 40 blocks in the window;
// the hero runs under the coins, so nothing is eaten.
//
// Enemy level: one screen (20 x 20 cells) holding the hero on its ground of
// 40 blocks, 30 enemies of every regular kind and their projectiles. The
// enemies live on three shelves boxed between walls: walkers (bugs,
// turtles, porcupines) patrol and turn at the walls and at each other, fish
// swim above them, flowers stand among them, monkeys climb between a shelf
// and the one above, butterflies patrol over the top. The hero runs on the
// ground below the lowest shelf and never touches one. Porcupines and
// monkeys within reach of the hero's column shoot, so quills and bananas
// fly in most frames until the walls and shelves stop them. One frame is
// the world step plus the engine's action tick (the porcupine's quill and
// the monkey's throw are timed actions, as in the game); skeletons are not
// animated (skeleton_bench measures that) and nothing is drawn.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data/DatabaseManager.h"
#include "engine/actions/ActionManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/GameObject.h"
#include "game/LevelScore.h"
#include "game/SimpleMap.h"
#include "objects/player/Player.h"

namespace {

namespace fs = std::filesystem;

// Frames each way: the hero stays left of the screen's middle, so the
// camera holds and the window keeps its objects.
constexpr int FRAMES_EACH_WAY = 60;

// ---------------------------------------------------------------- the generated levels

// The tiles both levels draw with, by id (0 is no tile): kind and direction.
struct Tile {
    char glyph;
    const char* objectType;
    const char* moveDirection;
};
const Tile TILES[] = {
    {'#', "Rock", nullptr},
    {'o', "Coin", nullptr},
    {'S', "StartPoint", nullptr},
    {'b', "Bug", "Left"},
    {'B', "Bug", "Right"},
    {'t', "SpineTurtle", "Left"},
    {'T', "SpineTurtle", "Right"},
    {'p', "SpinePorcupine", "Left"},
    {'P', "SpinePorcupine", "Right"},
    {'f', "PoisonButterfly", "Left"},
    {'m', "RedFaceMonkey", "Left"},
    {'w', "CanivorousFlower", nullptr},
    {'h', "TeethFish", "Left"},
    {'H', "TeethFish", "Right"},
};
constexpr int TILE_COUNT = static_cast<int>(sizeof TILES / sizeof TILES[0]);

int tileOf(char glyph)
{
    for (int i = 0; i < TILE_COUNT; ++i) {
        if (TILES[i].glyph == glyph) return i + 1;
    }
    return 0;
}

void writeTileset(std::ofstream& out)
{
    out << " <tileset firstgid=\"1\" name=\"kinds\" tilewidth=\"128\" tileheight=\"128\" tilecount=\"" << TILE_COUNT
        << "\" columns=\"" << TILE_COUNT << "\">\n  <image source=\"kinds.png\" width=\"" << 128 * TILE_COUNT
        << "\" height=\"128\"/>\n";
    for (int i = 0; i < TILE_COUNT; ++i) {
        out << "  <tile id=\"" << i << "\"><properties><property name=\"ObjectType\" value=\"" << TILES[i].objectType
            << "\"/>";
        if (TILES[i].glyph == '#') out << "<property name=\"ImageIndex\" value=\"w1_block.png\"/>";
        if (TILES[i].moveDirection)
            out << "<property name=\"MoveDirection\" value=\"" << TILES[i].moveDirection << "\"/>";
        out << "</properties></tile>\n";
    }
    out << " </tileset>\n";
}

// The glyph of a cell of a layer, by column and row from the bottom ('.'
// for none).
using Glyphs = std::function<char(int column, int rowFromBottom)>;

struct Layer {
    const char* name;
    Glyphs at;
};

std::string writeLevel(const fs::path& file, int columns, int rows, const std::vector<Layer>& layers)
{
    std::ofstream out(file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" "
        << "renderorder=\"right-down\" width=\"" << columns << "\" height=\"" << rows
        << "\" tilewidth=\"128\" tileheight=\"128\" infinite=\"0\">\n";
    writeTileset(out);
    for (const Layer& layer : layers) {
        out << " <layer name=\"" << layer.name << "\" width=\"" << columns << "\" height=\"" << rows
            << "\">\n  <data encoding=\"csv\">\n";
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < columns; ++x)
                out << tileOf(layer.at(x, rows - 1 - y)) << (x + 1 < columns || y + 1 < rows ? "," : "");
            out << '\n';
        }
        out << "  </data>\n </layer>\n";
    }
    out << "</map>\n";
    return file.string();
}

// Dense level: coins fill these rows (from the bottom) over the first
// columns, above the head of a hero on the ground.
constexpr int DENSE_COLUMNS = 40;
constexpr int DENSE_ROWS = 24;
constexpr int COIN_FIRST_ROW = 4;
constexpr int COIN_ROWS = 5;
constexpr int COIN_COLUMNS = 20;

std::string writeDenseLevel(const fs::path& dir)
{
    return writeLevel(dir / "dense.tmx", DENSE_COLUMNS, DENSE_ROWS,
                      {{"Terrain", [](int, int row) { return row < 2 ? '#' : '.'; }},
                       {"Bonus",
                        [](int column, int row) {
                            const bool coin = column < COIN_COLUMNS && row >= COIN_FIRST_ROW &&
                                              row < COIN_FIRST_ROW + COIN_ROWS;
                            return coin ? 'o' : '.';
                        }},
                       {"Player", [](int column, int row) { return column == 1 && row == 2 ? 'S' : '.'; }}});
}

// Enemy level, top row first: one screen of 20 x 20 cells.
const char* const ENEMY_LEVEL[] = {
    "#..................#",
    "#.f...f...f...f...f#",
    "####################",
    "#..................#",
    "#..m..m..m..m..m...#",
    "#..................#",
    "####################",
    "#..................#",
    "#...h........H.....#",
    "#.b.T.p..w.P.t.B.p.#",
    "####################",
    "#..................#",
    "#.....h.......H....#",
    "#.p.B..t.b.w.P.T.b.#",
    "####################",
    "#..................#",
    "#..................#",
    "#S.................#",
    "####################",
    "####################",
};
constexpr int ENEMY_COLUMNS = 20;
constexpr int ENEMY_ROWS = static_cast<int>(sizeof ENEMY_LEVEL / sizeof ENEMY_LEVEL[0]);
constexpr int ENEMY_COUNT = 30;

std::string writeEnemyLevel(const fs::path& dir)
{
    // The picture's glyphs that belong to a layer, the others left out.
    auto only = [](bool (*keep)(char)) {
        return [keep](int column, int row) {
            const char c = ENEMY_LEVEL[ENEMY_ROWS - 1 - row][column];
            return keep(c) ? c : '.';
        };
    };
    return writeLevel(dir / "enemies.tmx", ENEMY_COLUMNS, ENEMY_ROWS,
                      {{"Terrain", only([](char c) { return c == '#'; })},
                       {"Enemy", only([](char c) { return c != '#' && c != 'S' && c != '.'; })},
                       {"Player", only([](char c) { return c == 'S'; })}});
}

struct Levels {
    bool ready = false;
    std::string dense;
    std::string enemies;
};

const Levels& setUpOnce()
{
    static Levels levels;
    static bool done = false;
    if (done) return levels;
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
        return levels;
    DatabaseManager::setAssetCopier([](const char*, const char*) { return false; });
    DatabaseManager::getInstance()->prepareDatabase();
    stage::seedRandom(1);
    levels.dense = writeDenseLevel(dir);
    levels.enemies = writeEnemyLevel(dir);
    levels.ready = true;
    return levels;
}

// ---------------------------------------------------------------- what both benchmarks share

// The level loaded and held with a hero at full health, or null (and the
// benchmark skipped).
SimpleMap* openLevel(benchmark::State& state, std::string Levels::*which)
{
    const Levels& levels = setUpOnce();
    if (!levels.ready) {
        state.SkipWithError("the content pack's sprite sheets are missing");
        return nullptr;
    }
    LevelScore::getInstance()->reset();
    SimpleMap* map = SimpleMap::createWithTileMap(levels.*which);
    if (!map) {
        state.SkipWithError("the generated level was refused");
        return nullptr;
    }
    map->retain();
    map->loadMap();
    LevelScore::getInstance()->setHeathPoint(LevelScore::MAX_HEATH_POINT);
    if (!map->getPlayer()) {
        state.SkipWithError("no hero");
        map->release();
        return nullptr;
    }
    return map;
}

void closeLevel(SimpleMap* map)
{
    map->removeFromParentAndCleanup(true);
    map->release();
    stage::AutoreleasePool::getInstance()->clear();
}

// The hero's run, turning every FRAMES_EACH_WAY frames.
class ToAndFro {
public:
    void step(SimpleMap* map)
    {
        if (++_frame % FRAMES_EACH_WAY == 0)
            _direction = _direction == MOVE_DIRECTION_RIGHT ? MOVE_DIRECTION_LEFT : MOVE_DIRECTION_RIGHT;
        map->run(_direction);
    }

private:
    int _frame = 0;
    MOVE_DIRECTION _direction = MOVE_DIRECTION_RIGHT;
};

// Live objects in the window other than the hero.
int liveInWindow(SimpleMap* map)
{
    rapidjson::Document state;
    state.Parse(map->getLevelStateJson().c_str());
    int live = 0;
    if (state.IsObject() && state.HasMember("live")) {
        for (auto& kind : state["live"].GetObject()) {
            if (std::string(kind.name.GetString()) != std::to_string(GAME_OBJECT_TYPE_2_PLAYER))
                live += kind.value.GetInt();
        }
    }
    return live;
}

// ---------------------------------------------------------------- dense level

void BM_WorldStepDenseLevel(benchmark::State& state)
{
    SimpleMap* map = openLevel(state, &Levels::dense);
    if (!map) return;
    const int live = liveInWindow(map);
    const int bonuses = static_cast<int>(map->getBonuses().size());

    ToAndFro hero;
    for (auto _ : state) {
        hero.step(map);
        stage::AutoreleasePool::getInstance()->clear();
    }
    if (!map->getLevelEnded().empty() || static_cast<int>(map->getBonuses().size()) != bonuses)
        state.SkipWithError("the level changed while it was measured");
    state.counters["bonuses"] = bonuses;
    state.counters["terrain"] = live - bonuses;
    closeLevel(map);
}
BENCHMARK(BM_WorldStepDenseLevel)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// ---------------------------------------------------------------- enemy level

// Enemies on the map, alive and in the window.
int liveEnemies(SimpleMap* map)
{
    int live = 0;
    for (GameObject* enemy : map->getEnemies()) {
        if (!enemy->getIsDeath() && enemy->getParent() == map) ++live;
    }
    return live;
}

void BM_WorldStepEnemies(benchmark::State& state)
{
    SimpleMap* map = openLevel(state, &Levels::enemies);
    if (!map) return;
    // Timed actions only run on a map in the running scene.
    stage::Director* director = stage::Director::getInstance();
    if (!director->getRunningScene()) {
        director->runWithScene(stage::Scene::create());
        director->mainLoop();
    }
    director->getRunningScene()->addChild(map);
    const int enemies = liveEnemies(map);
    if (enemies != ENEMY_COUNT) {
        state.SkipWithError(("the window holds " + std::to_string(enemies) + " live enemies, not " +
                             std::to_string(ENEMY_COUNT))
                                .c_str());
        closeLevel(map);
        return;
    }
    const int live = liveInWindow(map);
    stage::ActionManager* actions = director->getActionManager();
    ToAndFro hero;
    std::size_t projectileFrames = 0;
    for (auto _ : state) {
        hero.step(map);
        actions->update(SimpleMap::WORLD_STEP_SECONDS);
        projectileFrames += map->getProjectiles().size();
        stage::AutoreleasePool::getInstance()->clear();
    }
    if (!map->getLevelEnded().empty() || liveEnemies(map) != ENEMY_COUNT ||
        LevelScore::getInstance()->getHeathPoint() != LevelScore::MAX_HEATH_POINT)
        state.SkipWithError("an enemy died or the hero was hurt while it was measured");
    state.counters["enemies"] = enemies;
    state.counters["terrain"] = live - enemies;
    state.counters["projectiles"] =
        state.iterations() ? static_cast<double>(projectileFrames) / static_cast<double>(state.iterations()) : 0.;
    closeLevel(map);
}
BENCHMARK(BM_WorldStepEnemies)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
