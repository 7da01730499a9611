/*
 * Turns a tile map into a scrolling level by keeping one grid of cells whose records describe
 * objects not yet built. init reads the map into that grid, and loadMap then adds the hero, places
 * the camera and builds the cells in view. As the window moves, records leave their cells to
 * become live child nodes, and saveInstance writes nodes that fall outside back as records. The
 * first build of a cell also takes a snapshot, which rewindFromColumn uses to restore the level.
 * Lists, cell slots and the hero are plain pointers to children, so forgetObject must run before
 * an object goes.
 */
#include "game/SimpleMap.h"

#include <box2d/box2d.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "data/PlayerInfo.h"
#include "engine/core/Log.h"
#include "engine/platform/RunReport.h"
#include "engine/platform/View.h"
#include "engine/scene/Director.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "game/GameObject.h"
#include "game/LevelScore.h"
#include "game/MapObjectFactory.h"
#include "game/WorldConfigInfo.h"
#include "objects/bonus/BaseBonus.h"
#include "objects/enemies/BaseEnemy.h"
#include "objects/enemies/LongXayDa.h"
#include "objects/player/Player.h"
#include "objects/terrain/BaseTerrain.h"
#include "objects/terrain/BaseWaterEnviroment.h"
#include "objects/terrain/Water.h"

using namespace stage;

namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// Kinds whose record makes a rewound cell solid again.
bool makesCellSolid(int type)
{
    // Used by rewindFromColumn. A kind that is not listed leaves the cell's solid flag as it is;
    // it does not clear it.
    switch (type) {
    case GAME_OBJECT_TYPE_2_ROCK:
    case GAME_OBJECT_TYPE_2_ROCK_WATER:
    case GAME_OBJECT_TYPE_2_WEAK_ROCK:
    case GAME_OBJECT_TYPE_2_TREASURE_ROCK:
    case GAME_OBJECT_TYPE_2_DEPTH:
    case GAME_OBJECT_TYPE_2_INVISIBLE:
    case GAME_OBJECT_TYPE_2_ROCK_TO_JUMP:
    case GAME_OBJECT_TYPE_2_LOCK_ROCK:
        return true;
    default:
        return false;
    }
}

// Drops every occurrence and keeps the order of the rest. An object that is not listed changes
// nothing, and the object itself is neither released nor removed from the map.
void eraseFrom(std::vector<GameObject*>& list, GameObject* object)
{
    list.erase(std::remove(list.begin(), list.end(), object), list.end());
}

int floorToCell(float value)
{
    // Floor, not a plain cast: a cast rounds towards zero, so half a cell left of the map would
    // land in column 0. Here it gives -1, which saveInstance relies on to tell that an object lies
    // outside.
    return static_cast<int>(std::floor(value / CELL_SIZE));
}

void writeCounts(JsonWriter& out, const std::map<int, int>& counts)
{
    // JSON keys have to be strings, so each kind number is written as text. The std::map gives the
    // kinds in ascending order, which keeps the output stable between calls.
    out.StartObject();
    for (const auto& [type, count] : counts) {
        const std::string key = std::to_string(type);
        out.Key(key.c_str());
        out.Int(count);
    }
    out.EndObject();
}

void writePoint(JsonWriter& out, const Vec2& p)
{
    out.StartArray();
    out.Double(p.x);
    out.Double(p.y);
    out.EndArray();
}

} // namespace

SimpleMap::SimpleMap() = default;

SimpleMap::~SimpleMap()
{
    // Bodies live in the world; nodes that outlive the map must not reach
    // a world that is gone.
    if (_world) clearAllBodies();
}

// The empty path makes getTileMapName choose the file from the current level.
SimpleMap* SimpleMap::create()
{
    return createWithTileMap("");
}

// The path has to be stored before init, because init loads the map and asks getTileMapName for
// it. A failed init deletes the object here and returns null. On success the result is
// autoreleased, so the caller must retain it or add it to a parent to keep it.
SimpleMap* SimpleMap::createWithTileMap(const std::string& tileMapPath)
{
    auto* map = new SimpleMap();
    map->_tileMapFile = tileMapPath;
    if (!map->init()) {
        delete map;
        return nullptr;
    }
    map->autorelease();
    return map;
}

// Tries to read a map without building a level. The reason is written only when the result is
// false.
bool SimpleMap::checkTileMapFile(const std::string& path, std::string& reason)
{
    // The reader reports its refusal through the log; it is caught here so
    // the caller can say it in one line of its own.
    std::string lastProblem;
    Log::Sink previous = Log::getSink();
    // The sink holds a reference to lastProblem, so it must be taken out again before this
    // function returns. Each warning or error overwrites the one before, which leaves the last one
    // as the reason. Lines logged meanwhile do not reach the previous sink.
    Log::setSink([&lastProblem](LogLevel level, const std::string&, const std::string& line) {
        if (level >= LogLevel::Warn) lastProblem = line;
    });
    TMXTiledMap* map = TMXTiledMap::create(path);
    // Restored before the result is looked at, so both the failing and the succeeding path leave
    // the log as they found it.
    Log::setSink(std::move(previous));
    if (!map) {
        reason = lastProblem.empty() ? "the tile map '" + path + "' cannot be read" : lastProblem;
        return false;
    }
    const Size size = map->getMapSize();
    if (size.width < 1.f || size.height < 1.f) {
        reason = "the tile map '" + path + "' has no cells";
        return false;
    }
    return true;
}

// Sets up the physics world, the camera limits and the window, then reads the tile map. No game
// object is built yet; that waits for loadMap. A map that cannot be read makes init fail.
bool SimpleMap::init()
{
    if (!Layer::init()) return false;
    // Without gravity Box2D pulls nothing down, and with sleeping off a body at rest stays in the
    // simulation.
    _world = std::make_unique<b2World>(b2Vec2(0.f, 0.f));
    _world->SetAllowSleeping(false);

    _visibleSize = Director::getInstance()->getVisibleSize();
    const float w = _visibleSize.width;
    const float h = _visibleSize.height;
    // The screen point where centerPlayerInMap tries to hold the hero: the middle across, and one
    // cell below the middle in height.
    _anchorX = w / 2.f;
    _anchorY = h / 2.f - CELL_SIZE;
    _topThreshold = h - 2.f * CELL_SIZE;
    _bottomThreshold = 2.f * CELL_SIZE;
    // These are defaults that reading the map may replace, as with the start position and the
    // finish rectangle. They must therefore be set before loadTileMap is called below.
    _playerStartPosition = Vec2::ZERO;
    _checkpoint = CELL_COORDINATE(0, 0);
    // The window starts one margin left of and below the screen and is larger by that same margin.
    // Its far edges therefore fall on the right and top edges of the screen: across, it runs from
    // -WINDOW_MARGIN_PT to w.
    _windowSize = Size(w + WINDOW_MARGIN_PT, h + WINDOW_MARGIN_PT);
    _windowOrigin = Vec2(-WINDOW_MARGIN_PT, -WINDOW_MARGIN_PT);
    _minColumn = _maxColumn = _maxRow = _minRow = 0;
    _finishRect = Rect::ZERO;
    if (!loadTileMap()) return false;
    _webTaps = 0;
    _shownTutorial = 0;
    return true;
}

