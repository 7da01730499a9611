/*
 * Shows a loading picture, then prepares the caches and swaps in the next scene from an action
 * that runs a moment after the layer enters. createScene() stores the type, value and clearing
 * flag in the layer, and loadResources() branches on the type. The level path loads the sheets and
 * the skeleton in one go and leaves the world in _world, which onChangeScene() passes to
 * LevelScore before it builds the game scene. The map path empties the caches, waits and then asks
 * createWorldMapScene() for its target. Both paths end in onChangeScene().
 */
#include "game/LoadingScene.h"

#include <cstdio>

#include "data/LevelInfo.h"
#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/GameScene.h"
#include "game/LevelScore.h"
#include "objects/enemies/SkeletonPool.h"
#include "ui/TransitionsManager.h"
#include "ui/UiFactory.h"

using namespace stage;

namespace {

// The sheets every level draws from, after its world's two parallax sheets.
const char* const COMMON_SHEETS[] = {"sprites.plist",      "icon.plist",      "popup_score_booster.plist",
                                     "table_highscore.plist", "popup_buy.plist", "popup_reuse.plist",
                                     "popup_connectface.plist", "info_dialog.plist"};

// Both factories belong to the whole program rather than to one loading scene, so they have to be
// installed before the first passage that needs them.
std::function<Scene*()> s_worldMap;
std::function<Scene*()> s_mainMenu;

// Levels count from 1, so one is taken off before dividing. With ten levels a world, level 10
// gives 9 / 10 + 1 = 1 and level 11 gives 10 / 10 + 1 = 2. Anything below 1 falls into world 1.
int worldOfLevel(int level)
{
    return level < 1 ? 1 : (level - 1) / LevelScore::LEVELS_PER_WORLD + 1;
}

} // namespace

void LoadingScene::setWorldMapSceneFactory(std::function<Scene*()> factory)
{
    s_worldMap = std::move(factory);
}

bool LoadingScene::hasWorldMapSceneFactory()
{
    return static_cast<bool>(s_worldMap);
}

void LoadingScene::setMainMenuSceneFactory(std::function<Scene*()> factory)
{
    s_mainMenu = std::move(factory);
}

Scene* LoadingScene::createWorldMapScene()
{
    Scene* scene = nullptr;
    // The main menu is asked only when no world map factory is installed; an installed one that
    // returns null leads to the logged error.
    if (s_worldMap) scene = s_worldMap();
    else if (s_mainMenu) scene = s_mainMenu();
    if (!scene) STAGE_LOG_ERROR("LoadingScene: there is no world map to go to");
    return scene;
}

Scene* LoadingScene::createScene(int type, int value, bool clearFirst)
{
    Scene* scene = Scene::create();
    LoadingScene* layer = create();
    if (!scene || !layer) return nullptr;
    layer->setLoadingType(type);
    layer->setValue(value);
    layer->setClearFirst(clearFirst);
    scene->addChild(layer);
    return scene;
}

