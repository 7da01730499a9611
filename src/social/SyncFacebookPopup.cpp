/*
 * Shows the player how a Facebook login, the sync after it, a logout or a lost connection is
 * going. init builds the board with three overlapping texts, the veil and the row of dots, all
 * unseen, and then setListeners ties the popup to notifications. From there the messages drive it:
 * showDialog2 opens it and starts the dots, onSyncCompleted ends the waiting look but leaves the
 * board up, and hideDialog2 closes it. The texts share one spot, so showOnlyText lets just one of
 * them be seen at a time.
 */
#include "social/SyncFacebookPopup.h"

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "platform/NotificationNames.h"
#include "ui/UiFactory.h"

using namespace stage;

namespace {

const char* const SHEET = "popup_connectface.plist";
const char* const BOARD = "popup_background_05.png";
const char* const SUCCESS_TEXT = "face_text_success.png";
const char* const CONNECTION_TEXT = "face_text_connection.png";
const char* const LOGOUT_TEXT = "face_text_logout.png";
const char* const DOT = "face_popup_loading_1.png";
const char* const MOVING_DOT = "face_popup_loading_2.png";
const char* const OK_BUTTON = "btn_ok.png";
const char* const OK_BACKGROUND = "btn_ok_bg.png";

// Above the board (z 2): the veil, the dots, the moving dot.
constexpr int VEIL_Z = 5;
constexpr int DOT_Z = 6;
constexpr int MOVING_DOT_Z = 7;
// The status texts sit in the board's upper half.
constexpr float TEXT_HEIGHT = 0.62f;
// The key under which the timer is scheduled, so that it can be cancelled by name without touching
// other timers.
const char* const DOT_TIMER = "SyncFacebookPopup::dots";

} // namespace

SyncFacebookPopup* SyncFacebookPopup::create()
{
    // The sheets are loaded before the object is made, because initialised() runs init, which
    // already asks for sprites by frame name.
    UiFactory::loadSheet(SHEET);
    UiFactory::loadSheet("popup_reuse.plist");
    return initialised(new SyncFacebookPopup());
}

void SyncFacebookPopup::createBackgroundPopup()
{
    // This has to come first: it sets _background, the parent of the texts and buttons, and their
    // positions are worked out from its size.
    createBoard(BOARD);
    const Size board = _background->getContentSize();

    // Each pair holds the address of a member, so the loop fills the three fields themselves. A
    // text whose frame is missing stays null, and the code that uses the texts skips it.
    for (auto [text, name] : {std::pair{&_successText, SUCCESS_TEXT}, std::pair{&_connectionText, CONNECTION_TEXT},
                              std::pair{&_logoutText, LOGOUT_TEXT}}) {
        *text = UiFactory::createSprite(name);
        if (!*text) continue;
        (*text)->setPosition(Vec2(board.width * 0.5f, board.height * TEXT_HEIGHT));
        (*text)->setOpacity(0);
        _background->addChild(*text, 1);
    }

    if (Sprite* background = UiFactory::createSprite(OK_BACKGROUND)) {
        background->setScale(OK_BACKGROUND_SCALE);
        background->setPosition(Vec2(board.width * 0.5f, OK_ABOVE_BOTTOM));
        _background->addChild(background, 1);
    }
    if (MenuItemSprite* ok = UiFactory::createButton(OK_BUTTON, [this](Ref*) {
            UiFactory::playClick();
            hideDialog2(this);
        })) {
        ok->setPosition(Vec2(board.width * 0.5f, OK_ABOVE_BOTTOM));
        getBoardMenu()->addChild(ok);
    }

    // The veil over the board while the login and the sync run.
    if (Sprite* veil = UiFactory::createSprite(SHADE_FRAME)) {
        // The veil is a child of the popup, not of the board, so it stays over the window while
        // the board moves. Its zero position is the popup's origin, the point coverWindow
        // stretches a tile around.
        coverWindow(veil, Director::getInstance()->getWinSize());
        veil->setPosition(Vec2::ZERO);
        veil->setOpacity(0);
        addChild(veil, VEIL_Z);
        _veil = veil;
    }
    // Six dots 25 points apart starting at -62.5 end at -62.5 + 5 * 25 = 62.5, so the row is
    // centred across the popup's origin.
    for (int i = 0; i < DOT_COUNT; ++i) {
        Sprite* dot = UiFactory::createSprite(DOT);
        // The row may end up shorter than DOT_COUNT, or empty; code that indexes _dots must check
        // its size.
        if (!dot) break;
        dot->setPosition(Vec2(FIRST_DOT_X + DOT_SPACING * static_cast<float>(i), 0.f));
        dot->setVisible(false);
        addChild(dot, DOT_Z);
        _dots.pushBack(dot);
    }
    _movingDot = UiFactory::createSprite(MOVING_DOT);
    if (_movingDot) {
        _movingDot->setPosition(Vec2(FIRST_DOT_X, 0.f));
        _movingDot->setVisible(false);
        addChild(_movingDot, MOVING_DOT_Z);
    }
}

