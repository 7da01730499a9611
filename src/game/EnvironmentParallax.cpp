#include "game/EnvironmentParallax.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/platform/View.h"
#include "engine/scene/Director.h"
#include "engine/scene/SpriteFrameCache.h"
#include "ui/UiFactory.h"

using namespace stage;

namespace {

const char* const BLANK_FRAME = "BLANK.png";

// `x` (points) moved to the nearest whole pixel of the frame the game is
// drawn in; unchanged without a view.
float onWholePixels(float x)
{
    const View* view = Director::getInstance()->getView();
    const float pixelsPerPoint = view ? view->getScaleX() : 0.f;
    if (!(pixelsPerPoint > 0.f)) return x;
    return std::round(x * pixelsPerPoint) / pixelsPerPoint;
}

} // namespace

EnvironmentParallax* EnvironmentParallax::create(float horizontalVelocity, float verticalVelocity, float distance,
                                                 const std::string& resourceName, int numberOfItem, float zOrder,
                                                 bool shouldFlipX)
{
    auto* band = new EnvironmentParallax();
    if (!band->initBand(horizontalVelocity, verticalVelocity, distance, resourceName, numberOfItem, zOrder,
                        shouldFlipX)) {
        delete band;
        return nullptr;
    }
    band->autorelease();
    return band;
}

bool EnvironmentParallax::initBand(float horizontalVelocity, float verticalVelocity, float distance,
                                   const std::string& resourceName, int numberOfItem, float zOrder, bool shouldFlipX)
{
    // The band itself draws nothing: without the blank frame it is an empty
    // container, which looks the same.
    if (SpriteFrameCache::getInstance()->getSpriteFrameByName(BLANK_FRAME)) {
        if (!initWithSpriteFrameName(BLANK_FRAME)) return false;
    } else if (!Sprite::init()) {
        return false;
    }
    _horizontalVelocity = horizontalVelocity;
    _verticalVelocity = verticalVelocity;
    _distance = distance;
    _resourceName = resourceName;
    _numberOfItem = numberOfItem;
    _zOrder = zOrder;
    _shouldFlipX = shouldFlipX;

    // The n pictures, then the same n again, so a wrap never shows a gap.
    for (int round = 0; round < 2; ++round) {
        for (int i = 1; i <= numberOfItem; ++i) {
            char name[128];
            std::snprintf(name, sizeof name, "%s%d.png", resourceName.c_str(), i);
            Sprite* item = UiFactory::createSprite(name);
            if (!item) continue;
            item->setGlobalZOrder(zOrder);
            item->setAnchorPoint(Vec2(0.f, 0.5f));
            item->setFlippedX(shouldFlipX);
            item->setPositionY(item->getContentSize().height / 2.f);
            _realHeight = std::max(_realHeight, item->getContentSize().height);
            addChild(item);
            _items.push_back(item);
        }
    }
    if (_items.empty()) {
        STAGE_LOG_ERROR("EnvironmentParallax: no picture of the band '%s'", resourceName.c_str());
        return false;
    }
    for (Sprite* item : _items) _totalWidth += item->getContentSize().width;
    _totalWidth += static_cast<float>(_items.size() - 1) * distance;
    float x = -_totalWidth / 2.f;
    for (Sprite* item : _items) {
        item->setPositionX(x);
        x += item->getContentSize().width + distance;
    }
    _period = _totalWidth / static_cast<float>(_items.size());
    return true;
}

void EnvironmentParallax::move(const Vec2& offset, const Vec2& delta)
{
    (void)offset;
    const float a = -_horizontalVelocity * delta.x;
    _scrollOffset += a;
    // Placed from outside since the last move: that is where it stands now.
    if (!_placed || getPositionX() != _shownX) _scrollX = getPositionX();
    _scrollX += a;
    // The band is shown on whole pixels: at a fraction of a pixel its
    // pictures' edges come out a rounding error apart, a frame-wide picture
    // is then drawn a pixel narrower and the software renderer scales it
    // afresh (two frame-wide pictures, some 20 ms each at 2560 x 1440).
    _shownX = onWholePixels(_scrollX);
    _placed = true;
    setPositionX(_shownX);
    if (_period <= 0.f || std::fabs(_scrollOffset) < _period) return;
    if (_scrollOffset > 0.f) {
        // Moving right: the last item goes in front of the first.
        _scrollOffset -= _period;
        Sprite* last = _items.back();
        Sprite* first = _items.front();
        last->setPositionX(first->getPositionX() - last->getContentSize().width - _distance);
        _items.pop_back();
        _items.insert(_items.begin(), last);
    } else {
        // Moving left: the first item goes behind the last.
        _scrollOffset += _period;
        Sprite* first = _items.front();
        Sprite* last = _items.back();
        first->setPositionX(last->getPositionX() + last->getContentSize().width + _distance);
        _items.erase(_items.begin());
        _items.push_back(first);
    }
}
