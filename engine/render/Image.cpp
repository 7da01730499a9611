/*
 * Turns encoded pictures into tightly packed RGBA bytes and back, using SDL_image for the formats.
 * Loading from a file ends in initWithImageData() and so in decode(), which fills the pixels and
 * size of the object; a picture that cannot be decoded or converted leaves the earlier ones as
 * they were. Saving picks a writer by extension, and both writers wrap the pixels in a surface and
 * go through saveReplacing().
 */
#include "engine/render/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"

namespace stage {

namespace {

// An SDL surface over RGBA bytes (no copy); the caller frees it.
SDL_Surface* wrapRgba(const uint8_t* rgba, int width, int height)
{
    // The surface points into the caller's bytes, so they must outlive it. SDL's parameter is not
    // const, hence the cast; RGBA32 means the byte order R, G, B, A on either endianness.
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32, width * 4,
                                              SDL_PIXELFORMAT_RGBA32);
}

// Folds only the path's letters, so "A.PNG" matches ".png" but `ext` itself must be given in lower
// case.
bool hasExtension(const std::string& path, const char* ext)
{
    std::size_t n = std::strlen(ext);
    if (path.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = path[path.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != ext[i]) return false;
    }
    return true;
}

// Saves through a temporary file so a half-written picture never replaces a good one.
template <class Save>
bool saveReplacing(const std::string& path, Save save)
{
    // The temporary lies in the target's own directory, which keeps the rename within one file
    // system.
    std::string temporary = path + ".part";
    if (!save(temporary.c_str())) {
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        STAGE_LOG_WARN("Image: cannot move the saved picture to \"%s\"", path.c_str());
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

Image* Image::create()
{
    auto* image = new Image();
    image->autorelease();
    return image;
}

// Writes the three outputs only once decoding and conversion have both succeeded. Whatever layout
// the file had, the result has four bytes a pixel and no gaps between rows.
bool Image::decode(const uint8_t* bytes, std::size_t length, const std::string& nameForLog,
                   std::vector<uint8_t>& rgba, int& width, int& height)
{
    if (!bytes || length == 0) {
        STAGE_LOG_WARN("Image: no data to decode for \"%s\"", nameForLog.c_str());
        return false;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(bytes, static_cast<int>(length));
    // The 1 hands the stream over: SDL_image closes it on success and failure alike, so it must
    // not be closed again here.
    SDL_Surface* loaded = stream ? IMG_Load_RW(stream, 1) : nullptr;
    if (!loaded) {
        STAGE_LOG_WARN("Image: cannot decode \"%s\": %s", nameForLog.c_str(), IMG_GetError());
        return false;
    }
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!converted) {
        STAGE_LOG_WARN("Image: cannot convert \"%s\" to RGBA: %s", nameForLog.c_str(), SDL_GetError());
        return false;
    }
    width = converted->w;
    height = converted->h;
    // The cast comes first so that the product is computed in size_t, not in int.
    rgba.resize(static_cast<std::size_t>(width) * height * 4);
    SDL_LockSurface(converted);
    for (int row = 0; row < height; ++row) {
        // A surface's pitch may be larger than width * 4, so rows are copied one at a time and any
        // padding is left behind.
        std::memcpy(rgba.data() + static_cast<std::size_t>(row) * width * 4,
                    static_cast<const uint8_t*>(converted->pixels) + static_cast<std::size_t>(row) * converted->pitch,
                    static_cast<std::size_t>(width) * 4);
    }
    SDL_UnlockSurface(converted);
    SDL_FreeSurface(converted);
    return width > 0 && height > 0;
}

bool Image::initWithImageData(const uint8_t* bytes, std::size_t length, const std::string& nameForLog)
{
    return decode(bytes, length, nameForLog.empty() ? std::string("(memory)") : nameForLog, _data, _width, _height);
}

bool Image::initWithImageFile(const std::string& path)
{
    FileUtils* files = FileUtils::getInstance();
    std::string fullPath = files->fullPathForFilename(path);
    if (fullPath.empty()) return false;
    std::vector<uint8_t> bytes = files->getDataFromFile(fullPath);
    // A file that is missing, empty or unreadable ends here with the current picture untouched.
    if (bytes.empty()) return false;
    return initWithImageData(bytes.data(), bytes.size(), path);
}

bool Image::initWithRawData(const uint8_t* rgba, int width, int height)
{
    if (!rgba || width <= 0 || height <= 0) {
        STAGE_LOG_WARN("Image: refusing an empty %dx%d picture", width, height);
        return false;
    }
    _width = width;
    _height = height;
    _data.assign(rgba, rgba + static_cast<std::size_t>(width) * height * 4);
    return true;
}

bool Image::saveToFile(const std::string& path) const
{
    if (_data.empty()) {
        STAGE_LOG_WARN("Image: nothing to save to \"%s\"", path.c_str());
        return false;
    }
    // The comparison ignores the case of the path. No quality is passed for a JPEG, so the
    // declared default of 90 applies.
    if (hasExtension(path, ".png")) return savePng(_data.data(), _width, _height, path);
    if (hasExtension(path, ".jpg") || hasExtension(path, ".jpeg")) return saveJpeg(_data.data(), _width, _height, path);
    STAGE_LOG_WARN("Image: \"%s\" names neither a PNG nor a JPEG file", path.c_str());
    return false;
}

bool Image::savePng(const uint8_t* rgba, int width, int height, const std::string& path)
{
    SDL_Surface* surface = wrapRgba(rgba, width, height);
    if (!surface) {
        STAGE_LOG_WARN("Image: cannot save \"%s\": %s", path.c_str(), SDL_GetError());
        return false;
    }
    // IMG_SavePNG reports success as 0, while saveReplacing() expects true before it renames. The
    // surface must live until that call returns, and is freed on both outcomes.
    bool ok = saveReplacing(path, [&](const char* file) {
        if (IMG_SavePNG(surface, file) == 0) return true;
        STAGE_LOG_WARN("Image: cannot write PNG \"%s\": %s", path.c_str(), IMG_GetError());
        return false;
    });
    SDL_FreeSurface(surface);
    return ok;
}

bool Image::saveJpeg(const uint8_t* rgba, int width, int height, const std::string& path, int quality)
{
    SDL_Surface* surface = wrapRgba(rgba, width, height);
    SDL_Surface* rgb = surface ? SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0) : nullptr;
    // The conversion made its own pixels, so the wrapper can go at once; it is also freed when the
    // conversion failed.
    if (surface) SDL_FreeSurface(surface);
    if (!rgb) {
        STAGE_LOG_WARN("Image: cannot save \"%s\": %s", path.c_str(), SDL_GetError());
        return false;
    }
    bool ok = saveReplacing(path, [&](const char* file) {
        if (IMG_SaveJPG(rgb, file, quality) == 0) return true;
        STAGE_LOG_WARN("Image: cannot write JPEG \"%s\": %s", path.c_str(), IMG_GetError());
        return false;
    });
    SDL_FreeSurface(rgb);
    return ok;
}

} // namespace stage
