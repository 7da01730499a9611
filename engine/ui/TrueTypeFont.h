#pragma once
// A TrueType face opened at one pixel size through SDL_ttf, shared by every
// label that asks for the same file and size. Draws white text with
// coverage in alpha, so labels tint it with their colour.
#include <cstdint>
#include <string>
#include <vector>

struct _TTF_Font;

namespace stage {

class TrueTypeFont {
public:
    // The face of `fontFile` (found through the search paths) at `pixelSize`;
    // null when the file is missing or unreadable, logged once per file.
    static TrueTypeFont* get(const std::string& fontFile, int pixelSize);
    // Closes every open face (labels made later reopen what they need).
    static void purgeCache();

    ~TrueTypeFont();
    TrueTypeFont(const TrueTypeFont&) = delete;
    TrueTypeFont& operator=(const TrueTypeFont&) = delete;

    int getPixelSize() const { return _pixelSize; }
    // Distance between baselines of consecutive lines, pixels.
    int getLineSkip() const;
    // Width of one line in pixels.
    int measure(const std::string& utf8) const;
    // Draws one line with its top-left corner at (x, y) into an RGBA buffer
    // of `width` × `height` (rows top to bottom), clipping at its edges.
    void drawLine(const std::string& utf8, int x, int y, std::vector<uint8_t>& rgba, int width, int height) const;

private:
    TrueTypeFont(_TTF_Font* font, int pixelSize) : _font(font), _pixelSize(pixelSize) {}
    _TTF_Font* _font;
    int _pixelSize;
};

} // namespace stage
