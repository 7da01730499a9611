#pragma once
// Text on screen, from a TrueType font (rendered to one texture) or from a
// bitmap font (one quad per glyph on the font's page pictures). Centred on its
// position by default; its content size is the text box in points. Colour and
// opacity tint the text; a font that cannot be found leaves an empty label.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/ui/TextAlignment.h"

namespace stage {

class BMFontConfiguration;
class Texture2D;

class Label : public Node {
public:
    // `fontSize` in points; `dimensions` (points) fixes the box: a width
    // wraps the text to it, a height fixes the box height (0 means as tall as
    // the text).
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    // `maxLineWidth` (points, 0 for none) wraps long lines.
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);
    ~Label() override;

    void setString(const std::string& text);
    const std::string& getString() const { return _text; }

    void setDimensions(float width, float height);
    Size getDimensions() const { return _dimensions; }
    void setWidth(float width) { setDimensions(width, _dimensions.height); }
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const;
    void setAlignment(TextHAlignment hAlignment);
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
    void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(_hAlignment, vAlignment); }
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }
    // Colour and opacity in one call.
    void setTextColor(const Color4B& color);

    bool isBitmapFont() const { return _bitmap; }
    const std::string& getFontFile() const { return _fontFile; }
    float getFontSize() const { return _fontSize; }
    // Lines after wrapping.
    int getStringNumLines() const { return _lineCount; }
    // False for empty text and for a font that could not be loaded.
    bool hasGlyphs() const;
    // The rendered text of a TrueType label (null when there is none).
    Texture2D* getTexture() const { return _texture; }
    // The glyph boxes of a bitmap-font label, in the label's own points.
    std::size_t getGlyphCount() const { return _glyphs.size(); }
    Rect getGlyphRect(std::size_t index) const;

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    Label() = default;
    bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                     TextHAlignment hAlignment, TextVAlignment vAlignment);
    bool initWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlignment,
                        int maxLineWidth);

private:
    struct GlyphQuad {
        Rect local;        // points, label space
        Vec2 uvMin, uvMax; // texture coordinates (v down)
        Texture2D* page;
    };

    void updateContent();
    void layoutTrueType();
    void layoutBitmap();

    bool _bitmap = false;
    std::string _text;
    std::string _fontFile;
    float _fontSize = 0.f;
    Size _dimensions;
    float _maxLineWidth = 0.f;
    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;
    int _lineCount = 0;

    Texture2D* _texture = nullptr;          // retained; TrueType only
    BMFontConfiguration* _config = nullptr; // retained; bitmap only
    std::vector<Texture2D*> _pages;         // retained; bitmap only
    std::vector<GlyphQuad> _glyphs;
};

} // namespace stage
