#pragma once
// What the level tests share: the sandbox of SandboxTestSupport.h over an
// asset tree of the test's own, and tile maps written from rows of characters
// over the kinds tileset of the fixtures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "SandboxTestSupport.h"
#include "engine/scene/Director.h"
#include "game/MapObjectFactory.h"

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

// A TMX file of `columns` x `rows` tiles of 128 pixels with the given layers
// and the XML of any object groups.
inline void writeMap(const fs::path& file, int columns, int rows, const std::vector<MapLayer>& layers,
                     const std::string& objectGroups = "")
{
    std::ofstream out(file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<map version=\"1.10\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" << columns
        << "\" height=\"" << rows << "\" tilewidth=\"128\" tileheight=\"128\" infinite=\"0\">\n"
        << " <tileset firstgid=\"1\" source=\"" << (fs::path(POCKO_FIXTURES) / "maps" / "kinds.tsx").string()
        << "\"/>\n";
    int id = 1;
    for (const MapLayer& layer : layers) {
        out << " <layer id=\"" << id++ << "\" name=\"" << layer.name << "\" width=\"" << columns << "\" height=\""
            << rows << "\">\n  <data encoding=\"csv\">\n";
        for (int y = 0; y < rows; ++y) {
            const std::string row = y < static_cast<int>(layer.rows.size()) ? layer.rows[y] : std::string();
            for (int x = 0; x < columns; ++x) {
                out << gidFor(x < static_cast<int>(row.size()) ? row[x] : '.');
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

    // A file of the asset tree of this test.
    void writeAsset(const std::string& name, const std::string& text) const
    {
        const fs::path file = dir / "assets" / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
};

} // namespace level_test
