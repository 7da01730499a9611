#pragma once
// A render back end that draws nothing: the level solver steps the real game
// (scenes, actions, the world) and never looks at a frame, so the pixels of a
// headless surface would be work thrown away. It reports the same frame size
// and limits as the headless surface, so the game lays itself out the same.
#include "engine/render/RenderBackend.h"

namespace solver {

class NullBackend : public stage::RenderBackend {
public:
    NullBackend(int width, int height, int maxTextureSize) : _width(width), _height(height), _maxTexture(maxTextureSize)
    {
    }

    int getWidth() const override { return _width; }
    int getHeight() const override { return _height; }
    bool isHeadless() const override { return true; }
    int getMaxTextureSize() const override { return _maxTexture; }
    void beginFrame(const stage::Color4B&) override {}
    void drawTriangles(stage::Texture2D*, const stage::PixelVertex*, std::size_t, const uint16_t*, std::size_t,
                       stage::BlendMode) override
    {
    }
    void setClip(const stage::Rect*) override {}
    void endFrame() override {}
    bool readPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
    void releaseTexture(stage::Texture2D*) override {}

private:
    int _width;
    int _height;
    int _maxTexture;
};

} // namespace solver
