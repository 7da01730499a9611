#pragma once
// The messages popup's help tab: the friends who sent the player a life, and
// one button that accepts them all. The lives are credited only when the
// server confirms it has marked the gifts received, within the daily limit,
// so a failed exchange leaves the gifts listed and credits nothing.
#include "friends/BaseTableView.h"

class FriendHelpTable : public BaseTableView {
public:
    static constexpr float ROW_HEIGHT = 55.f;
    static constexpr const char* ROW_BACKGROUND = "notify_friend_item_bg.png";
    static constexpr const char* ACCEPT_ALL_BUTTON = "notify_accept_all.png";

    static FriendHelpTable* create(const stage::Size& size);

    void createUI() override;
    stage::Size tableCellSizeForIndex(stage::TableView* table, ssize_t idx) override;
    // Reloads the rows; accept-all shows while gifts are listed and answers
    // unless an acceptance waits for the server.
    void refresh();
    // While the tab is active and gifts are listed (and no acceptance waits):
    // asks the server to mark them received.
    void onAcceptAllClick();
    // The server's answer to the mark: success credits the gifts listed at
    // the press and empties the list; a failure keeps them for another try.
    void onMarkAnswered(stage::Ref* message);

    bool getIsActive() const { return _active; }
    void setIsActive(bool active) { _active = active; }
    bool getIsWaitingForMark() const { return _acceptedCount > 0; }
    stage::MenuItemSprite* getAcceptAllButton() const { return _acceptAllButton; }

protected:
    FriendHelpTable() = default;
    void fillCell(stage::TableViewCell* cell, ssize_t idx) override;

private:
    stage::MenuItemSprite* _acceptAllButton = nullptr;
    bool _active = true;
    // Gifts listed when accept-all was pressed; 0 while none waits.
    int _acceptedCount = 0;
};