// A path given at creation wins. Otherwise the name follows the current level at the time of the
// call, so level 12 gives sync_assets/Level12.tmx.
std::string SimpleMap::getTileMapName() const
{
    if (!_tileMapFile.empty()) return _tileMapFile;
    char name[64];
    std::snprintf(name, sizeof name, "sync_assets/Level%d.tmx", LevelScore::getInstance()->getCurrentLevel());
    return name;
}

// Fills the grid column by column, so a cell is addressed as _grid[column][row]. Treasure groups
// and water areas are handled after all cells exist. Nothing is changed when the file cannot be
// read.
bool SimpleMap::loadTileMap()
{
    const std::string name = getTileMapName();
    TMXTiledMap* map = TMXTiledMap::create(name);
    if (!map) {
        STAGE_LOG_ERROR("SimpleMap::loadTileMap: the level '%s' cannot be read", name.c_str());
        return false;
    }
    // The map object is data only and goes when this frame's pool drains.
    const Size size = map->getMapSize();
    const int width = static_cast<int>(size.width);
    const int height = static_cast<int>(size.height);
    // Other members keep pointers to cells (_enemyCells, _lockCells), so the grid must not be
    // resized or rebuilt while those lists are in use.
    _grid.clear();
    _grid.reserve(static_cast<std::size_t>(std::max(width, 0)));
    _columns = width;
    _rows = height;
    _lastRow = height - 1;
    _mapWidth = static_cast<float>(width) * CELL_SIZE;
    _mapHeight = static_cast<float>(height) * CELL_SIZE;
    _hasStartPosition = false;
    _hasCompletePosition = false;
    _tutorialPoints.clear();
    _randomGroups.clear();
    _waterAreas.clear();

    for (int x = 0; x < width; ++x) {
        Column column(static_cast<std::size_t>(height));
        // The tile map counts rows from the top, the grid from the bottom. With a height of 10, y
        // = 9 becomes row 0 and y = 0 becomes row 9, so rows grow in the same direction as the y
        // of a position.
        for (int y = height - 1; y >= 0; --y) {
            CELL& cell = column[static_cast<std::size_t>(height - 1 - y)];
            cell.row = (height - 1) - y;
            cell.column = x;
            readCell(map, cell, x, y);
        }
        _grid.push_back(std::move(column));
    }
    // A group can have rocks in any column, so the draw has to wait until the last cell is read.
    // It also finds its cells through getCell, which needs the finished grid.
    drawRandomGroups();
    readWaterAreas(map);
    STAGE_LOG_INFO("SimpleMap: '%s' read, %d x %d cells, %zu water areas", name.c_str(), _columns, _rows,
                   _waterAreas.size());
    return true;
}

// Reads one tile of one layer into a record. The result is false when the layer is missing, the
// tile is empty (gid 0), the tile has no properties, or the parser leaves the type at NONE. In the
// first three cases the record is not touched.
bool SimpleMap::readRecord(TMXTiledMap* map, const char* layerName, int x, int y, int presetIntValue,
                           void (*parser)(const ValueMap&, TILE_MAP_DATA&), TILE_MAP_DATA& record)
{
    TMXLayer* layer = map->getLayer(layerName);
    if (!layer) return false;
    const uint32_t gid = layer->getTileGIDAt(Vec2(static_cast<float>(x), static_cast<float>(y)));
    if (gid == 0) return false;
    const Value& properties = map->getPropertiesForGID(gid);
    if (!properties.isMap()) return false;
    record = TILE_MAP_DATA();
    // Set after the reset and before the parser runs, so it acts as a default: a value the parser
    // writes replaces it.
    record.intValue = presetIntValue;
    parser(properties.asValueMap(), record);
    return record.type != GAME_OBJECT_TYPE_2_NONE;
}

// Adds the tile of a terrain-like layer to the cell. With solid set it also marks the cell solid
// and stores its kind, and a later layer with a tile in the same cell overwrites that kind.
void SimpleMap::readTerrainLayer(TMXTiledMap* map, const char* layer, CELL& cell, int x, int y, bool solid,
                                 int presetIntValue, bool forceRockWater)
{
    TILE_MAP_DATA record;
    if (!readRecord(map, layer, x, y, presetIntValue, &BaseTerrain::parse, record)) return;
    record.position = getLocalPositionForCoordinate(cell.row, cell.column);
    record.row = cell.row;
    record.column = cell.column;
    // Comes before the change to ROCK_WATER below, so the cell remembers the kind the tile had
    // while its record carries the forced one.
    if (solid) {
        cell.solid = true;
        cell.terrainType = record.type;
    }
    if (forceRockWater) record.type = GAME_OBJECT_TYPE_2_ROCK_WATER;

    // Such a rock is held back from the cell until drawRandomGroups has decided whether it keeps
    // its treasure. The cell is already marked solid at this point.
    if (record.type == GAME_OBJECT_TYPE_2_TREASURE_ROCK && record.randomKey > 0 && record.seed > 0) {
        _randomGroups[record.randomKey].push_back(record);
        return;
    }
    if (record.type == GAME_OBJECT_TYPE_2_TUTORIAL) {
        TUTORIAL_POINT point;
        point.position = record.position;
        // The position is the centre of the cell, so half a cell less is its lower left corner.
        // The trigger is one cell wide and two high: a point at row 3, column 5 covers rows 3 and
        // 4 of column 5. The point is also kept as an ordinary record below.
        point.trigger = Rect(record.position.x - CELL_SIZE / 2.f, record.position.y - CELL_SIZE / 2.f, CELL_SIZE,
                             2.f * CELL_SIZE);
        point.index = record.intValue;
        _tutorialPoints.push_back(point);
    }
    cell.records.push_back(record);
}

