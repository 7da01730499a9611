/*
 * Turns each shape into plain triangles as soon as it is requested and appends them to one list in
 * node space. Nothing is rebuilt per frame: draw() walks the list, applies the current transform
 * and opacity to a scratch copy, and queues it in chunks. Shapes therefore stack in the order they
 * were added, and later moves or fades of the node need no new draw calls.
 */
#include "engine/scene/DrawNode.h"

#include <algorithm>
#include <cmath>

namespace stage {

namespace {

// Round ends and dots are fans of this many triangles.
constexpr int ROUND_SEGMENTS = 16;
// Vertices per queued command: a multiple of three under the 16-bit limit.
constexpr std::size_t MAX_VERTICES_PER_COMMAND = 65535 - 65535 % 3;
constexpr float PI = 3.14159265358979f;

} // namespace

DrawNode* DrawNode::create()
{
    auto* node = new DrawNode();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

void DrawNode::addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color)
{
    _vertices.push_back({a, color});
    _vertices.push_back({b, color});
    _vertices.push_back({c, color});
}

void DrawNode::drawTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color)
{
    addTriangle(a, b, c, color.toColor4B());
}

void DrawNode::drawSolidPoly(const Vec2* vertices, int count, const Color4F& color)
{
    if (!vertices || count < 3) return;
    Color4B c = color.toColor4B();
    // A fan around the first vertex: four corners give 0-1-2 and 0-2-3. This covers the outline
    // exactly only when the polygon is convex.
    for (int i = 1; i + 1 < count; ++i) addTriangle(vertices[0], vertices[i], vertices[i + 1], c);
}

void DrawNode::drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor)
{
    // Two points are let through for the border's sake; the fill then adds nothing because it
    // needs three.
    if (!vertices || count < 2) return;
    if (fillColor.a > 0.f) drawSolidPoly(vertices, count, fillColor);
    if (borderWidth > 0.f && borderColor.a > 0.f) {
        // The modulo closes the outline by joining the last vertex to the first. Each edge is a
        // round-ended segment, so corners are filled without separate joints, and half the width
        // goes to either side of the edge.
        for (int i = 0; i < count; ++i) drawSegment(vertices[i], vertices[(i + 1) % count], borderWidth * 0.5f, borderColor);
    }
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color)
{
    Vec2 corners[4] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    drawSolidPoly(corners, 4, color);
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color)
{
    Vec2 corners[4] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    for (int i = 0; i < 4; ++i) drawLine(corners[i], corners[(i + 1) % 4], color);
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color)
{
    Vec2 along = (to - from).getNormalized();
    // A line without length has no direction to widen, so it adds nothing.
    if (along.isZero()) return;
    Vec2 side(-along.y * 0.5f, along.x * 0.5f);
    Color4B c = color.toColor4B();
    addTriangle(from - side, to - side, to + side, c);
    addTriangle(from - side, to + side, from + side, c);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color)
{
    if (radius <= 0.f) return;
    Vec2 along = (to - from).getNormalized();
    Color4B c = color.toColor4B();
    // With equal end points the bar is skipped, but the dots below still mark the spot.
    if (!along.isZero()) {
        Vec2 side(-along.y * radius, along.x * radius);
        addTriangle(from - side, to - side, to + side, c);
        addTriangle(from - side, to + side, from + side, c);
    }
    drawDot(from, radius, color);
    drawDot(to, radius, color);
}

void DrawNode::drawDot(const Vec2& position, float radius, const Color4F& color)
{
    drawSolidCircle(position, radius, ROUND_SEGMENTS, color);
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, int segments, const Color4F& color)
{
    if (radius <= 0.f || segments < 3) return;
    Color4B c = color.toColor4B();
    Vec2 previous(center.x + radius, center.y);
    // Each step reuses the last rim point, starting at angle 0. A dot's 16 segments are 22.5
    // degrees apart and cost 48 vertices.
    for (int i = 1; i <= segments; ++i) {
        float angle = 2.f * PI * static_cast<float>(i) / static_cast<float>(segments);
        Vec2 next(center.x + radius * std::cos(angle), center.y + radius * std::sin(angle));
        addTriangle(center, previous, next, c);
        previous = next;
    }
}

void DrawNode::clear()
{
    _vertices.clear();
}

void DrawNode::draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags)
{
    (void)flags;
    if (!renderer || _vertices.empty()) return;
    uint8_t opacity = getDisplayedOpacity();
    // Zero opacity is no reason to skip in NONE mode, so those triangles are still queued.
    if (opacity == 0 && _blend != BlendMode::NONE) return;
    // The chunk size is a multiple of three, so a split never falls inside a triangle.
    for (std::size_t first = 0; first < _vertices.size(); first += MAX_VERTICES_PER_COMMAND) {
        std::size_t count = std::min(MAX_VERTICES_PER_COMMAND, _vertices.size() - first);
        _scratch.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const ShapeVertex& source = _vertices[first + i];
            Vertex& target = _scratch[i];
            target.position = transform.apply(source.position);
            target.color = source.color;
            // Adding 127 before the division rounds to the nearest step: alpha 3 at opacity 128 is
            // 511 / 255, giving 2 where plain truncation would give 1.
            target.color.a = static_cast<uint8_t>((source.color.a * opacity + 127) / 255);
            target.texCoord = Vec2::ZERO;
        }
        renderer->addTriangles(getGlobalZOrder(), nullptr, _scratch.data(), count, nullptr, 0, _blend);
    }
}

} // namespace stage
