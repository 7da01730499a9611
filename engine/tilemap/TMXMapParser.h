#pragma once
// Reads a TMX file (and the external tilesets it names) into a TMXTiledMap.
// Internal to the tile map module: TMXTiledMap::create() is the way in.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"

namespace pugi {
class xml_node;
}

namespace stage {

class TMXTiledMap;

class TMXMapParser {
public:
    explicit TMXMapParser(TMXTiledMap& map) : _map(map) {}

    // Fills the map from the resolved file. On refusal returns false and
    // leaves the reason in getError().
    bool parseFile(const std::string& fullPath);
    const std::string& getError() const { return _error; }

private:
    bool fail(std::string reason);
    // Cuts each layer's data text out of `text`, leaving a marker in the
    // `skeleton` copy; false when the file has no such text to cut.
    static bool splitLayerData(const std::string& text, std::string& skeleton, std::vector<std::string_view>& pieces);
    bool layerDataText(const pugi::xml_node& data, std::string_view& text);
    void clearMap();
    // Last steps of a successful read: tile lookups ordered, warnings logged.
    void finishMap();
    bool parseMapNode(const pugi::xml_node& mapNode);
    // `depth` counts the group layers around `parent`.
    bool parseChildren(const pugi::xml_node& parent, int depth);
    bool parseTileset(const pugi::xml_node& node);
    bool parseTilesetBody(const pugi::xml_node& node, uint32_t firstGid, const std::string& source);
    bool parseLayer(const pugi::xml_node& node);
    bool parseObjectGroup(const pugi::xml_node& node);
    // `depth` counts the class properties around `owner`'s list.
    bool readProperties(const pugi::xml_node& owner, ValueMap& out, const std::string& what, int depth);
    // Keeps a tile's properties in the map's compact form, built into values
    // when first asked for.
    bool readTileProperties(const pugi::xml_node& tile, uint32_t gid, const std::string& what);
    void warnProperty(const std::string& what, const char* name, const char* type, const char* text);

    TMXTiledMap& _map;
    std::string _fullPath;
    std::string _directory;
    std::string _error;
    float _pixelHeight = 0.f;
    float _scale = 1.f;
    std::vector<std::string_view> _pieces;
    std::size_t _nextPiece = 0;
    // The map's grid, which every layer must match.
    int _columns = 0;
    int _rows = 0;
    // Cells of the layers read so far.
    std::size_t _layerCells = 0;
    // Property warnings are reported in one line: the first and a count.
    std::string _firstWarning;
    std::size_t _warningCount = 0;
};

} // namespace stage
