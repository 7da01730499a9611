/*
 * Shows a rectangle of a texture as one or more textured quads. The factories load or look up a
 * texture or frame, and the init chain funnels into one function that stores the rectangle,
 * rotation, offset and untrimmed size. Setters only change that state; draw turns it into quads
 * each time it runs, choosing between a rotated sheet picture, a plain quad and a repeated
 * texture. The sprite holds a reference to its texture and its last frame, and the destructor
 * releases both.
 */
#include "engine/scene/Sprite.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

namespace stage {

namespace {

// A rectangle reaching past its texture repeats the texture, one quad per
// repetition; past this many the picture is stretched from its edges instead.
constexpr int MAX_REPEAT_QUADS = 1024;
// Texture coordinates this close to the edge count as inside (float slack).
constexpr float EDGE_SLACK_PIXELS = 0.01f;

// Shared ending of the factories: a successful sprite goes to the autorelease pool, so a caller
// that keeps it must retain it or add it to a parent. A failed one was never autoreleased and is
// deleted directly.
template <class Init>
Sprite* makeSprite(Sprite* sprite, Init init)
{
    if (init(sprite)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

} // namespace

Sprite* Sprite::create()
{
    return makeSprite(new Sprite(), [](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& file)
{
    return makeSprite(new Sprite(), [&](Sprite* s) { return s->initWithFile(file); });
}

Sprite* Sprite::create(const std::string& file, const Rect& rect)
{
    return makeSprite(new Sprite(), [&](Sprite* s) { return s->initWithFile(file, rect); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name)
{
    return makeSprite(new Sprite(), [&](Sprite* s) { return s->initWithSpriteFrameName(name); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame)
{
    return makeSprite(new Sprite(), [&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture)
{
    return makeSprite(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    return makeSprite(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite::~Sprite()
{
    if (_texture) _texture->release();
    if (_frame) _frame->release();
}

// Resets the anchor and the size, so the other initialisers call it before they set a rectangle;
// called afterwards, it would wipe the content size.
bool Sprite::init()
{
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Size::ZERO);
    return true;
}

bool Sprite::initWithFile(const std::string& file)
{
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return false;
    return initWithTexture(texture);
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect)
{
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return false;
    return initWithTexture(texture, rect);
}

bool Sprite::initWithSpriteFrameName(const std::string& name)
{
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) return false;
    return initWithSpriteFrame(frame);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame)
{
    // Checked here as well because setSpriteFrame merely ignores an empty frame, and this method
    // would then report success with nothing to show.
    if (!frame || !frame->getTexture()) {
        STAGE_LOG_WARN("Sprite: no sprite frame to show");
        return false;
    }
    if (!init()) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture)
{
    if (!texture) {
        STAGE_LOG_WARN("Sprite: no texture to show");
        return false;
    }
    // The rectangle is in content-size units, not pixels; draw multiplies it by the content scale
    // factor.
    return initWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    if (!texture) {
        STAGE_LOG_WARN("Sprite: no texture to show");
        return false;
    }
    if (!init()) return false;
    assignRetained(_texture, texture);
    setTextureRect(rect, rotated, rect.size);
    return true;
}

// Takes texture, rectangle, rotation, untrimmed size and offset from the frame together. An empty
// frame leaves the current picture in place, and the flip flags are not touched.
void Sprite::setSpriteFrame(SpriteFrame* frame)
{
    if (!frame || !frame->getTexture()) {
        STAGE_LOG_WARN("Sprite: ignoring an empty sprite frame");
        return;
    }
    assignRetained(_frame, frame);
    assignRetained(_texture, frame->getTexture());
    setTextureRectInternal(frame->getRect(), frame->isRotated(), frame->getOriginalSize(), frame->getOffset());
}

void Sprite::setSpriteFrame(const std::string& name)
{
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) return;
    setSpriteFrame(frame);
}

// The texture and rectangle setters do not update the stored frame, so it is compared with the
// current state and replaced by a newly built one when anything differs. The sprite owns the
// result; callers that outlive the sprite or its next frame change must retain it.
SpriteFrame* Sprite::getSpriteFrame() const
{
    if (!_texture) return nullptr;
    if (_frame && _frame->getTexture() == _texture && _frame->getRect() == _rect &&
        _frame->isRotated() == _rectRotated && _frame->getOffset() == _unflippedOffset &&
        _frame->getOriginalSize() == _untrimmedSize) {
        return _frame;
    }
    SpriteFrame* frame = SpriteFrame::createWithTexture(_texture, _rect, _rectRotated, _unflippedOffset, _untrimmedSize);
    assignRetained(_frame, frame);
    return _frame;
}

// Compares values rather than pointers, so a different frame object describing the same region
// also counts as displayed.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const
{
    if (!frame) return false;
    return frame->getTexture() == _texture && frame->getRect() == _rect && frame->isRotated() == _rectRotated &&
           frame->getOffset() == _unflippedOffset;
}

// Keeps the current rectangle when it has a size, so swapping textures shows the same region of
// the new one. Only a sprite whose rectangle has neither width nor height takes the whole texture.
// Null drops the texture, and draw then queues nothing.
void Sprite::setTexture(Texture2D* texture)
{
    if (texture == _texture) return;
    assignRetained(_texture, texture);
    if (texture && _rect.size.width <= 0.f && _rect.size.height <= 0.f) {
        setTextureRect(Rect(Vec2::ZERO, texture->getContentSize()));
    }
}

void Sprite::setTexture(const std::string& file)
{
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (texture) setTexture(texture);
}

void Sprite::setTextureRect(const Rect& rect)
{
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize)
{
    // With a zero offset the rectangle is centred in the untrimmed box: 60 × 40 in 100 × 80 starts
    // at (20, 20).
    setTextureRectInternal(rect, rotated, untrimmedSize, Vec2::ZERO);
}

void Sprite::setTextureRectInternal(const Rect& rect, bool rotated, const Size& untrimmedSize, const Vec2& offset)
{
    _rect = rect;
    _rectRotated = rotated;
    _unflippedOffset = offset;
    _untrimmedSize = untrimmedSize;
    // A trimmed picture sits where it was in the untrimmed box: centred, then
    // moved by the sheet's offset (y up).
    _offsetPosition = Vec2((untrimmedSize.width - rect.size.width) * 0.5f + offset.x,
                           (untrimmedSize.height - rect.size.height) * 0.5f + offset.y);
    // The node's size is the untrimmed box, so frames trimmed differently from the same original
    // size leave the layout unchanged.
    setContentSize(untrimmedSize);
}

// Only the flag changes; draw mirrors the corners, and the stored offset stays unflipped so that
// frame comparisons still match.
void Sprite::setFlippedX(bool flipped)
{
    _flippedX = flipped;
}

void Sprite::setFlippedY(bool flipped)
{
    _flippedY = flipped;
}

void Sprite::draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags)
{
    (void)flags;
    if (!renderer || !_texture || _rect.size.width <= 0.f || _rect.size.height <= 0.f) return;
    uint8_t opacity = getDisplayedOpacity();
    // With BlendMode::NONE the quad is queued even at zero opacity.
    if (opacity == 0 && _blend != BlendMode::NONE) return;
    float texW = static_cast<float>(_texture->getPixelsWide());
    float texH = static_cast<float>(_texture->getPixelsHigh());
    if (texW <= 0.f || texH <= 0.f) return;
    float factor = Director::getInstance()->getContentScaleFactor();
    if (factor <= 0.f) factor = 1.f;

    const Color4B color(getDisplayedColor(), opacity);
    const float boxW = _contentSize.width;
    const float boxH = _contentSize.height;
    const float z = getGlobalZOrder();

    // Local corners and texture coordinates (u, v from the top left) of one
    // quad: bottom-left, bottom-right, top-left, top-right.
    auto emit = [&](float x0, float y0, float x1, float y1, const Vec2 uv[4]) {
        Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
        Vertex quad[4];
        for (int i = 0; i < 4; ++i) {
            Vec2 p = corners[i];
            // Mirrors within the whole content box, so the trim margin changes sides too: in a box
            // 100 wide, a picture spanning 25 to 85 lands on 15 to 75. The texture coordinates
            // stay with their corners, which turns the image round.
            if (_flippedX) p.x = boxW - p.x;
            if (_flippedY) p.y = boxH - p.y;
            quad[i].position = transform.apply(p);
            quad[i].color = color;
            quad[i].texCoord = uv[i];
        }
        renderer->addQuad(z, _texture, quad, _blend);
    };

    const float x0 = _offsetPosition.x;
    const float y0 = _offsetPosition.y;
    const float x1 = x0 + _rect.size.width;
    const float y1 = y0 + _rect.size.height;
    // The rectangle in texture pixels.
    const float left = _rect.origin.x * factor;
    const float top = _rect.origin.y * factor;
    const float width = _rect.size.width * factor;
    const float height = _rect.size.height * factor;

    if (_rectRotated) {
        // The sheet keeps this picture turned a quarter clockwise: its area is
        // height × width, and the upright bottom-left corner is its top left.
        Vec2 uv[4] = {{left / texW, top / texH},
                      {left / texW, (top + width) / texH},
                      {(left + height) / texW, top / texH},
                      {(left + height) / texW, (top + width) / texH}};
        emit(x0, y0, x1, y1, uv);
        return;
    }

    bool inside = left >= -EDGE_SLACK_PIXELS && top >= -EDGE_SLACK_PIXELS &&
                  left + width <= texW + EDGE_SLACK_PIXELS && top + height <= texH + EDGE_SLACK_PIXELS;
    // Counts the texture columns touched. With a texture 100 wide, a width of 250 from 0 gives 2 -
    // 0 + 1 = 3; a width of 200 gives 2, because the slack stops the exact edge from counting as a
    // third.
    int tilesX = static_cast<int>(std::floor((left + width - EDGE_SLACK_PIXELS) / texW) - std::floor(left / texW)) + 1;
    int tilesY = static_cast<int>(std::floor((top + height - EDGE_SLACK_PIXELS) / texH) - std::floor(top / texH)) + 1;
    if (inside || tilesX * tilesY > MAX_REPEAT_QUADS) {
        // Clamping removes the slack for an inside rectangle. For one with too many repeats, it
        // spreads the part that lies on the texture over the full quad.
        float u0 = std::clamp(left / texW, 0.f, 1.f);
        float u1 = std::clamp((left + width) / texW, 0.f, 1.f);
        float v0 = std::clamp(top / texH, 0.f, 1.f);
        float v1 = std::clamp((top + height) / texH, 0.f, 1.f);
        Vec2 uv[4] = {{u0, v1}, {u1, v1}, {u0, v0}, {u1, v0}};
        emit(x0, y0, x1, y1, uv);
        return;
    }

    // Repeat the texture over the rectangle: cut it at every texture edge.
    for (float ty = top; ty < top + height - EDGE_SLACK_PIXELS;) {
        float tileTop = std::floor(ty / texH) * texH;
        float tyEnd = std::min(tileTop + texH, top + height);
        // Stops if float rounding leaves no progress, which would otherwise loop forever.
        if (tyEnd <= ty) break;
        for (float tx = left; tx < left + width - EDGE_SLACK_PIXELS;) {
            // Rounding down also handles a negative start: -30 on a texture 100 wide belongs to
            // the tile at -100, so u0 is 0.7.
            float tileLeft = std::floor(tx / texW) * texW;
            float txEnd = std::min(tileLeft + texW, left + width);
            if (txEnd <= tx) break;
            float u0 = (tx - tileLeft) / texW;
            float u1 = (txEnd - tileLeft) / texW;
            float v0 = (ty - tileTop) / texH;
            float v1 = (tyEnd - tileTop) / texH;
            Vec2 uv[4] = {{u0, v1}, {u1, v1}, {u0, v0}, {u1, v0}};
            // Divides by the factor to return from texture pixels to local units, measured from
            // the rectangle's own left edge.
            float qx0 = x0 + (tx - left) / factor;
            float qx1 = x0 + (txEnd - left) / factor;
            // Texture rows run down, local y runs up.
            float qy1 = y1 - (ty - top) / factor;
            float qy0 = y1 - (tyEnd - top) / factor;
            emit(qx0, qy0, qx1, qy1, uv);
            tx = txEnd;
        }
        ty = tyEnd;
    }
}

} // namespace stage
