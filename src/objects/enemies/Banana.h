#pragma once
// The monkey's banana (kind 42): spins, flies 3 points a frame sideways and,
// unless thrown level, falls faster by 0.2 points a frame every frame.
#include "objects/enemies/BaseBullet.h"

class Banana : public BaseBullet {
public:
    static constexpr const char* FRAME = "banana.png";
    static constexpr const char* SOUND = "sync_assets/sound/MonkeyAttack.ogg";
    static constexpr float SIDE_STEP_PT = 3.f;         // points per frame
    static constexpr float FALL_ACCELERATION_PT = 0.2f;  // points per frame, per frame
    static constexpr float SPIN_SECONDS = 0.5f;        // one turn

    static Banana* create(GameObject* shooter);

    void selfInit() override;
    stage::Vec2 move() override;
    bool getIsHorizalBullet() override { return _horizontal; }
    void setIsHorizalBullet(bool horizontal) override { _horizontal = horizontal; }
    bool getStartAnimate() const { return _startAnimate; }
    void setStartAnimate(bool start) { _startAnimate = start; }

protected:
    friend class BaseBullet;
    Banana() = default;
    bool _startAnimate = true;
    bool _horizontal = false;
};
