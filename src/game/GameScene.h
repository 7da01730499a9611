#pragma once
// The in-level screen: the far background and two parallax bands behind the
// level map, the on-screen left, right, jump and fire buttons and the pause
// button over it, the score board, and the dialogs of the level flow. Touches
// (several fingers at once) and the keyboard become the map's commands; the
// map is stepped once a frame while no dialog stops it. The back key and
// going to the background act by the play state.
#include <functional>
#include <string>

#include "engine/events/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "game/GameObjectTypes.h"

class BaseDialog;
class EnvironmentParallax;
class InfoDialog;
class LevelFlow;
class PauseDialog;
class ScoreBoard;
class SimpleMap;
class TutorialDialog;

namespace stage {
class Event;
class Ref;
class Scene;
class Sprite;
class Touch;
}

enum GAME_SCENE_STATE {
    GAME_SCENE_STATE_READY = 1,
    GAME_SCENE_STATE_PLAYING = 2,
    GAME_SCENE_STATE_PAUSED = 3,
    GAME_SCENE_STATE_QUIT_ASKED = 4,
    GAME_SCENE_STATE_VIDEO_WATCHED = 8,
};

class GameScene : public stage::LayerColor {
public:
    // The application finds the game through these: the scene's tag and its
    // layer's.
    static constexpr int SCENE_TAG = 2;
    static constexpr int LAYER_TAG = 3;
    static constexpr int LAST_LEVEL = 50;
    // Touches right of this x (design points) are the jump and fire side.
    static constexpr float HALF_SCREEN_X_PT = 320.f;
    static constexpr float DESIGN_WIDTH_PT = 640.f;
    // The buttons stand this far above the bottom, over half their height.
    static constexpr float BUTTON_BOTTOM_GAP_PT = 20.f;
    // Hit radii as factors of the buttons' heights.
    static constexpr float MOVE_RADIUS_FACTOR = 1.5f;
    static constexpr float JUMP_RADIUS_FACTOR = 1.2f;
    static constexpr float FIRE_RADIUS_FACTOR = 0.8f;
    // The fire button sits up and right of the jump button by this share of
    // the move button's height.
    static constexpr float FIRE_OFFSET_FACTOR = 1.2f;
    // Landings a held jump touch survives before it is forgotten.
    static constexpr int JUMP_LANDINGS = 3;
    static constexpr float NEAR_PARALLAX_SPEED = 0.2f;
    static constexpr float FAR_PARALLAX_SPEED = 0.1f;
    static constexpr float NEAR_PARALLAX_Z = -48.f;
    static constexpr float FAR_PARALLAX_Z = -49.f;
    static constexpr float FAR_BACKGROUND_Z = -50.f;
    static constexpr float MAP_Z = -47.f;
    // The Facebook login and sync popup, over the controls and the HUD.
    static constexpr int SYNC_POPUP_Z = 99;
    static constexpr float PAUSE_BELOW_TOP_PT = 40.f;
    // The jump button's pulse while the hero is caught in a web.
    static constexpr float WEB_PULSE_SCALE = 1.1f;
    static constexpr float WEB_PULSE_SECONDS = 0.1f;
    static constexpr int WEB_PULSE_TAG = 0x3EB;
    static constexpr float QUIT_INTERSTITIAL_DELAY_S = 0.2f;
    static constexpr const char* QUIT_LEVEL_TEXT = "You will lose progress made in this level!";
    static constexpr const char* COMING_SOON_TEXT = "The next journey will comming soon. Check it out!";
    static constexpr const char* MUSIC_PATTERN = "sync_assets/sound/World_%d.ogg";

    // The level of the level score's current level (and world), built at
    // this call. Null when its map cannot be read.
    static stage::Scene* createScene();
    static GameScene* create();
    // A tile map file played instead of the shipped levels (the designers'
    // --map); "" for the shipped ones. Kept for replays of the same level.
    static void setTileMapPath(const std::string& path);
    static const std::string& getTileMapPath();

    // Seams for screens that come later. The shop as a scene: `onClose` is
    // what its close button calls when it was pushed over the level. The
    // next-level popup: shown for `level`, `back` returns to the world map;
    // without one the next level opens through the loading scene at once.
    using ShopSceneFactory = std::function<stage::Scene*(std::function<void()> onClose)>;
    using NextLevelPopupFactory = std::function<stage::Node*(int level, std::function<void()> back)>;
    static void setShopSceneFactory(ShopSceneFactory factory);
    static void setNextLevelPopupFactory(NextLevelPopupFactory factory);

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // ---- touches, in the layer's points
    void onTouchesBegan(const std::vector<stage::Touch*>& touches);
    void onTouchesMoved(const std::vector<stage::Touch*>& touches);
    void onTouchesEnded(const std::vector<stage::Touch*>& touches);
    // The same decisions for one point (a touch's id stands for the finger).
    void touchBegan(stage::Touch* touch, const stage::Vec2& p);
    void touchMoved(stage::Touch* touch, const stage::Vec2& p);
    void touchEnded(stage::Touch* touch);
    // ---- keys
    void onKeyPressed(stage::KeyCode code);
    void onKeyReleased(stage::KeyCode code);
    // The phone's back key, by play state.
    void onKeyBack();

    // ---- buttons
    void moveRightBtnPressed();
    void moveRightBtnUnPressed();
    void moveLeftBtnPressed();
    void moveLeftBtnUnPressed();
    void resetControlState();

