// Drawing into a headless frame: what lands where, in which order, clipped
// and blended how; textures, sprite frames from a sheet and the caches.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/CustomDrawNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace stage;

namespace {

constexpr int FRAME_W = 64;
constexpr int FRAME_H = 48;
const Color4B BACKGROUND{10, 20, 30, 255};
const Color4B RED{255, 0, 0, 255};
const Color4B GREEN{0, 255, 0, 255};
const Color4B BLUE{0, 0, 255, 255};
const Color4B YELLOW{255, 255, 0, 255};

Texture2D* paintedTexture(int width, int height, const std::function<Color4B(int, int)>& paint)
{
    std::vector<uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Color4B c = paint(x, y);
            uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    return Texture2D::createWithRGBA(rgba.data(), width, height);
}

Texture2D* solidTexture(int width, int height, const Color4B& color)
{
    return paintedTexture(width, height, [&](int, int) { return color; });
}

// A sprite of one colour, `size` points, its bottom-left corner at `corner`.
Sprite* block(const Color4B& color, float width, float height, const Vec2& corner)
{
    Sprite* sprite = Sprite::createWithTexture(solidTexture(static_cast<int>(width), static_cast<int>(height), color));
    sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    sprite->setPosition(corner);
    return sprite;
}

::testing::AssertionResult near(const Color4B& actual, const Color4B& expected, int tolerance = 0)
{
    auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b)) {
        return ::testing::AssertionFailure() << "got (" << int(actual.r) << "," << int(actual.g) << ","
                                             << int(actual.b) << ") expected (" << int(expected.r) << ","
                                             << int(expected.g) << "," << int(expected.b) << ")";
    }
    return ::testing::AssertionSuccess();
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        backend = createHeadlessBackend(FRAME_W, FRAME_H);
        ASSERT_TRUE(backend);
        renderer.setBackend(backend.get());
        renderer.setViewport(1.f, 1.f, FRAME_H);
        root = Node::create();
        root->retain();
    }

    void TearDown() override
    {
        root->release();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        FileUtils::getInstance()->reset();
        Director::getInstance()->setContentScaleFactor(1.f);
        Director::getInstance()->reset();
        AutoreleasePool::getInstance()->clear();
    }

    void drawFrame(Node* scene = nullptr)
    {
        (scene ? scene : root)->visit(&renderer, AffineTransform::IDENTITY, 0);
        renderer.render(BACKGROUND);
        ASSERT_TRUE(backend->readPixels(pixels, width, height));
        ASSERT_EQ(width, FRAME_W);
        ASSERT_EQ(height, FRAME_H);
    }

    // Pixel (x, y) counted from the top-left corner.
    Color4B pixel(int x, int y) const
    {
        const uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // The pixel under design point (x, y) with the viewport at one pixel a point.
    Color4B at(float x, float y) const { return pixel(static_cast<int>(x), static_cast<int>(FRAME_H - y)); }

    std::unique_ptr<RenderBackend> backend;
    Renderer renderer;
    Node* root = nullptr;
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
};

class RenderViewportTest : public RenderTest, public ::testing::WithParamInterface<float> {};

TEST_P(RenderViewportTest, SpriteCoversExactlyItsPixels)
{
    const float scale = GetParam();
    renderer.setViewport(scale, scale, FRAME_H);
    // 8 x 6 points centred on (12, 9): points x 8..16, y 6..12.
    Sprite* sprite = Sprite::createWithTexture(solidTexture(8, 6, RED));
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    sprite->setPosition(12.f, 9.f);
    root->addChild(sprite);
    drawFrame();

    const int left = static_cast<int>(8 * scale);
    const int right = static_cast<int>(16 * scale);   // first column past the sprite
    const int top = static_cast<int>(FRAME_H - 12 * scale);
    const int bottom = static_cast<int>(FRAME_H - 6 * scale);  // first row past the sprite
    EXPECT_TRUE(near(pixel(left, top), RED));
    EXPECT_TRUE(near(pixel(right - 1, bottom - 1), RED));
    EXPECT_TRUE(near(pixel(left - 1, top), BACKGROUND));
    EXPECT_TRUE(near(pixel(right, top), BACKGROUND));
    EXPECT_TRUE(near(pixel(left, top - 1), BACKGROUND));
    EXPECT_TRUE(near(pixel(left, bottom), BACKGROUND));
    EXPECT_TRUE(near(pixel(FRAME_W - 1, 0), BACKGROUND));
    EXPECT_TRUE(near(pixel(0, FRAME_H - 1), BACKGROUND));
}

INSTANTIATE_TEST_SUITE_P(RenderScales, RenderViewportTest, ::testing::Values(1.f, 2.f));

// Three sprites drawn over one spot; which colour ends on top.
struct OrderCase {
    const char* name;
    int localZ[3];
    float globalZ[3];
    Color4B top;
};

TEST_F(RenderTest, GlobalZBeatsLocalZAndTiesKeepVisitOrder)
{
    const OrderCase cases[] = {
        {"visit order by local z", {0, 1, 2}, {0, 0, 0}, BLUE},
        {"local z reorders the visit", {2, 1, 0}, {0, 0, 0}, RED},
        {"equal local z keeps insertion order", {0, 0, 0}, {0, 0, 0}, BLUE},
        {"global z beats local z", {5, 0, 0}, {0, 3, 0}, GREEN},
        {"negative global z goes under", {0, 1, 2}, {0, 0, -1}, GREEN},
        {"highest global z wins", {0, 1, 2}, {2.5f, 1, 0}, RED},
    };
    const Color4B colors[3] = {RED, GREEN, BLUE};
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        root->removeAllChildren();
        for (int i = 0; i < 3; ++i) {
            Sprite* s = block(colors[i], 10, 10, Vec2(5, 5));
            s->setGlobalZOrder(c.globalZ[i]);
            root->addChild(s, c.localZ[i]);
        }
        drawFrame();
        EXPECT_TRUE(near(at(10, 10), c.top));
    }
}

TEST_F(RenderTest, NegativeLocalZDrawsUnderTheParent)
{
    Sprite* parent = block(RED, 10, 10, Vec2(5, 5));
    parent->addChild(block(GREEN, 10, 10, Vec2(0, 0)), -1);
    parent->addChild(block(BLUE, 4, 4, Vec2(3, 3)), 1);
    root->addChild(parent);
    drawFrame();
    EXPECT_TRUE(near(at(6, 6), RED));
    EXPECT_TRUE(near(at(10, 10), BLUE));
}

TEST_F(RenderTest, ChildrenDoNotInheritTheParentsGlobalZ)
{
    Sprite* parent = block(RED, 10, 10, Vec2(5, 5));
    parent->setGlobalZOrder(2);
    // World 17..21 x 8..12, beside the parent, at global z 0.
    parent->addChild(block(BLUE, 4, 4, Vec2(12, 3)));
    Sprite* band = block(YELLOW, 30, 3, Vec2(0, 9));
    band->setGlobalZOrder(1);
    root->addChild(parent);
    root->addChild(band);
    drawFrame();
    EXPECT_TRUE(near(at(10, 10), RED));
    EXPECT_TRUE(near(at(19, 10), YELLOW));
    EXPECT_TRUE(near(at(19, 8.5f), BLUE));
}

} // namespace
