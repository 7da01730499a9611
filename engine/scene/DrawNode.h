#pragma once
// Coloured shapes (triangles, polygons, rectangles, segments, dots) kept in
// the node's own space and drawn as triangles at the node's global z, until
// clear(). Colours are straight alpha and are dimmed by the node's displayed
// opacity.
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace stage {

class DrawNode : public Node {
public:
    static DrawNode* create();
    ~DrawNode() override = default;

    void drawTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color);
    // Filled convex polygon with an optional border `borderWidth` points wide.
    void drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawSolidPoly(const Vec2* vertices, int count, const Color4F& color);
    // Corners `origin` and `destination`, in any order.
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // The outline, one point wide.
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // A bar `radius` points either side of the line, with round ends.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
    void drawDot(const Vec2& position, float radius, const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, int segments, const Color4F& color);
    void clear();

    std::size_t getVertexCount() const { return _vertices.size(); }
    void setBlendMode(BlendMode blend) { _blend = blend; }
    BlendMode getBlendMode() const { return _blend; }

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    DrawNode() = default;

private:
    struct ShapeVertex {
        Vec2 position;
        Color4B color;
    };
    void addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color);

    std::vector<ShapeVertex> _vertices;
    BlendMode _blend = BlendMode::ALPHA;
    std::vector<Vertex> _scratch;
};

} // namespace stage
