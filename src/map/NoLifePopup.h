#pragma once
// Told when the lives are gone: what the full-life reward brings (4 lives, 15
// ice creams), the time left until it (updated every second while the player
// has neither lives nor hearts), a way to the shop and a way to ask friends.
// When the wait is over it closes and posts "COUNTDOWN_FINISHED_MESSAGE".
#include <functional>
#include <string>

#include "ui/BasePopup.h"

namespace stage {
class Label;
class Scene;
}

class NoLifePopup : public BasePopup {
public:
    static constexpr const char* FONT = "BerlinSansFBDemi-Bold.ttf";
    static constexpr float REWARD_FONT_SIZE = 22.f;
    static constexpr float COUNTDOWN_FONT_SIZE = 21.f;
    static constexpr float UPDATE_SECONDS = 1.f;

    static NoLifePopup* create();

    void createBackgroundPopup() override;
    void setListeners() override;
    void showDialog(stage::Ref* sender) override;

    // One tick of the countdown label (also what the per-second update does).
    void updateCountdown(float dt);
    bool getIsCounting() const { return _counting; }
    const std::string& getCountdownText() const;
    // "%02dh\n%02dm" above an hour, "%02dm\n%02ds" above a minute, "%02ds" below.
    static std::string formatRemain(int64_t seconds);

    // Where the shop button goes; the shop screen installs its factory.
    static void setShopSceneFactory(std::function<stage::Scene*()> factory);
    // What the ask-friends button does after closing the popup instead of
    // the default, SocialAdapter::openAskFriendDialog (which logs in first
    // when needed).
    static void setAskFriendsHandler(std::function<void()> handler);

protected:
    NoLifePopup() = default;

private:
    void startCounting();
    void stopCounting();
    stage::Label* _countdownLabel = nullptr;
    bool _counting = false;
};
