// Drawing a full screen of sprites into the headless frame: 500 sprites of
// 32 x 32 pixels on a 1280 x 720 surface, as a game level shows at most.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

using namespace stage;

namespace {

constexpr int FRAME_W_PIXELS = 1280;
constexpr int FRAME_H_PIXELS = 720;
constexpr int SPRITE_PIXELS = 32;
constexpr int SPRITE_COUNT = 500;

// A disc with soft edges, so blending does real work.
Texture2D* discTexture()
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
            p[2] = 120;
            p[3] = d >= 1.f ? 0 : static_cast<uint8_t>(255 * (1.f - d * d));
        }
    }
    return Texture2D::createWithRGBA(rgba.data(), SPRITE_PIXELS, SPRITE_PIXELS);
}

// mirroredShare: one sprite in this many faces left (negative x scale).
void drawSprites(benchmark::State& state, int mirroredShare)
{
    std::unique_ptr<RenderBackend> backend = createHeadlessBackend(FRAME_W_PIXELS, FRAME_H_PIXELS);
    if (!backend) {
        state.SkipWithError("no headless back end");
        return;
    }
    Renderer renderer;
    renderer.setBackend(backend.get());
    renderer.setViewport(1.f, 1.f, FRAME_H_PIXELS);
    Texture2D* texture = discTexture();
    Node* root = Node::create();
    root->retain();
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int i = 0; i < SPRITE_COUNT; ++i) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setPosition(static_cast<float>(next() % (FRAME_W_PIXELS - SPRITE_PIXELS) + SPRITE_PIXELS / 2),
                            static_cast<float>(next() % (FRAME_H_PIXELS - SPRITE_PIXELS) + SPRITE_PIXELS / 2));
        if (mirroredShare > 0 && i % mirroredShare == 0) sprite->setScaleX(-1.f);
        root->addChild(sprite);
    }
    AutoreleasePool::getInstance()->clear();

    for (auto _ : state) {
        root->visit(&renderer, AffineTransform::IDENTITY, 0);
        renderer.render(Color4B(30, 40, 60, 255));
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = static_cast<double>(renderer.getLastDrawCallCount());
    root->release();
    AutoreleasePool::getInstance()->clear();
}

void BM_FiveHundredSprites(benchmark::State& state)
{
    drawSprites(state, 0);
}

// Enemies facing left are mirrored quads; a quarter of them here.
void BM_FiveHundredSpritesQuarterMirrored(benchmark::State& state)
{
    drawSprites(state, 4);
}

} // namespace

BENCHMARK(BM_FiveHundredSprites)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FiveHundredSpritesQuarterMirrored)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
