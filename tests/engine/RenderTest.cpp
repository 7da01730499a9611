// Drawing into a headless frame: what lands where, in which order, clipped
// and blended how; textures, sprite frames from a sheet and the caches.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/core/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlRenderBackend.h"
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
using engine_test::paintedTexture;

namespace {

constexpr int FRAME_W = 64;
constexpr int FRAME_H = 48;
const Color4B BACKGROUND{10, 20, 30, 255};
const Color4B RED{255, 0, 0, 255};
const Color4B GREEN{0, 255, 0, 255};
const Color4B BLUE{0, 0, 255, 255};
const Color4B YELLOW{255, 255, 0, 255};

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

class RenderTest : public engine_test::HeadlessFrameTest {
protected:
    RenderTest() : HeadlessFrameTest(FRAME_W, FRAME_H, BACKGROUND) {}

    void TearDown() override
    {
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        FileUtils::getInstance()->reset();
        Director::getInstance()->setContentScaleFactor(1.f);
        HeadlessFrameTest::TearDown();
    }

    // Pixel (x, y) counted from the top-left corner.
    Color4B pixel(int x, int y) const
    {
        const uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // The pixel under design point (x, y) with the viewport at one pixel a point.
    Color4B at(float x, float y) const { return pixel(static_cast<int>(x), static_cast<int>(FRAME_H - y)); }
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

INSTANTIATE_TEST_SUITE_P(RenderScales, RenderViewportTest, ::testing::Values(1.f, 2.f), engine_test::scaleName);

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

TEST_F(RenderTest, ClippingNodeShowsChildrenOnlyInsideTheStencil)
{
    // Stencil 10 x 8 points at (5, 6) in the clipping node, which sits at (10, 10).
    Node* stencil = Node::create();
    stencil->setContentSize(Size(10, 8));
    stencil->setPosition(5, 6);
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setPosition(10, 10);
    DrawNode* fill = DrawNode::create();
    fill->drawSolidRect(Vec2(-100, -100), Vec2(100, 100), Color4F(1, 0, 0, 1));
    clip->addChild(fill);
    root->addChild(clip);
    // Outside the clip, and drawn after it.
    root->addChild(block(GREEN, 2, 2, Vec2(40, 40)));
    drawFrame();

    // The world rectangle is x 15..25, y 16..24.
    EXPECT_TRUE(near(at(15, 16.5f), RED));
    EXPECT_TRUE(near(at(24.5f, 23.5f), RED));
    EXPECT_TRUE(near(at(14.5f, 20), BACKGROUND));
    EXPECT_TRUE(near(at(25.5f, 20), BACKGROUND));
    EXPECT_TRUE(near(at(20, 15.5f), BACKGROUND));
    EXPECT_TRUE(near(at(20, 24.5f), BACKGROUND));
    EXPECT_TRUE(near(at(41, 41), GREEN));
}

TEST_F(RenderTest, NestedClipsIntersectAndSortInsideTheirGroup)
{
    Node* outerStencil = Node::create();
    outerStencil->setContentSize(Size(20, 20));
    ClippingNode* outer = ClippingNode::create(outerStencil);
    outer->setPosition(10, 10);  // world 10..30
    Node* innerStencil = Node::create();
    innerStencil->setContentSize(Size(20, 20));
    innerStencil->setPosition(10, 10);
    ClippingNode* inner = ClippingNode::create(innerStencil);  // world 20..40, cut to 20..30
    Sprite* low = block(RED, 60, 40, Vec2(-20, -20));
    Sprite* high = block(BLUE, 60, 40, Vec2(-20, -20));
    high->setGlobalZOrder(1);
    // Visited after `high` but lower: the group sorts it underneath.
    inner->addChild(high);
    inner->addChild(low);
    outer->addChild(inner);
    root->addChild(outer);
    drawFrame();

    EXPECT_TRUE(near(at(25, 25), BLUE));
    EXPECT_TRUE(near(at(20.5f, 29.5f), BLUE));
    EXPECT_TRUE(near(at(15, 15), BACKGROUND));  // inside the outer clip only
    EXPECT_TRUE(near(at(35, 35), BACKGROUND));  // inside the inner clip only
    EXPECT_TRUE(near(at(30.5f, 25), BACKGROUND));
}

TEST_F(RenderTest, DisplayedOpacityBlendsOverTheBackground)
{
    struct Case {
        const char* name;
        uint8_t opacity;
        uint8_t parentOpacity;
        bool cascade;
        int expectedRed;
    };
    const Case cases[] = {
        {"opaque", 255, 255, false, 255},
        {"half", 128, 255, false, 128 + (BACKGROUND.r * 127) / 255},
        {"invisible", 0, 255, false, BACKGROUND.r},
        {"parent opacity does not cascade by default", 255, 128, false, 255},
        {"cascading parent dims the sprite", 255, 128, true, 128 + (BACKGROUND.r * 127) / 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root->removeAllChildren();
        Node* parent = Node::create();
        parent->setOpacity(c.parentOpacity);
        parent->setCascadeOpacityEnabled(c.cascade);
        Sprite* sprite = block(Color4B(255, 0, 0, 255), 10, 10, Vec2(5, 5));
        sprite->setOpacity(c.opacity);
        parent->addChild(sprite);
        root->addChild(parent);
        drawFrame();
        Color4B expected(static_cast<uint8_t>(c.expectedRed), 0, 0, 255);
        expected.g = static_cast<uint8_t>(BACKGROUND.g * (255 - c.opacity * (c.cascade ? c.parentOpacity : 255) / 255) / 255);
        expected.b = static_cast<uint8_t>(BACKGROUND.b * (255 - c.opacity * (c.cascade ? c.parentOpacity : 255) / 255) / 255);
        EXPECT_TRUE(near(at(10, 10), expected, 3));
    }
}

TEST_F(RenderTest, AliasAndLinearFilteringBothShowTheTexels)
{
    // 2 x 2 texels: red, green / blue, yellow (rows top to bottom), shown 16 times larger.
    Texture2D* checker = paintedTexture(2, 2, [](int x, int y) {
        const Color4B texels[2][2] = {{RED, GREEN}, {BLUE, YELLOW}};
        return texels[y][x];
    });
    Sprite* sprite = Sprite::createWithTexture(checker);
    sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    sprite->setPosition(8, 8);
    sprite->setScale(16);
    root->addChild(sprite);
    for (bool aliased : {true, false, true}) {
        SCOPED_TRACE(aliased ? "alias" : "linear");
        if (aliased) {
            checker->setAliasTexParameters();
        } else {
            checker->setAntiAliasTexParameters();
        }
        EXPECT_EQ(checker->isAliased(), aliased);
        drawFrame();
        // Outside the texel centres, where linear filtering has nothing to
        // mix with; the top-left texel is at the sprite's top left.
        EXPECT_TRUE(near(at(12, 36), RED, 8));
        EXPECT_TRUE(near(at(36, 36), GREEN, 8));
        EXPECT_TRUE(near(at(12, 12), BLUE, 8));
        EXPECT_TRUE(near(at(36, 12), YELLOW, 8));
        EXPECT_TRUE(near(at(7.5f, 20), BACKGROUND));
        // Just left of the red-green border: nearest keeps red, linear mixes in green.
        if (aliased) {
            EXPECT_TRUE(near(at(23.5f, 36), RED));
        } else {
            EXPECT_FALSE(near(at(23.5f, 36), RED, 4));
        }
    }
}

TEST_F(RenderTest, RectangleLargerThanTheImageRepeatsItAndFlipsMirror)
{
    // Left half red, right half green.
    Texture2D* halves = paintedTexture(4, 4, [](int x, int) { return x < 2 ? RED : GREEN; });
    Sprite* sprite = Sprite::createWithTexture(halves, Rect(0, 0, 12, 4));
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->getContentSize(), Size(12, 4));
    sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    sprite->setPosition(10, 10);
    root->addChild(sprite);
    const Color4B expected[6] = {RED, GREEN, RED, GREEN, RED, GREEN};
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "flipped" : "upright");
        sprite->setFlippedX(flipped);
        drawFrame();
        for (int i = 0; i < 6; ++i) {
            EXPECT_TRUE(near(at(10.5f + 2 * i, 12), expected[flipped ? 5 - i : i])) << "column pair " << i;
        }
        EXPECT_TRUE(near(at(22.5f, 12), BACKGROUND));
    }
    // Flipping in y swaps rows: the top texel row (blue) goes to the bottom.
    Texture2D* rows = paintedTexture(2, 2, [](int, int y) { return y == 0 ? BLUE : YELLOW; });
    Sprite* tall = Sprite::createWithTexture(rows);
    tall->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    tall->setPosition(40, 10);
    tall->setFlippedY(true);
    root->addChild(tall);
    drawFrame();
    EXPECT_TRUE(near(at(40.5f, 11.5f), YELLOW));
    EXPECT_TRUE(near(at(41.5f, 10.5f), BLUE));
}

TEST_F(RenderTest, QuadsSharingTextureAndBlendAreOneDrawCall)
{
    Texture2D* shared = solidTexture(4, 4, RED);
    Texture2D* other = solidTexture(4, 4, GREEN);
    struct Case {
        const char* name;
        std::vector<int> textures;  // 0 shared, 1 other
        std::size_t drawCalls;
    };
    const Case cases[] = {
        {"one texture", {0, 0, 0, 0}, 1},
        {"interleaved", {0, 1, 0}, 3},
        {"runs", {0, 0, 1, 1}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root->removeAllChildren();
        float x = 0;
        for (int t : c.textures) {
            Sprite* s = Sprite::createWithTexture(t == 0 ? shared : other);
            s->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
            s->setPosition(x, 0);
            x += 5;
            root->addChild(s);
        }
        root->visit(&renderer, AffineTransform::IDENTITY, 0);
        EXPECT_EQ(renderer.getQueuedCommandCount(), c.textures.size());
        renderer.render(BACKGROUND);
        EXPECT_EQ(renderer.getQueuedCommandCount(), 0u);
        EXPECT_EQ(renderer.getLastDrawCallCount(), c.drawCalls);
    }
    drawFrame();
    EXPECT_TRUE(near(at(1, 1), RED));
    EXPECT_TRUE(near(at(16, 1), GREEN));

    // Sprites wholly off the frame queue nothing; one touching its edge does.
    root->removeAllChildren();
    const Vec2 corners[] = {{-4, 0}, {FRAME_W, 0}, {0, -4}, {0, FRAME_H}, {-3, -3}};
    for (const Vec2& corner : corners) root->addChild(block(RED, 4, 4, corner));
    root->visit(&renderer, AffineTransform::IDENTITY, 0);
    EXPECT_EQ(renderer.getQueuedCommandCount(), 1u);
    renderer.render(BACKGROUND);
}

TEST_F(RenderTest, PremultipliedCustomDrawingAddsLightAtAlphaZero)
{
    struct Case {
        const char* name;
        Color4B color;  // premultiplied
        Color4B expected;
    };
    const Case cases[] = {
        // A surface drawn with alpha 0 adds its colour: it must stay visible.
        {"alpha zero", Color4B(0, 0, 200, 0), Color4B(10, 20, 230, 255)},
        {"opaque", Color4B(0, 200, 0, 255), Color4B(0, 200, 0, 255)},
        {"half", Color4B(100, 0, 0, 128), Color4B(100 + 10 * 127 / 255, 20 * 127 / 255, 30 * 127 / 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root->removeAllChildren();
        int calls = 0;
        CustomDrawNode* surface = CustomDrawNode::create([&](Renderer& r, const AffineTransform& toWorld) {
            ++calls;
            // A strip of 6 vertices covering local 0..20 x 0..10.
            const Vec2 positions[6] = {{0, 0}, {0, 10}, {10, 0}, {10, 10}, {20, 0}, {20, 10}};
            const Color4B colors[6] = {c.color, c.color, c.color, c.color, c.color, c.color};
            CustomDrawNode::drawTriangleStrip(r, toWorld, positions, colors, 6);
        });
        surface->setPosition(20, 20);
        root->addChild(surface);
        drawFrame();
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(near(at(30, 25), c.expected, 3));
        EXPECT_TRUE(near(at(39.5f, 20.5f), c.expected, 3));
        EXPECT_TRUE(near(at(41, 25), BACKGROUND));
    }
}

TEST_F(RenderTest, SavedFramePngDecodesToTheSamePixels)
{
    root->addChild(block(RED, 10, 10, Vec2(3, 3)));
    Sprite* half = block(GREEN, 20, 5, Vec2(8, 8));
    half->setOpacity(100);
    root->addChild(half);
    drawFrame();
    std::string path = ::testing::TempDir() + "render_frame.png";
    ASSERT_TRUE(backend->saveFramePng(path));
    Image* image = Image::create();
    ASSERT_TRUE(image->initWithImageFile(path));
    ASSERT_EQ(image->getWidth(), FRAME_W);
    ASSERT_EQ(image->getHeight(), FRAME_H);
    EXPECT_EQ(image->getData(), pixels);
    std::remove(path.c_str());
}

TEST_F(RenderTest, ImagesRoundTripThroughPngAndJpeg)
{
    Texture2D* source = paintedTexture(8, 8, [](int x, int y) { return x < 4 ? RED : Color4B(0, 0, 255, y < 4 ? 255 : 0); });
    Image* image = Image::create();
    ASSERT_TRUE(image->initWithRawData(source->getPixels().data(), 8, 8));
    std::string png = ::testing::TempDir() + "render_image.png";
    std::string jpg = ::testing::TempDir() + "render_image.jpg";
    ASSERT_TRUE(image->saveToFile(png));
    ASSERT_TRUE(image->saveToFile(jpg));
    EXPECT_FALSE(image->saveToFile(::testing::TempDir() + "render_image.bmpx"));

    Image* fromPng = Image::create();
    ASSERT_TRUE(fromPng->initWithImageFile(png));
    EXPECT_EQ(fromPng->getData(), image->getData());
    // JPEG keeps no alpha: every pixel comes back opaque, colours close.
    Image* fromJpg = Image::create();
    ASSERT_TRUE(fromJpg->initWithImageFile(jpg));
    ASSERT_EQ(fromJpg->getWidth(), 8);
    EXPECT_EQ(fromJpg->getData()[(7 * 8 + 7) * 4 + 3], 255);
    EXPECT_NEAR(fromJpg->getData()[0], 255, 24);
    EXPECT_NEAR(fromJpg->getData()[(7 * 8 + 7) * 4 + 2], 255, 24);

    const uint8_t garbage[] = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    EXPECT_FALSE(Image::create()->initWithImageData(garbage, sizeof garbage, "garbage"));
    EXPECT_EQ(Texture2D::createWithImageData(garbage, sizeof garbage, "garbage"), nullptr);
    std::remove(png.c_str());
    std::remove(jpg.c_str());
}

TEST_F(RenderTest, TexturesSurviveTheirBackEndAndFollowPixelUpdates)
{
    Texture2D* texture = solidTexture(4, 4, RED);
    Sprite* sprite = block(RED, 4, 4, Vec2(2, 2));
    sprite->setTexture(texture);
    root->addChild(sprite);
    drawFrame();
    EXPECT_TRUE(near(at(3, 3), RED));
    EXPECT_EQ(texture->getBackendOwner(), backend.get());

    // A new back end after the old one is gone.
    backend = createHeadlessBackend(FRAME_W, FRAME_H);
    ASSERT_TRUE(backend);
    EXPECT_EQ(texture->getBackendOwner(), nullptr);
    renderer.setBackend(backend.get());
    drawFrame();
    EXPECT_TRUE(near(at(3, 3), RED));

    // New pixels are uploaded again.
    std::vector<uint8_t> blue(4 * 4 * 4);
    for (std::size_t i = 0; i < blue.size(); i += 4) {
        blue[i + 2] = 255;
        blue[i + 3] = 255;
    }
    texture->updatePixels(blue.data(), 4, 4);
    drawFrame();
    EXPECT_TRUE(near(at(3, 3), BLUE));

    // Two back ends alive: the second takes the texture over.
    std::unique_ptr<RenderBackend> second = createHeadlessBackend(FRAME_W, FRAME_H);
    Renderer other;
    other.setBackend(second.get());
    other.setViewport(1, 1, FRAME_H);
    root->visit(&other, AffineTransform::IDENTITY, 0);
    other.render(BACKGROUND);
    EXPECT_EQ(texture->getBackendOwner(), second.get());
    std::vector<uint8_t> secondPixels;
    int w = 0;
    int h = 0;
    ASSERT_TRUE(second->readPixels(secondPixels, w, h));
    drawFrame();
    EXPECT_EQ(secondPixels, pixels);
}

class SpriteSheetTest : public RenderTest, public ::testing::WithParamInterface<float> {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        FileUtils::getInstance()->addSearchPath(POCKO_FIXTURES);
    }
};

TEST_P(SpriteSheetTest, FramesComeInPointsAndDrawUpright)
{
    const float factor = GetParam();
    Director::getInstance()->setContentScaleFactor(factor);
    // One design point is `factor` pixels, so the sheet's texels land 1:1.
    renderer.setViewport(factor, factor, FRAME_H);
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("render/sheet.plist"));
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("render/sheet.plist"));
    // The malformed entry is skipped, the rest load.
    EXPECT_EQ(cache->getSpriteFrameCount(), 4u);
    EXPECT_EQ(cache->getSpriteFrameByName("broken"), nullptr);

    SpriteFrame* arrowFrame = cache->getSpriteFrameByName("arrow");
    ASSERT_TRUE(arrowFrame);
    EXPECT_TRUE(arrowFrame->isRotated());
    EXPECT_EQ(arrowFrame->getRect(), Rect(8 / factor, 0, 6 / factor, 2 / factor));

    auto pointAt = [&](float px, float py) { return pixel(static_cast<int>(px), static_cast<int>(py)); };

    // Rotated in the sheet, upright on screen: 6 x 2 pixels, green then blue.
    Sprite* arrow = Sprite::createWithSpriteFrameName("arrow");
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->getContentSize(), Size(6 / factor, 2 / factor));
    arrow->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    arrow->setPosition(10 / factor, 10 / factor);
    root->addChild(arrow);

