#include "engine/render/SdlRenderBackend.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/Log.h"
#include "engine/render/Texture2D.h"

namespace stage {

// Vertices go to SDL_RenderGeometryRaw straight from our own array.
static_assert(sizeof(Color4B) == sizeof(SDL_Color), "colours are passed to SDL as they are");
static_assert(offsetof(PixelVertex, y) == offsetof(PixelVertex, x) + sizeof(float), "x and y are packed");
static_assert(offsetof(PixelVertex, v) == offsetof(PixelVertex, u) + sizeof(float), "u and v are packed");

namespace {

// Headless frames report the texture limit of a modest phone GPU.
constexpr int HEADLESS_MAX_TEXTURE_SIZE_PIXELS = 2048;
// Scaled copies kept for the software renderer: all of them together, and
// one alone (a picture twice the height of a 2560 x 1440 frame fits: a far
// background drawn taller than the frame, beside the parallax bands that
// each span its width).
constexpr std::size_t SCALED_COPIES_MAX_BYTES = 160u << 20;
constexpr std::size_t SCALED_COPY_MAX_BYTES = 32u << 20;
// A scaled copy not drawn for this many frames is dropped; the check runs
// this often, and whenever the copies are over their budget.
constexpr uint64_t SCALED_COPY_IDLE_FRAMES = 120;
constexpr uint64_t SCALED_COPY_TRIM_EVERY_FRAMES = 60;

// What a back end keeps per uploaded texture, in the texture's backend handle.
struct Upload {
    SDL_Texture* texture = nullptr;
    uint32_t generation = 0;
    int width = 0;
    int height = 0;
    // Too large or refused by SDL: not tried again until the pixels change.
    bool failed = false;
};

// Frees what a back end keeps for `texture` and leaves the texture unowned.
void dropUpload(Texture2D* texture)
{
    auto* upload = static_cast<Upload*>(texture->getBackendHandle());
    if (upload) {
        if (upload->texture) SDL_DestroyTexture(upload->texture);
        delete upload;
    }
    texture->setBackendHandle(nullptr, nullptr);
}

SDL_BlendMode sdlBlend(BlendMode blend)
{
    switch (blend) {
    case BlendMode::NONE: return SDL_BLENDMODE_NONE;
    case BlendMode::ADDITIVE: return SDL_BLENDMODE_ADD;
    case BlendMode::ALPHA:
    case BlendMode::PREMULTIPLIED: break;
    }
    return SDL_BLENDMODE_BLEND;
}

// A premultiplied colour as the straight colour that BLEND turns into the same result.
Color4B unpremultiply(const Color4B& c)
{
    auto channel = [&](uint8_t v) {
        int straight = (v * 255 + c.a / 2) / c.a;
        return static_cast<uint8_t>(std::min(straight, 255));
    };
    return {channel(c.r), channel(c.g), channel(c.b), c.a};
}

// One straight-alpha texel over another, as SDL's software blitter blends
// them: a see-through texel leaves the frame alone, an opaque one replaces
// it, and anything between takes (s * a >> 8) + (d * (255 - a) >> 8) per
// channel, the source's alpha channel counting as 255.
inline uint32_t blendTexel(uint32_t src, uint32_t dst)
{
    const uint32_t a = src >> 24;
    if (a == 0) return dst;
    if (a == 255) return src;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t s = shift == 24 ? 255u : (src >> shift) & 0xFFu;
        const uint32_t d = (dst >> shift) & 0xFFu;
        out |= (((s * a) >> 8) + ((d * (255 - a)) >> 8)) << shift;
    }
    return out;
}

// `count` RGBA texels blended over the frame's, as blendTexel does.
void blendSpan(uint8_t* dst, const uint8_t* src, int count)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaByte = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i max = _mm_set1_epi16(255);
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 4));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<__m128i*>(dst + i * 4));
        const __m128i alpha32 = _mm_srli_epi32(s, 24);
        const __m128i none = _mm_cmpeq_epi32(alpha32, zero);
        const __m128i full = _mm_cmpeq_epi32(alpha32, _mm_set1_epi32(255));
        if (_mm_movemask_epi8(none) == 0xFFFF) continue;
        // Each texel's alpha in its four 16-bit lanes.
        __m128i alpha16 = _mm_or_si128(alpha32, _mm_slli_epi32(alpha32, 16));
        const __m128i alphaLo = _mm_unpacklo_epi32(alpha16, alpha16);
        const __m128i alphaHi = _mm_unpackhi_epi32(alpha16, alpha16);
        const __m128i sOpaque = _mm_or_si128(s, alphaByte);
        const __m128i sLo = _mm_unpacklo_epi8(sOpaque, zero);
        const __m128i sHi = _mm_unpackhi_epi8(sOpaque, zero);
        const __m128i dLo = _mm_unpacklo_epi8(d, zero);
        const __m128i dHi = _mm_unpackhi_epi8(d, zero);
        const __m128i lo = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(sLo, alphaLo), 8),
                                         _mm_srli_epi16(_mm_mullo_epi16(dLo, _mm_sub_epi16(max, alphaLo)), 8));
        const __m128i hi = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(sHi, alphaHi), 8),
                                         _mm_srli_epi16(_mm_mullo_epi16(dHi, _mm_sub_epi16(max, alphaHi)), 8));
        __m128i out = _mm_packus_epi16(lo, hi);
        out = _mm_or_si128(_mm_and_si128(full, s), _mm_andnot_si128(full, out));
        out = _mm_or_si128(_mm_and_si128(none, d), _mm_andnot_si128(none, out));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4), out);
    }
#endif
    for (; i < count; ++i) {
        uint32_t s;
        uint32_t d;
        std::memcpy(&s, src + i * 4, 4);
        std::memcpy(&d, dst + i * 4, 4);
        d = blendTexel(s, d);
        std::memcpy(dst + i * 4, &d, 4);
    }
}

// Copies waiting for the headless frame are drawn row by row; the texels of
// this many rows further down are fetched ahead.
constexpr int PREFETCH_ROWS = 2;
// Rows drawn on several threads are handed out in blocks: about this many
// blocks a thread, of at most this many rows.
constexpr int ROW_BLOCKS_A_THREAD = 8;
constexpr int ROW_BLOCK_MAX = 16;

// Asks for `bytes` bytes from `at` to be brought into the cache.
inline void prefetch(const uint8_t* at, std::size_t bytes)
{
    constexpr std::size_t LINE = 64;
    for (std::size_t i = 0; i < bytes; i += LINE) __builtin_prefetch(at + i);
}

// `count` texels from `to` set to `texel`.
inline void fillTexels(uint8_t* to, std::size_t count, uint32_t texel)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(static_cast<int>(texel));
    for (; i + 4 <= count; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i * 4), four);
#endif
    for (; i < count; ++i) std::memcpy(to + i * 4, &texel, 4);
}

// Runs shorter than this are blended with their neighbours rather than
// drawn alone.
constexpr int SHORT_RUN_TEXELS = 8;

// The runs of each row of a `width` x `height` RGBA picture (`pitch` bytes
// a row) that show anything.
void alphaRuns(const uint8_t* pixels, int pitch, int width, int height, std::vector<SdlRenderBackend::AlphaRun>& runs,
               std::vector<uint32_t>& rowRuns)
{
    enum Kind { EMPTY, OPAQUE, MIXED };
    struct Raw {
        int x0, x1;
        Kind kind;
    };
    std::vector<Raw> raw;
    runs.clear();
    rowRuns.assign(1, 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + static_cast<std::size_t>(y) * pitch;
        raw.clear();
        for (int x = 0; x < width; ++x) {
            const uint8_t a = row[x * 4 + 3];
            const Kind kind = a == 0 ? EMPTY : a == 255 ? OPAQUE : MIXED;
            if (!raw.empty() && raw.back().kind == kind) raw.back().x1 = x + 1;
            else raw.push_back({x, x + 1, kind});
        }
        // Short runs between others are blended (exact for any texel), and
        // neighbouring blended runs become one.
        std::size_t first = runs.size();
        for (std::size_t i = 0; i < raw.size(); ++i) {
            Raw r = raw[i];
            if (raw.size() > 1 && r.x1 - r.x0 < SHORT_RUN_TEXELS) r.kind = MIXED;
            if (r.kind == EMPTY) continue;
            const bool opaque = r.kind == OPAQUE;
            if (runs.size() > first && !opaque && !runs.back().opaque && runs.back().x1 == r.x0) runs.back().x1 = r.x1;
            else runs.push_back({r.x0, r.x1, opaque});
        }
        rowRuns.push_back(static_cast<uint32_t>(runs.size()));
    }
}

