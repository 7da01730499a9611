#pragma once
// What the renderer draws on: a real window or a headless software surface.
// Both take triangles in pixel coordinates (origin top left) and can write the
// current frame as a PNG.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/render/Renderer.h"

namespace stage {

class Texture2D;

struct PixelVertex {
    float x, y;        // pixels, origin top left
    Color4B color;     // straight colour (premultiplied for BlendMode::PREMULTIPLIED)
    float u, v;        // texture coordinates 0..1
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
    virtual bool isHeadless() const = 0;
    virtual int getMaxTextureSize() const = 0;

    virtual void beginFrame(const Color4B& clear) = 0;
    virtual void drawTriangles(Texture2D* texture, const PixelVertex* vertices, std::size_t vertexCount,
                               const uint16_t* indices, std::size_t indexCount, BlendMode blend) = 0;
    // Pixel rectangle (origin top left), or none.
    virtual void setClip(const Rect* pixelRect) = 0;
    // Shows the frame (a window swaps; headless keeps it for reading).
    virtual void endFrame() = 0;

    // The last finished frame, RGBA rows top to bottom; false before the
    // first frame ends.
    virtual bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
    // Writes the last finished frame; false (and a log line) when there is
    // none or the file cannot be written.
    bool saveFramePng(const std::string& path);

    // Called when a texture dies so the back end frees its upload.
    virtual void releaseTexture(Texture2D* texture) = 0;
    // Called just before a texture's pixels are replaced, while the old ones
    // are still there (a back end may still have draws reading them).
    virtual void pixelsChanging(Texture2D* texture) { (void)texture; }
    // A window keeps a copy of every finished frame for readPixels (on by
    // default); a host that never reads frames may turn it off.
    virtual void setKeepFrameCopy(bool keep) { (void)keep; }
};

// A real SDL2 window (hardware renderer when available, software otherwise);
// null (with a log line) when no window can be opened.
std::unique_ptr<RenderBackend> createWindowBackend(const std::string& title, int width, int height,
                                                   bool fullscreen);
// A surface in memory; needs no display.
std::unique_ptr<RenderBackend> createHeadlessBackend(int width, int height);

} // namespace stage