    // Trimmed: the 4 x 4 picture sits in the bottom-right quarter of its 8 x 8 box.
    Sprite* trimmed = Sprite::createWithSpriteFrameName("trimmed");
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(trimmed->getContentSize(), Size(8 / factor, 8 / factor));
    trimmed->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    trimmed->setPosition(30 / factor, 10 / factor);
    root->addChild(trimmed);
    drawFrame();

    // Pixel rows: the arrow spans frame pixels y 36..38 (10..12 up from the bottom).
    EXPECT_TRUE(near(pointAt(10.5f, 36.5f), GREEN));
    EXPECT_TRUE(near(pointAt(12.5f, 37.5f), GREEN));
    EXPECT_TRUE(near(pointAt(13.5f, 36.5f), BLUE));
    EXPECT_TRUE(near(pointAt(15.5f, 37.5f), BLUE));
    EXPECT_TRUE(near(pointAt(16.5f, 37.5f), BACKGROUND));
    EXPECT_TRUE(near(pointAt(11.5f, 35.5f), BACKGROUND));
    // The trimmed box covers x 30..38, y 10..18 up: picture at x 34..38, y 10..14.
    EXPECT_TRUE(near(pointAt(34.5f, 37.5f), YELLOW));
    EXPECT_TRUE(near(pointAt(37.5f, 34.5f), YELLOW));
    EXPECT_TRUE(near(pointAt(33.5f, 37.5f), BACKGROUND));
    EXPECT_TRUE(near(pointAt(35.5f, 33.5f), BACKGROUND));

