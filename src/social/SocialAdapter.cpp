// The game-services client's requests: the base URL, the bodies (always from
// a JSON writer), the send with its time-outs, the login gating of the
// operations that need a Facebook identity, and the login and logout entry.
#include "social/SocialAdapter.h"

#include <algorithm>
#include <functional>

#include "data/ConfigInfo.h"
#include "data/JsonUtils.h"
#include "data/LevelInfo.h"
#include "data/ShopItem.h"
#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/RefDictionary.h"
#include "engine/core/RefString.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/JsonUtil.h"
#include "platform/JniBridge.h"
#include "platform/NotificationNames.h"
#include "social/LoadingPopup.h"

using stage::NotificationCenter;
using stage::Ref;
using stage::RefDictionary;
using stage::RefString;

#ifndef POCKO_SERVER_URL
// Used when the build defines no server URL: a loopback address, so it reaches a server on the
// same machine.
#define POCKO_SERVER_URL "http://127.0.0.1:8080"
#endif
// Empty: the pictures of the game-services server ("<base URL>/pictures").
#ifndef POCKO_PICTURE_URL
#define POCKO_PICTURE_URL ""
#endif

namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

SocialAdapter* s_instance = nullptr;
// Request paths start with "/" and are appended directly. setBaseUrl strips trailing slashes, but
// the build's value is taken as written, so it should end without one.
std::string s_baseUrl = POCKO_SERVER_URL;
std::string s_pictureBaseUrl = POCKO_PICTURE_URL;
// The path under the game-services base URL where the reference server
// serves its players' pictures.
constexpr char SERVER_PICTURES_PATH[] = "/pictures";

// "host/api//" becomes "host/api"; a text of slashes alone becomes empty.
void dropTrailingSlashes(std::string& url)
{
    while (!url.empty() && url.back() == '/') url.pop_back();
}
// When set, it takes the place of the LoadingPopup in doLoginFacebook.
SocialAdapter::LoginWatcher s_loginWatcher;

// A request of the adapter: it keeps the deferred call it carries alive
// until the request itself goes (answered, or dropped with the client).
class SocialHttpRequest : public stage::HttpRequest {
public:
    ~SocialHttpRequest() override { STAGE_SAFE_RELEASE_NULL(_deferredCall); }
    void setDeferredCall(AsyncCallBack* callback)
    {
        stage::assignRetained(_deferredCall, callback);
        // The user data is the same pointer as the retained member, so it stays valid for as long
        // as this request holds the call.
        setUserData(callback);
    }
    AsyncCallBack* getDeferredCall() const { return _deferredCall; }

private:
    AsyncCallBack* _deferredCall = nullptr;
};

void writeString(JsonWriter& writer, const char* key, const std::string& value)
{
    writer.Key(key);
    // The length is passed along, so a value holding a zero byte is written whole.
    writer.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
}

// The identity every body but the token registration starts with.
void writeIdentity(JsonWriter& writer)
{
    // Without a config both keys are still written, with empty values, so the shape of the body
    // does not change.
    ConfigInfo* config = ConfigInfo::getInstance();
    writeString(writer, "fbAppId", config ? config->getFbAppId() : std::string());
    writeString(writer, "fbEmail", config ? config->getFbEmail() : std::string());
}

