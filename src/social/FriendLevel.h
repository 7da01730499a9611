#pragma once
// How far a friend has got: the highest level the server knows for them,
// where the world map shows their picture.
#include <string>

#include "engine/core/Ref.h"

class FriendLevel : public stage::Ref {
public:
    static FriendLevel* create(const std::string& fbId, const std::string& fbAvatar, int level);

    const std::string& getFbId() const { return _fbId; }
    void setFbId(const std::string& id) { _fbId = id; }
    const std::string& getFbAvatar() const { return _fbAvatar; }
    void setFbAvatar(const std::string& avatar) { _fbAvatar = avatar; }
    int getLevel() const { return _level; }
    void setLevel(int level) { _level = level; }

private:
    FriendLevel() = default;

    std::string _fbId;
    std::string _fbAvatar;
    int _level = 0;
};
