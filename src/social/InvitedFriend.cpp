#include "social/InvitedFriend.h"

#include "ui/MobileUtils.h"

InvitedFriend* InvitedFriend::create(const std::string& fbId, const std::string& fbName, const std::string& fbAvatar)
{
    auto* friendInfo = new InvitedFriend();
    friendInfo->_fbId = fbId;
    friendInfo->_fbName = fbName;
    friendInfo->_fbAvatar = fbAvatar;
    // Digits are kept: Facebook ids are digits, and the uid names the
    // friend's cached picture.
    friendInfo->_uid = MobileUtils::safeUrl(fbId);
    friendInfo->_isChecked = true;
    friendInfo->autorelease();
    return friendInfo;
}
