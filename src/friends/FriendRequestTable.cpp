/*
 * Lists friends in rows with a send button each, adds one button for the whole list, and opens the
 * host's request dialog for the ids chosen. A row's button carries the row index as its tag, which
 * onSendClick turns back into a friend through getFriendAt. Sending does not touch _friends;
 * removeFriends takes entries out later and ends in refresh, so that the rows, their tags and the
 * send-all button match the list again.
 */
#include "friends/FriendRequestTable.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "engine/ui/TableViewCell.h"
#include "friends/FriendRows.h"
#include "platform/JniBridge.h"
#include "social/FriendInfo.h"
#include "ui/UiFactory.h"

using namespace stage;

namespace {

// Row layout, in row points.
constexpr float PICTURE_X = 10.f;
constexpr float PICTURE_Y = 2.f;
constexpr float NAME_X = 85.f;
constexpr float NAME_Y = 20.f;
constexpr float NAME_SIZE = 18.f;
constexpr float CAPTION_X = 60.f;
constexpr float CAPTION_Y = 5.f;
constexpr float CAPTION_SIZE = 14.f;
// The send button stands this far left of the row background's right edge.
constexpr float SEND_RIGHT_INSET = 30.f;
constexpr float SEND_Y = 23.f;
// The negative y puts the button below the table's lower edge.
const Vec2 SEND_ALL_PLACE(160.f, -35.f);

} // namespace

FriendRequestTable* FriendRequestTable::create(const Size& size)
{
    auto* table = new FriendRequestTable();
    if (table->initWithSize(size)) {
        table->autorelease();
        return table;
    }
    delete table;
    return nullptr;
}

void FriendRequestTable::createUI()
{
    BaseTableView::createUI();
    _sendAllButton = FriendRows::addAllButton(this, SEND_ALL_BUTTON, SEND_ALL_PLACE, [this] { onSendAllClick(); });
    // Comes last because it sets the visibility of the button made just above.
    refresh();
}

Size FriendRequestTable::tableCellSizeForIndex(TableView*, ssize_t)
{
    return Size(_size.width - TABLE_WIDTH_INSET, ROW_HEIGHT);
}

void FriendRequestTable::fillCell(TableViewCell* cell, ssize_t idx)
{
    FriendInfo* info = getFriendAt(static_cast<std::size_t>(idx));
    if (!info) return;
    Node* background = FriendRows::addBackground(cell, ROW_BACKGROUND);
    FriendRows::addPicture(cell, info, PICTURE_X, PICTURE_Y, PICTURE_SCALE);
    addText(cell, info->getFbName(), NAME_SIZE, Vec2(NAME_X, NAME_Y), Vec2(0.f, 0.5f));
    addText(cell, "Need your help", CAPTION_SIZE, Vec2(CAPTION_X, CAPTION_Y), Vec2::ANCHOR_BOTTOM_LEFT);
    MenuItemSprite* send = UiFactory::createButton(SEND_BUTTON, [this](Ref* sender) {
        UiFactory::playClick();
        onSendClick(sender);
    });
    if (!send) return;
    // Without a background the right edge comes from the same width that tableCellSizeForIndex
    // gives the row.
    const float right = background ? background->getContentSize().width : _size.width - TABLE_WIDTH_INSET;
    send->setPosition(Vec2(right - SEND_RIGHT_INSET, SEND_Y));
    // The tag is the button's only link to its friend, so it holds only while the rows match
    // _friends; any change to the list needs a refresh.
    send->setTag(static_cast<int>(idx));
    Menu* menu = Menu::create(send);
    menu->setPosition(Vec2::ZERO);
    cell->addChild(menu, 3);
}

FriendInfo* FriendRequestTable::getFriendAt(std::size_t index) const
{
    // Null covers both an index past the end and an entry of another type.
    return index < _friends.size() ? dynamic_cast<FriendInfo*>(_friends.at(index)) : nullptr;
}

void FriendRequestTable::refresh()
{
    if (_tableView) _tableView->reloadData();
    const bool listed = !_friends.empty();
    if (_sendAllButton) {
        _sendAllButton->setVisible(listed);
        _sendAllButton->setEnabled(listed);
    }
}

void FriendRequestTable::onSendClick(Ref* sender)
{
    auto* item = dynamic_cast<Node*>(sender);
    // A negative tag names no row and is refused before the cast to an unsigned index.
    FriendInfo* info = item && item->getTag() >= 0 ? getFriendAt(static_cast<std::size_t>(item->getTag())) : nullptr;
    if (!info || info->getFbId().empty()) return;
    jni_callSendRequestDialog(SEND_LIFE_DIALOG, info->getFbId().c_str(), DIALOG_TITLE, DIALOG_MESSAGE);
}

void FriendRequestTable::onSendAllClick()
{
    std::string ids;
    for (Ref* entry : _friends) {
        auto* info = dynamic_cast<FriendInfo*>(entry);
        if (!info || info->getFbId().empty()) continue;
        // The comma goes in only when an id is already there, so skipped entries leave no gap:
        // "11", "" and "22" give "11,22".
        if (!ids.empty()) ids += ",";
        ids += info->getFbId();
    }
    if (ids.empty()) return;
    jni_callSendRequestDialog(SEND_LIFE_DIALOG, ids.c_str(), DIALOG_TITLE, DIALOG_MESSAGE);
}

bool FriendRequestTable::removeFriends(const std::vector<std::string>& ids)
{
    const std::size_t before = _friends.size();
    std::vector<Ref*> kept;
    for (Ref* entry : _friends) {
        auto* info = dynamic_cast<FriendInfo*>(entry);
        // Entries that are not a FriendInfo have no id to compare and are kept.
        if (info && std::find(ids.begin(), ids.end(), info->getFbId()) != ids.end()) continue;
        kept.push_back(entry);
    }
    // With three listed and one matched, two are kept and the list is replaced. If no id matches,
    // the count is still three and the rows are not reloaded.
    if (kept.size() == before) return false;
    Vector<Ref*> remaining;
    for (Ref* entry : kept) remaining.pushBack(entry);
    // Replaced only after the loops have ended, so the list is not changed while it is being
    // walked.
    _friends = remaining;
    refresh();
    return true;
}
