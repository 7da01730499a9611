#include "social/InvitedFriend.h"

namespace {

// Facebook ids are digits: they are kept, or every friend's picture would be
// cached under the same name.
std::string safeFileId(const std::string& id)
{
    std::string uid = id;
    for (char& c : uid) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        bool digit = c >= '0' && c <= '9';
        if (!letter && !digit) c = '_';
    }
    return uid;
}

} // namespace

InvitedFriend* InvitedFriend::create(const std::string& fbId, const std::string& fbName, const std::string& fbAvatar)
{
    auto* friendInfo = new InvitedFriend();
    friendInfo->_fbId = fbId;
    friendInfo->_fbName = fbName;
    friendInfo->_fbAvatar = fbAvatar;
    friendInfo->_uid = safeFileId(fbId);
    friendInfo->_isChecked = true;
    friendInfo->autorelease();
    return friendInfo;
}