    // Switching frames: the content size follows; a missing name changes nothing.
    arrow->setSpriteFrame("block");
    EXPECT_EQ(arrow->getContentSize(), Size(4 / factor, 4 / factor));
    EXPECT_EQ(arrow->getSpriteFrame(), cache->getSpriteFrameByName("block"));
    arrow->setSpriteFrame("no such frame");
    EXPECT_EQ(arrow->getContentSize(), Size(4 / factor, 4 / factor));
    drawFrame();
    EXPECT_TRUE(near(pointAt(13.5f, 34.5f), RED));
    EXPECT_TRUE(near(pointAt(14.5f, 34.5f), BACKGROUND));
}

TEST_F(SpriteSheetTest, MirrorsAndQuarterTurnsShowEveryCornerWhereItBelongs)
{
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("render/sheet.plist"));
    // Upright: red green / blue yellow, as a plain texture and as a frame the
    // sheet keeps turned.
    Texture2D* plain = paintedTexture(2, 2, [](int x, int y) {
        const Color4B texels[2][2] = {{RED, GREEN}, {BLUE, YELLOW}};
        return texels[y][x];
    });
    struct Texel {
        Vec2 centre;  // upright, y up
        Color4B color;
    };
    const Texel texels[4] = {{{-1, 1}, RED}, {{1, 1}, GREEN}, {{-1, -1}, BLUE}, {{1, -1}, YELLOW}};
    plain->setAliasTexParameters();
    SpriteFrameCache::getInstance()->getSpriteFrameByName("corners")->getTexture()->setAliasTexParameters();
    for (bool fromSheet : {false, true}) {
        for (int mask = 0; mask < 8; ++mask) {
            for (int quarter = 0; quarter < 4; ++quarter) {
                bool flipX = mask & 1, flipY = mask & 2, mirrored = mask & 4;
                SCOPED_TRACE(::testing::Message() << (fromSheet ? "sheet" : "texture") << " flipX " << flipX
                                                  << " flipY " << flipY << " scaleX<0 " << mirrored << " turn "
                                                  << quarter * 90);
                root->removeAllChildren();
                Sprite* sprite = fromSheet ? Sprite::createWithSpriteFrameName("corners") : Sprite::createWithTexture(plain);
                ASSERT_TRUE(sprite);
                sprite->setFlippedX(flipX);
                sprite->setFlippedY(flipY);
                sprite->setScale(mirrored ? -8.f : 8.f, 8.f);
                sprite->setRotation(quarter * 90.f);
                sprite->setPosition(32, 24);
                root->addChild(sprite);
                drawFrame();
                for (const Texel& texel : texels) {
                    Vec2 p = texel.centre;
                    if (flipX) p.x = -p.x;
                    if (flipY) p.y = -p.y;
                    if (mirrored) p.x = -p.x;
                    for (int q = 0; q < quarter; ++q) p = Vec2(p.y, -p.x);  // a quarter clockwise
                    EXPECT_TRUE(near(at(32 + p.x * 4, 24 + p.y * 4), texel.color));
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RenderScales, SpriteSheetTest, ::testing::Values(1.f, 2.f), engine_test::scaleName);

TEST_F(SpriteSheetTest, MissingFramesAndFilesGiveNull)
{
    EXPECT_EQ(Sprite::createWithSpriteFrameName("block"), nullptr);
    EXPECT_EQ(Sprite::create("render/no-such-image.png"), nullptr);
    EXPECT_EQ(TextureCache::getInstance()->addImage("render/no-such-image.png"), nullptr);
    EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("render/no-such-sheet.plist"));
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameCount(), 0u);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);

    Sprite* empty = Sprite::create();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->getContentSize(), Size::ZERO);
    EXPECT_EQ(empty->getSpriteFrame(), nullptr);
    root->addChild(empty);
    root->visit(&renderer, AffineTransform::IDENTITY, 0);
    EXPECT_EQ(renderer.getQueuedCommandCount(), 0u);
    renderer.render(BACKGROUND);
}

