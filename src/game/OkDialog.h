#pragma once
// A message with one OK button: a world unlocked (types 2 to 5, with the
// world's picture) or a given text (type 6).
#include <string>

#include "game/BaseDialog.h"

class OkDialog : public BaseDialog {
public:
    enum OK_DIALOG_TYPE {
        OK_DIALOG_TYPE_UNLOCK_WORLD_2 = 2,
        OK_DIALOG_TYPE_UNLOCK_WORLD_3 = 3,
        OK_DIALOG_TYPE_UNLOCK_WORLD_4 = 4,
        OK_DIALOG_TYPE_UNLOCK_WORLD_5 = 5,
        OK_DIALOG_TYPE_MESSAGE = 6,
    };

    static OkDialog* create(int type, const std::string& text);
    bool initWithType(int type, const std::string& text);

    void setOKCallBack(const CloseCallBack& callback) { _ok = callback; }
    int getType() const { return _type; }
    stage::MenuItem* getBackItem() const override { return _okItem; }

    static std::string getTitleFrame(int type);
    // The unlocked world's picture ("" for other types).
    static std::string getPictureFrame(int type);

protected:
    OkDialog() = default;

private:
    int _type = 0;
    CloseCallBack _ok;
    stage::MenuItem* _okItem = nullptr;
};
