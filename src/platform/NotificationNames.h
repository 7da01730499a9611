#pragma once
// Every notification name the screens, the game-services client and the host
// bridge post and observe, with what rides along, and the keys of the
// request dictionaries the host's request dialog answers with. Names are
// compared exactly. Posts are delivered at once, on the game thread, to the
// observers in the order they registered (stage::NotificationCenter).
//
// "S" is a SocialMessage of type SOCIAL_MESSAGE_SUCCESS, "E" one of
// SOCIAL_MESSAGE_ERROR whose content is a RefString (the server's "message",
// or "" after a failed exchange or a malformed answer), "F" one of
// SOCIAL_MESSAGE_FAILED without content; "none" is a post without an object.
// Lists are RefArrays. Observers test the type before reading the content.

// Facebook login and sync.
// none; a login has started and the sync popup shows itself.
inline constexpr char SHOW_FACEBOOK_SYNC_POPUP_MESSAGE[] = "SHOW_FACEBOOK_SYNC_POPUP_MESSAGE";
// none; a login was asked for without a network.
inline constexpr char NO_NETWORK_CONNECTION_MESSAGE[] = "NO_NETWORK_CONNECTION_MESSAGE";
// S with the login's AsyncCallBack (or null content) once the host has a
// token; SOCIAL_MESSAGE_LOGIN_FAILED with the AsyncCallBack when it never came.
inline constexpr char FACEBOOK_LOGIN_RESUME_MESSAGE[] = "FACEBOOK_LOGIN_RESUME_MESSAGE";
// none from the login wait; E with "" when the server refused the token or
// the registration failed.
inline constexpr char FACEBOOK_LOGIN_FAIL_MESSAGE[] = "FACEBOOK_LOGIN_FAIL_MESSAGE";
// none; the server accepted the token and the identity is stored.
inline constexpr char FACEBOOK_LOGIN_SUCCESS_MESSAGE[] = "FACEBOOK_LOGIN_SUCCESS_MESSAGE";
// none; the identity was cleared.
inline constexpr char FACEBOOK_LOGOUT_MESSAGE[] = "FACEBOOK_LOGOUT_MESSAGE";
// none; the sync popup closed.
inline constexpr char HIDE_FACEBOOK_SYNC_POPUP_MESSAGE[] = "HIDE_FACEBOOK_SYNC_POPUP_MESSAGE";
// S with "" after a merged "/sync_data" answer, or E (also E "" when the
// accepted login has no e-mail).
inline constexpr char FACEBOOK_SYNC_DATA_MESSAGE[] = "FACEBOOK_SYNC_DATA_MESSAGE";
// S without content after "/sync_highscore", S with "" after "/sync_data", or E.
inline constexpr char FACEBOOK_SYNC_HIGHSCORE_MESSAGE[] = "FACEBOOK_SYNC_HIGHSCORE_MESSAGE";
// S without content after "/shop_sync_information", S with "" after
// "/sync_data", or E.
inline constexpr char FACEBOOK_SHOP_SYNC_INFO_MESSAGE[] = "FACEBOOK_SHOP_SYNC_INFO_MESSAGE";
// S with the link (RefString) or E. The answer of the newest-asset-link
// request goes out under its request path.
inline constexpr char LASTEST_LINK_MESSAGE[] = "/lastest_link";

