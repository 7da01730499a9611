#pragma once
// The one client of the game-services server: it sends the player's scores
// and items, asks for friends' scores, levels, life requests and gifts, merges
// every answer into the local records and announces it as a notification
// carrying a SocialMessage. It is also where a Facebook login starts and where
// the host's request-dialog answers arrive.
//
// Every request is a JSON POST to the base URL followed by the operation's
// path; the body is written by a JSON writer, so any text from outside
// (request ids, recipients, e-mail) stays text. Answers are handled on the
// game thread. An answer never lowers local progress: stored scores, stars,
// unlocked levels and worlds and the highest completed level only rise.
#include <cstddef>
#include <functional>
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/RefArray.h"
#include "engine/core/Vector.h"
#include "engine/net/HttpRequest.h"
#include "platform/SocialMessage.h"
#include "platform/SocialRequestSink.h"
#include "social/AsyncCallBack.h"
#include "social/ImageQueue.h"

namespace stage {
class HttpClient;
class HttpResponse;
class RefDictionary;
}

// Request tags: the operation a request belongs to, dispatched on by the
// answer handler.
inline constexpr char FACEBOOK_POST_TOKEN_TAG[] = "FACEBOOK_POST_TOKEN_TAG";
inline constexpr char FACEBOOK_GET_FRIEND_LIST_TAG[] = "FACEBOOK_GET_FRIEND_LIST_TAG";
inline constexpr char FACEBOOK_SYNC_HIGH_SCORE_TAG[] = "FACEBOOK_SYNC_HIGH_SCORE_TAG";
inline constexpr char FACEBOOK_GET_FRIEND_BY_LEVEL_TAG[] = "FACEBOOK_GET_FRIEND_BY_LEVEL_TAG";
// The friends'-levels request is tagged FACEBOOK_GET_FRIEND_LEVEL_TAG, the
// name its answer is posted under (platform/NotificationNames.h).
inline constexpr char FACEBOOK_SYNC_USER_DATA_TAG[] = "FACEBOOK_SYNC_USER_DATA_TAG";
inline constexpr char FACEBOOK_SUBMIT_FRIEND_REQUEST_TAG[] = "FACEBOOK_SUBMIT_FRIEND_REQUEST_TAG";
inline constexpr char FACEBOOK_GET_FRIEND_REQUEST_TAG[] = "FACEBOOK_GET_FRIEND_REQUEST_TAG";
inline constexpr char FACEBOOK_SEND_GIFT_REQUEST_TAG[] = "FACEBOOK_SEND_GIFT_REQUEST_TAG";
inline constexpr char FACEBOOK_MARK_GIFT_RECEIVED_TAG[] = "FACEBOOK_MARK_GIFT_RECEIVED_TAG";
inline constexpr char API_SHOP_GET_SYNC_INFORMATION_TAG[] = "API_SHOP_GET_SYNC_INFORMATION_TAG";
inline constexpr char API_GET_LASTEST_ASSET_LINK_TAG[] = "API_GET_LASTEST_ASSET_LINK_TAG";
// A picture download (a plain GET, not a game-services request).
inline constexpr char DOWNLOAD_IMG_TAG[] = "DOWNLOAD_IMG_TAG";

class SocialAdapter : public stage::HttpRequest, public SocialRequestSink {
public:
    // Time-outs set on the engine's HTTP client before every send.
    static constexpr int CONNECT_TIMEOUT_S = 3;
    static constexpr int READ_TIMEOUT_S = 15;
    // Answers of this many bytes or more are refused unread (a transport failure).
    static constexpr std::size_t MAX_ANSWER_BYTES = 150000;
    static constexpr const char* CONTENT_TYPE_HEADER = "Content-Type: application/json; charset=utf-8";
    // Stars a level can hold; a server number above it counts as this.
    static constexpr int MAX_LEVEL_STARS = 3;
    // Levels in a world: a sync that knows level M completed opens worlds 1
    // to M / LEVELS_PER_WORLD.
    static constexpr int LEVELS_PER_WORLD = 10;