TEST_F(SpriteSheetTest, RemovingUnusedFramesKeepsTheHeldOnes)
{
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("render/sheet.plist"));
    Sprite* sprite = Sprite::createWithSpriteFrameName("block");
    root->addChild(sprite);
    // An animation or action holding a frame keeps it too.
    SpriteFrame* held = cache->getSpriteFrameByName("arrow");
    held->retain();
    AutoreleasePool::getInstance()->clear();

    cache->removeUnusedSpriteFrames();
    EXPECT_NE(cache->getSpriteFrameByName("block"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("arrow"), held);
    EXPECT_EQ(cache->getSpriteFrameByName("trimmed"), nullptr);

    // Loading the sheet again brings back only what was dropped.
    ASSERT_TRUE(cache->addSpriteFramesWithFile("render/sheet.plist"));
    EXPECT_EQ(cache->getSpriteFrameByName("arrow"), held);
    EXPECT_NE(cache->getSpriteFrameByName("trimmed"), nullptr);

    held->release();
    root->removeAllChildren();
    AutoreleasePool::getInstance()->clear();
    cache->removeUnusedSpriteFrames();
    EXPECT_EQ(cache->getSpriteFrameCount(), 0u);

    // Removing by sheet drops every frame it brought, held or not.
    ASSERT_TRUE(cache->addSpriteFramesWithFile("render/sheet.plist"));
    Sprite* keeper = Sprite::createWithSpriteFrameName("block");
    keeper->retain();
    cache->removeSpriteFramesFromFile("render/sheet.plist");
    EXPECT_EQ(cache->getSpriteFrameCount(), 0u);
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("render/sheet.plist"));
    // The sprite still shows its frame.
    EXPECT_NE(keeper->getTexture(), nullptr);
    keeper->release();
}

TEST_F(SpriteSheetTest, TextureCacheSharesByPathAndDropsUnused)
{
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* first = cache->addImage("render/sheet.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getPixelsWide(), 16);
    EXPECT_EQ(first->getPixelsHigh(), 8);
    // The resolved path and an absolute name find the same texture.
    EXPECT_EQ(cache->addImage(first->getPath()), first);
    EXPECT_EQ(cache->addImage("render/sheet.png"), first);
    EXPECT_EQ(cache->getTextureForKey("render/sheet.png"), first);
    EXPECT_EQ(cache->getTextureCount(), 1u);

    Image* image = Image::create();
    ASSERT_TRUE(image->initWithRawData(first->getPixels().data(), 16, 8));
    Texture2D* keyed = cache->addImage(image, "downloaded/avatar");
    ASSERT_TRUE(keyed);
    EXPECT_EQ(cache->getTextureForKey("downloaded/avatar"), keyed);
    EXPECT_EQ(cache->addImage(image, "downloaded/avatar"), keyed);

    Sprite* user = Sprite::createWithTexture(keyed);
    user->retain();
    AutoreleasePool::getInstance()->clear();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey("render/sheet.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("downloaded/avatar"), keyed);
    cache->removeTextureForKey("downloaded/avatar");
    EXPECT_EQ(cache->getTextureCount(), 0u);
    EXPECT_EQ(user->getTexture(), keyed);
    user->release();
}

} // namespace

// Sprites drawn larger than their texels, as hd art is on a frame of four
// pixels a point: the software back end keeps scaled copies of them, which
// must show what the texture holds now, at every size drawn, blended where
// the texels are not opaque.
class ScaledSpriteTest : public RenderTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ScaledSpriteTest, ScaledCopiesBlendAndFollowTheirTexture)
{
    const bool aliased = GetParam();
    const Color4B halfGreen{0, 255, 0, 128};
    const Color4B clear{255, 255, 255, 0};
    // One row of four runs of three texels (so that linear filtering has
    // nothing else to mix in at a run's middle): opaque, half-transparent
    // green, transparent, opaque blue.
    auto paint = [&](const Color4B& first) {
        return paintedTexture(12, 1, [&](int x, int) {
            const Color4B runs[4] = {first, halfGreen, clear, BLUE};
            return runs[x / 3];
        });
    };
    Texture2D* texture = paint(RED);
    if (aliased) texture->setAliasTexParameters();
    auto place = [&](float scale, float y) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        sprite->setPosition(4, y);
        sprite->setScale(scale);
        root->addChild(sprite);
    };
    place(4, 4);
    place(2, 30);
    // The middle of run `run` in the copy at `scale`.
    auto middle = [](int run, float scale) { return 4 + (3 * run + 1.5f) * scale; };
    const Color4B blended{static_cast<uint8_t>(BACKGROUND.r / 2), static_cast<uint8_t>((255 + BACKGROUND.g) / 2),
                          static_cast<uint8_t>(BACKGROUND.b / 2), 255};
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame == 0 ? "first frame" : "second frame");
        drawFrame();
        EXPECT_TRUE(near(at(middle(0, 4), 6), RED));
        EXPECT_TRUE(near(at(middle(1, 4), 6), blended, 3));
        EXPECT_TRUE(near(at(middle(2, 4), 6), BACKGROUND));
        EXPECT_TRUE(near(at(middle(3, 4), 6), BLUE));
        EXPECT_TRUE(near(at(middle(0, 2), 31), RED));
        EXPECT_TRUE(near(at(middle(3, 2), 31), BLUE));
        // Each copy keeps its own size.
        EXPECT_TRUE(near(at(28.5f, 31), BACKGROUND));
        EXPECT_TRUE(near(at(52.5f, 6), BACKGROUND));
    }
    // New pixels show at once in every scaled copy.
    Texture2D* yellow = paint(YELLOW);
    texture->updatePixels(yellow->getPixels().data(), 12, 1);
    drawFrame();
    EXPECT_TRUE(near(at(middle(0, 4), 6), YELLOW));
    EXPECT_TRUE(near(at(middle(0, 2), 31), YELLOW));
    EXPECT_TRUE(near(at(middle(1, 4), 6), blended, 3));
}

INSTANTIATE_TEST_SUITE_P(Filters, ScaledSpriteTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "Alias" : "Linear"; });