// A request body: one JSON object whose members `members` writes.
std::string jsonBody(const std::function<void(JsonWriter&)>& members)
{
    // The braces are written here, so `members` must write complete key and value pairs and leave
    // every array or object it opens closed.
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    members(writer);
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// A body that starts with the identity, then what `members` writes.
std::string identityBody(const std::function<void(JsonWriter&)>& members)
{
    // Capturing `members` by reference is enough because jsonBody runs the lambda before it
    // returns.
    return jsonBody([&members](JsonWriter& writer) {
        writeIdentity(writer);
        members(writer);
    });
}

std::string identityOnlyBody()
{
    return jsonBody(writeIdentity);
}

std::string dictionaryText(RefDictionary* request, const char* key)
{
    // A null dictionary, or an entry that is not a RefString, gives an empty text, so callers can
    // write the result without checking.
    if (!request) return "";
    auto* text = dynamic_cast<RefString*>(request->objectForKey(key));
    return text ? text->getString() : "";
}

// The highest level id of the catalogue, 0 when it has none.
int catalogueLastLevel()
{
    // Takes the maximum over all worlds rather than the last entry, so the order in the file does
    // not matter: worlds ending at 30 and 15 give 30. An unreadable file or a missing worlds list
    // gives 0, which getLastLevelId takes as "ask the stored levels".
    rapidjson::Document document;
    if (!JsonUtils::readFileJson(JsonUtils::MAP_LEVEL_FILE, document)) return 0;
    int last = 0;
    const rapidjson::Value* worlds = JsonUtil::getArray(document, "worlds");
    if (!worlds || !worlds->IsArray()) return 0;
    for (const rapidjson::Value& world : worlds->GetArray()) {
        const rapidjson::Value* levels = JsonUtil::getArray(world, "levels");
        // A world without a level list is passed over; the others still count.
        if (!levels || !levels->IsArray()) continue;
        for (const rapidjson::Value& level : levels->GetArray()) {
            last = std::max(last, JsonUtil::getInt(level, "id", 0));
        }
    }
    return last;
}

} // namespace

// The first call creates the adapter and with it the subscriptions made in the constructor, so it
// has to come before a login result or picture request is posted that the adapter should hear.
SocialAdapter* SocialAdapter::getInstance()
{
    if (!s_instance) s_instance = new SocialAdapter();
    return s_instance;
}

void SocialAdapter::destroyInstance()
{
    SocialAdapter* adapter = s_instance;
    // Cleared before the release, so a getInstance call made during destruction does not return
    // the dying adapter. The release gives up the creation reference; an adapter retained
    // elsewhere, as by a deferred call targeting it, lives on until that goes.
    s_instance = nullptr;
    if (adapter) adapter->release();
}

void SocialAdapter::setBaseUrl(const std::string& url)
{
    s_baseUrl = url;
    dropTrailingSlashes(s_baseUrl);
}

const std::string& SocialAdapter::getBaseUrl()
{
    return s_baseUrl;
}

void SocialAdapter::setPictureBaseUrl(const std::string& url)
{
    // An empty url goes back to the build's picture URL; when that is empty too, getPictureBaseUrl
    // derives one from the server's base URL.
    s_pictureBaseUrl = url.empty() ? std::string(POCKO_PICTURE_URL) : url;
    dropTrailingSlashes(s_pictureBaseUrl);
}

std::string SocialAdapter::getPictureBaseUrl()
{
    if (!s_pictureBaseUrl.empty()) return s_pictureBaseUrl;
    // Put together at each call, so a later setBaseUrl moves the pictures as well.
    return s_baseUrl + SERVER_PICTURES_PATH;
}

// An empty watcher brings back the LoadingPopup wait.
void SocialAdapter::setLoginWatcher(LoginWatcher watcher)
{
    s_loginWatcher = std::move(watcher);
}

SocialAdapter::SocialAdapter()
{
    // The array comes autoreleased; the retain here is paired with the release in the destructor.
    _friendLevels = stage::RefArray::create();
    _friendLevels->retain();
    NotificationCenter::getInstance()->addObserver(this, callfuncO_selector(SocialAdapter::onFacebookLoginResume),
                                                   FACEBOOK_LOGIN_RESUME_MESSAGE);
    NotificationCenter::getInstance()->addObserver(this, callfuncO_selector(SocialAdapter::downloadImage),
                                                   DOWNLOAD_IMAGE_MESSAGE);
    SocialRequestSink::setInstance(this);
}

SocialAdapter::~SocialAdapter()
{
    // The sink is cleared only if it is still this adapter, so an old one that dies late does not
    // unset its successor.
    if (SocialRequestSink::getInstance() == this) SocialRequestSink::setInstance(nullptr);
    NotificationCenter::getInstance()->removeAllObservers(this);
    STAGE_SAFE_RELEASE_NULL(_friendLevels);
}

