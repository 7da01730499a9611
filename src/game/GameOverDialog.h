#pragma once
// The failed level: the score counts up to the total (7 points a frame), then
// the sounds stop, the share, shop and map buttons answer and an
// interstitial follows.
#include "game/ScoreDialog.h"

class GameOverDialog : public ScoreDialog {
public:
    static constexpr int COUNT_STEP = 7;

    static GameOverDialog* create();
    bool init() override;

    void setShareCallBack(const CloseCallBack& callback) { _share = callback; }
    void setGoToShopCallBack(const CloseCallBack& callback) { _goToShop = callback; }
    void setGoToMainMenuCallBack(const CloseCallBack& callback) { _goToMainMenu = callback; }

    void showDialog(stage::Ref* sender) override;
    stage::MenuItem* getBackItem() const override { return _mapItem; }

protected:
    GameOverDialog() = default;
    int getCountStep() const override { return COUNT_STEP; }
    void onCountFinished() override;

private:
    CloseCallBack _share;
    CloseCallBack _goToShop;
    CloseCallBack _goToMainMenu;
    stage::MenuItem* _mapItem = nullptr;
};
