#pragma once
// A Facebook friend offered in the friend pickers: ids, name, picture address
// and whether the player has the friend ticked.
#include <string>

#include "engine/core/Ref.h"

class InvitedFriend : public stage::Ref {
public:
    // A ticked friend; the uid (also the name of the friend's cached picture)
    // is the id with every byte that is not an ASCII letter or digit made "_".
    static InvitedFriend* create(const std::string& fbId, const std::string& fbName, const std::string& fbAvatar);

    const std::string& getUid() const { return _uid; }
    void setUid(const std::string& uid) { _uid = uid; }
    const std::string& getFbId() const { return _fbId; }
    void setFbId(const std::string& id) { _fbId = id; }
    const std::string& getFbName() const { return _fbName; }
    void setFbName(const std::string& name) { _fbName = name; }
    const std::string& getFbAvatar() const { return _fbAvatar; }
    void setFbAvatar(const std::string& avatar) { _fbAvatar = avatar; }
    bool getIsChecked() const { return _isChecked; }
    void setIsChecked(bool checked) { _isChecked = checked; }

private:
    InvitedFriend() = default;

    std::string _uid;
    std::string _fbId;
    std::string _fbName;
    std::string _fbAvatar;
    bool _isChecked = false;
};
