#pragma once
// The base of the dialogs that interrupt a level: a shadow over the visible
// screen that swallows every touch, a content panel that drops in from the
// top with an elastic bounce and flies out upward when closed, and a close
// callback that runs once however often the dialog is closed.
//
// On the desktop the dialog on top also takes the keyboard: the arrow keys
// move a highlight over its buttons, Return presses the highlighted one, and
// the back key (Escape) presses the dialog's back button.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Layer.h"

namespace stage {
class Event;
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class Menu;
class MenuItem;
class MenuItemSprite;
class Touch;
}

class BaseDialog : public stage::Layer {
public:
    using CloseCallBack = std::function<void()>;

    // Dialogs are drawn and touched above everything of the level.
    static constexpr float DIALOG_GLOBAL_Z = 1.f;
    static constexpr const char* SHADOW_FILE = "shadow_tile.png";
    static constexpr float SHADOW_FADE_IN_SECONDS = 0.2f;
    static constexpr float SHADOW_FADE_OUT_SECONDS = 0.3f;
    static constexpr float PANEL_FADE_IN_SECONDS = 0.1f;
    static constexpr float PANEL_FIRST_DROP_SECONDS = 0.15f;
    static constexpr float PANEL_BOUNCE_SECONDS = 1.f;
    static constexpr float PANEL_CLOSE_SECONDS = 0.3f;
    // The panel comes to rest this far below the middle of the screen.
    static constexpr float PANEL_REST_BELOW_MIDDLE_PT = 10.f;
    // Room kept under the panel for the advertising banner.
    static constexpr float BANNER_ROOM_PT = 65.f;

    ~BaseDialog() override;

    virtual void showDialog(stage::Ref* sender);
    virtual void showDialogWithAdBanner(stage::Ref* sender);
    virtual void setCloseCallBack(const CloseCallBack& callback) { _closeCallBack = callback; }
    virtual void closeDialog();
    virtual void closeDialog(const CloseCallBack& callback);
    virtual bool onShadowTouchBegan(stage::Touch* touch, stage::Event* event);
    virtual void move(const stage::Vec2& offset);
    virtual void onDialogShowFinished();
    virtual void onBeingCloseDialog();

    bool getIsClosing() const { return _closing; }
    bool getIsShown() const { return _shown; }
    stage::Node* getContent() const { return _content; }
    stage::Node* getShadow() const { return _shadow; }

    // Sets the global z of the dialog and of everything in it.
    void setGlobalZOrder(float z) override;

    // Keyboard use. The buttons the arrows walk through, in order; the one
    // highlighted now (null when none); the back button (null: the back key
    // closes the dialog).
    std::vector<stage::MenuItem*> getButtons() const;
    stage::MenuItem* getFocusedItem() const { return _focused; }
    virtual stage::MenuItem* getBackItem() const { return nullptr; }
    void onKeyPressed(stage::KeyCode code);
    void onKeyReleased(stage::KeyCode code);
    // True while a dialog is open, or when one took a key in this frame: the
    // level's own keys (pause, back) stand still then.
    static bool isKeyboardTakenByDialog();
    // The open dialog on top, or null.
    static BaseDialog* getTopDialog();

    void onExit() override;

protected:
    BaseDialog() = default;
    // The layer, the shadow cut to the visible size and the keyboard
    // listener; subclasses call it first from their init.
    bool initDialog();
    void setContent(stage::Node* panel);
    // The menu on the content panel (made on first use; items are placed
    // in the panel's own points).
    stage::Menu* getMenu();
    // A picture button on the panel at `position`; null when the picture is
    // missing. Every press plays the click sound first.
    stage::MenuItemSprite* addButton(const std::string& frame, const stage::Vec2& position,
                                     const std::function<void()>& onPress, const std::string& disabledFrame = "");
    // A picture on the panel; null (logged) when missing.
    stage::Node* addPicture(const std::string& frame, const stage::Vec2& position, int z = 1);
    // Runs a callable that may remove this dialog: the dialog stays alive
    // until it returns.
    void runGuarded(const CloseCallBack& callback);
    stage::Size getPanelSize() const;
    // Moves the panel this far right (left when negative) of the middle of
    // the screen, for a dialog that sets something beside it; the panel
    // keeps that column while it drops in and flies out.
    void setPanelOffsetX(float points);
    float getPanelOffsetX() const { return _panelOffsetX; }

    stage::Node* _shadow = nullptr;
    stage::Node* _content = nullptr;
    stage::Menu* _menu = nullptr;
    bool _closing = false;
    bool _shown = false;
    CloseCallBack _closeCallBack;

private:
    void show(float firstDrop);
    void finishClose(float panelRise, const CloseCallBack& callback);
    void removeShadowListener();
    void setFocus(stage::MenuItem* item);

    stage::EventListenerTouchOneByOne* _shadowListener = nullptr;
    stage::EventListenerKeyboard* _keyListener = nullptr;
    stage::MenuItem* _focused = nullptr;
    float _panelOffsetX = 0.f;
};
