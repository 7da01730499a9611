#pragma once
// The star (kind 24), released by a star block: its two frames alternate,
// and eating it gives the hero a spell of invulnerability. It is never saved.
#include "objects/bonus/BaseBonus.h"

class BonusStar : public BaseBonus {
public:
    static constexpr const char* FRAME = "star1.png";
    static constexpr const char* SECOND_FRAME = "star2.png";
    static constexpr float FRAME_SECONDS = 0.2f;

    static BonusStar* create(TILE_MAP_DATA& record);

    void selfInit() override;
    void createBody(b2World* world) override { createOctagonBody(world); }
    // Gone at once, with no effect.
    void removeInstance() override;
    // A star leaves no record behind.
    void serializedInstanceData(TILE_MAP_DATA&) override {}

protected:
    template <typename Kind>
    friend Kind* createBonusKind(TILE_MAP_DATA& record, const std::string& frame, GAME_OBJECT_TYPE_2 type);

    BonusStar() = default;
};