// Reads the layers in a fixed order, and that is the order of the cell's records and so the order
// in which prepareGameObjectOnMap builds and adds the objects. Drawn treasure rocks are appended
// later and come last.
void SimpleMap::readCell(TMXTiledMap* map, CELL& cell, int x, int y)
{
    readTerrainLayer(map, "Terrain", cell, x, y, true, 0, false);
    readTerrainLayer(map, "Terrain_water", cell, x, y, true, 0, true);

    // For layers that only place objects: the cell's solid flag and kind stay as the terrain
    // layers left them. The water layers pass their depth as the preset, which tells the three
    // apart even though they share a parser.
    auto readPlain = [&](const char* layer, int preset, void (*parser)(const ValueMap&, TILE_MAP_DATA&)) {
        TILE_MAP_DATA record;
        if (!readRecord(map, layer, x, y, preset, parser, record)) return;
        record.position = getLocalPositionForCoordinate(cell.row, cell.column);
        record.row = cell.row;
        record.column = cell.column;
        cell.records.push_back(record);
    };
    readPlain("Bonus", 0, &BaseBonus::parse);
    readPlain("Enemy", 0, &BaseEnemy::parse);
    readPlain("WaterFar", WATER_FAR_DEPTH, &BaseWaterEnviroment::parse);
    readPlain("WaterMiddle", WATER_MIDDLE_DEPTH, &BaseWaterEnviroment::parse);
    readPlain("WaterNear", WATER_NEAR_DEPTH, &BaseWaterEnviroment::parse);

    // Marks where the records of the Player layer begin, so that only these are searched for the
    // start and the finish.
    const std::size_t before = cell.records.size();
    readTerrainLayer(map, "Player", cell, x, y, true, 0, false);
    for (std::size_t i = before; i < cell.records.size(); ++i) {
        const TILE_MAP_DATA& record = cell.records[i];
        // The first start point found wins, and so does the first finish. Columns are read from
        // the left and rows from the bottom, so that is the leftmost one, and the lowest within
        // its column.
        if (!_hasStartPosition && record.type == GAME_OBJECT_TYPE_2_START_POINT) {
            _hasStartPosition = true;
            _playerStartPosition = record.position;
        }
        if (!_hasCompletePosition && record.type == GAME_OBJECT_TYPE_2_COMPLETE) {
            _hasCompletePosition = true;
            _levelCompletePosition = record.position;
            _finishRect = Rect(record.position.x - CELL_SIZE / 2.f, record.position.y - CELL_SIZE / 2.f, CELL_SIZE,
                               CELL_SIZE);
        }
    }

    // The background layer is read only on wide frames. It is passed as not solid, so it leaves
    // the cell's solid flag and kind alone, and the level has the same walls on narrow and wide
    // frames.
    View* view = Director::getInstance()->getView();
    if (view && view->getFrameSize().width > BACKGROUND_MIN_FRAME_WIDTH_PX)
        readTerrainLayer(map, "Terrain_bg", cell, x, y, false, BACKGROUND_DEPTH, false);
}

// Decides which treasure rocks of each group keep their treasure. Every rock is placed in its cell
// either way; one that loses the draw is only emptied.
void SimpleMap::drawRandomGroups()
{
    for (auto& [key, group] : _randomGroups) {
        const int count = static_cast<int>(group.size());
        // The seed of the group's first record is the number of treasures to keep, limited to the
        // size of the group. Five rocks with a seed of 2 start as flags 1, 1, 0, 0, 0, and the
        // shuffle spreads the two ones. A group is never empty here, since it is created by adding
        // its first record.
        const int keep = std::min(std::max(group.front().seed, 0), count);
        std::vector<int> flags(static_cast<std::size_t>(count), 0);
        std::fill(flags.begin(), flags.begin() + keep, 1);
        // Fisher-Yates with the process's 48-bit generator, which --seed seeds.
        for (int i = 1; i < count; ++i) {
            // The index runs from 0 to i inclusive, so a flag may stay where it is; leaving i out
            // would make some orders impossible. A group of n rocks takes n - 1 numbers from the
            // generator, so other code that draws from it beforehand changes the result.
            const int j = static_cast<int>(lrand48() % (i + 1));
            std::swap(flags[static_cast<std::size_t>(i)], flags[static_cast<std::size_t>(j)]);
        }
        for (int i = 0; i < count; ++i) {
            TILE_MAP_DATA& record = group[static_cast<std::size_t>(i)];
            if (flags[static_cast<std::size_t>(i)] == 0) {
                // With key and seed at -1 the record no longer counts as a member of a group.
                record.treasureType = TREASURE_NONE;
                record.randomKey = -1;
                record.seed = -1;
            }
            CELL* cell = getCell(record.row, record.column);
            if (cell) cell->records.push_back(record);
        }
    }
    _randomGroups.clear();
}

// Reads the water rectangles from the object group. A map without that group simply has no water
// areas. The surfaces themselves are created by updateWaterAreas when they come into view.
void SimpleMap::readWaterAreas(TMXTiledMap* map)
{
    TMXObjectGroup* group = map->getObjectGroup("Water");
    if (!group) return;
    float scale = Director::getInstance()->getContentScaleFactor();
    // Written as a negation so that NaN is caught as well as zero and negative values.
    if (!(scale > 0.f)) scale = 1.f;
    // Dividing by this equals multiplying by the scale and dividing by WATER_PIXELS_PER_POINT. A
    // content scale of 2 therefore makes every rectangle twice as large as a scale of 1.
    const float divisor = WATER_PIXELS_PER_POINT / scale;
    for (const Value& object : group->getObjects()) {
        const ValueMap& values = object.asValueMap();
        auto x = values.find("x");
        auto y = values.find("y");
        auto width = values.find("width");
        auto height = values.find("height");
        if (x == values.end() || y == values.end() || width == values.end() || height == values.end()) {
            STAGE_LOG_WARN("SimpleMap: a water object of '%s' lacks x, y, width or height; skipped",
                           getTileMapName().c_str());
            continue;
        }
        WATER_AREA area;
        area.rectangle = Rect(x->second.asFloat() / divisor, y->second.asFloat() / divisor,
                              width->second.asFloat() / divisor, height->second.asFloat() / divisor);
        _waterAreas.push_back(area);
    }
}

// ---------------------------------------------------------------- the hero

void SimpleMap::createHero()
{
    // The map keeps only a plain pointer; the hero lives as a child node. The pointer stays null
    // when creation fails, which is why the code that uses it tests it first.
    Player* hero = Player::create();
    _player = hero;
    if (!hero) {
        STAGE_LOG_WARN("SimpleMap: no hero could be built; the level runs without one");
        return;
    }
    addChild(hero);
    hero->setSmoke();
    hero->createBody(_world.get());
    hero->setMap(this);
}

