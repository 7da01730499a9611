/*
 * Keeps a picture's pixels in memory and tells the render back end when they change. The other
 * create functions end in createWithRGBA, which copies the bytes and returns an autoreleased
 * texture, so a caller that wants to keep it must retain it. A change of pixels or filtering
 * raises the generation, by which the back end knows its upload is stale.
 */
#include "engine/render/Texture2D.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "engine/render/RenderBackend.h"
#include "engine/scene/Director.h"

namespace stage {

Texture2D* Texture2D::createWithRGBA(const uint8_t* rgba, int width, int height)
{
    if (!rgba || width <= 0 || height <= 0) {
        STAGE_LOG_WARN("Texture2D: refusing an empty %dx%d picture", width, height);
        return nullptr;
    }
    auto* texture = new Texture2D();
    texture->_width = width;
    texture->_height = height;
    // The cast comes first so that the product is worked out in std::size_t and not in int; a
    // 640x480 picture takes 640 * 480 * 4 = 1228800 bytes.
    texture->_pixels.assign(rgba, rgba + static_cast<std::size_t>(width) * height * 4);
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createWithImageData(const uint8_t* bytes, std::size_t length, const std::string& nameForLog)
{
    std::vector<uint8_t> rgba;
    int width = 0;
    int height = 0;
    if (!Image::decode(bytes, length, nameForLog, rgba, width, height)) return nullptr;
    return createWithRGBA(rgba.data(), width, height);
}

Texture2D* Texture2D::createWithImage(const Image* image)
{
    if (!image || image->getData().empty()) {
        STAGE_LOG_WARN("Texture2D: no picture in the image");
        return nullptr;
    }
    return createWithRGBA(image->getData().data(), image->getWidth(), image->getHeight());
}

Texture2D::~Texture2D()
{
    if (_backendOwner) _backendOwner->releaseTexture(this);
}

Size Texture2D::getContentSize() const
{
    float factor = Director::getInstance()->getContentScaleFactor();
    // Keeps the division below defined when the factor is zero or negative; at factor 2 a picture
    // 200 pixels wide is 100 points wide.
    if (factor <= 0.f) factor = 1.f;
    return Size(_width / factor, _height / factor);
}

void Texture2D::updatePixels(const uint8_t* rgba, int width, int height)
{
    if (!rgba || width <= 0 || height <= 0) {
        STAGE_LOG_WARN("Texture2D: ignoring an empty %dx%d pixel update", width, height);
        return;
    }
    // Must come before the assign: copies waiting in the back end may still point at the old
    // texels, which assign can overwrite or free.
    if (_backendOwner) _backendOwner->pixelsChanging(this);
    _width = width;
    _height = height;
    _pixels.assign(rgba, rgba + static_cast<std::size_t>(width) * height * 4);
    ++_generation;
}

void Texture2D::setAliasTexParameters()
{
    // Setting the same filter again leaves the generation alone, so it costs no new upload.
    if (_aliased) return;
    _aliased = true;
    ++_generation;
}

void Texture2D::setAntiAliasTexParameters()
{
    if (!_aliased) return;
    _aliased = false;
    ++_generation;
}

} // namespace stage
