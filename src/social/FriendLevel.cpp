/*
 * Builds an autoreleased record of a friend's level; keepers must retain it.
 */
#include "social/FriendLevel.h"

FriendLevel* FriendLevel::create(const std::string& fbId, const std::string& fbAvatar, int level)
{
    auto* info = new FriendLevel();
    info->_fbId = fbId;
    info->_fbAvatar = fbAvatar;
    info->_level = level;
    info->autorelease();
    return info;
}
