#pragma once
// A gem (kind 21). Picked up, it flashes a star burst and rises with its amount.
#include "objects/bonus/BaseBonus.h"

class BonusGem : public BaseBonus {
public:
    static constexpr const char* FRAME = "Gem.png";

    static BonusGem* create(TILE_MAP_DATA& record);

    void createBody(b2World* world) override { createOctagonBody(world); }
    void removeInstance() override { playEatEffect(); }

protected:
    template <typename Kind>
    friend Kind* createBonusKind(TILE_MAP_DATA& record, const std::string& frame, GAME_OBJECT_TYPE_2 type);

    BonusGem() = default;
};
