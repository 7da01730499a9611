/*
 * Looks a frame up by name and hands back an autoreleased sprite; null comes back only when the
 * sprite's own init fails, since an unknown name falls through to plain init().
 */
#include "shop/SimpleSprite.h"

#include "engine/core/Log.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace stage;

SimpleSprite* SimpleSprite::create(const std::string& frameName)
{
    auto* sprite = new SimpleSprite();
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) STAGE_LOG_ERROR("SimpleSprite: no frame '%s'", frameName.c_str());
    if (frame ? sprite->initWithSpriteFrame(frame) : sprite->init()) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}
