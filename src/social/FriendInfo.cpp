/*
 * Fills a friend's result in one step and hands it out autoreleased, so a caller keeping it must
 * retain it.
 */
#include "social/FriendInfo.h"

FriendInfo* FriendInfo::create(const std::string& fbId, const std::string& fbName, const std::string& fbAvatar,
                               int fbScore, int star)
{
    auto* info = new FriendInfo();
    info->_fbId = fbId;
    info->_fbName = fbName;
    info->_fbAvatar = fbAvatar;
    info->_fbScore = fbScore;
    info->_star = star;
    info->autorelease();
    return info;
}
