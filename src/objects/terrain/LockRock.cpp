/*
 * Builds the lock cell from a transparent frame; as its behaviour is fixed, only the kind travels
 * through the record.
 */
#include "objects/terrain/LockRock.h"

using namespace stage;

void LockRock::parse(const ValueMap&, TILE_MAP_DATA& record)
{
    record.type = GAME_OBJECT_TYPE_2_LOCK_ROCK;
}

LockRock* LockRock::create(TILE_MAP_DATA& record)
{
    return createTerrainKind<LockRock>(record, FRAME);
}

void LockRock::selfInit(TILE_MAP_DATA& record)
{
    initFromRecord(record, GAME_OBJECT_TYPE_2_LOCK_ROCK);
}

void LockRock::serializedInstanceData(TILE_MAP_DATA& record)
{
    record.type = GAME_OBJECT_TYPE_2_LOCK_ROCK;
}
