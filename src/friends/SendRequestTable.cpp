/*
 * Keeps the picker's friends in two lists: _friends holds everyone, _shownFriends those whose name
 * matches _searchText, and rows are drawn from the second. Host pages are appended by dataChanged,
 * while dataChanged2 puts the server's players at the head. Check marks live in the friend
 * objects, which both lists share, so they survive a search; checking all and sending act on the
 * shown friends only. After the lists change, adjustDisplaying updates the send button and refresh
 * redraws the rows.
 */
#include "friends/SendRequestTable.h"

#include <algorithm>

#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "engine/ui/TableView.h"
#include "platform/JniBridge.h"
#include "social/InvitedFriend.h"
#include "ui/MobileUtils.h"
#include "ui/UiFactory.h"

using namespace stage;

namespace {

const Vec2 CHECK_ALL_PLACE(65.f, -34.f);
const Vec2 SEND_PLACE(232.f, -34.f);
const Vec2 SEARCH_PLACE(145.f, 190.f);
const Size FALLBACK_SEARCH_SIZE(250.f, 36.f);
constexpr float SEARCH_FONT_SIZE = 18.f;

} // namespace

SendRequestTable* SendRequestTable::create(const Size& size)
{
    UiFactory::loadSheet("popup_sendrequest.plist");
    auto* table = new SendRequestTable();
    if (table->initWithSize(size)) {
        table->autorelease();
        return table;
    }
    delete table;
    return nullptr;
}

SendRequestTable::~SendRequestTable()
{
    // The edit box may be held elsewhere and outlive the table, so it must not keep a pointer to
    // it.
    if (_searchBox) _searchBox->setDelegate(nullptr);
}

void SendRequestTable::createUI()
{
    BaseTableView::createUI();
    Menu* menu = Menu::create();
    menu->setPosition(Vec2::ZERO);
    addChild(menu, 5);
    // The background is added even when the button is missing. It sits at level 4, under the menu
    // at level 5, and since the menu is at the origin the same place serves both.
    auto addButton = [&](const char* backgroundFrame, MenuItemSprite* button, const Vec2& place) {
        if (Sprite* background = UiFactory::createSprite(backgroundFrame)) {
            background->setPosition(place);
            addChild(background, 4);
        }
        if (!button) return;
        button->setPosition(place);
        menu->addChild(button);
    };
    _checkAllButton = UiFactory::createButton(CHECK_ALL_BUTTON, [this](Ref*) {
        UiFactory::playClick();
        onCheckAllClick();
    });
    addButton("send_request_btn_bg2.png", _checkAllButton, CHECK_ALL_PLACE);
    _sendButton = UiFactory::createButton(
        SEND_BUTTON,
        [this](Ref*) {
            UiFactory::playClick();
            onSendClick();
        },
        SEND_DISABLED_BUTTON, SEND_DISABLED_BUTTON);
    addButton("send_request_btn_bg.png", _sendButton, SEND_PLACE);

    Sprite* boxBackground = UiFactory::createSprite("send_request_search_box_bg.png");
    // The picture sets the size of the input field; without it the field is 250 by 36.
    const Size boxSize = boxBackground ? boxBackground->getContentSize() : FALLBACK_SEARCH_SIZE;
    _searchBox = EditBox::create(boxSize, boxBackground);
    if (_searchBox) {
        _searchBox->setPosition(SEARCH_PLACE);
        _searchBox->setPlaceHolder(SEARCH_PLACEHOLDER);
        _searchBox->setFont("Arial", SEARCH_FONT_SIZE);
        _searchBox->setFontColor(Color3B::BLACK);
        _searchBox->setPlaceholderFont("Arial", SEARCH_FONT_SIZE);
        _searchBox->setReturnType(EditBox::KeyboardReturnType::SEARCH);
        _searchBox->setInputMode(EditBox::InputMode::SINGLE_LINE);
        _searchBox->setDelegate(this);
        addChild(_searchBox, 5);
    }
    // Sets the send button's first state: it is disabled while no friend is checked.
    adjustDisplaying();
}

Size SendRequestTable::tableCellSizeForIndex(TableView*, ssize_t)
{
    return Size(_size.width - TABLE_WIDTH_INSET, ROW_HEIGHT);
}

ssize_t SendRequestTable::numberOfCellsInTableView(TableView*)
{
    return static_cast<ssize_t>(_shownFriends.size());
}

TableViewCell* SendRequestTable::tableCellAtIndex(TableView* table, ssize_t idx)
{
    // Row numbers refer to the shown list, not to _friends. One outside it gives a null friend,
    // which is passed on to the cell.
    InvitedFriend* friendInfo =
        idx >= 0 && static_cast<std::size_t>(idx) < _shownFriends.size() ? _shownFriends.at(idx) : nullptr;
    if (auto* reused = dynamic_cast<FriendItemCell*>(table->dequeueCell())) {
        // A recycled cell still carries its former friend, so it is filled again before it is
        // returned.
        reused->updateCell(friendInfo);
        reused->setDelegate(this);
        return reused;
    }
    FriendItemCell* cell = FriendItemCell::create(friendInfo);
    if (cell) cell->setDelegate(this);
    return cell;
}

