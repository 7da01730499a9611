/*
 * Builds a blast from its record like any other enemy, with no bullets and the record's intValue
 * as damage.
 */
#include "objects/enemies/BurnObject.h"

BurnObject* BurnObject::create(TILE_MAP_DATA& record)
{
    return createEnemyKind<BurnObject>(record, FRAME);
}

bool BurnObject::selfInit(TILE_MAP_DATA& record)
{
    initFromRecord(record);
    setObjectType(GAME_OBJECT_TYPE_2_BURN_OBJECT);
    setBulletType(BULLET_TYPE_NONE);
    placeFromRecord(record, true);
    setDamage(record.intValue);
    return true;
}