// The software back end draws see-through copies into a headless frame
// itself (opaque runs copied, empty ones skipped, the rest blended): every
// pixel must be the one SDL's own blitter gives, including where a copy
// runs off the frame, and at every alpha.
TEST_F(RenderTest, SeeThroughCopiesGiveSdlsOwnPixels)
{
    constexpr int W = 48;
    constexpr int H = 40;
    // Rows of every kind: empty, opaque, and mixed ones with runs of
    // opaque, empty and graded texels of many lengths.
    auto paint = [](int x, int y) -> Color4B {
        const uint8_t r = static_cast<uint8_t>(x * 5 + y * 3);
        const uint8_t g = static_cast<uint8_t>(255 - x * 7);
        const uint8_t b = static_cast<uint8_t>(y * 11 + 40);
        if (y % 9 == 0) return {r, g, b, 0};
        if (y % 9 == 1) return {r, g, b, 255};
        const int run = (x / (1 + y % 5)) % 3;
        const uint8_t a = run == 0 ? 255 : run == 1 ? 0 : static_cast<uint8_t>((x * 37 + y * 53) % 256);
        return {r, g, b, a};
    };
    Texture2D* texture = paintedTexture(W, H, paint);
    const int corners[2][2] = {{-4, -6}, {30, 20}};
    for (const auto& corner : corners) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        sprite->setPosition(static_cast<float>(corner[0]), static_cast<float>(corner[1]));
        root->addChild(sprite);
    }
    drawFrame();

    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, FRAME_W, FRAME_H, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_TRUE(frame && picture);
    SDL_FillRect(frame, nullptr, SDL_MapRGBA(frame->format, BACKGROUND.r, BACKGROUND.g, BACKGROUND.b, BACKGROUND.a));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Color4B c = paint(x, y);
            uint8_t* p = static_cast<uint8_t*>(picture->pixels) + y * picture->pitch + x * 4;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_BLEND);
    for (const auto& corner : corners) {
        SDL_Rect to{corner[0], FRAME_H - corner[1] - H, W, H};
        SDL_BlitSurface(picture, nullptr, frame, &to);
    }
    int wrong = 0;
    for (int y = 0; y < FRAME_H && wrong < 5; ++y)
        for (int x = 0; x < FRAME_W && wrong < 5; ++x) {
            const uint8_t* e = static_cast<const uint8_t*>(frame->pixels) + y * frame->pitch + x * 4;
            const Color4B expected{e[0], e[1], e[2], e[3]};
            const Color4B got = pixel(x, y);
            if (got.r != expected.r || got.g != expected.g || got.b != expected.b || got.a != expected.a) {
                ++wrong;
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): got (" << int(got.r) << "," << int(got.g) << ","
                              << int(got.b) << "," << int(got.a) << ") expected (" << int(expected.r) << ","
                              << int(expected.g) << "," << int(expected.b) << "," << int(expected.a) << ")";
            }
        }
    SDL_FreeSurface(picture);
    SDL_FreeSurface(frame);
}

// Copies into a headless frame are drawn together, each pixel only by the
// copies no later opaque texel covers. The frame must be the one SDL's own
// blitter gives when it draws every copy in turn: whatever overlaps, runs off
// the frame, is cut by a clip, scaled, or drawn by SDL in between.
// Compares a frame with SDL's own drawing of it, naming the first few
// pixels that differ.
template <typename Pixel>
void expectSameAsSdl(const SDL_Surface* expected, int width, int height, Pixel pixel)
{
    int wrong = 0;
    for (int y = 0; y < height && wrong < 5; ++y)
        for (int x = 0; x < width && wrong < 5; ++x) {
            const uint8_t* e = static_cast<const uint8_t*>(expected->pixels) + y * expected->pitch + x * 4;
            const Color4B got = pixel(x, y);
            if (got.r != e[0] || got.g != e[1] || got.b != e[2] || got.a != e[3]) {
                ++wrong;
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): got (" << int(got.r) << "," << int(got.g) << ","
                              << int(got.b) << "," << int(got.a) << ") expected (" << int(e[0]) << "," << int(e[1])
                              << "," << int(e[2]) << "," << int(e[3]) << ")";
            }
        }
}

struct LayerCase {
    const char* name;
    struct Layer {
        bool holes;       // runs of opaque, empty and graded texels; else opaque
        int w, h;         // texels
        float x, y;       // bottom-left corner, points (one pixel a point)
        int scale;        // drawn at this many pixels a texel
        uint8_t opacity;  // below 255: a colour SDL draws itself
        bool clipped;     // inside the clip (x 15..25, y 16..24)
    };
    std::vector<Layer> layers;
};

class LayeredCopyTest : public RenderTest, public ::testing::WithParamInterface<LayerCase> {};

Color4B layerTexel(bool holes, int x, int y)
{
    const uint8_t r = static_cast<uint8_t>(x * 9 + y * 3);
    const uint8_t g = static_cast<uint8_t>(255 - x * 5 - y);
    const uint8_t b = static_cast<uint8_t>(y * 13 + 7);
    if (!holes) return {r, g, b, 255};
    const int run = (x / (1 + y % 4) + y / 3) % 3;
    const uint8_t a = run == 0 ? 255 : run == 1 ? 0 : static_cast<uint8_t>((x * 41 + y * 29) % 256);
    return {r, g, b, a};
}

