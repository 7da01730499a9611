/*
 * Accepts one "ObjectType" and passes the work on to WaterEnvironment, for parsing and for
 * building alike.
 */
#include "objects/terrain/BaseWaterEnviroment.h"

#include "engine/core/Log.h"
#include "objects/terrain/WaterEnvironment.h"

using namespace stage;

void BaseWaterEnviroment::parse(const ValueMap& properties, TILE_MAP_DATA& record)
{
    auto type = properties.find("ObjectType");
    if (type == properties.end()) return;
    // Checked before delegating, so a foreign name is logged and the record keeps whatever it
    // held.
    if (getWaterEnvironmentType(type->second.asString()) != GAME_OBJECT_TYPE_2_WATER_ENVIRONMENT) {
        STAGE_LOG("BaseWaterEnviroment::parse: unknown ObjectType \"%s\"; nothing is built",
                  type->second.asString().c_str());
        return;
    }
    WaterEnvironment::parse(properties, record);
}

GameObject* BaseWaterEnviroment::create(TILE_MAP_DATA& record)
{
    // Scenery and terrain records share one struct, so the kind has to be checked before building.
    if (record.type != GAME_OBJECT_TYPE_2_WATER_ENVIRONMENT) return nullptr;
    return WaterEnvironment::create(record);
}