    // Created on first use; it installs itself as the receiver of the host's
    // request-dialog answers and lives for the whole process.
    static SocialAdapter* getInstance();
    // Tests only: a fresh adapter next time (pending calls and lists dropped).
    static void destroyInstance();

    // The game-services base URL (scheme and host, maybe a path; a trailing
    // "/" is dropped). The build's default until set; takes effect for the
    // next request.
    static void setBaseUrl(const std::string& url);
    static const std::string& getBaseUrl();
    // Where pictures come from (MobileUtils::getAvatarUrl adds "/<id>/picture"
    // and the size). Until set (or with "" set) it is the build's picture URL,
    // or, when the build names none, the game-services base URL followed by
    // "/pictures", where the reference server serves its players' pictures.
    static void setPictureBaseUrl(const std::string& url);
    static std::string getPictureBaseUrl();
    // At most this many pictures download at once.
    static constexpr int MAX_DOWNLOADS_IN_FLIGHT = 2;

    // Who starts the host's login and watches for its token; it must post
    // FACEBOOK_LOGIN_RESUME_MESSAGE (success with the deferred call, or
    // SOCIAL_MESSAGE_LOGIN_FAILED) when the wait ends. Without one the host is
    // only asked to log in, and the resume is left to whoever posts it.
    using LoginWatcher = std::function<void(AsyncCallBack* callback)>;
    static void setLoginWatcher(LoginWatcher watcher);

    // A Facebook id is stored: the test every Facebook feature starts with.
    bool checkHasFBID() const;

    // Server operations. The gated ones, without a stored id, wait in the
    // pending login calls (with their argument), start a login and run again
    // once the login has succeeded.
    void registerToken(AsyncCallBack* callback);
    void getFriendList();
    // With a stored id: sends every level's best score and stars.
    void syncHighScore();
    void getFriendByLevelId(int level);
    // With a stored id: asks for friends' highest levels.
    void getFriendLevel();
    // With a stored id: sends scores and items, then asks for friends' levels.
    void syncUserData(bool firstTime);
    void submitFriendRequest(stage::RefDictionary* request) override;
    void getFriendRequest();
    void sendRequestGift(stage::RefDictionary* request) override;
    void markReceivedGift();
    // With a stored id: sends the items.
    void shopSyncInformation(bool firstTime);
    void getLastestAssetLink();
    // Sends nothing: announces the invited ids (split at ",") as a list.
    void invitedFriends(stage::RefDictionary* request) override;

    // Login and logout.
    // No network: NO_NETWORK_CONNECTION_MESSAGE. Otherwise the login starts
    // (through the watcher) and SHOW_FACEBOOK_SYNC_POPUP_MESSAGE is posted.
    void doLoginFacebook(AsyncCallBack* callback);
    // Clears the identity (progress and wallet stay), logs the host out and
    // posts FACEBOOK_LOGOUT_MESSAGE.
    void logoutFacebook();
    // The Facebook entry points of the screens: each acts at once when the
    // player is logged in (a stored id and the host's login), and otherwise
    // logs in first and acts after the login has succeeded.
    void shareGameLink();
    void openInviteDialog();
    void openAskFriendDialog();
    // The login gate behind them, for any screen's Facebook button: true when
    // the player is logged in (a stored id and the host's login), so the
    // caller acts now. Otherwise (target->*function)(data) joins the pending
    // login calls, a login starts, and false tells the caller to stop; the
    // call runs once the login has succeeded (and is dropped with the other
    // pending calls when it never does).
    bool requireLogin(stage::Ref* target, stage::SEL_CallFuncO function, stage::Ref* data = nullptr);
    // Observer of FACEBOOK_LOGIN_RESUME_MESSAGE: success stores the host's
    // token and application id and registers the token.
    void onFacebookLoginResume(stage::Ref* message);
    // A login the host already holds (kept from an earlier run, say): when
    // the host reports one, the network is up and no Facebook id is stored,
    // or the token held in memory is not the host's, the host's token and
    // application id are taken as after a fresh login and the token is
    // registered, so the identity follows from the answer. True when the
    // registration was sent. The game calls it once at start.
    bool registerExistingLogin();

