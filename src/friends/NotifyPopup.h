#pragma once
// The messages popup: two tabs over one board. The request tab lists the
// friends who asked the player for a life (send one, or one to each); the
// help tab lists the lives friends sent (accept them all). Each showing asks
// the server for both lists again; the lists stay between showings.
#include "ui/BasePopup.h"

class FriendHelpTable;
class FriendRequestTable;

class NotifyPopup : public BasePopup {
public:
    static constexpr int HELP_TAB_TAG = 19;
    static constexpr int REQUEST_TAB_TAG = 20;
    static constexpr int HELP_PANEL_TAG = 21;
    static constexpr int REQUEST_PANEL_TAG = 22;
    static constexpr float TABLE_WIDTH = 350.f;
    static constexpr float TABLE_HEIGHT = 180.f;
    static constexpr const char* BOARD = "popup_background_01.png";
    static constexpr const char* SHEET = "popup_sendrequest.plist";

    static NotifyPopup* create();
    ~NotifyPopup() override;

    void createBackgroundPopup() override;
    void setListeners() override;
    // Asks the server for the requests and gifts, then shows the popup.
    void showDialog(stage::Ref* sender) override;
    // Closes; after lives were sent posts FACEBOOK_HELP_FRIEND_SUCCESS_MESSAGE.
    void closeDialog(stage::Ref* sender) override;

    // HELP_TAB_TAG shows the help tab, REQUEST_TAB_TAG the request tab.
    void switchTab(int tag);
    void onTabClick(stage::Ref* sender);
    // A dictionary with "request_gifts" and "help_gifts" lists.
    void refreshFriendTable(stage::Ref* lists);

    void onGetFriendRequestResponse(stage::Ref* message);
    void onSendRequestGiftSuccess(stage::Ref* message);
    void onMarkGiftReceivedSuccess(stage::Ref* message);

    FriendRequestTable* getRequestTable() const { return _requestTable; }
    FriendHelpTable* getHelpTable() const { return _helpTable; }
    bool getIsLivesSent() const { return _livesSent; }

protected:
    NotifyPopup() = default;

private:
    stage::Node* _requestPanel = nullptr;
    stage::Node* _helpPanel = nullptr;
    FriendRequestTable* _requestTable = nullptr;
    FriendHelpTable* _helpTable = nullptr;
    bool _livesSent = false;
};
