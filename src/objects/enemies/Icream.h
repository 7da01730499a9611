#pragma once
// The hero's ice cream (kind 44): flies level, 10 points a frame, the way the
// map throws it.
#include "objects/enemies/BaseBullet.h"

class Icream : public BaseBullet {
public:
    static constexpr const char* FRAME = "Kem.png";
    static constexpr float MOVE_STEP_PT = 10.f;  // points per frame

    static Icream* create(GameObject* shooter);

    void selfInit() override;
    bool getStartAnimate() const { return _startAnimate; }
    void setStartAnimate(bool start) { _startAnimate = start; }

protected:
    friend class BaseBullet;
    Icream() = default;
    bool _startAnimate = false;
};
