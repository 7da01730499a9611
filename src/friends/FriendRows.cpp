/*
 * Makes the shared pieces of the messages tables and adds each one straight to the node passed in.
 * The child order sets what covers what: the background at 0, the picture at 1, and the whole-list
 * menu at 5 on the table itself. When its picture is missing, addBackground or addAllButton adds
 * nothing and returns null, so callers must check before using the result.
 */
#include "friends/FriendRows.h"

#include <utility>

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "engine/ui/TableViewCell.h"
#include "friends/FriendPictures.h"
#include "social/FriendInfo.h"
#include "ui/UiFactory.h"

using namespace stage;

namespace FriendRows {

Node* addBackground(TableViewCell* cell, const char* frame)
{
    Sprite* background = UiFactory::createSprite(frame);
    if (!background) return nullptr;
    background->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    background->setPosition(Vec2::ZERO);
    cell->addChild(background, 0);
    return background;
}

void addPicture(TableViewCell* cell, const FriendInfo* info, float x, float y, float scale)
{
    FriendPictures::Request request;
    request.fileId = info->getFbId();
    // A placeholder of 50 pixels and a scale of 4 ask for 200; a missing placeholder asks for 0.
    request.pixels = FriendPictures::getPlaceholderPixels() * scale;
    Node* picture = FriendPictures::create(request);
    picture->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    picture->setPosition(Vec2(x, y));
    cell->addChild(picture, 1);
}

MenuItemSprite* addAllButton(Node* table, const char* frame, const Vec2& place, std::function<void()> onTap)
{
    MenuItemSprite* button = UiFactory::createButton(frame, [onTap = std::move(onTap)](Ref*) {
        UiFactory::playClick();
        onTap();
    });
    if (!button) return nullptr;
    button->setPosition(place);
    Menu* menu = Menu::create(button);
    // With the menu at the table's origin, `place` is read in the table's own coordinates.
    menu->setPosition(Vec2::ZERO);
    table->addChild(menu, 5);
    return button;
}

} // namespace FriendRows
