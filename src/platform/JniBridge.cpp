/*
 * Carries calls both ways between the game and its Java host class. Outgoing calls go through a
 * HostCall, often by way of callVoid(), callBool(), callString(), callWithText() or callWithInt();
 * when the lookup fails or the host throws, the caller gets false, an empty string or nothing at
 * all. Incoming calls arrive at the exported functions at the end, which copy Java strings into
 * C++ ones and hand them to a sink or post them as notifications.
 */
#include "platform/JniBridge.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/RefDictionary.h"
#include "engine/core/RefString.h"
#include "engine/jni/JniHelper.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "platform/NotificationNames.h"
#include "platform/SocialMessage.h"
#include "platform/SocialRequestSink.h"
#include "platform/VideoWatchedSink.h"

namespace {

// Slashes separate the packages, as a JNI class lookup requires. The exported functions spell the
// same class with underscores in their names, so moving the host class means changing both.
const char* const HOST_CLASS = "zq/quillfen/mossvale/AppWrapper";
const char* const LOG_TAG = "Java_com_brimlock_gleamridge_AppWrapper";

// The scene and layer tags by which a running level is recognised.
constexpr int GAME_SCENE_TAG = 2;
constexpr int GAME_LAYER_TAG = 3;

// The host receives interstitial delays in hundredths of a second.
constexpr float INTERSTITIAL_DELAY_UNITS_PER_SECOND = 100.f;

// One static call on the host class: the lookup on construction, and the
// local references of the class and of every string made for the call
// deleted on destruction.
class HostCall {
public:
    HostCall(const char* method, const char* signature) : _method(method)
    {
        // The signature has to match the Java method exactly: "(I)V" finds a static method that
        // takes one int and returns nothing, and no other overload.
        _found = stage::JniHelper::getStaticMethodInfo(_info, HOST_CLASS, method, signature);
    }
    ~HostCall()
    {
        // Local references otherwise last until native code returns to Java. A game loop that
        // seldom returns would pile them up until the table is full.
        for (jstring made : _strings) stage::JniHelper::deleteLocalRef(_info.env, made);
        stage::JniHelper::deleteLocalRef(_info.env, _info.classID);
    }
    // A copy would delete the same local references a second time.
    HostCall(const HostCall&) = delete;
    HostCall& operator=(const HostCall&) = delete;

    // Test this before using env(), cls() or id(); after a failed lookup there is no method to
    // call.
    explicit operator bool() const { return _found; }
    JNIEnv* env() const { return _info.env; }
    jclass cls() const { return _info.classID; }
    jmethodID id() const { return _info.methodID; }

    // A Java string of `text`, with null sent as "".
    jstring text(const char* value) { return raw(value ? value : ""); }
    // A Java string of `text`, null kept as null.
    jstring raw(const char* value)
    {
        jstring made = stage::JniHelper::newStringUTF(_info.env, value);
        // A string that could not be made is not recorded, so the destructor has nothing to delete
        // for it; the caller then passes null to the host.
        if (made) _strings.push_back(made);
        return made;
    }
    // False (and the exception cleared) when the host method threw.
    bool finished() { return !stage::JniHelper::clearPendingException(_info.env, _method); }

private:
    // Kept as a bare pointer for the exception report, so the name must outlive the object. The
    // callers pass string literals, which do.
    const char* _method;
    stage::JniMethodInfo _info;
    bool _found = false;
    std::vector<jstring> _strings;
};

void callVoid(const char* method)
{
    HostCall call(method, "()V");
    if (!call) return;
    call.env()->CallStaticVoidMethod(call.cls(), call.id());
    // The answer is not needed, but the check is: with an exception still pending, most further
    // JNI calls on this thread are not allowed.
    call.finished();
}

bool callBool(const char* method)
{
    HostCall call(method, "()Z");
    if (!call) return false;
    jboolean result = call.env()->CallStaticBooleanMethod(call.cls(), call.id());
    // After an exception the returned value means nothing, so it is dropped before anyone reads
    // it.
    if (!call.finished()) return false;
    return result != JNI_FALSE;
}

std::string callString(const char* method)
{
    HostCall call(method, "()Ljava/lang/String;");
    if (!call) return "";
    jobject result = call.env()->CallStaticObjectMethod(call.cls(), call.id());
    // This must come before the conversion, which makes JNI calls of its own and cannot run with
    // an exception pending.
    if (!call.finished()) return "";
    std::string text = stage::JniHelper::jstring2string(static_cast<jstring>(result));
    // The result did not come from text() or raw(), so HostCall does not know of it and it is
    // released by hand.
    stage::JniHelper::deleteLocalRef(call.env(), result);
    return text;
}

void callWithText(const char* method, const char* value)
{
    HostCall call(method, "(Ljava/lang/String;)V");
    if (!call) return;
    // The string made by text() belongs to `call`: it lives through the host method and is deleted
    // when this function returns.
    call.env()->CallStaticVoidMethod(call.cls(), call.id(), call.text(value));
    call.finished();
}

void callWithInt(const char* method, int value)
{
    HostCall call(method, "(I)V");
    if (!call) return;
    call.env()->CallStaticVoidMethod(call.cls(), call.id(), static_cast<jint>(value));
    call.finished();
}

// Success and failure can share one notification name; the type tells them apart, and the content
// may be null.
void postSocialMessage(const char* name, SOCIAL_MESSAGE_TYPE type, stage::Ref* content)
{
    stage::NotificationCenter::getInstance()->postNotification(name, SocialMessage::create(type, content));
}

// The request id and the id list of a request-dialog answer, under the
// answer's own key.
stage::RefDictionary* makeRequest(const std::string& requestId, const char* listKey, const std::string& ids)
{
    stage::RefDictionary* request = stage::RefDictionary::create();
    request->setObject(stage::RefString::create(requestId), FACEBOOK_REQUEST_ID_KEY);
    request->setObject(stage::RefString::create(ids), listKey);
    return request;
}

} // namespace