// Looks at the stored id alone and does not ask the host whether its session is still open;
// requireLogin checks both.
bool SocialAdapter::checkHasFBID() const
{
    ConfigInfo* config = ConfigInfo::getInstance();
    return config && !config->getFbId().empty();
}

int SocialAdapter::getLastLevelId()
{
    // The catalogue decides when it lists any level. The stored levels are the fallback, and with
    // neither the result is 0.
    if (int last = catalogueLastLevel()) return last;
    stage::Vector<LevelInfo*> levels;
    LevelInfo::getAllLevel(levels);
    int last = 0;
    for (LevelInfo* level : levels) last = std::max(last, level->getLevelId());
    STAGE_LOG_WARN("SocialAdapter: the world catalogue has no levels; the stored levels end at %d", last);
    return last;
}

// ------------------------------------------------------------------ sending

void SocialAdapter::sendRequest(const std::string& path, const std::string& body, const char* tag,
                                AsyncCallBack* deferredCall)
{
    // Every operation's request passes through here as a JSON POST with one shared completion
    // handler, so the tag is what tells the operations apart. `path` must start with "/", as it is
    // joined to the base URL directly.
    auto* request = new SocialHttpRequest();
    request->setUrl(s_baseUrl + path);
    request->setRequestType(Type::POST);
    request->setResponseCallback(this, httpresponse_selector(SocialAdapter::onHttpRequestCompleted));
    request->setRequestData(body.data(), body.size());
    request->setHeaders({CONTENT_TYPE_HEADER});
    request->setTag(tag);
    if (deferredCall) request->setDeferredCall(deferredCall);

    stage::HttpClient* client = stage::HttpClient::getInstance();
    // The time-outs belong to the shared client, not to the request, so they are set again before
    // each send.
    client->setTimeoutForConnect(CONNECT_TIMEOUT_S);
    client->setTimeoutForRead(READ_TIMEOUT_S);
    // The body is never logged: the token registration carries a credential.
    STAGE_LOG("SocialAdapter: POST %s (%s)", path.c_str(), tag);
    client->send(request);
    // Gives up the creation reference; from here on the client's hold keeps the request, and
    // through it the deferred call.
    request->release();
}

// Writes the array alone, so the caller must have written its key just before. A level 3 with 1200
// points and two stars becomes {"level":3,"score":1200,"star":2}.
void SocialAdapter::writeScores(JsonWriter& writer)
{
    stage::Vector<LevelInfo*> levels;
    LevelInfo::getAllLevel(levels);
    writer.StartArray();
    for (LevelInfo* level : levels) {
        writer.StartObject();
        writer.Key("level");
        writer.Int(level->getLevelId());
        writer.Key("score");
        writer.Int(level->getMaxScore());
        writer.Key("star");
        writer.Int(level->getStar());
        writer.EndObject();
    }
    writer.EndArray();
}

// Also a bare array needing its key first. The two flags go out as 1 or 0, not as JSON booleans.
void SocialAdapter::writeItems(JsonWriter& writer)
{
    stage::Vector<ShopItem*> items;
    ShopItem::getAllItems(items);
    writer.StartArray();
    for (ShopItem* item : items) {
        writer.StartObject();
        writeString(writer, "name", item->getName());
        writeString(writer, "tag", item->getItemTag());
        writer.Key("is_equipped");
        writer.Int(item->getIsEquipped() ? 1 : 0);
        writer.Key("is_purchased");
        writer.Int(item->getIsPurchased() ? 1 : 0);
        writer.Key("quantity");
        writer.Int(item->getQuantity());
        writer.EndObject();
    }
    writer.EndArray();
}

// ------------------------------------------------------------------ gating

bool SocialAdapter::deferUntilLoggedIn(stage::SEL_CallFuncO function, Ref* data)
{
    // True means the operation was put off and the caller must return without sending. The
    // deferred function calls the same operation again, which then passes this gate if the id has
    // been stored by that time, and otherwise starts another login.
    if (checkHasFBID()) return false;
    loginThenCall(this, function, data);
    return true;
}