TEST_P(LayeredCopyTest, FrameIsSdlsOwnDrawingOfEveryCopy)
{
    const LayerCase& c = GetParam();
    Node* parent = root;
    ClippingNode* clip = nullptr;
    for (const LayerCase::Layer& layer : c.layers) {
        Texture2D* texture =
            paintedTexture(layer.w, layer.h, [&](int x, int y) { return layerTexel(layer.holes, x, y); });
        Sprite* sprite = Sprite::createWithTexture(texture);
        ASSERT_TRUE(sprite);
        sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        sprite->setPosition(layer.x, layer.y);
        sprite->setScale(static_cast<float>(layer.scale));
        sprite->setOpacity(layer.opacity);
        if (layer.clipped && !clip) {
            Node* stencil = Node::create();
            stencil->setContentSize(Size(10, 8));
            stencil->setPosition(15, 16);
            clip = ClippingNode::create(stencil);
            root->addChild(clip);
        }
        parent = layer.clipped ? static_cast<Node*>(clip) : root;
        parent->addChild(sprite);
    }
    drawFrame();

    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, FRAME_W, FRAME_H, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_TRUE(frame);
    SDL_FillRect(frame, nullptr, SDL_MapRGBA(frame->format, BACKGROUND.r, BACKGROUND.g, BACKGROUND.b, BACKGROUND.a));
    for (const LayerCase::Layer& layer : c.layers) {
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, layer.w, layer.h, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_TRUE(picture);
        for (int y = 0; y < layer.h; ++y)
            for (int x = 0; x < layer.w; ++x) {
                const Color4B t = layerTexel(layer.holes, x, y);
                uint8_t* p = static_cast<uint8_t*>(picture->pixels) + y * picture->pitch + x * 4;
                p[0] = t.r;
                p[1] = t.g;
                p[2] = t.b;
                p[3] = t.a;
            }
        SDL_Surface* drawn = picture;
        if (layer.scale != 1) {
            drawn = SDL_CreateRGBSurfaceWithFormat(0, layer.w * layer.scale, layer.h * layer.scale, 32,
                                                   SDL_PIXELFORMAT_RGBA32);
            ASSERT_TRUE(drawn);
            SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
            ASSERT_EQ(SDL_SoftStretchLinear(picture, nullptr, drawn, nullptr), 0);
        }
        SDL_SetSurfaceBlendMode(drawn, SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceAlphaMod(drawn, layer.opacity);
        const SDL_Rect clipRect{15, FRAME_H - 24, 10, 8};
        SDL_SetClipRect(frame, layer.clipped ? &clipRect : nullptr);
        SDL_Rect to{static_cast<int>(layer.x), FRAME_H - static_cast<int>(layer.y) - drawn->h, drawn->w, drawn->h};
        SDL_BlitSurface(drawn, nullptr, frame, &to);
        if (drawn != picture) SDL_FreeSurface(drawn);
        SDL_FreeSurface(picture);
    }
    expectSameAsSdl(frame, FRAME_W, FRAME_H, [this](int x, int y) { return pixel(x, y); });
    SDL_FreeSurface(frame);
}

INSTANTIATE_TEST_SUITE_P(
    Stacks, LayeredCopyTest,
    ::testing::Values(
        // A whole-frame picture, see-through ones over it, opaque blocks over those.
        LayerCase{"BackgroundUnderEverything",
                  {{false, FRAME_W, FRAME_H, 0, 0, 1, 255, false},
                   {true, 48, 40, -4, -6, 1, 255, false},
                   {true, 40, 30, 30, 20, 1, 255, false},
                   {false, 20, 10, 10, 10, 1, 255, false},
                   {true, 12, 12, 14, 12, 1, 255, false},
                   {false, 6, 30, 58, 2, 1, 255, false}}},
        // No picture under all of it: the clear shows between the copies.
        LayerCase{"ClearInTheGaps",
                  {{true, 48, 40, -4, -6, 1, 255, false},
                   {false, 30, 8, 40, 30, 1, 255, false},
                   {true, 16, 16, 50, 40, 1, 255, false},
                   {false, 10, 10, 0, 0, 1, 255, false}}},
        // SDL blends a dimmed copy between the others; the order holds.
        LayerCase{"SdlDrawsOneBetween",
                  {{false, FRAME_W, FRAME_H, 0, 0, 1, 255, false},
                   {true, 40, 30, 5, 5, 1, 255, false},
                   {false, 20, 20, 20, 10, 1, 128, false},
                   {true, 30, 24, 10, 8, 1, 255, false},
                   {false, 8, 8, 12, 12, 1, 255, false}}},
        // Opaque and see-through copies cut by a clip, over and under others.
        LayerCase{"ClipCutsSome",
                  {{true, 48, 40, -4, -6, 1, 255, false},
                   {false, 30, 30, 5, 5, 1, 255, true},
                   {true, 24, 20, 12, 14, 1, 255, true},
                   {true, 40, 30, 14, 16, 1, 255, false}}},
        // Scaled copies (kept at their drawn size) among unscaled ones.
        LayerCase{"ScaledAmongOthers",
                  {{false, 32, 24, 0, 0, 2, 255, false},
                   {true, 20, 16, 4, 4, 2, 255, false},
                   {false, 10, 10, 30, 20, 1, 255, false},
                   {true, 12, 10, 20, 14, 3, 255, false}}}),
    [](const ::testing::TestParamInfo<LayerCase>& param) { return std::string(param.param.name); });

// A scaled, mirrored sprite is kept as SDL mirrors it: its pixels are the
// ones SDL's own renderer draws for the same copy, mirrored either way,
// filtered either way, and where it runs off the frame.
struct MirrorCase {
    const char* name;
    bool flipX;
    bool flipY;
    bool alias;
    int scale;
    float x, y;  // bottom-left corner, points
    bool overOthers = false;  // drawn over a see-through sprite, not only the clear
};

class MirroredCopyTest : public RenderTest, public ::testing::WithParamInterface<MirrorCase> {};

TEST_P(MirroredCopyTest, PixelsAreSdlsOwn)
{
    const MirrorCase& c = GetParam();
    // A frame of 14 x 10 texels out of a larger sheet.
    constexpr int SHEET_W = 24;
    constexpr int SHEET_H = 16;
    const SDL_Rect frameRect{5, 3, 14, 10};
    auto texel = [](int x, int y) { return layerTexel(true, x, y); };
    Texture2D* sheet = paintedTexture(SHEET_W, SHEET_H, texel);
    if (c.alias) sheet->setAliasTexParameters();
    Sprite* sprite = Sprite::createWithTexture(
        sheet, Rect(static_cast<float>(frameRect.x), static_cast<float>(frameRect.y), static_cast<float>(frameRect.w),
                    static_cast<float>(frameRect.h)));
    ASSERT_TRUE(sprite);
    sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    sprite->setPosition(c.x, c.y);
    sprite->setScale(static_cast<float>(c.scale));
    sprite->setFlippedX(c.flipX);
    sprite->setFlippedY(c.flipY);
    constexpr int UNDER_W = 40;
    constexpr int UNDER_H = 30;
    Texture2D* under = paintedTexture(UNDER_W, UNDER_H, [](int x, int y) { return layerTexel(true, y, x); });
    if (c.overOthers) {
        Sprite* below = Sprite::createWithTexture(under);
        ASSERT_TRUE(below);
        below->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        below->setPosition(4, 6);
        root->addChild(below);
    }
    root->addChild(sprite);
    // Drawn twice: the second frame draws from the kept copy.
    drawFrame();
    drawFrame();

    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, FRAME_W, FRAME_H, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_TRUE(frame);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(frame);
    ASSERT_TRUE(sdl);
    SDL_SetRenderDrawColor(sdl, BACKGROUND.r, BACKGROUND.g, BACKGROUND.b, BACKGROUND.a);
    SDL_RenderClear(sdl);
    SDL_Texture* underTexture =
        SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, UNDER_W, UNDER_H);
    ASSERT_TRUE(underTexture);
    if (c.overOthers) {
        SDL_UpdateTexture(underTexture, nullptr, under->getPixels().data(), UNDER_W * 4);
        SDL_SetTextureBlendMode(underTexture, SDL_BLENDMODE_BLEND);
        const SDL_FRect underTo{4, FRAME_H - 6.f - UNDER_H, UNDER_W, UNDER_H};
        SDL_RenderCopyF(sdl, underTexture, nullptr, &underTo);
    }
    SDL_Texture* texture = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, SHEET_W, SHEET_H);
    ASSERT_TRUE(texture);
    SDL_UpdateTexture(texture, nullptr, sheet->getPixels().data(), SHEET_W * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, c.alias ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    const float w = static_cast<float>(frameRect.w * c.scale);
    const float h = static_cast<float>(frameRect.h * c.scale);
    const SDL_FRect to{c.x, FRAME_H - c.y - h, w, h};
    const int flip = (c.flipX ? SDL_FLIP_HORIZONTAL : 0) | (c.flipY ? SDL_FLIP_VERTICAL : 0);
    SDL_RenderCopyExF(sdl, texture, &frameRect, &to, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    SDL_RenderFlush(sdl);
    expectSameAsSdl(frame, FRAME_W, FRAME_H, [this](int x, int y) { return pixel(x, y); });
    SDL_DestroyTexture(texture);
    SDL_DestroyTexture(underTexture);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(frame);
}

INSTANTIATE_TEST_SUITE_P(Flips, MirroredCopyTest,
                         ::testing::Values(MirrorCase{"LeftRightLinear", true, false, false, 2, 6, 4},
                                           MirrorCase{"UpDownLinear", false, true, false, 3, 2, 1},
                                           MirrorCase{"BothWaysAlias", true, true, true, 2, 10, 8},
                                           MirrorCase{"LeftRightAlias", true, false, true, 3, 20, 2},
                                           MirrorCase{"OffTheFrame", true, false, false, 3, -9, 30},
                                           MirrorCase{"OverOthersLinear", true, false, false, 2, 6, 4, true},
                                           MirrorCase{"OverOthersBothWays", true, true, true, 3, 3, 2, true}),
                         [](const ::testing::TestParamInfo<MirrorCase>& param) {
                             return std::string(param.param.name);
                         });

// A tinted or faded sprite over see-through others: every pixel is the one
// SDL's own renderer gives for the same copies, unscaled or scaled, tinted,
// faded or both, and where it runs off the frame.
struct TintCase {
    const char* name;
    Color3B tint;
    uint8_t opacity;
    int scale;
    float x, y;  // bottom-left corner, points
};

class TintedCopyTest : public RenderTest, public ::testing::WithParamInterface<TintCase> {};

TEST_P(TintedCopyTest, PixelsAreSdlsOwn)
{
    const TintCase& c = GetParam();
    constexpr int UNDER_W = 40;
    constexpr int UNDER_H = 30;
    constexpr int SHEET_W = 24;
    constexpr int SHEET_H = 16;
    const SDL_Rect frameRect{3, 2, 17, 12};
    Texture2D* under = paintedTexture(UNDER_W, UNDER_H, [](int x, int y) { return layerTexel(true, y, x); });
    Texture2D* sheet = paintedTexture(SHEET_W, SHEET_H, [](int x, int y) { return layerTexel(true, x, y); });
    Sprite* below = Sprite::createWithTexture(under);
    ASSERT_TRUE(below);
    below->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    below->setPosition(4, 6);
    root->addChild(below);
    Sprite* sprite = Sprite::createWithTexture(
        sheet, Rect(static_cast<float>(frameRect.x), static_cast<float>(frameRect.y), static_cast<float>(frameRect.w),
                    static_cast<float>(frameRect.h)));
    ASSERT_TRUE(sprite);
    sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    sprite->setPosition(c.x, c.y);
    sprite->setScale(static_cast<float>(c.scale));
    sprite->setColor(c.tint);
    sprite->setOpacity(c.opacity);
    root->addChild(sprite);
    // Drawn twice: a scaled sprite's second frame draws from its kept copy.
    drawFrame();
    drawFrame();

    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, FRAME_W, FRAME_H, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_TRUE(frame);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(frame);
    ASSERT_TRUE(sdl);
    SDL_SetRenderDrawColor(sdl, BACKGROUND.r, BACKGROUND.g, BACKGROUND.b, BACKGROUND.a);
    SDL_RenderClear(sdl);
    auto upload = [&](Texture2D* from, int w, int h) {
        SDL_Texture* texture = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
        if (texture) {
            SDL_UpdateTexture(texture, nullptr, from->getPixels().data(), w * 4);
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        }
        return texture;
    };
    SDL_Texture* underTexture = upload(under, UNDER_W, UNDER_H);
    SDL_Texture* sheetTexture = upload(sheet, SHEET_W, SHEET_H);
    ASSERT_TRUE(underTexture && sheetTexture);
    const SDL_FRect underTo{4, FRAME_H - 6.f - UNDER_H, UNDER_W, UNDER_H};
    SDL_RenderCopyF(sdl, underTexture, nullptr, &underTo);
    SDL_SetTextureColorMod(sheetTexture, c.tint.r, c.tint.g, c.tint.b);
    SDL_SetTextureAlphaMod(sheetTexture, c.opacity);
    const float w = static_cast<float>(frameRect.w * c.scale);
    const float h = static_cast<float>(frameRect.h * c.scale);
    const SDL_FRect to{c.x, FRAME_H - c.y - h, w, h};
    SDL_RenderCopyF(sdl, sheetTexture, &frameRect, &to);
    SDL_RenderFlush(sdl);
    expectSameAsSdl(frame, FRAME_W, FRAME_H, [this](int x, int y) { return pixel(x, y); });
    SDL_DestroyTexture(sheetTexture);
    SDL_DestroyTexture(underTexture);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(frame);
}

INSTANTIATE_TEST_SUITE_P(Tints, TintedCopyTest,
                         ::testing::Values(TintCase{"Faded", Color3B(255, 255, 255), 137, 1, 10, 12},
                                           TintCase{"Tinted", Color3B(200, 90, 17), 255, 1, 6, 9},
                                           TintCase{"TintedAndFaded", Color3B(31, 250, 128), 61, 1, 12, 20},
                                           TintCase{"ScaledAndFaded", Color3B(255, 255, 255), 200, 2, 5, 4},
                                           TintCase{"ScaledTintedFaded", Color3B(120, 220, 255), 99, 3, 2, 1},
                                           TintCase{"BetweenPixels", Color3B(90, 255, 160), 222, 1, 7.6f, 10.3f},
                                           TintCase{"OffTheFrame", Color3B(180, 60, 240), 150, 2, -9, 30}),
                         [](const ::testing::TestParamInfo<TintCase>& param) { return std::string(param.param.name); });

// A copy waiting for the frame still shows the pixels its texture had when
// it was drawn, even when they are replaced before the frame ends.
TEST_F(RenderTest, WaitingCopyKeepsThePixelsItWasDrawnWith)
{
    Texture2D* texture = solidTexture(8, 8, RED);
    texture->retain();
    const PixelVertex quad[6] = {
        {4, 4, {255, 255, 255, 255}, 0, 0}, {12, 4, {255, 255, 255, 255}, 1, 0}, {4, 12, {255, 255, 255, 255}, 0, 1},
        {12, 4, {255, 255, 255, 255}, 1, 0}, {12, 12, {255, 255, 255, 255}, 1, 1}, {4, 12, {255, 255, 255, 255}, 0, 1},
    };
    backend->beginFrame(BACKGROUND);
    backend->drawTriangles(texture, quad, 6, nullptr, 0, BlendMode::ALPHA);
    // New pixels, a new size: the old ones are freed.
    std::vector<uint8_t> green(16 * 16 * 4);
    for (std::size_t i = 0; i < green.size(); i += 4) {
        green[i + 1] = 255;
        green[i + 3] = 255;
    }
    texture->updatePixels(green.data(), 16, 16);
    backend->endFrame();
    ASSERT_TRUE(backend->readPixels(pixels, width, height));
    EXPECT_TRUE(near(pixel(4, 4), RED));
    EXPECT_TRUE(near(pixel(11, 11), RED));
    EXPECT_TRUE(near(pixel(12, 12), BACKGROUND));
    texture->release();
}

// The clear is left out only under an opaque copy that covers the whole
// frame; a copy a pixel short, or a frame without it, still shows the clear
// colour.
TEST_F(RenderTest, ClearIsSkippedOnlyUnderAWholeFrameOpaqueCopy)
{
    Sprite* whole = block(RED, FRAME_W, FRAME_H, Vec2::ZERO);
    root->addChild(whole);
    drawFrame();
    EXPECT_TRUE(near(pixel(0, 0), RED));
    EXPECT_TRUE(near(pixel(FRAME_W - 1, FRAME_H - 1), RED));
    whole->removeFromParent();
    Sprite* shortOne = block(GREEN, FRAME_W - 1, FRAME_H, Vec2::ZERO);
    root->addChild(shortOne);
    drawFrame();
    EXPECT_TRUE(near(pixel(0, 0), GREEN));
    EXPECT_TRUE(near(pixel(FRAME_W - 1, 0), BACKGROUND));
    shortOne->removeFromParent();
    drawFrame();
    EXPECT_TRUE(near(pixel(FRAME_W / 2, FRAME_H / 2), BACKGROUND));
}

// The rows of the copies waiting for a headless frame may be drawn on
// several threads. The frame must be the same to the byte on one thread and
// on several, and SDL's own drawing of every copy in turn: with many copies
// over each other (opaque ones, see-through ones, some off the frame), with a
// clip cutting some of them, and on a frame of fewer rows than threads.
struct ThreadedCopy {
    int w, h;     // texels, drawn one pixel a texel
    int x, y;     // top-left corner, frame pixels
    bool holes;   // runs of opaque, empty and graded texels; else opaque
    bool clipped; // drawn with the case's clip set
};

struct ThreadedCase {
    const char* name;
    int frameW, frameH;
    int copies;        // scattered copies over a frame-wide opaque one
    bool clip;         // a third of them drawn under a clip
    bool underlay;     // a frame-wide opaque copy first (else the clear shows)
};

class ThreadedRowsTest : public ::testing::TestWithParam<ThreadedCase> {
protected:
    static constexpr int THREADS = 4;

    void SetUp() override
    {
        const ThreadedCase& c = GetParam();
        clipRect = SDL_Rect{c.frameW / 5, c.frameH / 4, c.frameW / 2, std::max(c.frameH / 2, 1)};
        if (c.underlay) layers.push_back({c.frameW, c.frameH, 0, 0, false, false});
        // A fixed sequence of sizes and places: every run draws the same.
        uint32_t seed = 2024u + static_cast<uint32_t>(c.copies);
        auto next = [&seed](int range) {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
        };
        for (int i = 0; i < c.copies; ++i) {
            ThreadedCopy copy{};
            copy.w = 4 + next(c.frameW * 2 / 3);
            copy.h = 1 + next(std::max(c.frameH * 2 / 3, 2));
            copy.x = next(c.frameW + copy.w) - copy.w / 2;
            copy.y = next(c.frameH + copy.h) - copy.h / 2;
            copy.holes = i % 3 != 0;
            copy.clipped = c.clip && i % 3 == 1;
            layers.push_back(copy);
        }
        for (std::size_t i = 0; i < layers.size(); ++i) {
            const ThreadedCopy& layer = layers[i];
            const int shift = static_cast<int>(i) * 7;
            Texture2D* texture = paintedTexture(
                layer.w, layer.h, [&](int x, int y) { return layerTexel(layer.holes, x + shift, y + shift); });
            texture->retain();
            textures.push_back(texture);
        }
    }

    void TearDown() override
    {
        for (Texture2D* texture : textures) texture->release();
        AutoreleasePool::getInstance()->clear();
    }

    // The case drawn by a back end drawing rows on `threads` threads.
    std::vector<uint8_t> draw(int threads) const
    {
        const ThreadedCase& c = GetParam();
        std::unique_ptr<SdlRenderBackend> backend = SdlRenderBackend::createHeadless(c.frameW, c.frameH);
        EXPECT_TRUE(backend);
        if (!backend) return {};
        // Every flush shared out, however small.
        backend->setRowThreads(threads, 0);
        EXPECT_EQ(backend->getRowThreads(), threads);
        const Rect clip(static_cast<float>(clipRect.x), static_cast<float>(clipRect.y),
                        static_cast<float>(clipRect.w), static_cast<float>(clipRect.h));
        backend->beginFrame(BACKGROUND);
        for (std::size_t i = 0; i < layers.size(); ++i) {
            const ThreadedCopy& layer = layers[i];
            backend->setClip(layer.clipped ? &clip : nullptr);
            const float x0 = static_cast<float>(layer.x);
            const float y0 = static_cast<float>(layer.y);
            const float x1 = x0 + static_cast<float>(layer.w);
            const float y1 = y0 + static_cast<float>(layer.h);
            const Color4B white{255, 255, 255, 255};
            const PixelVertex quad[6] = {{x0, y0, white, 0, 0}, {x1, y0, white, 1, 0}, {x0, y1, white, 0, 1},
                                         {x1, y0, white, 1, 0}, {x1, y1, white, 1, 1}, {x0, y1, white, 0, 1}};
            backend->drawTriangles(textures[i], quad, 6, nullptr, 0, BlendMode::ALPHA);
        }
        backend->endFrame();
        std::vector<uint8_t> frame;
        int w = 0;
        int h = 0;
        EXPECT_TRUE(backend->readPixels(frame, w, h));
        EXPECT_EQ(w, c.frameW);
        EXPECT_EQ(h, c.frameH);
        return frame;
    }

    // SDL's blitter drawing every copy in turn over the clear.
    SDL_Surface* sdlDrawing() const
    {
        const ThreadedCase& c = GetParam();
        SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, c.frameW, c.frameH, 32, SDL_PIXELFORMAT_RGBA32);
        if (!frame) return nullptr;
        SDL_FillRect(frame, nullptr,
                     SDL_MapRGBA(frame->format, BACKGROUND.r, BACKGROUND.g, BACKGROUND.b, BACKGROUND.a));
        for (std::size_t i = 0; i < layers.size(); ++i) {
            const ThreadedCopy& layer = layers[i];
            SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
                const_cast<uint8_t*>(textures[i]->getPixels().data()), layer.w, layer.h, 32, layer.w * 4,
                SDL_PIXELFORMAT_RGBA32);
            if (!picture) continue;
            SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_BLEND);
            SDL_SetClipRect(frame, layer.clipped ? &clipRect : nullptr);
            SDL_Rect to{layer.x, layer.y, layer.w, layer.h};
            SDL_BlitSurface(picture, nullptr, frame, &to);
            SDL_FreeSurface(picture);
        }
        SDL_SetClipRect(frame, nullptr);
        return frame;
    }

    SDL_Rect clipRect{0, 0, 0, 0};
    std::vector<ThreadedCopy> layers;
    std::vector<Texture2D*> textures;
};