    // ---- play state
    void pauseGame(stage::Ref* sender);
    void onResumeClick();
    void resumeGameWithDelay(float seconds);
    void onLevelQuit();
    void onQuitLevelYesButtonClick();
    void onQuitLevelNoButtonClick();
    void onReturnMenuClick();
    void onGoToShop();
    void onPushShop();
    void onShopCallBack();
    void showNextGame(stage::Ref* message);
    void displayTutorial(int index);
    void playAgain();

    // ---- the map's hooks
    void showPopUpcallack();
    void closePopUPcallback();
    void synStateWithMap();
    void bindingWedcallback();
    void unbindingWedcallback();

    int getPlayState() const { return _playState; }
    void setPlayState(int state) { _playState = state; }
    bool getTouchMoveSet() const { return _touchMoveSet; }
    void setTouchMoveSet(bool set) { _touchMoveSet = set; }
    bool getPopupShown() const { return _popupShown; }
    int getControlState() const { return _controlState; }
    MOVE_DIRECTION getDirection() const { return _direction; }
    int getJumpLandings() const { return _jumpLandings; }
    bool isJumpHeld() const { return _jumpTouch != nullptr || _jumpByKey; }
    int getCurrentWorld() const { return _currentWorld; }
    SimpleMap* getMap() const { return _map; }
    LevelFlow* getFlow() const { return _flow; }
    ScoreBoard* getScoreBoard() const { return _scoreBoard; }
    EnvironmentParallax* getNearParallax() const { return _nearParallax; }
    EnvironmentParallax* getFarParallax() const { return _farParallax; }
    stage::Sprite* getFarBackground() const { return _farBackground; }
    stage::Sprite* getRightButton() const { return _rightButton; }
    stage::Sprite* getLeftButton() const { return _leftButton; }
    stage::Sprite* getJumpButton() const { return _jumpButton; }
    stage::Sprite* getFireButton() const { return _fireButton; }
    float getMoveSplitX() const { return _moveSplitX; }
    PauseDialog* getPauseDialog() const { return _pauseDialog; }
    InfoDialog* getQuitDialog() const { return _quitDialog; }
    BaseDialog* getMessageDialog() const { return _messageDialog; }
    // State file sections.
    std::string getParallaxStateJson() const;
    std::string getControlsStateJson() const;

protected:
    GameScene() = default;
    ~GameScene() override;

private:
    void loadGameSceneAfterLoadResource();
    void buildBackground();
    void buildControls();
    void wireCallbacks();
    void playMusic();
    void setListeners();
    void startUpdate();
    void stopUpdate();
    // Button pictures by their pressed state (tag 1) or not (0).
    void showButton(stage::Sprite* button, const char* frame, bool pressed, bool mirrored = false);
    void releaseMoveTouch();
    // A jump tap while caught in a web counts toward breaking free.
    void countWebTap();
    // Keys held now that the scene has not acted on (pressed before it ran,
    // or while a transition held input), and the other way round.
    void syncHeldKeys();
    void keyMove(bool left, bool down);
    void keyJump(bool down);
    void openLoadingTowards(int level);
    void showMessageDialog(BaseDialog* dialog);
    // A dialog of the scene, over everything else.
    void addDialog(BaseDialog* dialog);
    float distanceSquared(const stage::Sprite* button, const stage::Vec2& p) const;

    bool _touchMoveSet = false;
    SimpleMap* _map = nullptr;
    LevelFlow* _flow = nullptr;
    stage::Sprite* _rightButton = nullptr;
    stage::Sprite* _leftButton = nullptr;
    stage::Sprite* _jumpButton = nullptr;
    stage::Sprite* _fireButton = nullptr;
    ScoreBoard* _scoreBoard = nullptr;
    stage::Touch* _moveTouch = nullptr;
    stage::Touch* _jumpTouch = nullptr;
    stage::Touch* _fireTouch = nullptr;
    stage::Vec2 _rightButtonPosition;
    MOVE_DIRECTION _direction = MOVE_DIRECTION_RIGHT;
    int _controlState = 0;
    float _moveSplitX = 0.f;
    bool _popupShown = false;
    EnvironmentParallax* _nearParallax = nullptr;
    EnvironmentParallax* _farParallax = nullptr;
    stage::Sprite* _farBackground = nullptr;
    PauseDialog* _pauseDialog = nullptr;
    TutorialDialog* _tutorialDialog = nullptr;
    int _tutorialIndex = 0;
    InfoDialog* _quitDialog = nullptr;
    int _jumpLandings = JUMP_LANDINGS;
    int _currentWorld = 1;
    stage::Node* _nextLevelPopup = nullptr;
    BaseDialog* _messageDialog = nullptr;
    int _playState = GAME_SCENE_STATE_READY;
    // Hit radii, squared (points²).
    float _moveRadius2 = 0.f;
    float _jumpRadius2 = 0.f;
    float _fireRadius2 = 0.f;
    bool _touchesOn = false;
    bool _updating = false;
    bool _webPulsing = false;
    // The keyboard as the scene has acted on it.
    bool _leftKey = false;
    bool _rightKey = false;
    bool _jumpKey = false;
    // The jump key holds the jump (until it is forgotten on landing).
    bool _jumpByKey = false;
};
