/*
 * Changes nothing in the shared boss but its kind, which is set on the object and written last
 * when saving.
 */
#include "objects/enemies/ZuvSieuNhan.h"

ZuvSieuNhan* ZuvSieuNhan::create(TILE_MAP_DATA& record)
{
    return createEnemyKind<ZuvSieuNhan>(record, FRAME);
}

void ZuvSieuNhan::setOwnObjectType()
{
    setObjectType(GAME_OBJECT_TYPE_2_ZUV_SIEU_NHAN_BOSS);
}

void ZuvSieuNhan::serializedInstanceData(TILE_MAP_DATA& record)
{
    BrakkLaoDaiBoss::serializedInstanceData(record);
    record.type = GAME_OBJECT_TYPE_2_ZUV_SIEU_NHAN_BOSS;
}
