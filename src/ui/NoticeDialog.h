#pragma once
// The notice shown on the very first main menu: what logging in to Facebook
// brings, with a Facebook button (callback 1) and a close button. Closing it
// (closeDialog) flies it out and then runs callback 2.
#include <functional>
#include <string>
#include <vector>

#include "game/BaseDialog.h"

namespace stage {
class Label;
class MenuItemSprite;
}

class NoticeDialog : public BaseDialog {
public:
    static constexpr const char* FONT = "arial.ttf";
    static constexpr float FONT_SIZE = 17.f;
    // Lines wrap at this share of the board's width.
    static constexpr float TEXT_WIDTH_SHARE = 0.8f;
    static constexpr float LINE_GAP_PT = 12.f;
    static constexpr float ICON_OVER_TOP_PT = 10.f;

    // The lines the notice shows, in order.
    static const std::vector<std::string>& getLines();

    static NoticeDialog* create();
    bool init() override;

    void setCallback1(const std::function<void()>& callback) { _callback1 = callback; }
    void setCallback2(const std::function<void()>& callback);
    void textSetup();
    void btnsSetup();
    void addInfo(const std::string& text);

    stage::MenuItemSprite* getFacebookItem() const { return _facebookItem; }
    stage::MenuItemSprite* getCloseItem() const { return _closeItem; }
    const std::vector<stage::Label*>& getInfoLabels() const { return _labels; }
    stage::MenuItem* getBackItem() const override;

protected:
    NoticeDialog() = default;

private:
    stage::MenuItemSprite* _facebookItem = nullptr;
    stage::MenuItemSprite* _closeItem = nullptr;
    std::function<void()> _callback1;
    std::function<void()> _callback2;
    std::vector<stage::Label*> _labels;
};
