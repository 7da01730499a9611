#pragma once
// An ice cream (kind 20), also the hero's ammunition. Shown, it rises out of its block. Picked up, it flashes a star burst and rises with its amount.
#include "objects/bonus/BaseBonus.h"

class BonusGun : public BaseBonus {
public:
    static constexpr const char* FRAME = "Kem.png";
    static constexpr float SHOW_SECONDS = 0.5f;

    static BonusGun* create(TILE_MAP_DATA& record);

    void createBody(b2World* world) override { createOctagonBody(world); }
    void removeInstance() override { playEatEffect(); }
    // Rises to sit on top of the block it came out of.
    void animateShow() override;

protected:
    template <typename Kind>
    friend Kind* createBonusKind(TILE_MAP_DATA& record, const std::string& frame, GAME_OBJECT_TYPE_2 type);

    BonusGun() = default;
};