void SocialAdapter::loginThenCall(Ref* target, stage::SEL_CallFuncO function, Ref* data)
{
    AsyncCallBack* callback = AsyncCallBack::create(target, function);
    callback->setAttachData(data);
    // The call is autoreleased, so the list's reference keeps it alive while the login runs over
    // later frames.
    _pendingLoginCalls.pushBack(callback);
    doLoginFacebook(callback);
}

// The Deferred methods adapt an operation to the one-object signature a deferred call needs. This
// one has no arguments to restore, so the object is ignored.
void SocialAdapter::getFriendListDeferred(Ref*)
{
    getFriendList();
}

void SocialAdapter::getFriendByLevelIdDeferred(Ref* data)
{
    auto* level = dynamic_cast<RefString*>(data);
    // Undoes the packing in getFriendByLevelId: level 12 travels as the text "12". Missing or
    // non-text data gives level 0.
    getFriendByLevelId(level ? std::atoi(level->getCString()) : 0);
}

void SocialAdapter::submitFriendRequestDeferred(Ref* data)
{
    // Data of another type becomes a null dictionary, whose texts are then sent empty.
    submitFriendRequest(dynamic_cast<RefDictionary*>(data));
}

void SocialAdapter::getFriendRequestDeferred(Ref*)
{
    getFriendRequest();
}

void SocialAdapter::sendRequestGiftDeferred(Ref* data)
{
    sendRequestGift(dynamic_cast<RefDictionary*>(data));
}

void SocialAdapter::markReceivedGiftDeferred(Ref*)
{
    markReceivedGift();
}

void SocialAdapter::shareGameLinkDeferred(Ref*)
{
    shareGameLink();
}

void SocialAdapter::openInviteDialogDeferred(Ref*)
{
    openInviteDialog();
}

void SocialAdapter::openAskFriendDialogDeferred(Ref*)
{
    openAskFriendDialog();
}

// ------------------------------------------------------------------ operations

void SocialAdapter::registerToken(AsyncCallBack* callback)
{
    // Not gated by a stored id, since this is the request that registers a login in the first
    // place. It reads the token and app id from the config, so callers must store both before
    // calling. The callback travels with the request and may be null.
    ConfigInfo* config = ConfigInfo::getInstance();
    const std::string body = jsonBody([&](JsonWriter& writer) {
        writeString(writer, "fbToken", config ? config->getFbToken() : std::string());
        writeString(writer, "fbAppId", config ? config->getFbAppId() : std::string());
    });
    sendRequest("/post_facebook_token", body, FACEBOOK_POST_TOKEN_TAG, callback);
}

void SocialAdapter::getFriendList()
{
    // Nothing needs restoring later, so no data is attached.
    if (deferUntilLoggedIn(callfuncO_selector(SocialAdapter::getFriendListDeferred), nullptr)) return;
    ConfigInfo* config = ConfigInfo::getInstance();
    const std::string body = jsonBody([&](JsonWriter& writer) {
        // This one names the e-mail first.
        writeString(writer, "fbEmail", config ? config->getFbEmail() : std::string());
        writeString(writer, "fbAppId", config ? config->getFbAppId() : std::string());
    });
    sendRequest("/friend_list", body, FACEBOOK_GET_FRIEND_LIST_TAG);
}

void SocialAdapter::syncHighScore()
{
    // A sync does not open a login by itself: without an id it is dropped, not deferred.
    if (!checkHasFBID()) {
        STAGE_LOG("SocialAdapter::syncHighScore: no Facebook id stored; nothing sent");
        return;
    }
    const std::string body = identityBody([&](JsonWriter& writer) {
        writer.Key("scores");
        writeScores(writer);
    });
    sendRequest("/sync_highscore", body, FACEBOOK_SYNC_HIGH_SCORE_TAG);
}

