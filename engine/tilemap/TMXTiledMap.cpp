/*
 * Loads a map by resolving its path and letting TMXMapParser fill the members, then serves lookups
 * by name or tile id. Tile properties go through two stages: flat records over one shared text
 * buffer, then a ValueMap built and cached when getPropertiesForGID() first needs it. That lookup
 * is a binary search, so sortPendingTiles() must have run after the last tile was added.
 */
#include "engine/tilemap/TMXTiledMap.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/tilemap/TMXMapParser.h"

namespace stage {

TMXTiledMap* TMXTiledMap::create(const std::string& path)
{
    TMXTiledMap* map = new TMXTiledMap();
    if (map->initWithFile(path)) {
        map->autorelease();
        return map;
    }
    // The parser writes straight into the map, so a refused one is destroyed rather than handed
    // out.
    delete map;
    return nullptr;
}

bool TMXTiledMap::initWithFile(const std::string& path)
{
    if (path.empty()) {
        STAGE_LOG_ERROR("tile map refused: no file name given");
        return false;
    }
    _filePath = FileUtils::getInstance()->fullPathForFilename(path);
    if (_filePath.empty()) {
        STAGE_LOG_ERROR("tile map \"%s\" refused: the file is missing", path.c_str());
        return false;
    }
    TMXMapParser parser(*this);
    if (!parser.parseFile(_filePath)) {
        STAGE_LOG_ERROR("tile map \"%s\" refused: %s", path.c_str(), parser.getError().c_str());
        return false;
    }
    return true;
}

TMXLayer* TMXTiledMap::getLayer(const std::string& name) const
{
    for (TMXLayer* layer : _layers) {
        if (layer->getLayerName() == name) return layer;
    }
    return nullptr;
}

TMXObjectGroup* TMXTiledMap::getObjectGroup(const std::string& name) const
{
    for (TMXObjectGroup* group : _objectGroups) {
        if (group->getGroupName() == name) return group;
    }
    return nullptr;
}

// Const for callers, yet the first request for a tile writes to the mutable cache. A tile with no
// records gives Null and is not cached.
const Value& TMXTiledMap::getPropertiesForGID(uint32_t gid) const
{
    // TMX keeps flip flags in the high bits of a cell's id; masking lets a flipped tile find the
    // same entry as the plain one.
    gid &= TMX_TILE_GID_MASK;
    auto built = _tileProperties.find(gid);
    if (built != _tileProperties.end()) return built->second;
    auto pending = std::lower_bound(_pendingTiles.begin(), _pendingTiles.end(), gid,
                                    [](const auto& entry, uint32_t id) { return entry.first < id; });
    if (pending == _pendingTiles.end() || pending->first != gid || pending->second.first == pending->second.last) {
        return Value::Null;
    }

    ValueMap properties;
    properties.reserve(pending->second.last - pending->second.first);
    // Records are applied in order, so a name given twice keeps its last value.
    for (uint32_t i = pending->second.first; i < pending->second.last; ++i) {
        const PendingProperty& record = _pendingProperties[i];
        std::string name(_propertyText, record.name.offset, record.name.length);
        switch (record.kind) {
        case PropertyKind::INT: properties.insert_or_assign(std::move(name), Value(record.i)); break;
        case PropertyKind::FLOAT: properties.insert_or_assign(std::move(name), Value(record.f)); break;
        case PropertyKind::BOOL: properties.insert_or_assign(std::move(name), Value(record.b)); break;
        case PropertyKind::VALUE:
            // For this kind record.i is an index into _pendingValues, not a property value.
            properties.insert_or_assign(std::move(name), _pendingValues[static_cast<std::size_t>(record.i)]);
            break;
        case PropertyKind::STRING:
            properties.insert_or_assign(std::move(name),
                                        Value(_propertyText.substr(record.text.offset, record.text.length)));
            break;
        }
    }
    return _tileProperties.emplace(gid, Value(std::move(properties))).first->second;
}

void TMXTiledMap::sortPendingTiles()
{
    // Stability matters: entries with equal ids stay in the order they were added, which is how
    // the loop below knows the later one. Entries 7a, 5a, 5b sort to 5a, 5b, 7a and are cut to 5b,
    // 7a.
    std::stable_sort(_pendingTiles.begin(), _pendingTiles.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < _pendingTiles.size(); ++i) {
        if (i + 1 < _pendingTiles.size() && _pendingTiles[i + 1].first == _pendingTiles[i].first) continue;
        _pendingTiles[kept++] = _pendingTiles[i];
    }
    _pendingTiles.resize(kept);
}

// Gives an offset, not a pointer, because the buffer may reallocate as it grows. Pieces are packed
// without separators: with 10 bytes already held, "speed" becomes offset 10, length 5. The text
// must not be null.
TMXTiledMap::TextSpan TMXTiledMap::keepText(const char* text)
{
    TextSpan span;
    span.offset = static_cast<uint32_t>(_propertyText.size());
    span.length = static_cast<uint32_t>(std::strlen(text));
    _propertyText.append(text, span.length);
    return span;
}

const Value& TMXTiledMap::getProperty(const std::string& name) const
{
    return valueForKey(_properties, name);
}

} // namespace stage