LoadingScene* LoadingScene::create()
{
    auto* layer = new LoadingScene();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LoadingScene::init()
{
    if (!LayerColor::init()) return false;
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(PICTURE_SHEET);
    Director* director = Director::getInstance();
    _size = director->getVisibleSize();
    const Vec2 origin = director->getVisibleOrigin();

    // A missing picture is not a failed init: the layer stays without background or segments, and
    // the loading still runs from onEnter().
    _background = Sprite::create(PICTURE_FILE);
    if (!_background) {
        STAGE_LOG_ERROR("LoadingScene: no loading picture '%s'", PICTURE_FILE);
        return true;
    }
    const Size window = director->getWinSize();
    // A window without width counts as ratio 0 and is not stretched. A window of 1024 by 768 has
    // ratio 0.75, so the picture is scaled by 0.75 / 0.6 = 1.25 in height.
    const float ratio = window.width > 0.f ? window.height / window.width : 0.f;
    if (ratio > PICTURE_RATIO) _background->setScaleY(ratio / PICTURE_RATIO);
    _background->setPosition(Vec2(origin.x + _size.width / 2.f, origin.y + _size.height / 2.f));
    addChild(_background);

    // Segments are laid out from left to right by their real widths: if the first is 50 wide, the
    // second starts at 140 + 50 + 15 = 205. One whose picture is missing is skipped without moving
    // x, so it leaves no hole in the row. Segments 9 and 10 use picture 8.
    float x = SEGMENT_START_X_PT;
    for (int i = 1; i <= SEGMENT_COUNT; ++i) {
        char frame[32];
        std::snprintf(frame, sizeof frame, "loading_%d.png", i > LAST_SEGMENT_PICTURE ? LAST_SEGMENT_PICTURE : i);
        Sprite* segment = Sprite::createWithSpriteFrameName(frame);
        if (!segment) {
            STAGE_LOG_ERROR("LoadingScene: no segment picture '%s'", frame);
            continue;
        }
        segment->setAnchorPoint(Vec2(0.f, 0.f));
        segment->setPosition(Vec2(x, SEGMENT_Y_PT));
        x += segment->getBoundingBox().size.width + SEGMENT_GAP_PT;
        // The segments are children of the picture, so their positions are counted within it and
        // they stretch along with it.
        _background->addChild(segment);
        _segments.push_back(segment);
    }
    return true;
}

void LoadingScene::onEnter()
{
    LayerColor::onEnter();
    runAction(Sequence::create(DelayTime::create(START_DELAY_S), CallFunc::create([this] { startLoading(); })));
}

void LoadingScene::onExit()
{
    // These are plain pointers to child sprites, so they are dropped before the children are
    // removed and the getters cannot hand out a removed sprite.
    _segments.clear();
    _background = nullptr;
    removeAllChildrenWithCleanup(true);
    LayerColor::onExit();
}

// World 2 gives parallax/parallax2_1.plist and parallax/parallax2_2.plist, then the eight common
// sheets, then World2.plist: eleven names in all.
std::vector<std::string> LoadingScene::getLevelSheets(int world)
{
    std::vector<std::string> sheets;
    char name[64];
    for (int band = 1; band <= 2; ++band) {
        std::snprintf(name, sizeof name, "parallax/parallax%d_%d.plist", world, band);
        sheets.emplace_back(name);
    }
    for (const char* sheet : COMMON_SHEETS) sheets.emplace_back(sheet);
    std::snprintf(name, sizeof name, "World%d.plist", world);
    sheets.emplace_back(name);
    return sheets;
}

void LoadingScene::clearResourcesOfGameScene()
{
    // Frames go before textures, so that a texture used only by dropped frames can be found unused
    // in the same pass.
    SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
    TextureCache::getInstance()->removeUnusedTextures();
    SkeletonPool::getInstance()->purgePool();
}

void LoadingScene::loadSkeletonDataWithLevelID(int level)
{
    SkeletonPool::getInstance()->loadDataWithLevelID(level);
}

void LoadingScene::startLoading()
{
    loadResources();
}

void LoadingScene::loadResources()
{
    switch (_loadingType) {
    case LOADING_TYPE_GAME:
        // The purge has to come before the preload: run afterwards, it could throw out sheets just
        // read that no sprite uses yet.
        if (_clearFirst) clearResourcesOfGameScene();
        loadingResourcesOfGameScene();
        break;
    case LOADING_TYPE_MAP:
        // The map path empties the caches whatever _clearFirst says; the flag counts for levels
        // only.
        clearResourcesOfGameScene();
        runAction(
            Sequence::create(DelayTime::create(MAP_DELAY_S), CallFunc::create([this] { onLoadingResourceFinished(); })));
        break;
    default:
        break;
    }
}

void LoadingScene::loadingResourcesOfGameScene()
{
    // Reading the record leaves a row for a level that had none.
    LevelInfo* record = LevelInfo::create(_value);
    // The record's ids win when they are positive; otherwise they are worked out from _value, so
    // level 12 without a usable record is played in world 2. _world must be set here because
    // onChangeScene() reads it later.
    _world = record && record->getWorldId() > 0 ? record->getWorldId() : worldOfLevel(_value);
    const int level = record && record->getLevelId() > 0 ? record->getLevelId() : _value;
    // Each sheet is added whatever the last screen left: a sheet still whole
    // costs a lookup, one the purge thinned out gets back just what it lost.
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    for (const std::string& sheet : getLevelSheets(_world)) frames->addSpriteFramesWithFile(sheet);
    // The boss's skeleton is parsed before the game scene is built: the boss
    // may stand in the first window the scene builds.
    loadSkeletonDataWithLevelID(level);
    onLoadingResourceFinished();
}

void LoadingScene::onLoadingResourceFinished()
{
    onChangeScene();
}

void LoadingScene::onChangeScene()
{
    Scene* target = nullptr;
    if (_loadingType == LOADING_TYPE_GAME) {
        LevelScore* score = LevelScore::getInstance();
        // GameScene::createScene() takes no level, so the current level and world are set before
        // it is called.
        score->setCurrentLevel(_value);
        score->setCurrentWorld(_world);
        target = GameScene::createScene();
        if (!target) {
            STAGE_LOG_ERROR("LoadingScene: level %d cannot be played; back to the world map", _value);
            target = createWorldMapScene();
        }
    } else if (_loadingType == LOADING_TYPE_MAP) {
        target = createWorldMapScene();
    }
    // With no target this scene stays on screen. That happens for a type that is neither level nor
    // map, or when createWorldMapScene() has nothing to give.
    if (!target) return;
    TransitionsManager::sharedManager()->transitionScene(TransitionsManager::DEFAULT_TRANSITION, FADE_SECONDS, target);
}
