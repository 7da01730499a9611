#include "game/LevelTestScene.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/RunReport.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/LevelScore.h"
#include "game/SimpleMap.h"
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
    return true;
}

void LevelTestScene::onEnter()
{
    Layer::onEnter();
    scheduleUpdate();
    SimpleMap* map = _map;
    RunReport::setSection("level", [map] { return map->getLevelStateJson(); });
    RunReport::setSection("hero", [map] { return map->getHeroStateJson(); });
    RunReport::setSection("score", [] { return SimpleMap::getScoreStateJson(); });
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
    RunReport::removeSection("level");
    RunReport::removeSection("hero");
    RunReport::removeSection("score");
    RunReport::setTraceProvider(nullptr);
    Layer::onExit();
}

void LevelTestScene::update(float)
{
    _map->updateVisibleTerrainArea();
    _map->removeGameObjectFromVisibleAreav2();
}
