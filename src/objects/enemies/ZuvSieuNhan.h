#pragma once
// The boss of world 5 (kind 36, "ZuvSieuNhanBoss" in the maps). It fights
// as the world 2 boss does; its kind gives it its own skeleton and
// enemy.json values.
#include "objects/enemies/BrakkLaoDaiBoss.h"

class ZuvSieuNhan : public BrakkLaoDaiBoss {
public:
    static ZuvSieuNhan* create(TILE_MAP_DATA& record);

    void setOwnObjectType() override;
    void serializedInstanceData(TILE_MAP_DATA& record) override;

protected:
    template <typename Kind>
    friend Kind* createEnemyKind(TILE_MAP_DATA& record, const std::string& frame);
    ZuvSieuNhan() = default;
};
