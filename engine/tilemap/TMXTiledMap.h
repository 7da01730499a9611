#pragma once
// An orthogonal tile map read from a TMX file, used as data: its layers of
// tile ids, its object groups, its tilesets' per-tile properties and its own
// properties. It is never drawn and tileset images are not loaded.
//
// A file that cannot be trusted (malformed XML, layer data that is short, long
// or badly encoded, another orientation, an infinite map, a tileset that is
// missing) is refused whole: create() logs the file and the reason and gives
// null.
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

private:
    friend class TMXMapParser;
    TMXTiledMap() = default;
    bool initWithFile(const std::string& path);

    std::string _filePath;
    Size _mapSize;
    Size _tileSize;
    ValueMap _properties;
    Vector<TMXLayer*> _layers;
    Vector<TMXObjectGroup*> _objectGroups;
    std::vector<TMXTilesetInfo> _tilesets;
    std::unordered_map<uint32_t, Value> _tileProperties;
};

} // namespace stage
