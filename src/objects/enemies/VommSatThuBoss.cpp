/*
 * Another variant of the shared boss: the base class does the work, and this type overrides the
 * kind it sets and saves.
 */
#include "objects/enemies/VommSatThuBoss.h"

VommSatThuBoss* VommSatThuBoss::create(TILE_MAP_DATA& record)
{
    return createEnemyKind<VommSatThuBoss>(record, FRAME);
}

void VommSatThuBoss::setOwnObjectType()
{
    setObjectType(GAME_OBJECT_TYPE_2_VOMM_SAT_THU_BOSS);
}

void VommSatThuBoss::serializedInstanceData(TILE_MAP_DATA& record)
{
    BrakkLaoDaiBoss::serializedInstanceData(record);
    record.type = GAME_OBJECT_TYPE_2_VOMM_SAT_THU_BOSS;
}
