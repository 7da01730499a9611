#pragma once
// The completed level: the score counts up to the total (20 points a frame)
// with the counting sound, then each earned star drops in with its glow and
// its sound, one after the other; after the last the share, shop, retry and
// next buttons answer and an interstitial follows.
#include <functional>
#include <string>

#include "game/ScoreDialog.h"

class GameCompleteDialogv2 : public ScoreDialog {
public:
    static constexpr int COUNT_STEP = 20;
    static constexpr int MAX_STARS = 3;
    static constexpr const char* COUNTING_SOUND = "sync_assets/sound/ScoreCounter.ogg";
    static constexpr float STAR_START_SCALE = 5.f;
    static constexpr float STAR_FADE_S = 0.01f;
    static constexpr float STAR_SHRINK_S = 0.3f;
    static constexpr float STAR_SHRINK_EASE_RATE = 5.f;
    static constexpr float STAR_RISE_S = 0.3f;
    static constexpr float STAR_RETURN_S = 0.5f;
    static constexpr float STAR_GLOW_SCALE = 0.25f;

    static GameCompleteDialogv2* create();
    bool init() override;

    void setShareCallBack(const CloseCallBack& callback) { _share = callback; }
    void setNextCallBack(const CloseCallBack& callback) { _next = callback; }
    void setAgainCallBack(const CloseCallBack& callback) { _again = callback; }
    void setGoToShopCallBack(const CloseCallBack& callback) { _goToShop = callback; }

    void showDialog(stage::Ref* sender) override;
    // A transparent cover that swallows every touch of the dialog while the
    // shop is shown over the level.
    void disableTouch();
    void enableTouch();
    bool getIsTouchDisabled() const { return _touchCover != nullptr; }

    // The sound of star 1, 2 or 3.
    static std::string getStarSound(int star);
    // Asks for the friends' scores of the level when the player has a
    // Facebook id; installed by the game-services client.
    static void setFriendScoresRequester(std::function<void(int level)> requester);

protected:
    GameCompleteDialogv2() = default;
    int getCountStep() const override { return COUNT_STEP; }
    void onCountFinished() override;

private:
    void animateNextStar();

    CloseCallBack _share;
    CloseCallBack _next;
    CloseCallBack _again;
    CloseCallBack _goToShop;
    stage::Node* _stars[MAX_STARS] = {};
    stage::Vec2 _starPlaces[MAX_STARS];
    unsigned _countingSound = 0;
    stage::Node* _touchCover = nullptr;
};
