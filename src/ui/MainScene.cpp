/*
 * Builds the main menu in init and runs it through button callbacks, dialog callbacks and
 * notification messages. _busy is the shared lock: opening the options or starting a login sets
 * it, and closing the dialog or a login result clears it. Login results arrive as notifications,
 * so the observers are registered before the login starts. The dialog pointers also decide who
 * owns the back key, so updateBackKey has to run after each of them changes. onExit drops the
 * observers, pointers and children together.
 */
#include "ui/MainScene.h"

#include <algorithm>

#include "data/ConfigInfo.h"
#include "data/GamePreferences.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "game/GameScene.h"
#include "game/GlobalShareVariable.h"
#include "game/LoadingScene.h"
#include "platform/JniBridge.h"
#include "platform/NotificationNames.h"
#include "social/SocialAdapter.h"
#include "social/SyncFacebookPopup.h"
#include "ui/DoubleBackKeyExitUtil.h"
#include "ui/NoticeDialog.h"
#include "ui/OptionDialog.h"
#include "ui/TransitionsManager.h"
#include "ui/UiFactory.h"

using namespace stage;

namespace {

const char* const SHEETS[] = {"Mainmenu.plist", "popup_reuse.plist", "option_dialog.plist", "icon.plist",
                              "popup_connectface.plist"};
// Has to name every message that listernFacebookLogin observes, because removeListernFacebookLogin
// walks this list; a name left out would stay observed after onExit.
const char* const LOGIN_MESSAGES[] = {FACEBOOK_LOGIN_FAIL_MESSAGE, FACEBOOK_LOGIN_SUCCESS_MESSAGE,
                                      NO_NETWORK_CONNECTION_MESSAGE, HIDE_FACEBOOK_SYNC_POPUP_MESSAGE};
const char* const MENU_CATEGORY = "MenuCategory";
// The key under which updateBackKey schedules the re-enabling, so that a dialog opened in the
// meantime can cancel it.
const char* const BACK_KEY_SCHEDULE = "MainScene.backKey";

// A missing picture counts as zero-sized, so the layout arithmetic in init still works without it.
Size sizeOf(Node* node)
{
    return node ? node->getContentSize() : Size::ZERO;
}

// Takes `node` off the screen now but keeps it alive to the end of the frame,
// for a dialog whose own code is still running (a button press, an action).
void removeAtFrameEnd(Node* node)
{
    // The retain comes first, since leaving the parent may release the last other reference. The
    // autorelease later gives this one back.
    node->retain();
    node->removeFromParent();
    node->autorelease();
}

} // namespace

