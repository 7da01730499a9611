#pragma once
// A decoded picture (RGBA, straight alpha, rows top to bottom) that can be
// read from PNG or JPEG bytes or files and written back as PNG or JPEG.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace stage {

class Image : public Ref {
public:
    static Image* create();
    ~Image() override = default;

    // Bytes of a PNG or JPEG file; false (and a log line naming `nameForLog`)
    // when they cannot be decoded.
    bool initWithImageData(const uint8_t* bytes, std::size_t length, const std::string& nameForLog = "");
    // A file found through the search paths (or an absolute path).
    bool initWithImageFile(const std::string& path);
    // A copy of width * height * 4 bytes.
    bool initWithRawData(const uint8_t* rgba, int width, int height);

    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    const std::vector<uint8_t>& getData() const { return _data; }

    // The format follows the extension: ".png" keeps alpha, ".jpg"/".jpeg"
    // drops it (RGB). The file is written beside the target and renamed over
    // it, so a failed save leaves an older file as it was.
    bool saveToFile(const std::string& path) const;

    // Shared by textures: PNG/JPEG bytes to RGBA.
    static bool decode(const uint8_t* bytes, std::size_t length, const std::string& nameForLog,
                       std::vector<uint8_t>& rgba, int& width, int& height);
    static bool savePng(const uint8_t* rgba, int width, int height, const std::string& path);
    static bool saveJpeg(const uint8_t* rgba, int width, int height, const std::string& path, int quality = 90);

private:
    Image() = default;
    std::vector<uint8_t> _data;
    int _width = 0;
    int _height = 0;
};

} // namespace stage
