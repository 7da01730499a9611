#pragma once
// The application delegate: configures the view and the asset search paths
// once at launch, prepares the game database, shows the first scene, and
// pauses and resumes the game and its audio with the application.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/Application.h"

namespace stage {
class Scene;
class View;
}

class GameScene;

class AppDelegate : public stage::Application {
public:
    static constexpr float DESIGN_WIDTH_PT = 640.f;
    static constexpr float DESIGN_HEIGHT_PT = 640.f;
    static constexpr double FRAME_SECONDS = 1.0 / 60.0;
    // Screens past all three limits get the double-resolution art.
    static constexpr float HD_MIN_FRAME_WIDTH_PX = 1000.f;
    static constexpr int HD_MIN_MAX_TEXTURE_PX = 1024;
    static constexpr int HD_MIN_DPI = 159;
    // The view made when the host has installed none.
    static constexpr int FALLBACK_FRAME_WIDTH_PX = 1280;
    static constexpr int FALLBACK_FRAME_HEIGHT_PX = 720;
    static constexpr int FALLBACK_DPI = 160;
    static constexpr int FALLBACK_MAX_TEXTURE_PX = 2048;

    struct Resolution {
        float contentScale = 1.f;
        std::string folder;
    };
    // "hd" at scale 2 when the frame is wider than 1000 pixels, textures may
    // exceed 1024 and the screen has more than 159 DPI; else "sd" at scale 1.
    static Resolution chooseResolution(float frameWidthPx, int maxTextureSizePx, int dpi);

    // The key parts of the texture archives this build was made with.
    static uint32_t getTextureKeyPart(int index);

    AppDelegate();
    ~AppDelegate() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    // Focus changes; the phone's host never sends them.
    void applicationWillResignActive();
    void applicationDidBecomeActive();

    // The scene shown first; the intro when none is set.
    void setFirstSceneFactory(std::function<stage::Scene*()> factory) { _firstScene = std::move(factory); }
    stage::Scene* createFirstScene() const;
    // After start-up, go straight to `level` (0: none), played from
    // `tileMapPath` when one is given.
    void setStartLevel(int level, const std::string& tileMapPath);

    // Opens the level through the loading scene; when its map cannot be read
    // the first scene comes back.
    bool openLevel(int level, const std::string& tileMapPath);
    // The game layer of the running scene (scene tag 2, layer tag 3), or null.
    static GameScene* getRunningGameScene();

private:
    void configureSearchPaths(const Resolution& resolution);
    void runFirstScene();
    // Steps 3 and 4 of going to the background: the music pauses, the
    // effects stop, each when its setting is on.
    void pauseAudio();

    std::function<stage::Scene*()> _firstScene;
    std::unique_ptr<stage::View> _ownView;
    int _startLevel = 0;
    bool _registeredAtStart = false;
    std::string _startTileMap;
};
