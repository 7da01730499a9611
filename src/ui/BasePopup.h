#pragma once
// The base of the popups of the menus and the world map: a dark shade over
// the whole screen and a board that drops in from the top with an elastic
// bounce. While shown it swallows every touch, so nothing below reacts;
// showing a popup that is already shown closes it.
#include "engine/core/Geometry.h"
#include "engine/scene/Layer.h"

namespace stage {
class EventListenerTouchOneByOne;
class Event;
class MenuItem;
class Menu;
class Sprite;
class Touch;
}

class BasePopup : public stage::Layer {
public:
    static constexpr const char* SHADE_FRAME = "shadow_tile.png";
    static constexpr const char* DEFAULT_BOARD = "popup_background_02.png";
    static constexpr const char* CLOSE_ICON = "popup_reuse_exit_btn.png";
    // The shade is a small tile blown up to cover the screen: stretched over
    // the window around the popup's origin, the top centre (a far larger
    // tile would be scaled again every frame it fades).
    static void coverWindow(stage::Sprite* tile, const stage::Size& window);
    static constexpr float SHADE_SHOW_SECONDS = 0.2f;
    static constexpr float BOARD_FADE_SECONDS = 0.1f;
    static constexpr float FIRST_DROP_SECONDS = 0.15f;
    static constexpr float BOUNCE_SECONDS = 1.f;
    static constexpr float CLOSE_SECONDS = 0.5f;
    // The delayed hide of a closing popup, so a new show can cancel it.
    static constexpr int HIDE_ACTION_TAG = 0x70B0;

    static BasePopup* create();
    ~BasePopup() override;
    bool init() override;

    virtual void setup();
    virtual bool onShadowTouchBegan(stage::Touch* touch, stage::Event* event);
    virtual void createUI();
    virtual void createBackgroundPopup();
    virtual void createCloseIcon();
    virtual void showDialog(stage::Ref* sender);
    virtual void closeDialog(stage::Ref* sender);
    virtual bool isPopUpShowing() const { return _showing; }
    virtual void displayCloseButton(bool show);
    virtual void setListeners();

    void onExit() override;

    stage::Node* getBackground() const { return _background; }
    stage::Node* getShade() const { return _shade; }
    stage::MenuItem* getCloseItem() const { return _closeItem; }
    // The menu the board's buttons go into (made on first use, on the board).
    stage::Menu* getBoardMenu();

protected:
    BasePopup() = default;

    // `popup` with its init run, autoreleased; null (and deleted) when the
    // init fails.
    template <typename Popup>
    static Popup* initialised(Popup* popup)
    {
        if (popup->init()) {
            popup->autorelease();
            return popup;
        }
        delete popup;
        return nullptr;
    }
    // The board of that frame (an empty node when the frame is missing),
    // centred, above the window until shown, fading with its children.
    void createBoard(const char* frame);

    stage::Node* _shade = nullptr;
    stage::Node* _background = nullptr;
    stage::Size _backgroundSize;
    stage::Size _windowSize;
    stage::MenuItem* _closeItem = nullptr;
    stage::Menu* _boardMenu = nullptr;
    bool _showing = false;

private:
    void removeShadeListener();
    stage::EventListenerTouchOneByOne* _shadeListener = nullptr;
};
