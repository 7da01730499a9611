/*
 * Converts between UTF-8 and code points and wraps text into lines. wrapText cuts at newlines and
 * hands each paragraph to wrapParagraph, which fills lines word by word and passes a word that
 * does not fit the current line to breakLongWord. Widths come only from the caller's measure
 * function, which runs for every candidate line and repeatedly for long words. No state is kept
 * between calls.
 */
#include "engine/ui/TextLayout.h"

namespace stage {

namespace {
constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;
}

std::u32string decodeUtf8(const std::string& text)
{
    std::u32string out;
    // Each byte yields at most one code point, so this is always enough.
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        unsigned char lead = bytes[i];
        int extra = 0;
        char32_t cp = 0;
        // The lead byte's high bits tell how many bytes follow and its low bits start the value:
        // C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
        if (lead < 0x80) { cp = lead; }
        else if ((lead & 0xE0) == 0xC0) { cp = lead & 0x1F; extra = 1; }
        else if ((lead & 0xF0) == 0xE0) { cp = lead & 0x0F; extra = 2; }
        else if ((lead & 0xF8) == 0xF0) { cp = lead & 0x07; extra = 3; }
        else { out.push_back(REPLACEMENT_CHARACTER); ++i; continue; }
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + static_cast<std::size_t>(k) >= n || (bytes[i + k] & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (bytes[i + k] & 0x3F);
        }
        if (!valid) {
            out.push_back(REPLACEMENT_CHARACTER);
            // Only the lead byte is skipped, so the bytes after it get their own chance: E2 41
            // becomes U+FFFD and then "A".
            ++i;
            continue;
        }
        // Overlong forms, surrogates and values past Unicode are not characters.
        static const char32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
        // The minimum is looked up by the number of following bytes: C0 80 decodes to 0, below
        // 0x80. Unlike a broken sequence, this one is consumed whole and leaves a single U+FFFD.
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = REPLACEMENT_CHARACTER;
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string encodeUtf8(const std::u32string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text) {
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = REPLACEMENT_CHARACTER;
        // The value picks the shortest form: 0x20AC falls in the three-byte range and becomes E2
        // 82 AC.
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

namespace {

// Cuts a word that alone is wider than the box into pieces that fit (at least
// one character each, so a box narrower than any glyph still terminates).
void breakLongWord(std::u32string word, float maxWidth,
                   const std::function<float(const std::u32string&)>& measure, std::vector<std::u32string>& lines,
                   std::u32string& rest)
{
    // With 10 units a character and a box of 35, "abcdefgh" gives the lines "abc" and "def". The
    // rest, "gh", is not pushed but starts the next line, so later words can join it. A word that
    // fits passes straight into the rest.
    while (word.size() > 1 && measure(word) > maxWidth) {
        std::size_t fit = 1;
        while (fit < word.size() && measure(word.substr(0, fit + 1)) <= maxWidth) ++fit;
        lines.push_back(word.substr(0, fit));
        word.erase(0, fit);
    }
    rest = word;
}

void wrapParagraph(const std::u32string& paragraph, float maxWidth,
                   const std::function<float(const std::u32string&)>& measure, std::vector<std::u32string>& lines)
{
    std::u32string current;
    std::size_t pos = 0;
    // The <= lets an empty paragraph yield one empty word; pos then passes the end and the loop
    // stops.
    while (pos <= paragraph.size()) {
        std::size_t space = paragraph.find(U' ', pos);
        if (space == std::u32string::npos) space = paragraph.size();
        std::u32string word = paragraph.substr(pos, space - pos);
        pos = space + 1;

        // Since an empty line takes no joining space, leading spaces vanish, while double spaces
        // inside a line stay.
        std::u32string candidate = current.empty() ? word : current + U' ' + word;
        if (measure(candidate) <= maxWidth) {
            current = std::move(candidate);
            continue;
        }
        // Without this check a long first word would leave a blank line above it.
        if (!current.empty()) lines.push_back(current);
        breakLongWord(word, maxWidth, measure, lines, current);
    }
    // Pushed even when empty, so blank lines in the text survive.
    lines.push_back(current);
}

} // namespace

std::vector<std::u32string> wrapText(const std::u32string& text, float maxWidth,
                                     const std::function<float(const std::u32string&)>& measure)
{
    std::vector<std::u32string> lines;
    std::size_t pos = 0;
    // Runs at least once, so empty text gives one empty line, and text ending in a newline gives
    // an empty last line.
    while (true) {
        std::size_t newline = text.find(U'\n', pos);
        std::u32string paragraph = text.substr(pos, newline == std::u32string::npos ? std::u32string::npos : newline - pos);
        if (maxWidth > 0.f) wrapParagraph(paragraph, maxWidth, measure, lines);
        else lines.push_back(paragraph);
        if (newline == std::u32string::npos) break;
        pos = newline + 1;
    }
    return lines;
}

} // namespace stage
