#include "objects/terrain/BaseWaterEnviroment.h"

#include "game/MapObjectFactory.h"

using namespace stage;

void BaseWaterEnviroment::parse(const ValueMap& properties, TILE_MAP_DATA& record)
{
    auto type = properties.find("ObjectType");
    auto image = properties.find("ImageIndex");
    if (type == properties.end() || image == properties.end()) return;
    if (getWaterEnvironmentType(type->second.asString()) != GAME_OBJECT_TYPE_2_WATER_ENVIRONMENT) return;
    record.imageName = image->second.asString();
    record.type = GAME_OBJECT_TYPE_2_WATER_ENVIRONMENT;
}

GameObject* BaseWaterEnviroment::create(TILE_MAP_DATA& record)
{
    if (record.type != GAME_OBJECT_TYPE_2_WATER_ENVIRONMENT) return nullptr;
    return MapObjectFactory::noFactoryFor(record.type);
}
