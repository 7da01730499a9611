#pragma once
// What the world map's source files share: the art they all place, the
// layering, the hooks the game installs, and a few small helpers. Only the
// map's own files include this.
#include <cstdio>
#include <functional>
#include <string>

#include "data/ConfigInfo.h"
#include "map/LevelLayer.h"

namespace levelmap {

inline constexpr const char* LIFE_ICON = "level/icon_life.png";
inline constexpr const char* GEM_ICON = "level/icon_gem.png";

// Layering on the layer and on the strip.
inline constexpr int Z_WORLD = 1;
inline constexpr int Z_LOCK = 4;
inline constexpr int Z_LEVEL = 5;
inline constexpr int Z_STAR = 7;
inline constexpr int Z_FRIEND = 6;
inline constexpr int Z_MARKER = 7;
inline constexpr int Z_CLOUD = 8;
inline constexpr int Z_HUD = 9;
inline constexpr int Z_REWARD = 10;
inline constexpr int Z_POPUP = LevelLayer::POPUP_Z;

struct Hooks {
    LevelLayer::LevelPopupOpener popupOpener;
    LevelLayer::SceneFactory shopScene;
    LevelLayer::SceneFactory backScene;
};

inline Hooks& hooks()
{
    static Hooks value;
    return value;
}

// Set each time the strip is left for a level or glides to one, so the map
// comes back to the world being played.
inline int& lastShownLevel()
{
    static int level = 0;
    return level;
}

inline std::string number(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

inline int maxLevel()
{
    ConfigInfo* config = ConfigInfo::getInstance();
    return config ? config->getMaxLevel() : 0;
}

} // namespace levelmap
