/*
 * Runs a modal dialog from its drop-in to its fly-out over a shadow that swallows touches. A
 * subclass calls initDialog() first, then setContent(), then fills the panel with addButton() and
 * addPicture(), which return null while there is no panel. show() enters the dialog in
 * UiStateReport, and keys are answered only by the dialog on top there. finishClose() takes it out
 * again and sets _closing, which stays true until the next show() and keeps a second close from
 * starting.
 */
#include "game/BaseDialog.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/events/Event.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "ui/UiFactory.h"
#include "ui/UiStateReport.h"

using namespace stage;

namespace {

// The shadow when its picture is missing.
const Color4B FALLBACK_SHADOW(0, 0, 0, 160);

// The last frame in which a dialog took a key.
uint64_t s_keyFrame = static_cast<uint64_t>(-1);
// Back keys a dialog has answered; the one key event goes to every listener,
// so a dialog that another's back button has just shown must not answer it
// as well.
uint64_t s_backKeysTaken = 0;

void setGlobalZRecursively(Node* node, float z)
{
    // The qualified call bypasses the virtual override: BaseDialog::setGlobalZOrder() walks its
    // tree through this function and would otherwise recurse without end.
    node->Node::setGlobalZOrder(z);
    for (Node* child : node->getChildren()) setGlobalZRecursively(child, z);
}

// Goes depth first in child order, which becomes the order of the arrow keys. A hidden node drops
// its whole subtree.
void collectButtons(Node* node, std::vector<MenuItem*>& out)
{
    if (!node->isVisible()) return;
    if (auto* menu = dynamic_cast<Menu*>(node)) {
        if (!menu->isEnabled()) return;
        for (Node* child : menu->getChildren()) {
            auto* item = dynamic_cast<MenuItem*>(child);
            if (item && item->isVisible() && item->isEnabled()) out.push_back(item);
        }
        // Items are taken from a menu's direct children; nothing deeper inside a menu is searched.
        return;
    }
    for (Node* child : node->getChildren()) collectButtons(child, out);
}

} // namespace

BaseDialog::~BaseDialog()
{
    // Covers a dialog destroyed without having been closed; getTopDialog() must not find it
    // afterwards.
    UiStateReport::noteModalClosed(this);
    removeShadowListener();
    if (_keyListener) {
        // The listener's functions hold a bare this pointer, so it has to leave the dispatcher
        // before the dialog is gone.
        if (_keyListener->isRegistered()) Director::getInstance()->getEventDispatcher()->removeEventListener(_keyListener);
        _keyListener->release();
    }
    STAGE_SAFE_RELEASE_NULL(_focused);
}

bool BaseDialog::initDialog()
{
    if (!Layer::init()) return false;
    const Size visible = Director::getInstance()->getVisibleSize();
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    setContentSize(visible);

    Sprite* shadow = nullptr;
    if (FileUtils::getInstance()->isFileExist(SHADOW_FILE))
        shadow = Sprite::create(SHADOW_FILE, Rect(0.f, 0.f, visible.width, visible.height));
    if (shadow) {
        shadow->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        _shadow = shadow;
    } else {
        STAGE_LOG_WARN("BaseDialog: no '%s'; a plain shadow is used", SHADOW_FILE);
        _shadow = LayerColor::create(FALLBACK_SHADOW, visible.width, visible.height);
    }
    _shadow->setPosition(origin);
    _shadow->setOpacity(0);
    addChild(_shadow, 0);

    _keyListener = EventListenerKeyboard::create();
    // The dialog's own reference keeps the pointer good for the destructor, even if the dispatcher
    // has let go of the listener.
    _keyListener->retain();
    _keyListener->onKeyPressed = [this](KeyCode code, Event*) { onKeyPressed(code); };
    _keyListener->onKeyReleased = [this](KeyCode code, Event* event) {
        if (event && event->isStopped()) return;
        // The dialog may be deleted by the time onKeyReleased() returns, so after it only locals
        // and the file's counter are used. A changed counter means the key was answered here, and
        // the event goes no further.
        const uint64_t taken = s_backKeysTaken;
        onKeyReleased(code);
        if (event && taken != s_backKeysTaken) event->stopPropagation();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_keyListener, this);
    return true;
}

