#pragma once
// A node that draws one textured quad: a whole image, a rectangle of it or a
// sprite frame from a sheet. Anchored at its centre by default; an empty
// sprite (no texture) is a size-0 container that draws nothing.
#include <string>

#include "engine/core/Geometry.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace stage {

class SpriteFrame;
class Texture2D;

class Sprite : public Node {
public:
    static Sprite* create();
    // An image file looked up through the search paths; null when missing.
    static Sprite* create(const std::string& file);
    // A rectangle of the image in points. A rectangle reaching past the image
    // repeats the image there (texture coordinates wrap), so a background cut
    // to the visible size fills it.
    static Sprite* create(const std::string& file, const Rect& rect);
    // Null when the frame cache has no such frame.
    static Sprite* createWithSpriteFrameName(const std::string& name);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    ~Sprite() override;

    bool init() override;
    bool initWithFile(const std::string& file);
    bool initWithFile(const std::string& file, const Rect& rect);
    bool initWithSpriteFrameName(const std::string& name);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithTexture(Texture2D* texture);
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);

    // The content size follows the new frame. A null frame, or a name the
    // cache does not know, leaves the sprite as it was (with a log line).
    void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& name);
    // The frame shown now (the one last set, or one made for the texture rect).
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(SpriteFrame* frame) const;

    // Keeps the current rectangle; a sprite with no rectangle yet takes the
    // whole texture. A null texture makes the sprite draw nothing.
    void setTexture(Texture2D* texture);
    void setTexture(const std::string& file);
    Texture2D* getTexture() const { return _texture; }
    // Points; the content size becomes the rectangle's size.
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }

    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }

    void setBlendMode(BlendMode blend) { _blend = blend; }
    BlendMode getBlendMode() const { return _blend; }

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    Sprite() = default;

private:
    void setTextureRectInternal(const Rect& rect, bool rotated, const Size& untrimmedSize, const Vec2& offset);

    Texture2D* _texture = nullptr;
    // The frame last shown; getSpriteFrame replaces it when the texture or
    // rectangle has changed since.
    mutable SpriteFrame* _frame = nullptr;
    Rect _rect;
    bool _rectRotated = false;
    // Where the trimmed picture sits inside the content box (points).
    Vec2 _offsetPosition;
    Vec2 _unflippedOffset;
    Size _untrimmedSize;
    bool _flippedX = false;
    bool _flippedY = false;
    BlendMode _blend = BlendMode::ALPHA;
};

} // namespace stage
