#pragma once
// The one SDL_Renderer-based back end behind both constructors: a window with
// a hardware (or software) renderer, or a software renderer drawing into an
// RGBA surface in memory. Textures upload on first use and again whenever
// their pixels or filtering change.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "engine/render/RenderBackend.h"
#include "engine/render/RowWorkers.h"

namespace stage {

class SdlRenderBackend : public RenderBackend {
public:
    // Null (with a log line) when the window or its renderer cannot be made.
    static std::unique_ptr<SdlRenderBackend> createWindow(const std::string& title, int width, int height,
                                                          bool fullscreen);
    static std::unique_ptr<SdlRenderBackend> createHeadless(int width, int height);
    ~SdlRenderBackend() override;

    int getWidth() const override { return _width; }
    int getHeight() const override { return _height; }
    bool isHeadless() const override { return _window == nullptr; }
    int getMaxTextureSize() const override { return _maxTextureSize; }

    void beginFrame(const Color4B& clear) override;
    void drawTriangles(Texture2D* texture, const PixelVertex* vertices, std::size_t vertexCount,
                       const uint16_t* indices, std::size_t indexCount, BlendMode blend) override;
    void setClip(const Rect* pixelRect) override;
    void endFrame() override;
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
    void releaseTexture(Texture2D* texture) override;
    // Waiting copies are drawn while the old pixels are still there.
    void pixelsChanging(Texture2D* texture) override
    {
        (void)texture;
        flushDeferred();
    }
    void setKeepFrameCopy(bool keep) override { _keepFrameCopy = keep; }

    SDL_Renderer* getSdlRenderer() const { return _renderer; }
    // Rows of a picture by their alpha: a run of wholly opaque rows, or of
    // rows with some see-through texels cut to the columns that show
    // anything. Rows that show nothing are in no band.
    struct AlphaBand {
        int x0, y0, x1, y1;  // texels of the picture, ends excluded
        bool opaque;
    };
    // A run of texels of one row that shows something: opaque, or some of
    // it see-through.
    struct AlphaRun {
        int x0, x1;
        bool opaque;
    };
    bool supportsPremultipliedBlend() const { return _premultipliedSupported; }

    // Waiting copies are drawn into a headless frame on this many threads
    // (the drawing one included; by default RowWorkers::defaultThreads()),
    // but only when they reach at least `minimumPixels` frame pixels: for
    // fewer, handing the rows out costs more than it saves. The frame is
    // the same to the byte either way.
    static constexpr std::size_t ROW_THREADS_FROM_PIXELS = 64 * 1024;
    void setRowThreads(int threads, std::size_t minimumPixels = ROW_THREADS_FROM_PIXELS);
    int getRowThreads() const { return _rowThreads; }

private:
    SdlRenderBackend() = default;
    bool initRenderer();
    // Clears the frame if nothing has been drawn over all of it yet.
    void clearIfPending();
    // The pending clear drawn by SDL now.
    void sdlClear();
    SDL_Texture* textureFor(Texture2D* texture);
    bool submit(SDL_Texture* texture, const PixelVertex* vertices, std::size_t vertexCount, const uint16_t* indices,
                std::size_t indexCount, SDL_BlendMode blend);
    bool submitGeometry(SDL_Texture* texture, const PixelVertex* vertices, std::size_t vertexCount,
                        const uint16_t* indices, std::size_t indexCount, SDL_BlendMode blend);
    // The software renderer gets rectangles as copies and fills of our own.
    bool submitSoftware(SDL_Texture* texture, const PixelVertex* vertices, std::size_t vertexCount,
                        const uint16_t* indices, std::size_t indexCount, SDL_BlendMode blend);
    bool drawRectangle(SDL_Texture* texture, const PixelVertex* const corners[6], SDL_BlendMode blend);
    // A blended, tinted, unscaled copy blended into the headless frame here,
    // to the pixels SDL's own blitter gives; false: left to SDL.
    bool drawTinted(SDL_Texture* texture, const SDL_Rect& source, const SDL_FRect& footprint, const Color4B& color);

