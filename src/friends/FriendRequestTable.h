#pragma once
// The messages popup's request tab: the friends who asked the player for a
// life, each with a button that sends them one, and a button that sends one
// to every friend listed. A friend leaves the list once the server confirms
// the life sent.
#include <string>
#include <vector>

#include "friends/BaseTableView.h"

class FriendInfo;

class FriendRequestTable : public BaseTableView {
public:
    static constexpr float ROW_HEIGHT = 55.f;
    // Pictures here are asked for this many times the placeholder's size.
    static constexpr float PICTURE_SCALE = 4.f;
    static constexpr const char* ROW_BACKGROUND = "notify_friend_item_bg.png";
    static constexpr const char* SEND_BUTTON = "send_button.png";
    static constexpr const char* SEND_ALL_BUTTON = "notify_send_all.png";
    static constexpr const char* DIALOG_TITLE = "Pocko Adventure";
    static constexpr const char* DIALOG_MESSAGE = "Here's a life. Have a great day";
    // The request dialog's kind for sending lives.
    static constexpr int SEND_LIFE_DIALOG = 3;

    static FriendRequestTable* create(const stage::Size& size);

    void createUI() override;
    stage::Size tableCellSizeForIndex(stage::TableView* table, ssize_t idx) override;
    // Reloads the rows; the send-all button shows and answers only while
    // someone is listed.
    void refresh();
    // The send button of a row (tagged with the row's index).
    void onSendClick(stage::Ref* sender);
    void onSendAllClick();
    // The server confirmed lives sent to these ids: those friends leave the
    // list. True when any did.
    bool removeFriends(const std::vector<std::string>& ids);

    bool getIsActive() const { return _active; }
    void setIsActive(bool active) { _active = active; }
    stage::MenuItemSprite* getSendAllButton() const { return _sendAllButton; }
    FriendInfo* getFriendAt(std::size_t index) const;

protected:
    FriendRequestTable() = default;
    void fillCell(stage::TableViewCell* cell, ssize_t idx) override;

private:
    stage::MenuItemSprite* _sendAllButton = nullptr;
    bool _active = false;
};
