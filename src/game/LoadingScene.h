#pragma once
// The short screen between the world map and a level: a fixed loading
// picture with its ten segments while the caches the last screen left are
// emptied and the sheets a level draws from are read; then a fade to the game
// scene (with a boss level's skeleton already parsed) or to the world map.
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Layer.h"

namespace stage {
class Scene;
class Sprite;
}

enum LOADING_TYPE {
    LOADING_TYPE_NONE = 0,
    LOADING_TYPE_MAP = 1,
    LOADING_TYPE_GAME = 2,
};

class LoadingScene : public stage::LayerColor {
public:
    static constexpr int LOADING_TYPE_WORLD_MAP = LOADING_TYPE_MAP;
    static constexpr int LOADING_TYPE_LEVEL = LOADING_TYPE_GAME;
    static constexpr int SEGMENT_COUNT = 10;
    // Segments past this one repeat its picture.
    static constexpr int LAST_SEGMENT_PICTURE = 8;
    static constexpr float SEGMENT_START_X_PT = 140.f;
    static constexpr float SEGMENT_Y_PT = 220.f;
    static constexpr float SEGMENT_GAP_PT = 15.f;
    // The picture is made for this height-to-width ratio; taller windows
    // stretch it vertically.
    static constexpr float PICTURE_RATIO = 0.6f;
    // Lets the picture be drawn before the loading blocks the frame.
    static constexpr float START_DELAY_S = 0.3f;
    static constexpr float MAP_DELAY_S = 0.5f;
    static constexpr float FADE_SECONDS = 0.5f;
    static constexpr const char* PICTURE_SHEET = "loading.plist";
    static constexpr const char* PICTURE_FILE = "loading_BG.png";

    // A scene holding a loading scene towards `type` (a level id for a level,
    // the world for the map). For a level, `clearFirst` empties the caches
    // before the preload. The caller replaces the running scene with it.
    static stage::Scene* createScene(int type, int value, bool clearFirst);
    static LoadingScene* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // What the passage towards the world map opens: the world map's scene.
    static void setWorldMapSceneFactory(std::function<stage::Scene*()> factory);
    static bool hasWorldMapSceneFactory();
    // Where that passage leads while no world map is installed (the main
    // menu in the shipped game).
    static void setMainMenuSceneFactory(std::function<stage::Scene*()> factory);
    // The world map, else the main menu; null (logged) when neither exists.
    // A level that cannot be built goes there too.
    static stage::Scene* createWorldMapScene();

    // The sheets a level of `world` draws from, in loading order.
    static std::vector<std::string> getLevelSheets(int world);

    static void clearResourcesOfGameScene();
    void loadingResourcesOfGameScene();
    static void loadSkeletonDataWithLevelID(int level);
    void startLoading();
    void loadResources();
    void onLoadingResourceFinished();
    void onChangeScene();

    int getLoadingType() const { return _loadingType; }
    int getValue() const { return _value; }
    bool getClearFirst() const { return _clearFirst; }
    void setLoadingType(int type) { _loadingType = type; }
    void setValue(int value) { _value = value; }
    void setClearFirst(bool clear) { _clearFirst = clear; }
    const std::vector<stage::Sprite*>& getSegments() const { return _segments; }
    stage::Sprite* getBackground() const { return _background; }

protected:
    LoadingScene() = default;

private:
    stage::Size _size;
    std::vector<stage::Sprite*> _segments;
    int _currentSegment = 0;
    int _frameCounter = 0;
    int _loadingType = LOADING_TYPE_NONE;
    int _value = 0;
    bool _clearFirst = false;
    int _world = 1;
    stage::Sprite* _background = nullptr;
};