// Friends, requests and gifts.
// S with the adapter's list of FriendLevel (every answer so far). Also the
// tag of the request.
inline constexpr char FACEBOOK_GET_FRIEND_LEVEL_TAG[] = "FACEBOOK_GET_FRIEND_LEVEL_TAG";
// S with a list of FriendInfo, or E.
inline constexpr char FACEBOOK_GET_FRIEND_BY_LEVELID_MESSAGE[] = "FACEBOOK_GET_FRIEND_BY_LEVELID_MESSAGE";
// S with a RefDictionary {"help_gifts": list of FriendInfo, "request_gifts":
// list of FriendInfo}, or E.
inline constexpr char FACEBOOK_GET_FRIEND_REQUEST_MESSAGE[] = "FACEBOOK_GET_FRIEND_REQUEST_MESSAGE";
// S without content, or E.
inline constexpr char FACEBOOK_SUBMIT_FRIEND_REQUEST_MESSAGE[] = "FACEBOOK_SUBMIT_FRIEND_REQUEST_MESSAGE";
// S with a list of Facebook ids (RefString), or E.
inline constexpr char FACEBOOK_SEND_FRIEND_GIFT_MESSAGE[] = "FACEBOOK_SEND_FRIEND_GIFT_MESSAGE";
// S without content, or E.
inline constexpr char FACEBOOK_MARK_GIFT_RECEIVED_MESSAGE[] = "FACEBOOK_MARK_GIFT_RECEIVED_MESSAGE";
// S with a list of InvitedFriend, or E (its observer must treat E as a failure).
inline constexpr char FRIEND_LIST_SUCCESS_MESSAGE[] = "FRIEND_LIST_SUCCESS_MESSAGE";
// S with the friend page's JSON text (RefString), or F. Observed only while
// one page is loading.
inline constexpr char GET_INVITE_FRIEND_LIST_SUCCESS_MESSAGE[] = "GET_INVITE_FRIEND_LIST_SUCCESS_MESSAGE";
// S with a list of the invited Facebook ids (RefString), or E without
// content when the host's answer was missing.
inline constexpr char FACEBOOK_INVITE_FRIEND_RESPONSE_MESSAGE[] = "FACEBOOK_INVITE_FRIEND_RESPONSE_MESSAGE";
// none; invitations went out while the invite popup was open.
inline constexpr char FACEBOOK_INVITE_FRIEND_SUCCESS_MESSAGE[] = "FACEBOOK_INVITE_FRIEND_SUCCESS_MESSAGE";
// none; lives went to friends while the messages popup was open.
inline constexpr char FACEBOOK_HELP_FRIEND_SUCCESS_MESSAGE[] = "FACEBOOK_HELP_FRIEND_SUCCESS_MESSAGE";
// none; the logged-in player opens the invite popup.
inline constexpr char MESSAGE_SHOW_POPUP_INVITE_FRIEND[] = "MESSAGE_SHOW_POPUP_INVITE_FRIEND";
// none; the logged-in player opens the ask-for-lives popup.
inline constexpr char MESSAGE_SHOW_POPUP_SEND_REQUEST[] = "MESSAGE_SHOW_POPUP_SEND_REQUEST";
// SOCIAL_MESSAGE_DOWNLOAD_REQUEST with the avatar node that wants its picture.
// When a picture has been saved, its message id (its name,
// "avatar__<file id>_<W>x<H>") is posted without an object to the sprites
// waiting for it.
inline constexpr char DOWNLOAD_IMAGE_MESSAGE[] = "DOWNLOAD_IMAGE_MESSAGE";

// Purchases, advertisements, lives and flow.
// S with the product id (RefString), or F. Besides the shop, observed once
// per purchase: the observer registers when it starts the purchase and goes
// with the answer (OneTimeObserver).
inline constexpr char SHOP_IAP_RESPONSE_MESSAGE[] = "SHOP_IAP_RESPONSE_MESSAGE";
// S without content. Observed once per video, like the purchases.
inline constexpr char VIDEO_WATCHED_MESSAGE[] = "VIDEO_WATCHED_MESSAGE";
// none; the wallet changed outside the level (lives filled, a booster bought).
inline constexpr char UPDATE_INFO_WHEN_FILL_LIFE[] = "UPDATE_INFO_WHEN_FILL_LIFE";
// none; the life countdown ended.
inline constexpr char COUNTDOWN_FINISHED_MESSAGE[] = "COUNTDOWN_FINISHED_MESSAGE";
// none; the pre-level popup shows itself again.
inline constexpr char CONFIRM_BEFORE_PLAY_SHOW_MESSAGE[] = "CONFIRM_BEFORE_PLAY_SHOW_MESSAGE";
// none; the game scene shows its next-level confirmation.
inline constexpr char SHOW_CONFIRM_DIALOG_GAME_SCENE_MESSAGE[] = "SHOW_CONFIRM_DIALOG_GAME_SCENE_MESSAGE";
// none; nothing posts it.
inline constexpr char MESSAGE_SHOW_POPUP_NO_LIFE[] = "MESSAGE_SHOW_POPUP_NO_LIFE";
// none; a popup opened / closed over the world map.
inline constexpr char BACKGROUND_DISABLE_SCROLL[] = "BACKGROUND_DISABLE_SCROLL";
inline constexpr char BACKGROUND_ENABLE_SCROLL[] = "BACKGROUND_ENABLE_SCROLL";
// none; no observer.
inline constexpr char POPUP_SHOW_EVENT_MESSAGE[] = "POPUP_SHOW_EVENT_MESSAGE";
inline constexpr char POPUP_HIDE_EVENT_MESSAGE[] = "POPUP_HIDE_EVENT_MESSAGE";
// none; the host asked the game to close. No observer.
inline constexpr char CLOSE_GAME_MESSAGE[] = "CLOSE_GAME_MESSAGE";

// Keys of the dictionaries built from the request dialog's answers (RefString values).
inline constexpr char FACEBOOK_REQUEST_ID_KEY[] = "FACEBOOK_REQUEST_ID_KEY";
// Comma-separated Facebook ids asked for lives.
inline constexpr char FACEBOOK_REQUEST_RECIPIENT_LIST[] = "FACEBOOK_REQUEST_RECIPIENT_LIST";
// Comma-separated Facebook ids lives were sent to.
inline constexpr char FACEBOOK_REQUEST_GIFT_FROM_FRIENDS[] = "FACEBOOK_REQUEST_GIFT_FROM_FRIENDS";
// Comma-separated Facebook ids invited.
inline constexpr char FACEBOOK_REQUEST_INVITED_FRIENDS[] = "FACEBOOK_REQUEST_INVITED_FRIENDS";
