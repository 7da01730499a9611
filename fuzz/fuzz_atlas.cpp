// Skeleton atlases: any text is read or refused with a log line; the regions
// of a text that is read lie on its pages with finite texture coordinates.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "AtlasPages.h"
#include "FuzzSupport.h"
#include "engine/skeleton/Atlas.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    pocko_fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pocko_fuzz::beginInput();
    std::string text(reinterpret_cast<const char*>(data), size);
    pocko_fuzz::registerAtlasPages(text);
    if (stage::Atlas* atlas = stage::Atlas::createWithText(text, "", "fuzz.atlas")) {
        for (const stage::AtlasRegion& region : atlas->getRegions()) {
            if (region.page < 0 || static_cast<std::size_t>(region.page) >= atlas->getPages().size()) {
                pocko_fuzz::fail("a region off its atlas's pages", region.name);
            }
            if (!std::isfinite(region.u) || !std::isfinite(region.v) || !std::isfinite(region.u2) ||
                !std::isfinite(region.v2)) {
                pocko_fuzz::fail("a region with texture coordinates that are not numbers", region.name);
            }
            if (atlas->findRegion(region.name) == nullptr) pocko_fuzz::fail("a region not found by name", region.name);
        }
    }
    stage::TextureCache::getInstance()->removeAllTextures();
    pocko_fuzz::endInput();
    return 0;
}
