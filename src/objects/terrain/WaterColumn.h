#pragma once
// One spring of a water surface: its height above the bottom of the water
// area, its vertical speed and the height it settles back to (points).
#include "engine/core/Ref.h"

class WaterColumn : public stage::Ref {
public:
    static WaterColumn* create(float restHeight);

    float getHeight() const { return _height; }
    void setHeight(float height) { _height = height; }
    float getSpeed() const { return _speed; }
    void setSpeed(float speed) { _speed = speed; }
    float getRestHeight() const { return _restHeight; }
    void setRestHeight(float height) { _restHeight = height; }

protected:
    WaterColumn() = default;

    float _height = 0.f;
    float _speed = 0.f;
    float _restHeight = 0.f;
};
