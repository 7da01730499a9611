#pragma once
// The popup that shows a Facebook login and the sync after it: running dots
// under a veil while the login and the first sync are under way, then the
// outcome in words (logged in, no connection, logged out). It lives,
// invisible, in every screen a login can start from, and shows itself when a
// login starts or ends or the player logs out.
#include "engine/core/Vector.h"
#include "ui/BasePopup.h"

namespace stage {
class Sprite;
}

class SyncFacebookPopup : public BasePopup {
public:
    // The tag and z order it has in the screens that hold one.
    static constexpr int SYNC_POPUP_TAG = 32;
    static constexpr int SYNC_POPUP_Z = 99;
    static constexpr int DOT_COUNT = 6;
    static constexpr float DOT_SPACING = 25.f;     // points between dots
    static constexpr float FIRST_DOT_X = -62.5f;   // points from the popup's centre
    static constexpr float DOT_SECONDS = 1.f;      // the moving dot's step
    static constexpr float VEIL_IN_SECONDS = 1.f;
    static constexpr float VEIL_OUT_SECONDS = 0.5f;
    static constexpr float TEXT_FADE_SECONDS = 0.1f;
    static constexpr float OK_BACKGROUND_SCALE = 0.9f;
    static constexpr float OK_ABOVE_BOTTOM = 50.f;  // points
    static constexpr float CLOSE_AT = 0.95f;        // of the board's width and height

    static SyncFacebookPopup* create();

    void setListeners() override;
    // Shows the popup (if it is not shown), hides the texts, runs the dots
    // under the veil.
    virtual void showDialog2(stage::Ref* sender);
    // Closes the popup and stops the dots; posts HIDE_FACEBOOK_SYNC_POPUP_MESSAGE.
    virtual void hideDialog2(stage::Ref* sender);
    // The sync is over: the veil lifts and the dots stop.
    virtual void onSyncCompleted(stage::Ref* message);
    virtual void updateMovePoint(float dt);

    stage::Sprite* getSuccessText() const { return _successText; }
    stage::Sprite* getConnectionText() const { return _connectionText; }
    stage::Sprite* getLogoutText() const { return _logoutText; }
    stage::Node* getVeil() const { return _veil; }
    const stage::Vector<stage::Sprite*>& getDots() const { return _dots; }
    stage::Sprite* getMovingDot() const { return _movingDot; }
    int getDotIndex() const { return _dotIndex; }

protected:
    SyncFacebookPopup() = default;
    void createBackgroundPopup() override;
    void createCloseIcon() override;

private:
    // Fades `shown` in and the other two texts out.
    void showOnlyText(stage::Sprite* shown);
    void setDotsVisible(bool visible);

    stage::Sprite* _successText = nullptr;
    stage::Sprite* _connectionText = nullptr;
    stage::Sprite* _logoutText = nullptr;
    stage::Node* _veil = nullptr;
    stage::Vector<stage::Sprite*> _dots;
    stage::Sprite* _movingDot = nullptr;
    int _dotIndex = 0;
};
