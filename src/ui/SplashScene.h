#pragma once
// The splash after the intro: a loading bar with the hero running along it
// while the game gets ready. It preloads the sound effects, puts the writable
// directory first among the search paths (downloaded assets override the
// packaged ones), brings a logged-in player's progress in line with the
// game-services server, builds the level and world rows on the first run and
// fades to the main menu.
//
// It also owns the remote asset manager, prepared against the server's
// version file; the update starts only when a "/lastest_link" answer names a
// package, which the shipped screens never ask for.
#include <string>
#include <vector>

#include "engine/net/AssetsManager.h"
#include "engine/scene/Layer.h"

namespace stage {
class Scene;
class SkeletonAnimation;
class Sprite;
}

class SplashScene : public stage::LayerColor, public stage::AssetsManagerDelegateProtocol {
public:
    static constexpr const char* PICTURE_SHEET = "loading.plist";
    static constexpr const char* PICTURE_FILE = "loading_BG.png";
    static constexpr int SEGMENT_COUNT = 10;
    // Segments past this one repeat its picture.
    static constexpr int LAST_SEGMENT_PICTURE = 8;
    static constexpr float SEGMENT_START_X_PT = 140.f;
    static constexpr float SEGMENT_Y_PT = 198.f;
    static constexpr float SEGMENT_GAP_PT = 15.f;
    // The lit segment moves on every this many frames.
    static constexpr int FRAMES_PER_SEGMENT = 10;
    static constexpr const char* HERO_JSON = "pib/mox.json";
    static constexpr const char* HERO_ATLAS = "pib/mox.atlas";
    static constexpr float HERO_SCALE = 0.25f;
    static constexpr float HERO_START_X_PT = 140.f;
    static constexpr float HERO_Y_PT = 238.f;
    // The hero runs this far each frame until it reaches the seventh segment.
    static constexpr float HERO_STEP_PT = 2.f;
    static constexpr int HERO_STOP_SEGMENT = 6;
    // Lets the splash be drawn before anything blocks a frame.
    static constexpr float START_DELAY_S = 0.3f;
    static constexpr float PRELOAD_DELAY_S = 2.f;
    // A sync answer that has not come after this long (game time) is given
    // up on: the player is never held on the splash by a silent server. It is
    // longer than one exchange may take (connect plus read time-outs), so a
    // slow but working network still finishes first.
    static constexpr float SYNC_WAIT_LIMIT_S = 20.f;
    static constexpr float MENU_FADE_SECONDS = 1.f;
    static constexpr const char* VERSION_PATH = "/asset_version";
    static constexpr unsigned ASSET_CONNECT_TIMEOUT_S = 3;

    // The effects preloaded, in order, each "sync_assets/sound/<name>.ogg".
    static const std::vector<std::string>& getPreloadedEffects();
    // The version file the asset manager reads: the game-services base URL,
    // the version path and the Facebook application id.
    static std::string makeVersionFileUrl(const std::string& baseUrl, const std::string& appId);

    // A scene holding one splash layer.
    static stage::Scene* createScene();
    static SplashScene* create();
    ~SplashScene() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    void onStartAsset();
    void preLoadSound();
    // Leaves for the main menu, once.
    void onChangeScene();
    void onSyncUserDataResponse(stage::Ref* message);
    void onBeginDownload(stage::Ref* message);
    // Screens the splash could lead to; nothing calls them.
    void onGotoLevelScene();
    void onGotoShopScene();

    // The remote asset manager's answers.
    void onError(stage::AssetsManager::ErrorCode errorCode) override;
    void onProgress(int percent) override;
    void onSuccess() override;

    stage::AssetsManager* getAssetsManager() const { return _assetsManager; }
    const std::vector<stage::Sprite*>& getSegments() const { return _segments; }
    int getLitSegment() const { return _litSegment; }
    stage::SkeletonAnimation* getHero() const { return _hero; }
    float getHeroStopX() const { return _heroStopX; }
    // Waiting for the server's sync answer.
    bool getIsWaitingForSync() const { return _waitingForSync; }
    bool getIsLeaving() const { return _leaving; }

protected:
    SplashScene() = default;

private:
    void setSegmentLit(int index, bool lit);
    void waitForSync();

    stage::Size _visibleSize;
    stage::Sprite* _background = nullptr;
    std::vector<stage::Sprite*> _segments;
    int _litSegment = 0;
    int _frameCount = 0;
    stage::SkeletonAnimation* _hero = nullptr;
    float _heroStopX = 0.f;
    stage::AssetsManager* _assetsManager = nullptr;
    bool _preloaded = false;
    bool _waitingForSync = false;
    bool _leaving = false;
};
