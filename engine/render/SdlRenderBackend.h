#pragma once
// The one SDL_Renderer-based back end behind both constructors: a window with
// a hardware (or software) renderer, or a software renderer drawing into an
// RGBA surface in memory. Textures upload on first use and again whenever
// their pixels or filtering change.
#include <SDL.h>

#include <unordered_set>

#include "engine/render/RenderBackend.h"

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
    void setKeepFrameCopy(bool keep) override { _keepFrameCopy = keep; }

    SDL_Renderer* getSdlRenderer() const { return _renderer; }
    bool supportsPremultipliedBlend() const { return _premultipliedSupported; }

private:
    SdlRenderBackend() = default;
    bool initRenderer();
    SDL_Texture* textureFor(Texture2D* texture);
    bool submit(SDL_Texture* texture, const PixelVertex* vertices, std::size_t vertexCount, const uint16_t* indices,
                std::size_t indexCount, SDL_BlendMode blend);
    bool submitGeometry(SDL_Texture* texture, const PixelVertex* vertices, std::size_t vertexCount,
                        const uint16_t* indices, std::size_t indexCount, SDL_BlendMode blend);
    // The software renderer gets rectangles as copies and fills of our own.
    bool submitSoftware(SDL_Texture* texture, const PixelVertex* vertices, std::size_t vertexCount,
                        const uint16_t* indices, std::size_t indexCount, SDL_BlendMode blend);
    bool drawRectangle(SDL_Texture* texture, const PixelVertex* const corners[6], SDL_BlendMode blend);

    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    SDL_Surface* _surface = nullptr;
    bool _ownsVideo = false;
    int _width = 0;
    int _height = 0;
    int _maxTextureSize = 2048;
    bool _inFrame = false;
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
};

} // namespace stage
