/*
 * Builds a Rock first and then changes its kind and depth, which Rock::selfInit() would otherwise
 * decide.
 */
#include "objects/terrain/RockWater.h"

RockWater* RockWater::create(TILE_MAP_DATA& record)
{
    return createTerrainKind<RockWater>(record, record.imageName);
}

void RockWater::selfInit(TILE_MAP_DATA& record)
{
    Rock::selfInit(record);
    setObjectType(GAME_OBJECT_TYPE_2_ROCK_WATER);
    setGlobalZOrder(ROCK_WATER_GLOBAL_Z);
}
