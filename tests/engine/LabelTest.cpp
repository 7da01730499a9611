/*
 * Checks label layout in two ways. Bitmap font labels are compared with sizes and glyph rectangles
 * worked out by hand from a tiny font, while TrueType labels are rendered and the covered pixels
 * of their texture are measured. Sizes depend on the director's content scale, which is shared by
 * all labels, so the fixture sets it to 1 before and after each test. The tests never release the
 * labels they create; clearing the autorelease pool at the end does that, so no label pointer may
 * be kept beyond its test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/ui/BMFontConfiguration.h"
#include "engine/ui/Label.h"

namespace {

using namespace stage;

// tiny.fnt: line height 12; 'A' 8 × 10 at offset (1, 2) advancing 10; 'B'
// 6 × 8 at offset (0, 4) advancing 7; space advancing 5; kerning A→B −2.
const std::string TINY_FNT = std::string(POCKO_FIXTURES) + "/fonts/tiny.fnt";

class LabelTest : public ::testing::Test {
protected:
    // The numbers in these tests hold at a scale of 1, and the director may carry another value
    // over from an earlier test.
    void SetUp() override { Director::getInstance()->setContentScaleFactor(1.f); }
    void TearDown() override
    {
        Director::getInstance()->setContentScaleFactor(1.f);
        AutoreleasePool::getInstance()->clear();
    }
};

// Compares field by field, so that a failure shows which coordinate is off, and allows for float
// rounding.
void expectRect(const Rect& actual, const Rect& expected)
{
    EXPECT_FLOAT_EQ(actual.origin.x, expected.origin.x);
    EXPECT_FLOAT_EQ(actual.origin.y, expected.origin.y);
    EXPECT_FLOAT_EQ(actual.size.width, expected.size.width);
    EXPECT_FLOAT_EQ(actual.size.height, expected.size.height);
}

TEST_F(LabelTest, BitmapFontPlacesGlyphsWithOffsetsAndKerning)
{
    Label* label = Label::createWithBMFont(TINY_FNT, "AB");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isBitmapFont());
    EXPECT_EQ(label->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    ASSERT_EQ(label->getGlyphCount(), 2u);
    // Pen: A advances 10, kerning pulls B back 2, B advances 7.
    EXPECT_EQ(label->getContentSize(), Size(15, 12));
    // Offsets are measured down from the top of the line, but y runs up: A sits at 12 - 2 - 10 =
    // 0, and its x is its own offset of 1.
    expectRect(label->getGlyphRect(0), Rect(1, 0, 8, 10));
    // The pen stands at 10 - 2 = 8 and B has no x offset. Its y is 12 - 4 - 8 = 0.
    expectRect(label->getGlyphRect(1), Rect(8, 0, 6, 8));
}

TEST_F(LabelTest, BitmapFontLinesAlignInsideTheWidestLine)
{
    struct Case {
        TextHAlignment alignment;
        float secondLineX;
    };
    for (const Case& c : {Case{TextHAlignment::LEFT, 0.f}, Case{TextHAlignment::CENTER, 1.5f},
                          Case{TextHAlignment::RIGHT, 3.f}}) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        Label* label = Label::createWithBMFont(TINY_FNT, "A\nB", c.alignment);
        ASSERT_EQ(label->getGlyphCount(), 2u);
        EXPECT_EQ(label->getStringNumLines(), 2);
        EXPECT_EQ(label->getContentSize(), Size(10, 24));
        // The first line sits on top: y runs up from the bottom of the last line.
        EXPECT_FLOAT_EQ(label->getGlyphRect(0).origin.y, 12.f);
        expectRect(label->getGlyphRect(1), Rect(c.secondLineX, 0, 6, 8));
    }
}

TEST_F(LabelTest, BitmapFontWrapsAtTheMaximumLineWidth)
{
    struct Case {
        int maxWidth;
        int lines;
        Size size;
    };
    // Unwrapped, the text is 10 + 5 + 10 + 5 + 10 = 40 wide, and 0 means no limit. "A A" takes
    // exactly 25, so it fits at 25 but not at 24. At 3 even one letter is too wide; it is placed
    // whole and the label becomes wider than the limit. The space at a break does not count
    // towards the width.
    for (const Case& c : {Case{0, 1, Size(40, 12)}, Case{25, 2, Size(25, 24)}, Case{24, 3, Size(10, 36)},
                          Case{3, 3, Size(10, 36)}}) {
        SCOPED_TRACE(c.maxWidth);
        Label* label = Label::createWithBMFont(TINY_FNT, "A A A", TextHAlignment::LEFT, c.maxWidth);
        EXPECT_EQ(label->getStringNumLines(), c.lines);
        EXPECT_EQ(label->getContentSize(), c.size);
        // Spaces move the pen but are not counted as glyphs, however the lines break.
        EXPECT_EQ(label->getGlyphCount(), 3u);
    }
}

TEST_F(LabelTest, BitmapFontMeasuresInPointsAtTheContentScale)
{
    Director::getInstance()->setContentScaleFactor(2.f);
    Label* label = Label::createWithBMFont(TINY_FNT, "AB");
    // The font file is in pixels, so the 15 × 12 of the first test is halved here, and so are the
    // offset and size of the glyph.
    EXPECT_EQ(label->getContentSize(), Size(7.5f, 6.f));
    expectRect(label->getGlyphRect(0), Rect(0.5f, 0, 4, 5));
}

TEST_F(LabelTest, SetStringRelaysOutAndSkipsUnknownCharacters)
{
    Label* label = Label::createWithBMFont(TINY_FNT, "A");
    EXPECT_EQ(label->getContentSize(), Size(10, 12));
    // The font has no '?'. It adds neither glyph nor advance, and the kerning between A and B
    // still applies across it, so the width is 15 just as for "AB".
    label->setString("A?B");
    EXPECT_EQ(label->getString(), "A?B");
    EXPECT_EQ(label->getGlyphCount(), 2u);
    EXPECT_EQ(label->getContentSize(), Size(15, 12));
    label->setString("");
    EXPECT_EQ(label->getGlyphCount(), 0u);
    EXPECT_EQ(label->getContentSize(), Size::ZERO);
    EXPECT_FALSE(label->hasGlyphs());
}

TEST_F(LabelTest, BitmapLabelQueuesOneTintedQuadPerGlyph)
{
    Label* label = Label::createWithBMFont(TINY_FNT, "A B");
    label->setColor(Color3B(255, 0, 0));
    label->setOpacity(128);
    Renderer renderer;
    label->draw(&renderer, AffineTransform::IDENTITY, 0);
    // Two commands for three characters, since the space has nothing to draw.
    EXPECT_EQ(renderer.getQueuedCommandCount(), label->getGlyphCount());
    label->setOpacity(0);
    // A fresh renderer, because the first one still holds the commands queued above.
    Renderer hidden;
    label->draw(&hidden, AffineTransform::IDENTITY, 0);
    EXPECT_EQ(hidden.getQueuedCommandCount(), 0u);
}

TEST_F(LabelTest, MissingBitmapFontGivesAnEmptyLabel)
{
    Label* label = Label::createWithBMFont("fonts/no_such_font.fnt", "Score");
    // A missing font does not make creation fail. The caller gets a usable label that keeps its
    // string but has no glyphs and no size.
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Score");
    EXPECT_EQ(label->getGlyphCount(), 0u);
    EXPECT_EQ(label->getContentSize(), Size::ZERO);
}

TEST_F(LabelTest, FontConfigurationIsParsedOnceAndBadTextIsRefused)
{
    BMFontConfiguration* first = BMFontConfiguration::getOrLoad(TINY_FNT);
    ASSERT_NE(first, nullptr);
    // The same pointer shows that the second call was served from a cache and did not parse the
    // file again.
    EXPECT_EQ(BMFontConfiguration::getOrLoad(TINY_FNT), first);
    EXPECT_EQ(first->getLineHeight(), 12.f);
    EXPECT_EQ(first->getBase(), 10.f);
    // A, B and the space: a character with only an advance still counts as a glyph of the font,
    // though not of a label.
    EXPECT_EQ(first->getGlyphCount(), 3u);
    EXPECT_EQ(first->getKerning('A', 'B'), -2.f);
    // Kerning belongs to an ordered pair, so the reverse order has none.
    EXPECT_EQ(first->getKerning('B', 'A'), 0.f);
    ASSERT_EQ(first->getPageFiles().size(), 1u);
    EXPECT_EQ(std::filesystem::path(first->getPageFiles()[0]).filename(), "tiny.png");

    // Text that is empty, starts with the binary format's marker or lacks a "common" line is
    // refused as a whole.
    EXPECT_EQ(BMFontConfiguration::createWithString("", "", "empty"), nullptr);
    EXPECT_EQ(BMFontConfiguration::createWithString("BMF\x03 binary", "", "binary"), nullptr);
    EXPECT_EQ(BMFontConfiguration::createWithString("char id=65 x=0 y=0 width=1 height=1 xadvance=1\n", "", "nocommon"),
              nullptr);
    // A bad character line costs only that character. Of the three here, 67 has an x that is not a
    // number and 68 a negative width, so 66, 'B', alone remains. The text also covers Windows line
    // ends and a quoted file name with a space in it.
    BMFontConfiguration* partial = BMFontConfiguration::createWithString(
        "common lineHeight=9 base=7\r\n"
        "page id=0 file=\"with space.png\"\r\n"
        "char id=66 x=1 y=2 width=3 height=4 xoffset=-1 yoffset=1 xadvance=5 page=0\r\n"
        "char id=67 x=oops y=2 width=3 height=4 xadvance=5\r\n"
        "char id=68 x=1 y=2 width=-3 height=4 xadvance=5\r\n",
        "dir", "partial");
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(partial->getGlyphCount(), 1u);
    ASSERT_NE(partial->getGlyph('B'), nullptr);
    EXPECT_EQ(partial->getGlyph('B')->xOffset, -1.f);
    EXPECT_EQ(partial->getGlyph('C'), nullptr);
    // Page names are joined to the directory passed in, and the quotes are removed.
    EXPECT_EQ(partial->getPageFiles(), std::vector<std::string>{"dir/with space.png"});
}

// TrueType tests use Debian's DejaVu face when the machine has it.
std::string dejaVuSans()
{
    for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/dejavu/DejaVuSans.ttf"})
        if (std::filesystem::exists(path)) return path;
    // An empty path tells the caller to skip its test.
    return {};
}

// The box of pixels with any coverage, in texture pixels (rows top down).
struct InkBox {
    // The bounds start inside out, so the first covered pixel sets all four. With no such pixel
    // maxX stays at -1, which is what empty() looks for.
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    bool empty() const { return maxX < 0; }
};

InkBox inkOf(const Texture2D* texture)
{
    InkBox box;
    // Read as four bytes per pixel with alpha last and no padding between rows. In a texture 10
    // wide, the alpha of pixel (2, 1) is at (1 * 10 + 2) * 4 + 3 = 51.
    const auto& pixels = texture->getPixels();
    for (int y = 0; y < texture->getPixelsHigh(); ++y)
        for (int x = 0; x < texture->getPixelsWide(); ++x)
            if (pixels[(static_cast<std::size_t>(y) * texture->getPixelsWide() + x) * 4 + 3] > 0) {
                box.minX = std::min(box.minX, x);
                box.maxX = std::max(box.maxX, x);
                box.minY = std::min(box.minY, y);
                box.maxY = std::max(box.maxY, y);
            }
    return box;
}

TEST_F(LabelTest, TrueTypeRendersInkSizedToTheText)
{
    std::string font = dejaVuSans();
    if (font.empty()) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
    Label* label = Label::createWithTTF("Hello", font, 20.f);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label->getTexture(), nullptr);
    EXPECT_FALSE(inkOf(label->getTexture()).empty());
    // At a scale of 1 a point is a pixel, so the label is exactly as large as its texture.
    EXPECT_EQ(label->getContentSize(), Size(static_cast<float>(label->getTexture()->getPixelsWide()),
                                            static_cast<float>(label->getTexture()->getPixelsHigh())));
    EXPECT_GT(label->getContentSize().width, 30.f);

    // Twice the content scale: twice the pixels, the same points.
    Director::getInstance()->setContentScaleFactor(2.f);
    Label* sharp = Label::createWithTTF("Hello", font, 20.f);
    // The margins leave room for rounding, as glyph widths at double size need not be exactly
    // twice as many whole pixels.
    EXPECT_NEAR(sharp->getTexture()->getPixelsWide(), 2 * label->getTexture()->getPixelsWide(), 3);
    EXPECT_NEAR(sharp->getContentSize().width, label->getContentSize().width, 1.5f);
}

TEST_F(LabelTest, TrueTypeWrapsToItsWidth)
{
    std::string font = dejaVuSans();
    if (font.empty()) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
    const std::string text = "the quick brown fox jumps over the lazy dog";
    // A one-line label gives the height of a line in this face, so the test needs no font metrics
    // of its own.
    Label* line = Label::createWithTTF("the", font, 20.f);
    Label* unwrapped = Label::createWithTTF(text, font, 20.f);
    // Makes sure the text is too wide for 100 points; otherwise the wrapping below would prove
    // nothing.
    ASSERT_GT(unwrapped->getContentSize().width, 100.f);
    EXPECT_EQ(unwrapped->getStringNumLines(), 1);

    // A height of 0 lets the label grow with its lines, while the width stays at 100 even if no
    // line fills it.
    Label* wrapped = Label::createWithTTF(text, font, 20.f, Size(100, 0));
    EXPECT_GT(wrapped->getStringNumLines(), 2);
    EXPECT_EQ(wrapped->getContentSize().width, 100.f);
    EXPECT_FLOAT_EQ(wrapped->getContentSize().height,
                    line->getContentSize().height * static_cast<float>(wrapped->getStringNumLines()));
    ASSERT_NE(wrapped->getTexture(), nullptr);
    EXPECT_EQ(wrapped->getTexture()->getPixelsWide(), 100);

    // A hard line break counts too.
    EXPECT_EQ(Label::createWithTTF("one\ntwo", font, 20.f)->getStringNumLines(), 2);
}

TEST_F(LabelTest, TrueTypeAlignsInsideAFixedBox)
{
    std::string font = dejaVuSans();
    if (font.empty()) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        float inkCentreX;  // expected, in box pixels
        float inkCentreY;
        // Larger at the edges, where the spacing around the letters shifts the ink: top left
        // accepts a centre of 0 to 20 across and 2 to 22 down.
        float tolerance;
    };
    // "II" is narrow and about 15 pixels tall at this size; the box is 200 × 100.
    const std::vector<Case> cases = {
        {TextHAlignment::LEFT, TextVAlignment::TOP, 10, 12, 10},
        {TextHAlignment::CENTER, TextVAlignment::CENTER, 100, 50, 6},
        {TextHAlignment::RIGHT, TextVAlignment::BOTTOM, 190, 88, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.h));
        Label* label = Label::createWithTTF("II", font, 20.f, Size(200, 100), c.h, c.v);
        EXPECT_EQ(label->getContentSize(), Size(200, 100));
        ASSERT_NE(label->getTexture(), nullptr);
        InkBox ink = inkOf(label->getTexture());
        // Must stop here when nothing was drawn, as the centre of an empty box would be a
        // meaningless number.
        ASSERT_FALSE(ink.empty());
        EXPECT_NEAR((ink.minX + ink.maxX) * 0.5f, c.inkCentreX, c.tolerance);
        // Rows count from the top, so TOP expects a small y and BOTTOM a large one, unlike the
        // glyph rectangles of bitmap labels.
        EXPECT_NEAR((ink.minY + ink.maxY) * 0.5f, c.inkCentreY, c.tolerance);
    }
}

TEST_F(LabelTest, MissingTrueTypeFontGivesAnEmptyLabelOfItsBox)
{
    Label* label = Label::createWithTTF("Play", "no_such_face.ttf", 18.f, Size(50, 20), TextHAlignment::CENTER);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getTexture(), nullptr);
    // The box was asked for explicitly, so it holds without a font, whereas the bitmap label
    // without one shrinks to zero.
    EXPECT_EQ(label->getContentSize(), Size(50, 20));
    // Changing the text lays the label out again, and that has to work without a font too.
    label->setString("Again");
    EXPECT_EQ(label->getString(), "Again");
    EXPECT_FALSE(label->hasGlyphs());
}

} // namespace
