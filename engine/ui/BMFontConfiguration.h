#pragma once
// A parsed bitmap font (the text form of the .fnt format): line metrics, the
// glyph rectangles on the page pictures, kerning pairs and the page files.
// Parsed once per file and kept in a cache. Every measure is in the font's
// own pixels; labels divide by the content scale factor.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace stage {

class BMFontConfiguration : public Ref {
public:
    struct Glyph {
        Rect rect;          // on the page, pixels, origin top left
        float xOffset = 0;  // pen to the glyph's left edge
        float yOffset = 0;  // line top to the glyph's top edge (down)
        float xAdvance = 0;
        int page = 0;
    };

    // The cached configuration of `fntFile` (a name found through the search
    // paths), parsing it on first use; null with a log line when the file is
    // missing or is not a text .fnt.
    static BMFontConfiguration* getOrLoad(const std::string& fntFile);
    // Parses text already in memory; page files resolve against `directory`.
    static BMFontConfiguration* createWithString(const std::string& text, const std::string& directory,
                                                 const std::string& nameForLog);
    static void purgeCachedData();

    float getLineHeight() const { return _lineHeight; }
    float getBase() const { return _base; }
    // Page pictures in page-id order, as paths beside the .fnt file.
    const std::vector<std::string>& getPageFiles() const { return _pageFiles; }
    // Null for a character the font lacks.
    const Glyph* getGlyph(uint32_t codepoint) const;
    // The pen adjustment between two characters (0 without a kerning pair).
    float getKerning(uint32_t first, uint32_t second) const;
    std::size_t getGlyphCount() const { return _glyphs.size(); }

private:
    BMFontConfiguration() = default;
    bool parse(const std::string& text, const std::string& directory, const std::string& nameForLog);

    float _lineHeight = 0;
    float _base = 0;
    std::vector<std::string> _pageFiles;
    std::unordered_map<uint32_t, Glyph> _glyphs;
    std::unordered_map<uint64_t, float> _kerning;
};

} // namespace stage
