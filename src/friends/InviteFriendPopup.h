#pragma once
// The invitation picker: the host's friend pages of 50. Sending invites every
// checked friend; the friends the host reports invited leave the list, and
// only an invitation that reached someone counts toward the invitation
// reward, announced when the popup closes. Built hidden; shows itself on
// MESSAGE_SHOW_POPUP_INVITE_FRIEND.
#include <string>
#include <vector>

#include "friends/FriendPickerPopup.h"

class InviteFriendPopup : public FriendPickerPopup {
public:
    static constexpr int PAGE_SIZE = 50;
    static constexpr const char* TITLE_IMAGE = "invite_friends_title.png";

    static InviteFriendPopup* create();

    void setListeners() override;
    // Closes; after a successful invitation posts FACEBOOK_INVITE_FRIEND_SUCCESS_MESSAGE.
    void closeDialog(stage::Ref* sender) override;
    // The host's list of invited ids: handled on the next frame.
    void runActionInviteFriendSuccess(stage::Ref* message);
    void onInviteFriendSuccess(const std::vector<std::string>& invitedIds);
    bool getIsInvited() const { return _invited; }

protected:
    InviteFriendPopup() = default;
    int getPageSize() const override { return PAGE_SIZE; }
    SendRequestPopupType getPickerType() const override { return SEND_REQUEST_POPUP_INVITE; }
    void createTitle() override;

private:
    bool _invited = false;
};
