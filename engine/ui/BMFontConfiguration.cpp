/*
 * Reads the text form of BMFont .fnt files into line metrics, page image paths, glyphs and kerning
 * pairs, and shares the results through one cache. getOrLoad() resolves a name, then returns the
 * cached configuration or parses the file; createWithString() uses the same parser but leaves the
 * cache alone. parse() cuts the text into lines, splitLine() turns each into a tag and its values,
 * and readInt() converts the numbers. Names that failed are remembered until purgeCachedData().
 */
#include "engine/ui/BMFontConfiguration.h"

#include <charconv>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"

namespace stage {

namespace {

// Successes are keyed by resolved path, so two names that lead to one file share a configuration.
// Failures are keyed by the name as requested, since a name that does not resolve has no path.
struct Cache {
    std::unordered_map<std::string, BMFontConfiguration*> byPath;  // retained
    std::unordered_set<std::string> failedNames;
};

Cache& cache()
{
    static Cache instance;
    return instance;
}

// One line of the text format: a tag, then key=value pairs whose values may
// be quoted (a face name with spaces) or bare.
struct FntLine {
    std::string tag;
    std::unordered_map<std::string, std::string> values;
};

// The line `info face="My Font" size=32` gives tag "info", face "My Font" and size "32". A key
// without '=' gets an empty value, a repeated key keeps its last one, and an unclosed quote runs
// to the end of the line.
FntLine splitLine(const std::string& line)
{
    FntLine result;
    std::size_t i = 0;
    const std::size_t n = line.size();
    // Counting '\r' as space keeps Windows line endings out of the last value.
    auto skipSpace = [&] {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
    skipSpace();
    std::size_t start = i;
    while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    result.tag = line.substr(start, i - start);
    // Each pass consumes at least one character, a key's or a stray '=', so the loop ends on
    // malformed lines too.
    while (true) {
        skipSpace();
        if (i >= n) break;
        start = i;
        while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        std::string key = line.substr(start, i - start);
        std::string value;
        if (i < n && line[i] == '=') {
            ++i;
            if (i < n && line[i] == '"') {
                ++i;
                start = i;
                while (i < n && line[i] != '"') ++i;
                value = line.substr(start, i - start);
                if (i < n) ++i;
            } else {
                start = i;
                while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
                value = line.substr(start, i - start);
            }
        }
        if (!key.empty()) result.values[key] = value;
    }
    return result;
}

// False when the key is absent or not a whole number.
bool readInt(const FntLine& line, const char* key, long& out)
{
    // An absent key leaves `out` as it was, which lets callers preset a default for optional
    // fields.
    auto it = line.values.find(key);
    if (it == line.values.end()) return false;
    const std::string& text = it->second;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The end check refuses text with a tail, such as "12px"; empty text fails through the error
    // code.
    return error == std::errc() && end == text.data() + text.size();
}

// Packs the ordered pair into one key, `first` in the high half: 65 and 86 give 65 * 2^32 + 86,
// which differs from the key for 86 and 65. The cast must come before the shift, as a 32-bit value
// cannot be shifted by 32.
uint64_t kerningKey(uint32_t first, uint32_t second)
{
    return (static_cast<uint64_t>(first) << 32) | second;
}

std::string directoryOf(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

// The cache owns what this returns, so a caller that keeps it past purgeCachedData() must retain
// it. A failed name returns null at once, without another file lookup or log line.
BMFontConfiguration* BMFontConfiguration::getOrLoad(const std::string& fntFile)
{
    Cache& c = cache();
    if (fntFile.empty() || c.failedNames.count(fntFile)) return nullptr;
    FileUtils* files = FileUtils::getInstance();
    std::string fullPath = files->fullPathForFilename(fntFile);
    if (fullPath.empty()) {
        STAGE_LOG_ERROR("BMFont: cannot find font file %s", fntFile.c_str());
        c.failedNames.insert(fntFile);
        return nullptr;
    }
    auto found = c.byPath.find(fullPath);
    if (found != c.byPath.end()) return found->second;

    std::string text = files->getStringFromFile(fullPath);
    auto* config = new BMFontConfiguration();
    // Page images are named relative to the .fnt file, hence its directory is passed along.
    if (!config->parse(text, directoryOf(fullPath), fntFile)) {
        delete config;
        c.failedNames.insert(fntFile);
        return nullptr;
    }
    // The reference that came with `new` becomes the cache's own and is released by the purge.
    c.byPath[fullPath] = config;
    return config;
}

// The result is autoreleased and not cached: retain it to keep it. The same bad text is parsed and
// logged again on each call.
BMFontConfiguration* BMFontConfiguration::createWithString(const std::string& text, const std::string& directory,
                                                           const std::string& nameForLog)
{
    auto* config = new BMFontConfiguration();
    if (!config->parse(text, directory, nameForLog)) {
        delete config;
        return nullptr;
    }
    config->autorelease();
    return config;
}

// Drops only the cache's references, so configurations retained elsewhere live on. Clearing the
// failed names lets a font that was missing earlier be tried again.
void BMFontConfiguration::purgeCachedData()
{
    Cache& c = cache();
    for (auto& entry : c.byPath) entry.second->release();
    c.byPath.clear();
    c.failedNames.clear();
}

const BMFontConfiguration::Glyph* BMFontConfiguration::getGlyph(uint32_t codepoint) const
{
    auto it = _glyphs.find(codepoint);
    return it == _glyphs.end() ? nullptr : &it->second;
}

// The order of the pair matters. An unlisted pair gives 0, so the result can be added to an
// advance without a check.
float BMFontConfiguration::getKerning(uint32_t first, uint32_t second) const
{
    auto it = _kerning.find(kerningKey(first, second));
    return it == _kerning.end() ? 0.f : it->second;
}

// A missing or unusable common line fails the whole font, while a bad page, char or kerning line
// is counted and skipped. Other tags are ignored. On failure the object may be partly filled, so
// both callers delete it.
bool BMFontConfiguration::parse(const std::string& text, const std::string& directory,
                                const std::string& nameForLog)
{
    const char* name = nameForLog.c_str();
    if (text.empty()) {
        STAGE_LOG_ERROR("BMFont: %s is empty or unreadable", name);
        return false;
    }
    if (text.compare(0, 3, "BMF") == 0) {
        STAGE_LOG_ERROR("BMFont: %s is a binary .fnt; only the text form is read", name);
        return false;
    }
    bool sawCommon = false;
    int badLines = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        // A last line without a newline still counts; `pos` then passes the end and stops the
        // loop.
        if (end == std::string::npos) end = text.size();
        FntLine line = splitLine(text.substr(pos, end - pos));
        pos = end + 1;

        if (line.tag == "common") {
            long lineHeight = 0, base = 0;
            if (!readInt(line, "lineHeight", lineHeight) || lineHeight <= 0) {
                STAGE_LOG_ERROR("BMFont: %s has no usable lineHeight", name);
                return false;
            }
            // Optional: without it the base stays 0.
            readInt(line, "base", base);
            _lineHeight = static_cast<float>(lineHeight);
            _base = static_cast<float>(base);
            sawCommon = true;
        } else if (line.tag == "page") {
            long id = -1;
            auto file = line.values.find("file");
            // Page ids index a small array; a wild id is a broken file, not a reason to allocate.
            if (!readInt(line, "id", id) || id < 0 || id > 255 || file == line.values.end() || file->second.empty()) {
                ++badLines;
                continue;
            }
            // Pages may come in any order. If id 2 comes first the list grows to three, and slots
            // 0 and 1 wait for their own lines.
            if (_pageFiles.size() <= static_cast<std::size_t>(id)) _pageFiles.resize(static_cast<std::size_t>(id) + 1);
            _pageFiles[static_cast<std::size_t>(id)] = directory.empty() ? file->second : directory + "/" + file->second;
        } else if (line.tag == "char") {
            long id = 0, x = 0, y = 0, w = 0, h = 0, xo = 0, yo = 0, xa = 0, page = 0;
            // These fields are required; the offsets and page read below fall back to 0 when
            // absent.
            bool ok = readInt(line, "id", id) && readInt(line, "x", x) && readInt(line, "y", y) &&
                      readInt(line, "width", w) && readInt(line, "height", h) && readInt(line, "xadvance", xa);
            readInt(line, "xoffset", xo);
            readInt(line, "yoffset", yo);
            readInt(line, "page", page);
            // 0x10FFFF is the highest Unicode code point. Zero width or height is accepted, as a
            // space may have no pixels.
            if (!ok || id < 0 || id > 0x10FFFF || w < 0 || h < 0 || page < 0) {
                ++badLines;
                continue;
            }
            Glyph glyph;
            glyph.rect = Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                              static_cast<float>(h));
            glyph.xOffset = static_cast<float>(xo);
            glyph.yOffset = static_cast<float>(yo);
            glyph.xAdvance = static_cast<float>(xa);
            glyph.page = static_cast<int>(page);
            _glyphs[static_cast<uint32_t>(id)] = glyph;
        } else if (line.tag == "kerning") {
            long first = 0, second = 0, amount = 0;
            // The amount may be negative, which pulls the pair together; the ids may not.
            if (!readInt(line, "first", first) || !readInt(line, "second", second) ||
                !readInt(line, "amount", amount) || first < 0 || second < 0) {
                ++badLines;
                continue;
            }
            _kerning[kerningKey(static_cast<uint32_t>(first), static_cast<uint32_t>(second))] =
                static_cast<float>(amount);
        }
    }
    // Tested after the loop because the common line may stand anywhere. Passing it means the line
    // height is above zero.
    if (!sawCommon) {
        STAGE_LOG_ERROR("BMFont: %s has no common line; not a text .fnt", name);
        return false;
    }
    if (badLines > 0) STAGE_LOG_WARN("BMFont: %s: skipped %d malformed line(s)", name, badLines);
    return true;
}

} // namespace stage
