#include "friends/FriendRows.h"

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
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
    request.pixels = FriendPictures::getPlaceholderPixels() * scale;
    Node* picture = FriendPictures::create(request);
    picture->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    picture->setPosition(Vec2(x, y));
    cell->addChild(picture, 1);
}

} // namespace FriendRows
