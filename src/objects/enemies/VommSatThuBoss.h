#pragma once
// The boss of world 4 (kind 35). It fights as the world 2 boss does;
// its kind gives it its own skeleton and enemy.json values.
#include "objects/enemies/BrakkLaoDaiBoss.h"

class VommSatThuBoss : public BrakkLaoDaiBoss {
public:
    static VommSatThuBoss* create(TILE_MAP_DATA& record);

    void setOwnObjectType() override;
    void serializedInstanceData(TILE_MAP_DATA& record) override;

protected:
    template <typename Kind>
    friend Kind* createEnemyKind(TILE_MAP_DATA& record, const std::string& frame);
    VommSatThuBoss() = default;
};
