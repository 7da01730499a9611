/*
 * Builds a cloud sprite from a cached frame and returns it autoreleased with its speed set, or
 * null on failure.
 */
#include "map/CloudSprite.h"

#include "engine/core/Log.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace stage;

CloudSprite* CloudSprite::create(int speed)
{
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(FRAME);
    auto* cloud = new CloudSprite();
    if (!frame || !cloud->initWithSpriteFrame(frame)) {
        STAGE_LOG_ERROR("CloudSprite: no frame '%s'", FRAME);
        // Not autoreleased yet, so it is deleted directly.
        delete cloud;
        return nullptr;
    }
    cloud->autorelease();
    cloud->setSpeed(speed);
    return cloud;
}
