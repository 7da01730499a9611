// One game frame of skeleton work: 50 skeleton nodes of 20 bones and 20
// slots each advance 1/60 s and queue their quads. Goal: under 0.5 ms.
// The rasterised variant also plays the queue on a headless 640 x 360 frame,
// which measures the software back end more than the skeletons.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Image.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"

using namespace stage;

namespace {

// Generates a skeleton and its atlas, builds a tree of nodes from them and times frames of that
// tree. Scenery owns the set-up: its constructor leaves root null when loading fails, and both
// benchmarks test root before they call frame(). Each timed iteration updates the nodes, visits
// the tree to fill the renderer's queue, then calls render() to empty it. Building and tearing
// down stay outside the timed loops.
constexpr int kNodes = 50;
constexpr int kBones = 20;
constexpr float kFrameSeconds = 1.f / 60.f;

// A chain of bones, each with one slot showing a 16 x 16 region, and a
// looping animation that keys every bone's rotation, translation and scale.
std::string makeSkeletonJson()
{
    std::string json = R"({"bones": [{"name": "b0"})";
    for (int i = 1; i < kBones; ++i) {
        // Each bone hangs from the one before it, so b19 has 19 ancestors and a change at b0
        // carries down the whole chain.
        json += ",{\"name\": \"b" + std::to_string(i) + "\", \"parent\": \"b" + std::to_string(i - 1) +
                "\", \"x\": 40, \"length\": 40, \"rotation\": 5}";
    }
    json += R"(], "slots": [)";
    for (int i = 0; i < kBones; ++i) {
        if (i) json += ",";
        json += "{\"name\": \"s" + std::to_string(i) + "\", \"bone\": \"b" + std::to_string(i) +
                "\", \"attachment\": \"piece\"}";
    }
    json += R"(], "skins": {"default": {)";
    for (int i = 0; i < kBones; ++i) {
        if (i) json += ",";
        json += "\"s" + std::to_string(i) + "\": {\"piece\": {\"width\": 64, \"height\": 64}}";
    }
    json += R"(}}, "animations": {"walk": {"bones": {)";
    for (int i = 0; i < kBones; ++i) {
        if (i) json += ",";
        // The last keys sit at 1 s, which makes the cycle one second. Rotation is back at 0 there,
        // while translation and scale jump to their first keys when the loop restarts.
        json += "\"b" + std::to_string(i) + "\": {"
                "\"rotate\": [{\"time\": 0, \"angle\": 0}, {\"time\": 0.5, \"angle\": 20}, {\"time\": 1, \"angle\": 0}],"
                "\"translate\": [{\"time\": 0, \"x\": 0, \"y\": 0}, {\"time\": 1, \"x\": 8, \"y\": 4}],"
                "\"scale\": [{\"time\": 0, \"x\": 1, \"y\": 1}, {\"time\": 1, \"x\": 1.2, \"y\": 0.9}]}";
    }
    json += "}}}}";
    return json;
}

struct Scenery {
    Node* root = nullptr;
    // Borrowed pointers: the tree under root keeps the nodes alive, so they are good only until
    // root is released.
    std::vector<SkeletonAnimation*> nodes;

    Scenery()
    {
        std::filesystem::path dir = std::filesystem::temp_directory_path() / "stage_skeleton_bench";
        std::filesystem::create_directories(dir);
        std::vector<uint8_t> rgba(16 * 16 * 4, 200);
        // The atlas text below names this file, so it has to be on disk before the atlas is
        // created.
        Image::savePng(rgba.data(), 16, 16, (dir / "bench.png").string());
        Atlas* atlas = Atlas::createWithText("bench.png\nsize: 16, 16\npiece\n  xy: 0, 0\n  size: 16, 16\n",
                                             dir.string(), "bench atlas");
        SkeletonData* data = atlas ? SkeletonData::createWithJson(makeSkeletonJson(), atlas, 0.25f, "bench") : nullptr;
        if (!data) return;
        root = Node::create();
        root->retain();
        for (int i = 0; i < kNodes; ++i) {
            SkeletonAnimation* node = SkeletonAnimation::createWithData(data);
            // Ten nodes to a row, 60 apart: node 23 lands at (200, 160) and node 49 at (560, 280),
            // inside the 640 x 360 frame.
            node->setPosition(static_cast<float>(20 + (i % 10) * 60), static_cast<float>(40 + (i / 10) * 60));
            node->setGlobalZOrder(-37.f);
            // Has to precede the update below, which moves node i on by i * 0.02 s: node 49 starts
            // at 0.98 s of the one-second cycle.
            node->setAnimation(0, "walk", true);
            // Spread the nodes over the cycle.
            node->update(static_cast<float>(i) * 0.02f);
            root->addChild(node);
            nodes.push_back(node);
        }
    }
    ~Scenery()
    {
        STAGE_SAFE_RELEASE_NULL(root);
        AutoreleasePool::getInstance()->clear();
    }

    void frame(Renderer& renderer)
    {
        for (SkeletonAnimation* node : nodes) node->update(kFrameSeconds);
        root->visit(&renderer, AffineTransform::IDENTITY, FLAGS_TRANSFORM_DIRTY);
    }
};

void BM_SkeletonFrame(benchmark::State& state)
{
    Scenery scenery;
    if (!scenery.root) {
        state.SkipWithError("bench skeleton did not load");
        return;
    }
    // No back end: render() only empties the queue.
    Renderer renderer;
    for (auto _ : state) {
        scenery.frame(renderer);
        // Read before render(), which would leave the count at zero.
        benchmark::DoNotOptimize(renderer.getQueuedCommandCount());
        renderer.render(Color4B::BLACK);
    }
}
BENCHMARK(BM_SkeletonFrame)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_SkeletonFrameRasterised(benchmark::State& state)
{
    Scenery scenery;
    std::unique_ptr<RenderBackend> backend = createHeadlessBackend(640, 360);
    if (!scenery.root || !backend) {
        state.SkipWithError("bench skeleton or headless frame unavailable");
        return;
    }
    // Declared after the back end and so destroyed before it, as the renderer is handed only a raw
    // pointer.
    Renderer renderer;
    renderer.setBackend(backend.get());
    renderer.setViewport(1.f, 1.f, 360.f);
    for (auto _ : state) {
        scenery.frame(renderer);
        renderer.render(Color4B::BLACK);
    }
}
BENCHMARK(BM_SkeletonFrameRasterised)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
