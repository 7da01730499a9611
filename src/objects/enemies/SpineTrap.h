#pragma once
// Fixed spikes (kind 39): a row of points on one face of their cell, turned
// by "MoveDirection" ("Left", "Right", "Down", anything else up). They never
// move; touching them costs the hero their damage.
#include "objects/enemies/BaseEnemy.h"

class SpineTrap : public BaseEnemy {
public:
    static constexpr const char* FRAME = "chong.png";
    // Spikes draw behind the enemies, just in front of the terrain.
    static constexpr int SPIKE_GLOBAL_Z = -43;
    // The base of the spikes sits this far inside the cell face (points).
    static constexpr float INSET_PT = 5.f;

    // Placed against its cell face; null without the frame.
    static SpineTrap* create(TILE_MAP_DATA& record);
    bool selfInit(TILE_MAP_DATA& record);
    using BaseEnemy::selfInit;

    // The box of the frame turned with the spikes.
    void createBody(b2World* world) override;
    bool revertDirection() override { return true; }
    void update(float) override {}
    virtual void runDefaultAnimate() {}
    virtual void runAttackAnimate() {}
    stage::Vec2 getSavePosition() override { return _recordPosition; }
    void serializedInstanceData(TILE_MAP_DATA& record) override;

protected:
    template <typename Kind>
    friend Kind* createEnemyKind(TILE_MAP_DATA& record, const std::string& frame);
    SpineTrap() = default;

    stage::Vec2 _recordPosition;
};
