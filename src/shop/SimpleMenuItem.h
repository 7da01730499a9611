#pragma once
// The standard button of every screen and dialog: one picture that squashes
// and springs back when pressed and, when bouncing, pulses gently while idle.
#include <string>

#include "shop/BasicMenuItem.h"

class SimpleMenuItem : public BasicMenuItem {
public:
    // The pulse's phase runs at a sixth of real time and wraps past 10 pi.
    static constexpr float PULSE_PHASE_RATE = 1.f / 6.f;
    static constexpr float PULSE_AMPLITUDE = 0.05f;
    static constexpr float PULSE_FREQUENCY = 10.f;

    // A button of `normal` (`selected` is not shown); null when the picture is missing.
    static SimpleMenuItem* create(const std::string& normal, const std::string& selected, const Callback& callback);

    void selected() override;
    stage::Action* createSelectedAction() override;
    stage::Action* createUnselectedAction() override;
    void onEnter() override;
    void onExit() override;

    bool getBouncing() const { return _bouncing; }
    // Starts or stops the idle pulse (stopping puts the scale back to 1).
    void setBouncing(bool bouncing);
    float getPhase() const { return _phase; }
    // One frame of the pulse.
    void updatePulse(float dt);

protected:
    SimpleMenuItem() = default;
    void startPulse();
    void stopPulse();

    bool _bouncing = false;
    bool _pulsing = false;
    float _phase = 0.f;
};
