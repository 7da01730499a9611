#pragma once
// The full-life reward once the countdown is over: collecting flies a life
// and an ice cream up to the counters, then gives 4 lives and 15 ice creams,
// saves them, tells the screens, and closes.
#include "ui/BasePopup.h"

class AlivePopup : public BasePopup {
public:
    static constexpr float FLY_SECONDS = 1.f;
    static constexpr const char* COLLECT_SOUND = "sync_assets/sound/GemLifeCollect.ogg";

    static AlivePopup* create();

    void createBackgroundPopup() override;
    void createCloseIcon() override {}

    // What the collect button does.
    void onCollect();
    // The reward itself, when the life icon arrives.
    void giveReward();
    bool getIsCollecting() const { return _collecting; }

protected:
    AlivePopup() = default;

private:
    bool _collecting = false;
    stage::Node* _flyingLife = nullptr;
    stage::Node* _flyingKem = nullptr;
};