void BaseDialog::setContent(Node* panel)
{
    if (_content) _content->removeFromParent();
    _content = panel;
    if (!_content) return;
    // Lets the fade that show() runs on the panel carry over to the pictures and buttons on it.
    _content->setCascadeOpacityEnabled(true);
    const Size visible = Director::getInstance()->getVisibleSize();
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    _content->setPosition(Vec2(origin.x + visible.width * 0.5f + _panelOffsetX, origin.y + visible.height * 0.5f));
    addChild(_content, 1);
}

void BaseDialog::setPanelOffsetX(float points)
{
    _panelOffsetX = points;
    if (!_content) return;
    const Size visible = Director::getInstance()->getVisibleSize();
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    // Only x changes, so a panel already placed keeps its height.
    _content->setPositionX(origin.x + visible.width * 0.5f + _panelOffsetX);
}

Size BaseDialog::getPanelSize() const
{
    return _content ? _content->getContentSize() : Size::ZERO;
}

Menu* BaseDialog::getMenu()
{
    if (!_menu && _content) {
        _menu = Menu::create();
        _menu->setPosition(Vec2::ZERO);
        // Lies above pictures added with the default z of 1.
        _content->addChild(_menu, 10);
    }
    return _menu;
}

MenuItemSprite* BaseDialog::addButton(const std::string& frame, const Vec2& position,
                                      const std::function<void()>& onPress, const std::string& disabledFrame)
{
    Menu* menu = getMenu();
    if (!menu) return nullptr;
    MenuItemSprite* item = UiFactory::createButton(
        frame,
        [this, onPress](Ref*) {
            // A closing dialog's buttons are still on screen for a moment;
            // they no longer answer.
            if (_closing) return;
            UiFactory::playClick();
            if (onPress) onPress();
        },
        "", disabledFrame);
    if (!item) return nullptr;
    item->setPosition(position);
    menu->addChild(item);
    return item;
}

Node* BaseDialog::addPicture(const std::string& frame, const Vec2& position, int z)
{
    if (!_content) return nullptr;
    Sprite* picture = UiFactory::createSprite(frame);
    if (!picture) return nullptr;
    picture->setPosition(position);
    _content->addChild(picture, z);
    return picture;
}

void BaseDialog::setGlobalZOrder(float z)
{
    // Reaches the nodes present now; a child added later keeps its own value until the next call,
    // which show() makes.
    setGlobalZRecursively(this, z);
}

void BaseDialog::showDialog(Ref*)
{
    const float H = Director::getInstance()->getVisibleSize().height;
    // With H = 320 and a panel 200 high, the centre starts at 420, falls 160 to 260, then 110 more
    // in the bounce, and rests at 150, which is 10 below the middle.
    show(H * 0.5f);
}

void BaseDialog::showDialogWithAdBanner(Ref*)
{
    const float H = Director::getInstance()->getVisibleSize().height;
    const float h = getPanelSize().height;
    // With H = 320 and h = 200 the first drop is 320 - 165 = 155: the centre goes from 420 to 265
    // and the bounce takes it to 155. The panel's lower edge rests at 55, the banner room less the
    // 10 points of the bounce.
    show(H - std::trunc(h * 0.5f + BANNER_ROOM_PT));
}