Scene* MainScene::createScene()
{
    Scene* scene = Scene::create();
    MainScene* layer = create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

MainScene* MainScene::create()
{
    auto* layer = new MainScene();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

MainScene::~MainScene()
{
    // The observers capture this, so none may outlive the layer, even one that was destroyed
    // without passing through onExit.
    NotificationCenter::getInstance()->removeAllObservers(this);
}

bool MainScene::init()
{
    if (!Layer::init()) return false;
    for (const char* sheet : SHEETS) UiFactory::loadSheet(sheet);
    Director* director = Director::getInstance();
    const Size win = director->getWinSize();
    const float W = win.width;
    const float H = win.height;

    if (Sprite* background = UiFactory::createSprite("mainmenuBG.png")) {
        background->setPosition(Vec2(W / 2.f, H / 2.f));
        addChild(background);
    }
    Sprite* logo = UiFactory::createSprite("logo.png");
    const Size logoSize = sizeOf(logo);
    // The right edge stays 30 pt from the window's edge and the top touches the window's top. In
    // an 800 x 480 window a 300 x 200 logo has its centre at (620, 380).
    const Vec2 logoCentre(W - LOGO_RIGHT_MARGIN_PT - logoSize.width / 2.f, H - logoSize.height / 2.f);
    if (logo) {
        logo->setPosition(logoCentre);
        addChild(logo);
    }

    Menu* menu = Menu::create();
    menu->setPosition(Vec2::ZERO);

    _playButton = UiFactory::createButton("btn_play.png", [this](Ref* sender) { play(sender); }, "btn_play_selected.png");
    if (_playButton) {
        const float logoBottom = logoCentre.y - logoSize.height / 2.f;
        // The button's top edge reaches 10 pt up into the logo's area. With the logo's bottom at
        // 280 the top is 290, and a button 100 high is centred at y = 240.
        const float top = logoBottom + PLAY_OVER_LOGO_PT;
        _playButton->setPosition(Vec2(logoCentre.x, top - sizeOf(_playButton).height / 2.f));
        menu->addChild(_playButton);
    }
    MenuItemSprite* settings =
        UiFactory::createButton("btn_setting.png", [this](Ref* sender) { option(sender); }, "btn_setting_selected.png");
    // Stands in as the settings centre when that button's picture is missing, so the more-games
    // button still has a corner to be placed from.
    Vec2 settingsCentre(CORNER_MARGIN_X_PT, CORNER_MARGIN_Y_PT);
    if (settings) {
        const Size size = sizeOf(settings);
        settingsCentre = Vec2(size.width / 2.f + CORNER_MARGIN_X_PT, size.height / 2.f + CORNER_MARGIN_Y_PT);
        settings->setPosition(settingsCentre);
        menu->addChild(settings);
    }
    MenuItemSprite* moreGames = UiFactory::createButton(
        "btn_moregame.png", [this](Ref* sender) { moreGame(sender); }, "btn_moregame_selected.png");
    if (moreGames) {
        // With two buttons of equal height the gap between their edges is exactly
        // MORE_GAMES_GAP_PT. For example, at 60 high the settings centre is y = 36 and its top 66,
        // while this centre is 36 + 20 + 60 = 116 and its bottom 86.
        moreGames->setPosition(
            Vec2(settingsCentre.x, settingsCentre.y + MORE_GAMES_GAP_PT + sizeOf(moreGames).height));
        menu->addChild(moreGames);
    }
    _facebookButton = UiFactory::createButton("icon_fb.png", [this](Ref* sender) { logFace(sender); }, "icon_fb.png",
                                              "icon_fb_disabled.png");
    if (_facebookButton) {
        const Size size = sizeOf(_facebookButton);
        _facebookButton->setPosition(
            Vec2(W - CORNER_MARGIN_X_PT - size.width / 2.f, size.height / 2.f + CORNER_MARGIN_Y_PT));
        if (Sprite* badge = UiFactory::createSprite("facebook_icon_notice.png")) {
            badge->setPosition(Vec2(-size.width, size.height / 2.f));
            _facebookButton->addChild(badge, -1);
        }
        menu->addChild(_facebookButton);
        // A player who logged in earlier sees no login button until a logout.
        if (SocialAdapter::getInstance()->checkHasFBID()) {
            _facebookButton->setVisible(false);
            // onLoginSucceeded will not run for a player who is already logged in, so the logout
            // message that brings the button back has to be observed from here.
            listernFacebookLogout();
        }
    }
    addChild(menu);
    // The login and sync popup, hidden until a login asks for it.
    if (SyncFacebookPopup* sync = SyncFacebookPopup::create()) {
        addChild(sync, SyncFacebookPopup::SYNC_POPUP_Z, SyncFacebookPopup::SYNC_POPUP_TAG);
    }
    _busy = false;

    const ConfigInfo* config = ConfigInfo::getInstance();
    AudioEngine* audio = AudioEngine::getInstance();
    // Music that is turned off still plays, at volume 0; a missing settings record counts as off.
    audio->setBackgroundMusicVolume(config && config->getTurnOnMusic() ? 1.f : 0.f);
    audio->stopBackgroundMusic();
    audio->playBackgroundMusic(MUSIC_FILE, true);

    if (!GamePreferences::getFbNoticeDialogShown()) {
        _noticeDialog = NoticeDialog::create();
        if (_noticeDialog) {
            // Its Facebook button closes it and logs in as the menu's own does.
            _noticeDialog->setCallback1([this] {
                // closeDialog leaves _noticeDialog set until onNoticeClosed runs. The login does
                // not wait for that, because the notice never sets _busy.
                if (_noticeDialog) _noticeDialog->closeDialog();
                logFace(nullptr);
            });
            _noticeDialog->setCallback2([this] { onNoticeClosed(); });
            addChild(_noticeDialog, DIALOG_Z);
            _noticeDialog->showDialog(nullptr);
        }
        // Set even when the dialog could not be created, so the notice is tried once and not at
        // every visit to the menu.
        GamePreferences::setFbNoticeDialogShown(true);
    }
    GlobalShareVariable::resetAllConfig();

    _backKeyExit = DoubleBackKeyExitUtil::create(this);
    // Runs after the notice has been set up, so that an open notice keeps the double-press exit
    // switched off from the start.
    updateBackKey();
    return true;
}

// Leaves the layer empty: the children go and init does not run again, so showing the menu once
// more takes a new MainScene. The pointers are cleared before the children are removed, so a
// callback that runs during or after the removal meets null and not a freed node.
void MainScene::onExit()
{
    removeListernFacebookLogin();
    removeListernFacebookLogout();
    _optionDialog = nullptr;
    _noticeDialog = nullptr;
    _playButton = nullptr;
    _facebookButton = nullptr;
    _backKeyExit = nullptr;
    removeAllChildrenWithCleanup(true);
    Layer::onExit();
}

// While a dialog of the menu is open the back key is the dialog's; the
// double-press exit listens again once it has gone, from the next scheduler
// step on: the press that closed the dialog is not the exit's first press.
void MainScene::updateBackKey()
{
    if (!_backKeyExit) return;
    if (_optionDialog || _noticeDialog) {
        // Cancels a re-enabling still waiting from a dialog that closed just before this one
        // opened.
        unschedule(BACK_KEY_SCHEDULE);
        _backKeyExit->setEnabled(false);
        return;
    }
    scheduleOnce(
        [this](float) {
            // The state is tested again because it may have changed between the scheduling and
            // this step.
            if (_backKeyExit && !_optionDialog && !_noticeDialog) _backKeyExit->setEnabled(true);
        },
        0.f, BACK_KEY_SCHEDULE);
}

int MainScene::getNextLevelToPlay()
{
    const ConfigInfo* config = ConfigInfo::getInstance();
    const int completed = config ? config->getMaxLevel() : 0;
    // With 0 levels completed, or no settings record, this gives 1; 12 gives 13; 50 would give 51
    // and is held at 50.
    return std::clamp(completed + 1, 1, LAST_LEVEL);
}

// Does not set _busy; the disabled button is what stops a second press while the transition runs.
// If no target scene could be made, the button is enabled again so that the player can retry.
void MainScene::play(Ref*)
{
    if (_busy) return;
    UiFactory::playClick();
    if (_playButton) _playButton->setEnabled(false);
    if (ConfigInfo* config = ConfigInfo::getInstance()) {
        // The flag is cleared before the target scene is created, so that scene already finds it
        // false.
        if (config->getIsFirstTime()) {
            config->setIsFirstTime(false);
            config->updateConfigInfo();
        }
    }
    Scene* target = nullptr;
    if (LoadingScene::hasWorldMapSceneFactory()) {
        target = LoadingScene::createWorldMapScene();
    } else {
        // The shipped levels, not a map file a designer opened earlier.
        GameScene::setTileMapPath("");
        target = LoadingScene::createScene(LoadingScene::LOADING_TYPE_LEVEL, getNextLevelToPlay(), true);
    }
    if (!target) {
        STAGE_LOG_ERROR("MainScene: there is nowhere to play");
        if (_playButton) _playButton->setEnabled(true);
        return;
    }
    TransitionsManager::sharedManager()->transitionScene(TransitionsManager::DEFAULT_TRANSITION, PLAY_FADE_SECONDS,
                                                         target);
}

void MainScene::option(Ref*)
{
    if (_busy) return;
    UiFactory::playClick();
    // A login message can clear _busy while the options are open, so an earlier dialog may still
    // be here. It is removed first, which keeps a single dialog on screen.
    if (_optionDialog) {
        _optionDialog->removeFromParent();
        _optionDialog = nullptr;
    }
    // Stays set while the dialog is open; CloseOptionDialog clears it, or the failure branch below
    // when there is no dialog to close.
    _busy = true;
    _optionDialog = OptionDialog::create();
    if (!_optionDialog) {
        STAGE_LOG_ERROR("MainScene: the options could not be opened");
        _busy = false;
        return;
    }
    _optionDialog->setCloseCallBack([this] { CloseOptionDialog(); });
    addChild(_optionDialog, DIALOG_Z);
    _optionDialog->showDialog(nullptr);
    updateBackKey();
}

void MainScene::CloseOptionDialog()
{
    _busy = false;
    UiFactory::playClick();
    if (_optionDialog) {
        // The dialog's own button press is still running: it goes at the
        // end of the frame.
        OptionDialog* dialog = _optionDialog;
        // Cleared before the removal, so that updateBackKey sees no dialog and a repeated close
        // does not remove it twice.
        _optionDialog = nullptr;
        removeAtFrameEnd(dialog);
    }
    updateBackKey();
}

// Does not look at _busy, so it also works while a login runs or the options are open.
void MainScene::moreGame(Ref*)
{
    UiFactory::playClick();
    jni_analytics_send_event(MENU_CATEGORY, "More Game", "More Game", 1);
    jni_callShowMoreGames();
}

// Starts a login and returns; the menu stays busy until one of the four observed messages is
// handled. The sender is unused, which is why the notice can pass null.
void MainScene::logFace(Ref*)
{
    if (_busy) return;
    UiFactory::playClick();
    if (_facebookButton) _facebookButton->setEnabled(false);
    _busy = true;
    // Observed before the login is requested, so a result posted during that very call is not
    // missed.
    listernFacebookLogin();
    SocialAdapter::getInstance()->doLoginFacebook(nullptr);
    jni_analytics_send_event(MENU_CATEGORY, "FB Login", "FB Login", 1);
}

void MainScene::onNoticeClosed()
{
    // Once the pointer has been cleared a further close callback does nothing, so the notice is
    // handed over for removal once.
    if (!_noticeDialog) return;
    // Its fly-out has just ended inside its own action: it goes at the end
    // of the frame.
    NoticeDialog* notice = _noticeDialog;
    _noticeDialog = nullptr;
    removeAtFrameEnd(notice);
    updateBackKey();
}

void MainScene::listernFacebookLogin()
{
    NotificationCenter* center = NotificationCenter::getInstance();
    center->addObserver(this, FACEBOOK_LOGIN_FAIL_MESSAGE, [this](Ref*) { onLoginFailed(); });
    center->addObserver(this, FACEBOOK_LOGIN_SUCCESS_MESSAGE, [this](Ref*) { onLoginSucceeded(); });
    center->addObserver(this, NO_NETWORK_CONNECTION_MESSAGE, [this](Ref*) { onNoNetwork(); });
    center->addObserver(this, HIDE_FACEBOOK_SYNC_POPUP_MESSAGE, [this](Ref*) { onSyncPopupHidden(); });
}

void MainScene::removeListernFacebookLogin()
{
    NotificationCenter* center = NotificationCenter::getInstance();
    for (const char* name : LOGIN_MESSAGES) center->removeObserver(this, name);
}

void MainScene::listernFacebookLogout()
{
    NotificationCenter::getInstance()->addObserver(this, FACEBOOK_LOGOUT_MESSAGE, [this](Ref*) { onLoggedOut(); });
}

void MainScene::removeListernFacebookLogout()
{
    NotificationCenter::getInstance()->removeObserver(this, FACEBOOK_LOGOUT_MESSAGE);
}

// Undoes both changes a login makes to the button: logFace disables it and onLoginSucceeded hides
// it. Restoring only one would leave it invisible or dead to presses.
void MainScene::restoreFacebookButton()
{
    if (!_facebookButton) return;
    _facebookButton->setEnabled(true);
    _facebookButton->setVisible(true);
}

void MainScene::onLoginSucceeded()
{
    // The button is hidden but remains disabled from logFace; restoreFacebookButton enables it
    // again at logout.
    if (_facebookButton) _facebookButton->setVisible(false);
    _busy = false;
    listernFacebookLogout();
}

void MainScene::onLoginFailed()
{
    restoreFacebookButton();
    _busy = false;
    // Nobody is logged in after a failure, so there is no logout to wait for.
    removeListernFacebookLogout();
}

// Ends the attempt as a failure does, but leaves a logout observer in place if there is one.
void MainScene::onNoNetwork()
{
    restoreFacebookButton();
    _busy = false;
}

void MainScene::onSyncPopupHidden()
{
    // When the player is logged in, the popup closed after a login that worked, and
    // onLoginSucceeded handles the button and _busy. Otherwise the popup was closed without a
    // login, and the menu has to be released here.
    if (jni_callIsLoggedInFacebook()) return;
    restoreFacebookButton();
    _busy = false;
}

// Leaves _busy alone, so a logout made while the options are open does not unlock the menu behind
// them.
void MainScene::onLoggedOut()
{
    restoreFacebookButton();
}
