#pragma once
// A node that draws itself while the frame is played: draw() queues one
// custom command at the node's global z, which calls onDraw with the node's
// world transform. onDraw runs once per drawn frame, so a simulation that
// lives in it (the water surface) steps once a frame. Subclass and override
// onDraw, or set a callback.
#include <functional>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace stage {

class CustomDrawNode : public Node {
public:
    using DrawCallback = std::function<void(Renderer& renderer, const AffineTransform& nodeToWorld)>;

    static CustomDrawNode* create(const DrawCallback& callback = nullptr);
    ~CustomDrawNode() override = default;

    void setDrawCallback(const DrawCallback& callback) { _callback = callback; }

    // A triangle strip (vertex i, i + 1, i + 2 form a triangle) of points in
    // the node's space, drawn at once under `nodeToWorld`. Colours are
    // premultiplied for BlendMode::PREMULTIPLIED, straight otherwise.
    static void drawTriangleStrip(Renderer& renderer, const AffineTransform& nodeToWorld, const Vec2* positions,
                                  const Color4B* colors, std::size_t count,
                                  BlendMode blend = BlendMode::PREMULTIPLIED);

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    CustomDrawNode() = default;
    // Called during the frame's playback; may call renderer.drawTrianglesNow.
    virtual void onDraw(Renderer& renderer, const AffineTransform& nodeToWorld);

private:
    DrawCallback _callback;
};

} // namespace stage
