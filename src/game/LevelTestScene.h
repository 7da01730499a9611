#pragma once
// A plain scene that plays one level map with the keyboard: left and right
// run, space jumps (higher while held), X throws. When the hero dies or
// reaches the finish the map stops and the level flow takes over with its
// dialogs: a revival restarts play, the complete dialog's buttons lead to the
// next level, a replay, or out of the level. It reports the level, the hero,
// the score and the play state to the run's state file and the hero to the
// trace.
#include <functional>
#include <string>

#include "engine/scene/Layer.h"
#include "game/GameObjectTypes.h"

class LevelFlow;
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

    // Play states: constructed, playing, stopped for a dialog.
    enum PLAY_STATE {
        PLAY_STATE_CONSTRUCTED = 1,
        PLAY_STATE_PLAYING = 2,
        PLAY_STATE_DIALOG = 3,
    };
    // Where a level left from its dialogs (the map button, quitting) goes.
    // Without a handler the level starts over.
    static void setLeaveLevelHandler(std::function<void()> handler);

    SimpleMap* getMap() const { return _map; }
    LevelFlow* getFlow() const { return _flow; }
    int getPlayState() const { return _playState; }
    int getLevel() const { return _level; }
    // The controls as the keys left them.
    void pressLeft(bool down);
    void pressRight(bool down);
    void pressJump(bool down);
    void pressFire();
    // The map stopped for a dialog; play goes on again after a revival.
    void stopPlay();
    void resumePlay();
    // The complete dialog's buttons: the level after this one (the shipped
    // one), this level again, out of the level.
    void openNextLevel();
    void playAgain();
    void leaveLevel();

protected:
    LevelTestScene() = default;

private:
    void replaceWith(int level, const std::string& tileMapPath);

    SimpleMap* _map = nullptr;
    LevelFlow* _flow = nullptr;
    int _playState = PLAY_STATE_CONSTRUCTED;
    int _level = 1;
    std::string _tileMapPath;
    bool _leftHeld = false;
    bool _rightHeld = false;
    // With both held, the one pressed last wins.
    MOVE_DIRECTION _lastPressed = MOVE_DIRECTION_RIGHT;
    MOVE_DIRECTION _direction = MOVE_DIRECTION_RIGHT;
};
