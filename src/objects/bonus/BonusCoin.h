#pragma once
// A coin (kind 19). Every coin shows the same frame of a seven-frame spin;
// picked up, it bursts into stars.
#include "objects/bonus/BaseBonus.h"

class BonusCoin : public BaseBonus {
public:
    static constexpr float COIN_GONE_SECONDS = 0.2f;
    static constexpr const char* STARS_PARTICLES = "particle/stars.plist";

    // "Coin_1.png" .. "Coin_7.png": `frame` counts from 0.
    static BonusCoin* create(TILE_MAP_DATA& record, int frame);
    static std::string frameName(int frame);

    void setFrame(int frame) override;
    int getFrame() const { return _frame; }
    void createBody(b2World* world) override { createOctagonBody(world); }
    // Hidden at once, stars where it was, gone 0.2 s later.
    void removeInstance() override;

protected:
    template <typename Kind>
    friend Kind* createBonusKind(TILE_MAP_DATA& record, const std::string& frame, GAME_OBJECT_TYPE_2 type);

    BonusCoin() = default;

    int _frame = 0;
};
