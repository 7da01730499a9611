/*
 * Draws a player's picture from the id alone and returns it as JPEG bytes. The id is hashed, the
 * hash picks two hues, and a disc is painted on a plain background in an RGB buffer, which libjpeg
 * then encodes into memory. No state is kept between calls, so the same id and size paint the same
 * pixels.
 */
#include "PictureMaker.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace pocko::server {

namespace {

constexpr int JPEG_QUALITY = 85;

// FNV-1a: a stable hash, so a player's colours never change.
uint32_t idHash(const std::string& id) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : id) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

struct Rgb {
    uint8_t r, g, b;
};

// A saturated colour from a hue of the hash; `light` lifts it.
Rgb colour(uint32_t hue, bool light) {
    const int h = static_cast<int>(hue % 360);
    // Rises from 0 to 255 and falls back over every 120 degrees. Hue 90 gives 255 * 30 / 60 = 127,
    // and case 1 turns that into {127, 255, 0}.
    const int x = 255 * (60 - std::abs(h % 120 - 60)) / 60;
    Rgb c{};
    switch (h / 60) {
    case 0: c = {255, static_cast<uint8_t>(x), 0}; break;
    case 1: c = {static_cast<uint8_t>(x), 255, 0}; break;
    case 2: c = {0, 255, static_cast<uint8_t>(x)}; break;
    case 3: c = {0, static_cast<uint8_t>(x), 255}; break;
    case 4: c = {static_cast<uint8_t>(x), 0, 255}; break;
    default: c = {255, 0, static_cast<uint8_t>(x)}; break;
    }
    // Dark channels land in 0 to 170 and light ones in 170 to 255, so the disc stands out even
    // when both hues agree. The sums are done in int and cannot wrap.
    const auto mix = [light](uint8_t v) { return static_cast<uint8_t>(light ? (v + 255 * 2) / 3 : v * 2 / 3); };
    return {mix(c.r), mix(c.g), mix(c.b)};
}

} // namespace

std::string makePicture(const std::string& id, int width, int height) {
    width = std::clamp(width, MIN_PICTURE_SIDE, MAX_PICTURE_SIDE);
    height = std::clamp(height, MIN_PICTURE_SIDE, MAX_PICTURE_SIDE);
    const uint32_t hash = idHash(id);
    const Rgb background = colour(hash, false);
    // The remainder by 360 already chose the background, so the disc's hue comes from the
    // quotient.
    const Rgb disc = colour(hash / 360 + 120, true);

    std::vector<uint8_t> rows(static_cast<size_t>(width) * height * 3);
    const float cx = width * 0.5f, cy = height * 0.5f;
    const float radius = std::min(width, height) * 0.35f;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Measured from the pixel's centre, which keeps the disc symmetric; a 1x1 picture is
            // all disc.
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            const Rgb& c = dx * dx + dy * dy <= radius * radius ? disc : background;
            uint8_t* pixel = &rows[(static_cast<size_t>(y) * width + x) * 3];
            pixel[0] = c.r;
            pixel[1] = c.g;
            pixel[2] = c.b;
        }
    }

    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    // The encoder reports failure by exit(); nothing here can make it fail
    // (the sizes are in range and the output is memory), so the default stays.
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, JPEG_QUALITY, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = &rows[static_cast<size_t>(info.next_scanline) * width * 3];
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string jpeg(reinterpret_cast<const char*>(out), outSize);
    // jpeg_mem_dest allocates this buffer with malloc and leaves it to the caller; destroying the
    // encoder does not release it.
    std::free(out);
    return jpeg;
}

} // namespace pocko::server
