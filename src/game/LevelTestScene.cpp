/*
 * Runs one playable level as a scene layer: it builds the map and the flow that handles deaths and
 * completion, turns key presses into hero actions, and steps the hero each frame. Key handlers
 * mostly just record what is held, and update turns that into running or idling. The map stops the
 * stepping when a dialog is due and the flow restarts it, or asks for the level to be left or
 * replayed. Moving to another level builds a whole new scene, while the shared LevelScore carries
 * over between them.
 */
#include "game/LevelTestScene.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/scene/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/RunReport.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/core/NotificationCenter.h"
#include "game/BaseDialog.h"
#include "game/LevelFlow.h"
#include "game/LevelScore.h"
#include "game/SimpleMap.h"
#include "objects/enemies/SkeletonPool.h"
#include "platform/NotificationNames.h"
#include "objects/player/Player.h"

using namespace stage;

namespace {

const char* const SHARED_SHEET = "sprites.plist";
constexpr int LAST_LEVEL = 50;

// Shared by every scene of this class, so it outlives the replacement of one level by another.
std::function<void()> s_leaveLevel;

} // namespace

void LevelTestScene::setLeaveLevelHandler(std::function<void()> handler)
{
    s_leaveLevel = std::move(handler);
}

int LevelTestScene::getWorldForLevel(int level)
{
    if (level < 1) return 1;
    // Levels count from 1, so one is taken off before dividing: level 10 gives 9 / 10 + 1 = world
    // 1, and level 11 gives world 2.
    return (level - 1) / LevelScore::LEVELS_PER_WORLD + 1;
}

void LevelTestScene::loadLevelSheets(int world)
{
    char worldSheet[32];
    std::snprintf(worldSheet, sizeof worldSheet, "World%d.plist", world);
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // The cast makes both list entries the same pointer type, which the braced list needs to
    // compile.
    for (const char* sheet : {SHARED_SHEET, static_cast<const char*>(worldSheet)}) {
        if (!frames->isSpriteFramesWithFileLoaded(sheet) && FileUtils::getInstance()->isFileExist(sheet))
            frames->addSpriteFramesWithFile(sheet);
    }
}

Scene* LevelTestScene::createScene(int level, const std::string& tileMapPath)
{
    LevelTestScene* layer = create(level, tileMapPath);
    if (!layer) return nullptr;
    Scene* scene = Scene::create();
    if (!scene) return nullptr;
    scene->addChild(layer);
    // The map is loaded only once the layer hangs in its scene, so initWithLevel leaves the map
    // unloaded.
    layer->getMap()->loadMap();
    return scene;
}