// The alpha bands of a `width` x `height` RGBA picture (`pitch` bytes a row).
std::vector<SdlRenderBackend::AlphaBand> alphaBands(const uint8_t* pixels, int pitch, int width, int height)
{
    enum Row { EMPTY, OPAQUE, MIXED };
    std::vector<SdlRenderBackend::AlphaBand> bands;
    auto classify = [&](int y, int& first, int& last) {
        const uint8_t* row = pixels + static_cast<std::size_t>(y) * pitch;
        bool all = true;
        first = width;
        last = -1;
        for (int x = 0; x < width; ++x) {
            const uint8_t a = row[x * 4 + 3];
            if (a != 255) all = false;
            if (a != 0) {
                if (first == width) first = x;
                last = x;
            }
        }
        if (last < 0) return EMPTY;
        return all ? OPAQUE : MIXED;
    };
    for (int y = 0; y < height;) {
        int first = 0;
        int last = 0;
        const Row kind = classify(y, first, last);
        int end = y + 1;
        for (; end < height; ++end) {
            int f = 0;
            int l = 0;
            if (classify(end, f, l) != kind) break;
            first = std::min(first, f);
            last = std::max(last, l);
        }
        if (kind == OPAQUE) bands.push_back({0, y, width, end, true});
        else if (kind == MIXED) bands.push_back({first, y, last + 1, end, false});
        y = end;
    }
    return bands;
}

} // namespace

std::unique_ptr<SdlRenderBackend> SdlRenderBackend::createWindow(const std::string& title, int width, int height,
                                                                 bool fullscreen)
{
    std::unique_ptr<SdlRenderBackend> backend(new SdlRenderBackend());
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            STAGE_LOG_ERROR("render: cannot start the video system: %s", SDL_GetError());
            return nullptr;
        }
        backend->_ownsVideo = true;
    }
    Uint32 flags = SDL_WINDOW_SHOWN | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    backend->_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        std::max(width, 1), std::max(height, 1), flags);
    if (!backend->_window) {
        STAGE_LOG_ERROR("render: cannot open a %dx%d window: %s", width, height, SDL_GetError());
        return nullptr;
    }
    backend->_renderer = SDL_CreateRenderer(backend->_window, -1, SDL_RENDERER_ACCELERATED);
    if (!backend->_renderer) {
        STAGE_LOG_WARN("render: no accelerated renderer (%s); drawing in software", SDL_GetError());
        backend->_renderer = SDL_CreateRenderer(backend->_window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!backend->_renderer || !backend->initRenderer()) {
        STAGE_LOG_ERROR("render: cannot create a renderer for the window: %s", SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(backend->_renderer, &info) == 0) {
        int limit = std::min(info.max_texture_width, info.max_texture_height);
        if (limit > 0) backend->_maxTextureSize = limit;
        STAGE_LOG_INFO("render: window %dx%d on the \"%s\" renderer", backend->_width, backend->_height, info.name);
    }
    return backend;
}

std::unique_ptr<SdlRenderBackend> SdlRenderBackend::createHeadless(int width, int height)
{
    if (width <= 0 || height <= 0) {
        STAGE_LOG_ERROR("render: cannot make a %dx%d headless frame", width, height);
        return nullptr;
    }
    std::unique_ptr<SdlRenderBackend> backend(new SdlRenderBackend());
    backend->_surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!backend->_surface) {
        STAGE_LOG_ERROR("render: cannot allocate a %dx%d frame: %s", width, height, SDL_GetError());
        return nullptr;
    }
    backend->_renderer = SDL_CreateSoftwareRenderer(backend->_surface);
    if (!backend->_renderer || !backend->initRenderer()) {
        STAGE_LOG_ERROR("render: cannot create the software renderer: %s", SDL_GetError());
        return nullptr;
    }
    backend->_maxTextureSize = HEADLESS_MAX_TEXTURE_SIZE_PIXELS;
    backend->_rowThreads = RowWorkers::defaultThreads();
    return backend;
}

