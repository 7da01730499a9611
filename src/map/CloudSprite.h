#pragma once
// A cloud drifting across the world map, a few points a frame to the left.
#include "engine/scene/Sprite.h"

class CloudSprite : public stage::Sprite {
public:
    static constexpr const char* FRAME = "level/float_cloud.png";

    // A cloud on its frame moving `speed` points a frame; null when the frame
    // is missing.
    static CloudSprite* create(int speed = 1);

    int getSpeed() const { return _speed; }
    void setSpeed(int speed) { _speed = speed; }

protected:
    CloudSprite() = default;

private:
    int _speed = 1;
};
