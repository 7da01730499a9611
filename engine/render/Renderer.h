#pragma once
// Collects the draw commands of one frame during the scene visit, sorts them
// by global z (stable, so ties keep visit order) and plays them on the back
// end. Positions are world design points; the renderer maps them to pixels.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Geometry.h"

namespace stage {

class RenderBackend;
class Texture2D;

struct Vertex {
    Vec2 position;     // world design points
    Color4B color;     // straight colour; premultiplied for BlendMode::PREMULTIPLIED
    Vec2 texCoord;     // 0..1 in the texture; ignored without a texture
};

enum class BlendMode {
    NONE,           // overwrite
    ALPHA,          // src * a + dst * (1 - a): sprites and labels
    PREMULTIPLIED,  // src + dst * (1 - a): custom drawing by default
    ADDITIVE,       // src * a + dst: particles that glow
};

class Renderer {
public:
    Renderer();
    ~Renderer();

    void setBackend(RenderBackend* backend) { _backend = backend; }
    RenderBackend* getBackend() const { return _backend; }
    // Pixels per design point and the frame height in pixels (y is flipped).
    void setViewport(float scaleX, float scaleY, float frameHeightPixels);

    // A textured quad: vertices bottom-left, bottom-right, top-left, top-right.
    void addQuad(float globalZ, Texture2D* texture, const Vertex quad[4], BlendMode blend);
    // Triangles, optionally textured, optionally indexed (indices may be null).
    // With a back end set, geometry wholly outside the frame is not queued.
    void addTriangles(float globalZ, Texture2D* texture, const Vertex* vertices, std::size_t vertexCount,
                      const uint16_t* indices, std::size_t indexCount, BlendMode blend);
    // Runs `draw` in sorted order; it may call drawTrianglesNow.
    void addCustom(float globalZ, std::function<void(Renderer&)> draw);
    // Everything queued until popClip is drawn clipped to `worldRect`, as one
    // group placed at `globalZ` and sorted inside by its own global z.
    void pushClip(float globalZ, const Rect& worldRect);
    void popClip();

    // For custom commands while the frame is played.
    void drawTrianglesNow(Texture2D* texture, const Vertex* vertices, std::size_t vertexCount,
                          const uint16_t* indices, std::size_t indexCount, BlendMode blend);

    // Clears to `clear`, plays every queued command and empties the queue.
    void render(const Color4B& clear);
    // Commands queued so far this frame (for tests).
    std::size_t getQueuedCommandCount() const;
    // Draw calls made by the last render().
    std::size_t getLastDrawCallCount() const { return _lastDrawCalls; }

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    RenderBackend* _backend = nullptr;
    std::size_t _lastDrawCalls = 0;
};

} // namespace stage
