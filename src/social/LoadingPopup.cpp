/*
 * Asks the host for a Facebook login and polls for its token on a timer. Finding a token stops the
 * timer and posts the resume message with the kept callback; running out of checks posts the
 * failure. The waiting flag guards each check, and both endings clear it before they post, so
 * observers see the wait as over.
 */
#include "social/LoadingPopup.h"

#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "platform/JniBridge.h"
#include "platform/NotificationNames.h"
#include "platform/SocialMessage.h"
#include "social/AsyncCallBack.h"

using stage::NotificationCenter;

LoadingPopup* LoadingPopup::create()
{
    auto* popup = new LoadingPopup();
    if (!popup->init()) {
        delete popup;
        return nullptr;
    }
    popup->setTag(LOADING_POPUP_TAG);
    popup->autorelease();
    return popup;
}

LoadingPopup::~LoadingPopup()
{
    STAGE_SAFE_RELEASE_NULL(_callback);
}

void LoadingPopup::setCallback(AsyncCallBack* callback)
{
    stage::assignRetained(_callback, callback);
}

void LoadingPopup::waitFbLogin(AsyncCallBack* callback)
{
    _waiting = true;
    _pollCount = 0;
    setCallback(callback);
    jni_callLoginFacebook();
    // Dropping an earlier schedule gives a restarted wait its full number of checks.
    unschedule(schedule_selector(LoadingPopup::resumeFbLogin));
    schedule(schedule_selector(LoadingPopup::resumeFbLogin), CHECK_INTERVAL_SECONDS, CHECK_REPEATS,
             CHECK_INTERVAL_SECONDS);
}

void LoadingPopup::resumeFbLogin(float)
{
    if (!_waiting) return;
    // The count goes 0, 1, 2, 3 over the four checks; at the fourth, 3 + 1 exceeds 3, so it is the
    // last.
    const bool lastCheck = _pollCount + 1 > CHECK_REPEATS;
    if (!lastCheck) ++_pollCount;
    // The token is never logged or kept here: only whether there is one.
    const bool hasToken = !jni_callGetFacebookToken().empty();
    if (hasToken) {
        finishWithToken();
        return;
    }
    STAGE_LOG("login fail :%d!!!", _pollCount);
    if (lastCheck) {
        _pollCount = 0;
        _waiting = false;
        NotificationCenter::getInstance()->postNotification(FACEBOOK_LOGIN_FAIL_MESSAGE);
    }
}

void LoadingPopup::finishWithToken()
{
    _waiting = false;
    _pollCount = 0;
    unschedule(schedule_selector(LoadingPopup::resumeFbLogin));
    STAGE_LOG("login successful!!!");
    // Kept alive through the post: an observer may drop this node.
    retain();
    // The callback gets its own hold too, since an observer may replace the kept one during the
    // post.
    AsyncCallBack* callback = _callback;
    if (callback) callback->retain();
    NotificationCenter::getInstance()->postNotification(FACEBOOK_LOGIN_RESUME_MESSAGE,
                                                        SocialMessage::create(SOCIAL_MESSAGE_SUCCESS, callback));
    if (callback) callback->release();
    release();
}

void LoadingPopup::onFacebookLoggedInFinished(stage::Ref*)
{
    // Ends the wait without posting anything; the kept callback stays.
    _waiting = false;
    _pollCount = 0;
    unschedule(schedule_selector(LoadingPopup::resumeFbLogin));
}
