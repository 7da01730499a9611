#pragma once
// A plain scene that shows one level map with no controls: the camera stands
// on the hero's start and the map streams its cells as the camera moves. It
// reports the level, the hero and the score to the run's state file.
#include <string>

#include "engine/scene/Layer.h"

class SimpleMap;

namespace stage {
class Scene;
}

class LevelTestScene : public stage::Layer {
public:
    // Level `level` (its world follows from the number), from `tileMapPath`
    // when one is given, else from the shipped level file. Null when the
    // map cannot be loaded.
    static stage::Scene* createScene(int level, const std::string& tileMapPath = "");
    static LevelTestScene* create(int level, const std::string& tileMapPath);

    // The world a global level number belongs to (10 levels a world).
    static int getWorldForLevel(int level);
    // Loads the sprite sheets a level of that world draws from, when present.
    static void loadLevelSheets(int world);

    bool initWithLevel(int level, const std::string& tileMapPath);
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    SimpleMap* getMap() const { return _map; }

protected:
    LevelTestScene() = default;

private:
    SimpleMap* _map = nullptr;
};
