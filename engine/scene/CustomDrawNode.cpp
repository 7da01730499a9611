/*
 * Defers drawing code to the frame's playback: draw() captures the world transform by value in a
 * queued command, which later hands it to onDraw and so to the callback. The strip helper is meant
 * for that moment, since it draws at once instead of queueing.
 */
#include "engine/scene/CustomDrawNode.h"

#include <memory>
#include <vector>

namespace stage {

CustomDrawNode* CustomDrawNode::create(const DrawCallback& callback)
{
    auto* node = new CustomDrawNode();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->setDrawCallback(callback);
    node->autorelease();
    return node;
}

void CustomDrawNode::draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags)
{
    (void)flags;
    if (!renderer) return;
    // The queued command holds the node until it has been played or dropped.
    retain();
    // std::function needs a copyable callable, so a shared holder lets its copies own one
    // reference together, released once with the last copy.
    std::shared_ptr<CustomDrawNode> holder(this, [](CustomDrawNode* node) { node->release(); });
    renderer->addCustom(getGlobalZOrder(), [holder, transform](Renderer& r) { holder->onDraw(r, transform); });
}

void CustomDrawNode::onDraw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    if (_callback) _callback(renderer, nodeToWorld);
}

void CustomDrawNode::drawTriangleStrip(Renderer& renderer, const AffineTransform& nodeToWorld, const Vec2* positions,
                                       const Color4B* colors, std::size_t count, BlendMode blend)
{
    // Indices are 16 bits wide, which bounds the count; fewer than three points form no triangle.
    if (!positions || !colors || count < 3 || count > 65535) return;
    std::vector<Vertex> vertices(count);
    for (std::size_t i = 0; i < count; ++i) {
        vertices[i].position = nodeToWorld.apply(positions[i]);
        vertices[i].color = colors[i];
    }
    std::vector<uint16_t> indices;
    indices.reserve((count - 2) * 3);
    // Five points give 0-1-2, 1-2-3 and 2-3-4, so (5 - 2) * 3 = 9 indices.
    for (std::size_t i = 0; i + 2 < count; ++i) {
        indices.push_back(static_cast<uint16_t>(i));
        indices.push_back(static_cast<uint16_t>(i + 1));
        indices.push_back(static_cast<uint16_t>(i + 2));
    }
    renderer.drawTrianglesNow(nullptr, vertices.data(), count, indices.data(), indices.size(), blend);
}

} // namespace stage