bool SdlRenderBackend::initRenderer()
{
    if (SDL_GetRendererOutputSize(_renderer, &_width, &_height) != 0) return false;
    SDL_BlendMode premultiplied =
        SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                   SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    _premultipliedSupported = SDL_SetRenderDrawBlendMode(_renderer, premultiplied) == 0;
    if (_premultipliedSupported) _premultipliedMode = premultiplied;
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info;
    _software = SDL_GetRendererInfo(_renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    return true;
}

SdlRenderBackend::~SdlRenderBackend()
{
    // The drawing threads stop first; none is inside a flush now.
    _rowWorkers.reset();
    for (auto& [key, copy] : _scaled) {
        if (copy.texture) SDL_DestroyTexture(copy.texture);
    }
    _scaled.clear();
    // Textures outlive back ends: leave none pointing at this one.
    for (Texture2D* texture : _uploaded) dropUpload(texture);
    _uploaded.clear();
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_surface) SDL_FreeSurface(_surface);
    if (_window) SDL_DestroyWindow(_window);
    if (_ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlRenderBackend::setRowThreads(int threads, std::size_t minimumPixels)
{
    // Copies waiting now are drawn by the threads they were queued for.
    flushDeferred();
    threads = std::clamp(threads, 1, RowWorkers::THREADS_MAX);
    if (_rowWorkers && _rowWorkers->getThreads() != threads) _rowWorkers.reset();
    _rowThreads = threads;
    _rowThreadsFromPixels = minimumPixels;
}

void SdlRenderBackend::beginFrame(const Color4B& clear)
{
    _clipped = false;
    if (_window) SDL_GetRendererOutputSize(_renderer, &_width, &_height);
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    // The clear waits for the first draw: one that replaces every pixel of
    // the frame (an opaque background) makes it needless.
    _clearColor = clear;
    _clearPending = true;
    _inFrame = true;
}

void SdlRenderBackend::clearIfPending()
{
    // Copies waiting for the headless frame go first (with the clear under them).
    flushDeferred();
    sdlClear();
}

void SdlRenderBackend::sdlClear()
{
    if (!_clearPending) return;
    _clearPending = false;
    // A clear covers the whole frame whatever the clip.
    if (_clipped) SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, _clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    SDL_RenderClear(_renderer);
    if (_clipped) SDL_RenderSetClipRect(_renderer, &_clip);
}

SDL_Texture* SdlRenderBackend::textureFor(Texture2D* texture)
{
    RenderBackend* owner = texture->getBackendOwner();
    // A texture drawn on another living back end first gives up that upload.
    if (owner && owner != this) owner->releaseTexture(texture);

    auto* upload = static_cast<Upload*>(texture->getBackendHandle());
    if (upload && upload->generation == texture->getGeneration()) return upload->failed ? nullptr : upload->texture;
    if (!upload) {
        upload = new Upload();
        texture->setBackendHandle(upload, this);
        _uploaded.insert(texture);
    }
    upload->generation = texture->getGeneration();
    upload->failed = false;

    int width = texture->getPixelsWide();
    int height = texture->getPixelsHigh();
    if (width <= 0 || height <= 0 || texture->getPixels().size() < static_cast<std::size_t>(width) * height * 4) {
        upload->failed = true;
        return nullptr;
    }
    if (width > _maxTextureSize || height > _maxTextureSize) {
        STAGE_LOG_WARN("render: texture \"%s\" is %dx%d, over the %d-pixel limit; not drawn",
                       texture->getPath().c_str(), width, height, _maxTextureSize);
        upload->failed = true;
        return nullptr;
    }
    if (upload->texture && (upload->width != width || upload->height != height)) {
        SDL_DestroyTexture(upload->texture);
        upload->texture = nullptr;
    }
    if (!upload->texture) {
        upload->texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
        upload->width = width;
        upload->height = height;
    }
    if (!upload->texture || SDL_UpdateTexture(upload->texture, nullptr, texture->getPixels().data(), width * 4) != 0) {
        STAGE_LOG_WARN("render: cannot upload texture \"%s\": %s", texture->getPath().c_str(), SDL_GetError());
        upload->failed = true;
        return nullptr;
    }
    SDL_SetTextureScaleMode(upload->texture, texture->isAliased() ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    return upload->texture;
}

void SdlRenderBackend::releaseTexture(Texture2D* texture)
{
    if (!texture || texture->getBackendOwner() != this) return;
    // Waiting copies may read its texels or its scaled copies.
    flushDeferred();
    dropScaledCopies(texture);
    dropUpload(texture);
    _uploaded.erase(texture);
}

std::size_t SdlRenderBackend::ScaledKeyHash::operator()(const ScaledKey& key) const
{
    std::size_t h = std::hash<const void*>()(key.texture);
    for (int part : {static_cast<int>(key.generation), key.x, key.y, key.w, key.h, key.width, key.height,
                     key.nearest ? 1 : 0, key.flip}) {
        h ^= static_cast<std::size_t>(part) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    }
    return h;
}

SdlRenderBackend::ScaledCopy& SdlRenderBackend::alphaRecord(Texture2D* texture, const SDL_Rect& source)
{
    ScaledKey key{texture, texture->getGeneration(), source.x, source.y, source.w, source.h, 0, 0, false, 0};
    auto found = _scaled.find(key);
    if (found != _scaled.end()) {
        found->second.lastFrame = _frameNumber;
        return found->second;
    }
    ScaledCopy record;
    record.lastFrame = _frameNumber;
    const int width = texture->getPixelsWide();
    if (source.x >= 0 && source.y >= 0 && source.x + source.w <= width &&
        source.y + source.h <= texture->getPixelsHigh()) {
        const uint8_t* pixels = texture->getPixels().data() + (static_cast<std::size_t>(source.y) * width + source.x) * 4;
        analyse(record, pixels, width * 4, source.w, source.h);
        record.opaque = record.bands.size() == 1 && record.bands[0].opaque && record.bands[0].y0 == 0 &&
                        record.bands[0].y1 == source.h;
    }
    return _scaled.emplace(key, std::move(record)).first->second;
}

void SdlRenderBackend::analyse(ScaledCopy& copy, const uint8_t* pixels, int pitch, int width, int height)
{
    copy.bands = alphaBands(pixels, pitch, width, height);
    if (_surface) alphaRuns(pixels, pitch, width, height, copy.runs, copy.rowRuns);
    copy.analysed = true;
}

SDL_Surface* SdlRenderBackend::stretchSource(Texture2D* texture, const SDL_Rect& source, int width, int height,
                                             bool nearest) const
{
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    if (bytes > SCALED_COPY_MAX_BYTES) return nullptr;
    const int texW = texture->getPixelsWide();
    const int texH = texture->getPixelsHigh();
    if (source.x < 0 || source.y < 0 || source.x + source.w > texW || source.y + source.h > texH) return nullptr;
    // The texture's own pixels are what its upload holds; SDL scales them
    // here exactly as it does when it scales a copy through a surface of the
    // drawn size (its way at the frame's edges).
    SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(texture->getPixels().data()), texW,
                                                            texH, 32, texW * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    bool stretched = false;
    if (whole && scaled) {
        SDL_SetSurfaceBlendMode(whole, SDL_BLENDMODE_NONE);
        SDL_Rect from = source;
        stretched = (nearest ? SDL_SoftStretch(whole, &from, scaled, nullptr)
                             : SDL_SoftStretchLinear(whole, &from, scaled, nullptr)) == 0;
    }
    if (whole) SDL_FreeSurface(whole);
    if (stretched) return scaled;
    if (scaled) SDL_FreeSurface(scaled);
    return nullptr;
}

SdlRenderBackend::ScaledCopy* SdlRenderBackend::keepCopy(const ScaledKey& key, ScaledCopy entry, SDL_Texture* texture,
                                                         int width, int height)
{
    entry.texture = texture;
    entry.bytes = static_cast<std::size_t>(width) * height * 4;
    entry.lastFrame = _frameNumber;
    _scaledBytes += entry.bytes;
    return &_scaled.emplace(key, std::move(entry)).first->second;
}

SdlRenderBackend::ScaledCopy* SdlRenderBackend::scaledCopy(Texture2D* texture, const SDL_Rect& source, int width,
                                                           int height, bool nearest, bool withBands)
{
    ScaledKey key{texture, texture->getGeneration(), source.x, source.y, source.w, source.h, width, height, nearest, 0};
    auto found = _scaled.find(key);
    if (found != _scaled.end()) {
        ScaledCopy& copy = found->second;
        copy.lastFrame = _frameNumber;
        if (!copy.texture) return nullptr;
        if (withBands && !copy.analysed) {
            void* pixels = nullptr;
            int pitch = 0;
            if (SDL_LockTexture(copy.texture, nullptr, &pixels, &pitch) != 0) return nullptr;
            analyse(copy, static_cast<const uint8_t*>(pixels), pitch, width, height);
            SDL_UnlockTexture(copy.texture);
        }
        return &copy;
    }
    SDL_Surface* scaled = stretchSource(texture, source, width, height, nearest);
    if (!scaled) return nullptr;
    ScaledCopy entry;
    // Only a copy drawn blended is looked at for its alpha; one drawn with a
    // colour, or opaque, never needs it.
    if (withBands) analyse(entry, static_cast<const uint8_t*>(scaled->pixels), scaled->pitch, width, height);
    // Streaming, so that the blender below can read the copy's texels.
    SDL_Texture* copy =
        SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (copy && SDL_UpdateTexture(copy, nullptr, scaled->pixels, scaled->pitch) != 0) {
        SDL_DestroyTexture(copy);
        copy = nullptr;
    }
    SDL_FreeSurface(scaled);
    return copy ? keepCopy(key, std::move(entry), copy, width, height) : nullptr;
}

SdlRenderBackend::ScaledCopy* SdlRenderBackend::mirroredCopy(Texture2D* texture, const SDL_Rect& source, int width,
                                                             int height, bool nearest, SDL_RendererFlip flip)
{
    ScaledKey key{texture,  texture->getGeneration(), source.x, source.y, source.w, source.h, width,
                  height,   nearest,                  static_cast<int>(flip)};
    auto found = _scaled.find(key);
    if (found != _scaled.end()) {
        found->second.lastFrame = _frameNumber;
        return found->second.texture ? &found->second : nullptr;
    }
    // SDL scales the source rectangle into a surface of the drawn size,
    // mirrors that texel for texel and blends the result; its surface holds
    // ARGB8888 texels, and blending those over the frame is not quite
    // blending RGBA ones, so the copy keeps that form too.
    SDL_Surface* scaled = stretchSource(texture, source, width, height, nearest);
    if (!scaled) return nullptr;
    SDL_Surface* mirrored = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Texture* copy = nullptr;
    if (mirrored && SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, scaled->pixels, scaled->pitch,
                                      SDL_PIXELFORMAT_ARGB8888, mirrored->pixels, mirrored->pitch) == 0) {
        auto* texels = static_cast<uint32_t*>(mirrored->pixels);
        const int stride = mirrored->pitch / 4;
        if (flip & SDL_FLIP_HORIZONTAL) {
            for (int y = 0; y < height; ++y) std::reverse(texels + y * stride, texels + y * stride + width);
        }
        if (flip & SDL_FLIP_VERTICAL) {
            for (int y = 0; y < height / 2; ++y)
                std::swap_ranges(texels + y * stride, texels + y * stride + width, texels + (height - 1 - y) * stride);
        }
        copy = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
        if (copy && SDL_UpdateTexture(copy, nullptr, mirrored->pixels, mirrored->pitch) != 0) {
            SDL_DestroyTexture(copy);
            copy = nullptr;
        }
    }
    if (mirrored) SDL_FreeSurface(mirrored);
    SDL_FreeSurface(scaled);
    return copy ? keepCopy(key, ScaledCopy{}, copy, width, height) : nullptr;
}

const uint8_t* SdlRenderBackend::frameTexels(SDL_Texture* texture, int& pitch)
{
    if (!_surface || _surface->format->format != SDL_PIXELFORMAT_RGBA32 || SDL_MUSTLOCK(_surface)) return nullptr;
    const auto* upload = _drawing ? static_cast<const Upload*>(_drawing->getBackendHandle()) : nullptr;
    if (upload && upload->texture == texture) {
        pitch = _drawing->getPixelsWide() * 4;
        return _drawing->getPixels().data();
    }
    // A scaled copy: the software renderer keeps a streaming texture's
    // pixels in one place for its whole life, and unlocking it writes
    // nothing back, so the pointer stays good until the copy is dropped.
    void* pixels = nullptr;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return nullptr;
    SDL_UnlockTexture(texture);
    return static_cast<const uint8_t*>(pixels);
}

SDL_Rect SdlRenderBackend::drawableFrame() const
{
    SDL_Rect frame{0, 0, _surface ? _surface->w : _width, _surface ? _surface->h : _height};
    if (_clipped && !SDL_IntersectRect(&frame, &_clip, &frame)) frame = SDL_Rect{0, 0, 0, 0};
    return frame;
}

void SdlRenderBackend::deferCopy(const uint8_t* texels, int pitch, const SDL_Rect& source, int left, int top,
                                 const ScaledCopy* alpha)
{
    const SDL_Rect to{left, top, source.w, source.h};
    const SDL_Rect frame = drawableFrame();
    SDL_Rect cut;
    if (!SDL_IntersectRect(&to, &frame, &cut)) return;
    const uint8_t* origin = texels + static_cast<std::size_t>(source.y) * pitch + static_cast<std::size_t>(source.x) * 4;
    _deferred.push_back({origin, pitch, left, top, cut, alpha});
}

bool SdlRenderBackend::drawBands(SDL_Texture* texture, const SDL_Rect& source, const SDL_FRect& footprint,
                                 const ScaledCopy& alpha, bool& ok)
{
    const std::vector<AlphaBand>& bands = alpha.bands;
    // A rectangle that could not be looked at (outside its texture) is SDL's.
    if (!alpha.analysed || bands.empty()) return false;
    const bool runsHere = _surface && alpha.rowRuns.size() == static_cast<std::size_t>(source.h) + 1;
    // One band that is all of the copy gains nothing from SDL.
    if (!runsHere && bands.size() == 1 && !bands[0].opaque && bands[0].x0 == 0 && bands[0].y0 == 0 &&
        bands[0].x1 == source.w && bands[0].y1 == source.h)
        return false;
    // SDL places a copy at its corner cut to whole pixels; the bands keep
    // that place.
    const int left = static_cast<int>(footprint.x);
    const int top = static_cast<int>(footprint.y);
    ok = true;
    // A headless frame is blended here, into its own surface, a few times
    // faster than SDL's blitter and to the same pixels, row by row (opaque
    // runs copied, see-through ones blended, empty ones skipped) together
    // with the copies next to it; the texels come from the texture's own
    // pixels, or from the scaled copy.
    int pitch = 0;
    if (runsHere) {
        if (const uint8_t* texels = frameTexels(texture, pitch)) {
            deferCopy(texels, pitch, source, left, top, &alpha);
            return true;
        }
    }
    clearIfPending();
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    for (const AlphaBand& band : bands) {
        const SDL_Rect from{source.x + band.x0, source.y + band.y0, band.x1 - band.x0, band.y1 - band.y0};
        const SDL_FRect to{static_cast<float>(left + band.x0), static_cast<float>(top + band.y0),
                           static_cast<float>(from.w), static_cast<float>(from.h)};
        SDL_SetTextureBlendMode(texture, band.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        ok = SDL_RenderCopyF(_renderer, texture, &from, &to) == 0 && ok;
    }
    return true;
}

void SdlRenderBackend::flushDeferred()
{
    if (_deferred.empty()) return;
    // Whatever SDL still holds was drawn before these copies.
    SDL_RenderFlush(_renderer);
    const int frameWidth = _surface->w;
    const int frameHeight = _surface->h;
    // A pending clear is the bottom layer, under every row, when a copy
    // covers the whole frame with opaque texels (it then costs nothing) or
    // when the rows are shared among threads (each clears its own); otherwise
    // SDL clears first, in one pass past the cache.
    bool coversFrame = false;
    for (const DeferredCopy& copy : _deferred) {
        coversFrame = coversFrame || (!copy.alpha && copy.cut.x == 0 && copy.cut.y == 0 &&
                                      copy.cut.w == frameWidth && copy.cut.h == frameHeight);
    }
    // Rows are shared among threads when the copies (or the clear under
    // them) reach enough pixels to pay for handing them out.
    auto worthSharing = [&](std::size_t reach) {
        return _rowThreads > 1 && frameHeight > 1 && reach >= _rowThreadsFromPixels;
    };
    const std::size_t framePixels = static_cast<std::size_t>(frameWidth) * frameHeight;
    if (!coversFrame && !worthSharing(framePixels) && _clearPending) {
        sdlClear();
        SDL_RenderFlush(_renderer);
    }
    const bool clear = _clearPending;
    _clearPending = false;
    uint32_t clearTexel = 0;
    {
        const uint8_t bytes[4] = {_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a};
        std::memcpy(&clearTexel, bytes, 4);
    }
    // The copies that reach each row, in drawing order (a counting sort by
    // row), and how many frame pixels they reach together.
    std::vector<uint32_t>& rowStart = _deferredRowStart;
    std::vector<uint32_t>& byRow = _deferredByRow;
    rowStart.assign(static_cast<std::size_t>(frameHeight) + 2, 0);
    std::size_t pixels = clear ? framePixels : 0;
    for (const DeferredCopy& copy : _deferred) {
        for (int y = copy.cut.y; y < copy.cut.y + copy.cut.h; ++y) ++rowStart[y + 2];
        if (!clear) pixels += static_cast<std::size_t>(copy.cut.w) * copy.cut.h;
    }
    for (int y = 0; y < frameHeight; ++y) rowStart[y + 2] += rowStart[y + 1];
    byRow.resize(rowStart[frameHeight + 1]);
    for (uint32_t i = 0; i < _deferred.size(); ++i) {
        const DeferredCopy& copy = _deferred[i];
        for (int y = copy.cut.y; y < copy.cut.y + copy.cut.h; ++y) byRow[rowStart[y + 1]++] = i;
    }
    // Now rowStart[y] .. rowStart[y + 1] are row y's copies. Each row is
    // drawn from the copies' texels into that row alone, so rows can be
    // drawn on several threads at once and give the same frame.
    const bool shared = worthSharing(pixels);
    if (shared && !_rowWorkers) _rowWorkers = std::make_unique<RowWorkers>(_rowThreads);
    const int threads = shared ? _rowWorkers->getThreads() : 1;
    if (_rowScratch.size() < static_cast<std::size_t>(threads)) _rowScratch.resize(static_cast<std::size_t>(threads));
    if (!shared) {
        drawDeferredRows(0, frameHeight, _rowScratch[0], clear, clearTexel);
    } else {
        // Blocks small enough that the threads end together, large enough
        // that the rows of one block share their texels' cache lines.
        const int block = std::clamp(frameHeight / (threads * ROW_BLOCKS_A_THREAD), 1, ROW_BLOCK_MAX);
        _rowWorkers->run(frameHeight, block, [this, clear, clearTexel](int first, int end, int slot) {
            drawDeferredRows(first, end, _rowScratch[static_cast<std::size_t>(slot)], clear, clearTexel);
        });
    }
    _deferred.clear();
}

void SdlRenderBackend::drawDeferredRows(int first, int end, RowScratch& scratch, bool clear, uint32_t clearTexel) const
{
    const int frameWidth = _surface->w;
    const std::vector<uint32_t>& rowStart = _deferredRowStart;
    const std::vector<uint32_t>& byRow = _deferredByRow;
    std::vector<Span>& covered = scratch.covered;
    std::vector<Piece>& pieces = scratch.pieces;
    constexpr uint32_t CLEAR = UINT32_MAX;
    for (int y = first; y < end; ++y) {
        const uint32_t firstCopy = rowStart[y];
        const uint32_t lastCopy = rowStart[y + 1];
        if (firstCopy == lastCopy && !clear) continue;
        covered.clear();
        pieces.clear();
        // Front to back: what each copy shows of this row is what no later
        // opaque texel covers. Covered spans stay sorted and apart.
        auto show = [&](uint32_t copy, int x0, int x1, bool opaque) {
            std::size_t i = 0;
            while (i < covered.size() && covered[i].x1 < x0) ++i;
            int x = x0;
            std::size_t j = i;
            for (; j < covered.size() && covered[j].x0 <= x1; ++j) {
                if (covered[j].x0 > x) pieces.push_back({copy, x, covered[j].x0, opaque});
                x = std::max(x, covered[j].x1);
            }
            if (x < x1) pieces.push_back({copy, x, x1, opaque});
            if (!opaque) return;
            // The spans i .. j - 1 touch [x0, x1): they become one.
            if (i == j) {
                covered.insert(covered.begin() + static_cast<std::ptrdiff_t>(i), Span{x0, x1});
                return;
            }
            covered[i].x0 = std::min(covered[i].x0, x0);
            covered[i].x1 = std::max(covered[j - 1].x1, x1);
            covered.erase(covered.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                          covered.begin() + static_cast<std::ptrdiff_t>(j));
        };
        for (uint32_t k = lastCopy; k-- > firstCopy;) {
            const uint32_t index = byRow[k];
            const DeferredCopy& copy = _deferred[index];
            const int x0 = copy.cut.x;
            const int x1 = copy.cut.x + copy.cut.w;
            if (!copy.alpha) {
                show(index, x0, x1, true);
            } else {
                const int row = y - copy.top;
                for (uint32_t r = copy.alpha->rowRuns[row]; r < copy.alpha->rowRuns[row + 1]; ++r) {
                    const AlphaRun& run = copy.alpha->runs[r];
                    const int a = std::max(run.x0 + copy.left, x0);
                    const int b = std::min(run.x1 + copy.left, x1);
                    if (a < b) show(index, a, b, run.opaque);
                }
            }
            if (covered.size() == 1 && covered[0].x0 <= 0 && covered[0].x1 >= frameWidth) break;
        }
        if (clear) show(CLEAR, 0, frameWidth, true);
        // Back to front: the shown pieces drawn as each copy would draw them.
        uint8_t* out = static_cast<uint8_t*>(_surface->pixels) + static_cast<std::size_t>(y) * _surface->pitch;
        for (std::size_t p = pieces.size(); p-- > 0;) {
            const Piece& piece = pieces[p];
            uint8_t* to = out + static_cast<std::size_t>(piece.x0) * 4;
            const std::size_t count = static_cast<std::size_t>(piece.x1 - piece.x0);
            if (piece.copy == CLEAR) {
                fillTexels(to, count, clearTexel);
                continue;
            }
            const DeferredCopy& copy = _deferred[piece.copy];
            const uint8_t* from = copy.texels + static_cast<std::size_t>(y - copy.top) * copy.pitch +
                                  static_cast<std::size_t>(piece.x0 - copy.left) * 4;
            // The rows below show much the same pieces: their texels are
            // fetched now, while this row is drawn.
            if (y + PREFETCH_ROWS < copy.cut.y + copy.cut.h) {
                prefetch(from + static_cast<std::size_t>(PREFETCH_ROWS) * copy.pitch, count * 4);
                prefetch(to + static_cast<std::size_t>(PREFETCH_ROWS) * _surface->pitch, count * 4);
            }
            if (piece.opaque) std::memcpy(to, from, count * 4);
            else blendSpan(to, from, static_cast<int>(count));
        }
    }
}

void SdlRenderBackend::dropScaledCopies(const Texture2D* texture)
{
    for (auto it = _scaled.begin(); it != _scaled.end();) {
        if (it->first.texture != texture) {
            ++it;
            continue;
        }
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        _scaledBytes -= it->second.bytes;
        it = _scaled.erase(it);
    }
}

void SdlRenderBackend::trimScaledCopies()
{
    ++_frameNumber;
    const bool over = _scaledBytes > SCALED_COPIES_MAX_BYTES;
    if (!over && _frameNumber % SCALED_COPY_TRIM_EVERY_FRAMES != 0) return;
    auto drop = [this](uint64_t olderThan) {
        for (auto it = _scaled.begin(); it != _scaled.end();) {
            if (it->second.lastFrame >= olderThan) {
                ++it;
                continue;
            }
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            _scaledBytes -= it->second.bytes;
            it = _scaled.erase(it);
        }
    };
    if (_frameNumber > SCALED_COPY_IDLE_FRAMES) drop(_frameNumber - SCALED_COPY_IDLE_FRAMES);
    // Still over: the copies drawn longest ago go first, down to those of the
    // last frame.
    for (uint64_t age = SCALED_COPY_IDLE_FRAMES / 2; _scaledBytes > SCALED_COPIES_MAX_BYTES && age > 0; age /= 2) {
        drop(_frameNumber > age ? _frameNumber - age : 0);
    }
}

bool SdlRenderBackend::submitGeometry(SDL_Texture* texture, const PixelVertex* vertices, std::size_t vertexCount,
                                      const uint16_t* indices, std::size_t indexCount, SDL_BlendMode blend)
{
    clearIfPending();
    if (texture) {
        SDL_SetTextureBlendMode(texture, blend);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    } else {
        SDL_SetRenderDrawBlendMode(_renderer, blend);
    }
    int result = SDL_RenderGeometryRaw(_renderer, texture, &vertices->x, sizeof(PixelVertex),
                                       reinterpret_cast<const SDL_Color*>(&vertices->color), sizeof(PixelVertex),
                                       texture ? &vertices->u : nullptr, sizeof(PixelVertex),
                                       static_cast<int>(vertexCount), indices, indices ? static_cast<int>(indexCount) : 0,
                                       indices ? 2 : 0);
    if (result != 0) {
        STAGE_LOG_WARN("render: drawing %zu vertices failed: %s", vertexCount, SDL_GetError());
        return false;
    }
    return true;
}

namespace {

// Corners of a rectangle: bit 0 right, bit 1 bottom.
enum Corner : int { TOP_LEFT = 0, TOP_RIGHT = 1, BOTTOM_LEFT = 2, BOTTOM_RIGHT = 3 };

// Which source corners show at the screen rectangle's top-left and top-right
// corners, and how SDL_RenderCopyEx says it (flip first, then turn clockwise
// about the centre).
struct Orientation {
    int topLeft;
    int topRight;
    double angle;
    SDL_RendererFlip flip;
};

const Orientation ORIENTATIONS[8] = {
    {TOP_LEFT, TOP_RIGHT, 0, SDL_FLIP_NONE},
    {TOP_RIGHT, TOP_LEFT, 0, SDL_FLIP_HORIZONTAL},
    {BOTTOM_LEFT, BOTTOM_RIGHT, 0, SDL_FLIP_VERTICAL},
    {BOTTOM_RIGHT, BOTTOM_LEFT, 180, SDL_FLIP_NONE},
    {BOTTOM_LEFT, TOP_LEFT, 90, SDL_FLIP_NONE},
    {BOTTOM_RIGHT, TOP_RIGHT, 90, SDL_FLIP_HORIZONTAL},
    {TOP_LEFT, BOTTOM_LEFT, 90, SDL_FLIP_VERTICAL},
    {TOP_RIGHT, BOTTOM_RIGHT, 270, SDL_FLIP_NONE},
};

// Texel coordinates this close to a whole texel count as on it.
constexpr float TEXEL_SLACK = 0.01f;

bool sameVertex(const PixelVertex& a, const PixelVertex& b)
{
    return a.u == b.u && a.v == b.v && a.color == b.color;
}

// Whether six corners (two triangles) lie on the corners of one
// axis-aligned box; the box is returned.
bool boxCorners(const PixelVertex* const p[6], float& x0, float& y0, float& x1, float& y1)
{
    x0 = x1 = p[0]->x;
    y0 = y1 = p[0]->y;
    for (int i = 0; i < 6; ++i) {
        x0 = std::min(x0, p[i]->x);
        x1 = std::max(x1, p[i]->x);
        y0 = std::min(y0, p[i]->y);
        y1 = std::max(y1, p[i]->y);
    }
    for (int i = 0; i < 6; ++i) {
        if ((p[i]->x != x0 && p[i]->x != x1) || (p[i]->y != y0 && p[i]->y != y1)) return false;
    }
    return x0 < x1 && y0 < y1;
}

} // namespace

bool SdlRenderBackend::drawRectangle(SDL_Texture* texture, const PixelVertex* const p[6], SDL_BlendMode blend)
{
    float x0, y0, x1, y1;
    if (!boxCorners(p, x0, y0, x1, y1)) return false;
    const PixelVertex* corners[4] = {nullptr, nullptr, nullptr, nullptr};
    int cornerOf[6];
    for (int i = 0; i < 6; ++i) {
        int corner = (p[i]->x == x1 ? 1 : 0) | (p[i]->y == y1 ? 2 : 0);
        if (corners[corner] && !sameVertex(*corners[corner], *p[i])) return false;
        corners[corner] = p[i];
        cornerOf[i] = corner;
    }
    for (const PixelVertex* c : corners) {
        if (!c || c->color != corners[0]->color) return false;
    }
    // Each triangle spans three corners, and the two share a diagonal.
    for (int t = 0; t < 2; ++t) {
        int a = cornerOf[t * 3];
        int b = cornerOf[t * 3 + 1];
        int c = cornerOf[t * 3 + 2];
        if (a == b || b == c || a == c) return false;
    }
    const int allCorners = TOP_LEFT + TOP_RIGHT + BOTTOM_LEFT + BOTTOM_RIGHT;
    int missingFirst = allCorners - cornerOf[0] - cornerOf[1] - cornerOf[2];
    int missingSecond = allCorners - cornerOf[3] - cornerOf[4] - cornerOf[5];
    if ((missingFirst ^ missingSecond) != 3) return false;

    const Color4B color = corners[0]->color;
    SDL_FRect footprint{x0, y0, x1 - x0, y1 - y0};
    if (!texture) {
        clearIfPending();
        SDL_SetRenderDrawBlendMode(_renderer, blend);
        SDL_SetRenderDrawColor(_renderer, color.r, color.g, color.b, color.a);
        return SDL_RenderFillRectF(_renderer, &footprint) == 0;
    }

    int texW = 0;
    int texH = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &texW, &texH);
    float u0 = corners[0]->u * texW, u1 = u0, v0 = corners[0]->v * texH, v1 = v0;
    for (const PixelVertex* c : corners) {
        u0 = std::min(u0, c->u * texW);
        u1 = std::max(u1, c->u * texW);
        v0 = std::min(v0, c->v * texH);
        v1 = std::max(v1, c->v * texH);
    }
    int sourceCorner[4];
    for (int i = 0; i < 4; ++i) {
        float u = corners[i]->u * texW;
        float v = corners[i]->v * texH;
        bool right = std::fabs(u - u1) <= TEXEL_SLACK;
        bool bottom = std::fabs(v - v1) <= TEXEL_SLACK;
        if (!right && std::fabs(u - u0) > TEXEL_SLACK) return false;
        if (!bottom && std::fabs(v - v0) > TEXEL_SLACK) return false;
        sourceCorner[i] = (right ? 1 : 0) | (bottom ? 2 : 0);
    }
    // A turn or mirror keeps opposite corners opposite and neighbours neighbours.
    if ((sourceCorner[TOP_LEFT] ^ sourceCorner[BOTTOM_RIGHT]) != 3) return false;
    if ((sourceCorner[TOP_RIGHT] ^ sourceCorner[BOTTOM_LEFT]) != 3) return false;
    int adjacent = sourceCorner[TOP_LEFT] ^ sourceCorner[TOP_RIGHT];
    if (adjacent != 1 && adjacent != 2) return false;
    SDL_Rect source{static_cast<int>(std::lround(u0)), static_cast<int>(std::lround(v0)), 0, 0};
    source.w = static_cast<int>(std::lround(u1)) - source.x;
    source.h = static_cast<int>(std::lround(v1)) - source.y;
    // Copies take whole texels; anything finer goes through the triangle path.
    if (source.w <= 0 || source.h <= 0 || std::fabs(source.x - u0) > TEXEL_SLACK ||
        std::fabs(source.y - v0) > TEXEL_SLACK || std::fabs(source.x + source.w - u1) > TEXEL_SLACK ||
        std::fabs(source.y + source.h - v1) > TEXEL_SLACK) {
        return false;
    }
    const Orientation* orientation = nullptr;
    for (const Orientation& o : ORIENTATIONS) {
        if (o.topLeft == sourceCorner[TOP_LEFT] && o.topRight == sourceCorner[TOP_RIGHT]) orientation = &o;
    }
    if (!orientation) return false;

    const ScaledCopy* bands = nullptr;
    if (_software && _drawing) {
        const bool plain = color.r == 255 && color.g == 255 && color.b == 255 && color.a == 255;
        // An opaque rectangle blended over anything is the rectangle itself.
        const bool straight = blend == SDL_BLENDMODE_BLEND && plain;
        if (straight) {
            ScaledCopy& record = alphaRecord(_drawing, source);
            if (record.opaque) blend = SDL_BLENDMODE_NONE;
            else bands = &record;
        }
        if (orientation->angle == 0 && orientation->flip != SDL_FLIP_NONE && plain &&
            (blend == SDL_BLENDMODE_BLEND || blend == SDL_BLENDMODE_NONE)) {
            // A scaled, mirrored copy: SDL would scale it afresh on every
            // draw; the mirrored copy it makes is kept instead and drawn
            // unscaled (cut by a clip inside the frame, it is left to SDL).
            const int width = static_cast<int>(footprint.w);
            const int height = static_cast<int>(footprint.h);
            float scaleX = 1.f;
            float scaleY = 1.f;
            SDL_RenderGetScale(_renderer, &scaleX, &scaleY);
            const int left = static_cast<int>(footprint.x);
            const int top = static_cast<int>(footprint.y);
            const bool cut = _clipped && (left < _clip.x || top < _clip.y || left + width > _clip.x + _clip.w ||
                                          top + height > _clip.y + _clip.h);
            if ((width != source.w || height != source.h) && width > 0 && height > 0 && scaleX == 1.f &&
                scaleY == 1.f && !cut) {
                SDL_ScaleMode mode = SDL_ScaleModeLinear;
                SDL_GetTextureScaleMode(texture, &mode);
                ScaledCopy* copy =
                    mirroredCopy(_drawing, source, width, height, mode == SDL_ScaleModeNearest, orientation->flip);
                if (copy) {
                    texture = copy->texture;
                    source = SDL_Rect{0, 0, width, height};
                    orientation = &ORIENTATIONS[0];
                }
            }
            bands = nullptr;
        } else if (orientation->angle == 0 && orientation->flip == SDL_FLIP_NONE) {
            // SDL draws the copy at its size cut to whole pixels.
            const int width = static_cast<int>(footprint.w);
            const int height = static_cast<int>(footprint.h);
            float scaleX = 1.f;
            float scaleY = 1.f;
            SDL_RenderGetScale(_renderer, &scaleX, &scaleY);
            const int left = static_cast<int>(footprint.x);
            const int top = static_cast<int>(footprint.y);
            const bool onFrame = left >= 0 && top >= 0 && left + width <= _width && top + height <= _height;
            // A scaled copy cut by a clip inside the frame is left to SDL,
            // which cuts the source in proportion.
            const bool cut = onFrame && _clipped &&
                             (left < _clip.x || top < _clip.y || left + width > _clip.x + _clip.w ||
                              top + height > _clip.y + _clip.h);
            if ((width != source.w || height != source.h) && width > 0 && height > 0 && scaleX == 1.f &&
                scaleY == 1.f && !cut) {
                SDL_ScaleMode mode = SDL_ScaleModeLinear;
                SDL_GetTextureScaleMode(texture, &mode);
                ScaledCopy* copy =
                    scaledCopy(_drawing, source, width, height, mode == SDL_ScaleModeNearest, bands != nullptr);
                if (copy) {
                    texture = copy->texture;
                    source = SDL_Rect{0, 0, width, height};
                    if (bands) bands = copy;
                } else {
                    bands = nullptr;
                }
            }
            const bool unscaled = width == source.w && height == source.h && scaleX == 1.f && scaleY == 1.f;
            if (!unscaled) bands = nullptr;
            // An unblended copy into the headless frame replaces what it
            // covers; it waits with the others.
            int pitch = 0;
            const uint8_t* texels = nullptr;
            if (blend == SDL_BLENDMODE_NONE && plain && unscaled && _surface &&
                (texels = frameTexels(texture, pitch)) != nullptr) {
                deferCopy(texels, pitch, source, static_cast<int>(footprint.x), static_cast<int>(footprint.y),
                          nullptr);
                return true;
            }
        } else {
            bands = nullptr;
        }
    }
    if (bands) {
        bool drawn = false;
        if (drawBands(texture, source, footprint, *bands, drawn)) return drawn;
    }
    flushDeferred();
    if (_clearPending) {
        // An unblended copy over the whole frame writes every pixel the
        // clear would (SDL cuts the target to whole pixels).
        const bool covers = blend == SDL_BLENDMODE_NONE && !_clipped && orientation->angle == 0 &&
                            footprint.x <= 0.f && footprint.y <= 0.f && footprint.x == std::floor(footprint.x) &&
                            footprint.y == std::floor(footprint.y) &&
                            static_cast<int>(footprint.x) + static_cast<int>(footprint.w) >= _width &&
                            static_cast<int>(footprint.y) + static_cast<int>(footprint.h) >= _height;
        float scaleX = 1.f;
        float scaleY = 1.f;
        SDL_RenderGetScale(_renderer, &scaleX, &scaleY);
        if (covers && scaleX == 1.f && scaleY == 1.f) _clearPending = false;
        else clearIfPending();
    }
    if (_software && _drawing && blend == SDL_BLENDMODE_BLEND && orientation->angle == 0 &&
        orientation->flip == SDL_FLIP_NONE && drawTinted(texture, source, footprint, color)) {
        return true;
    }
    SDL_SetTextureBlendMode(texture, blend);
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
    if (orientation->angle == 0 && orientation->flip == SDL_FLIP_NONE) {
        return SDL_RenderCopyF(_renderer, texture, &source, &footprint) == 0;
    }
    SDL_FRect target = footprint;
    if (orientation->angle == 90 || orientation->angle == 270) {
        // SDL turns the target about its centre: give it the unturned shape.
        float cx = footprint.x + footprint.w * 0.5f;
        float cy = footprint.y + footprint.h * 0.5f;
        target = SDL_FRect{cx - footprint.h * 0.5f, cy - footprint.w * 0.5f, footprint.h, footprint.w};
    }
    return SDL_RenderCopyExF(_renderer, texture, &source, &target, orientation->angle, nullptr, orientation->flip) == 0;
}

bool SdlRenderBackend::drawTinted(SDL_Texture* texture, const SDL_Rect& source, const SDL_FRect& footprint,
                                  const Color4B& color)
{
    // Only an unscaled copy of RGBA texels into the headless frame, as SDL
    // would blit it; an untinted one SDL blends another way.
    if (color.r == 255 && color.g == 255 && color.b == 255 && color.a == 255) return false;
    Uint32 format = 0;
    if (SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr) != 0 || format != SDL_PIXELFORMAT_RGBA32)
        return false;
    const int width = static_cast<int>(footprint.w);
    const int height = static_cast<int>(footprint.h);
    if (!_surface || width != source.w || height != source.h) return false;
    float scaleX = 1.f;
    float scaleY = 1.f;
    SDL_RenderGetScale(_renderer, &scaleX, &scaleY);
    if (scaleX != 1.f || scaleY != 1.f) return false;
    int pitch = 0;
    const uint8_t* texels = frameTexels(texture, pitch);
    if (!texels) return false;
    const int left = static_cast<int>(footprint.x);
    const int top = static_cast<int>(footprint.y);
    SDL_Rect target{left, top, width, height};
    const SDL_Rect frame = drawableFrame();
    if (!SDL_IntersectRect(&target, &frame, &target)) return true;
    const bool tintColour = color.r != 255 || color.g != 255 || color.b != 255;
    const bool tintAlpha = color.a != 255;
    // SDL's blitter for a tinted, blended copy of these texels: the tint
    // first, then the texel's colour weighted by its alpha, then over the
    // pixel below, each step divided by 255 and cut to a whole value.
    const uint32_t mr = color.r, mg = color.g, mb = color.b, ma = color.a;
    auto* pixels = static_cast<uint8_t*>(_surface->pixels);
    for (int y = target.y; y < target.y + target.h; ++y) {
        const uint8_t* from = texels + static_cast<std::size_t>(source.y + y - top) * pitch +
                              static_cast<std::size_t>(source.x + target.x - left) * 4;
        uint8_t* to = pixels + static_cast<std::size_t>(y) * _surface->pitch + static_cast<std::size_t>(target.x) * 4;
        for (int x = 0; x < target.w; ++x, from += 4, to += 4) {
            uint32_t sr = from[0], sg = from[1], sb = from[2], sa = from[3];
            if (tintColour) {
                sr = sr * mr / 255;
                sg = sg * mg / 255;
                sb = sb * mb / 255;
            }
            if (tintAlpha) sa = sa * ma / 255;
            if (sa == 0) continue;
            if (sa < 255) {
                sr = sr * sa / 255;
                sg = sg * sa / 255;
                sb = sb * sa / 255;
            }
            const uint32_t rest = 255 - sa;
            to[0] = static_cast<uint8_t>(sr + rest * to[0] / 255);
            to[1] = static_cast<uint8_t>(sg + rest * to[1] / 255);
            to[2] = static_cast<uint8_t>(sb + rest * to[2] / 255);
            to[3] = static_cast<uint8_t>(sa + rest * to[3] / 255);
        }
    }
    return true;
}

bool SdlRenderBackend::submitSoftware(SDL_Texture* texture, const PixelVertex* vertices, std::size_t vertexCount,
                                      const uint16_t* indices, std::size_t indexCount, SDL_BlendMode blend)
{
    // SDL's software renderer merges triangle pairs into rectangles itself,
    // but for some corner orders (mirrored and turned quads) it loses the
    // blend mode or the texture coordinates. So rectangles are drawn here,
    // and only other triangles reach SDL, in lists where no two neighbours
    // make a rectangle.
    std::size_t triangleCount = (indices ? indexCount : vertexCount) / 3;
    auto at = [&](std::size_t corner) -> const PixelVertex* {
        std::size_t i = indices ? indices[corner] : corner;
        return &vertices[std::min(i, vertexCount - 1)];
    };
    bool ok = true;
    _pending.clear();
    auto flush = [&]() {
        if (!_pending.empty()) ok = submitGeometry(texture, _pending.data(), _pending.size(), nullptr, 0, blend) && ok;
        _pending.clear();
    };
    auto pend = [&](std::size_t t) {
        for (std::size_t k = 0; k < 3; ++k) _pending.push_back(*at(t * 3 + k));
    };
    for (std::size_t t = 0; t < triangleCount;) {
        if (t + 1 < triangleCount) {
            const PixelVertex* pair[6] = {at(t * 3),     at(t * 3 + 1), at(t * 3 + 2),
                                          at(t * 3 + 3), at(t * 3 + 4), at(t * 3 + 5)};
            float x0, y0, x1, y1;
            if (boxCorners(pair, x0, y0, x1, y1)) {
                flush();
                if (!drawRectangle(texture, pair, blend)) {
                    // Apart, the halves cannot be merged by SDL.
                    pend(t);
                    flush();
                    pend(t + 1);
                    flush();
                }
                t += 2;
                continue;
            }
        }
        pend(t);
        ++t;
    }
    flush();
    return ok;
}

bool SdlRenderBackend::submit(SDL_Texture* texture, const PixelVertex* vertices, std::size_t vertexCount,
                              const uint16_t* indices, std::size_t indexCount, SDL_BlendMode blend)
{
    if (_software) return submitSoftware(texture, vertices, vertexCount, indices, indexCount, blend);
    return submitGeometry(texture, vertices, vertexCount, indices, indexCount, blend);
}

void SdlRenderBackend::drawTriangles(Texture2D* texture, const PixelVertex* vertices, std::size_t vertexCount,
                                     const uint16_t* indices, std::size_t indexCount, BlendMode blend)
{
    if (!vertices || vertexCount == 0 || (indices && indexCount == 0)) return;
    SDL_Texture* sdlTexture = nullptr;
    if (texture) {
        sdlTexture = textureFor(texture);
        if (!sdlTexture) return;
    }
    _drawing = texture;
    if (blend != BlendMode::PREMULTIPLIED || _premultipliedSupported) {
        SDL_BlendMode mode = blend == BlendMode::PREMULTIPLIED ? _premultipliedMode : sdlBlend(blend);
        submit(sdlTexture, vertices, vertexCount, indices, indexCount, mode);
        return;
    }

    // Without custom blending, premultiplied colours become straight colours
    // under BLEND; a colour with alpha 0 adds its light (src + dst is exactly
    // what premultiplied blending gives then), so a surface drawn at alpha 0
    // stays visible. Triangles are drawn in runs of the same kind to keep
    // their order.
    std::size_t triangleCount = (indices ? indexCount : vertexCount) / 3;
    auto vertexAt = [&](std::size_t corner) -> const PixelVertex& {
        std::size_t i = indices ? indices[corner] : corner;
        return vertices[std::min(i, vertexCount - 1)];
    };
    std::vector<PixelVertex>& run = _scratchVertices;
    run.clear();
    bool runAdds = false;
    auto flush = [&]() {
        if (!run.empty()) submit(sdlTexture, run.data(), run.size(), nullptr, 0, runAdds ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        run.clear();
    };
    for (std::size_t t = 0; t < triangleCount; ++t) {
        const PixelVertex& a = vertexAt(t * 3);
        const PixelVertex& b = vertexAt(t * 3 + 1);
        const PixelVertex& c = vertexAt(t * 3 + 2);
        bool adds = a.color.a == 0 && b.color.a == 0 && c.color.a == 0;
        if (adds != runAdds) {
            flush();
            runAdds = adds;
        }
        for (const PixelVertex* corner : {&a, &b, &c}) {
            PixelVertex converted = *corner;
            if (adds) {
                converted.color.a = 255;
            } else if (converted.color.a > 0) {
                converted.color = unpremultiply(converted.color);
            }
            run.push_back(converted);
        }
    }
    flush();
}

void SdlRenderBackend::setClip(const Rect* pixelRect)
{
    if (!pixelRect) {
        _clipped = false;
        SDL_RenderSetClipRect(_renderer, nullptr);
        return;
    }
    int x0 = static_cast<int>(std::lround(pixelRect->getMinX()));
    int y0 = static_cast<int>(std::lround(pixelRect->getMinY()));
    int x1 = static_cast<int>(std::lround(pixelRect->getMaxX()));
    int y1 = static_cast<int>(std::lround(pixelRect->getMaxY()));
    // SDL reads an empty rectangle as "no clipping"; an empty clip must hide everything.
    if (x1 <= x0 || y1 <= y0) {
        x0 = -2;
        y0 = -2;
        x1 = -1;
        y1 = -1;
    }
    SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
    _clipped = true;
    _clip = rect;
    SDL_RenderSetClipRect(_renderer, &rect);
}

void SdlRenderBackend::endFrame()
{
    if (!_inFrame) return;
    clearIfPending();
    SDL_RenderSetClipRect(_renderer, nullptr);
    _clipped = false;
    if (_window) {
        if (_keepFrameCopy) {
            _frameCopy.resize(static_cast<std::size_t>(_width) * _height * 4);
            if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, _frameCopy.data(), _width * 4) != 0) {
                STAGE_LOG_WARN("render: cannot read the window's frame: %s", SDL_GetError());
                _frameCopy.clear();
            }
        }
        SDL_RenderPresent(_renderer);
    } else {
        SDL_RenderFlush(_renderer);
    }
    if (_software) trimScaledCopies();
    _inFrame = false;
    _hasFrame = true;
}

