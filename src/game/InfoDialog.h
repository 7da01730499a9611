#pragma once
// A yes-or-no question with a title and mascot by type and a wrapped message,
// and a busy indicator for while an answer is awaited.
#include <string>

#include "game/BaseDialog.h"

class LoadingItem;

class InfoDialog : public BaseDialog {
public:
    enum INFO_DIALOG_TYPE {
        INFO_DIALOG_TYPE_NOT_ENOUGH_GEM = 1,
        INFO_DIALOG_TYPE_NOT_ENOUGH_COIN = 2,
        INFO_DIALOG_TYPE_QUIT_LEVEL = 3,
        INFO_DIALOG_TYPE_RATE = 4,
    };
    static constexpr float MESSAGE_FONT_SIZE = 23.f;

    static InfoDialog* create(int type, const std::string& text);
    bool initWithType(int type, const std::string& text);

    void setYesCallBack(const CloseCallBack& callback) { _yes = callback; }
    void setNoCallBack(const CloseCallBack& callback) { _no = callback; }
    void showLoading();
    void hideLoading();
    LoadingItem* getLoadingItem() const { return _loading; }

    int getType() const { return _type; }
    const std::string& getMessage() const { return _message; }
    stage::MenuItem* getBackItem() const override { return _noItem; }

    // Title and mascot pictures of a type ("" for an unknown type).
    static std::string getTitleFrame(int type);
    static std::string getMascotFrame(int type);

protected:
    InfoDialog() = default;

private:
    int _type = 0;
    std::string _message;
    CloseCallBack _yes;
    CloseCallBack _no;
    stage::MenuItem* _noItem = nullptr;
    LoadingItem* _loading = nullptr;
};
