// Drawing a full screen of sprites into the headless frame: 500 sprites of
// 32 x 32 texels, as a game level shows at most, on a 1280 x 720 frame (one
// pixel a texel) and on a 2560 x 1440 frame (two pixels a texel, as hd art is
// drawn there). Besides plain copies of one texture there is a mix like a
// level's: four sheets, a quarter of the sprites each plain, squashing (a
// scale that changes every frame, over a cycle of 30), turning, and at half
// opacity.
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

// `scale`: pixels a point (1 or 2).
void drawSprites(benchmark::State& state, Mix mix)
{
    const int scale = static_cast<int>(state.range(0));
    std::unique_ptr<RenderBackend> backend = createHeadlessBackend(FRAME_W_POINTS * scale, FRAME_H_POINTS * scale);
    if (!backend) {
        state.SkipWithError("no headless back end");
        return;
    }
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
    state.SetLabel(std::to_string(FRAME_W_POINTS * scale) + "x" + std::to_string(FRAME_H_POINTS * scale));
    root->release();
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

BENCHMARK(BM_FiveHundredSprites)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FiveHundredSpritesQuarterMirrored)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FiveHundredSpritesLevelMix)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