void SyncFacebookPopup::createCloseIcon()
{
    // createUI has stored _backgroundSize by now. Unlike the base's icon, this one closes through
    // hideDialog2, so the dots stop and the hide message goes out as well.
    if (!_background) return;
    _closeItem = UiFactory::createButton(CLOSE_ICON, [this](Ref*) {
        UiFactory::playClick();
        hideDialog2(this);
    });
    if (!_closeItem) return;
    _closeItem->setPosition(Vec2(_backgroundSize.width * CLOSE_AT, _backgroundSize.height * CLOSE_AT));
    getBoardMenu()->addChild(_closeItem);
}

void SyncFacebookPopup::setListeners()
{
    NotificationCenter* center = NotificationCenter::getInstance();
    center->addObserver(this, callfuncO_selector(SyncFacebookPopup::showDialog2), SHOW_FACEBOOK_SYNC_POPUP_MESSAGE);
    // A successful login changes only the text: the veil and dots go on until
    // FACEBOOK_SYNC_DATA_MESSAGE reports the end of the sync.
    center->addObserver(this, FACEBOOK_LOGIN_SUCCESS_MESSAGE, [this](Ref*) { showOnlyText(_successText); });
    center->addObserver(this, callfuncO_selector(SyncFacebookPopup::onSyncCompleted), FACEBOOK_SYNC_DATA_MESSAGE);
    center->addObserver(this, callfuncO_selector(SyncFacebookPopup::hideDialog2), FACEBOOK_LOGIN_FAIL_MESSAGE);
    // The text is faded in after the popup shows: showing hides every text.
    center->addObserver(this, NO_NETWORK_CONNECTION_MESSAGE, [this](Ref*) {
        // showDialog2 also starts the veil and the dots; onSyncCompleted stops them at once, which
        // leaves an open board with just the text.
        showDialog2(this);
        onSyncCompleted(nullptr);
        showOnlyText(_connectionText);
    });
    center->addObserver(this, FACEBOOK_LOGOUT_MESSAGE, [this](Ref*) {
        showDialog2(this);
        onSyncCompleted(nullptr);
        showOnlyText(_logoutText);
    });
}

void SyncFacebookPopup::showDialog2(Ref*)
{
    // Showing a popup that is shown would close it: a second start (or a
    // logout while it is up) keeps it up instead.
    if (!isPopUpShowing()) showDialog(this);
    for (Sprite* text : {_successText, _connectionText, _logoutText}) {
        if (!text) continue;
        text->stopAllActions();
        text->setOpacity(0);
    }
    if (_veil) {
        _veil->stopAllActions();
        _veil->runAction(FadeIn::create(VEIL_IN_SECONDS));
    }
    setDotsVisible(true);
    _dotIndex = 0;
    if (_movingDot && !_dots.empty()) _movingDot->setPosition(_dots.at(0)->getPosition());
    // Drops the timer of an earlier start, so the first step comes a full DOT_SECONDS after the
    // moving dot went back to the first place.
    unschedule(DOT_TIMER);
    schedule([this](float dt) { updateMovePoint(dt); }, DOT_SECONDS, DOT_TIMER);
}

void SyncFacebookPopup::onSyncCompleted(Ref*)
{
    // Stopping the old action first matters when the sync ends within the veil's one-second fade
    // in: otherwise two fades would set the opacity in turn.
    if (_veil) {
        _veil->stopAllActions();
        _veil->runAction(FadeOut::create(VEIL_OUT_SECONDS));
    }
    setDotsVisible(false);
    unschedule(DOT_TIMER);
}

void SyncFacebookPopup::hideDialog2(Ref*)
{
    if (_veil) {
        _veil->stopAllActions();
        _veil->runAction(FadeOut::create(VEIL_OUT_SECONDS));
    }
    // A failed login can arrive while the popup is closed. closeDialog has no check of its own and
    // would move the board and post its messages again; HIDE_FACEBOOK_SYNC_POPUP_MESSAGE below is
    // posted in either case.
    if (isPopUpShowing()) closeDialog(this);
    // The dots hang on the popup and would not rise with the board, so they are hidden at once.
    setDotsVisible(false);
    unscheduleAllCallbacks();
    NotificationCenter::getInstance()->postNotification(HIDE_FACEBOOK_SYNC_POPUP_MESSAGE);
}

void SyncFacebookPopup::updateMovePoint(float)
{
    if (_dots.empty()) return;
    // Steps 0, 1, ... 5 and back to 0. If only four dots were made, the next line wraps index 4 to
    // 0 before it is used.
    _dotIndex = _dotIndex >= DOT_COUNT - 1 ? 0 : _dotIndex + 1;
    if (_dotIndex >= static_cast<int>(_dots.size())) _dotIndex = 0;
    if (_movingDot) _movingDot->setPosition(_dots.at(static_cast<std::size_t>(_dotIndex))->getPosition());
}

void SyncFacebookPopup::showOnlyText(Sprite* shown)
{
    // When `shown` is null because its picture is missing, the other texts still fade out and none
    // fades in.
    for (Sprite* text : {_successText, _connectionText, _logoutText}) {
        if (!text) continue;
        text->stopAllActions();
        if (text == shown) text->runAction(FadeIn::create(TEXT_FADE_SECONDS));
        else text->runAction(FadeOut::create(TEXT_FADE_SECONDS));
    }
}

void SyncFacebookPopup::setDotsVisible(bool visible)
{
    for (Sprite* dot : _dots) dot->setVisible(visible);
    if (_movingDot) _movingDot->setVisible(visible);
}
