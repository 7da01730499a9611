#pragma once
// An orthogonal tile map read from a TMX file, used as data: its layers of
// tile ids, its object groups, its tilesets' per-tile properties and its own
// properties. It is never drawn and tileset images are not loaded.
//
// A file that cannot be trusted (malformed XML, layer data that is short, long
// or badly encoded, another orientation, an infinite map, a tileset that is
// missing) is refused whole: create() logs the file and the reason and gives
// null. So is one that asks for more than any level needs: a grid past a
// million cells, a layer not the size of the map, a tileset declaring more
// tiles than its image holds, group layers or class properties nested past a
// few dozen levels, an object placed at a coordinate that is not a number, a
// file that is not a regular file of at most 64 MB. Property values that do
// not read as their type are kept as text and reported in one line.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "engine/core/Vector.h"
#include "engine/tilemap/TMXLayer.h"
#include "engine/tilemap/TMXObjectGroup.h"
#include "engine/tilemap/TMXTilesetInfo.h"

namespace stage {

class TMXMapParser;

class TMXTiledMap : public Ref {
public:
    // `path` goes through the search paths.
    static TMXTiledMap* create(const std::string& path);

    // Columns and rows.
    Size getMapSize() const { return _mapSize; }
    // In the file's pixels.
    Size getTileSize() const { return _tileSize; }

    // Null when the map has no layer of that name.
    TMXLayer* getLayer(const std::string& name) const;
    const Vector<TMXLayer*>& getLayers() const { return _layers; }
    // Null when the map has no object group of that name.
    TMXObjectGroup* getObjectGroup(const std::string& name) const;
    const Vector<TMXObjectGroup*>& getObjectGroups() const { return _objectGroups; }
    const std::vector<TMXTilesetInfo>& getTilesets() const { return _tilesets; }

    // The tile's own properties as a map value (global id = the tileset's
    // first id + the tile's local id), or Value::Null when it has none.
    const Value& getPropertiesForGID(uint32_t gid) const;

    const ValueMap& getProperties() const { return _properties; }
    // Value::Null when the map has no such property.
    const Value& getProperty(const std::string& name) const;

    // The resolved path the map was read from.
    const std::string& getFilePath() const { return _filePath; }

    // How a tile property is kept until it is asked for; VALUE is a nested
    // property set, already built.
    enum class PropertyKind : uint8_t { STRING, INT, FLOAT, BOOL, VALUE };

private:
    friend class TMXMapParser;
    // A tile property as read, with its text kept in _propertyText: tilesets
    // hold hundreds of tiles and a level asks for a few dozen, so values are
    // built on first request.
    struct TextSpan {
        uint32_t offset = 0;
        uint32_t length = 0;
    };
    struct PendingProperty {
        TextSpan name;
        TextSpan text;
        PropertyKind kind = PropertyKind::STRING;
        bool b = false;
        int i = 0;
        float f = 0.f;
    };
    // A tile's properties: _pendingProperties[first, last).
    struct PendingTile {
        uint32_t first = 0;
        uint32_t last = 0;
    };

    TMXTiledMap() = default;
    bool initWithFile(const std::string& path);
    TextSpan keepText(const char* text);
    // Orders _pendingTiles by id; of two entries for one id the later wins.
    void sortPendingTiles();

    std::string _filePath;
    Size _mapSize;
    Size _tileSize;
    ValueMap _properties;
    Vector<TMXLayer*> _layers;
    Vector<TMXObjectGroup*> _objectGroups;
    std::vector<TMXTilesetInfo> _tilesets;
    std::string _propertyText;
    std::vector<PendingProperty> _pendingProperties;
    std::vector<std::pair<uint32_t, PendingTile>> _pendingTiles;
    std::vector<Value> _pendingValues;
    // Tile property maps built so far; entries never move once made.
    mutable std::unordered_map<uint32_t, Value> _tileProperties;
};

} // namespace stage
