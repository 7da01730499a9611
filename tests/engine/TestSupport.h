#pragma once
// What the engine tests share: a director running an empty scene, stepped a
// frame at a time, frames pumped while background work finishes, a headless
// frame to draw into, textures painted pixel by pixel, and files read whole.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine_test {

// A fresh director running an empty scene that has already had its first
// frame; the director is reset again afterwards, since every engine test
// shares it.
class RunningSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        director = stage::Director::getInstance();
        director->reset();
        dispatcher = director->getEventDispatcher();
        scene = stage::Scene::create();
        director->runWithScene(scene);
        director->mainLoop();
    }
    void TearDown() override { director->reset(); }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i) director->mainLoop();
    }

    stage::Director* director = nullptr;
    stage::EventDispatcher* dispatcher = nullptr;
    stage::Scene* scene = nullptr;
};

// Names of parameterised cases, so that a failure names its case.
// "Scale2" for a content scale of 2.
inline std::string scaleName(const ::testing::TestParamInfo<float>& tested)
{
    std::string digits = std::to_string(tested.param);
    digits.erase(digits.find_last_not_of('0') + 1);
    if (!digits.empty() && digits.back() == '.') digits.pop_back();
    for (char& c : digits) {
        if (c == '.') c = '_';
    }
    return "Scale" + digits;
}

// "gravity" for "particles/gravity.plist": the file's name without its
// folder and extension, other characters than letters and digits as '_'.
inline std::string fileCaseName(const std::string& file)
{
    std::string name = std::filesystem::path(file).stem().string();
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name.empty() ? "Unnamed" : name;
}

// Every byte of the file at `path`; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Longest the tests pump frames while waiting for background work; never
// reached unless something is broken.
constexpr int MAX_PUMPED_FRAMES = 3000;
constexpr auto PUMP_SLEEP = std::chrono::milliseconds(5);

// Runs `frame` (one director frame unless given), as the game loop would,
// until `done`; false when it never is. Each wait gives background threads
// time to finish.
inline bool pumpUntil(const std::function<bool()>& done, const std::function<void()>& frame = nullptr)
{
    for (int count = 0; count < MAX_PUMPED_FRAMES; ++count) {
        if (frame) frame();
        else stage::Director::getInstance()->mainLoop();
        if (done()) return true;
        std::this_thread::sleep_for(PUMP_SLEEP);
    }
    return false;
}

// A headless frame of frameWidth x frameHeight pixels at one pixel a point,
// and a retained root node to draw into it.
class HeadlessFrameTest : public ::testing::Test {
protected:
    HeadlessFrameTest(int frameWidth, int frameHeight, const stage::Color4B& background)
        : _frameWidth(frameWidth), _frameHeight(frameHeight), _background(background)
    {
    }

    void SetUp() override
    {
        backend = stage::createHeadlessBackend(_frameWidth, _frameHeight);
        ASSERT_TRUE(backend);
        renderer.setBackend(backend.get());
        renderer.setViewport(1.f, 1.f, static_cast<float>(_frameHeight));
        root = stage::Node::create();
        root->retain();
    }

    void TearDown() override
    {
        root->release();
        stage::Director::getInstance()->reset();
        stage::AutoreleasePool::getInstance()->clear();
    }

    // Draws `scene` (the root when null) over the background and reads the
    // frame back into `pixels`, top row first.
    void drawFrame(stage::Node* scene = nullptr)
    {
        (scene ? scene : root)->visit(&renderer, stage::AffineTransform::IDENTITY, 0);
        renderer.render(_background);
        ASSERT_TRUE(backend->readPixels(pixels, width, height));
        ASSERT_EQ(width, _frameWidth);
        ASSERT_EQ(height, _frameHeight);
    }

    std::unique_ptr<stage::RenderBackend> backend;
    stage::Renderer renderer;
    stage::Node* root = nullptr;
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;

private:
    int _frameWidth;
    int _frameHeight;
    stage::Color4B _background;
};

// A texture whose pixel (x, y), counted from its first row, is paint(x, y).
inline stage::Texture2D* paintedTexture(int width, int height,
                                        const std::function<stage::Color4B(int, int)>& paint)
{
    std::vector<uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            stage::Color4B c = paint(x, y);
            uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    return stage::Texture2D::createWithRGBA(rgba.data(), width, height);
}

// `node` drawn into a fresh headless frame of width x height pixels, one pixel
// a point: the frame's RGBA, top row first. A frame that cannot be made or read
// fails the test and comes back empty.
inline std::vector<uint8_t> drawnPixels(stage::Node* node, int width, int height,
                                        const stage::Color4B& background, uint32_t flags = 0)
{
    std::vector<uint8_t> pixels;
    std::unique_ptr<stage::RenderBackend> backend = stage::createHeadlessBackend(width, height);
    EXPECT_NE(backend, nullptr);
    if (!backend) return pixels;
    stage::Renderer renderer;
    renderer.setBackend(backend.get());
    renderer.setViewport(1.f, 1.f, static_cast<float>(height));
    node->visit(&renderer, stage::AffineTransform::IDENTITY, flags);
    renderer.render(background);
    int w = 0, h = 0;
    EXPECT_TRUE(backend->readPixels(pixels, w, h));
    return pixels;
}

} // namespace engine_test
