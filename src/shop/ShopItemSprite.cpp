/*
 * Builds a small node from a slot picture, an item picture and an amount label. create() sets the
 * slot first, because both children are placed by its size; the setters make their child on first
 * use and afterwards only change it, so one view can be given another entry.
 */
#include "shop/ShopItemSprite.h"

#include <cstdio>

#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Label.h"
#include "ui/UiFactory.h"

using namespace stage;

ShopItemSprite* ShopItemSprite::create(const std::string& frame, int amount)
{
    auto* view = new ShopItemSprite();
    SpriteFrame* slot = SpriteFrameCache::getInstance()->getSpriteFrameByName(SLOT_FRAME);
    // Without the slot frame the view still comes up as an empty sprite.
    if (slot ? view->initWithSpriteFrame(slot) : view->init()) {
        view->autorelease();
        view->setCascadeOpacityEnabled(true);
        view->setItemSpriteFrame(frame);
        view->setAmount(amount);
        return view;
    }
    delete view;
    return nullptr;
}

void ShopItemSprite::setItemSpriteFrame(const std::string& frame)
{
    // The same name is skipped only when a picture exists, so a failed creation is tried again.
    if (frame == _itemFrame && _itemSprite) return;
    _itemFrame = frame;
    SpriteFrame* picture = SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
    if (!_itemSprite) {
        // The frame cache is asked first; the factory is the fallback for a name it does not hold.
        _itemSprite = picture ? Sprite::createWithSpriteFrame(picture) : UiFactory::createSprite(frame);
        if (!_itemSprite) return;
        const Size size = getContentSize();
        _itemSprite->setPosition(Vec2(size.width * 0.5f, size.height * 0.33f));
        addChild(_itemSprite, 1);
    } else if (picture) {
        _itemSprite->setSpriteFrame(picture);
    }
}

void ShopItemSprite::setAmount(int amount)
{
    char text[24];
    std::snprintf(text, sizeof text, "x%d", amount);
    if (!_amountLabel) {
        _amountLabel = Label::createWithTTF(text, FONT, FONT_SIZE);
        if (!_amountLabel) return;
        _amountLabel->setColor(Color3B::WHITE);
        _amountLabel->setPosition(Vec2(getContentSize().width * 0.5f, 0.f));
        addChild(_amountLabel, 2);
    } else {
        _amountLabel->setString(text);
    }
}
