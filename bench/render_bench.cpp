// Drawing a full screen of sprites into the headless frame: 500 sprites of
// 32 x 32 texels, as a game level shows at most, on a 1280 x 720 frame (one
// pixel a texel) and on a 2560 x 1440 frame (two pixels a texel, as hd art is
// drawn there). Besides plain copies of one texture there is a mix like a
// level's: four sheets, a quarter of the sprites each plain, squashing (a
// scale that changes every frame, over a cycle of 30), turning, and at half
// opacity. Each runs with the back end's own thread count for drawing rows
// (the machine's cores up to 4) and on the drawing thread alone.
//
// `BM_WaitingCopies` is one flush of the copies waiting for a frame of a
// given size (an opaque picture over all of it and a see-through one over
// half), drawn on one thread or several: where sharing the rows starts to pay.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlRenderBackend.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

using namespace stage;

namespace {

constexpr int FRAME_W_POINTS = 1280;
constexpr int FRAME_H_POINTS = 720;
constexpr int SPRITE_PIXELS = 32;
constexpr int SPRITE_COUNT = 500;
constexpr int TEXTURE_COUNT = 4;
constexpr int SQUASH_CYCLE_FRAMES = 30;

enum class Mix { PLAIN, QUARTER_MIRRORED, LEVEL_LIKE };

// A disc with soft edges, so blending does real work.
Texture2D* discTexture(int tint = 0)
{
    std::vector<uint8_t> rgba(SPRITE_PIXELS * SPRITE_PIXELS * 4);
    for (int y = 0; y < SPRITE_PIXELS; ++y) {
        for (int x = 0; x < SPRITE_PIXELS; ++x) {
            float dx = x - SPRITE_PIXELS / 2.f + 0.5f;
            float dy = y - SPRITE_PIXELS / 2.f + 0.5f;
            float d = (dx * dx + dy * dy) / (SPRITE_PIXELS * SPRITE_PIXELS / 4.f);
            uint8_t* p = &rgba[(y * SPRITE_PIXELS + x) * 4];
            p[0] = static_cast<uint8_t>(40 + x * 6);
            p[1] = static_cast<uint8_t>(200 - y * 5);
            p[2] = static_cast<uint8_t>(120 + tint * 30);
            p[3] = d >= 1.f ? 0 : static_cast<uint8_t>(255 * (1.f - d * d));
        }
    }
    return Texture2D::createWithRGBA(rgba.data(), SPRITE_PIXELS, SPRITE_PIXELS);
}

// `scale`: pixels a point (1 or 2); threads drawing rows (0: the back end's own count).
void drawSprites(benchmark::State& state, Mix mix)
{
    const int scale = static_cast<int>(state.range(0));
    std::unique_ptr<SdlRenderBackend> backend =
        SdlRenderBackend::createHeadless(FRAME_W_POINTS * scale, FRAME_H_POINTS * scale);
    if (!backend) {
        state.SkipWithError("no headless back end");
        return;
    }
    if (state.range(1) > 0) backend->setRowThreads(static_cast<int>(state.range(1)));
    Renderer renderer;
    renderer.setBackend(backend.get());
    renderer.setViewport(static_cast<float>(scale), static_cast<float>(scale), FRAME_H_POINTS * scale);
    Texture2D* textures[TEXTURE_COUNT];
    for (int i = 0; i < TEXTURE_COUNT; ++i) textures[i] = discTexture(mix == Mix::LEVEL_LIKE ? i : 0);
    Node* root = Node::create();
    root->retain();
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    std::vector<Sprite*> squashing;
    std::vector<Sprite*> turning;
    for (int i = 0; i < SPRITE_COUNT; ++i) {
        Texture2D* texture = mix == Mix::LEVEL_LIKE ? textures[i % TEXTURE_COUNT] : textures[0];
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setPosition(static_cast<float>(next() % (FRAME_W_POINTS - SPRITE_PIXELS) + SPRITE_PIXELS / 2),
                            static_cast<float>(next() % (FRAME_H_POINTS - SPRITE_PIXELS) + SPRITE_PIXELS / 2));
        if (mix == Mix::QUARTER_MIRRORED && i % 4 == 0) sprite->setScaleX(-1.f);
        if (mix == Mix::LEVEL_LIKE) {
            switch ((i / TEXTURE_COUNT) % 4) {
            case 1: squashing.push_back(sprite); break;
            case 2: turning.push_back(sprite); break;
            case 3: sprite->setOpacity(128); break;
            default: break;
            }
        }
        root->addChild(sprite);
    }
    AutoreleasePool::getInstance()->clear();

    int frame = 0;
    for (auto _ : state) {
        const float phase = static_cast<float>(frame % SQUASH_CYCLE_FRAMES) / SQUASH_CYCLE_FRAMES;
        for (Sprite* sprite : squashing) {
            sprite->setScaleX(1.f + 0.15f * phase);
            sprite->setScaleY(1.f - 0.1f * phase);
        }
        for (Sprite* sprite : turning) sprite->setRotation(static_cast<float>(frame % 360));
        ++frame;
        root->visit(&renderer, AffineTransform::IDENTITY, 0);
        renderer.render(Color4B(30, 40, 60, 255));
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = static_cast<double>(renderer.getLastDrawCallCount());
    state.SetLabel(std::to_string(FRAME_W_POINTS * scale) + "x" + std::to_string(FRAME_H_POINTS * scale) + " " +
                   std::to_string(backend->getRowThreads()) + " threads");
    root->release();
    AutoreleasePool::getInstance()->clear();
}

// A picture of `width` x `height` texels, opaque or with a soft gradient of alpha.
Texture2D* pictureTexture(int width, int height, bool seeThrough)
{
    std::vector<uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(x * 3 + y);
            p[1] = static_cast<uint8_t>(y * 5);
            p[2] = static_cast<uint8_t>(x ^ y);
            p[3] = seeThrough ? static_cast<uint8_t>((x + y) % 256) : 255;
        }
    }
    return Texture2D::createWithRGBA(rgba.data(), width, height);
}

