#pragma once
// What the level tests share: the sandbox of SandboxTestSupport.h over an
// asset tree of the test's own, tile maps written from rows of characters
// over a tileset of the fixtures and loaded, and terrain without art.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "SandboxTestSupport.h"
#include "engine/scene/Director.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/GameObject.h"
#include "game/GameObjectTypes.h"
#include "game/MapObjectFactory.h"
#include "game/SimpleMap.h"

namespace level_test {

namespace fs = std::filesystem;

// Tile ids of tests/fixtures/maps/kinds.tsx by the character that draws them.
inline int gidFor(char c)
{
    static const std::map<char, int> legend = {
        {'.', 0},  {'#', 1},  {'S', 2},  {'C', 3},  {'o', 4},  {'b', 5},  {'?', 6},  {'B', 7},
        {'w', 8},  {'t', 9},  {'g', 10}, {'!', 11}, {'r', 12}, {'p', 13}, {'x', 14},
    };
    auto it = legend.find(c);
    return it == legend.end() ? 0 : it->second;
}

struct MapLayer {
    std::string name;
    // Top row first, one character a tile.
    std::vector<std::string> rows;
};

// The tile id a character draws.
using TileLegend = int (*)(char);

// A TMX file of `columns` x `rows` tiles of 128 pixels with the given layers
// and the XML of any object groups, over a tileset of the fixtures' maps
// whose ids `legend` gives.
inline void writeMap(const fs::path& file, int columns, int rows, const std::vector<MapLayer>& layers,
                     const std::string& objectGroups = "", const std::string& tileset = "kinds.tsx",
                     TileLegend legend = gidFor)
{
    std::ofstream out(file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<map version=\"1.10\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" << columns
        << "\" height=\"" << rows << "\" tilewidth=\"128\" tileheight=\"128\" infinite=\"0\">\n"
        << " <tileset firstgid=\"1\" source=\"" << (fs::path(POCKO_FIXTURES) / "maps" / tileset).string()
        << "\"/>\n";
    int id = 1;
    for (const MapLayer& layer : layers) {
        out << " <layer id=\"" << id++ << "\" name=\"" << layer.name << "\" width=\"" << columns << "\" height=\""
            << rows << "\">\n  <data encoding=\"csv\">\n";
        for (int y = 0; y < rows; ++y) {
            const std::string row = y < static_cast<int>(layer.rows.size()) ? layer.rows[y] : std::string();
            for (int x = 0; x < columns; ++x) {
                out << legend(x < static_cast<int>(row.size()) ? row[x] : '.');
                if (x + 1 < columns || y + 1 < rows) out << ',';
            }
            out << '\n';
        }
        out << "  </data>\n </layer>\n";
    }
    out << objectGroups << "</map>\n";
}

// Rows of `height` lines of `width` empty tiles, for drawing into.
inline std::vector<std::string> blankRows(int width, int height)
{
    return std::vector<std::string>(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), '.'));
}

// Lifts the characters `moved` names out of `rows` (leaving empty tiles) into
// rows of their own, each drawn there as the character it maps to: the
// hero's start drawn among the blocks, say, onto a layer of its own.
inline std::vector<std::string> liftOut(std::vector<std::string>& rows, const std::map<char, char>& moved)
{
    const int height = static_cast<int>(rows.size());
    const int width = static_cast<int>(rows.front().size());
    std::vector<std::string> lifted = blankRows(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto it = moved.find(rows[y][x]);
            if (it == moved.end()) continue;
            lifted[y][x] = it->second;
            rows[y][x] = '.';
        }
    }
    return lifted;
}

// A map object without art, as the map's terrain: a square of one cell on
// its record's cell, of its record's type. The start and the finish stop
// nobody, as the real ones do; a kind may name more portals.
template <typename Self, typename Base = GameObject>
class StandInObject : public Base {
public:
    static Self* create(const TILE_MAP_DATA& record)
    {
        auto* object = new Self();
        object->init();
        object->setContentSize(stage::Size(CELL_SIZE, CELL_SIZE));
        object->setPosition(record.position);
        object->setObjectType(record.type);
        object->setInitCoordinate(CELL_COORDINATE(record.row, record.column));
        object->autorelease();
        return object;
    }
    virtual bool isPortal()
    {
        return this->getObjectType() == GAME_OBJECT_TYPE_2_START_POINT ||
               this->getObjectType() == GAME_OBJECT_TYPE_2_COMPLETE;
    }
    bool isAllowCollide() override { return !isPortal(); }
    bool canCollideTopWith(GameObject*) override { return !isPortal(); }
    bool canCollideBottomWith(GameObject*) override { return !isPortal(); }
    bool canCollideLeftWith(GameObject*) override { return !isPortal(); }
    bool canCollideRightWith(GameObject*) override { return !isPortal(); }
};

using sandbox_test::resetGameSingletons;

class LevelTest : public sandbox_test::SandboxTest {
protected:
    void SetUp() override
    {
        makeTestDirectory("level");
        fs::create_directories(dir / "assets" / "sync_assets");
        enterSandbox((dir / "assets").string(), {""});
    }

    void TearDown() override
    {
        MapObjectFactory::setBuilderOverride(nullptr);
        stage::Director::getInstance()->reset();
        stage::Director::getInstance()->setContentScaleFactor(1.f);
        leaveSandbox();
    }

    fs::path mapPath(const std::string& name) const { return dir / name; }

    // Look-ups go to the test's own assets first, then to the `packaged`
    // folders of the content pack in that order ("" its root, "sd" its
    // sheets), and the named sprite sheets are loaded. False when the test
    // cannot go on: skipped where the pack is not built, failed where a
    // sheet does not load.
    bool usePackagedSheets(const std::vector<std::string>& packaged, const std::vector<std::string>& sheets)
    {
        const fs::path assets = POCKO_ASSETS;
        if (!fs::exists(assets / "sd" / "sprites.plist")) {
            [&] { GTEST_SKIP() << "content pack not built at " << assets; }();
            return false;
        }
        std::vector<std::string> searchPaths = {""};
        for (const std::string& folder : packaged)
            searchPaths.push_back(folder.empty() ? assets.string() : (assets / folder).string());
        stage::FileUtils::getInstance()->setSearchPaths(searchPaths);
        for (const std::string& sheet : sheets) {
            if (!stage::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet)) {
                [&] { FAIL() << "sprite sheet " << sheet << " did not load"; }();
                return false;
            }
        }
        return true;
    }

    // The map of the TMX file at `file`, loaded and with its hero (null
    // otherwise); `beforeLoad` sees it first, to hold it or add it to a
    // scene. The hero gets full hearts: the test database's player has
    // none, and a hero without any dies on its first frame.
    static SimpleMap* loadLevel(const fs::path& file, const std::function<void(SimpleMap*)>& beforeLoad = nullptr)
    {
        SimpleMap* map = SimpleMap::createWithTileMap(file.string());
        if (!map) return nullptr;
        if (beforeLoad) beforeLoad(map);
        map->loadMap();
        if (!map->getPlayer()) return nullptr;
        LevelScore::getInstance()->setHeathPoint(LevelScore::MAX_HEATH_POINT);
        return map;
    }

    // A file of the asset tree of this test.
    void writeAsset(const std::string& name, const std::string& text) const
    {
        const fs::path file = dir / "assets" / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
};

} // namespace level_test
