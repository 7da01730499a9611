#include "app/AppDelegate.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <filesystem>

#include "data/ConfigInfo.h"
#include "data/DataStateSections.h"
#include "data/DatabaseManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/RunReport.h"
#include "engine/platform/UserDefault.h"
#include "engine/platform/View.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "friends/FriendsFeatures.h"
#include "game/GameScene.h"
#include "game/LevelFlow.h"
#include "game/LevelScore.h"
#include "game/LoadingScene.h"
#include "game/SimpleMap.h"
#include "map/ConfirmPlayPopup.h"
#include "map/LevelLayer.h"
#include "shop/ShopScene.h"
#include "social/SocialAdapter.h"
#include "ui/IntroScene.h"
#include "ui/MainScene.h"
#include "ui/SplashScene.h"
#include "ui/UiStateReport.h"

#ifndef POCKO_TEXTURE_KEY_0
#define POCKO_TEXTURE_KEY_0 0u
#endif
#ifndef POCKO_TEXTURE_KEY_1
#define POCKO_TEXTURE_KEY_1 0u
#endif
#ifndef POCKO_TEXTURE_KEY_2
#define POCKO_TEXTURE_KEY_2 0u
#endif
#ifndef POCKO_TEXTURE_KEY_3
#define POCKO_TEXTURE_KEY_3 0u
#endif

using namespace stage;

namespace {

const char* const FONT_FOLDER = "font_ttf";
const uint32_t TEXTURE_KEY[4] = {POCKO_TEXTURE_KEY_0, POCKO_TEXTURE_KEY_1, POCKO_TEXTURE_KEY_2,
                                 POCKO_TEXTURE_KEY_3};

bool settingOn(bool (ConfigInfo::*getter)() const)
{
    ConfigInfo* config = ConfigInfo::getInstance();
    return config && (config->*getter)();
}

// The search paths as the state file shows them: relative to the asset tree
// ("" is its root); anything outside it is named by its role.
std::string searchPathsJson()
{
    namespace fs = std::filesystem;
    FileUtils* files = FileUtils::getInstance();
    const fs::path root = fs::path(files->getDefaultResourceRootPath()).lexically_normal();
    const fs::path writable = fs::path(files->getWritablePath()).lexically_normal();
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
    out.StartArray();
    for (const std::string& entry : files->getSearchPaths()) {
        const fs::path path = fs::path(entry).lexically_normal();
        std::string shown;
        if (path == writable) {
            shown = "<writable>";
        } else {
            const fs::path relative = path.lexically_relative(root);
            if (relative.empty() || relative.native().starts_with("..")) shown = "<outside>";
            else shown = relative == "." ? std::string() : relative.generic_string();
        }
        out.String(shown.c_str());
    }
    out.EndArray();
    return buffer.GetString();
}

// Whether one of the scene's own children is a T.
template <typename T>
bool holds(Scene* scene)
{
    for (Node* child : scene->getChildren()) {
        if (dynamic_cast<T*>(child)) return true;
    }
    return false;
}

} // namespace

AppDelegate::Resolution AppDelegate::chooseResolution(float frameWidthPx, int maxTextureSizePx, int dpi)
{
    if (frameWidthPx > HD_MIN_FRAME_WIDTH_PX && maxTextureSizePx > HD_MIN_MAX_TEXTURE_PX && dpi > HD_MIN_DPI)
        return {2.f, "hd"};
    return {1.f, "sd"};
}

uint32_t AppDelegate::getTextureKeyPart(int index)
{
    return index >= 0 && index < 4 ? TEXTURE_KEY[index] : 0u;
}

AppDelegate::AppDelegate()
{
    // The preference store exists before anything reads a setting.
    UserDefault::getInstance();
}

AppDelegate::~AppDelegate()
{
    Director* director = Director::getInstance();
    if (_ownView && director->getView() == _ownView.get()) director->setView(nullptr);
}

void AppDelegate::setStartLevel(int level, const std::string& tileMapPath)
{
    _startLevel = level;
    _startTileMap = tileMapPath;
}

