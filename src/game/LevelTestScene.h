#pragma once
// A plain scene that plays one level map with the keyboard: left and right
// run, space jumps (higher while held), X throws. The hero stands still when
// it dies or reaches the finish, and the level stops once its death or
// finish sequence has played out. It reports the level, the hero and the
// score to the run's state file and the hero to the trace.
#include <string>

#include "engine/scene/Layer.h"
#include "game/GameObjectTypes.h"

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
    // The controls as the keys left them.
    void pressLeft(bool down);
    void pressRight(bool down);
    void pressJump(bool down);
    void pressFire();
    // Called by the hero when its death or finish sequence has played out.
    void stopLevel();

protected:
    LevelTestScene() = default;

private:
    SimpleMap* _map = nullptr;
    bool _leftHeld = false;
    bool _rightHeld = false;
    // With both held, the one pressed last wins.
    MOVE_DIRECTION _lastPressed = MOVE_DIRECTION_RIGHT;
    MOVE_DIRECTION _direction = MOVE_DIRECTION_RIGHT;
};
