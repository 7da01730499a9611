#pragma once
// One parallax band behind the level: a row of pictures ("<name>1.png" ...
// "<name>n.png", each shown twice) that scrolls at a fraction of the hero's
// motion and wraps endlessly, one item at a time, so the row never runs out.
#include <string>
#include <vector>

#include "engine/scene/Sprite.h"

class EnvironmentParallax : public stage::Sprite {
public:
    // `horizontalVelocity` is the fraction of the map's move the band follows
    // (0.2 for the near band, 0.1 for the far one); `distance` the gap between
    // items in points. Null when no item picture exists.
    static EnvironmentParallax* create(float horizontalVelocity, float verticalVelocity, float distance,
                                       const std::string& resourceName, int numberOfItem, float zOrder,
                                       bool shouldFlipX);
    bool initBand(float horizontalVelocity, float verticalVelocity, float distance, const std::string& resourceName,
                  int numberOfItem, float zOrder, bool shouldFlipX);

    // Follows the map's move `delta` of this frame (the band moves against it).
    void move(const stage::Vec2& offset, const stage::Vec2& delta);

    float getRealHeight() const { return _realHeight; }
    float getTotalWidth() const { return _totalWidth; }
    float getPeriod() const { return _period; }
    float getScrollOffset() const { return _scrollOffset; }
    // Where the band's motion has taken it (points); it is shown there
    // moved to the nearest whole pixel, at getPositionX().
    float getScrollPositionX() const { return _placed ? _scrollX : getPositionX(); }
    float getHorizontalVelocity() const { return _horizontalVelocity; }
    const std::vector<stage::Sprite*>& getItems() const { return _items; }

protected:
    EnvironmentParallax() = default;

private:
    float _horizontalVelocity = 0.f;
    float _verticalVelocity = 0.f;
    float _distance = 0.f;
    std::string _resourceName;
    int _numberOfItem = 0;
    bool _shouldFlipX = false;
    float _realHeight = 0.f;
    // Items left to right, as they stand on screen now.
    std::vector<stage::Sprite*> _items;
    float _scrollOffset = 0.f;
    // The band's position as its motion has added it up, and the whole-pixel
    // position it was last shown at; _placed once it has moved.
    float _scrollX = 0.f;
    float _shownX = 0.f;
    bool _placed = false;
    float _period = 0.f;
    float _zOrder = 0.f;
    float _totalWidth = 0.f;
};
