#pragma once
// Reads a TMX file (and the external tilesets it names) into a TMXTiledMap.
// Internal to the tile map module: TMXTiledMap::create() is the way in.
#include <cstddef>
#include <cstdint>
#include <string>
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

    // Layer data decoders, exposed for the benchmark and the tests. Each
    // fills exactly `count` stored ids or fails with a reason.
    static bool decodeCsv(const char* text, std::size_t length, std::size_t count, std::vector<uint32_t>& out,
                          std::string& error);
    static bool decodeBase64(const char* text, std::size_t length, std::vector<uint8_t>& out, std::string& error);
    // `compression` is "", "zlib" or "gzip".
    static bool decodeBase64Tiles(const char* text, std::size_t length, const std::string& compression,
                                  std::size_t count, std::vector<uint32_t>& out, std::string& error);

private:
    bool fail(std::string reason);
    bool parseMapNode(const pugi::xml_node& mapNode);
    bool parseChildren(const pugi::xml_node& parent);
    bool parseTileset(const pugi::xml_node& node);
    bool parseTilesetBody(const pugi::xml_node& node, uint32_t firstGid, const std::string& source);
    bool parseLayer(const pugi::xml_node& node);
    bool parseObjectGroup(const pugi::xml_node& node);
    bool readProperties(const pugi::xml_node& owner, ValueMap& out,
                        const std::string& what);

    TMXTiledMap& _map;
    std::string _fullPath;
    std::string _directory;
    std::string _error;
    float _pixelHeight = 0.f;
    float _scale = 1.f;
};

} // namespace stage