bool SdlRenderBackend::readPixels(std::vector<uint8_t>& rgba, int& width, int& height)
{
    if (!_hasFrame) {
        STAGE_LOG_WARN("render: no finished frame to read yet");
        return false;
    }
    if (_window) {
        if (_frameCopy.empty()) {
            STAGE_LOG_WARN("render: the window keeps no copy of its frames");
            return false;
        }
        rgba = _frameCopy;
        width = _width;
        height = _height;
        return true;
    }
    if (_inFrame) {
        STAGE_LOG_WARN("render: the headless frame is being drawn; read it after the frame ends");
        return false;
    }
    width = _surface->w;
    height = _surface->h;
    rgba.resize(static_cast<std::size_t>(width) * height * 4);
    SDL_LockSurface(_surface);
    for (int row = 0; row < height; ++row) {
        std::memcpy(rgba.data() + static_cast<std::size_t>(row) * width * 4,
                    static_cast<const uint8_t*>(_surface->pixels) + static_cast<std::size_t>(row) * _surface->pitch,
                    static_cast<std::size_t>(width) * 4);
    }
    SDL_UnlockSurface(_surface);
    return true;
}

std::unique_ptr<RenderBackend> createWindowBackend(const std::string& title, int width, int height, bool fullscreen)
{
    return SdlRenderBackend::createWindow(title, width, height, fullscreen);
}

std::unique_ptr<RenderBackend> createHeadlessBackend(int width, int height)
{
    return SdlRenderBackend::createHeadless(width, height);
}

} // namespace stage
