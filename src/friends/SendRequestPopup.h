#pragma once
// The ask-for-lives picker: the friends who play (from the server, at most
// the first ten, at the head of the list) and then the host's friend pages of
// 40. Sending asks every checked friend for a life; once the server has the
// request, those friends leave the list. Built hidden; shows itself on
// MESSAGE_SHOW_POPUP_SEND_REQUEST.
#include "friends/FriendPickerPopup.h"

class SendRequestPopup : public FriendPickerPopup {
public:
    static constexpr int PAGE_SIZE = 40;
    // Server players put at the head of the list.
    static constexpr int MAX_SERVER_FRIENDS = 10;
    static constexpr const char* TITLE = "Ask friends";
    static constexpr const char* TITLE_FONT = "fonts/title_score.fnt";

    static SendRequestPopup* create();

    void setListeners() override;
    void onGetFriendListSuccess(stage::Ref* message);
    void onSendRequestSuccess(stage::Ref* message);

protected:
    SendRequestPopup() = default;
    int getPageSize() const override { return PAGE_SIZE; }
    SendRequestPopupType getPickerType() const override { return SEND_REQUEST_POPUP_ASK_LIVES; }
    void createTitle() override;
    void startExtraLoading() override;
};
