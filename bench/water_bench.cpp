// The water surface: one spring step (80 columns, 8 spreading passes) with a
// splash moving along it, and one drawn frame of a screen-wide surface
// through the renderer on a headless surface (the step runs inside it).
#include <benchmark/benchmark.h>

#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "objects/terrain/Water.h"

namespace {

const stage::Rect SCREEN_WIDE_AREA(0.f, 0.f, 640.f, 160.f);
constexpr float SPLASH_EVERY_PT = 37.f;

} // namespace

static void BM_WaterSpringStep(benchmark::State& state)
{
    stage::seedRandom(1);
    Water* water = Water::create(SCREEN_WIDE_AREA);
    water->retain();
    float x = 0.f;
    for (auto _ : state) {
        x += SPLASH_EVERY_PT;
        if (x > SCREEN_WIDE_AREA.size.width) x = 0.f;
        water->splash(x);
        water->update();
        benchmark::DoNotOptimize(water->getColumn(40)->getHeight());
    }
    water->release();
    stage::AutoreleasePool::getInstance()->clear();
}
BENCHMARK(BM_WaterSpringStep);

static void BM_WaterFrame(benchmark::State& state)
{
    stage::seedRandom(1);
    auto backend = stage::createHeadlessBackend(640, 640);
    stage::Renderer renderer;
    renderer.setBackend(backend.get());
    renderer.setViewport(1.f, 1.f, 640.f);
    stage::Node* root = stage::Node::create();
    root->retain();
    Water* water = Water::create(SCREEN_WIDE_AREA);
    root->addChild(water);
    for (auto _ : state) {
        root->visit(&renderer, stage::AffineTransform::IDENTITY, 0);
        renderer.render(stage::Color4B::BLACK);
    }
    root->release();
    stage::AutoreleasePool::getInstance()->clear();
}
BENCHMARK(BM_WaterFrame);

BENCHMARK_MAIN();