// Only a drag by the player counts, not a list still moving by itself. The delegate can be called
// many times during one drag: an offset of -120 does nothing, but 3 and then 8 each call it.
void SendRequestTable::scrollViewDidScroll(ScrollView* view)
{
    // Pulled past the end of the list.
    if (view && view->isDragging() && view->getContentOffset().y > 0.f && _delegate) _delegate->tableDidScrollToBottom();
}

// Nothing is left to do at the end of editing, as the list has been filtered with each text
// change.
void SendRequestTable::editBoxEditingDidEnd(EditBox*) {}

void SendRequestTable::editBoxTextChanged(EditBox*, const std::string& text)
{
    filterFriends(MobileUtils::toLowerCase(text));
}

void SendRequestTable::editBoxReturn(EditBox*) {}

void SendRequestTable::friendItemCellSelected(ssize_t index)
{
    // The index is a row of the shown list and may be out of range, in which case the tap is
    // ignored.
    if (index < 0 || static_cast<std::size_t>(index) >= _shownFriends.size()) return;
    InvitedFriend* friendInfo = _shownFriends.at(index);
    // Only the friend's mark changes and the rows are not reloaded; the send button is then
    // brought into step.
    friendInfo->setIsChecked(!friendInfo->getIsChecked());
    adjustDisplaying();
}

// Finds the text anywhere in the name, whatever its case: "ann" matches "Joanna". _searchText must
// already be in lower case, since only the name is converted here. An empty text matches everyone.
bool SendRequestTable::matches(const InvitedFriend* friendInfo) const
{
    return _searchText.empty() ||
           MobileUtils::toLowerCase(friendInfo->getFbName()).find(_searchText) != std::string::npos;
}

// Compares ids rather than pointers, because the same friend can arrive as two different objects.
bool SendRequestTable::isListed(const std::string& fbId) const
{
    for (Ref* entry : _friends) {
        auto* listed = dynamic_cast<InvitedFriend*>(entry);
        if (listed && listed->getFbId() == fbId) return true;
    }
    return false;
}

void SendRequestTable::dataChanged(const Vector<InvitedFriend*>& list)
{
    for (InvitedFriend* friendInfo : list) {
        // The same friend can come from the server's players and a host page.
        if (!friendInfo || isListed(friendInfo->getFbId())) continue;
        // Added at once, so a repeat later in the same page is caught as well. The friend listed
        // first stays, along with its check mark.
        _friends.pushBack(friendInfo);
        // A friend who doesn't match the search is kept in _friends alone and appears when the
        // search changes.
        if (matches(friendInfo)) _shownFriends.pushBack(friendInfo);
    }
    adjustDisplaying();
    refresh();
}

void SendRequestTable::dataChanged2(const Vector<InvitedFriend*>& list)
{
    std::vector<std::string> ids;
    for (InvitedFriend* friendInfo : list)
        if (friendInfo) ids.push_back(friendInfo->getFbId());
    // Unlike dataChanged, the newcomers win: listed friends with the same ids are removed first,
    // then the new objects go in at the head. With B and C listed, a list of A and B leaves C,
    // then gives A, B, C.
    removeWhere(ids);
    std::size_t allAt = 0;
    // Counted apart from allAt because the search may skip friends: if only B of A and B matches,
    // B goes to place 1 in _friends but to place 0 in _shownFriends.
    std::size_t shownAt = 0;
    for (InvitedFriend* friendInfo : list) {
        if (!friendInfo) continue;
        _friends.insert(allAt++, friendInfo);
        if (matches(friendInfo)) _shownFriends.insert(shownAt++, friendInfo);
    }
    adjustDisplaying();
    refresh();
}

void SendRequestTable::filterFriends(const std::string& text)
{
    // Kept even with nothing listed yet, so the pages that follow are
    // filtered by what the box shows.
    _searchText = MobileUtils::toLowerCase(text);
    if (_friends.empty()) return;
    // Built anew from _friends instead of narrowed, so deleting letters brings friends back, in
    // their listed order.
    _shownFriends.clear();
    for (Ref* entry : _friends) {
        auto* friendInfo = dynamic_cast<InvitedFriend*>(entry);
        if (friendInfo && matches(friendInfo)) _shownFriends.pushBack(friendInfo);
    }
    adjustDisplaying();
    refresh();
}

