#pragma once
// One tile layer of a tile map, as data: a grid of global tile ids read row by
// row from the top, with the flip flags each cell was stored with.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"

namespace stage {

// The top bits of a stored tile id say how the tile is mirrored or turned;
// the rest is the global tile id.
enum TMXTileFlags : uint32_t {
    TMX_TILE_HORIZONTAL_FLAG = 0x80000000u,
    TMX_TILE_VERTICAL_FLAG = 0x40000000u,
    TMX_TILE_DIAGONAL_FLAG = 0x20000000u,
    TMX_TILE_HEX_ROTATION_FLAG = 0x10000000u,
    TMX_TILE_FLIP_FLAGS = 0xF0000000u,
    TMX_TILE_GID_MASK = 0x0FFFFFFFu,
};

class TMXLayer : public Ref {
public:
    // `tiles` holds columns * rows stored ids (flags included), top row first.
    static TMXLayer* create(const std::string& name, int columns, int rows, std::unique_ptr<uint32_t[]> tiles,
                            ValueMap properties);

    const std::string& getLayerName() const { return _name; }
    // Columns and rows.
    Size getLayerSize() const { return Size(static_cast<float>(_columns), static_cast<float>(_rows)); }

    // The global id at column x, row y (row 0 is the top row), flip bits
    // masked off; 0 for an empty cell or a position outside the layer. The
    // flip bits go to `flags` when it is given. A position outside is logged
    // the first time; the layer reports how many there were when it goes.
    uint32_t getTileGIDAt(const Vec2& position, TMXTileFlags* flags = nullptr) const;
    // The columns * rows stored ids, flags included, top row first.
    const uint32_t* getTiles() const { return _tiles.get(); }

    const ValueMap& getProperties() const { return _properties; }
    // Value::Null when the layer has no such property.
    const Value& getProperty(const std::string& name) const;

    bool isVisible() const { return _visible; }
    void setVisible(bool visible) { _visible = visible; }
    float getOpacity() const { return _opacity; }
    void setOpacity(float opacity) { _opacity = opacity; }

    ~TMXLayer() override;

private:
    TMXLayer() = default;
    bool init(const std::string& name, int columns, int rows, std::unique_ptr<uint32_t[]> tiles, ValueMap properties);

    std::string _name;
    int _columns = 0;
    int _rows = 0;
    std::unique_ptr<uint32_t[]> _tiles;
    ValueMap _properties;
    bool _visible = true;
    float _opacity = 1.f;
    mutable std::size_t _misses = 0;
};

} // namespace stage
