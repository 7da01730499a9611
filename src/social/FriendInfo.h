#pragma once
// A friend's result on one level, or a friend in a life request or gift, as
// the game-services server lists them.
#include <string>

#include "engine/core/Ref.h"

class FriendInfo : public stage::Ref {
public:
    static FriendInfo* create(const std::string& fbId, const std::string& fbName, const std::string& fbAvatar,
                              int fbScore, int star);

    const std::string& getFbId() const { return _fbId; }
    void setFbId(const std::string& id) { _fbId = id; }
    const std::string& getFbName() const { return _fbName; }
    void setFbName(const std::string& name) { _fbName = name; }
    // The picture's address.
    const std::string& getFbAvatar() const { return _fbAvatar; }
    void setFbAvatar(const std::string& avatar) { _fbAvatar = avatar; }
    int getFbScore() const { return _fbScore; }
    void setFbScore(int score) { _fbScore = score; }
    int getStar() const { return _star; }
    void setStar(int star) { _star = star; }

private:
    FriendInfo() = default;

    std::string _fbId;
    std::string _fbName;
    std::string _fbAvatar;
    int _fbScore = 0;
    int _star = 0;
};