void jni_callLoginFacebook()
{
    callVoid("loginFacebook");
}

void jni_callLogoutFacebook()
{
    callVoid("logoutFacebook");
}

// False covers a failed lookup and a host exception as well as a player who is not logged in.
bool jni_callIsLoggedInFacebook()
{
    return callBool("isLoggedInFacebook");
}

// An empty string can mean either that the host returned one or that the call failed; the two
// cannot be told apart here.
std::string jni_callGetFacebookToken()
{
    return callString("getFacebookToken");
}

std::string jni_callGetFacebookAppId()
{
    return callString("getFacebookAppId");
}

void jni_callSendRequestDialog(int type, const char* recipients, const char* title, const char* message)
{
    // One int and three strings, in the order of the arguments below. A null recipient list, title
    // or message reaches the host as "".
    HostCall call("sendRequestDialog", "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
    if (!call) return;
    call.env()->CallStaticVoidMethod(call.cls(), call.id(), static_cast<jint>(type), call.text(recipients),
                                     call.text(title), call.text(message));
    call.finished();
}

void jni_callGetAllFriends(const char* nextPageId, int pageSize)
{
    HostCall call("jni_callGetAllFriends", "(Ljava/lang/String;I)V");
    if (!call) return;
    // A null page id is sent as "", so the host never sees null for it unless the string itself
    // could not be made.
    call.env()->CallStaticVoidMethod(call.cls(), call.id(), call.text(nextPageId), static_cast<jint>(pageSize));
    call.finished();
}

void jni_callShareGameLink()
{
    callVoid("shareGameLink");
}

void jni_callPublishStory()
{
    callVoid("publishStory");
}

void jni_callShareScoreFacebook(const char* text)
{
    callWithText("shareScoreFacebook", text);
}

// Nothing comes back from this call. A purchase result enters through the exported responseIap,
// which posts it as a notification.
void jni_callPurchaseItem(const char* productId)
{
    callWithText("purchaseItem", productId);
}

void jni_callUpdateIAPList()
{
    callVoid("updateIAPList");
}

// A failed call also gives false, so the caller then behaves as if no video were ready.
bool jni_callCanPlayVideoAds()
{
    return callBool("isAdAvailable");
}

void jni_callPlayVideoAds()
{
    callVoid("showVideoAd");
}

void jni_callShowAdmobBanner()
{
    callVoid("showAdmobBanner");
}

void jni_callHideAdmobBanner()
{
    callVoid("hideAdmobBanner");
}

void jni_callShowAdInterstitial()
{
    callVoid("showAdInterstitial");
}

void jni_callShowAdInterstitialWithDelay(float seconds)
{
    // Taken in float, the type the delay is given in, so 0.2 s arrives as 20.
    float hundredths = seconds * INTERSTITIAL_DELAY_UNITS_PER_SECOND;
    // The cast cuts off what is below a hundredth: 1.5 s is sent as 150, while 0.005 s becomes 0.5
    // and is sent as 0.
    callWithInt("showInterstitialAdWithDelay", static_cast<int>(hundredths));
}

void jni_callShowMoreGames()
{
    callVoid("showMoreGames");
}

void jni_callShowHouseAds()
{
    callVoid("showHouseAds");
}

void jni_callShowOfferWall()
{
    callVoid("showOfferWall");
}

// This and the overload without an argument call the same host name with different signatures,
// "(I)V" and "()V", so the host needs both versions.
void jni_callRemindPlayGame(int seconds)
{
    callWithInt("remindPlayGame", seconds);
}

void jni_callRemindPlayGame()
{
    callVoid("remindPlayGame");
}

void jni_callCancelRemindPlayGame()
{
    callVoid("cancelRemindPlayGame");
}

void jni_callScheduleNotifyFullLife(int seconds)
{
    (void)seconds;
}

void jni_callCancelNotifyFullLife() {}

void jni_callOpenURL(const char* url)
{
    callWithText("openURL", url);
}

// Reports no network when the host cannot be asked, as well as when it says so.
bool jni_callIsNetworkAvailable()
{
    return callBool("isNetworkAvailable");
}

void showToast(const std::string& text)
{
    HostCall call("showToast", "(Ljava/lang/String;)V");
    if (!call) return;
    // c_str() is never null, so raw() needs no fallback here. Text after an embedded zero
    // character is not sent.
    call.env()->CallStaticVoidMethod(call.cls(), call.id(), call.raw(text.c_str()));
    call.finished();
}

bool copyFile(const char* from, const char* to)
{
    HostCall call("copyFile", "(Ljava/lang/String;Ljava/lang/String;)Z");
    if (!call) return false;
    // The paths go over unchanged: a null reaches the host as null, and the
    // host refuses it.
    jboolean copied = call.env()->CallStaticBooleanMethod(call.cls(), call.id(), call.raw(from), call.raw(to));
    // False therefore means that the host refused or failed to copy, that it threw, or that the
    // method was not found.
    if (!call.finished()) return false;
    return copied != JNI_FALSE;
}

void jni_analytics_send_event(const char* category, const char* action, const char* label, int value)
{
    HostCall call("analyticsSendEvent", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V");
    if (!call) return;
    // The order has to follow the signature, since variadic JNI calls do not check argument types.
    // Null texts are sent as "".
    call.env()->CallStaticVoidMethod(call.cls(), call.id(), call.text(category), call.text(action), call.text(label),
                                     static_cast<jint>(value));
    call.finished();
}

void jni_callDisplayBannderAds(bool show)
{
    (void)show;
}

void jni_callBuyGameItemByStoreId(const char* storeId)
{
    (void)storeId;
}

void onVideoWatched(bool watched)
{
    (void)watched;
}

void onPurchasedGameItem(bool success, const char* productId)
{
    (void)success;
    (void)productId;
}

extern "C" {

// The JVM binds these functions by name: Java, package, class and method joined by underscores.
// Renaming one on either side still compiles, but the host's call then fails at run time.
JNIEXPORT void JNICALL Java_zq_quillfen_mossvale_AppWrapper_submitRequestFriend(JNIEnv* env, jclass cls,
                                                                                jstring requestId, jstring recipients)
{
    (void)env;
    (void)cls;
    // Both strings are copied into C++ ones, so nothing kept from here depends on the Java
    // references after the return.
    std::string id = stage::JniHelper::jstring2string(requestId);
    std::string ids = stage::JniHelper::jstring2string(recipients);
    STAGE_LOG_TAG(LOG_TAG, "requestId:%s", id.c_str());
    STAGE_LOG_TAG(LOG_TAG, "recipients:%s", ids.c_str());
    stage::RefDictionary* request = makeRequest(id, FACEBOOK_REQUEST_RECIPIENT_LIST, ids);
    // The sink is looked up for each answer, so one installed later receives the answers that
    // follow. Without a sink the request is logged and not kept for another try.
    if (SocialRequestSink* sink = SocialRequestSink::getInstance()) sink->submitFriendRequest(request);
    else STAGE_LOG_WARN("submitRequestFriend: nobody receives request answers; request %s dropped", id.c_str());
}

JNIEXPORT void JNICALL Java_zq_quillfen_mossvale_AppWrapper_sendRequestGift(JNIEnv* env, jclass cls, jstring requestId,
                                                                            jstring fromFriends)
{
    (void)env;
    (void)cls;
    std::string id = stage::JniHelper::jstring2string(requestId);
    std::string ids = stage::JniHelper::jstring2string(fromFriends);
    STAGE_LOG_TAG(LOG_TAG, "requestId:%s", id.c_str());
    STAGE_LOG_TAG(LOG_TAG, "fromFriends:%s", ids.c_str());
    // Takes the same route as a friend request, but the ids go under the gift key and the sink's
    // gift method receives them.
    stage::RefDictionary* request = makeRequest(id, FACEBOOK_REQUEST_GIFT_FROM_FRIENDS, ids);
    if (SocialRequestSink* sink = SocialRequestSink::getInstance()) sink->sendRequestGift(request);
    else STAGE_LOG_WARN("sendRequestGift: nobody receives request answers; request %s dropped", id.c_str());
}

JNIEXPORT void JNICALL Java_zq_quillfen_mossvale_AppWrapper_invitedFriend(JNIEnv* env, jclass cls, jstring requestId,
                                                                          jstring friends)
{
    (void)env;
    (void)cls;
    std::string id = stage::JniHelper::jstring2string(requestId);
    std::string ids = stage::JniHelper::jstring2string(friends);
    STAGE_LOG_TAG(LOG_TAG, "requestId:%s", id.c_str());
    STAGE_LOG_TAG(LOG_TAG, "friends:%s", ids.c_str());
    // The friends' ids stay one string, exactly as the host sent them; they are not split into
    // separate entries here.
    stage::RefDictionary* request = makeRequest(id, FACEBOOK_REQUEST_INVITED_FRIENDS, ids);
    if (SocialRequestSink* sink = SocialRequestSink::getInstance()) sink->invitedFriends(request);
    else STAGE_LOG_WARN("invitedFriend: nobody receives request answers; request %s dropped", id.c_str());
}

JNIEXPORT void JNICALL Java_zq_quillfen_mossvale_AppWrapper_responseIap(JNIEnv* env, jclass cls, jboolean success,
                                                                        jstring productId)
{
    (void)env;
    (void)cls;
    std::string product = stage::JniHelper::jstring2string(productId);
    STAGE_LOG_TAG(LOG_TAG, "productId:%s", product.c_str());
    if (success) {
        // On success the content is the product id. A failure carries null, so a listener has to
        // look at the type before it reads the content; the id of a failed purchase appears in the
        // log alone.
        postSocialMessage(SHOP_IAP_RESPONSE_MESSAGE, SOCIAL_MESSAGE_SUCCESS, stage::RefString::create(product));
        STAGE_LOG_TAG(LOG_TAG, "responseIap:success");
    } else {
        postSocialMessage(SHOP_IAP_RESPONSE_MESSAGE, SOCIAL_MESSAGE_FAILED, nullptr);
        STAGE_LOG_TAG(LOG_TAG, "responseIap:fail");
    }
}

JNIEXPORT void JNICALL Java_zq_quillfen_mossvale_AppWrapper_getInvitableFriendResponse(JNIEnv* env, jclass cls,
                                                                                       jboolean success, jstring json)
{
    (void)env;
    (void)cls;
    std::string page = stage::JniHelper::jstring2string(json);
    STAGE_LOG_TAG(LOG_TAG, "c++ fromFriends:%s", page.c_str());
    if (success) {
        // Both outcomes are posted under this one name. Listeners must go by the message type,
        // because a failed request arrives here too, with null content in place of the page.
        postSocialMessage(GET_INVITE_FRIEND_LIST_SUCCESS_MESSAGE, SOCIAL_MESSAGE_SUCCESS, stage::RefString::create(page));
        STAGE_LOG_TAG(LOG_TAG, "getInvitableFriendResponse:success");
    } else {
        postSocialMessage(GET_INVITE_FRIEND_LIST_SUCCESS_MESSAGE, SOCIAL_MESSAGE_FAILED, nullptr);
        STAGE_LOG_TAG(LOG_TAG, "getInvitableFriendResponse:fail");
    }
}

JNIEXPORT void JNICALL Java_zq_quillfen_mossvale_AppWrapper_onVideoWatched(JNIEnv* env, jclass cls)
{
    (void)env;
    (void)cls;
    SocialMessage* message = SocialMessage::create(SOCIAL_MESSAGE_SUCCESS, nullptr);
    stage::Scene* scene = stage::Director::getInstance()->getRunningScene();
    // Stays null when no scene is running, when the scene has another tag, or when it has no child
    // with the layer tag. Outside a level the sink is therefore skipped and just the notification
    // goes out.
    stage::Node* gameLayer = scene && scene->getTag() == GAME_SCENE_TAG ? scene->getChildByTag(GAME_LAYER_TAG) : nullptr;
    if (gameLayer) {
        // The sink is called before the notification is posted, so listeners run after the game
        // layer has been dealt with.
        if (VideoWatchedSink* sink = VideoWatchedSink::getInstance()) sink->onVideoWatchedDuringPlay(gameLayer);
        else STAGE_LOG_WARN("onVideoWatched: nobody sets the game layer's play state; it is left as it was");
    }
    // Posted in every case, whether or not a level is running or a sink is present.
    stage::NotificationCenter::getInstance()->postNotification(VIDEO_WATCHED_MESSAGE, message);
}

JNIEXPORT void JNICALL Java_zq_quillfen_mossvale_AppWrapper_closeGame(JNIEnv* env, jclass cls)
{
    (void)env;
    (void)cls;
    // Carries no content; the name is the whole message, and closing is left to whoever listens
    // for it.
    stage::NotificationCenter::getInstance()->postNotification(CLOSE_GAME_MESSAGE);
}

} // extern "C"
