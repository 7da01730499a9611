/*
 * Lists friends who sent help and accepts all their gifts with one button. A press notes how many
 * gifts are shown and asks the server to mark them received; the lives are credited only in
 * onMarkAnswered, after a success. refresh brings rows and button in line with the list after each
 * of these steps.
 */
#include "friends/FriendHelpTable.h"

#include "engine/core/Log.h"
#include "engine/core/RefString.h"
#include "engine/ui/MenuItemSprite.h"
#include "engine/ui/TableViewCell.h"
#include "friends/FriendRows.h"
#include "friends/GiftedLives.h"
#include "platform/SocialMessage.h"
#include "social/FriendInfo.h"
#include "social/SocialAdapter.h"
#include "ui/UiFactory.h"

using namespace stage;

namespace {

constexpr float PICTURE_X = 10.f;
constexpr float PICTURE_Y = 5.f;
constexpr float NAME_X = 85.f;
// The name is anchored at its left middle, so this is the height of its centre; the caption's
// position is its bottom left corner.
constexpr float NAME_Y = 20.f;
constexpr float NAME_SIZE = 18.f;
constexpr float CAPTION_X = 60.f;
constexpr float CAPTION_Y = 10.f;
constexpr float CAPTION_SIZE = 14.f;
const Vec2 ACCEPT_ALL_PLACE(160.f, -35.f);

} // namespace

FriendHelpTable* FriendHelpTable::create(const Size& size)
{
    auto* table = new FriendHelpTable();
    // createUI runs inside this call, so the button already exists when create returns.
    if (table->initWithSize(size)) {
        table->autorelease();
        return table;
    }
    delete table;
    return nullptr;
}

void FriendHelpTable::createUI()
{
    // The base builds the table first; refresh comes last because it needs both the table and the
    // button.
    BaseTableView::createUI();
    _acceptAllButton = FriendRows::addAllButton(this, ACCEPT_ALL_BUTTON, ACCEPT_ALL_PLACE, [this] { onAcceptAllClick(); });
    refresh();
}

Size FriendHelpTable::tableCellSizeForIndex(TableView*, ssize_t)
{
    return Size(_size.width - TABLE_WIDTH_INSET, ROW_HEIGHT);
}

void FriendHelpTable::fillCell(TableViewCell* cell, ssize_t idx)
{
    auto* info = dynamic_cast<FriendInfo*>(_friends.at(static_cast<std::size_t>(idx)));
    // A record of another type keeps its row, but the row stays blank.
    if (!info) return;
    FriendRows::addBackground(cell, ROW_BACKGROUND);
    FriendRows::addPicture(cell, info, PICTURE_X, PICTURE_Y, 1.f);
    addText(cell, info->getFbName(), NAME_SIZE, Vec2(NAME_X, NAME_Y), Vec2(0.f, 0.5f));
    addText(cell, "Just help you", CAPTION_SIZE, Vec2(CAPTION_X, CAPTION_Y), Vec2::ANCHOR_BOTTOM_LEFT);
}

void FriendHelpTable::refresh()
{
    if (_tableView) _tableView->reloadData();
    const bool listed = !_friends.empty();
    if (_acceptAllButton) {
        _acceptAllButton->setVisible(listed);
        // While an answer is pending the button stays visible but disabled, so the same gifts
        // cannot be sent twice.
        _acceptAllButton->setEnabled(listed && !getIsWaitingForMark());
    }
}

void FriendHelpTable::onAcceptAllClick()
{
    if (!_active || _friends.empty() || getIsWaitingForMark()) return;
    // The lives wait for the server's word: a press that never reaches it
    // must not credit them, or they could be accepted again.
    _acceptedCount = static_cast<int>(_friends.size());
    refresh();
    SocialAdapter::getInstance()->markReceivedGift();
}

void FriendHelpTable::onMarkAnswered(Ref* object)
{
    auto* message = dynamic_cast<SocialMessage*>(object);
    // An answer that arrives when none is awaited is ignored, so a repeated one credits nothing.
    if (!message || !getIsWaitingForMark()) return;
    // Credits the number noted at the press, not the list's present size, which setFriends may
    // have changed since. With three gifts pressed, three are passed on.
    const int accepted = _acceptedCount;
    _acceptedCount = 0;
    if (message->getMessageType() != SOCIAL_MESSAGE_SUCCESS) {
        auto* text = dynamic_cast<RefString*>(message->getMessageContent());
        STAGE_LOG_WARN("FriendHelpTable: the gifts were not marked received (%s); nothing credited",
                       text && !text->getString().empty() ? text->getCString() : "no answer");
        // The list is kept on failure, so the player can press again.
        refresh();
        return;
    }
    GiftedLives::creditConfirmed(accepted);
    _friends.clear();
    refresh();
}
