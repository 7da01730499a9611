#pragma once
// A progress indicator drawn from a sprite: a bar that shows only the filled
// part of the picture (its texture is cut, never squeezed), or a radial sweep
// clockwise from twelve o'clock. Used for health bars and countdowns.
#include "engine/core/Geometry.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace stage {

class Sprite;

class ProgressTimer : public Node {
public:
    enum class Type { RADIAL, BAR };

    // Null (with a log line) without a sprite. Starts as a radial timer at 0 %.
    static ProgressTimer* create(Sprite* sprite);
    ~ProgressTimer() override;
    bool initWithSprite(Sprite* sprite);

    void setType(Type type) { _type = type; }
    Type getType() const { return _type; }
    // 0..100; values outside are clamped.
    void setPercentage(float percentage);
    float getPercentage() const { return _percentage; }
    // The sprite is drawn by the timer, not as a child; the content size follows it.
    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return _sprite; }

    // Bar: where the filled part starts, in 0..1 of the picture ((0, y) fills
    // from the left, (1, y) from the right). Radial: the sweep's centre.
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return _midpoint; }
    // Bar: how much each axis follows the percentage (1, 0) is a horizontal
    // bar, (0, 1) a vertical one; 0 shows the whole extent on that axis.
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return _barChangeRate; }
    // Bar: fills from the other end; radial: sweeps anticlockwise.
    void setReverseDirection(bool reverse) { _reverseDirection = reverse; }
    bool isReverseDirection() const { return _reverseDirection; }

    // The filled part of a bar in 0..1 of the picture (x from the left, y from the bottom).
    Rect getFilledFraction() const;

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    ProgressTimer() = default;

private:
    void drawBar(Renderer* renderer, const AffineTransform& transform);
    void drawRadial(Renderer* renderer, const AffineTransform& transform);
    // Vertex of the picture at (nx, ny) in 0..1 of the drawn quad.
    Vertex vertexAt(float nx, float ny, const AffineTransform& transform) const;
    // Recomputes where the picture sits and its corner texture coordinates.
    bool prepareQuad();

    Sprite* _sprite = nullptr;
    Type _type = Type::RADIAL;
    float _percentage = 0.f;
    Vec2 _midpoint{0.5f, 0.5f};
    Vec2 _barChangeRate{1.f, 1.f};
    bool _reverseDirection = false;

    // Filled by prepareQuad: the quad in local points and the texture
    // coordinates of its corners (bottom-left, bottom-right, top-left, top-right).
    Rect _quad;
    Vec2 _uv[4];
    Color4B _color;
};

} // namespace stage
