#pragma once
// The porcupine's quill (kind 43): flies level, 10 points a frame, the way
// the porcupine faced when it shot.
#include "objects/enemies/BaseBullet.h"

class SpineBullet : public BaseBullet {
public:
    static constexpr const char* FRAME = "long_nhim.png";
    static constexpr const char* SOUND = "sync_assets/sound/PorcupineAttack.ogg";
    static constexpr float MOVE_STEP_PT = 10.f;  // points per frame

    static SpineBullet* create(GameObject* shooter);

    void selfInit() override;
    bool getStartAnimate() const { return _startAnimate; }
    void setStartAnimate(bool start) { _startAnimate = start; }

protected:
    friend class BaseBullet;
    SpineBullet() = default;
    bool _startAnimate = false;
};