// Starts the level after init has read the map. The order matters: the limits below need the
// hero's size, centring needs the hero's position and the limits, and the first cells need the
// centred map.
void SimpleMap::loadMap()
{
    createHero();
    if (_player) {
        // Half a cell below the centre of the start cell is its bottom edge. The body is moved
        // separately, after the node has its new position.
        _player->setPosition(Vec2(_playerStartPosition.x, _playerStartPosition.y - CELL_SIZE / 2.f));
        _player->updateBodyPosition();
    }

    _levelScore = LevelScore::getInstance();
    _levelScore->setTotalTime(static_cast<float>(WorldConfigInfo::getInstance()->getTimeLimitForLevel(
        _levelScore->getCurrentWorld(), _levelScore->getCurrentLevel())));
    if (PlayerInfo* stored = PlayerInfo::getInstance()) {
        _levelScore->setLife(stored->getLife());
        _levelScore->setHeathPoint(stored->getHp());
        _levelScore->setNumberGem(stored->getGem());
        _levelScore->setNumberCoin(stored->getCoin());
        _levelScore->setNumberKem(stored->getIceCream());
    } else {
        STAGE_LOG_WARN("SimpleMap::loadMap: no player record; the wallet keeps its values");
    }

    _mapWidth = static_cast<float>(_columns) * CELL_SIZE;
    _mapHeight = static_cast<float>(_rows) * CELL_SIZE;
    const Size hero = _player ? _player->getContentSize() : Size::ZERO;
    // Without a hero the size is zero, so the half width is 0 and the top limit is the full height
    // of the map.
    _heroHalfWidth = hero.width / 2.f;
    _topLimit = _mapHeight - hero.height;
    // The furthest the map may be shifted to the left: a screen 480 wide and a map 3200 wide give
    // -2720. A map narrower than the screen gives a positive number, which centerPlayerInMap has
    // to cap at 0.
    _minMapX = _visibleSize.width - _mapWidth;
    _minMapY = _visibleSize.height - _mapHeight;
    _rightMargin = _visibleSize.width - CELL_SIZE / 2.f;
    _topMargin = _visibleSize.height - CELL_SIZE / 2.f;

    // The window is converted to map coordinates through the map's position, so centring after the
    // first build would leave the wrong cells built.
    centerPlayerInMap();
    prepareVisibleAreaFirstTime();

    _cameraFollowing = false;
    _deltaMove = Vec2::ZERO;
    _fallenIntoPit = false;
    _pitDeath = false;
    _mapLoaded = true;
}

// Shifts the map so the hero appears at the anchor point, as far as the map edges allow. Without a
// hero it uses the place where one would have started.
void SimpleMap::centerPlayerInMap()
{
    const Vec2 hero = _player ? _player->getPosition()
                              : Vec2(_playerStartPosition.x, _playerStartPosition.y - CELL_SIZE / 2.f);
    const Vec2 mapPosition = getPosition();
    // The distance of the hero on the screen from the anchor. With the map at 0, an anchor of 240
    // and the hero at 1000 this is 760, so the map moves to -760 unless _minMapX stops it. A hero
    // at 100 gives -140, and the resulting +140 is cut to 0.
    const float e = hero.x + mapPosition.x - _anchorX;
    const float g = hero.y + mapPosition.y - _anchorY;
    // The cast drops the fraction, so a distance of less than one point on both axes moves
    // nothing.
    if (static_cast<int>(e) == 0 && static_cast<int>(g) == 0) return;
    // A map smaller than the screen stays at the origin.
    const float x = std::clamp(mapPosition.x - e, std::min(_minMapX, 0.f), 0.f);
    const float y = std::clamp(mapPosition.y - g, std::min(_minMapY, 0.f), 0.f);
    setPosition(Vec2(x, y));
}

// ---------------------------------------------------------------- cells

Vec2 SimpleMap::getLocalPositionForCoordinate(const CELL_COORDINATE& coordinate) const
{
    return getLocalPositionForCoordinate(coordinate.row, coordinate.column);
}

Vec2 SimpleMap::getLocalPositionForCoordinate(int row, int column) const
{
    return Vec2(static_cast<float>(column) * CELL_SIZE + CELL_SIZE / 2.f,
                static_cast<float>(row) * CELL_SIZE + CELL_SIZE / 2.f);
}

Vec2 SimpleMap::getWorldPositionForCoordinate(const CELL_COORDINATE& coordinate) const
{
    return convertToWorldSpace(getLocalPositionForCoordinate(coordinate));
}

Vec2 SimpleMap::getWorldPositionForCoordinate(int row, int column) const
{
    return convertToWorldSpace(getLocalPositionForCoordinate(row, column));
}

// The row comes from y and the column from x, so the arguments are in the opposite order to a
// point. The result is not limited to the grid and can be negative.
CELL_COORDINATE SimpleMap::getRelativeCoordinateForLocalPosition(const Vec2& position) const
{
    return CELL_COORDINATE(floorToCell(position.y), floorToCell(position.x));
}

CELL_COORDINATE SimpleMap::getRelativeCoordinateForWorldPosition(const Vec2& position) const
{
    return getRelativeCoordinateForLocalPosition(convertToNodeSpace(position));
}

bool SimpleMap::isInsideGrid(const CELL_COORDINATE& c) const
{
    return c.row >= 0 && c.row < _rows && c.column >= 0 && c.column < _columns;
}

// The inner max keeps the upper bound from falling below the lower one, which std::clamp does not
// allow. An empty grid gives (0, 0), a cell that does not exist, so callers check the grid size
// before they use the result.
CELL_COORDINATE SimpleMap::clampToGrid(const CELL_COORDINATE& c) const
{
    return CELL_COORDINATE(std::clamp(c.row, 0, std::max(_rows - 1, 0)),
                           std::clamp(c.column, 0, std::max(_columns - 1, 0)));
}

