#pragma once
// Where the host's request-dialog answers go: the game-services client
// implements this and installs itself, and the host bridge hands each answer
// to it as a dictionary (the request id under FACEBOOK_REQUEST_ID_KEY and the
// comma-separated Facebook ids under the answer's own key).
namespace stage {
class RefDictionary;
}

class SocialRequestSink {
public:
    virtual ~SocialRequestSink() = default;

    // Friends were asked for lives: ids under FACEBOOK_REQUEST_RECIPIENT_LIST.
    virtual void submitFriendRequest(stage::RefDictionary* request) = 0;
    // Lives were sent to friends who asked: ids under FACEBOOK_REQUEST_GIFT_FROM_FRIENDS.
    virtual void sendRequestGift(stage::RefDictionary* request) = 0;
    // Friends were invited: ids under FACEBOOK_REQUEST_INVITED_FRIENDS.
    virtual void invitedFriends(stage::RefDictionary* request) = 0;

    // The receiver of the answers (not owned; null uninstalls it). Without
    // one the bridge logs each answer and drops it.
    static void setInstance(SocialRequestSink* sink);
    static SocialRequestSink* getInstance();
};
