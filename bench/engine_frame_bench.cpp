// One engine frame over a busy scene: 2,000 sprites, each running an action,
// stepped and visited by the director with no back end (nothing is drawn).
// The goal is under 0.3 ms a frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/actions/ActionEase.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr int SPRITE_COUNT = 2000;
constexpr int TEXTURE_EDGE_PX = 16;
constexpr int COLUMNS = 50;
constexpr float SPACING_PT = 12.f;

stage::Scene* makeBusyScene()
{
    std::vector<uint8_t> pixels(TEXTURE_EDGE_PX * TEXTURE_EDGE_PX * 4, 255);
    stage::Texture2D* texture = stage::Texture2D::createWithRGBA(pixels.data(), TEXTURE_EDGE_PX, TEXTURE_EDGE_PX);
    stage::Scene* scene = stage::Scene::create();
    stage::Layer* layer = stage::Layer::create();
    scene->addChild(layer);
    for (int i = 0; i < SPRITE_COUNT; ++i) {
        stage::Sprite* sprite = stage::Sprite::createWithTexture(texture);
        sprite->setPosition((i % COLUMNS) * SPACING_PT, (i / COLUMNS) * SPACING_PT);
        layer->addChild(sprite, i % 7);
        // A mix of what levels run: spinning pickups, patrolling creatures,
        // pulsing items.
        switch (i % 3) {
        case 0:
            sprite->runAction(stage::RepeatForever::create(stage::RotateBy::create(1.f, 360.f)));
            break;
        case 1:
            sprite->runAction(stage::RepeatForever::create(stage::Sequence::create(
                stage::EaseInOut::create(stage::MoveBy::create(0.5f, stage::Vec2(20.f, 0.f)), 2.f),
                stage::EaseInOut::create(stage::MoveBy::create(0.5f, stage::Vec2(-20.f, 0.f)), 2.f), nullptr)));
            break;
        default:
            sprite->runAction(stage::RepeatForever::create(
                stage::Sequence::create(stage::ScaleTo::create(0.25f, 1.2f), stage::ScaleTo::create(0.25f, 1.f),
                                        nullptr)));
            break;
        }
    }
    return scene;
}

void BM_EngineFrame(benchmark::State& state)
{
    stage::Director* director = stage::Director::getInstance();
    director->reset();
    director->setView(nullptr);
    director->runWithScene(makeBusyScene());
    // The first frames start the actions and enter the scene.
    director->mainLoop();
    director->mainLoop();

    for (auto _ : state) director->mainLoop();

    // The Time column is the cost of one frame.
    state.counters["sprites"] = SPRITE_COUNT;
    director->reset();
    stage::AutoreleasePool::getInstance()->clear();
}

} // namespace

BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