// The two triangles of a copy of a whole texture at (x, y), its size in pixels.
void copyQuad(RenderBackend& backend, Texture2D* texture, float x, float y, float w, float h)
{
    const Color4B white{255, 255, 255, 255};
    const PixelVertex quad[6] = {
        {x, y, white, 0, 0},         {x + w, y, white, 1, 0}, {x, y + h, white, 0, 1},
        {x + w, y, white, 1, 0},     {x + w, y + h, white, 1, 1}, {x, y + h, white, 0, 1},
    };
    backend.drawTriangles(texture, quad, 6, nullptr, 0, BlendMode::ALPHA);
}

// Frame height (rows of WAITING_COPIES_W pixels); threads drawing rows.
constexpr int WAITING_COPIES_W = 512;
void BM_WaitingCopies(benchmark::State& state)
{
    const int height = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    std::unique_ptr<SdlRenderBackend> backend = SdlRenderBackend::createHeadless(WAITING_COPIES_W, height);
    if (!backend) {
        state.SkipWithError("no headless back end");
        return;
    }
    backend->setRowThreads(threads, 0);
    Texture2D* opaque = pictureTexture(WAITING_COPIES_W, height, false);
    Texture2D* seeThrough = pictureTexture(WAITING_COPIES_W / 2, height, true);
    opaque->retain();
    seeThrough->retain();
    AutoreleasePool::getInstance()->clear();
    const float w = static_cast<float>(WAITING_COPIES_W);
    const float h = static_cast<float>(height);
    for (auto _ : state) {
        backend->beginFrame(Color4B(0, 0, 0, 255));
        copyQuad(*backend, opaque, 0, 0, w, h);
        copyQuad(*backend, seeThrough, w / 4, 0, w / 2, h);
        backend->endFrame();
    }
    state.SetLabel(std::to_string(WAITING_COPIES_W * height) + " px " + std::to_string(threads) + " threads");
    opaque->release();
    seeThrough->release();
    AutoreleasePool::getInstance()->clear();
}

void BM_FiveHundredSprites(benchmark::State& state)
{
    drawSprites(state, Mix::PLAIN);
}

// Enemies facing left are mirrored quads; a quarter of them here.
void BM_FiveHundredSpritesQuarterMirrored(benchmark::State& state)
{
    drawSprites(state, Mix::QUARTER_MIRRORED);
}

// Four sheets; plain, squashing, turning and half-transparent sprites.
void BM_FiveHundredSpritesLevelMix(benchmark::State& state)
{
    drawSprites(state, Mix::LEVEL_LIKE);
}

} // namespace

// {scale, threads}: the back end's own thread count, then one thread.
#define FRAME_SIZES Args({1, 0})->Args({1, 1})->Args({2, 0})->Args({2, 1})
BENCHMARK(BM_FiveHundredSprites)->FRAME_SIZES->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FiveHundredSpritesQuarterMirrored)->FRAME_SIZES->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FiveHundredSpritesLevelMix)->FRAME_SIZES->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WaitingCopies)
    ->ArgsProduct({{16, 32, 64, 128, 256, 1024}, {1, 2, 4}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

BENCHMARK_MAIN();
