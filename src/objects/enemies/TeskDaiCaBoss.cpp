/*
 * Inherits its fight from the world 2 boss and replaces only the object type, both on the live
 * object and when saved.
 */
#include "objects/enemies/TeskDaiCaBoss.h"

TeskDaiCaBoss* TeskDaiCaBoss::create(TILE_MAP_DATA& record)
{
    return createEnemyKind<TeskDaiCaBoss>(record, FRAME);
}

void TeskDaiCaBoss::setOwnObjectType()
{
    setObjectType(GAME_OBJECT_TYPE_2_TESK_DAI_CA_BOSS);
}

void TeskDaiCaBoss::serializedInstanceData(TILE_MAP_DATA& record)
{
    BrakkLaoDaiBoss::serializedInstanceData(record);
    record.type = GAME_OBJECT_TYPE_2_TESK_DAI_CA_BOSS;
}