bool AppDelegate::applicationDidFinishLaunching()
{
    Director* director = Director::getInstance();
    if (!director->getView()) {
        _ownView = std::make_unique<View>(
            createHeadlessBackend(FALLBACK_FRAME_WIDTH_PX, FALLBACK_FRAME_HEIGHT_PX),
            Size(static_cast<float>(FALLBACK_FRAME_WIDTH_PX), static_cast<float>(FALLBACK_FRAME_HEIGHT_PX)),
            FALLBACK_DPI, FALLBACK_MAX_TEXTURE_PX);
        director->setView(_ownView.get());
    }
    View* view = director->getView();
    view->setDesignResolutionSize(DESIGN_WIDTH_PT, DESIGN_HEIGHT_PT, ResolutionPolicy::FIXED_WIDTH);
    director->setAnimationInterval(FRAME_SECONDS);

    const Resolution resolution =
        chooseResolution(view->getFrameSize().width, view->getMaxTextureSize(), view->getDPI());
    director->setContentScaleFactor(resolution.contentScale);
    configureSearchPaths(resolution);

    TextureCache* textures = TextureCache::getInstance();
    for (int i = 0; i < 4; ++i) textures->setArchiveKeyPart(i, TEXTURE_KEY[i]);
    textures->setCompressedTexturesPremultiplied(true);

    DatabaseManager::getInstance()->prepareDatabase();
    // The game-services client receives the host's request-dialog answers
    // from now on.
    SocialAdapter::getInstance();
    // A completed level's scores go to the server when a player is logged in.
    LevelFlow::setHighScoreSyncer([] { SocialAdapter::getInstance()->syncHighScore(); });
    // The friends' popups answer the screens that lead to them.
    FriendsFeatures::install();
    // The stored wallet and settings go into the run's state file.
    registerDataStateSections();
    // What is on screen: the touchable items and the open dialogs.
    UiStateReport::registerSections();
    // The main menu's Play and a level's way out lead to the world map (the
    // menu when the map cannot be built); the map's back button to the menu.
    LoadingScene::setMainMenuSceneFactory([] { return MainScene::createScene(); });
    LoadingScene::setWorldMapSceneFactory([]() -> Scene* {
        if (Scene* map = LevelLayer::scene()) return map;
        return MainScene::createScene();
    });
    LevelLayer::setBackSceneFactory([]() -> Scene* { return MainScene::createScene(); });
    LevelLayer::registerStateSection();
    // The shop opens from the level and the no-lives popup; the next level
    // is asked for with the pre-level popup.
    ShopScene::installEntries();
    ConfirmPlayPopup::installNextLevelEntry();
    // On the map a tapped level asks with the pre-level popup; the store
    // button opens the shop in place of the map.
    LevelLayer::setLevelPopupOpener([](Node* parent, int level) {
        if (ConfirmPlayPopup* popup = ConfirmPlayPopup::create(level)) parent->addChild(popup, LevelLayer::POPUP_Z);
    });
    LevelLayer::setShopSceneFactory([] { return ShopScene::createScene(); });

    // The engine draws in 2-D only; the depth test stays off.
    director->setDepthTest(false);

    const float scale = resolution.contentScale;
    RunReport::setSection("content_scale", [scale] { return RunReport::formatNumber(scale); });
    RunReport::setSection("search_paths", [] { return searchPathsJson(); });

    if (_startLevel > 0 || !_startTileMap.empty()) {
        // A Facebook login the host kept is registered with the server when
        // no identity is stored yet; the splash does it on the way through.
        _registeredAtStart = true;
        SocialAdapter::getInstance()->registerExistingLogin();
        if (openLevel(_startLevel > 0 ? _startLevel : 1, _startTileMap)) return true;
    }
    runFirstScene();
    return true;
}

Scene* AppDelegate::createFirstScene() const
{
    return _firstScene ? _firstScene() : IntroScene::createScene();
}

void AppDelegate::configureSearchPaths(const Resolution& resolution)
{
    FileUtils* files = FileUtils::getInstance();
    files->addSearchPath(resolution.folder);
    files->addSearchPath(FONT_FOLDER);
}

