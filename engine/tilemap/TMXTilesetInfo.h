#pragma once
// What a map knows of one of its tilesets: its name, the first global tile id
// it owns and the geometry of its tiles. The image is named, never loaded.
#include <cstdint>
#include <string>

#include "engine/core/Geometry.h"

namespace stage {

struct TMXTilesetInfo {
    std::string name;
    // Global ids firstGid .. firstGid + tileCount - 1 belong to this tileset.
    uint32_t firstGid = 0;
    uint32_t tileCount = 0;
    uint32_t columns = 0;
    // In the map file's pixels.
    Size tileSize;
    int spacing = 0;
    int margin = 0;
    // As written in the file (relative to the tileset file's directory).
    std::string imageSource;
    // The external tileset file's path as written in the map, or "".
    std::string source;
};

} // namespace stage
