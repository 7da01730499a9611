/*
 * Runs the life of a popup: it is built hidden, dropped in by showDialog, lifted out by
 * closeDialog and hidden when that movement ends. setup builds the parts through virtual steps
 * that subclasses replace, and their order matters because each uses what the one before it set.
 * The popup's origin is the top centre of the window, so child positions count from there.
 * _showing changes at the start of a show or close, not at the end of the animation, and the touch
 * listener exists only between the two.
 */
#include "ui/BasePopup.h"

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "platform/NotificationNames.h"
#include "ui/UiFactory.h"
#include "ui/UiStateReport.h"

using namespace stage;

namespace {

// The shade when its picture is missing: a plain dark veil as large as the
// tile would be.
const Color4B FALLBACK_SHADE(0, 0, 0, 160);

} // namespace

BasePopup* BasePopup::create()
{
    return initialised(new BasePopup());
}

BasePopup::~BasePopup()
{
    // Closing, leaving the scene and destruction each report the popup as closed, so the report
    // does not depend on closeDialog having run.
    UiStateReport::noteModalClosed(this);
    if (_shadeListener) {
        if (_shadeListener->isRegistered()) Director::getInstance()->getEventDispatcher()->removeEventListener(_shadeListener);
        _shadeListener->release();
    }
}

bool BasePopup::init()
{
    if (!Layer::init()) return false;
    setup();
    return true;
}

void BasePopup::setup()
{
    // The window size is needed by createUI, and listeners come last so that they find the nodes
    // built. The virtual calls reach the subclass because init runs after construction.
    _windowSize = Director::getInstance()->getWinSize();
    createUI();
    setListeners();
}

void BasePopup::createUI()
{
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setPosition(Vec2(_windowSize.width * 0.5f, _windowSize.height));
    // Hidden until shown.
    setVisible(false);

    if (Sprite* tile = UiFactory::createSprite(SHADE_FRAME)) {
        coverWindow(tile, _windowSize);
        _shade = tile;
    } else {
        LayerColor* veil = LayerColor::create(FALLBACK_SHADE, _windowSize.width * 4.f, _windowSize.height * 4.f);
        // A colour layer is placed by its lower left corner, so half its size is taken off each
        // way to centre it on the origin.
        veil->setPosition(Vec2(-_windowSize.width * 2.f, -_windowSize.height * 2.f));
        _shade = veil;
    }
    _shade->setOpacity(0);
    if (dynamic_cast<Sprite*>(_shade)) _shade->setPosition(Vec2::ZERO);
    addChild(_shade, 0);

    createBackgroundPopup();
    if (_background) {
        // The size is read between the two steps because createCloseIcon places its button by it.
        _backgroundSize = _background->getContentSize();
        _background->setOpacity(0);
    }
    createCloseIcon();
}

void BasePopup::createBackgroundPopup()
{
    createBoard(DEFAULT_BOARD);
}

void BasePopup::createBoard(const char* frame)
{
    Sprite* board = UiFactory::createSprite(frame);
    _background = board ? static_cast<Node*>(board) : Node::create();
    _background->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // Parks the board's centre one window height above the window's top edge, where showDialog
    // starts the drop.
    _background->setPosition(Vec2(0.f, _windowSize.height));
    _background->setCascadeOpacityEnabled(true);
    addChild(_background, 2);
}

Menu* BasePopup::getBoardMenu()
{
    // Returns null as long as there is no board, so callers check _background first. The menu sits
    // at the board's corner, which makes button positions board coordinates.
    if (!_boardMenu && _background) {
        _boardMenu = Menu::create();
        _boardMenu->setPosition(Vec2::ZERO);
        _background->addChild(_boardMenu, 10);
    }
    return _boardMenu;
}

void BasePopup::createCloseIcon()
{
    if (!_background) return;
    _closeItem = UiFactory::createButton(CLOSE_ICON, [this](Ref*) {
        UiFactory::playClick();
        closeDialog(this);
    });
    if (!_closeItem) return;
    _closeItem->setPosition(Vec2(_backgroundSize.width, _backgroundSize.height));
    getBoardMenu()->addChild(_closeItem);
}

void BasePopup::setListeners()
{
}

bool BasePopup::onShadowTouchBegan(Touch*, Event*)
{
    // Claiming the touch is what makes the listener swallow it; an override that returns false
    // lets it through to what lies below.
    return true;
}

