/*
 * Builds the invisible wall from a transparent frame. It has no state of its own, so its kind is
 * all that parsing and saving write.
 */
#include "objects/terrain/InvisibleRock.h"

using namespace stage;

void InvisibleRock::parse(const ValueMap&, TILE_MAP_DATA& record)
{
    record.type = GAME_OBJECT_TYPE_2_INVISIBLE;
}

InvisibleRock* InvisibleRock::create(TILE_MAP_DATA& record)
{
    return createTerrainKind<InvisibleRock>(record, FRAME);
}

void InvisibleRock::selfInit(TILE_MAP_DATA& record)
{
    initFromRecord(record, GAME_OBJECT_TYPE_2_INVISIBLE);
}

void InvisibleRock::serializedInstanceData(TILE_MAP_DATA& record)
{
    record.type = GAME_OBJECT_TYPE_2_INVISIBLE;
}
