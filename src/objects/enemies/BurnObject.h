#pragma once
// The burn blast (kind 41) a broken chest may release. It never enters the
// level: the map that receives it explodes it at once, hurting the hero and
// killing enemies within 64 points, and then cleans it.
#include "objects/enemies/BaseEnemy.h"

class BurnObject : public BaseEnemy {
public:
    static constexpr const char* FRAME = "sprite_bolan.png";
    // The blast reaches anything closer than this (points).
    static constexpr float RADIUS_PT = 64.f;
    // A boss caught in it loses this many hit points.
    static constexpr float BOSS_HIT_POINTS = 2.f;

    // Stands on its cell; its damage is the record's integer value.
    static BurnObject* create(TILE_MAP_DATA& record);
    bool selfInit(TILE_MAP_DATA& record);
    using BaseEnemy::selfInit;

    // A blast only exists for the moment of its explosion: never saved.
    void serializedInstanceData(TILE_MAP_DATA&) override {}

protected:
    template <typename Kind>
    friend Kind* createEnemyKind(TILE_MAP_DATA& record, const std::string& frame);
    BurnObject() = default;
};
