#pragma once
// Gives every page an atlas text names a small texture in the texture cache
// under that very name, so the atlas reader goes on past its pages to the
// regions on them (a name the cache holds wins over a file lookup).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace pocko_fuzz {

inline stage::Texture2D* pageTexture()
{
    static stage::Texture2D* texture = [] {
        std::vector<uint8_t> rgba(64 * 32 * 4, 255);
        stage::Texture2D* made = stage::Texture2D::createWithRGBA(rgba.data(), 64, 32);
        made->retain();
        return made;
    }();
    return texture;
}

inline std::string trimmed(const std::string& text)
{
    std::size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return std::string();
    std::size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// The page names: the first line of the text and each first line after a
// blank one, when it has no colon.
inline std::vector<std::string> atlasPageNames(const std::string& text)
{
    std::vector<std::string> names;
    bool expectPage = true;
    std::size_t position = 0;
    while (position <= text.size()) {
        std::size_t newline = text.find('\n', position);
        if (newline == std::string::npos) newline = text.size();
        std::string line = trimmed(text.substr(position, newline - position));
        position = newline + 1;
        if (line.empty()) {
            expectPage = true;
            continue;
        }
        if (expectPage && line.find(':') == std::string::npos) names.push_back(line);
        expectPage = false;
    }
    return names;
}

inline void registerAtlasPages(const std::string& text)
{
    for (const std::string& name : atlasPageNames(text)) {
        stage::TextureCache::getInstance()->addTexture(pageTexture(), name);
    }
}

} // namespace pocko_fuzz
