/*
 * Makes the busy spinner from frames in the shared sprite frame cache. The first frame gives the
 * sprite its initial picture, start collects the frames that are loaded and loops them as one
 * tagged action, and stop finds that action by its tag.
 */
#include "ui/LoadingItem.h"

#include <string>

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace stage;

namespace {

std::string frameName(int index)
{
    return "loading_item_" + std::to_string(index) + ".png";
}

} // namespace

LoadingItem* LoadingItem::create()
{
    auto* item = new LoadingItem();
    if (item->initItem()) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool LoadingItem::initItem()
{
    SpriteFrame* first = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName(1));
    // Without its frames the indicator is an empty node that still answers
    // start and stop.
    if (!(first ? Sprite::initWithSpriteFrame(first) : Sprite::init())) return false;
    setVisible(false);
    return true;
}

void LoadingItem::start()
{
    setVisible(true);
    // A second start only shows the node again, so two loops never run under one tag.
    if (_spinning) return;
    _spinning = true;
    Vector<SpriteFrame*> frames;
    for (int i = 1; i <= FRAME_COUNT; ++i) {
        if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName(i)))
            frames.pushBack(frame);
    }
    if (frames.empty()) return;
    // With all four frames loaded one turn takes 4 x 0.2 = 0.8 s; a missing frame is skipped and
    // shortens the turn.
    Action* spin = runAction(RepeatForever::create(Animate::create(Animation::createWithSpriteFrames(frames, FRAME_SECONDS))));
    spin->setTag(SPIN_ACTION_TAG);
}

void LoadingItem::stop()
{
    _spinning = false;
    stopActionByTag(SPIN_ACTION_TAG);
    setVisible(false);
}