void AppDelegate::runFirstScene()
{
    Director* director = Director::getInstance();
    Scene* scene = createFirstScene();
    if (!scene) {
        STAGE_LOG_ERROR("AppDelegate: no first scene could be made");
        return;
    }
    // The splash registers a login the host kept; a screen opened directly
    // skips it, so that is done here.
    const bool throughSplash = holds<IntroScene>(scene) || holds<SplashScene>(scene);
    if (!throughSplash && !_registeredAtStart) {
        _registeredAtStart = true;
        SocialAdapter::getInstance()->registerExistingLogin();
    }
    if (director->getRunningScene()) director->replaceScene(scene);
    else director->runWithScene(scene);
}

bool AppDelegate::openLevel(int level, const std::string& tileMapPath)
{
    // A level whose map cannot be read is not opened at all.
    char shipped[64];
    std::snprintf(shipped, sizeof shipped, "sync_assets/Level%d.tmx", level);
    const std::string path =
        tileMapPath.empty() ? FileUtils::getInstance()->fullPathForFilename(shipped) : tileMapPath;
    std::string reason;
    Scene* scene = nullptr;
    if (!path.empty() && SimpleMap::checkTileMapFile(path, reason)) {
        GameScene::setTileMapPath(tileMapPath);
        scene = LoadingScene::createScene(LoadingScene::LOADING_TYPE_LEVEL, level, true);
    }
    if (!scene) {
        STAGE_LOG_ERROR("AppDelegate: level %d could not be loaded from '%s'; back to the first scene", level,
                        tileMapPath.empty() ? "the shipped levels" : tileMapPath.c_str());
        runFirstScene();
        return false;
    }
    LevelScore* score = LevelScore::getInstance();
    score->setCurrentLevel(level);
    score->setCurrentWorld((level - 1) / LevelScore::LEVELS_PER_WORLD + 1);
    Director* director = Director::getInstance();
    if (director->getRunningScene()) director->replaceScene(scene);
    else director->runWithScene(scene);
    return true;
}

GameScene* AppDelegate::getRunningGameScene()
{
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene || scene->getTag() != GameScene::SCENE_TAG) return nullptr;
    return dynamic_cast<GameScene*>(scene->getChildByTag(GameScene::LAYER_TAG));
}

void AppDelegate::pauseAudio()
{
    if (settingOn(&ConfigInfo::getTurnOnMusic)) AudioEngine::getInstance()->pauseBackgroundMusic();
    if (settingOn(&ConfigInfo::getTurnOnSound)) AudioEngine::getInstance()->stopAllEffects();
}

void AppDelegate::applicationDidEnterBackground()
{
    Director* director = Director::getInstance();
    director->stopAnimation();
    director->pause();
    // The player comes back to a paused game, not to one that ran on.
    if (GameScene* game = getRunningGameScene()) {
        if (game->getPlayState() == GAME_SCENE_STATE_PLAYING) game->pauseGame(nullptr);
    }
    pauseAudio();
}

void AppDelegate::applicationWillEnterForeground()
{
    Director* director = Director::getInstance();
    director->stopAnimation();
    director->resume();
    director->startAnimation();
    // Back from a rewarded video: play goes on without the pause dialog.
    if (GameScene* game = getRunningGameScene()) {
        if (game->getPlayState() == GAME_SCENE_STATE_VIDEO_WATCHED) game->resumeGameWithDelay(0.f);
    }
    if (settingOn(&ConfigInfo::getTurnOnMusic)) AudioEngine::getInstance()->resumeBackgroundMusic();
}

void AppDelegate::applicationWillResignActive()
{
    if (GameScene* game = getRunningGameScene()) {
        if (game->getPlayState() == GAME_SCENE_STATE_PLAYING) game->pauseGame(nullptr);
    }
    pauseAudio();
}

void AppDelegate::applicationDidBecomeActive()
{
    if (settingOn(&ConfigInfo::getTurnOnMusic)) AudioEngine::getInstance()->resumeBackgroundMusic();
}
