#pragma once
// The boss of world 3 (kind 34). It fights as the world 2 boss does;
// its kind gives it its own skeleton and enemy.json values.
#include "objects/enemies/BrakkLaoDaiBoss.h"

class TeskDaiCaBoss : public BrakkLaoDaiBoss {
public:
    static TeskDaiCaBoss* create(TILE_MAP_DATA& record);

    void setOwnObjectType() override;
    void serializedInstanceData(TILE_MAP_DATA& record) override;

protected:
    template <typename Kind>
    friend Kind* createEnemyKind(TILE_MAP_DATA& record, const std::string& frame);
    TeskDaiCaBoss() = default;
};