void BaseDialog::show(float firstDrop)
{
    _closing = false;
    _shown = true;
    setVisible(true);
    // Raises a dialog that lies too low. A higher one keeps its level, which is applied again for
    // children added since the last call.
    if (getGlobalZOrder() < DIALOG_GLOBAL_Z) setGlobalZOrder(DIALOG_GLOBAL_Z);
    else setGlobalZOrder(getGlobalZOrder());
    _shadow->stopAllActions();
    _shadow->runAction(FadeIn::create(SHADOW_FADE_IN_SECONDS));

    // Showing a dialog twice without closing it would otherwise leave the first listener
    // registered.
    removeShadowListener();
    _shadowListener = EventListenerTouchOneByOne::create();
    _shadowListener->retain();
    _shadowListener->setSwallowTouches(true);
    _shadowListener->onTouchBegan = [this](Touch* touch, Event* event) { return onShadowTouchBegan(touch, event); };
    // Bound to the shadow, which lies below the panel (z 0 against 1), so the panel's buttons come
    // first.
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_shadowListener, _shadow);
    UiStateReport::noteModalOpened(this, _shadow);

    if (!_content) {
        onDialogShowFinished();
        return;
    }
    const Size visible = Director::getInstance()->getVisibleSize();
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    const float H = visible.height;
    const float h = getPanelSize().height;
    // Also cancels a fly-out still under way, together with its hiding step and its close
    // callback.
    _content->stopAllActions();
    // Starts with the panel's lower edge at the top of the visible area, just out of sight.
    _content->setPosition(Vec2(origin.x + visible.width * 0.5f + _panelOffsetX, origin.y + h * 0.5f + H));
    _content->setOpacity(0);
    _content->runAction(FadeIn::create(PANEL_FADE_IN_SECONDS));
    _content->runAction(Sequence::create(
        MoveBy::create(PANEL_FIRST_DROP_SECONDS, Vec2(0.f, -firstDrop)),
        EaseElasticOut::create(MoveBy::create(PANEL_BOUNCE_SECONDS, Vec2(0.f, -(h * 0.5f + PANEL_REST_BELOW_MIDDLE_PT)))),
        CallFunc::create([this] { onDialogShowFinished(); }), nullptr));
}

void BaseDialog::closeDialog()
{
    const float H = Director::getInstance()->getVisibleSize().height;
    // This hook runs on each call, even when the dialog is closing already. The check comes after
    // it, so a hook that closes the dialog itself does not start a second fly-out.
    onBeingCloseDialog();
    if (_closing) return;
    // A panel taller than the screen needs the longer way: with H = 320 and h = 400, resting at
    // 150, a rise of 320 would leave its lower edge at 270, still visible, while 400 brings it to
    // 350.
    finishClose(std::max(H, getPanelSize().height), _closeCallBack);
}

// The given callback runs in place of the stored one, and the rise is the screen height whatever
// the panel's size.
void BaseDialog::closeDialog(const CloseCallBack& callback)
{
    onBeingCloseDialog();
    if (_closing) return;
    finishClose(Director::getInstance()->getVisibleSize().height, callback);
}

void BaseDialog::finishClose(float panelRise, const CloseCallBack& callback)
{
    _closing = true;
    _shown = false;
    // From here to line's end of the fly-out the dialog is out of play: no highlight, no swallowed
    // touches and no place among the open modals, so the level below can be used while the panel
    // still moves.
    setFocus(nullptr);
    removeShadowListener();
    UiStateReport::noteModalClosed(this);
    _shadow->stopAllActions();
    _shadow->runAction(FadeOut::create(SHADOW_FADE_OUT_SECONDS));
    // With no panel to move there is nothing to wait for: the dialog hides and the callback runs
    // before closeDialog() returns.
    if (!_content) {
        setVisible(false);
        runGuarded(callback);
        return;
    }
    // Closing before the bounce has ended cancels the rest of it, so onDialogShowFinished() is not
    // called for that showing.
    _content->stopAllActions();
    _content->runAction(Sequence::create(MoveBy::create(PANEL_CLOSE_SECONDS, Vec2(0.f, panelRise)),
                                         CallFunc::create([this, callback] {
                                             // Out of sight, out of reach until shown again.
                                             setVisible(false);
                                             runGuarded(callback);
                                         }),
                                         nullptr));
}

void BaseDialog::runGuarded(const CloseCallBack& callback)
{
    if (!callback) return;
    retain();
    // The callback may replace _closeCallBack or end the action that holds it; the copy keeps the
    // running function alive.
    CloseCallBack call = callback;
    call();
    release();
}

bool BaseDialog::onShadowTouchBegan(Touch*, Event*)
{
    // Claims the touch, which the swallowing listener then keeps from whatever lies below.
    return true;
}

