#pragma once
// The game's calls into the Java host class zq/quillfen/mossvale/AppWrapper
// (Facebook, store, advertisements, analytics, toasts, store links, packaged
// files) and the exported callbacks through which the host answers. Every
// call runs on the game thread; a host that lacks a method (or no host at
// all) makes the call a no-op that returns false or "". Null text arguments
// go to the host as "" (except for showToast and copyFile).
#include <jni.h>

#include <string>

// Facebook.
void jni_callLoginFacebook();
void jni_callLogoutFacebook();
bool jni_callIsLoggedInFacebook();
// A non-empty token means the login has succeeded. Never log it.
std::string jni_callGetFacebookToken();
std::string jni_callGetFacebookAppId();
// Type 1 invites, 2 asks for lives, 3 sends lives; `recipients` are
// comma-separated Facebook ids. The answer comes back through one of the
// request callbacks below.
void jni_callSendRequestDialog(int type, const char* recipients, const char* title, const char* message);
// One page of invitable friends ("" asks for the first); answered through
// getInvitableFriendResponse.
void jni_callGetAllFriends(const char* nextPageId, int pageSize);
void jni_callShareGameLink();
void jni_callPublishStory();
void jni_callShareScoreFacebook(const char* text);

// Store.
// Answered through responseIap.
void jni_callPurchaseItem(const char* productId);
void jni_callUpdateIAPList();

// Advertisements.
bool jni_callCanPlayVideoAds();
// Completion comes back through onVideoWatched.
void jni_callPlayVideoAds();
void jni_callShowAdmobBanner();
void jni_callHideAdmobBanner();
void jni_callShowAdInterstitial();
// The host receives the delay in hundredths of a second, truncated.
void jni_callShowAdInterstitialWithDelay(float seconds);
void jni_callShowMoreGames();
// Advertisements of the two further networks.
void jni_callShowHouseAds();
void jni_callShowOfferWall();

// Reminders and local notifications.
void jni_callRemindPlayGame(int seconds);
void jni_callRemindPlayGame();
void jni_callCancelRemindPlayGame();
// The full-lives notification stays on the device side: these return at once.
void jni_callScheduleNotifyFullLife(int seconds);
void jni_callCancelNotifyFullLife();

// Device.
void jni_callOpenURL(const char* url);
bool jni_callIsNetworkAvailable();
void showToast(const std::string& text);
// Copies the packaged asset `from` to the file `to`; true when it did.
bool copyFile(const char* from, const char* to);

// Analytics: every event of the game goes through here.
void jni_analytics_send_event(const char* category, const char* action, const char* label, int value);

// Entry points kept for callers that no longer need them; they do nothing.
void jni_callDisplayBannderAds(bool show);
void jni_callBuyGameItemByStoreId(const char* storeId);
void onVideoWatched(bool watched);
void onPurchasedGameItem(bool success, const char* productId);

// The host's answers. The host calls them on the game thread; they do their
// whole work (notifications, scene access, requests) there.
extern "C" {
JNIEXPORT void JNICALL Java_zq_quillfen_mossvale_AppWrapper_submitRequestFriend(JNIEnv* env, jclass cls,
                                                                                jstring requestId,
                                                                                jstring recipients);
JNIEXPORT void JNICALL Java_zq_quillfen_mossvale_AppWrapper_sendRequestGift(JNIEnv* env, jclass cls,
                                                                            jstring requestId, jstring fromFriends);
JNIEXPORT void JNICALL Java_zq_quillfen_mossvale_AppWrapper_invitedFriend(JNIEnv* env, jclass cls, jstring requestId,
                                                                          jstring friends);
JNIEXPORT void JNICALL Java_zq_quillfen_mossvale_AppWrapper_responseIap(JNIEnv* env, jclass cls, jboolean success,
                                                                        jstring productId);
JNIEXPORT void JNICALL Java_zq_quillfen_mossvale_AppWrapper_getInvitableFriendResponse(JNIEnv* env, jclass cls,
                                                                                       jboolean success,
                                                                                       jstring json);
JNIEXPORT void JNICALL Java_zq_quillfen_mossvale_AppWrapper_onVideoWatched(JNIEnv* env, jclass cls);
JNIEXPORT void JNICALL Java_zq_quillfen_mossvale_AppWrapper_closeGame(JNIEnv* env, jclass cls);
}
