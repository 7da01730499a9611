/*
 * Builds a piece of water scenery from a map record and writes it back. parse() supplies the image
 * name, create() makes the sprite from it, and selfInit() takes over position, cell and depth.
 */
#include "objects/terrain/WaterEnvironment.h"

#include "engine/core/Log.h"
#include "engine/render/Texture2D.h"

using namespace stage;

void WaterEnvironment::parse(const ValueMap& properties, TILE_MAP_DATA& record)
{
    auto image = properties.find("ImageIndex");
    // Leaves before the type is set, so the record stays as it came in.
    if (image == properties.end()) return;
    record.imageName = image->second.asString();
    record.type = GAME_OBJECT_TYPE_2_WATER_ENVIRONMENT;
}

WaterEnvironment* WaterEnvironment::create(TILE_MAP_DATA& record)
{
    auto* scenery = new WaterEnvironment();
    // The object is not yet autoreleased here, so a failed one is deleted directly.
    if (record.imageName.empty() || !scenery->initWithSpriteFrameName(record.imageName)) {
        STAGE_LOG_WARN("WaterEnvironment: no sprite frame \"%s\"; cell (%d, %d) shows no scenery",
                       record.imageName.c_str(), record.row, record.column);
        delete scenery;
        return nullptr;
    }
    scenery->selfInit(record);
    scenery->autorelease();
    return scenery;
}

void WaterEnvironment::selfInit(TILE_MAP_DATA& record)
{
    setPosition(record.position);
    setInitCoordinate(CELL_COORDINATE(record.row, record.column));
    setObjectType(GAME_OBJECT_TYPE_2_WATER_ENVIRONMENT);
    _imageName = record.imageName;
    _depth = record.intValue;
    if (Texture2D* texture = getTexture()) texture->setAliasTexParameters();
    // The depth doubles as the global draw order: a record value of -40 draws at -40.
    setGlobalZOrder(static_cast<float>(_depth));
}

void WaterEnvironment::serializedInstanceData(TILE_MAP_DATA& record)
{
    record.type = GAME_OBJECT_TYPE_2_WATER_ENVIRONMENT;
    record.intValue = _depth;
    record.imageName = _imageName;
}
