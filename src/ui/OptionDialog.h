#pragma once
// The options of the main menu: the music and sound switches, kept in the
// configuration record, the Facebook logout (shown only to a logged-in
// player) and the quit button, which hands the dialog back to its owner
// through the close callback.
#include "game/BaseDialog.h"

namespace stage {
class MenuItemSprite;
}

class OptionDialog : public BaseDialog {
public:
    static constexpr const char* SHEET = "option_dialog.plist";
    // The board's x in the visible area.
    static constexpr float FRAME_X_PT = 200.f;

    static OptionDialog* create();
    bool init() override;

    void soundBG(stage::Ref* sender);
    void soundVFX(stage::Ref* sender);
    void logout(stage::Ref* sender);
    void exitOption(stage::Ref* sender);
    // Hides the logout button once the player has logged out.
    void adaptDisplayAfterLogout();

    stage::MenuItemSprite* getMusicItem() const { return _musicItem; }
    stage::MenuItemSprite* getSoundItem() const { return _soundItem; }
    stage::MenuItemSprite* getLogoutItem() const { return _logoutItem; }
    stage::MenuItemSprite* getQuitItem() const { return _quitItem; }
    stage::MenuItem* getBackItem() const override;

protected:
    OptionDialog() = default;

private:
    // A switch button: plain picture, no click of its own (the switch
    // decides whether its press is heard).
    stage::MenuItemSprite* addSwitch(const std::string& frame, const stage::Vec2& position,
                                     const std::function<void()>& onPress);
    void showSwitch(stage::MenuItemSprite* item, const std::string& frame);

    stage::MenuItemSprite* _musicItem = nullptr;
    stage::MenuItemSprite* _soundItem = nullptr;
    stage::MenuItemSprite* _logoutItem = nullptr;
    stage::MenuItemSprite* _quitItem = nullptr;
};
