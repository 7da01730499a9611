#pragma once
// The question before a level is skipped for its price in gems: yes or no.
#include "game/BaseDialog.h"

class SkipLevelDialog : public BaseDialog {
public:
    static SkipLevelDialog* create();
    bool init() override;

    void setYesCallBack(const CloseCallBack& callback) { _yes = callback; }
    void setNoCallBack(const CloseCallBack& callback) { _no = callback; }
    stage::MenuItem* getBackItem() const override { return _noItem; }

protected:
    SkipLevelDialog() = default;

private:
    CloseCallBack _yes;
    CloseCallBack _no;
    stage::MenuItem* _noItem = nullptr;
};