void BaseDialog::move(const Vec2&)
{
}

void BaseDialog::onDialogShowFinished()
{
}

void BaseDialog::onBeingCloseDialog()
{
}

void BaseDialog::removeShadowListener()
{
    if (!_shadowListener) return;
    // The dispatcher may have dropped the listener already; the dialog's reference is released
    // either way.
    if (_shadowListener->isRegistered())
        Director::getInstance()->getEventDispatcher()->removeEventListener(_shadowListener);
    _shadowListener->release();
    _shadowListener = nullptr;
}

std::vector<MenuItem*> BaseDialog::getButtons() const
{
    std::vector<MenuItem*> out;
    if (_content) collectButtons(_content, out);
    return out;
}

void BaseDialog::setFocus(MenuItem* item)
{
    if (_focused == item) return;
    if (_focused) _focused->unselected();
    // The old button loses its highlight before its reference is given up.
    assignRetained(_focused, item);
    if (_focused) _focused->selected();
}

BaseDialog* BaseDialog::getTopDialog()
{
    // Null also when the top modal is not a BaseDialog, even if a dialog is open beneath it.
    return dynamic_cast<BaseDialog*>(UiStateReport::getTopModal());
}

bool BaseDialog::isKeyboardTakenByDialog()
{
    // The frame test covers a key that has just closed the last dialog: nothing is on top any
    // more, yet the level must not act on the same key.
    return getTopDialog() != nullptr || s_keyFrame == Director::getInstance()->getTotalFrames();
}

void BaseDialog::onKeyPressed(KeyCode code)
{
    if (_closing || !_shown || getTopDialog() != this) return;
    std::vector<MenuItem*> buttons = getButtons();
    switch (code) {
    case KeyCode::KEY_LEFT_ARROW:
    case KeyCode::KEY_UP_ARROW:
    case KeyCode::KEY_RIGHT_ARROW:
    case KeyCode::KEY_DOWN_ARROW: {
        s_keyFrame = Director::getInstance()->getTotalFrames();
        if (buttons.empty()) return;
        const bool forward = code == KeyCode::KEY_RIGHT_ARROW || code == KeyCode::KEY_DOWN_ARROW;
        // Used when nothing is highlighted, or when the highlighted button is no longer in the
        // list: forward starts at the first, backward at the last.
        std::size_t next = forward ? 0 : buttons.size() - 1;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            if (buttons[i] != _focused) continue;
            // Wraps at both ends: of three buttons, forward from 2 gives 0 and backward from 0
            // gives (0 + 3 - 1) % 3 = 2. Adding the size first keeps the unsigned index from going
            // below zero.
            next = forward ? (i + 1) % buttons.size() : (i + buttons.size() - 1) % buttons.size();
            break;
        }
        setFocus(buttons[next]);
        break;
    }
    case KeyCode::KEY_ENTER: {
        s_keyFrame = Director::getInstance()->getTotalFrames();
        MenuItem* item = _focused;
        if (!item) return;
        // Clearing the focus gives up the dialog's reference, and the press may remove the dialog
        // with its buttons; this one keeps the item alive through activate().
        item->retain();
        setFocus(nullptr);
        item->activate();
        item->release();
        break;
    }
    default:
        break;
    }
}

void BaseDialog::onKeyReleased(KeyCode code)
{
    if (code != KeyCode::KEY_BACK || _closing || !_shown || getTopDialog() != this) return;
    s_keyFrame = Director::getInstance()->getTotalFrames();
    // Counted before the button acts, and read by the listener in initDialog() to stop the event.
    ++s_backKeysTaken;
    MenuItem* back = getBackItem();
    // The back button or the close callback may remove the dialog.
    retain();
    if (back) back->activate();
    else closeDialog();
    release();
}

void BaseDialog::onExit()
{
    // Leaving the scene without a close must also free the touches and the keyboard; the shadow
    // listener is made again by the next show().
    setFocus(nullptr);
    removeShadowListener();
    UiStateReport::noteModalClosed(this);
    NotificationCenter::getInstance()->removeAllObservers(this);
    Layer::onExit();
}