LevelTestScene* LevelTestScene::create(int level, const std::string& tileMapPath)
{
    auto* layer = new LevelTestScene();
    if (!layer->initWithLevel(level, tileMapPath)) {
        // A failed layer was not yet autoreleased, so it is deleted directly.
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LevelTestScene::initWithLevel(int level, const std::string& tileMapPath)
{
    if (!Layer::init()) return false;
    LevelScore* score = LevelScore::getInstance();
    // The level and world go into the shared score first, because the sheet loading below reads
    // the world back from it.
    score->setCurrentLevel(level);
    score->setCurrentWorld(getWorldForLevel(level));
    loadLevelSheets(score->getCurrentWorld());
    _map = tileMapPath.empty() ? SimpleMap::create() : SimpleMap::createWithTileMap(tileMapPath);
    if (!_map) return false;
    addChild(_map);
    // A boss level's boss skeleton is parsed once, before play.
    SkeletonPool::getInstance()->loadDataWithLevelID(level);
    _level = level;
    _tileMapPath = tileMapPath;
    // The flow needs the finished map and uses this layer as the parent of its dialogs. Both map
    // and flow are children of the layer, so their callbacks can hold a plain pointer to it.
    _flow = LevelFlow::create(_map, this);
    if (!_flow) return false;
    addChild(_flow);
    // The map stops itself at a death or the finish; the controls let go.
    _map->setShowDialogCallback([this] { stopPlay(); });
    _map->setResetStateCallback([this] {
        _leftHeld = false;
        _rightHeld = false;
    });
    _flow->setResumePlayCallback([this] { resumePlay(); });
    _flow->setReturnToMenuCallback([this] { leaveLevel(); });
    _flow->setAgainCallback([this] { playAgain(); });
    return true;
}

void LevelTestScene::onEnter()
{
    Layer::onEnter();
    SimpleMap* map = _map;
    _flow->installHeroCallbacks();
    // When the hero has neither lives nor hearts, no update is scheduled, and the level stands
    // still until resumePlay runs.
    if (_flow->checkNoLives()) {
        _playState = PLAY_STATE_DIALOG;
    } else {
        _playState = PLAY_STATE_PLAYING;
        scheduleUpdate();
    }
    NotificationCenter::getInstance()->addObserver(this, SHOW_CONFIRM_DIALOG_GAME_SCENE_MESSAGE,
                                                   [this](Ref*) { openNextLevel(); });
    // These report hooks capture raw pointers to the layer and its map, so onExit has to remove
    // them before either is destroyed.
    RunReport::setSection("play_state", [this] { return std::to_string(_playState); });
    RunReport::setSection("level", [map] { return map->getLevelStateJson(); });
    RunReport::setSection("hero", [map] { return map->getHeroStateJson(); });
    RunReport::setSection("score", [] { return SimpleMap::getScoreStateJson(); });
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [this](KeyCode code, Event*) {
        // The dialog on top takes the keys.
        if (BaseDialog::isKeyboardTakenByDialog()) return;
        switch (code) {
        case KeyCode::KEY_LEFT_ARROW:
            pressLeft(true);
            break;
        case KeyCode::KEY_RIGHT_ARROW:
            pressRight(true);
            break;
        case KeyCode::KEY_SPACE:
            pressJump(true);
            break;
        case KeyCode::KEY_X:
            pressFire();
            break;
        default:
            break;
        }
    };
    // Releases are handled even while a dialog has the keys. Otherwise a key let go during a
    // dialog would stay marked as held, and the hero would run on when play resumes.
    keys->onKeyReleased = [this](KeyCode code, Event*) {
        switch (code) {
        case KeyCode::KEY_LEFT_ARROW:
            pressLeft(false);
            break;
        case KeyCode::KEY_RIGHT_ARROW:
            pressRight(false);
            break;
        case KeyCode::KEY_SPACE:
            pressJump(false);
            break;
        default:
            break;
        }
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    RunReport::setTraceProvider([map](TraceFields& fields) { return map->getTraceFields(fields); });
}

void LevelTestScene::onExit()
{
    NotificationCenter::getInstance()->removeAllObservers(this);
    RunReport::removeSection("play_state");
    RunReport::removeSection("level");
    RunReport::removeSection("hero");
    RunReport::removeSection("score");
    RunReport::setTraceProvider(nullptr);
    Layer::onExit();
}

// Keeps the reported state and the per-frame step in agreement; resumePlay is the counterpart.
void LevelTestScene::stopPlay()
{
    _playState = PLAY_STATE_DIALOG;
    unscheduleUpdate();
}

void LevelTestScene::resumePlay()
{
    _playState = PLAY_STATE_PLAYING;
    scheduleUpdate();
}

// The new scene is built in full before the running one is replaced, so a level that cannot be
// loaded does not leave a half-made scene on screen.
void LevelTestScene::replaceWith(int level, const std::string& tileMapPath)
{
    // The old map goes with its scene; its records are written already.
    Scene* scene = createScene(level, tileMapPath);
    if (!scene) {
        STAGE_LOG_ERROR("LevelTestScene: level %d cannot be loaded; the level is left", level);
        leaveLevel();
        return;
    }
    Director::getInstance()->replaceScene(scene);
}

void LevelTestScene::openNextLevel()
{
    if (_level >= LAST_LEVEL) {
        STAGE_LOG_INFO("LevelTestScene: level %d is the last one", _level);
        return;
    }
    STAGE_LOG_INFO("LevelTestScene: on to level %d", _level + 1);
    // The empty path selects the map's default creation, so a custom tile map is not carried to
    // the next level.
    replaceWith(_level + 1, "");
}

void LevelTestScene::playAgain()
{
    STAGE_LOG_INFO("LevelTestScene: level %d again", _level);
    // The score object is shared across scenes, so without this reset the deaths, marks and points
    // of the last try would count in the new one.
    LevelScore::getInstance()->reset();
    replaceWith(_level, _tileMapPath);
}

// The score is cleared before the handler runs, so whatever it opens already sees the reset
// values.
void LevelTestScene::leaveLevel()
{
    LevelScore::getInstance()->reset();
    if (s_leaveLevel) {
        STAGE_LOG_INFO("LevelTestScene: the level is left");
        s_leaveLevel();
        return;
    }
    STAGE_LOG_INFO("LevelTestScene: the level is left; with nowhere else to go it starts over");
    replaceWith(_level, _tileMapPath);
}

// A release clears only the held flag. The last pressed side is kept, so that update can settle
// which way to run when both keys are down.
void LevelTestScene::pressLeft(bool down)
{
    _leftHeld = down;
    if (down) _lastPressed = MOVE_DIRECTION_LEFT;
}

void LevelTestScene::pressRight(bool down)
{
    _rightHeld = down;
    if (down) _lastPressed = MOVE_DIRECTION_RIGHT;
}

void LevelTestScene::pressJump(bool down)
{
    // Caught in a web, each tap of the jump button counts toward breaking
    // free.
    Player* hero = _map->getPlayer();
    // Only presses are diverted to the web count; a release still reaches the map as the downward
    // jump direction.
    if (down && hero && hero->getIsBindingWed()) {
        _map->countToUnBindingWed();
        return;
    }
    _map->jump(down ? JUMP_DIRECTION_UP : JUMP_DIRECTION_DOWN, _direction);
}

void LevelTestScene::pressFire()
{
    Player* hero = _map->getPlayer();
    // The shot follows the way the hero faces, and falls back on the last run direction when there
    // is no hero.
    _map->shoot(hero ? hero->getFacing() : _direction);
}

void LevelTestScene::update(float)
{
    // An ended level stands still where it ended.
    if (!_map->getLevelEnded().empty()) return;
    if (!_map->getPlayer()) {
        // Without a hero there is nothing to step; the map still streams.
        _map->updateVisibleTerrainArea();
        _map->removeGameObjectFromVisibleAreav2();
        return;
    }
    if (_leftHeld || _rightHeld) {
        // With both keys held the later press wins: holding left and then pressing right runs
        // right, and letting go of right turns the hero left again.
        _direction = _leftHeld && _rightHeld ? _lastPressed : (_leftHeld ? MOVE_DIRECTION_LEFT : MOVE_DIRECTION_RIGHT);
        _map->run(_direction);
    } else {
        // The direction is kept from the last run, so the hero idles facing the way it was going.
        _map->idle(_direction);
    }
}