// Null for anything outside the grid. The pointer refers into the column's vector and is valid
// until the grid is loaded again or cleared.
CELL* SimpleMap::getCell(int row, int column)
{
    if (row < 0 || row >= _rows || column < 0 || column >= _columns) return nullptr;
    return &_grid[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
}

const CELL* SimpleMap::getCell(int row, int column) const
{
    // Casting const away is harmless because the other overload changes nothing; the result is
    // const again for the caller.
    return const_cast<SimpleMap*>(this)->getCell(row, column);
}

// The order is first column, last column, top row, bottom row, with the larger row first. All four
// are plain ints, so the compiler does not notice a swap.
void SimpleMap::getVisibleWindow(int& minColumn, int& maxColumn, int& maxRow, int& minRow) const
{
    minColumn = _minColumn;
    maxColumn = _maxColumn;
    maxRow = _maxRow;
    minRow = _minRow;
}

// ---------------------------------------------------------------- streaming

void SimpleMap::computeVisibleIndex(int& minColumn, int& maxColumn, int& maxRow, int& minRow) const
{
    // Only the corner is converted and the size is added as it is, which holds as long as the map
    // is not scaled. Both ends are inclusive: a window from 3.2 to 12.7 cells covers columns 3 to
    // 12.
    const Vec2 a = convertToNodeSpace(_windowOrigin);
    const Vec2 b = a + Vec2(_windowSize.width, _windowSize.height);
    const CELL_COORDINATE ca = getRelativeCoordinateForLocalPosition(a);
    const CELL_COORDINATE cb = getRelativeCoordinateForLocalPosition(b);
    // Kept inside the grid on both sides, so a map scrolled past an edge
    // never names a column or row that does not exist.
    const int lastColumn = std::max(_columns - 1, 0);
    const int lastRow = std::max(_rows - 1, 0);
    minColumn = std::clamp(ca.column, 0, lastColumn);
    maxColumn = std::clamp(cb.column, 0, lastColumn);
    maxRow = std::clamp(cb.row, 0, lastRow);
    minRow = std::clamp(ca.row, 0, lastRow);
}

// Builds every cell in the window, with no earlier window to compare against. It also stores the
// bounds from which updateVisibleTerrainArea works out its first difference.
void SimpleMap::prepareVisibleAreaFirstTime()
{
    computeVisibleIndex(_minColumn, _maxColumn, _maxRow, _minRow);
    // With an empty grid the bounds come out as 0 to 0 and name a cell that is not there.
    if (_columns == 0 || _rows == 0) return;
    for (int column = _minColumn; column <= _maxColumn; ++column) {
        for (int row = _minRow; row <= _maxRow; ++row) prepareGameObjectOnMap(getCell(row, column));
    }
    updateWaterAreas(convertToNodeSpace(_windowOrigin));
}

// Saves the terrain of the cells that left the window and builds those that entered it. Objects
// that can move are not handled by cell but by position, in removeGameObjectFromVisibleAreav2.
void SimpleMap::updateVisibleTerrainArea()
{
    if (_columns == 0 || _rows == 0) return;
    int minColumn = 0;
    int maxColumn = 0;
    int maxRow = 0;
    int minRow = 0;
    computeVisibleIndex(minColumn, maxColumn, maxRow, minRow);
    if (minColumn != _minColumn || maxColumn != _maxColumn || maxRow != _maxRow || minRow != _minRow) {
        auto inside = [](int column, int row, int c0, int c1, int r1, int r0) {
            return column >= c0 && column <= c1 && row >= r0 && row <= r1;
        };
        // Normally one column and one row change at a time; a jump of the
        // camera is handled the same way, cell by cell, so no cell is
        // skipped on either side.
        for (int column = _minColumn; column <= _maxColumn; ++column) {
            for (int row = _minRow; row <= _maxRow; ++row) {
                // Leaving cells are found with the old bounds. When columns 3 to 12 become 4 to
                // 13, only column 3 is saved here and only column 13 is built below. The bounds
                // were clamped to the grid, so getCell does not return null.
                if (!inside(column, row, minColumn, maxColumn, maxRow, minRow)) saveCell(*getCell(row, column));
            }
        }
        // The old bounds are kept because the members take the new ones before any cell is built,
        // and the loop below still has to know which cells were already in view.
        const int oldMinColumn = _minColumn;
        const int oldMaxColumn = _maxColumn;
        const int oldMaxRow = _maxRow;
        const int oldMinRow = _minRow;
        _minColumn = minColumn;
        _maxColumn = maxColumn;
        _maxRow = maxRow;
        _minRow = minRow;
        for (int column = minColumn; column <= maxColumn; ++column) {
            for (int row = minRow; row <= maxRow; ++row) {
                if (!inside(column, row, oldMinColumn, oldMaxColumn, oldMaxRow, oldMinRow))
                    prepareGameObjectOnMap(getCell(row, column));
            }
        }
    }
    // Runs even when no cell changed, because water is tested against the exact window rectangle
    // and not against whole cells.
    updateWaterAreas(convertToNodeSpace(_windowOrigin));
}

// Creates a surface when its area touches the window and removes it when it no longer does. The
// origin is in map coordinates, like the areas.
void SimpleMap::updateWaterAreas(const Vec2& windowOrigin)
{
    if (_waterAreas.empty()) return;
    const Rect window(windowOrigin, _windowSize);
    for (WATER_AREA& area : _waterAreas) {
        const bool seen = area.rectangle.intersectsRect(window);
        if (!area.isActive && seen) {
            Water* surface = Water::create(area.rectangle);
            // The area stays inactive after a failed creation, so the next call tries again.
            if (!surface) continue;
            addChild(surface);
            area.node = surface;
            area.isActive = true;
        } else if (area.isActive && !seen) {
            if (area.node) area.node->removeFromParentAndCleanup(true);
            area.node = nullptr;
            area.isActive = false;
        }
    }
}

// Covers only the two objects a cell points to itself. The save callback set in fileObject leads
// to saveInstance, which clears these pointers through forgetObject.
void SimpleMap::saveCell(CELL& cell)
{
    if (cell.terrain) cell.terrain->saveInstaneState();
    if (cell.background) cell.background->saveInstaneState();
}

// Asks each listed object outside the inclusive bounds to save itself. The test uses where the
// object is now, not the cell it was built from, so a wandering object stays alive as long as it
// is in view.
void SimpleMap::saveObjectsOutside(std::vector<GameObject*>& list, int minColumn, int maxColumn, int maxRow,
                                   int minRow)
{
    std::size_t i = 0;
    while (i < list.size()) {
        GameObject* object = list[i];
        const CELL_COORDINATE c = getRelativeCoordinateForLocalPosition(object->getPosition());
        if (c.column >= minColumn && c.column <= maxColumn && c.row >= minRow && c.row <= maxRow) {
            ++i;
            continue;
        }
        object->saveInstaneState();
        // A saved object has left the list and the same index holds the
        // next one; an object that declined (one that is dying) stays
        // listed and is passed over.
        if (i < list.size() && list[i] == object) ++i;
    }
}

// Uses the stored bounds, so updateVisibleTerrainArea has to run first for them to match the
// camera. Ghost rocks are not listed because they are also their cell's terrain and are saved with
// it.
void SimpleMap::removeGameObjectFromVisibleAreav2()
{
    saveObjectsOutside(_traps, _minColumn, _maxColumn, _maxRow, _minRow);
    saveObjectsOutside(_movingTraps, _minColumn, _maxColumn, _maxRow, _minRow);
    saveObjectsOutside(_waterEnvironments, _minColumn, _maxColumn, _maxRow, _minRow);
    saveObjectsOutside(_bonuses, _minColumn, _maxColumn, _maxRow, _minRow);
    // Enemies get a wider area, so one just outside the view lives on. The widened bounds may lie
    // outside the grid; they are only compared with, never used as an index.
    saveObjectsOutside(_enemies, _minColumn - ENEMY_WINDOW_EXTRA_COLUMNS, _maxColumn + ENEMY_WINDOW_EXTRA_COLUMNS,
                       _maxRow + ENEMY_WINDOW_EXTRA_ROWS, _minRow - ENEMY_WINDOW_EXTRA_ROWS);
}

// Turns the records of a cell into live objects. The records leave the cell in the process, so a
// cell that comes into view again does not build a second copy of an object that is still alive
// elsewhere.
void SimpleMap::prepareGameObjectOnMap(CELL* cell)
{
    if (!cell || cell->records.empty()) return;
    // Only the first build takes a snapshot; later ones would store records that play has already
    // changed. An empty cell returned above and gets none, a case saveInstance has to allow for.
    if (!cell->hasSnapshot) {
        cell->hasSnapshot = true;
        CELL copy;
        copy.row = cell->row;
        copy.column = cell->column;
        // The kind the cell had, so a rewind gives it back (an opened lock
        // clears its cell's kind).
        copy.terrainType = cell->terrainType;
        for (const TILE_MAP_DATA& record : cell->records) {
            // A record marked as created at runtime belongs to an enemy that wandered in. Leaving
            // it out keeps a rewind from bringing that enemy back here in addition to its own
            // cell.
            if (!record.isCreatedAtRuntime) copy.records.push_back(record);
        }
        _snapshots.push_back(std::move(copy));
    }
    // The loop works on a local list because saving an object can add records to this very cell,
    // which could move the vector's storage during the loop.
    std::vector<TILE_MAP_DATA> records = std::move(cell->records);
    // A moved-from vector is valid but its content is not specified, so it is emptied explicitly.
    cell->records.clear();
    std::vector<TILE_MAP_DATA> waiting;
    for (TILE_MAP_DATA& record : records) {
        bool noFactory = false;
        GameObject* object = MapObjectFactory::build(record, noFactory);
        if (!object) {
            // Only a kind without a factory is kept for later. A null result from a kind that has
            // one drops the record.
            if (noFactory) waiting.push_back(record);
            continue;
        }
        addChild(object);
        fileObject(object, *cell);
    }
    // Kinds no family builds yet wait in the cell, after anything saved
    // into it meanwhile.
    cell->records.insert(cell->records.end(), waiting.begin(), waiting.end());
}

// Puts a new object in the list or cell slot that matches its kind, gives it a body where needed,
// and connects the callbacks through which it later leaves. An object that matches no kind still
// gets the callbacks.
void SimpleMap::fileObject(GameObject* object, CELL& cell)
{
    const int type = object->getObjectType();
    switch (type) {
    case GAME_OBJECT_TYPE_2_COMPLETE: {
        _finishObject = object;
        cell.terrain = object;
        LevelScore* score = LevelScore::getInstance();
        // The last level of a world is its boss level: if a world had 10 levels, that would be
        // level 20 in world 2. The finish there is built hidden until the boss has died.
        const bool bossLevel = score->getCurrentLevel() == score->getCurrentWorld() * LevelScore::LEVELS_PER_WORLD;
        if (bossLevel && !_bossDied) object->setVisible(false);
        break;
    }
    case GAME_OBJECT_TYPE_2_RIVIVAL_POINT:
        cell.terrain = object;
        object->createBody(_world.get());
        break;
    case GAME_OBJECT_TYPE_2_ROCK_BG:
        cell.background = object;
        break;
    case GAME_OBJECT_TYPE_2_GHOST_ROCK:
        _ghostRocks.push_back(object);
        cell.terrain = object;
        break;
    case GAME_OBJECT_TYPE_2_WATER_ENVIRONMENT:
        _waterEnvironments.push_back(object);
        break;
    default:
        if (isBonusType(type)) {
            _bonuses.push_back(object);
        } else if (isRegularEnemyType(type)) {
            _enemies.push_back(object);
        } else if (isBossType(type)) {
            // Bosses share the list of ordinary enemies, and with it the wider area before they
            // are saved. The hero pointer passed on may be null.
            _enemies.push_back(object);
            if (auto* boss = dynamic_cast<LongXayDa*>(object)) boss->setPlayer(_player);
        } else if (type == GAME_OBJECT_TYPE_2_SPINE_TRAP1) {
            _movingTraps.push_back(object);
        } else if (isTrapType(type)) {
            _traps.push_back(object);
        } else if (isTerrainType(type)) {
            cell.terrain = object;
        }
        break;
    }
    // The range depends on the numeric order of the kinds, so a kind added between the two ends
    // gets a body too. A non-zero tag prevents it.
    if (type >= GAME_OBJECT_TYPE_2_COIN && type <= GAME_OBJECT_TYPE_2_SPINE_TRAP1 && !object->getTag())
        object->createBody(_world.get());
    object->setCleanInstanceCallback(this, callfuncN_selector(SimpleMap::removeInstance));
    object->setSaveInstanceCallback(this, callfuncN_selector(SimpleMap::saveInstance));
}

// Clears the map's plain pointers to an object, so that none is left behind when the object goes.
// It does not remove the node or release it.
void SimpleMap::forgetObject(GameObject* object)
{
    for (std::vector<GameObject*>* list : {&_projectiles, &_bonuses, &_enemies, &_ghostRocks, &_movingTraps, &_traps,
                                           &_waterEnvironments, &_killList}) {
        eraseFrom(*list, object);
    }
    if (_finishObject == object) _finishObject = nullptr;
    if (_player == object) _player = nullptr;
    // Terrain sits in the cell it was built for, which is also the cell of
    // its position.
    for (const CELL_COORDINATE& c :
         {object->getInitCoordinate(), getRelativeCoordinateForLocalPosition(object->getSavePosition())}) {
        // Both cells are checked since terrain may have been built in one and now stand in
        // another. They are often the same, and one outside the grid gives null and is skipped.
        if (CELL* cell = getCell(c.row, c.column)) {
            if (cell->terrain == object) cell->terrain = nullptr;
            if (cell->background == object) cell->background = nullptr;
        }
    }
}

// Save callback: turns a live object back into a record in the cell where it now stands. An object
// left of or below the map, or one that serializes to NONE, is forgotten without a record.
void SimpleMap::saveInstance(Node* node)
{
    auto* object = dynamic_cast<GameObject*>(node);
    if (!object) return;
    CELL_COORDINATE c = getRelativeCoordinateForLocalPosition(object->getSavePosition());
    const int type = object->getObjectType();
    CELL* cell = nullptr;
    // Left of or below the map nothing is kept; past the right or top edge
    // the record goes to the nearest cell, never outside the grid.
    if (c.row >= 0 && c.column >= 0 && _columns > 0 && _rows > 0) {
        c = clampToGrid(c);
        cell = getCell(c.row, c.column);
    }
    if (cell && isTerrainType(type) && type != GAME_OBJECT_TYPE_2_ROCK_BG && type != GAME_OBJECT_TYPE_2_GHOST_ROCK) {
        // Terrain that reports it should be removed no longer blocks its cell, even though a
        // record may still be kept for it.
        auto* terrain = dynamic_cast<BaseTerrain*>(object);
        if (terrain && terrain->shouldRemoveTerrain()) cell->solid = false;
    }
    // Kind and visibility are read before the object is forgotten. A hidden box trap is not
    // treated as an enemy, so its record is not marked as created at runtime.
    const bool hiddenBoxTrap = type == GAME_OBJECT_TYPE_2_BOX_TRAP && !object->isVisible();
    const bool enemyRecord = cell && ((type >= GAME_OBJECT_TYPE_2_BUG && type <= GAME_OBJECT_TYPE_2_ZUV_SIEU_NHAN_BOSS) ||
                                      (type == GAME_OBJECT_TYPE_2_BOX_TRAP && !hiddenBoxTrap));
    // Placed before the early returns, so an object that leaves no record is also dropped from
    // every list.
    forgetObject(object);
    if (!cell) return;

    TILE_MAP_DATA record;
    record.row = c.row;
    record.column = c.column;
    record.position = getLocalPositionForCoordinate(c);
    object->serializedInstanceData(record);
    if (record.type == GAME_OBJECT_TYPE_2_NONE) return;
    // An enemy from column 10 that is saved in the empty column 14 lands in a cell without a
    // snapshot. Its record is marked and the cell listed, so a rewind can delete it there while
    // the snapshot of column 10 restores the enemy. A cell with a snapshot needs no mark, as a
    // rewind clears all its records.
    if (enemyRecord && !cell->hasSnapshot) {
        record.isCreatedAtRuntime = true;
        if (std::find(_enemyCells.begin(), _enemyCells.end(), cell) == _enemyCells.end()) _enemyCells.push_back(cell);
    }
    cell->records.push_back(record);
}

// Clean callback: the object goes for good and leaves no record. Unlike in saveInstance, a
// position left of or below the map also counts as the nearest cell.
void SimpleMap::removeInstance(Node* node)
{
    auto* object = dynamic_cast<GameObject*>(node);
    if (!object) return;
    const int type = object->getObjectType();
    if (_columns > 0 && _rows > 0 && type >= GAME_OBJECT_TYPE_2_COMPLETE && type <= GAME_OBJECT_TYPE_2_SPINE_ROOT) {
        // Any side of the grid is taken as its nearest cell.
        const CELL_COORDINATE c = clampToGrid(getRelativeCoordinateForLocalPosition(object->getSavePosition()));
        auto* terrain = dynamic_cast<BaseTerrain*>(object);
        // The grid is known to have cells and the coordinate was clamped, so getCell cannot return
        // null here.
        if (terrain && terrain->shouldRemoveTerrain()) getCell(c.row, c.column)->solid = false;
    }
    forgetObject(object);
}

// ---------------------------------------------------------------- rewind and clean-up

void SimpleMap::rewindFromColumn(int k)
{
    // Puts the records from column k onwards back to what they were before their cells were first
    // built. Only records and cell flags change; live objects are not removed here. A negative k
    // means the whole map.
    const int first = std::max(k, 0);
    for (int column = first; column < _columns; ++column) {
        for (CELL& cell : _grid[static_cast<std::size_t>(column)]) {
            if (!cell.hasSnapshot) continue;
            // Whatever play left in a built cell goes, because its snapshot is copied back below.
            // A cell that was never built still has its original records and is left alone.
            cell.records.clear();
            cell.hasSnapshot = false;
        }
    }
    for (CELL* cell : _enemyCells) {
        if (cell->column < k || cell->hasSnapshot) continue;
        // These cells may also hold original records that were never built, so only the enemies
        // that wandered in are erased.
        std::erase_if(cell->records, [](const TILE_MAP_DATA& r) { return r.isCreatedAtRuntime; });
    }
    _enemyCells.clear();
    // The walls a lock raised go, and their cells are plain air again.
    for (CELL* cell : _lockCells) {
        // This applies to all listed cells, whatever their column, and comes before the snapshots
        // so that a cell that was solid to begin with can become solid again.
        cell->solid = false;
        cell->terrainType = GAME_OBJECT_TYPE_2_NONE;
    }
    _lockCells.clear();

    for (CELL& snapshot : _snapshots) {
        if (snapshot.column < k) continue;
        CELL* cell = getCell(snapshot.row, snapshot.column);
        if (!cell) continue;
        cell->hasSnapshot = false;
        for (TILE_MAP_DATA& record : snapshot.records) {
            // A treasure already released stays released: the rock returns without it. Column and
            // row are packed into one number, so with a factor of 1000 column 12, row 5 would be
            // 12005. The key must be built in the same way wherever an entry is added.
            if (record.type == GAME_OBJECT_TYPE_2_TREASURE_ROCK &&
                _releasedTreasures.count(snapshot.column * TREASURE_KEY_COLUMN_FACTOR + snapshot.row))
                record.treasureType = TREASURE_NONE;
            if (makesCellSolid(record.type)) {
                cell->solid = true;
                // The kind from the snapshot comes first because a record can differ from it, as
                // with a rock from the water layer whose record was forced to ROCK_WATER. The
                // record's own type is used only when the cell had no kind.
                cell->terrainType =
                    snapshot.terrainType != GAME_OBJECT_TYPE_2_NONE ? snapshot.terrainType : record.type;
            }
            cell->records.push_back(record);
        }
    }
    // Snapshots left of k are dropped as well, while their cells keep hasSnapshot set. A later
    // rewind to a smaller column would clear those cells with nothing to restore, so k must not
    // decrease from one rewind to the next.
    _snapshots.clear();
    _releasedTreasures.clear();
}

void SimpleMap::clearAllBodies()
{
    // Every body the map made belongs to one of its children (enemies,
    // bonuses, projectiles, traps, checkpoints, the hero). Only children are
    // walked: an object that has already left the map may be gone, and its
    // body goes with the world.
    for (Node* child : getChildren()) {
        if (auto* object = dynamic_cast<GameObject*>(child)) object->clearBody();
    }
}

// Takes the level apart but leaves the map node itself. The bodies must go while the world still
// exists, and the children are removed last, when the lists no longer point to them.
void SimpleMap::cleanMap()
{
    _grid.clear();
    // With both counts at zero getCell returns null, so a save or clean callback that arrives
    // while the children are removed does not reach into the emptied grid.
    _columns = 0;
    _rows = 0;
    _waterAreas.clear();
    _snapshots.clear();
    _enemyCells.clear();
    _lockCells.clear();
    _releasedTreasures.clear();
    _randomGroups.clear();
    clearAllBodies();
    for (std::vector<GameObject*>* list : {&_projectiles, &_bonuses, &_enemies, &_ghostRocks, &_movingTraps, &_traps,
                                           &_waterEnvironments, &_killList}) {
        list->clear();
    }
    _finishObject = nullptr;
    _player = nullptr;
    // The world goes before the listener because Box2D keeps only a raw pointer to its listener
    // and may call it while bodies that touch are destroyed. With the world null, the destructor
    // has no bodies left to clear.
    _world.reset();
    _contactListener.reset();
    LevelScore::getInstance()->reset();
    removeAllChildrenWithCleanup(true);
}

// ---------------------------------------------------------------- reporting

std::map<int, int> SimpleMap::countLiveObjects() const
{
    std::map<int, int> counts;
    for (Node* child : getChildren()) {
        // A dead enemy still falling or fading out is no longer in play.
        auto* object = dynamic_cast<GameObject*>(child);
        if (object && !object->getIsDeath()) ++counts[object->getObjectType()];
    }
    return counts;
}

// Counts what still waits in the grid. Records handed to the factory have left their cells, so an
// object in play is counted by countLiveObjects and not here as well.
std::map<int, int> SimpleMap::countPendingRecords() const
{
    std::map<int, int> counts;
    for (const Column& column : _grid) {
        for (const CELL& cell : column) {
            for (const TILE_MAP_DATA& record : cell.records) ++counts[record.type];
        }
    }
    return counts;
}

std::string SimpleMap::getLevelStateJson() const
{
    rapidjson::StringBuffer buffer;
    JsonWriter out(buffer);
    LevelScore* score = LevelScore::getInstance();
    out.StartObject();
    out.Key("number");
    out.Int(score->getCurrentLevel());
    out.Key("world");
    out.Int(score->getCurrentWorld());
    out.Key("columns");
    out.Int(_columns);
    out.Key("rows");
    out.Int(_rows);
    out.Key("map_width");
    // Computed from the grid counts and not from _mapWidth, so it is 0 after cleanMap, which does
    // not reset that member.
    out.Double(static_cast<double>(_columns) * CELL_SIZE);
    out.Key("map_height");
    out.Double(static_cast<double>(_rows) * CELL_SIZE);
    out.Key("start");
    writePoint(out, _playerStartPosition);
    out.Key("complete");
    writePoint(out, _levelCompletePosition);
    out.Key("window");
    out.StartArray();
    out.Int(_minColumn);
    out.Int(_maxColumn);
    out.Int(_maxRow);
    out.Int(_minRow);
    out.EndArray();
    // The last checkpoint the hero touched, as [row, column]; null before
    // the first.
    out.Key("checkpoint");
    // init sets the checkpoint to (0, 0), so column 0 stands for none. A checkpoint in that column
    // would also be written as null.
    if (_checkpoint.column < 1) {
        out.Null();
    } else {
        out.StartArray();
        out.Int(_checkpoint.row);
        out.Int(_checkpoint.column);
        out.EndArray();
    }
    out.Key("live");
    writeCounts(out, countLiveObjects());
    out.Key("pending");
    writeCounts(out, countPendingRecords());
    out.Key("water_areas");
    out.Int(static_cast<int>(_waterAreas.size()));
    // The boss on the map, or null; and whether the boss of this level has
    // died (the finish of a boss level opens then).
    out.Key("boss");
    const std::string boss = getBossStateJson();
    // RawValue inserts the text without checking it, so getBossStateJson has to return complete
    // JSON. The type passed along has to match, which is why the text is compared with "null".
    out.RawValue(boss.c_str(), boss.size(), boss == "null" ? rapidjson::kNullType : rapidjson::kObjectType);
    out.Key("boss_died");
    out.Bool(_bossDied);
    // Null while the level runs; "died" or "finished" once it has ended.
    out.Key("ended");
    if (_levelEnded.empty()) {
        out.Null();
    } else {
        out.String(_levelEnded.c_str());
    }
    // True once the hero's death or finish sequence has played out.
    out.Key("stopped");
    out.Bool(_levelStopped);
    out.EndObject();
    return buffer.GetString();
}

// Returns false without a hero and leaves the fields as they were. The hero's position is in map
// coordinates; adding the map's position gives the place on the screen.
bool SimpleMap::getTraceFields(TraceFields& fields) const
{
    if (!_player) return false;
    fields.x = _player->getPositionX();
    fields.y = _player->getPositionY();
    fields.status = _player->getPlayerStatus();
    fields.mapX = getPositionX();
    fields.mapY = getPositionY();
    return true;
}

std::string SimpleMap::getHeroStateJson() const
{
    // The text null is itself valid JSON, so the caller can insert the result without a special
    // case.
    if (!_player) return "null";
    rapidjson::StringBuffer buffer;
    JsonWriter out(buffer);
    out.StartObject();
    out.Key("x");
    out.Double(_player->getPositionX());
    out.Key("y");
    out.Double(_player->getPositionY());
    // The movement state as the trace numbers it.
    out.Key("status");
    out.Int(_player->getPlayerStatus());
    out.Key("facing");
    // Every direction other than left is reported as right.
    out.String(_player->getFacing() == MOVE_DIRECTION_LEFT ? "left" : "right");
    out.Key("forward_speed");
    out.Double(_player->getForwardSpeed());
    out.Key("vertical_velocity");
    out.Double(_player->getVerticalVelocity());
    out.Key("is_immortal");
    out.Bool(_player->getIsImmotal());
    out.Key("is_invulnerable");
    out.Bool(_player->getIsInvulnerable());
    out.Key("is_shock");
    out.Bool(_player->getIsShock());
    out.Key("is_binding_web");
    out.Bool(_player->getIsBindingWed());
    // Seconds left of immortality or star power.
    out.Key("immortal_seconds");
    out.Double(_player->getImmortalTimer());
    // The hearts the hero has, and those taken from it this level.
    out.Key("hearts");
    out.Int(LevelScore::getInstance()->getHeathPoint());
    out.Key("hearts_lost");
    out.Int(LevelScore::getInstance()->getHeartsLost());
    out.EndObject();
    return buffer.GetString();
}

std::string SimpleMap::getScoreStateJson()
{
    LevelScore* score = LevelScore::getInstance();
    rapidjson::StringBuffer buffer;
    JsonWriter out(buffer);
    out.StartObject();
    out.Key("score");
    out.Int(score->pointAllObject());
    out.Key("coins");
    out.Int(score->getNumberCoin());
    out.Key("kem");
    out.Int(score->getNumberKem());
    out.Key("gems");
    out.Int(score->getNumberGem());
    out.Key("life");
    out.Int(score->getLife());
    out.Key("hearts");
    out.Int(score->getHeathPoint());
    out.Key("complete_time");
    out.Double(score->getCompleteTime());
    out.Key("stars");
    out.Int(score->getStar());
    out.Key("total_score");
    out.Int(score->getTotalScore());
    out.Key("kills");
    out.Int(score->getKills());
    // Kills by kind, each kind's count over every score factor.
    out.Key("kills_by_kind");
    std::map<int, int> kills;
    for (const GAME_OBJECT_MARK& mark : score->getMarks()) {
        // A kind can have several marks, one for each factor. Three kills at factor 1 and two at
        // factor 2 add up to 5. Marks for coins and other kinds that are not enemies are skipped.
        if (isEnemyType(mark.type)) kills[mark.type] += mark.count;
    }
    writeCounts(out, kills);
    out.Key("deaths");
    out.Int(score->getCountTimedie());
    out.Key("save_me_times");
    out.Int(score->getSaveMeTimes());
    // The rest of the level's counts: boosters, the clock's limit and what
    // is left of it, the level.
    out.Key("magnets");
    out.Int(score->getNumberMagnet());
    out.Key("x2");
    out.Int(score->getNumberX2());
    out.Key("factor");
    out.Int(score->getFactor());
    out.Key("magnet_on");
    out.Bool(score->getIsMagnet());
    out.Key("total_time");
    out.Double(score->getTotalTime());
    out.Key("time_down");
    out.Int(score->getTimeDown());
    out.Key("current_level");
    out.Int(score->getCurrentLevel());
    out.Key("current_world");
    out.Int(score->getCurrentWorld());
    out.EndObject();
    return buffer.GetString();
}
