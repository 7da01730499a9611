#pragma once
// The object that rides with social notifications: the outcome of a host or
// server answer and, for the outcomes that carry one, its result.
#include "engine/core/Ref.h"

enum SOCIAL_MESSAGE_TYPE {
    SOCIAL_MESSAGE_NONE = 0,
    // The result named by the notification, or none.
    SOCIAL_MESSAGE_SUCCESS = 1,
    // The host reported failure; no content.
    SOCIAL_MESSAGE_FAILED = 2,
    // A string: the server's "message" text, or "" after a transport or parse failure.
    SOCIAL_MESSAGE_ERROR = 3,
    // The deferred call of the login.
    SOCIAL_MESSAGE_LOGIN_FAILED = 4,
    // No content.
    SOCIAL_MESSAGE_NO_NETWORK = 5,
    // The avatar image node that wants its picture.
    SOCIAL_MESSAGE_DOWNLOAD_REQUEST = 6,
};

class SocialMessage : public stage::Ref {
public:
    // An autoreleased message that retains `content` (which may be null).
    static SocialMessage* create(SOCIAL_MESSAGE_TYPE type = SOCIAL_MESSAGE_NONE, stage::Ref* content = nullptr);
    ~SocialMessage() override;

    SOCIAL_MESSAGE_TYPE getMessageType() const { return _messageType; }
    void setMessageType(SOCIAL_MESSAGE_TYPE type) { _messageType = type; }
    // Observers read it only for the types that carry content.
    stage::Ref* getMessageContent() const { return _messageContent; }
    void setMessageContent(stage::Ref* content);

private:
    SocialMessage() = default;

    SOCIAL_MESSAGE_TYPE _messageType = SOCIAL_MESSAGE_NONE;
    stage::Ref* _messageContent = nullptr;
};
