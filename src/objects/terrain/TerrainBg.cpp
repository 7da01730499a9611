/*
 * Shows a background frame whose draw depth comes from the record's integer, and saves both so the
 * block returns at the same depth.
 */
#include "objects/terrain/TerrainBg.h"

using namespace stage;

void TerrainBg::parse(const ValueMap& properties, TILE_MAP_DATA& record)
{
    auto image = properties.find("ImageIndex");
    // Without the property the record is left untouched, its kind included.
    if (image == properties.end()) return;
    record.imageName = image->second.asString();
    record.type = GAME_OBJECT_TYPE_2_ROCK_BG;
}

TerrainBg* TerrainBg::create(TILE_MAP_DATA& record)
{
    return createTerrainKind<TerrainBg>(record, record.imageName);
}

void TerrainBg::selfInit(TILE_MAP_DATA& record)
{
    initFromRecord(record, GAME_OBJECT_TYPE_2_ROCK_BG);
    _imageName = record.imageName;
    // parse() does not set this value, so it must be in the record before the block is built.
    _depth = record.intValue;
    setGlobalZOrder(static_cast<float>(_depth));
    usePixelFiltering();
}

void TerrainBg::serializedInstanceData(TILE_MAP_DATA& record)
{
    record.type = GAME_OBJECT_TYPE_2_ROCK_BG;
    record.imageName = _imageName;
    record.intValue = _depth;
}
