#pragma once
// A texture atlas in the libgdx text format: pages (images loaded through the
// texture cache, relative to the atlas file's folder) and the named regions
// packed on them. Skeleton attachments find their pictures here.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"

namespace stage {

class Texture2D;

struct AtlasPage {
    std::string name;
    Texture2D* texture = nullptr;   // retained by the atlas
    // Pixel size the region coordinates refer to ("size:", else the image's).
    int width = 0;
    int height = 0;
    // Colours already multiplied by alpha.
    bool premultipliedAlpha = false;
};

struct AtlasRegion {
    std::string name;
    int page = 0;
    // Top-left corner of the packed area in page pixels (y down).
    int x = 0;
    int y = 0;
    // Size of the picture as it is shown (before any packing rotation).
    int width = 0;
    int height = 0;
    // Counter-clockwise turn applied when the picture was packed: 0, 90, 180
    // or 270. A 90 or 270 turn makes the packed area height x width.
    int degrees = 0;
    // Untrimmed size, and where the trimmed picture sits inside it (pixels
    // from its left and bottom edges).
    int originalWidth = 0;
    int originalHeight = 0;
    float offsetX = 0.f;
    float offsetY = 0.f;
    // Packed area in texture coordinates: (u, v) top left, (u2, v2) bottom right.
    float u = 0.f;
    float v = 0.f;
    float u2 = 0.f;
    float v2 = 0.f;
};

class Atlas : public Ref {
public:
    // Reads the atlas file (through the search paths) and loads its pages;
    // null with a log line when the file or a page image is missing or the
    // text is malformed.
    static Atlas* create(const std::string& path);
    // The same from text already in memory; page images resolve against
    // `imageDirectory` ("" for the search paths themselves).
    static Atlas* createWithText(const std::string& text, const std::string& imageDirectory,
                                 const std::string& nameForLog);
    ~Atlas() override;

    // Null when there is no region of that name.
    const AtlasRegion* findRegion(const std::string& name) const;
    const std::vector<AtlasPage>& getPages() const { return _pages; }
    const std::vector<AtlasRegion>& getRegions() const { return _regions; }
    const std::string& getName() const { return _name; }

private:
    Atlas() = default;
    bool initWithText(const std::string& text, const std::string& imageDirectory, const std::string& nameForLog);

    std::string _name;
    std::vector<AtlasPage> _pages;
    std::vector<AtlasRegion> _regions;
    std::unordered_map<std::string, std::size_t> _regionIndex;
};

} // namespace stage
