#pragma once
// The main menu: play, settings, more games and the Facebook login, the
// one-time notice about the Facebook features, the options dialog, and the
// back key's double-press exit. The menu is busy while a login runs or the
// options are open; play, settings and the Facebook button do nothing then.
//
// Play leads to the world map when the game has one (the world-map factory
// of the loading scene); until then it opens the next level to play (one
// past the highest completed, at most the last level) through the loading
// scene, so the whole game can be played from the menu.
#include "engine/scene/Layer.h"

namespace stage {
class MenuItemSprite;
class Scene;
}

class DoubleBackKeyExitUtil;
class NoticeDialog;
class OptionDialog;

class MainScene : public stage::Layer {
public:
    static constexpr const char* MUSIC_FILE = "sync_assets/sound/menu_bg.ogg";
    static constexpr float PLAY_FADE_SECONDS = 0.5f;
    static constexpr int DIALOG_Z = 32;
    static constexpr float LOGO_RIGHT_MARGIN_PT = 30.f;
    static constexpr float PLAY_OVER_LOGO_PT = 10.f;
    static constexpr float CORNER_MARGIN_X_PT = 10.f;
    static constexpr float CORNER_MARGIN_Y_PT = 6.f;
    static constexpr float MORE_GAMES_GAP_PT = 20.f;
    // The last level Play can open while there is no world map.
    static constexpr int LAST_LEVEL = 50;

    static stage::Scene* createScene();
    static MainScene* create();
    ~MainScene() override;
    bool init() override;
    void onExit() override;

    // The buttons.
    void play(stage::Ref* sender);
    void option(stage::Ref* sender);
    void moreGame(stage::Ref* sender);
    void logFace(stage::Ref* sender);
    void CloseOptionDialog();

    void listernFacebookLogin();
    void removeListernFacebookLogin();
    void listernFacebookLogout();
    void removeListernFacebookLogout();

    // The level Play opens when there is no world map: the one after the
    // highest completed, from 1 up to LAST_LEVEL.
    static int getNextLevelToPlay();

    bool getIsBusy() const { return _busy; }
    stage::MenuItemSprite* getPlayButton() const { return _playButton; }
    stage::MenuItemSprite* getFacebookButton() const { return _facebookButton; }
    OptionDialog* getOptionDialog() const { return _optionDialog; }
    NoticeDialog* getNoticeDialog() const { return _noticeDialog; }
    DoubleBackKeyExitUtil* getBackKeyExit() const { return _backKeyExit; }

protected:
    MainScene() = default;

private:
    void onLoginSucceeded();
    void onLoginFailed();
    void onNoNetwork();
    void onSyncPopupHidden();
    void onLoggedOut();
    void restoreFacebookButton();
    void onNoticeClosed();
    void updateBackKey();

    bool _busy = false;
    stage::MenuItemSprite* _playButton = nullptr;
    stage::MenuItemSprite* _facebookButton = nullptr;
    OptionDialog* _optionDialog = nullptr;
    NoticeDialog* _noticeDialog = nullptr;
    DoubleBackKeyExitUtil* _backKeyExit = nullptr;
};