void SocialAdapter::getFriendByLevelId(int level)
{
    // A deferred call can carry only a Ref, so the number is wrapped as text.
    if (deferUntilLoggedIn(callfuncO_selector(SocialAdapter::getFriendByLevelIdDeferred),
                           RefString::create(std::to_string(level)))) {
        return;
    }
    const std::string body = identityBody([&](JsonWriter& writer) {
        // Sent as a JSON string ("12"), unlike the integer levels in writeScores.
        writeString(writer, "levelId", std::to_string(level));
    });
    sendRequest("/get_friend_by_level", body, FACEBOOK_GET_FRIEND_BY_LEVEL_TAG);
}

void SocialAdapter::getFriendLevel()
{
    if (!checkHasFBID()) return;
    sendRequest("/top_user", identityOnlyBody(), FACEBOOK_GET_FRIEND_LEVEL_TAG);
}

void SocialAdapter::syncUserData(bool firstTime)
{
    // As with the scores, no id means nothing is sent and no login is started; the friend levels
    // are then not asked for either.
    if (!checkHasFBID()) {
        STAGE_LOG("SocialAdapter::syncUserData: no Facebook id stored; nothing sent");
        return;
    }
    const std::string body = identityBody([&](JsonWriter& writer) {
        writer.Key("scores");
        writeScores(writer);
        writer.Key("items");
        writeItems(writer);
        writer.Key("first_time");
        writer.Int(firstTime ? 1 : 0);
    });
    sendRequest("/sync_data", body, FACEBOOK_SYNC_USER_DATA_TAG);
    // Sent right behind the sync, without waiting for its answer.
    getFriendLevel();
}

void SocialAdapter::submitFriendRequest(RefDictionary* request)
{
    // The attached dictionary is retained by the deferred call, so the caller need not keep it
    // through the login.
    if (deferUntilLoggedIn(callfuncO_selector(SocialAdapter::submitFriendRequestDeferred), request)) return;
    const std::string body = identityBody([&](JsonWriter& writer) {
        writeString(writer, "requestId", dictionaryText(request, FACEBOOK_REQUEST_ID_KEY));
        writeString(writer, "recipients", dictionaryText(request, FACEBOOK_REQUEST_RECIPIENT_LIST));
    });
    sendRequest("/ask_gift_request", body, FACEBOOK_SUBMIT_FRIEND_REQUEST_TAG);
}

void SocialAdapter::getFriendRequest()
{
    if (deferUntilLoggedIn(callfuncO_selector(SocialAdapter::getFriendRequestDeferred), nullptr)) return;
    sendRequest("/get_friend_request", identityOnlyBody(), FACEBOOK_GET_FRIEND_REQUEST_TAG);
}

void SocialAdapter::sendRequestGift(RefDictionary* request)
{
    // When the login is over, sendRequestGiftDeferred hands the same dictionary back to this
    // method.
    if (deferUntilLoggedIn(callfuncO_selector(SocialAdapter::sendRequestGiftDeferred), request)) return;
    const std::string body = identityBody([&](JsonWriter& writer) {
        writeString(writer, "fromFriends", dictionaryText(request, FACEBOOK_REQUEST_GIFT_FROM_FRIENDS));
    });
    sendRequest("/accept_request_gift", body, FACEBOOK_SEND_GIFT_REQUEST_TAG);
}

void SocialAdapter::markReceivedGift()
{
    if (deferUntilLoggedIn(callfuncO_selector(SocialAdapter::markReceivedGiftDeferred), nullptr)) return;
    sendRequest("/mark_received_gift", identityOnlyBody(), FACEBOOK_MARK_GIFT_RECEIVED_TAG);
}

void SocialAdapter::shopSyncInformation(bool firstTime)
{
    // The items part of syncUserData on its own, with the same rule: no stored id, no request.
    if (!checkHasFBID()) {
        STAGE_LOG("SocialAdapter::shopSyncInformation: no Facebook id stored; nothing sent");
        return;
    }
    const std::string body = identityBody([&](JsonWriter& writer) {
        writer.Key("items");
        writeItems(writer);
        writer.Key("first_time");
        writer.Int(firstTime ? 1 : 0);
    });
    sendRequest("/shop_sync_information", body, API_SHOP_GET_SYNC_INFORMATION_TAG);
}

