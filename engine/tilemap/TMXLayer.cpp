/*
 * Builds a tile layer that owns its grid of stored ids, and answers cell lookups by splitting an
 * id into tile number and flip flags. Lookups outside the grid return 0 and are counted; the count
 * is reported on destruction.
 */
#include "engine/tilemap/TMXLayer.h"

#include "engine/core/Log.h"

namespace stage {

TMXLayer* TMXLayer::create(const std::string& name, int columns, int rows, std::unique_ptr<uint32_t[]> tiles,
                           ValueMap properties)
{
    TMXLayer* layer = new TMXLayer();
    if (layer->init(name, columns, rows, std::move(tiles), std::move(properties))) {
        layer->autorelease();
        return layer;
    }
    // A layer that failed init was never put in the autorelease pool, so it is deleted directly.
    delete layer;
    return nullptr;
}

TMXLayer::~TMXLayer()
{
    // A single miss was already logged in full when it happened.
    if (_misses > 1) {
        STAGE_LOG_WARN("tile layer \"%s\": %zu lookups in all fell outside its %d x %d cells", _name.c_str(), _misses,
                       _columns, _rows);
    }
}

bool TMXLayer::init(const std::string& name, int columns, int rows, std::unique_ptr<uint32_t[]> tiles,
                    ValueMap properties)
{
    if (columns <= 0 || rows <= 0 || !tiles) {
        STAGE_LOG_ERROR("tile layer \"%s\": no tiles for %d x %d", name.c_str(), columns, rows);
        return false;
    }
    _name = name;
    _columns = columns;
    _rows = rows;
    _tiles = std::move(tiles);
    _properties = std::move(properties);
    return true;
}

uint32_t TMXLayer::getTileGIDAt(const Vec2& position, TMXTileFlags* flags) const
{
    // The negated tests also reject NaN. They come before the casts because -0.5 would truncate to
    // cell 0.
    if (!(position.x >= 0.f) || !(position.y >= 0.f) || !(position.x < static_cast<float>(_columns)) ||
        !(position.y < static_cast<float>(_rows))) {
        // Said once; a caller walking a wrong grid would repeat it per cell.
        if (_misses++ == 0) {
            STAGE_LOG_WARN("tile layer \"%s\": no cell at (%g, %g) in %d x %d", _name.c_str(),
                           static_cast<double>(position.x), static_cast<double>(position.y), _columns, _rows);
        }
        if (flags) *flags = static_cast<TMXTileFlags>(0);
        return 0;
    }
    const int x = static_cast<int>(position.x);
    const int y = static_cast<int>(position.y);
    // Row by row: with 10 columns, cell (3, 2) is index 23.
    const uint32_t stored = _tiles[static_cast<std::size_t>(y) * static_cast<std::size_t>(_columns) +
                                   static_cast<std::size_t>(x)];
    // A stored 0x80000005 gives the horizontal flag here and id 5 below.
    if (flags) *flags = static_cast<TMXTileFlags>(stored & TMX_TILE_FLIP_FLAGS);
    return stored & TMX_TILE_GID_MASK;
}

const Value& TMXLayer::getProperty(const std::string& name) const
{
    return valueForKey(_properties, name);
}

} // namespace stage
