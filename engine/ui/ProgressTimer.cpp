/*
 * Draws part of a sprite's picture, either as a cut rectangle or as a fan of triangles around a
 * midpoint. Each draw starts with prepareQuad, which fills _quad, _uv and _color from the sprite;
 * drawBar or drawRadial then picks points in 0..1 of the picture. vertexAt turns such a point into
 * position, colour and texture coordinate, so it relies on prepareQuad having run first. The
 * sprite is retained but is not a child, so its flip, tint and opacity are applied here.
 */
#include "engine/ui/ProgressTimer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

namespace stage {

namespace {

constexpr float TWO_PI = 6.28318530717959f;

Vec2 clamp01(const Vec2& v)
{
    return Vec2(std::clamp(v.x, 0.f, 1.f), std::clamp(v.y, 0.f, 1.f));
}

Vec2 lerp(const Vec2& a, const Vec2& b, float t)
{
    return a + (b - a) * t;
}

} // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite)
{
    auto* timer = new ProgressTimer();
    if (timer->initWithSprite(sprite)) {
        timer->autorelease();
        return timer;
    }
    delete timer;
    return nullptr;
}

ProgressTimer::~ProgressTimer()
{
    STAGE_SAFE_RELEASE(_sprite);
}

bool ProgressTimer::initWithSprite(Sprite* sprite)
{
    if (!sprite) {
        STAGE_LOG_ERROR("ProgressTimer: needs a sprite to draw");
        return false;
    }
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setSprite(sprite);
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite)
{
    // A null sprite is accepted and leaves an empty size; prepareQuad then refuses to draw.
    assignRetained(_sprite, sprite);
    setContentSize(_sprite ? _sprite->getContentSize() : Size::ZERO);
}

void ProgressTimer::setPercentage(float percentage)
{
    _percentage = std::clamp(percentage, 0.f, 100.f);
}

void ProgressTimer::setMidpoint(const Vec2& midpoint)
{
    _midpoint = clamp01(midpoint);
}

void ProgressTimer::setBarChangeRate(const Vec2& rate)
{
    _barChangeRate = clamp01(rate);
}

Rect ProgressTimer::getFilledFraction() const
{
    const float alpha = _percentage / 100.f;
    // A reversed bar has its midpoint mirrored on both axes: (0, 0.5) becomes (1, 0.5), so a fill
    // from the left becomes one from the right.
    Vec2 mid = _reverseDirection ? Vec2(1.f - _midpoint.x, 1.f - _midpoint.y) : _midpoint;
    // On each axis the filled part grows from the midpoint towards both ends
    // in proportion to their distance, so a midpoint at an end fills from it.
    auto span = [alpha](float m, float rate, float& lo, float& hi) {
        // The visible share of the axis, equal to hi - lo. At 40 % with midpoint 0.25 and rate 1
        // it is 0.4, so lo = 0.25 * 0.6 = 0.15 and hi = 0.25 + 0.75 * 0.4 = 0.55. Rate 0 gives 1,
        // the whole axis.
        float shown = 1.f - rate * (1.f - alpha);
        lo = m * (1.f - shown);
        hi = m + (1.f - m) * shown;
    };
    float x0, x1, y0, y1;
    span(mid.x, _barChangeRate.x, x0, x1);
    span(mid.y, _barChangeRate.y, y0, y1);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool ProgressTimer::prepareQuad()
{
    if (!_sprite) return false;
    // A sprite that changed its frame since brings its new size along.
    if (_contentSize != _sprite->getContentSize()) setContentSize(_sprite->getContentSize());
    Texture2D* texture = _sprite->getTexture();
    const Rect& rect = _sprite->getTextureRect();
    if (!texture || rect.size.width <= 0.f || rect.size.height <= 0.f) return false;
    const float texW = static_cast<float>(texture->getPixelsWide());
    const float texH = static_cast<float>(texture->getPixelsHigh());
    if (texW <= 0.f || texH <= 0.f) return false;
    float factor = Director::getInstance()->getContentScaleFactor();
    if (factor <= 0.f) factor = 1.f;

    // A trimmed frame sits where it was in its untrimmed box, like the sprite draws it.
    Vec2 offset;
    Size original = rect.size;
    if (SpriteFrame* frame = _sprite->getSpriteFrame()) {
        offset = frame->getOffset();
        original = frame->getOriginalSize();
    }
    // The offset counts from the middle of the untrimmed box. With an original width of 100, a
    // trimmed width of 60 and an offset of 5, the quad starts at 20 + 5 = 25.
    _quad = Rect((original.width - rect.size.width) * 0.5f + offset.x,
                 (original.height - rect.size.height) * 0.5f + offset.y, rect.size.width, rect.size.height);

    // The texture rectangle is scaled by the content scale factor because the texture's size is in
    // pixels, and both must use one unit before the division.
    const float left = rect.origin.x * factor;
    const float top = rect.origin.y * factor;
    const float width = rect.size.width * factor;
    const float height = rect.size.height * factor;
    if (_sprite->isTextureRectRotated()) {
        // Stored a quarter turn clockwise: the upright bottom-left is the area's top left.
        _uv[0] = Vec2(left / texW, top / texH);
        // Width and height trade places: going right in the picture moves down the texture by
        // width, and going up moves right by height.
        _uv[1] = Vec2(left / texW, (top + width) / texH);
        _uv[2] = Vec2((left + height) / texW, top / texH);
        _uv[3] = Vec2((left + height) / texW, (top + width) / texH);
    } else {
        const float u0 = std::clamp(left / texW, 0.f, 1.f);
        const float u1 = std::clamp((left + width) / texW, 0.f, 1.f);
        const float v0 = std::clamp(top / texH, 0.f, 1.f);
        const float v1 = std::clamp((top + height) / texH, 0.f, 1.f);
        _uv[0] = Vec2(u0, v1);
        _uv[1] = Vec2(u1, v1);
        _uv[2] = Vec2(u0, v0);
        _uv[3] = Vec2(u1, v0);
    }

    const Color3B own = getDisplayedColor();
    const Color3B pic = _sprite->getColor();
    const unsigned opacity = static_cast<unsigned>(getDisplayedOpacity()) * _sprite->getOpacity() / 255u;
    _color = Color4B(static_cast<uint8_t>(own.r * pic.r / 255), static_cast<uint8_t>(own.g * pic.g / 255),
                     static_cast<uint8_t>(own.b * pic.b / 255), static_cast<uint8_t>(opacity));
    return true;
}

Vertex ProgressTimer::vertexAt(float nx, float ny, const AffineTransform& transform) const
{
    Vec2 local(_quad.origin.x + nx * _quad.size.width, _quad.origin.y + ny * _quad.size.height);
    const Size& box = _contentSize;
    // The position is mirrored across the whole content box, not the quad, so a trimmed picture's
    // margin changes sides too. The texture coordinate still follows nx and ny.
    if (_sprite->isFlippedX()) local.x = box.width - local.x;
    if (_sprite->isFlippedY()) local.y = box.height - local.y;
    Vertex v;
    v.position = transform.apply(local);
    v.color = _color;
    v.texCoord = lerp(lerp(_uv[0], _uv[1], nx), lerp(_uv[2], _uv[3], nx), ny);
    return v;
}

void ProgressTimer::draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags)
{
    (void)flags;
    // prepareQuad has to stand before the alpha test because it sets _color.
    if (!renderer || _percentage <= 0.f || !prepareQuad() || _color.a == 0) return;
    if (_type == Type::BAR) {
        drawBar(renderer, transform);
    } else {
        drawRadial(renderer, transform);
    }
}

void ProgressTimer::drawBar(Renderer* renderer, const AffineTransform& transform)
{
    Rect f = getFilledFraction();
    if (f.size.width <= 0.f || f.size.height <= 0.f) return;
    Vertex quad[4] = {vertexAt(f.getMinX(), f.getMinY(), transform), vertexAt(f.getMaxX(), f.getMinY(), transform),
                      vertexAt(f.getMinX(), f.getMaxY(), transform), vertexAt(f.getMaxX(), f.getMaxY(), transform)};
    renderer->addQuad(getGlobalZOrder(), _sprite->getTexture(), quad, _sprite->getBlendMode());
}

void ProgressTimer::drawRadial(Renderer* renderer, const AffineTransform& transform)
{
    const Vec2 m = _midpoint;
    // Angles are taken in the unit square, not in points, so with a central midpoint the top-right
    // corner is reached at 12.5 % whatever the picture's proportions.
    const float sweep = TWO_PI * _percentage / 100.f;
    const float turn = _reverseDirection ? -1.f : 1.f;
    // Angle measured from twelve o'clock in the sweep's direction.
    auto angleOf = [&](const Vec2& p) {
        float a = std::atan2(turn * (p.x - m.x), p.y - m.y);
        return a < 0.f ? a + TWO_PI : a;
    };
    // Where the ray at `angle` leaves the unit square.
    auto edgePoint = [&](float angle) {
        Vec2 d(turn * std::sin(angle), std::cos(angle));
        // The nearest crossing wins. A direction almost parallel to a side skips it, which avoids
        // dividing by nearly zero.
        float t = 1e9f;
        if (d.x > 1e-6f) t = std::min(t, (1.f - m.x) / d.x);
        if (d.x < -1e-6f) t = std::min(t, -m.x / d.x);
        if (d.y > 1e-6f) t = std::min(t, (1.f - m.y) / d.y);
        if (d.y < -1e-6f) t = std::min(t, -m.y / d.y);
        return clamp01(m + d * t);
    };

    std::vector<std::pair<float, Vec2>> rim;
    rim.emplace_back(0.f, edgePoint(0.f));
    for (const Vec2& corner : {Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), Vec2(1, 1)}) {
        if (corner == m) continue;
        // Corners passed by the sweep join the rim so that the fan follows the outline. At 30 %
        // the sweep is 108 degrees: seen from the centre, (1, 1) at 45 joins and (1, 0) at 135
        // does not. The limits are strict because both ends have their own rim points.
        float a = angleOf(corner);
        if (a > 0.f && a < sweep) rim.emplace_back(a, corner);
    }
    rim.emplace_back(sweep, edgePoint(sweep));
    // Corners were gathered in a fixed order, but the fan needs them in the order the sweep meets
    // them.
    std::sort(rim.begin(), rim.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<Vertex> vertices;
    vertices.reserve(rim.size() + 1);
    vertices.push_back(vertexAt(m.x, m.y, transform));
    for (const auto& point : rim) vertices.push_back(vertexAt(point.second.x, point.second.y, transform));
    std::vector<uint16_t> indices;
    // Each triangle joins the midpoint with two successive rim points; the 30 % case has three rim
    // points and so two triangles.
    for (std::size_t i = 1; i + 1 < vertices.size(); ++i) {
        indices.push_back(0);
        indices.push_back(static_cast<uint16_t>(i));
        indices.push_back(static_cast<uint16_t>(i + 1));
    }
    if (indices.empty()) return;
    renderer->addTriangles(getGlobalZOrder(), _sprite->getTexture(), vertices.data(), vertices.size(),
                           indices.data(), indices.size(), _sprite->getBlendMode());
}

} // namespace stage