    // Answers of every request, on the game thread.
    void onHttpRequestCompleted(stage::HttpClient* client, stage::HttpResponse* response);

    // Pictures (SocialAdapterImages.cpp).
    // Observer of DOWNLOAD_IMAGE_MESSAGE: the FileDownload in the message
    // wants its picture; a name already queued is not queued again.
    void downloadImage(stage::Ref* message);
    // Starts the first waiting download when fewer than two are in flight.
    void kickDownload();
    // Drops finished (and null) entries from the queue.
    void removeNullOrDownloadedImage();
    // A picture arrived (saved as its cache file and announced under its
    // name) or failed (dropped, the placeholder stays); the next one starts.
    void onImageRequestCompleted(stage::HttpClient* client, stage::HttpResponse* response);
    const stage::Vector<ImageQueue*>& getImageQueue() const { return _imageQueue; }
    int getDownloadsInFlight() const { return _downloadsInFlight; }

    // Friends' highest levels, appended by every "/top_user" answer.
    stage::RefArray* getFriendLevels() const { return _friendLevels; }
    // Deferred operations waiting for a login.
    const stage::Vector<AsyncCallBack*>& getPendingLoginCalls() const { return _pendingLoginCalls; }

    // The "scores" and "items" arrays of the sync bodies, "[]" when empty.
    static void writeScores(rapidjson::Writer<rapidjson::StringBuffer>& writer);
    static void writeItems(rapidjson::Writer<rapidjson::StringBuffer>& writer);

    // The highest level number of the world catalogue (the stored levels
    // when the catalogue cannot be read); levels from the server outside 1 to
    // this are skipped.
    static int getLastLevelId();

private:
    SocialAdapter();
    ~SocialAdapter() override;

    void sendRequest(const std::string& path, const std::string& body, const char* tag,
                     AsyncCallBack* deferredCall = nullptr);
    // Without a stored id: `function` with `data` joins the pending login
    // calls and a login starts; true when it did (the caller stops).
    bool deferUntilLoggedIn(stage::SEL_CallFuncO function, stage::Ref* data);
    // Logs in, and calls target's function with data once the login is registered.
    void loginThenCall(stage::Ref* target, stage::SEL_CallFuncO function, stage::Ref* data);

    // Deferred forms of the gated operations.
    void getFriendListDeferred(stage::Ref* data);
    void getFriendByLevelIdDeferred(stage::Ref* data);
    void submitFriendRequestDeferred(stage::Ref* data);
    void getFriendRequestDeferred(stage::Ref* data);
    void sendRequestGiftDeferred(stage::Ref* data);
    void markReceivedGiftDeferred(stage::Ref* data);
    void shareGameLinkDeferred(stage::Ref* data);
    void openInviteDialogDeferred(stage::Ref* data);
    void openAskFriendDialogDeferred(stage::Ref* data);

    // Answer handling (SocialAdapterAnswers.cpp). Each returns false for a
    // branch after which the deferred call must not run.
    void postTransportFailure(const std::string& tag);
    bool handleAnswer(const std::string& tag, const rapidjson::Value& answer);
    bool onTokenAnswer(const rapidjson::Value& answer, int status);
    // Merges "high_scores"; worlds open too when `unlockWorlds`.
    void mergeHighScores(const rapidjson::Value& answer, bool unlockWorlds);
    void runDeferredCall(AsyncCallBack* callback);

    stage::Vector<AsyncCallBack*> _pendingLoginCalls;
    stage::RefArray* _friendLevels = nullptr;
    stage::Vector<ImageQueue*> _imageQueue;
    int _downloadsInFlight = 0;
};
