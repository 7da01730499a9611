#pragma once
// Sliding spikes (kind 40): they wait "Timer" seconds, slide 32 points out
// of their block over 32 frames, wait, and slide back. "MoveDirection"
// "Down" points them down out of a ceiling. Every sliding spike with the same
// "IsVisible" (out at the start) moves in step with the others, also one
// built later when its cell comes into view.
#include <vector>

#include "objects/enemies/BaseEnemy.h"

class SpineTrap1 : public BaseEnemy {
public:
    static constexpr const char* FRAME = "chong.png";
    static constexpr int SPIKE_GLOBAL_Z = -43;
    // How far the spikes travel, one point a frame.
    static constexpr int TRAVEL_PT = 32;
    static constexpr int FRAMES_PER_SECOND = 60;
    // The body covers this part of the frame's height.
    static constexpr float BODY_HEIGHT_PART = 0.6f;

    // At its record's position; null without the frame.
    static SpineTrap1* create(TILE_MAP_DATA& record);
    bool selfInit(TILE_MAP_DATA& record);
    using BaseEnemy::selfInit;
    // Takes the phase of the first live spike of its group.
    virtual void startAnimation();

    void createBody(b2World* world) override;
    // Moves itself one frame along its cycle; the map adds nothing.
    stage::Vec2 move() override;
    bool revertDirection() override { return true; }
    void update(float) override {}
    stage::Vec2 getSavePosition() override { return _startPosition; }
    // Type, direction, Timer (seconds), the group flag and the start place.
    void serializedInstanceData(TILE_MAP_DATA& record) override;

    int getTime() const { return _period; }
    void setTime(int frames) { _period = frames; }
    bool getOriginVisible() const { return _originVisible; }
    void setOriginVisible(bool visible) { _originVisible = visible; }
    int getOffset() const { return _offset; }
    int getWait() const { return _wait; }
    bool getIsWaiting() const { return _waiting; }
    bool getIsSlidingOut() const { return _slidingOut; }
    // Where the spikes are when fully in (points, the map's y).
    float getRetractedY() const;
    // The live sliding spikes, oldest first.
    static const std::vector<SpineTrap1*>& getInstances() { return instances(); }

    ~SpineTrap1() override;

protected:
    template <typename Kind>
    friend Kind* createEnemyKind(TILE_MAP_DATA& record, const std::string& frame);
    SpineTrap1() = default;
    static std::vector<SpineTrap1*>& instances();
    // Out is up, or down for spikes that point down.
    float outward() const { return _flippedY ? -1.f : 1.f; }
    void placeAtOffset();

    int _period = 0;
    bool _originVisible = false;
    stage::Vec2 _startPosition;
    int _offset = 0;
    int _wait = 0;
    bool _waiting = true;
    bool _slidingOut = false;
};
