#pragma once
// The view: the frame in pixels, the design resolution and its policy, the
// device's density and texture limit, and the render back end behind it.
#include <memory>

#include "engine/core/Geometry.h"

namespace stage {

class RenderBackend;

enum class ResolutionPolicy { EXACT_FIT, NO_BORDER, SHOW_ALL, FIXED_HEIGHT, FIXED_WIDTH };

class View {
public:
    // Takes ownership of the back end.
    View(std::unique_ptr<RenderBackend> backend, const Size& frameSizeInPixels, int dpi, int maxTextureSize);
    ~View();

    const Size& getFrameSize() const { return _frameSize; }
    void setFrameSize(const Size& pixels);
    // FIXED_WIDTH: the width is the design width and the height follows the
    // frame's aspect. Other policies behave like EXACT_FIT here.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return _designSize; }
    ResolutionPolicy getResolutionPolicy() const { return _policy; }
    // Points visible on screen (the design size after the policy).
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const { return Vec2::ZERO; }
    // Pixels per design point.
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    // Design point of a frame pixel (pixel origin top left) and back.
    Vec2 pixelToDesign(const Vec2& pixel) const;
    Vec2 designToPixel(const Vec2& point) const;

    int getDPI() const { return _dpi; }
    int getMaxTextureSize() const { return _maxTextureSize; }
    RenderBackend* getBackend() const { return _backend.get(); }

private:
    void updateScale();
    std::unique_ptr<RenderBackend> _backend;
    Size _frameSize;
    Size _designSize;
    ResolutionPolicy _policy = ResolutionPolicy::EXACT_FIT;
    float _scaleX = 1.f;
    float _scaleY = 1.f;
    int _dpi = 160;
    int _maxTextureSize = 2048;
};

} // namespace stage
