/*
 * Reads property-list sheets into a shared table of named frames and keeps count of what each
 * sheet lacks. Adding a sheet resolves its path, finds its texture, checks each entry in pixels
 * and stores the good ones as frames in points. Storing and erasing go through storeFrame and
 * eraseFrame, which adjust the missing counters of the sheets listing the name. Those counters
 * answer whether a sheet is loaded, so code that changes the frame table one name at a time must
 * use these two. The full clear drops all the tables together instead.
 */
#include "engine/scene/SpriteFrameCache.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/SpriteFrame.h"

namespace stage {

namespace {

// The numbers of a sheet string such as "{{1,2},{3,4}}", exactly `count` of them.
bool parseNumbers(const std::string& text, float* out, int count)
{
    // Braces, commas and blanks are only skipped, so nesting is not checked: "{{1,2},{3,4}}" and
    // "1,2,3,4" both give four numbers. Too few, too many or a foreign character gives false, and
    // out may then be partly written.
    const char* p = text.c_str();
    int found = 0;
    while (*p) {
        if (*p == '-' || *p == '+' || *p == '.' || (*p >= '0' && *p <= '9')) {
            char* end = nullptr;
            float value = std::strtof(p, &end);
            // A lone sign or dot starts like a number, but strtof consumes nothing; without this
            // test the loop would never move on.
            if (end == p) return false;
            if (found == count) return false;
            out[found++] = value;
            p = end;
        } else if (*p == '{' || *p == '}' || *p == ',' || *p == ' ' || *p == '\t') {
            ++p;
        } else {
            return false;
        }
    }
    return found == count;
}

std::string directoryOf(const std::string& path)
{
    // The slash is kept so that a file name can be appended directly: "ui/hero.plist" gives "ui/",
    // and a bare "hero.plist" gives an empty string.
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// What one frame entry says, in pixels.
struct FrameEntry {
    float rect[4] = {0, 0, 0, 0};
    float offset[2] = {0, 0};
    float sourceSize[2] = {0, 0};
    bool rotated = false;
};

// True when the frame's rectangle is made of real numbers and lies inside
// the sheet's picture (turned a quarter for a rotated frame), so drawing it
// never samples outside the picture.
bool liesInTexture(const FrameEntry& entry, int pixelsWide, int pixelsHigh)
{
    // strtof can yield values that are not finite, from "-inf" or an overflowing "1e99" for
    // instance. Offsets and source sizes are tested too, because the bounds test below looks only
    // at the rectangle.
    for (float number : entry.rect) {
        if (!std::isfinite(number)) return false;
    }
    for (float number : {entry.offset[0], entry.offset[1], entry.sourceSize[0], entry.sourceSize[1]}) {
        if (!std::isfinite(number)) return false;
    }
    // The entry stores the upright size, so a rotated one swaps its sides. A 30 by 50 frame at x
    // 80 ends at 130 when rotated and fails in a sheet 128 wide; unrotated it ends at 110 and
    // fits.
    const float width = entry.rotated ? entry.rect[3] : entry.rect[2];
    const float height = entry.rotated ? entry.rect[2] : entry.rect[3];
    return entry.rect[0] >= 0.f && entry.rect[1] >= 0.f && entry.rect[0] + width <= static_cast<float>(pixelsWide) &&
           entry.rect[1] + height <= static_cast<float>(pixelsHigh);
}

bool readEntry(const ValueMap& entry, int format, FrameEntry& out)
{
    // Reads one entry by the key names of its format. On false, out may be half filled and the
    // caller must drop it.
    auto text = [&](const char* key) { return valueForKey(entry, key).asString(); };
    switch (format) {
    case 0:
        out.rect[0] = valueForKey(entry, "x").asFloat();
        out.rect[1] = valueForKey(entry, "y").asFloat();
        out.rect[2] = valueForKey(entry, "width").asFloat();
        out.rect[3] = valueForKey(entry, "height").asFloat();
        out.offset[0] = valueForKey(entry, "offsetX").asFloat();
        out.offset[1] = valueForKey(entry, "offsetY").asFloat();
        out.sourceSize[0] = valueForKey(entry, "originalWidth").asFloat();
        out.sourceSize[1] = valueForKey(entry, "originalHeight").asFloat();
        // An absent or non-positive original size means an untrimmed picture, so the rectangle's
        // own size stands in.
        if (out.sourceSize[0] <= 0.f) out.sourceSize[0] = out.rect[2];
        if (out.sourceSize[1] <= 0.f) out.sourceSize[1] = out.rect[3];
        return out.rect[2] > 0.f && out.rect[3] > 0.f;
    case 1:
    case 2:
        if (!parseNumbers(text("frame"), out.rect, 4)) return false;
        if (!parseNumbers(text("offset"), out.offset, 2)) return false;
        if (!parseNumbers(text("sourceSize"), out.sourceSize, 2)) return false;
        // The flag is consulted for format 2 only; a format 1 entry stays upright even if it
        // carries one.
        out.rotated = format == 2 && valueForKey(entry, "rotated").asBool();
        return true;
    case 3:
        if (!parseNumbers(text("textureRect"), out.rect, 4)) return false;
        if (!parseNumbers(text("spriteOffset"), out.offset, 2)) return false;
        if (!parseNumbers(text("spriteSourceSize"), out.sourceSize, 2)) return false;
        out.rotated = valueForKey(entry, "textureRotated").asBool();
        return true;
    default:
        return false;
    }
}

} // namespace

SpriteFrameCache* SpriteFrameCache::getInstance()
{
    static SpriteFrameCache instance;
    return &instance;
}

std::string SpriteFrameCache::sheetKey(const std::string& plist) const
{
    // Must give the same key addSpriteFramesWithFile stores, the resolved full path, or lookups
    // would miss a loaded sheet. A name that cannot be found is returned unchanged.
    FileUtils* files = FileUtils::getInstance();
    if (files->isAbsolutePath(plist)) return plist;
    if (!files->isFileExist(plist)) return plist;
    return files->fullPathForFilename(plist);
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const
{
    auto sheet = _sheets.find(sheetKey(plist));
    return sheet != _sheets.end() && sheet->second.missing == 0;
}

Texture2D* SpriteFrameCache::loadSheetTexture(const ValueMap& sheet, const std::string& plist,
                                              const std::string& fullPath) const
{
    const ValueMap& metadata = valueForKey(sheet, "metadata").asValueMap();
    std::string textureName = valueForKey(metadata, "textureFileName").asString();
    if (textureName.empty()) textureName = valueForKey(metadata, "realTextureFileName").asString();
    if (textureName.empty()) {
        // Sheets without metadata name their texture after themselves.
        std::string base = plist;
        std::size_t dot = base.find_last_of('.');
        // Cuts the extension only when the dot belongs to the last path part and is not its first
        // character. "ui/hero.plist" becomes "ui/hero" and then "hero.png", while the dot in
        // "v1.2/hero" is left alone. Without a slash, npos + 1 wraps to 0, so the comparison still
        // works.
        if (dot != std::string::npos && dot > base.find_last_of('/') + 1) base.resize(dot);
        textureName = base.substr(base.find_last_of('/') + 1) + ".png";
    }
    FileUtils* files = FileUtils::getInstance();
    // First beside the sheet's name through the search paths, then beside the file found.
    std::string besideName = directoryOf(plist) + textureName;
    if (files->isAbsolutePath(textureName)) besideName = textureName;
    if (files->isFileExist(besideName)) return TextureCache::getInstance()->addImage(besideName);
    // The folder of the resolved file can differ from the folder written in the name when a search
    // path supplied the sheet.
    std::string besideFile = directoryOf(fullPath) + textureName;
    if (files->isFileExist(besideFile)) return TextureCache::getInstance()->addImage(besideFile);
    STAGE_LOG_WARN("SpriteFrameCache: texture \"%s\" of sheet \"%s\" not found", textureName.c_str(), plist.c_str());
    return nullptr;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist)
{
    return addSpriteFramesWithFile(plist, nullptr);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture)
{
    FileUtils* files = FileUtils::getInstance();
    std::string fullPath = files->isAbsolutePath(plist) ? plist : files->fullPathForFilename(plist);
    if (fullPath.empty() || !files->isFileExist(fullPath)) {
        STAGE_LOG_WARN("SpriteFrameCache: sheet \"%s\" not found", plist.c_str());
        return false;
    }
    // Every name there (from this sheet or one sharing it): nothing to read.
    if (auto known = _sheets.find(fullPath); known != _sheets.end() && known->second.missing == 0) return true;
    ValueMap sheet = files->getValueMapFromFile(fullPath);
    if (!valueForKey(sheet, "frames").isMap()) {
        STAGE_LOG_WARN("SpriteFrameCache: sheet \"%s\" has no frames dictionary", plist.c_str());
        return false;
    }
    // A caller's texture skips the metadata lookup. Nothing has been recorded yet, so failing here
    // leaves the cache's frames and sheets as they were.
    if (!texture) texture = loadSheetTexture(sheet, plist, fullPath);
    if (!texture) return false;
    return addFramesFromMap(sheet, texture, fullPath, plist);
}

bool SpriteFrameCache::addFramesFromMap(const ValueMap& sheet, Texture2D* texture, const std::string& key,
                                        const std::string& plist)
{
    const ValueMap& metadata = valueForKey(sheet, "metadata").asValueMap();
    int format = valueForKey(metadata, "format").asInt();
    if (format < 0 || format > 3) {
        STAGE_LOG_WARN("SpriteFrameCache: sheet \"%s\" has format %d, which is not read", plist.c_str(), format);
        return false;
    }
    // Sheets are measured in pixels and frames in points: at factor 2, a rectangle 100 pixels wide
    // becomes 50 points. A factor of zero or less counts as 1, which keeps the divisions below
    // valid.
    float factor = Director::getInstance()->getContentScaleFactor();
    if (factor <= 0.f) factor = 1.f;

    auto [known, firstReading] = _sheets.try_emplace(key);
    Sheet& record = known->second;
    // A sheet read again is listed afresh: its file may list other names now.
    unlistSheet(record);
    // Cleared only after unlisting, which walks these names to find the entries to remove; the
    // other order would leave old pointers in _listedBy.
    record.names.clear();
    // A broken sheet may hold any number of bad frames: the first is named,
    // the rest counted, in one line.
    std::string firstMalformed;
    std::size_t malformed = 0;
    for (const auto& [name, value] : valueForKey(sheet, "frames").asValueMap()) {
        FrameEntry entry;
        // The order matters: the value must be a map before it is read, and the entry must be read
        // before its bounds are tested.
        if (!value.isMap() || !readEntry(value.asValueMap(), format, entry) ||
            !liesInTexture(entry, texture->getPixelsWide(), texture->getPixelsHigh())) {
            if (malformed++ == 0) firstMalformed = name;
            continue;
        }
        // Listed before the gap test below, so a frame that is already present still counts as one
        // of this sheet's names.
        record.names.push_back(name);
        // Read again, the sheet only fills the gaps: a frame still here may
        // be shown by sprites and is left as it is, whichever sheet gave it.
        if (!firstReading && _frames.count(name)) continue;
        SpriteFrame* frame = SpriteFrame::createWithTexture(
            texture,
            Rect(entry.rect[0] / factor, entry.rect[1] / factor, entry.rect[2] / factor, entry.rect[3] / factor),
            entry.rotated, Vec2(entry.offset[0] / factor, entry.offset[1] / factor),
            Size(entry.sourceSize[0] / factor, entry.sourceSize[1] / factor));
        if (frame) storeFrame(frame, name, key);
    }
    // Counted after the loop because the sheet was unlisted meanwhile, so storeFrame could not
    // adjust its counter. Malformed entries are not in names and therefore never make the sheet
    // look incomplete.
    record.missing = 0;
    for (const std::string& name : record.names) {
        _listedBy[name].push_back(&record);
        if (!_frames.count(name)) ++record.missing;
    }
    if (malformed == 1) {
        STAGE_LOG_WARN("SpriteFrameCache: frame \"%s\" of sheet \"%s\" is malformed; skipped", firstMalformed.c_str(),
                       plist.c_str());
    } else if (malformed > 1) {
        STAGE_LOG_WARN("SpriteFrameCache: frame \"%s\" and %zu more of sheet \"%s\" are malformed; skipped",
                       firstMalformed.c_str(), malformed - 1, plist.c_str());
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name)
{
    if (!frame) return;
    storeFrame(frame, name, std::string());
}

void SpriteFrameCache::storeFrame(SpriteFrame* frame, const std::string& name, const std::string& origin)
{
    // The null placeholder lets new and replaced names share one path: assignRetained then puts
    // the frame in the slot.
    auto [slot, added] = _frames.try_emplace(name, nullptr);
    assignRetained(slot->second, frame);
    _origin[name] = origin;
    // Once the name has existed, losing it again deserves a new log line.
    _reportedMissing.erase(name);
    // Replacing a frame leaves the name present, so no sheet's missing count may change; lowering
    // it here would take the unsigned counter below zero.
    if (!added) return;
    if (auto listed = _listedBy.find(name); listed != _listedBy.end()) {
        for (Sheet* sheet : listed->second) --sheet->missing;
    }
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const
{
    if (auto it = _frames.find(name); it != _frames.end()) return it->second;
    // insert reports true only for a name not yet in the set, which limits the warning to the
    // first failed lookup.
    if (_reportedMissing.insert(name).second) STAGE_LOG_WARN("SpriteFrameCache: no frame named \"%s\"", name.c_str());
    return nullptr;
}

void SpriteFrameCache::eraseFrame(const std::string& name)
{
    auto it = _frames.find(name);
    if (it == _frames.end()) return;
    // Runs only for a name that was present, so each listing sheet's count rises once per loss,
    // mirroring storeFrame.
    if (auto listed = _listedBy.find(name); listed != _listedBy.end()) {
        for (Sheet* sheet : listed->second) ++sheet->missing;
    }
    _origin.erase(name);
    // The table entry goes before the release, so the cache never holds a pointer to a frame that
    // this release destroys.
    SpriteFrame* frame = it->second;
    _frames.erase(it);
    frame->release();
}

void SpriteFrameCache::unlistSheet(Sheet& sheet)
{
    for (const std::string& name : sheet.names) {
        auto listed = _listedBy.find(name);
        if (listed == _listedBy.end()) continue;
        std::vector<Sheet*>& sheets = listed->second;
        sheets.erase(std::remove(sheets.begin(), sheets.end(), &sheet), sheets.end());
        // Empty lists are dropped, so a name stays in _listedBy only while some sheet lists it.
        if (sheets.empty()) _listedBy.erase(listed);
    }
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name)
{
    eraseFrame(name);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist)
{
    std::string key = sheetKey(plist);
    auto sheet = _sheets.find(key);
    if (sheet == _sheets.end()) return;
    // If sheets A and B both list "coin" and B was first read later, its origin is B. Removing A
    // keeps the frame; removing B erases it and leaves A with one missing.
    for (const std::string& name : sheet->second.names) {
        auto origin = _origin.find(name);
        if (origin != _origin.end() && origin->second == key) eraseFrame(name);
    }
    // Must come before the erase: _listedBy holds pointers to this record, which would dangle once
    // it is destroyed.
    unlistSheet(sheet->second);
    _sheets.erase(sheet);
}

void SpriteFrameCache::removeUnusedSpriteFrames()
{
    // Names are gathered first because eraseFrame changes _frames, which would invalidate the
    // iterator of a loop over it. A count of 1 is the cache's own reference.
    std::vector<std::string> unused;
    for (const auto& [name, frame] : _frames) {
        if (frame->getReferenceCount() == 1) unused.push_back(name);
    }
    for (const std::string& name : unused) eraseFrame(name);
}

void SpriteFrameCache::removeSpriteFrames()
{
    // The counters need no upkeep here, since the sheets go as well. A sheet added afterwards is a
    // first reading again.
    for (auto& entry : _frames) entry.second->release();
    _frames.clear();
    _origin.clear();
    _sheets.clear();
    _listedBy.clear();
    _reportedMissing.clear();
}

} // namespace stage