TEST_P(ThreadedRowsTest, SameFrameOnOneThreadAndOnSeveral)
{
    const ThreadedCase& c = GetParam();
    const std::vector<uint8_t> alone = draw(1);
    const std::vector<uint8_t> shared = draw(THREADS);
    ASSERT_EQ(alone.size(), static_cast<std::size_t>(c.frameW) * c.frameH * 4);
    ASSERT_EQ(shared.size(), alone.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < alone.size(); ++i) differing += alone[i] != shared[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u) << "bytes that differ between one thread and " << THREADS;
    SDL_Surface* expected = sdlDrawing();
    ASSERT_TRUE(expected);
    auto pixelOf = [&](const std::vector<uint8_t>& frame) {
        return [&frame, &c](int x, int y) {
            const uint8_t* p = &frame[(static_cast<std::size_t>(y) * c.frameW + x) * 4];
            return Color4B{p[0], p[1], p[2], p[3]};
        };
    };
    expectSameAsSdl(expected, c.frameW, c.frameH, pixelOf(shared));
    SDL_FreeSurface(expected);
}

INSTANTIATE_TEST_SUITE_P(Frames, ThreadedRowsTest,
                         ::testing::Values(ThreadedCase{"ManyOverlapping", 200, 150, 60, false, true},
                                           ThreadedCase{"ClearBetween", 160, 120, 40, false, false},
                                           ThreadedCase{"Clipped", 180, 130, 45, true, true},
                                           ThreadedCase{"FewerRowsThanThreads", 90, 3, 12, false, true},
                                           ThreadedCase{"OneRow", 70, 1, 6, true, false}),
                         [](const ::testing::TestParamInfo<ThreadedCase>& param) {
                             return std::string(param.param.name);
                         });

