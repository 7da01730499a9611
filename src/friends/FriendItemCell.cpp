/*
 * Builds one picker row and keeps its check picture in step with taps. Both create and updateCell
 * go through build, which lays out the children and ends by calling checked with the friend's own
 * state. A tap reaches onBtnCheckClick, which flips the picture and hands the row's index to the
 * delegate. The cell only reads the friend and changes nothing but the state it shows, so
 * recording the choice is left to the delegate.
 */
#include "friends/FriendItemCell.h"

#include "engine/scene/Sprite.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "friends/FriendPictures.h"
#include "friends/FriendRows.h"
#include "social/InvitedFriend.h"
#include "ui/UiFactory.h"

using namespace stage;

namespace {

const Vec2 PICTURE_PLACE(12.f, 2.f);
const Vec2 NAME_PLACE(60.f, 25.f);
// The check button stands this far left of the background's right edge.
constexpr float CHECK_RIGHT_INSET = 25.f;
constexpr float CHECK_Y = 24.f;
// The row's width when its background is missing.
constexpr float FALLBACK_ROW_WIDTH = 330.f;

} // namespace

FriendItemCell* FriendItemCell::create(InvitedFriend* friendInfo)
{
    auto* cell = new FriendItemCell();
    if (cell->init()) {
        cell->autorelease();
        cell->build(friendInfo);
        return cell;
    }
    delete cell;
    return nullptr;
}

void FriendItemCell::updateCell(InvitedFriend* friendInfo)
{
    removeAllChildrenWithCleanup(true);
    // The button was among the children just removed. build returns early for a null friend, and
    // checked must then find null here rather than a stale pointer.
    _checkButton = nullptr;
    build(friendInfo);
}

void FriendItemCell::build(InvitedFriend* friendInfo)
{
    float rowWidth = FALLBACK_ROW_WIDTH;
    if (Node* background = FriendRows::addBackground(this, BACKGROUND)) rowWidth = background->getContentSize().width;
    // Without a friend the row is only its background: there is no button, and _shownChecked keeps
    // its earlier value.
    if (!friendInfo) return;

    FriendPictures::Request request;
    request.fileId = friendInfo->getUid();
    request.url = friendInfo->getFbAvatar();
    request.pixels = FriendPictures::getPlaceholderPixels();
    Node* picture = FriendPictures::create(request);
    picture->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    picture->setPosition(PICTURE_PLACE);
    picture->setTag(PICTURE_TAG);
    addChild(picture, 1);

    if (Label* name = Label::createWithTTF(friendInfo->getFbName(), NAME_FONT, NAME_SIZE)) {
        name->setAnchorPoint(Vec2(0.f, 0.5f));
        name->setPosition(NAME_PLACE);
        name->setTag(NAME_TAG);
        addChild(name, 2);
    }

    _checkButton = UiFactory::createButton(CHECKED_FRAME, [this](Ref*) {
        UiFactory::playClick();
        onBtnCheckClick();
    });
    if (_checkButton) {
        _checkButton->setTag(CHECK_BUTTON_TAG);
        // With the fallback width the button stands at x = 330 - 25 = 305.
        _checkButton->setPosition(Vec2(rowWidth - CHECK_RIGHT_INSET, CHECK_Y));
        Menu* menu = Menu::create(_checkButton);
        menu->setPosition(Vec2::ZERO);
        menu->setTag(CHECK_MENU_TAG);
        addChild(menu, 3);
    }
    checked(friendInfo->getIsChecked());
}

void FriendItemCell::checked(bool isChecked)
{
    _shownChecked = isChecked;
    if (!_checkButton) return;
    const char* frame = isChecked ? CHECKED_FRAME : UNCHECKED_FRAME;
    // Each state gets its own sprite, since a node can have only one parent. The pressed one is
    // dimmed to two thirds (170 of 255).
    if (Sprite* image = UiFactory::createSprite(frame)) _checkButton->setNormalImage(image);
    if (Sprite* pressed = UiFactory::createSprite(frame)) {
        pressed->setColor(Color3B(170, 170, 170));
        _checkButton->setSelectedImage(pressed);
    }
    _checkButton->setName(frame);
}

void FriendItemCell::onBtnCheckClick()
{
    // Flipped before the delegate is called, so getIsShownChecked already gives the new state
    // there.
    checked(!_shownChecked);
    if (_delegate) _delegate->friendItemCellSelected(getIdx());
}
