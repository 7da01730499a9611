#pragma once
// A picture in memory (RGBA, 8 bits a channel, straight alpha) that the render
// back end uploads on first use. Its size in points is its size in pixels
// divided by the content scale factor.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace stage {

class Image;
class RenderBackend;

class Texture2D : public Ref {
public:
    // Takes a copy of `rgba` (width * height * 4 bytes, rows top to bottom).
    static Texture2D* createWithRGBA(const uint8_t* rgba, int width, int height);
    // Decodes PNG or JPEG bytes; null (and a log line) when they cannot be read.
    static Texture2D* createWithImageData(const uint8_t* bytes, std::size_t length, const std::string& nameForLog);
    // Takes a copy of the image's pixels; null for an empty image.
    static Texture2D* createWithImage(const Image* image);
    ~Texture2D() override;

    int getPixelsWide() const { return _width; }
    int getPixelsHigh() const { return _height; }
    // Pixels divided by the content scale factor at the time of the call.
    Size getContentSize() const;
    const std::vector<uint8_t>& getPixels() const { return _pixels; }
    // Replaces the pixels (same or new size); the back end re-uploads.
    void updatePixels(const uint8_t* rgba, int width, int height);

    // Nearest-neighbour (alias) or linear filtering; shared by every sprite
    // drawn from this texture.
    void setAliasTexParameters();
    void setAntiAliasTexParameters();
    bool isAliased() const { return _aliased; }

    // Bumped whenever pixels or filtering change, so the back end knows to re-upload.
    uint32_t getGeneration() const { return _generation; }
    // Back-end data (the uploaded texture); owned by the back end.
    void* getBackendHandle() const { return _backendHandle; }
    void setBackendHandle(void* handle, RenderBackend* owner) { _backendHandle = handle; _backendOwner = owner; }
    RenderBackend* getBackendOwner() const { return _backendOwner; }
    // The path it was loaded from, if any (texture cache key).
    const std::string& getPath() const { return _path; }
    void setPath(const std::string& path) { _path = path; }

private:
    Texture2D() = default;
    std::vector<uint8_t> _pixels;
    int _width = 0;
    int _height = 0;
    bool _aliased = false;
    uint32_t _generation = 1;
    void* _backendHandle = nullptr;
    RenderBackend* _backendOwner = nullptr;
    std::string _path;
};

} // namespace stage
