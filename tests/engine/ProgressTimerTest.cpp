// The progress bar drawn into a headless frame: which part of its picture
// shows at a percentage, from which end, mirrored or not; and the radial sweep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ProgressTimer.h"

using namespace stage;
using engine_test::paintedTexture;

namespace {

constexpr int FRAME_W = 64;
constexpr int FRAME_H = 64;
const Color4B BACKGROUND{0, 0, 0, 255};

class ProgressTimerTest : public engine_test::HeadlessFrameTest {
protected:
    ProgressTimerTest() : HeadlessFrameTest(FRAME_W, FRAME_H, BACKGROUND) {}

    // 'R', 'G', 'B' or '.' (background) for the pixel under design point (x, y).
    char colourAt(int x, int y) const
    {
        const uint8_t* p = &pixels[(static_cast<std::size_t>(FRAME_H - 1 - y) * FRAME_W + x) * 4];
        if (p[0] > 200 && p[1] < 50 && p[2] < 50) return 'R';
        if (p[1] > 200 && p[0] < 50 && p[2] < 50) return 'G';
        if (p[2] > 200 && p[0] < 50 && p[1] < 50) return 'B';
        if (p[0] < 20 && p[1] < 20 && p[2] < 20) return '.';
        return '?';
    }
};

struct BarCase {
    const char* name;
    float percentage;
    bool reverse;
    bool mirrored;
    // Colours at x = 21, 25, 29, 31, 34, 36, 39 along the bar's middle row.
    const char* expected;
};

TEST_F(ProgressTimerTest, BarShowsTheFilledPartOfItsPicture)
{
    // The picture: red left half, green right half, 20 x 4 points; the bar
    // covers x 20..40, y 8..12.
    Texture2D* texture = paintedTexture(20, 4, [](int x, int) {
        return x < 10 ? Color4B(255, 0, 0, 255) : Color4B(0, 255, 0, 255);
    });
    const BarCase cases[] = {
        {"empty", 0.f, false, false, "......."},
        {"half fills the left half, cut not squeezed", 50.f, false, false, "RRR...."},
        {"three quarters", 75.f, false, false, "RRRGG.."},
        {"full", 100.f, false, false, "RRRGGGG"},
        {"reversed fills from the right", 50.f, true, false, "...GGGG"},
        {"a mirrored holder mirrors the bar", 50.f, false, true, "...RRRR"},
        {"past 100 is full", 180.f, false, false, "RRRGGGG"},
    };
    const int xs[] = {21, 25, 29, 31, 34, 36, 39};
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.name);
        root->removeAllChildren();
        Node* holder = Node::create();
        holder->setPosition(30, 10);
        if (c.mirrored) holder->setScaleX(-1.f);
        root->addChild(holder);
        ProgressTimer* bar = ProgressTimer::create(Sprite::createWithTexture(texture));
        ASSERT_NE(bar, nullptr);
        bar->setType(ProgressTimer::Type::BAR);
        bar->setMidpoint(Vec2(0.f, 0.5f));
        bar->setBarChangeRate(Vec2(1.f, 0.f));
        bar->setReverseDirection(c.reverse);
        bar->setPercentage(c.percentage);
        holder->addChild(bar, 1);
        drawFrame();
        std::string row;
        for (int x : xs) row += colourAt(x, 10);
        EXPECT_EQ(row, c.expected);
        // The bar changes along x only: its full height shows.
        if (c.expected[0] == 'R') {
            EXPECT_EQ(colourAt(21, 8), 'R');
            EXPECT_EQ(colourAt(21, 11), 'R');
            EXPECT_EQ(colourAt(21, 12), '.');
        }
    }
}

TEST_F(ProgressTimerTest, RadialSweepsClockwiseFromTwelve)
{
    struct RadialCase {
        float percentage;
        bool reverse;
        // Quadrants: top right, bottom right, bottom left, top left.
        const char* expected;
    };
    const RadialCase cases[] = {{25.f, false, "B..."}, {50.f, false, "BB.."}, {75.f, false, "BBB."},
                                {25.f, true, "...B"}, {100.f, false, "BBBB"}, {0.f, false, "...."}};
    Texture2D* texture = paintedTexture(20, 20, [](int, int) { return Color4B(0, 0, 255, 255); });
    for (const RadialCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.percentage) + (c.reverse ? " reversed" : ""));
        root->removeAllChildren();
        ProgressTimer* timer = ProgressTimer::create(Sprite::createWithTexture(texture));
        ASSERT_NE(timer, nullptr);
        timer->setReverseDirection(c.reverse);
        timer->setPercentage(c.percentage);
        timer->setPosition(30, 30);
        root->addChild(timer);
        drawFrame();
        std::string quadrants{colourAt(35, 35), colourAt(35, 25), colourAt(25, 25), colourAt(25, 35)};
        EXPECT_EQ(quadrants, c.expected);
    }
}

TEST_F(ProgressTimerTest, NeedsASprite)
{
    EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
}

} // namespace