// Back ends that draw rows on several threads come and go many times: each
// stops its threads when it goes, whether it ever started them or not.
TEST(ThreadedRows, BackEndsComeAndGo)
{
    Texture2D* texture = paintedTexture(40, 30, [](int x, int y) { return layerTexel(true, x, y); });
    texture->retain();
    const Color4B white{255, 255, 255, 255};
    const PixelVertex quad[6] = {{2, 2, white, 0, 0},   {42, 2, white, 1, 0},  {2, 32, white, 0, 1},
                                 {42, 2, white, 1, 0},  {42, 32, white, 1, 1}, {2, 32, white, 0, 1}};
    std::vector<uint8_t> first;
    for (int round = 0; round < 60; ++round) {
        std::unique_ptr<SdlRenderBackend> backend = SdlRenderBackend::createHeadless(FRAME_W, FRAME_H);
        ASSERT_TRUE(backend);
        backend->setRowThreads(2 + round % 3, 0);
        // Every fourth one goes without drawing a frame.
        if (round % 4 == 3) continue;
        for (int frame = 0; frame < 1 + round % 2; ++frame) {
            backend->beginFrame(BACKGROUND);
            backend->drawTriangles(texture, quad, 6, nullptr, 0, BlendMode::ALPHA);
            backend->endFrame();
        }
        std::vector<uint8_t> pixels;
        int w = 0;
        int h = 0;
        ASSERT_TRUE(backend->readPixels(pixels, w, h));
        if (first.empty()) first = pixels;
        ASSERT_EQ(pixels, first) << "round " << round;
    }
    texture->release();
}