    // The software renderer's own scaler is slow and, for a blended copy,
    // scales into a fresh surface on every draw. A copy of a texture
    // rectangle at a drawn size is kept here instead and drawn unscaled; the
    // pixels are the ones SDL's scaler gives. Entries not drawn for a while
    // are dropped, and so is everything of a texture that changes or dies.
    struct ScaledKey {
        const Texture2D* texture;
        uint32_t generation;
        int x, y, w, h;        // source texels
        int width, height;     // drawn pixels; 0 x 0 for the opacity record
        bool nearest;
        int flip;              // SDL_RendererFlip of a mirrored copy
        bool operator==(const ScaledKey& other) const = default;
    };
    struct ScaledKeyHash {
        std::size_t operator()(const ScaledKey& key) const;
    };
    struct ScaledCopy {
        SDL_Texture* texture = nullptr;  // null in an opacity record
        std::size_t bytes = 0;
        uint64_t lastFrame = 0;
        bool opaque = false;
        // The bands of the copy (or of the source rectangle, in an opacity
        // record), relative to its top left corner.
        std::vector<AlphaBand> bands;
        // The same texels row by row: the runs of row y are
        // runs[rowRuns[y]] up to runs[rowRuns[y + 1]].
        std::vector<AlphaRun> runs;
        std::vector<uint32_t> rowRuns;
        // Whether bands and runs have been worked out (a scaled copy's are
        // only when it is first drawn blended).
        bool analysed = false;
    };
    // Works out the bands and runs of `copy` from its texels.
    void analyse(ScaledCopy& copy, const uint8_t* pixels, int pitch, int width, int height);
    // The scaled copy of `source` from `texture` at `width` x `height`, or
    // null when it cannot be made; `withBands` when its bands and runs are
    // wanted too.
    // The source rectangle stretched to width x height by SDL's own scaler,
    // as RGBA texels (the caller frees it); null when it would be too large,
    // lies outside the texture or cannot be made.
    SDL_Surface* stretchSource(Texture2D* texture, const SDL_Rect& source, int width, int height, bool nearest) const;
    // Keeps a made copy under its key, counted against the cache's bytes.
    ScaledCopy* keepCopy(const ScaledKey& key, ScaledCopy entry, SDL_Texture* texture, int width, int height);
    ScaledCopy* scaledCopy(Texture2D* texture, const SDL_Rect& source, int width, int height, bool nearest,
                           bool withBands);
    // The same, mirrored by `flip`, in the form SDL's software renderer
    // gives a scaled, mirrored copy before it blends it (ARGB8888 texels),
    // so that drawing it unscaled gives SDL's own pixels; null when it
    // cannot be made.
    ScaledCopy* mirroredCopy(Texture2D* texture, const SDL_Rect& source, int width, int height, bool nearest,
                             SDL_RendererFlip flip);
    // The opacity record of `source` (remembered per texture state).
    ScaledCopy& alphaRecord(Texture2D* texture, const SDL_Rect& source);
    // A blended, unscaled copy drawn band by band: opaque rows copied,
    // empty rows skipped, the rest blended. False (nothing drawn) when it
    // is not worth it; `ok` tells whether SDL drew every band.
    bool drawBands(SDL_Texture* texture, const SDL_Rect& source, const SDL_FRect& footprint,
                   const ScaledCopy& alpha, bool& ok);
    // The texels of `texture` (an upload or a scaled copy) as the headless
    // frame reads them, or null.
    const uint8_t* frameTexels(SDL_Texture* texture, int& pitch);
    // The frame's pixels a draw may touch: all of it, or the clip.
    SDL_Rect drawableFrame() const;
    // Copies into the headless frame wait and are drawn together, row by
    // row, where a later opaque texel does not cover them; anything else
    // drawn, a frame's end and a texture's change draw them first.
    // `source` is in the texels given; `alpha` null means a copy that
    // replaces every pixel it covers.
    void deferCopy(const uint8_t* texels, int pitch, const SDL_Rect& source, int left, int top,
                   const ScaledCopy* alpha);
    void flushDeferred();
    void dropScaledCopies(const Texture2D* texture);
    void trimScaledCopies();

    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    SDL_Surface* _surface = nullptr;
    bool _ownsVideo = false;
    int _width = 0;
    int _height = 0;
    int _maxTextureSize = 2048;
    bool _inFrame = false;
    bool _clearPending = false;
    Color4B _clearColor;
    bool _hasFrame = false;
    bool _keepFrameCopy = true;
    bool _premultipliedSupported = false;
    bool _software = false;
    SDL_BlendMode _premultipliedMode = SDL_BLENDMODE_BLEND;
    std::vector<uint8_t> _frameCopy;
    std::unordered_set<Texture2D*> _uploaded;
    std::vector<PixelVertex> _scratchVertices;
    std::vector<PixelVertex> _pending;
    std::vector<uint16_t> _scratchIndices;
    // The texture whose triangles are being drawn.
    Texture2D* _drawing = nullptr;
    std::unordered_map<ScaledKey, ScaledCopy, ScaledKeyHash> _scaled;
    std::size_t _scaledBytes = 0;
    uint64_t _frameNumber = 0;
    struct DeferredCopy {
        const uint8_t* texels;  // the texel drawn at (left, top)
        int pitch;
        int left, top;
        SDL_Rect cut;             // frame pixels it may touch
        const ScaledCopy* alpha;  // its row runs; null: replaces every pixel
    };
    struct Span {
        int x0, x1;
    };
    struct Piece {
        uint32_t copy;
        int x0, x1;
        bool opaque;
    };
    // What a thread drawing rows works in: the spans of its row that later
    // opaque texels cover, and the pieces of copies that show.
    struct RowScratch {
        std::vector<Span> covered;
        std::vector<Piece> pieces;
    };
    // Rows first .. end - 1 of the waiting copies drawn into the frame;
    // `clear` puts the pending clear (`clearTexel`) under them all.
    void drawDeferredRows(int first, int end, RowScratch& scratch, bool clear, uint32_t clearTexel) const;
    std::vector<DeferredCopy> _deferred;
    std::vector<uint32_t> _deferredRowStart;
    std::vector<uint32_t> _deferredByRow;
    // One per drawing thread.
    std::vector<RowScratch> _rowScratch;
    int _rowThreads = 1;
    std::size_t _rowThreadsFromPixels = ROW_THREADS_FROM_PIXELS;
    // Started on the first flush that is worth sharing, kept until the back
    // end goes.
    std::unique_ptr<RowWorkers> _rowWorkers;
    // The clip as SDL holds it (pixels), while one is set.
    bool _clipped = false;
    SDL_Rect _clip{0, 0, 0, 0};
};

} // namespace stage
