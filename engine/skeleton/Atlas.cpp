/*
 * Turns the text of an atlas into pages with loaded textures and regions with texture coordinates
 * that can be looked up by name. initWithText works in passes: it parses the lines, then loads the
 * page images, and last computes the coordinates and the name index, because those need the final
 * page sizes. Malformed text or an image that cannot be loaded abandons the whole atlas. The small
 * parsers report bad input by returning false, and initWithText logs it with the line number.
 */
#include "engine/skeleton/Atlas.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace stage {

namespace {

// Carriage returns count as blanks, so text with Windows line endings parses like any other. Text
// made only of blanks gives an empty string, which initWithText takes as a separator line.
std::string trim(const std::string& text)
{
    std::size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return std::string();
    std::size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// Empty pieces are kept, so there is one value more than there are commas: "4, 5" gives two
// values, "4," gives "4" and an empty string, and empty text gives one empty string. parseInts can
// then reject a wrong count.
std::vector<std::string> splitValues(const std::string& text)
{
    std::vector<std::string> values;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        values.push_back(trim(text.substr(start, comma - start)));
        start = comma + 1;
    }
    return values;
}

// No page is this many pixels across; a coordinate, size or offset beyond it
// is a broken file, and keeping inside it keeps the region sums in range.
constexpr long kMaxPixels = 1L << 20;

// The whole text has to be a number: strtol stops at the first character it cannot use, so "12px"
// leaves `end` on the "p" and fails. Empty text is refused first because strtol would read it as 0
// with `end` already on the terminator. `out` is written only on success.
bool parseInt(const std::string& text, int& out)
{
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || value < -kMaxPixels || value > kMaxPixels) return false;
    out = static_cast<int>(value);
    return true;
}

// strtof accepts "nan" and "inf" and returns infinity on overflow; the finite test turns all of
// these away.
bool parseFloat(const std::string& text, float& out)
{
    if (text.empty()) return false;
    char* end = nullptr;
    float value = std::strtof(text.c_str(), &end);
    if (*end != '\0' || !std::isfinite(value) || std::fabs(value) > static_cast<float>(kMaxPixels)) return false;
    out = value;
    return true;
}

// Reads exactly `count` integers of a "key: a, b" line.
bool parseInts(const std::vector<std::string>& values, std::size_t count, int* out)
{
    if (values.size() != count) return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (!parseInt(values[i], out[i])) return false;
    }
    return true;
}

bool isTrue(const std::string& text)
{
    return text == "true" || text == "True" || text == "TRUE";
}

} // namespace

Atlas* Atlas::create(const std::string& path)
{
    FileUtils* files = FileUtils::getInstance();
    std::string fullPath = files->isAbsolutePath(path) ? path : files->fullPathForFilename(path);
    if (fullPath.empty() || !files->isFileExist(fullPath)) {
        STAGE_LOG_ERROR("skeleton atlas \"%s\" not found", path.c_str());
        return nullptr;
    }
    std::string text = files->getStringFromFile(fullPath);
    if (text.empty()) {
        STAGE_LOG_ERROR("skeleton atlas \"%s\" is empty or unreadable", path.c_str());
        return nullptr;
    }
    // Page images are looked for beside the atlas file, so the folder comes from the resolved
    // path; the path as passed in becomes the atlas's name.
    std::size_t slash = fullPath.find_last_of('/');
    std::string directory = slash == std::string::npos ? std::string() : fullPath.substr(0, slash);
    return createWithText(text, directory, path);
}

Atlas* Atlas::createWithText(const std::string& text, const std::string& imageDirectory,
                             const std::string& nameForLog)
{
    Atlas* atlas = new Atlas();
    if (!atlas->initWithText(text, imageDirectory, nameForLog)) {
        // Deleting the half-built atlas runs the destructor, which gives back the textures of the
        // pages loaded before the failure.
        delete atlas;
        return nullptr;
    }
    atlas->autorelease();
    return atlas;
}

