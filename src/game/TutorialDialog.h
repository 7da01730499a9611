#pragma once
// A tutorial card ("tut/tut<index>.png"): it scales in over the shadow and
// closes itself after five seconds or on its close button; closing runs the
// close callback (the level resumes).
#include "game/BaseDialog.h"

class TutorialDialog : public BaseDialog {
public:
    static constexpr float SHOW_SECONDS = 5.f;
    static constexpr float SCALE_IN_SECONDS = 0.2f;

    static TutorialDialog* create(int index);
    bool initWithIndex(int index);

    void showDialog(stage::Ref* sender) override;
    int getIndex() const { return _index; }
    stage::MenuItem* getBackItem() const override { return _closeItem; }

protected:
    TutorialDialog() = default;

private:
    int _index = 0;
    stage::MenuItem* _closeItem = nullptr;
};
