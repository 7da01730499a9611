#pragma once
// Building blocks of the screens: pictures by name (a frame of a loaded sheet
// first, else an image file), picture buttons named after their frame for
// the state file, the click sound, and sheets loaded once.
#include <functional>
#include <string>

namespace stage {
class MenuItemSprite;
class Ref;
class Sprite;
}

class UiFactory {
public:
    static constexpr const char* CLICK_SOUND = "sync_assets/sound/Button_click.ogg";

    // A frame of the cache, else the image file; null (logged) when neither exists.
    static stage::Sprite* createSprite(const std::string& name);
    // A button of the picture `normal` (and `selected` while pressed, the
    // normal picture darkened when empty; `disabled` when given), reported
    // under the name `normal`. Null when the normal picture is missing.
    static stage::MenuItemSprite* createButton(const std::string& normal, const std::function<void(stage::Ref*)>& callback,
                                               const std::string& selected = std::string(),
                                               const std::string& disabled = std::string());
    // Loads the sheet unless all its frames are still in the cache (a purge
    // between screens may have taken some); false (logged by the cache) when
    // it cannot be read.
    static bool loadSheet(const std::string& plist);
    // Plays a sound effect when the sound setting is on; 0 otherwise.
    static unsigned playEffect(const std::string& path);
    static void playClick();
    static bool isSoundOn();
    static bool isMusicOn();
};
