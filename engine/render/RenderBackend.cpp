/*
 * Saves the last finished frame by passing what readPixels() returns to Image::savePng(), giving
 * false as soon as either of them fails.
 */
#include "engine/render/RenderBackend.h"

#include "engine/core/Log.h"
#include "engine/render/Image.h"

namespace stage {

bool RenderBackend::saveFramePng(const std::string& path)
{
    std::vector<uint8_t> rgba;
    int width = 0;
    int height = 0;
    if (!readPixels(rgba, width, height)) {
        STAGE_LOG_WARN("render: no frame to save to \"%s\"", path.c_str());
        return false;
    }
    return Image::savePng(rgba.data(), width, height, path);
}

} // namespace stage
