#pragma once
// The friend pickers' list: every friend received, the ones whose name holds
// the search text, a check per friend, check-all, and a send button that asks
// the host for one request dialog to every checked friend shown. The search
// ignores case; pages arriving while a search text is set add every friend to
// the full list and only the matching ones to the rows.
#include <string>
#include <vector>

#include "engine/ui/EditBox.h"
#include "friends/BaseTableView.h"
#include "friends/FriendItemCell.h"

class InvitedFriend;

enum SendRequestPopupType {
    SEND_REQUEST_POPUP_ASK_LIVES = 0,
    SEND_REQUEST_POPUP_INVITE = 1,
};

class SendRequestTableDelegate {
public:
    virtual ~SendRequestTableDelegate() = default;
    // The list was pulled past its end: time for the next page.
    virtual void tableDidScrollToBottom() = 0;
};

class SendRequestTable : public BaseTableView, public stage::EditBoxDelegate, public FriendItemCellDelegate {
public:
    static constexpr float ROW_HEIGHT = 55.f;
    static constexpr const char* CHECK_ALL_BUTTON = "send_request_btn_uncheck_all.png";
    static constexpr const char* SEND_BUTTON = "send_request_btn_send.png";
    static constexpr const char* SEND_DISABLED_BUTTON = "send_request_btn_send_disabled.png";
    static constexpr const char* SEARCH_PLACEHOLDER = "Search friends";
    static constexpr const char* DIALOG_TITLE = "Pocko Adventure";
    static constexpr const char* ASK_LIVES_MESSAGE = "I'm out of live! Could you please send me one? I need your help";
    static constexpr const char* INVITE_MESSAGE = "Come play Pockoquest with me!";
    // The host's request dialog kinds.
    static constexpr int INVITE_DIALOG = 1;
    static constexpr int ASK_LIVES_DIALOG = 2;

    static SendRequestTable* create(const stage::Size& size);
    ~SendRequestTable() override;

    void createUI() override;
    stage::Size tableCellSizeForIndex(stage::TableView* table, ssize_t idx) override;
    stage::TableViewCell* tableCellAtIndex(stage::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(stage::TableView* table) override;
    void scrollViewDidScroll(stage::ScrollView* view) override;

    void editBoxEditingDidEnd(stage::EditBox* box) override;
    void editBoxTextChanged(stage::EditBox* box, const std::string& text) override;
    void editBoxReturn(stage::EditBox* box) override;
    void friendItemCellSelected(ssize_t index) override;

    // A page of friends at the end of the list; a friend listed already is
    // not added twice.
    void dataChanged(const stage::Vector<InvitedFriend*>& list);
    // Friends at the head of the list, in their order (one listed already
    // moves there).
    void dataChanged2(const stage::Vector<InvitedFriend*>& list);
    // The rows become the friends whose lower-case name holds `text`
    // (lower-cased here too); every friend when it is empty.
    void filterFriends(const std::string& text);
    void onCheckAllClick();
    void onSendClick();
    // Friends whose id is that of a checked friend shown leave both lists.
    void removeCheckedFriends();
    // Friends with these ids leave both lists.
    void removeData(const std::vector<std::string>& ids);
    void resetDisplay(SendRequestPopupType type);
    // The send button answers exactly while a shown friend is checked.
    void adjustDisplaying();
    void refresh();

    SendRequestTableDelegate* getDelegate() const { return _delegate; }
    void setDelegate(SendRequestTableDelegate* delegate) { _delegate = delegate; }
    SendRequestPopupType getPopupType() const { return _popupType; }
    void setPopupType(SendRequestPopupType type) { _popupType = type; }

    const stage::Vector<InvitedFriend*>& getShownFriends() const { return _shownFriends; }
    std::vector<InvitedFriend*> getAllFriends() const;
    const std::string& getSearchText() const { return _searchText; }
    bool getCheckAllFlag() const { return _checkAll; }
    stage::MenuItemSprite* getSendButton() const { return _sendButton; }
    stage::MenuItemSprite* getCheckAllButton() const { return _checkAllButton; }
    stage::EditBox* getSearchBox() const { return _searchBox; }
    // The ids of the checked friends shown, joined by ",".
    std::string getCheckedIds() const;

protected:
    SendRequestTable() = default;

private:
    bool matches(const InvitedFriend* friendInfo) const;
    bool isListed(const std::string& fbId) const;
    void removeWhere(const std::vector<std::string>& ids);

    stage::Vector<InvitedFriend*> _shownFriends;
    stage::MenuItemSprite* _checkAllButton = nullptr;
    stage::MenuItemSprite* _sendButton = nullptr;
    stage::EditBox* _searchBox = nullptr;
    std::string _searchText;
    bool _checkAll = false;
    SendRequestPopupType _popupType = SEND_REQUEST_POPUP_ASK_LIVES;
    SendRequestTableDelegate* _delegate = nullptr;
};