void SendRequestTable::onCheckAllClick()
{
    if (_shownFriends.empty()) return;
    // The button flips a remembered state rather than one worked out from the rows, and applies it
    // to the shown friends only.
    _checkAll = !_checkAll;
    for (InvitedFriend* friendInfo : _shownFriends) friendInfo->setIsChecked(_checkAll);
    if (_tableView) {
        // Without a reload the cells on screen must be told directly; the rest are filled from
        // their friend when they scroll into view.
        for (TableViewCell* cell : _tableView->getVisibleCells())
            if (auto* item = dynamic_cast<FriendItemCell*>(cell)) item->checked(_checkAll);
    }
    adjustDisplaying();
}

// Joins the ids with commas, as in "12,34", with the comma put before each id but the first. A
// checked friend hidden by the search is left out, and so is one without an id.
std::string SendRequestTable::getCheckedIds() const
{
    std::string ids;
    for (InvitedFriend* friendInfo : _shownFriends) {
        if (!friendInfo->getIsChecked() || friendInfo->getFbId().empty()) continue;
        if (!ids.empty()) ids += ",";
        ids += friendInfo->getFbId();
    }
    return ids;
}

void SendRequestTable::onSendClick()
{
    if (_shownFriends.empty()) return;
    const std::string ids = getCheckedIds();
    // Shown friends may all be unchecked or lack an id, and then no dialog is opened.
    if (ids.empty()) return;
    // The type last set by resetDisplay picks the dialog and its message. The friends stay listed
    // here; they are removed once a successful answer has come.
    switch (_popupType) {
    case SEND_REQUEST_POPUP_ASK_LIVES:
        jni_callSendRequestDialog(ASK_LIVES_DIALOG, ids.c_str(), DIALOG_TITLE, ASK_LIVES_MESSAGE);
        break;
    case SEND_REQUEST_POPUP_INVITE:
        jni_callSendRequestDialog(INVITE_DIALOG, ids.c_str(), DIALOG_TITLE, INVITE_MESSAGE);
        break;
    }
}

// Rebuilds both lists in their old order without the given ids, which keeps them in step. Entries
// of _friends that are not InvitedFriend objects are dropped too. The rows are not redrawn here,
// so the caller must do that.
void SendRequestTable::removeWhere(const std::vector<std::string>& ids)
{
    auto gone = [&ids](const InvitedFriend* friendInfo) {
        return !friendInfo || std::find(ids.begin(), ids.end(), friendInfo->getFbId()) != ids.end();
    };
    Vector<Ref*> all;
    for (Ref* entry : _friends)
        if (!gone(dynamic_cast<InvitedFriend*>(entry))) all.pushBack(entry);
    _friends = all;
    Vector<InvitedFriend*> shown;
    for (InvitedFriend* friendInfo : _shownFriends)
        if (!gone(friendInfo)) shown.pushBack(friendInfo);
    _shownFriends = shown;
}

void SendRequestTable::removeCheckedFriends()
{
    // The ids are gathered first because the removal replaces the list being walked. Checked
    // friends hidden by the search stay, just as they are left out when sending.
    std::vector<std::string> ids;
    for (InvitedFriend* friendInfo : _shownFriends)
        if (friendInfo->getIsChecked()) ids.push_back(friendInfo->getFbId());
    removeData(ids);
}

void SendRequestTable::removeData(const std::vector<std::string>& ids)
{
    removeWhere(ids);
    adjustDisplaying();
    refresh();
}

// Returns to the full list with an empty search and sets what sending will do. Friends and their
// check marks are kept.
void SendRequestTable::resetDisplay(SendRequestPopupType type)
{
    _shownFriends.clear();
    // With no search text everyone matches, so the friends are copied over without a test.
    for (Ref* entry : _friends)
        if (auto* friendInfo = dynamic_cast<InvitedFriend*>(entry)) _shownFriends.pushBack(friendInfo);
    _popupType = type;
    _searchText.clear();
    if (_searchBox) _searchBox->setText("");
    adjustDisplaying();
    refresh();
}

void SendRequestTable::adjustDisplaying()
{
    if (!_sendButton) return;
    bool anyChecked = false;
    // Only shown friends count, as in getCheckedIds: a search that hides the last checked friend
    // disables the button.
    for (InvitedFriend* friendInfo : _shownFriends) anyChecked = anyChecked || friendInfo->getIsChecked();
    _sendButton->setEnabled(anyChecked);
}

void SendRequestTable::refresh()
{
    // Until the table view exists there is nothing to redraw; the lists keep the data for it.
    if (_tableView) _tableView->reloadData();
}

// Includes friends hidden by the search. The vector holds plain pointers and keeps no friend
// alive, so use them only while the friends are still held elsewhere.
std::vector<InvitedFriend*> SendRequestTable::getAllFriends() const
{
    std::vector<InvitedFriend*> all;
    for (Ref* entry : _friends)
        if (auto* friendInfo = dynamic_cast<InvitedFriend*>(entry)) all.push_back(friendInfo);
    return all;
}