void SocialAdapter::getLastestAssetLink()
{
    // Needs no Facebook identity, so it is neither gated nor given the e-mail; the app id is its
    // one member.
    ConfigInfo* config = ConfigInfo::getInstance();
    const std::string body = jsonBody([&](JsonWriter& writer) {
        writeString(writer, "fbAppId", config ? config->getFbAppId() : std::string());
    });
    sendRequest("/lastest_link", body, API_GET_LASTEST_ASSET_LINK_TAG);
}

void SocialAdapter::invitedFriends(RefDictionary* request)
{
    // Sends nothing to the server: the answer of the invite dialog is turned into a notification.
    // A null request is reported as an error, while an empty id list is a success with an empty
    // array.
    if (!request) {
        NotificationCenter::getInstance()->postNotification(FACEBOOK_INVITE_FRIEND_RESPONSE_MESSAGE,
                                                            SocialMessage::create(SOCIAL_MESSAGE_ERROR, nullptr));
        return;
    }
    const std::string ids = dictionaryText(request, FACEBOOK_REQUEST_INVITED_FRIENDS);
    stage::RefArray* list = stage::RefArray::create();
    std::size_t start = 0;
    while (start <= ids.size()) {
        std::size_t comma = ids.find(',', start);
        // The end of the text counts as a closing comma, so the last id is taken and the loop
        // ends. "12,,34" gives pieces at 0 to 2, 3 to 3 (skipped) and 4 to 6; start then becomes
        // 7, past the size of 6.
        if (comma == std::string::npos) comma = ids.size();
        // An empty answer (or an empty piece between two commas) names nobody.
        if (comma > start) list->addObject(RefString::create(ids.substr(start, comma - start)));
        start = comma + 1;
    }
    NotificationCenter::getInstance()->postNotification(FACEBOOK_INVITE_FRIEND_RESPONSE_MESSAGE,
                                                        SocialMessage::create(SOCIAL_MESSAGE_SUCCESS, list));
}

// ------------------------------------------------------------------ login

void SocialAdapter::doLoginFacebook(AsyncCallBack* callback)
{
    // The network is checked first, so without one no wait starts and the host is not asked to log
    // in. A watcher comes before the running scene; the sync popup message is posted only once one
    // of the two has taken the callback.
    if (!jni_callIsNetworkAvailable()) {
        STAGE_LOG_INFO("SocialAdapter::doLoginFacebook: no network");
        NotificationCenter::getInstance()->postNotification(NO_NETWORK_CONNECTION_MESSAGE);
        return;
    }
    if (s_loginWatcher) {
        s_loginWatcher(callback);
    } else if (stage::Scene* scene = stage::Director::getInstance()->getRunningScene()) {
        LoadingPopup* wait = LoadingPopup::create();
        // The scene takes hold of the autoreleased node before the wait starts, so its checks run
        // in the running scene.
        scene->addChild(wait);
        wait->waitFbLogin(callback);
    } else {
        // Nothing can watch for the token without a scene to run in: the
        // login is over before it began.
        STAGE_LOG_WARN("SocialAdapter::doLoginFacebook: no running scene to wait for the login in");
        NotificationCenter::getInstance()->postNotification(FACEBOOK_LOGIN_FAIL_MESSAGE);
        return;
    }
    NotificationCenter::getInstance()->postNotification(SHOW_FACEBOOK_SYNC_POPUP_MESSAGE);
}

void SocialAdapter::logoutFacebook()
{
    if (ConfigInfo* config = ConfigInfo::getInstance()) {
        // The app id is kept. Clearing the Facebook id is what makes checkHasFBID false, so gated
        // operations ask for a login again.
        config->setFbAvatar("");
        config->setFbEmail("");
        config->setFbName("");
        config->setFbToken("");
        config->setFbId("");
        // Saved before the notification below, so its observers find the identity already gone.
        config->updateConfigInfo();
    }
    jni_callLogoutFacebook();
    NotificationCenter::getInstance()->postNotification(FACEBOOK_LOGOUT_MESSAGE);
}