void BasePopup::coverWindow(Sprite* tile, const Size& window)
{
    const Size size = tile->getContentSize();
    // A tile without a size would lead to a division by zero below.
    if (size.width <= 0.f || size.height <= 0.f) return;
    // Centred on the window's top centre: the window's width across, twice
    // its height down (the upper half lies above the window), plus a point
    // so no edge shows.
    tile->setScaleX((window.width + 1.f) / size.width);
    // With a window 640 points high and a tile of 64, this gives 1281 / 64, a scale of about 20.
    tile->setScaleY((window.height * 2.f + 1.f) / size.height);
}

void BasePopup::showDialog(Ref*)
{
    if (_showing) {
        closeDialog(this);
        return;
    }
    // Set before the notifications below, so an observer that asks isPopUpShowing gets the new
    // state.
    _showing = true;
    // After a close less than CLOSE_SECONDS ago, the pending Hide would otherwise make the
    // reopened popup vanish.
    stopActionByTag(HIDE_ACTION_TAG);
    setVisible(true);
    const float h = _windowSize.height;
    _shade->stopAllActions();
    _shade->runAction(FadeIn::create(SHADE_SHOW_SECONDS));
    if (_background) {
        _background->stopAllActions();
        // The moves below are relative, so the board must start from a known place even if a close
        // was cut short. With h = 640 it goes from 640 to 320 and then to -320, which is the
        // window's centre, half a height below the top edge.
        _background->setPosition(Vec2(0.f, h));
        _background->runAction(FadeIn::create(BOARD_FADE_SECONDS));
        _background->runAction(Sequence::create(MoveBy::create(FIRST_DROP_SECONDS, Vec2(0.f, -h * 0.5f)),
                                                EaseElasticOut::create(MoveBy::create(BOUNCE_SECONDS, Vec2(0.f, -h))),
                                                nullptr));
    }
    NotificationCenter::getInstance()->postNotification(BACKGROUND_DISABLE_SCROLL);
    NotificationCenter::getInstance()->postNotification(POPUP_SHOW_EVENT_MESSAGE);

    removeShadeListener();
    _shadeListener = EventListenerTouchOneByOne::create();
    // Keeps the pointer valid for removeShadeListener even if the dispatcher has let go of the
    // listener; the matching release is there.
    _shadeListener->retain();
    _shadeListener->setSwallowTouches(true);
    _shadeListener->onTouchBegan = [this](Touch* touch, Event* event) {
        // A node's visible flag covers only itself, so the parents are checked too: a popup inside
        // a hidden screen must not swallow touches.
        for (Node* node = this; node; node = node->getParent())
            if (!node->isVisible()) return false;
        return onShadowTouchBegan(touch, event);
    };
    // The priority is tied to the shade, the lowest child, so the buttons on the board above it
    // get a touch first.
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_shadeListener, _shade);
    UiStateReport::noteModalOpened(this, _shade);
}

void BasePopup::closeDialog(Ref*)
{
    const float h = _windowSize.height;
    _shade->stopAllActions();
    _shade->runAction(FadeOut::create(CLOSE_SECONDS));
    if (_background) {
        _background->stopAllActions();
        // From the resting place -320 with h = 640 this ends at 960, well above the window; a
        // close during the drop starts higher and ends higher.
        _background->runAction(MoveBy::create(CLOSE_SECONDS, Vec2(0.f, h * 2.f)));
    }
    stopActionByTag(HIDE_ACTION_TAG);
    // Runs on the popup itself, so stopping the actions of the shade or board does not cancel it.
    // It waits as long as the board takes to leave.
    Action* hide = runAction(Sequence::create(DelayTime::create(CLOSE_SECONDS), Hide::create(), nullptr));
    hide->setTag(HIDE_ACTION_TAG);

    _showing = false;
    NotificationCenter::getInstance()->postNotification(POPUP_HIDE_EVENT_MESSAGE);
    NotificationCenter::getInstance()->postNotification(BACKGROUND_ENABLE_SCROLL);
    removeShadeListener();
    UiStateReport::noteModalClosed(this);
}

void BasePopup::displayCloseButton(bool show)
{
    if (_closeItem) _closeItem->setVisible(show);
}

void BasePopup::removeShadeListener()
{
    // May be called repeatedly: clearing the pointer keeps the reference from being released
    // twice.
    if (!_shadeListener) return;
    if (_shadeListener->isRegistered()) Director::getInstance()->getEventDispatcher()->removeEventListener(_shadeListener);
    _shadeListener->release();
    _shadeListener = nullptr;
}

void BasePopup::onExit()
{
    // The notification center outlives the popup and its callbacks hold a bare `this`, so they
    // must go before the popup can be destroyed.
    NotificationCenter::getInstance()->removeAllObservers(this);
    removeShadeListener();
    UiStateReport::noteModalClosed(this);
    Layer::onExit();
}
