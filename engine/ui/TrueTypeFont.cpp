/*
 * Opens fonts through SDL_ttf, measures text and draws it into a pixel buffer supplied by the
 * caller. get returns one shared face for each file name and pixel size, starting SDL_ttf when
 * first needed. The cache owns the faces, so callers must not delete them or use them after
 * purgeCache.
 */
#include "engine/ui/TrueTypeFont.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <memory>
#include <set>
#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"

namespace stage {

namespace {

struct FontCache {
    // The size is part of the key because each face is opened at one fixed size.
    std::map<std::pair<std::string, int>, std::unique_ptr<TrueTypeFont>> faces;
    // Names already reported missing, so a label made every frame logs once.
    std::set<std::string> failedNames;
};

FontCache& fontCache()
{
    static FontCache cache;
    return cache;
}

bool ensureTtf()
{
    // SDL_ttf counts its starts, so it is started only when not yet running.
    if (TTF_WasInit()) return true;
    if (TTF_Init() != 0) {
        STAGE_LOG_ERROR("TrueTypeFont: SDL_ttf failed to start: %s", TTF_GetError());
        return false;
    }
    return true;
}

} // namespace

TrueTypeFont* TrueTypeFont::get(const std::string& fontFile, int pixelSize)
{
    FontCache& cache = fontCache();
    if (pixelSize <= 0 || fontFile.empty()) return nullptr;
    auto key = std::make_pair(fontFile, pixelSize);
    auto found = cache.faces.find(key);
    if (found != cache.faces.end()) return found->second.get();
    // Failures are kept by name alone: one failed size blocks every size not already open, until
    // purgeCache.
    if (cache.failedNames.count(fontFile)) return nullptr;
    if (!ensureTtf()) {
        cache.failedNames.insert(fontFile);
        return nullptr;
    }
    std::string path = FileUtils::getInstance()->fullPathForFilename(fontFile);
    if (path.empty()) {
        STAGE_LOG_ERROR("TrueTypeFont: font %s not found; its labels stay empty", fontFile.c_str());
        cache.failedNames.insert(fontFile);
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
    if (!font) {
        STAGE_LOG_ERROR("TrueTypeFont: cannot open font %s: %s", fontFile.c_str(), TTF_GetError());
        cache.failedNames.insert(fontFile);
        return nullptr;
    }
    auto* face = new TrueTypeFont(font, pixelSize);
    cache.faces[key].reset(face);
    return face;
}

// Pointers handed out by get dangle after this. Failed names are forgotten too, so those fonts are
// tried again.
void TrueTypeFont::purgeCache()
{
    FontCache& cache = fontCache();
    cache.faces.clear();
    cache.failedNames.clear();
}

TrueTypeFont::~TrueTypeFont()
{
    // The cache may be destroyed at program exit after SDL_ttf has shut down, when closing a font
    // is no longer allowed.
    if (_font && TTF_WasInit()) TTF_CloseFont(_font);
}

int TrueTypeFont::getLineSkip() const
{
    return TTF_FontLineSkip(_font);
}

int TrueTypeFont::measure(const std::string& utf8) const
{
    if (utf8.empty()) return 0;
    int w = 0, h = 0;
    // A failure gives 0, the same as empty text.
    if (TTF_SizeUTF8(_font, utf8.c_str(), &w, &h) != 0) return 0;
    return w;
}

// The buffer must hold width * height * 4 bytes. The position may lie partly outside, as pixels
// beyond the edges are skipped.
void TrueTypeFont::drawLine(const std::string& utf8, int x, int y, std::vector<uint8_t>& rgba, int width,
                            int height) const
{
    if (utf8.empty()) return;
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(_font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) return;
    // RGBA32 fixes the byte order as R, G, B, A on every platform, so alpha is byte 3 below.
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!surface) return;
    SDL_LockSurface(surface);
    const auto* pixels = static_cast<const uint8_t*>(surface->pixels);
    for (int row = 0; row < surface->h; ++row) {
        int ty = y + row;
        if (ty < 0 || ty >= height) continue;
        // Rows are stepped by pitch because they may be padded beyond w * 4 bytes.
        const uint8_t* src = pixels + static_cast<std::size_t>(row) * static_cast<std::size_t>(surface->pitch);
        for (int col = 0; col < surface->w; ++col) {
            int tx = x + col;
            if (tx < 0 || tx >= width) continue;
            uint8_t alpha = src[col * 4 + 3];
            if (alpha == 0) continue;
            // Four bytes a pixel, row by row: in a buffer 100 wide, x 5 and y 2 start at (200 + 5)
            // * 4 = 820.
            uint8_t* dst = &rgba[(static_cast<std::size_t>(ty) * static_cast<std::size_t>(width) +
                                  static_cast<std::size_t>(tx)) * 4];
            dst[0] = dst[1] = dst[2] = 255;
            // Lines may touch where accents reach up; the stronger coverage wins.
            if (alpha > dst[3]) dst[3] = alpha;
        }
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
}

} // namespace stage
