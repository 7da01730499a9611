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
#include "game/LevelScore.h"
#include "game/SimpleMap.h"
#include "objects/enemies/SkeletonPool.h"
#include "objects/player/Player.h"

using namespace stage;

namespace {

const char* const SHARED_SHEET = "sprites.plist";

} // namespace

int LevelTestScene::getWorldForLevel(int level)
{
    if (level < 1) return 1;
    return (level - 1) / LevelScore::LEVELS_PER_WORLD + 1;
}

void LevelTestScene::loadLevelSheets(int world)
{
    char worldSheet[32];
    std::snprintf(worldSheet, sizeof worldSheet, "World%d.plist", world);
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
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
    layer->getMap()->loadMap();
    return scene;
}

LevelTestScene* LevelTestScene::create(int level, const std::string& tileMapPath)
{
    auto* layer = new LevelTestScene();
    if (!layer->initWithLevel(level, tileMapPath)) {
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
    score->setCurrentLevel(level);
    score->setCurrentWorld(getWorldForLevel(level));
    loadLevelSheets(score->getCurrentWorld());
    _map = tileMapPath.empty() ? SimpleMap::create() : SimpleMap::createWithTileMap(tileMapPath);
    if (!_map) return false;
    addChild(_map);
    // A boss level's boss skeleton is parsed once, before play.
    SkeletonPool::getInstance()->loadDataWithLevelID(level);
    return true;
}

void LevelTestScene::onEnter()
{
    Layer::onEnter();
    scheduleUpdate();
    SimpleMap* map = _map;
    // The level stops once the hero's death or finish sequence is over.
    if (Player* hero = map->getPlayer()) {
        hero->setPlayerDieCompleteCallBack([this] { stopLevel(); });
        hero->setPlayerAtFinishCallBack([this] { stopLevel(); });
    }
    RunReport::setSection("level", [map] { return map->getLevelStateJson(); });
    RunReport::setSection("hero", [map] { return map->getHeroStateJson(); });
    RunReport::setSection("score", [] { return SimpleMap::getScoreStateJson(); });
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [this](KeyCode code, Event*) {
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
    RunReport::setTraceProvider([map](TraceFields& fields) {
        Player* hero = map->getPlayer();
        if (!hero) return false;
        fields.x = hero->getPositionX();
        fields.y = hero->getPositionY();
        fields.status = hero->getPlayerStatus();
        fields.mapX = map->getPositionX();
        fields.mapY = map->getPositionY();
        return true;
    });
}

void LevelTestScene::onExit()
{
    // The hero may outlive this scene; its callables must not reach it then.
    if (Player* hero = _map->getPlayer()) {
        hero->setPlayerDieCompleteCallBack(nullptr);
        hero->setPlayerAtFinishCallBack(nullptr);
    }
    RunReport::removeSection("level");
    RunReport::removeSection("hero");
    RunReport::removeSection("score");
    RunReport::setTraceProvider(nullptr);
    Layer::onExit();
}

void LevelTestScene::stopLevel()
{
    if (_map->isLevelStopped()) return;
    STAGE_LOG_INFO("LevelTestScene: the hero's end sequence is over; the level stops");
    _map->setLevelStopped(true);
    unscheduleUpdate();
}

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
    if (down && hero && hero->getIsBindingWed()) {
        _map->countToUnBindingWed();
        return;
    }
    _map->jump(down ? JUMP_DIRECTION_UP : JUMP_DIRECTION_DOWN, _direction);
}

void LevelTestScene::pressFire()
{
    Player* hero = _map->getPlayer();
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
        _direction = _leftHeld && _rightHeld ? _lastPressed : (_leftHeld ? MOVE_DIRECTION_LEFT : MOVE_DIRECTION_RIGHT);
        _map->run(_direction);
    } else {
        _map->idle(_direction);
    }
}
