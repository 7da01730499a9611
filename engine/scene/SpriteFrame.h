#pragma once
// One picture inside a texture: its rectangle in points, whether the sheet
// stores it turned 90° clockwise, and how a trimmed picture sits inside its
// original (untrimmed) box.
#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace stage {

class Texture2D;

class SpriteFrame : public Ref {
public:
    // The whole texture.
    static SpriteFrame* createWithTexture(Texture2D* texture);
    // `rect` in points; the original size defaults to the rectangle's size.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    // `rect` is the area in the texture (for a rotated frame, the upright
    // width and height: the sheet area is height × width); `offset` moves
    // the trimmed picture's centre from the original box's centre.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                          const Size& originalSize);
    // Loads `file` through the texture cache; null when it is missing.
    static SpriteFrame* create(const std::string& file, const Rect& rect);
    ~SpriteFrame() override;

    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                         const Size& originalSize);

    Texture2D* getTexture() const { return _texture; }
    void setTexture(Texture2D* texture);
    // Points, upright size (a rotated frame covers height × width in the sheet).
    const Rect& getRect() const { return _rect; }
    void setRect(const Rect& rect) { _rect = rect; }
    bool isRotated() const { return _rotated; }
    void setRotated(bool rotated) { _rotated = rotated; }
    const Vec2& getOffset() const { return _offset; }
    void setOffset(const Vec2& offset) { _offset = offset; }
    const Size& getOriginalSize() const { return _originalSize; }
    void setOriginalSize(const Size& size) { _originalSize = size; }

    SpriteFrame* clone() const;

private:
    SpriteFrame() = default;
    Texture2D* _texture = nullptr;
    Rect _rect;
    bool _rotated = false;
    Vec2 _offset;
    Size _originalSize;
};

} // namespace stage
