#pragma once
// One decoration of a world's stretch of the world map, as the catalog
// describes it (kept with the world record; the map draws none of them).
#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

class DecorationInfo : public stage::Ref {
public:
    static DecorationInfo* create(const std::string& background, const stage::Vec2& itemPosition, bool hasAnim,
                                  const std::string& animName, const stage::Size& debugSize);

    const std::string& getBackground() const { return _background; }
    void setBackground(const std::string& background) { _background = background; }
    const stage::Vec2& getItemPosition() const { return _itemPosition; }
    void setItemPosition(const stage::Vec2& position) { _itemPosition = position; }
    bool getHasAnim() const { return _hasAnim; }
    void setHasAnim(bool hasAnim) { _hasAnim = hasAnim; }
    const std::string& getAnimName() const { return _animName; }
    void setAnimName(const std::string& name) { _animName = name; }
    const stage::Size& getDebugSize() const { return _debugSize; }
    void setDebugSize(const stage::Size& size) { _debugSize = size; }

private:
    DecorationInfo() = default;

    std::string _background;
    stage::Vec2 _itemPosition;
    bool _hasAnim = true;
    std::string _animName;
    stage::Size _debugSize;
};
