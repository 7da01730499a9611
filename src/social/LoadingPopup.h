#pragma once
// The wait for one Facebook login: an invisible node in the running scene
// that asks the host to log in and then checks for the host's access token
// once a second, four times. A token ends the wait with
// FACEBOOK_LOGIN_RESUME_MESSAGE (a success carrying the deferred call handed
// to the login, so the feature that needed it runs after the registration);
// no token by the last check ends it with FACEBOOK_LOGIN_FAIL_MESSAGE. The
// node stays in its scene afterwards and goes with it.
#include "engine/scene/Node.h"

class AsyncCallBack;

class LoadingPopup : public stage::Node {
public:
    // The tag it carries in the running scene.
    static constexpr int LOADING_POPUP_TAG = 122;
    // Seconds between token checks, the first one this long after the start.
    static constexpr float CHECK_INTERVAL_SECONDS = 1.f;
    // Checks in all: the first and this many more.
    static constexpr int CHECK_REPEATS = 3;

    static LoadingPopup* create();
    ~LoadingPopup() override;

    // Starts watching: keeps the callback (null clears the kept one), asks the
    // host to log in and schedules the checks.
    virtual void waitFbLogin(AsyncCallBack* callback);
    // One check. On the last one the token is read first, and the failure is
    // posted only when it is still empty, so a token that arrives in time is
    // never announced as both a failure and a success.
    virtual void resumeFbLogin(float dt);
    // Not used by the wait itself; kept for observers that end it early.
    virtual void onFacebookLoggedInFinished(stage::Ref* message);
    virtual AsyncCallBack* getCallback() const { return _callback; }
    virtual void setCallback(AsyncCallBack* callback);

    bool getIsWaiting() const { return _waiting; }
    int getPollCount() const { return _pollCount; }

private:
    LoadingPopup() = default;
    void finishWithToken();

    bool _waiting = false;
    int _pollCount = 0;
    AsyncCallBack* _callback = nullptr;
};
