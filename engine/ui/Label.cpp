/*
 * Turns a string into something drawable in one of two ways, chosen once by the init method and
 * kept in _bitmap. A TrueType label paints all its lines into one texture, while a bitmap label
 * builds a list of glyph quads that point into the font's page textures. Setters that affect the
 * layout return early when nothing changes and otherwise call updateContent, which redoes the
 * whole layout and the content size. Layout works in pixels and is divided by the content scale
 * factor to give points. Colour is left to draw, so changing it costs no new layout.
 */
#include "engine/ui/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/ui/BMFontConfiguration.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/TrueTypeFont.h"

namespace stage {

namespace {

// Falls back to 1 for a factor of 0 or less, since the layout code divides by this value.
float contentScale()
{
    float scale = Director::getInstance()->getContentScaleFactor();
    return scale > 0.f ? scale : 1.f;
}

// Whole pixels covering `points`; a hair of tolerance keeps 100 pt at scale
// 1.5 from becoming 151 pixels through rounding noise.
int pixelsFor(float points, float scale)
{
    return std::max(0, static_cast<int>(std::ceil(points * scale - 0.001f)));
}

// The share of the spare space that goes before the text. With 80 pixels to spare, LEFT starts at
// 0, CENTER at 40 and RIGHT at 80.
float alignFactor(TextHAlignment alignment)
{
    switch (alignment) {
    case TextHAlignment::CENTER: return 0.5f;
    case TextHAlignment::RIGHT: return 1.f;
    default: return 0.f;
    }
}

float alignFactor(TextVAlignment alignment)
{
    switch (alignment) {
    case TextVAlignment::CENTER: return 0.5f;
    case TextVAlignment::BOTTOM: return 1.f;
    default: return 0.f;
    }
}

// Corners go bottom left, bottom right, top left, top right. Texture rows run down while the
// node's y runs up, so the bottom corners take uvMax.y and the top ones uvMin.y; swapping them
// would turn the text upside down.
void queueQuad(Renderer* renderer, float globalZ, Texture2D* texture, const AffineTransform& transform,
               const Rect& local, const Vec2& uvMin, const Vec2& uvMax, const Color4B& color)
{
    Vertex quad[4];
    quad[0] = {transform.apply(Vec2(local.getMinX(), local.getMinY())), color, Vec2(uvMin.x, uvMax.y)};
    quad[1] = {transform.apply(Vec2(local.getMaxX(), local.getMinY())), color, Vec2(uvMax.x, uvMax.y)};
    quad[2] = {transform.apply(Vec2(local.getMinX(), local.getMaxY())), color, Vec2(uvMin.x, uvMin.y)};
    quad[3] = {transform.apply(Vec2(local.getMaxX(), local.getMaxY())), color, Vec2(uvMax.x, uvMin.y)};
    renderer->addQuad(globalZ, texture, quad, BlendMode::ALPHA);
}

} // namespace

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    auto* label = new Label();
    if (label->initWithTTF(text, fontFile, fontSize, dimensions, hAlignment, vAlignment)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlignment,
                               int maxLineWidth)
{
    auto* label = new Label();
    if (label->initWithBMFont(fntFile, text, hAlignment, maxLineWidth)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

Label::~Label()
{
    STAGE_SAFE_RELEASE_NULL(_texture);
    STAGE_SAFE_RELEASE_NULL(_config);
    // Entries may be null where a page failed to load.
    for (Texture2D* page : _pages) STAGE_SAFE_RELEASE(page);
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                        const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _bitmap = false;
    _text = text;
    _fontFile = fontFile;
    _fontSize = fontSize;
    _dimensions = Size(std::max(0.f, dimensions.width), std::max(0.f, dimensions.height));
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    // The result is true even when the font cannot be found; such a label exists, has no texture
    // and draws nothing.
    updateContent();
    return true;
}

bool Label::initWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlignment,
                           int maxLineWidth)
{
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _bitmap = true;
    _text = text;
    _fontFile = fntFile;
    _hAlignment = hAlignment;
    _maxLineWidth = static_cast<float>(std::max(0, maxLineWidth));
    _config = BMFontConfiguration::getOrLoad(fntFile);
    if (_config) {
        _config->retain();
        // The nominal size of a bitmap label is its line height in points: a 48 pixel line at
        // scale 2 gives 24.
        _fontSize = _config->getLineHeight() / contentScale();
        for (const std::string& pageFile : _config->getPageFiles()) {
            Texture2D* page = pageFile.empty() ? nullptr : TextureCache::getInstance()->addImage(pageFile);
            if (page) page->retain();
            else STAGE_LOG_ERROR("Label: page \"%s\" of %s could not be loaded", pageFile.c_str(), fntFile.c_str());
            // A failed page is stored as null, not left out, because glyphs refer to pages by
            // index; skipping it would shift the later pages onto the wrong pictures.
            _pages.push_back(page);
        }
    }
    updateContent();
    return true;
}

void Label::setString(const std::string& text)
{
    if (text == _text) return;
    _text = text;
    updateContent();
}

// This and setMaxLineWidth forward to each other, but each only for the kind of label the other
// handles itself, so the calls cannot loop. The height is ignored for a bitmap label.
void Label::setDimensions(float width, float height)
{
    Size dimensions(std::max(0.f, width), std::max(0.f, height));
    if (_bitmap) {
        // A bitmap label's box is only its wrapping width.
        setMaxLineWidth(dimensions.width);
        return;
    }
    if (dimensions == _dimensions) return;
    _dimensions = dimensions;
    updateContent();
}

void Label::setMaxLineWidth(float width)
{
    width = std::max(0.f, width);
    if (!_bitmap) {
        setDimensions(width, _dimensions.height);
        return;
    }
    if (width == _maxLineWidth) return;
    _maxLineWidth = width;
    updateContent();
}

float Label::getMaxLineWidth() const
{
    return _bitmap ? _maxLineWidth : _dimensions.width;
}

void Label::setAlignment(TextHAlignment hAlignment)
{
    setAlignment(hAlignment, _vAlignment);
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    if (hAlignment == _hAlignment && vAlignment == _vAlignment) return;
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    updateContent();
}

// Both layouts are independent of the colour: the TrueType texture starts out white, and draw
// passes the displayed colour and opacity with each quad.
void Label::setTextColor(const Color4B& color)
{
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
}

bool Label::hasGlyphs() const
{
    return _bitmap ? !_glyphs.empty() : _texture != nullptr;
}

Rect Label::getGlyphRect(std::size_t index) const
{
    return index < _glyphs.size() ? _glyphs[index].local : Rect::ZERO;
}

void Label::updateContent()
{
    if (_bitmap) layoutBitmap();
    else layoutTrueType();
}

void Label::layoutTrueType()
{
    const float scale = contentScale();
    const int boxWidth = pixelsFor(_dimensions.width, scale);
    const int boxHeight = pixelsFor(_dimensions.height, scale);
    TrueTypeFont* font = _fontSize > 0.f
        ? TrueTypeFont::get(_fontFile, std::max(1, static_cast<int>(std::lround(_fontSize * scale))))
        : nullptr;

    // Drops the picture but keeps the requested dimensions as the content size, so an empty label
    // with a fixed box still takes up its space.
    auto noText = [&] {
        STAGE_SAFE_RELEASE_NULL(_texture);
        setContentSize(_dimensions);
    };
    if (!font || _text.empty()) {
        _lineCount = 0;
        noText();
        return;
    }

    auto measure = [font](const std::u32string& line) { return static_cast<float>(font->measure(encodeUtf8(line))); };
    // Widths are measured in pixels, so the wrapping width is the pixel box. It is 0 when no width
    // was set.
    std::vector<std::u32string> lines = wrapText(decodeUtf8(_text), static_cast<float>(boxWidth), measure);
    _lineCount = static_cast<int>(lines.size());
    const int lineSkip = std::max(1, font->getLineSkip());
    std::vector<std::string> utf8Lines;
    std::vector<int> widths;
    int textWidth = 0;
    for (const auto& line : lines) {
        utf8Lines.push_back(encodeUtf8(line));
        widths.push_back(font->measure(utf8Lines.back()));
        textWidth = std::max(textWidth, widths.back());
    }
    const int textHeight = lineSkip * _lineCount;
    // A side that was not set takes the size of the text. The content size below keeps a requested
    // side exactly as given instead of converting it back from whole pixels, which were rounded
    // up.
    const int width = boxWidth > 0 ? boxWidth : textWidth;
    const int height = boxHeight > 0 ? boxHeight : textHeight;
    setContentSize(Size(_dimensions.width > 0.f ? _dimensions.width : static_cast<float>(width) / scale,
                        _dimensions.height > 0.f ? _dimensions.height : static_cast<float>(height) / scale));
    if (width <= 0 || height <= 0) {
        noText();
        return;
    }

    // Transparent white rather than transparent black, so filtering at the
    // glyph edges does not darken the text.
    std::vector<uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 255);
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 0;
    // In a picture 100 high, 40 pixels of text start at 0, 30 or 60 for TOP, CENTER and BOTTOM.
    // Text taller than the box gives a negative start for CENTER and BOTTOM, putting its first
    // lines above the edge.
    const int top = static_cast<int>(std::lround((height - textHeight) * alignFactor(_vAlignment)));
    for (std::size_t i = 0; i < utf8Lines.size(); ++i) {
        int x = static_cast<int>(std::lround((width - widths[i]) * alignFactor(_hAlignment)));
        font->drawLine(utf8Lines[i], x, top + static_cast<int>(i) * lineSkip, rgba, width, height);
    }
    // An existing texture is refilled with the new size and pixels; only a newly created one needs
    // the retain that the destructor or noText later balances.
    if (_texture) {
        _texture->updatePixels(rgba.data(), width, height);
    } else {
        _texture = Texture2D::createWithRGBA(rgba.data(), width, height);
        STAGE_SAFE_RETAIN(_texture);
    }
}

void Label::layoutBitmap()
{
    // The old quads go first, so the early return for an empty text or a missing configuration
    // leaves nothing to draw.
    _glyphs.clear();
    if (!_config || _text.empty()) {
        _lineCount = 0;
        setContentSize(Size::ZERO);
        return;
    }
    const float scale = contentScale();
    const BMFontConfiguration& config = *_config;

    // The width a line covers: the pen's travel or the far edge of its last
    // glyph, whichever reaches further.
    auto lineExtent = [&config](const std::u32string& line) {
        float pen = 0.f, extent = 0.f;
        char32_t previous = 0;
        for (char32_t cp : line) {
            const BMFontConfiguration::Glyph* glyph = config.getGlyph(cp);
            if (!glyph) continue;
            if (previous) pen += config.getKerning(previous, cp);
            // A single glyph with offset 2, width 12 and advance 10 reaches 14, though the pen
            // stops at 10. Using the pen alone would make the content too narrow for its last
            // glyph.
            extent = std::max(extent, pen + glyph->xOffset + glyph->rect.size.width);
            pen += glyph->xAdvance;
            previous = cp;
        }
        return std::max(pen, extent);
    };

    // The limit is converted from points to pixels, because lineExtent measures in the font's own
    // pixels.
    std::vector<std::u32string> lines = wrapText(decodeUtf8(_text), _maxLineWidth * scale, lineExtent);
    _lineCount = static_cast<int>(lines.size());
    std::vector<float> widths;
    float contentWidth = 0.f;
    for (const auto& line : lines) {
        widths.push_back(lineExtent(line));
        contentWidth = std::max(contentWidth, widths.back());
    }
    const float lineHeight = config.getLineHeight();
    const float contentHeight = lineHeight * static_cast<float>(_lineCount);

    int missing = 0;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        // Lines are aligned within the widest one, not within the wrapping width. With lines of
        // 200 and 120 pixels, centring starts the shorter at 40.
        float pen = (contentWidth - widths[li]) * alignFactor(_hAlignment);
        char32_t previous = 0;
        for (char32_t cp : lines[li]) {
            const BMFontConfiguration::Glyph* glyph = config.getGlyph(cp);
            if (!glyph) {
                ++missing;
                continue;
            }
            // Kerning and advance must be applied just as in lineExtent, or the glyphs would not
            // fit the measured widths. A character without a glyph leaves previous alone, so its
            // neighbours are kerned as if they were adjacent.
            if (previous) pen += config.getKerning(previous, cp);
            previous = cp;
            const float left = pen + glyph->xOffset;
            pen += glyph->xAdvance;
            const Rect& r = glyph->rect;
            // A glyph without an area, such as a space usually is, needs no quad. The pen has
            // already moved past it, so the gap remains.
            if (r.size.width <= 0.f || r.size.height <= 0.f) continue;
            Texture2D* page = glyph->page < static_cast<int>(_pages.size()) ? _pages[glyph->page] : nullptr;
            if (!page || page->getPixelsWide() <= 0 || page->getPixelsHigh() <= 0) continue;
            // Font rows run down from the line's top; the label's y runs up.
            const float top = static_cast<float>(li) * lineHeight + glyph->yOffset;
            GlyphQuad quad;
            // With two lines of 20 pixels at scale 1, a glyph 10 high with yOffset 2 on the second
            // line has top 22, so its lower edge lies at 40 - 22 - 10 = 8.
            quad.local = Rect(left / scale, (contentHeight - top - r.size.height) / scale, r.size.width / scale,
                              r.size.height / scale);
            const float pw = static_cast<float>(page->getPixelsWide());
            const float ph = static_cast<float>(page->getPixelsHigh());
            // Texture coordinates are fractions of the page's real pixel size: a glyph starting at
            // x 64 on a page 256 wide gets 0.25.
            quad.uvMin = Vec2(r.getMinX() / pw, r.getMinY() / ph);
            quad.uvMax = Vec2(r.getMaxX() / pw, r.getMaxY() / ph);
            // The quad holds no reference of its own; the one in _pages keeps the texture alive as
            // long as the label.
            quad.page = page;
            _glyphs.push_back(quad);
        }
    }
    if (missing > 0)
        STAGE_LOG("Label: %s has no glyph for %d character(s) of \"%s\"", _fontFile.c_str(), missing, _text.c_str());
    setContentSize(Size(contentWidth / scale, contentHeight / scale));
}

void Label::draw(Renderer* renderer, const AffineTransform& transform, uint32_t)
{
    if (!renderer) return;
    const Color4B color(getDisplayedColor(), getDisplayedOpacity());
    if (color.a == 0) return;
    if (!_bitmap) {
        if (!_texture) return;
        // One quad covers the whole content size, so the pixel texture is scaled to points here:
        // 90 pixels at scale 2 fill 45 points.
        queueQuad(renderer, getGlobalZOrder(), _texture, transform, Rect(Vec2::ZERO, getContentSize()),
                  Vec2(0.f, 0.f), Vec2(1.f, 1.f), color);
        return;
    }
    for (const GlyphQuad& glyph : _glyphs)
        queueQuad(renderer, getGlobalZOrder(), glyph.page, transform, glyph.local, glyph.uvMin, glyph.uvMax, color);
}

} // namespace stage