Atlas::~Atlas()
{
    for (AtlasPage& page : _pages) STAGE_SAFE_RELEASE_NULL(page.texture);
}

bool Atlas::initWithText(const std::string& text, const std::string& imageDirectory, const std::string& nameForLog)
{
    _name = nameForLog;
    const char* name = nameForLog.c_str();
    bool expectPage = true;
    bool inRegion = false;
    // Runs parallel to _pages, because a filter line is read before there is a texture to apply it
    // to.
    std::vector<bool> nearestFilter;
    int lineNumber = 0;

    std::size_t position = 0;
    while (position <= text.size()) {
        std::size_t newline = text.find('\n', position);
        if (newline == std::string::npos) newline = text.size();
        std::string line = trim(text.substr(position, newline - position));
        position = newline + 1;
        ++lineNumber;

        if (line.empty()) {
            expectPage = true;
            inRegion = false;
            continue;
        }
        std::size_t colon = line.find(':');
        if (expectPage) {
            if (colon != std::string::npos) {
                STAGE_LOG_ERROR("skeleton atlas \"%s\" line %d: expected a page image name, got \"%s\"", name,
                                lineNumber, line.c_str());
                return false;
            }
            AtlasPage page;
            page.name = line;
            _pages.push_back(page);
            nearestFilter.push_back(false);
            expectPage = false;
            inRegion = false;
            continue;
        }
        if (colon == std::string::npos) {
            // A line without a colon below a page name starts a region. It belongs to the page
            // read last, which must exist: expectPage starts out true and is cleared only when a
            // page is added.
            AtlasRegion region;
            region.name = line;
            region.page = static_cast<int>(_pages.size()) - 1;
            _regions.push_back(region);
            inRegion = true;
            continue;
        }

        std::string key = trim(line.substr(0, colon));
        std::vector<std::string> values = splitValues(line.substr(colon + 1));
        bool ok = true;
        // The position decides what a key means: "size" ahead of a page's first region is the page
        // size, after it the region's.
        if (!inRegion) {
            AtlasPage& page = _pages.back();
            if (key == "size") {
                int size[2] = {0, 0};
                ok = parseInts(values, 2, size);
                page.width = size[0];
                page.height = size[1];
            } else if (key == "filter") {
                nearestFilter.back() = !values.empty() && (values[0] == "Nearest" || values.back() == "Nearest");
            } else if (key == "pma") {
                page.premultipliedAlpha = !values.empty() && isTrue(values[0]);
            }
            // format and repeat only matter to GPU upload choices we do not offer.
        } else {
            AtlasRegion& region = _regions.back();
            int numbers[4] = {0, 0, 0, 0};
            if (key == "rotate") {
                const std::string& value = values.empty() ? std::string() : values[0];
                int degrees = 0;
                if (isTrue(value)) {
                    region.degrees = 90;
                } else if (value == "false" || value.empty()) {
                    region.degrees = 0;
                } else if (parseInt(value, degrees) && degrees % 90 == 0) {
                    // The first remainder keeps the sign of the input, so 360 is added before the
                    // second: -90 becomes 270 and 450 becomes 90.
                    region.degrees = ((degrees % 360) + 360) % 360;
                } else {
                    ok = false;
                }
            } else if (key == "xy") {
                ok = parseInts(values, 2, numbers);
                region.x = numbers[0];
                region.y = numbers[1];
            } else if (key == "size") {
                ok = parseInts(values, 2, numbers);
                region.width = numbers[0];
                region.height = numbers[1];
            } else if (key == "orig") {
                ok = parseInts(values, 2, numbers);
                region.originalWidth = numbers[0];
                region.originalHeight = numbers[1];
            } else if (key == "offset") {
                ok = values.size() == 2 && parseFloat(values[0], region.offsetX) && parseFloat(values[1], region.offsetY);
            } else if (key == "bounds") {
                ok = parseInts(values, 4, numbers);
                region.x = numbers[0];
                region.y = numbers[1];
                region.width = numbers[2];
                region.height = numbers[3];
            } else if (key == "offsets") {
                ok = parseInts(values, 4, numbers);
                region.offsetX = static_cast<float>(numbers[0]);
                region.offsetY = static_cast<float>(numbers[1]);
                region.originalWidth = numbers[2];
                region.originalHeight = numbers[3];
            }
            // index, split and pad name frame sequences and nine-patches, which
            // skeleton attachments do not use.
        }
        // Keys not recognised above leave `ok` true and are skipped; only a malformed value of a
        // known key stops the load.
        if (!ok) {
            STAGE_LOG_ERROR("skeleton atlas \"%s\" line %d: bad value in \"%s\"", name, lineNumber, line.c_str());
            return false;
        }
    }

    if (_pages.empty()) {
        STAGE_LOG_ERROR("skeleton atlas \"%s\" has no pages", name);
        return false;
    }

    for (std::size_t i = 0; i < _pages.size(); ++i) {
        AtlasPage& page = _pages[i];
        std::string imagePath = imageDirectory.empty() ? page.name : imageDirectory + "/" + page.name;
        Texture2D* texture = TextureCache::getInstance()->addImage(imagePath);
        if (!texture) {
            STAGE_LOG_ERROR("skeleton atlas \"%s\": page image \"%s\" cannot be loaded", name, imagePath.c_str());
            return false;
        }
        // The atlas takes its own reference here, to be matched by the release in the destructor.
        texture->retain();
        page.texture = texture;
        if (nearestFilter[i]) texture->setAliasTexParameters();
        // A "size" line wins over the image's real size, so an image stored at another resolution
        // still maps correctly; without a usable one the image is measured.
        if (page.width <= 0 || page.height <= 0) {
            page.width = texture->getPixelsWide();
            page.height = texture->getPixelsHigh();
        }
    }

    for (std::size_t i = 0; i < _regions.size(); ++i) {
        AtlasRegion& region = _regions[i];
        const AtlasPage& page = _pages[static_cast<std::size_t>(region.page)];
        if (region.originalWidth <= 0 || region.originalHeight <= 0) {
            region.originalWidth = region.width;
            region.originalHeight = region.height;
        }
        // Width and height describe the upright picture, so a quarter turn swaps them on the page.
        // A 30 x 10 region turned by 90 at (100, 50) on a 200 x 100 page covers 10 x 30 pixels: u
        // = 0.5, v = 0.5, u2 = 110 / 200 = 0.55, v2 = 80 / 100 = 0.8.
        bool quarterTurn = region.degrees == 90 || region.degrees == 270;
        int packedWidth = quarterTurn ? region.height : region.width;
        int packedHeight = quarterTurn ? region.width : region.height;
        float pageWidth = static_cast<float>(page.width > 0 ? page.width : 1);
        float pageHeight = static_cast<float>(page.height > 0 ? page.height : 1);
        region.u = static_cast<float>(region.x) / pageWidth;
        region.v = static_cast<float>(region.y) / pageHeight;
        region.u2 = static_cast<float>(region.x + packedWidth) / pageWidth;
        region.v2 = static_cast<float>(region.y + packedHeight) / pageHeight;
        // emplace leaves an existing name alone, so a duplicate stays in the list of regions but
        // cannot be found by name.
        if (!_regionIndex.emplace(region.name, i).second) {
            STAGE_LOG_WARN("skeleton atlas \"%s\": region \"%s\" appears twice; the first is used", name,
                           region.name.c_str());
        }
    }
    return true;
}

// The pointer leads into _regions, which does not change after loading, so it stays valid until
// the atlas is destroyed; whoever keeps it must keep the atlas alive too.
const AtlasRegion* Atlas::findRegion(const std::string& name) const
{
    auto it = _regionIndex.find(name);
    return it == _regionIndex.end() ? nullptr : &_regions[it->second];
}

} // namespace stage
