/*
 * Builds autoreleased messages that hold one reference to their content until it is replaced or
 * the message is destroyed.
 */
#include "platform/SocialMessage.h"

SocialMessage* SocialMessage::create(SOCIAL_MESSAGE_TYPE type, stage::Ref* content)
{
    auto* message = new SocialMessage();
    message->_messageType = type;
    message->setMessageContent(content);
    // A receiver that keeps the message must retain it.
    message->autorelease();
    return message;
}

SocialMessage::~SocialMessage()
{
    STAGE_SAFE_RELEASE_NULL(_messageContent);
}

void SocialMessage::setMessageContent(stage::Ref* content)
{
    stage::assignRetained(_messageContent, content);
}
