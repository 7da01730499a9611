/*
 * Turns a picture request into a node by trying the installed maker, then the packaged
 * placeholder, then an empty node, so callers can use the result without a null check.
 */
#include "friends/FriendPictures.h"

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "ui/UiFactory.h"

using namespace stage;

namespace {

FriendPictures::Factory& factory()
{
    // Built on first use, so setFactory works whatever order other files' statics are initialised
    // in.
    static FriendPictures::Factory maker;
    return maker;
}

} // namespace

void FriendPictures::setFactory(Factory maker)
{
    factory() = std::move(maker);
}

Node* FriendPictures::create(const Request& request)
{
    if (factory()) {
        if (Node* picture = factory()(request)) return picture;
    }
    if (Sprite* placeholder = UiFactory::createSprite(PLACEHOLDER)) return placeholder;
    return Node::create();
}

float FriendPictures::getPlaceholderPixels()
{
    Sprite* placeholder = UiFactory::createSprite(PLACEHOLDER);
    if (!placeholder) return 0.f;
    // From points to pixels: a height of 40 points at a content scale of 2 gives 80.
    return placeholder->getContentSize().height * Director::getInstance()->getContentScaleFactor();
}