bool SocialAdapter::requireLogin(Ref* target, stage::SEL_CallFuncO function, Ref* data)
{
    // Stricter than deferUntilLoggedIn: the host must be logged in as well as the id stored. False
    // means the call was handed to the login and the caller must stop.
    if (checkHasFBID() && jni_callIsLoggedInFacebook()) return true;
    loginThenCall(target, function, data);
    return false;
}

void SocialAdapter::shareGameLink()
{
    // After the login, shareGameLinkDeferred enters here again and both conditions are tested
    // anew.
    if (!requireLogin(this, callfuncO_selector(SocialAdapter::shareGameLinkDeferred))) return;
    jni_callShareGameLink();
}

void SocialAdapter::openInviteDialog()
{
    if (!requireLogin(this, callfuncO_selector(SocialAdapter::openInviteDialogDeferred))) return;
    // The adapter opens no popup itself; it posts the request for one.
    NotificationCenter::getInstance()->postNotification(MESSAGE_SHOW_POPUP_INVITE_FRIEND);
}

void SocialAdapter::openAskFriendDialog()
{
    if (!requireLogin(this, callfuncO_selector(SocialAdapter::openAskFriendDialogDeferred))) return;
    NotificationCenter::getInstance()->postNotification(MESSAGE_SHOW_POPUP_SEND_REQUEST);
}

bool SocialAdapter::registerExistingLogin()
{
    // Registers a login the host already holds. With an id stored, an empty or equal token in the
    // config means nothing to do, while a different one is registered as a new login; with no id
    // stored, whatever token the host has is registered. True means a registration was sent, not
    // that it was answered.
    ConfigInfo* config = ConfigInfo::getInstance();
    if (!config || !jni_callIsLoggedInFacebook()) return false;
    const std::string token = jni_callGetFacebookToken();
    if (token.empty()) return false;
    // A stored id with no token in memory is this player's earlier login:
    // the identity is known and nothing needs registering.
    if (checkHasFBID() && (config->getFbToken().empty() || config->getFbToken() == token)) return false;
    // Tested before anything is stored, so a later call meets the same conditions and can try
    // again.
    if (!jni_callIsNetworkAvailable()) {
        STAGE_LOG_INFO("SocialAdapter: the host is logged in to Facebook but there is no network; not registered");
        return false;
    }
    // Never log the token itself.
    STAGE_LOG_INFO("SocialAdapter: the host is logged in to Facebook; registering its login");
    // Stored first because registerToken takes the token and app id from the config.
    config->setFbToken(token);
    config->setFbAppId(jni_callGetFacebookAppId());
    config->updateConfigInfo();
    registerToken(nullptr);
    return true;
}

void SocialAdapter::onFacebookLoginResume(Ref* object)
{
    // Ends the wait begun in doLoginFacebook. An object that is not a SocialMessage, or one of
    // another type than the two below, is ignored.
    auto* message = dynamic_cast<SocialMessage*>(object);
    if (!message) return;
    if (message->getMessageType() == SOCIAL_MESSAGE_SUCCESS) {
        if (ConfigInfo* config = ConfigInfo::getInstance()) {
            // The message carries the deferred call but not the token, so the token is read from
            // the host again and stored before registering.
            config->setFbToken(jni_callGetFacebookToken());
            config->setFbAppId(jni_callGetFacebookAppId());
            config->updateConfigInfo();
        }
        // With no deferred call in the message this passes null, and the login is registered with
        // nothing to run afterwards.
        registerToken(dynamic_cast<AsyncCallBack*>(message->getMessageContent()));
    } else if (message->getMessageType() == SOCIAL_MESSAGE_LOGIN_FAILED) {
        // Passed on under the same name LoadingPopup uses when its checks run out, so observers
        // need to listen for one failure message.
        NotificationCenter::getInstance()->postNotification(FACEBOOK_LOGIN_FAIL_MESSAGE);
    }
}
