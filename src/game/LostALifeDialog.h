#pragma once
// Told after a death that cost a life: resume, skip the level, or back to the
// main menu.
#include "game/BaseDialog.h"

class LostALifeDialog : public BaseDialog {
public:
    static LostALifeDialog* create();
    bool init() override;

    void setResumeCallBack(const CloseCallBack& callback) { _resume = callback; }
    void setSkipLevelCallBack(const CloseCallBack& callback) { _skipLevel = callback; }
    void setGoToMainMenuCallBack(const CloseCallBack& callback) { _goToMainMenu = callback; }
    stage::MenuItem* getBackItem() const override { return _resumeItem; }

protected:
    LostALifeDialog() = default;

private:
    CloseCallBack _resume;
    CloseCallBack _skipLevel;
    CloseCallBack _goToMainMenu;
    stage::MenuItem* _resumeItem = nullptr;
};
