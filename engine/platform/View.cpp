/*
 * Maps between frame pixels (origin top left, y down) and design points (origin bottom left, y up)
 * through two cached scales. The constructor and both setters end in updateScale(), and the
 * conversions rely on its result, so new code that changes the frame, the design size or the
 * policy must call it too.
 */
#include "engine/platform/View.h"

#include "engine/core/Log.h"
#include "engine/render/RenderBackend.h"

namespace stage {

View::View(std::unique_ptr<RenderBackend> backend, const Size& frameSizeInPixels, int dpi, int maxTextureSize)
    : _backend(std::move(backend)), _frameSize(frameSizeInPixels), _designSize(frameSizeInPixels), _dpi(dpi),
      _maxTextureSize(maxTextureSize)
{
    updateScale();
}

View::~View() = default;

void View::setFrameSize(const Size& pixels)
{
    _frameSize = pixels;
    updateScale();
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy)
{
    // Rejected before any field changes, so size, policy and scales stay consistent.
    if (width <= 0.f || height <= 0.f) {
        STAGE_LOG_ERROR("View: design resolution %.1f x %.1f is not usable; kept %.1f x %.1f", width, height,
                        _designSize.width, _designSize.height);
        return;
    }
    _designSize = Size(width, height);
    _policy = policy;
    updateScale();
}

Size View::getVisibleSize() const
{
    // With a 1080 x 1920 frame and a design width of 360, the height is 1920 * 360 / 1080 = 640
    // points.
    if (_policy == ResolutionPolicy::FIXED_WIDTH && _frameSize.width > 0.f && _frameSize.height > 0.f)
        return Size(_designSize.width, _frameSize.height * _designSize.width / _frameSize.width);
    return _designSize;
}

void View::updateScale()
{
    if (_frameSize.width <= 0.f || _frameSize.height <= 0.f || _designSize.width <= 0.f ||
        _designSize.height <= 0.f) {
        // An empty frame (a minimised window) keeps drawing at one pixel a point.
        _scaleX = 1.f;
        _scaleY = 1.f;
        return;
    }
    if (_policy == ResolutionPolicy::FIXED_WIDTH) {
        _scaleX = _frameSize.width / _designSize.width;
        _scaleY = _scaleX;
        return;
    }
    _scaleX = _frameSize.width / _designSize.width;
    _scaleY = _frameSize.height / _designSize.height;
}

Vec2 View::pixelToDesign(const Vec2& pixel) const
{
    // Dividing is possible even for an empty frame, because updateScale() falls back to 1, not 0.
    return Vec2(pixel.x / _scaleX, (_frameSize.height - pixel.y) / _scaleY);
}

Vec2 View::designToPixel(const Vec2& point) const
{
    return Vec2(point.x * _scaleX, _frameSize.height - point.y * _scaleY);
}

} // namespace stage
