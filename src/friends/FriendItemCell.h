#pragma once
// One friend in a picker: the row background, the friend's picture and name,
// and a check button. The check art is drawn the other way round: a checked
// friend shows "send_request_btn_unchecked.png".
#include <sys/types.h>

#include "engine/ui/TableViewCell.h"

namespace stage {
class MenuItemSprite;
}
class InvitedFriend;

class FriendItemCellDelegate {
public:
    virtual ~FriendItemCellDelegate() = default;
    virtual void friendItemCellSelected(ssize_t index) = 0;
};

class FriendItemCell : public stage::TableViewCell {
public:
    static constexpr int CHECK_BUTTON_TAG = -2;
    static constexpr int CHECK_MENU_TAG = -3;
    static constexpr int NAME_TAG = -4;
    static constexpr int PICTURE_TAG = -6;
    static constexpr const char* BACKGROUND = "send_request_item_bg.png";
    static constexpr const char* CHECKED_FRAME = "send_request_btn_unchecked.png";
    static constexpr const char* UNCHECKED_FRAME = "send_request_btn_checked.png";
    static constexpr const char* NAME_FONT = "arial.ttf";
    static constexpr float NAME_SIZE = 18.f;

    static FriendItemCell* create(InvitedFriend* friendInfo);

    // Shows another friend: new picture, name and check image.
    void updateCell(InvitedFriend* friendInfo);
    // Shows the check image of that state.
    void checked(bool isChecked);
    bool getIsShownChecked() const { return _shownChecked; }
    // Flips the check image and reports the row to the delegate.
    void onBtnCheckClick();

    FriendItemCellDelegate* getDelegate() const { return _delegate; }
    void setDelegate(FriendItemCellDelegate* delegate) { _delegate = delegate; }
    stage::MenuItemSprite* getCheckButton() const { return _checkButton; }

protected:
    FriendItemCell() = default;

private:
    void build(InvitedFriend* friendInfo);

    FriendItemCellDelegate* _delegate = nullptr;
    stage::MenuItemSprite* _checkButton = nullptr;
    bool _shownChecked = false;
};
