/*
 * Runs one level on screen: it stacks the backgrounds, the map, the controls and the score board,
 * and turns touches and keys into moves, jumps and shots on the map. createScene builds the layer
 * and loads the map before the scene is entered; onEnter then attaches input, reports and the
 * frame update. Move input only records a heading and a control state, which update reads each
 * frame, while jumps and shots go to the map at once. Pause, tutorial and level-flow dialogs share
 * the play state, the popup flag and the touch switch, and stop and restart the update around
 * themselves.
 */
#include "game/GameScene.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>

#include "data/ConfigInfo.h"
#include "data/PlayerInfo.h"
#include "data/WorldInfo.h"
#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchAllAtOnce.h"
#include "engine/events/Touch.h"
#include "engine/platform/RunReport.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "game/BaseDialog.h"
#include "game/EnemyConfigInfo.h"
#include "game/EnvironmentParallax.h"
#include "game/GlobalShareVariable.h"
#include "game/InfoDialog.h"
#include "game/LevelFlow.h"
#include "game/LevelScore.h"
#include "game/LoadingScene.h"
#include "game/OkDialog.h"
#include "game/PauseDialog.h"
#include "game/SaveMeGemConfig.h"
#include "game/ScoreBoard.h"
#include "game/SimpleMap.h"
#include "game/TutorialDialog.h"
#include "social/SyncFacebookPopup.h"
#include "game/WorldConfigInfo.h"
#include "objects/player/Player.h"
#include "platform/JniBridge.h"
#include "platform/NotificationNames.h"
#include "ui/TransitionsManager.h"
#include "ui/UiFactory.h"
#include "ui/UiStateReport.h"

using namespace stage;

namespace {

// These names serve twice: as the frames shown on the buttons and, for the unpressed ones, as item
// names in the touch area report.
const char* const BTN_MOVE = "btn_move.png";
const char* const BTN_MOVE_PICKED = "right_picked.png";
const char* const BTN_JUMP = "btn_jump.png";
const char* const BTN_JUMP_PICKED = "jump_picked.png";
const char* const BTN_ATTACK = "btn_attack.png";
const char* const BTN_ATTACK_PICKED = "attack_picked.png";
const char* const ICON_PAUSE = "icon_pause.png";
const char* const RESUME_KEY = "GameScene.resume";
// The pressed state lives in the button sprite's tag, so drawing and input logic read the same
// mark.
constexpr int BUTTON_PRESSED = 1;
constexpr int BUTTON_RELEASED = 0;

// These three outlive any single scene. The path must be set before createScene, and playAgain
// opens the same map again because the path is still here. An empty factory is allowed: each place
// that uses one has a fallback.
std::string s_tileMapPath;
GameScene::ShopSceneFactory s_shopScene;
GameScene::NextLevelPopupFactory s_nextLevelPopup;

bool musicOn()
{
    ConfigInfo* config = ConfigInfo::getInstance();
    return config && config->getTurnOnMusic();
}

// A button that could not be created counts as not pressed, so callers need no null check of their
// own.
bool isPressed(const Sprite* button)
{
    return button && button->getTag() == BUTTON_PRESSED;
}

// What the keyboard drives; each control answers to several keys.
enum class KeyControl { NONE, LEFT, RIGHT, JUMP, SHOOT };

// One key and the control it drives. Several rows may name the same control, but a key should
// stand in one row, because controlOf stops at the first match.
struct KeyBinding {
    KeyCode code;
    KeyControl control;
};

constexpr KeyBinding KEY_BINDINGS[] = {
    {KeyCode::KEY_LEFT_ARROW, KeyControl::LEFT}, {KeyCode::KEY_A, KeyControl::LEFT},
    {KeyCode::KEY_RIGHT_ARROW, KeyControl::RIGHT}, {KeyCode::KEY_D, KeyControl::RIGHT},
    {KeyCode::KEY_SPACE, KeyControl::JUMP}, {KeyCode::KEY_UP_ARROW, KeyControl::JUMP},
    {KeyCode::KEY_W, KeyControl::JUMP}, {KeyCode::KEY_X, KeyControl::SHOOT},
    {KeyCode::KEY_J, KeyControl::SHOOT}, {KeyCode::KEY_CTRL, KeyControl::SHOOT},
};

// Keys outside the table give NONE; onKeyReleased still looks at those for the back and pause
// keys.
KeyControl controlOf(KeyCode code)
{
    for (const KeyBinding& binding : KEY_BINDINGS)
        if (binding.code == code) return binding.control;
    return KeyControl::NONE;
}

// Some key of `control` is held down now.
bool isControlHeld(const EventDispatcher* dispatcher, KeyControl control)
{
    for (const KeyBinding& binding : KEY_BINDINGS)
        if (binding.control == control && dispatcher->isKeyPressed(binding.code)) return true;
    return false;
}

} // namespace

void GameScene::setTileMapPath(const std::string& path)
{
    s_tileMapPath = path;
}

const std::string& GameScene::getTileMapPath()
{
    return s_tileMapPath;
}

void GameScene::setShopSceneFactory(ShopSceneFactory factory)
{
    s_shopScene = std::move(factory);
}

void GameScene::setNextLevelPopupFactory(NextLevelPopupFactory factory)
{
    s_nextLevelPopup = std::move(factory);
}

// Returns null if the layer or the scene cannot be made, which playAgain relies on to fall back to
// the world map. The layer is tagged so that it can be found from its scene.
Scene* GameScene::createScene()
{
    GameScene* layer = create();
    if (!layer) return nullptr;
    Scene* scene = Scene::create();
    if (!scene) return nullptr;
    scene->setTag(SCENE_TAG);
    scene->addChild(layer, 0, LAYER_TAG);
    // The map's first window is built once it stands in the scene.
    layer->loadGameSceneAfterLoadResource();
    return scene;
}

// The layer joins the autorelease pool only after init succeeds; a failed one is deleted directly
// and the caller gets null.
GameScene* GameScene::create()
{
    auto* layer = new GameScene();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// The touch area provider captures this layer, so it must not stay registered after the layer is
// gone, even if onExit did not run last.
GameScene::~GameScene()
{
    UiStateReport::removeTouchAreas(this);
}

// Makes the parts that need no loaded level: map, level flow and sync popup. A missing map or flow
// fails the whole scene, since later code uses both without checking; the sync popup is optional.
bool GameScene::init()
{
    if (!LayerColor::initWithColor(Color4B(0, 0, 0, 0))) return false;
    setTag(LAYER_TAG);
    LevelScore* score = LevelScore::getInstance();
    _currentWorld = score->getCurrentWorld();
    // Without a path the map is made by SimpleMap::create; with one it is made from that file.
    _map = s_tileMapPath.empty() ? SimpleMap::create() : SimpleMap::createWithTileMap(s_tileMapPath);
    if (!_map) {
        STAGE_LOG_ERROR("GameScene: the map of level %d cannot be read", score->getCurrentLevel());
        return false;
    }
    _map->setGlobalZOrder(MAP_Z);
    addChild(_map);
    // The flow is given the map and this layer, so the map has to exist first. Both become
    // children of the layer, and the members only point to them.
    _flow = LevelFlow::create(_map, this);
    if (!_flow) return false;
    addChild(_flow);
    // The login and sync popup of a share started from the level's end.
    if (SyncFacebookPopup* sync = SyncFacebookPopup::create()) {
        addChild(sync, SYNC_POPUP_Z, SyncFacebookPopup::SYNC_POPUP_TAG);
    }
    GlobalShareVariable::resetAllConfig();
    _playState = GAME_SCENE_STATE_PLAYING;
    // A player left with no hearts starts the level with full ones.
    PlayerInfo* player = PlayerInfo::getInstance();
    if (player && player->getHp() == 0) {
        player->setHp(LevelScore::MAX_HEATH_POINT);
        player->updatePlayerInfo();
    }
    jni_callHideAdmobBanner();
    return true;
}

// Second stage of the setup, run once by createScene after the layer is in its scene. The map is
// loaded before the score board and the callbacks are connected, and all of it is done before
// onEnter starts the frames.
void GameScene::loadGameSceneAfterLoadResource()
{
    // The returned pointers are not used here. The calls bring the three configuration singletons
    // up before the map is loaded.
    EnemyConfigInfo::getInstance();
    WorldConfigInfo::getInstance();
    SaveMeGemConfig::getInstance();

    _touchMoveSet = false;
    _jumpLandings = JUMP_LANDINGS;
    _direction = MOVE_DIRECTION_RIGHT;
    _map->loadMap();

    buildBackground();
    buildControls();

    // The map needs the places of the score board's icons, so they are handed over as soon as the
    // board exists. Without a board the level still runs, and update skips it.
    _scoreBoard = ScoreBoard::create();
    if (_scoreBoard) {
        addChild(_scoreBoard);
        _map->setIconPosition(_scoreBoard->getIcPibPos(), _scoreBoard->getIcCoinPos(), _scoreBoard->getIcGemPos(),
                              _scoreBoard->getIcKemPos(), _scoreBoard->getIcCupPos());
    }
    wireCallbacks();
    playMusic();
}

// Lays the still far picture and two moving bands behind the level, choosing files by world
// number. A missing picture or band is left out, and update checks each band before moving it.
void GameScene::buildBackground()
{
    Director* director = Director::getInstance();
    const Size visible = director->getVisibleSize();
    const Vec2 origin = director->getVisibleOrigin();
    char name[64];
    std::snprintf(name, sizeof name, "far_bg_%d.png", _currentWorld);
    if (_currentWorld == 1) {
        // Cut to the visible size; an image smaller than that repeats.
        _farBackground = Sprite::create(name, Rect(0.f, 0.f, visible.width, visible.height));
        if (!_farBackground) _farBackground = UiFactory::createSprite(name);
        if (_farBackground) _farBackground->setPosition(origin);
    } else {
        // Other worlds align the picture's top edge with the top of the view. With the origin at
        // 0, a view 320 high and a picture 400 high, y is -80, so the surplus is cut off at the
        // bottom.
        _farBackground = UiFactory::createSprite(name);
        if (_farBackground)
            _farBackground->setPosition(
                Vec2(origin.x, origin.y + visible.height - _farBackground->getContentSize().height));
    }
    if (_farBackground) {
        _farBackground->setAnchorPoint(Vec2(0.f, 0.f));
        _farBackground->setGlobalZOrder(FAR_BACKGROUND_Z);
        addChild(_farBackground);
    } else {
        STAGE_LOG_ERROR("GameScene: no far background '%s'", name);
    }

    char nearName[32];
    char farName[32];
    // World 3, for example, takes its near band from parallax3_1 and its far band from
    // parallax3_2.
    std::snprintf(nearName, sizeof nearName, "parallax%d_1", _currentWorld);
    std::snprintf(farName, sizeof farName, "parallax%d_2", _currentWorld);
    _nearParallax = EnvironmentParallax::create(NEAR_PARALLAX_SPEED, 0.f, 0.f, nearName, 2, NEAR_PARALLAX_Z, false);
    _farParallax = EnvironmentParallax::create(FAR_PARALLAX_SPEED, 0.f, 0.f, farName, 2, FAR_PARALLAX_Z, false);
    for (EnvironmentParallax* band : {_nearParallax, _farParallax}) {
        if (!band) continue;
        // World 2's bands stand on the bottom; the others hang from the top.
        const float y = _currentWorld == 2 ? origin.y : origin.y + visible.height - band->getRealHeight();
        band->setPosition(Vec2(0.f, y));
        addChild(band);
    }
}

// Places the four buttons and works out the touch circles around them. The move button's height is
// the unit of the layout, so the spacing grows with the picture. Missing sprites are tolerated
// throughout: their positions and sizes count as zero.
void GameScene::buildControls()
{
    _rightButton = UiFactory::createSprite(BTN_MOVE);
    _leftButton = UiFactory::createSprite(BTN_MOVE);
    _jumpButton = UiFactory::createSprite(BTN_JUMP);
    _fireButton = UiFactory::createSprite(BTN_ATTACK);
    // The height is cut to a whole number. With c = 60 the left button's centre is at x 60 and the
    // right one's at 150, which puts the split between them at 105.
    const float c = _rightButton ? static_cast<float>(static_cast<int>(_rightButton->getContentSize().height)) : 0.f;
    const float y = 0.5f * c + BUTTON_BOTTOM_GAP_PT;
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    if (_rightButton) _rightButton->setPosition(Vec2(2.5f * c, origin.y + y));
    if (_leftButton) {
        _leftButton->setFlippedX(true);
        _leftButton->setPosition(Vec2(c, origin.y + y));
    }
    _rightButtonPosition = _rightButton ? _rightButton->getPosition() : Vec2::ZERO;
    _moveSplitX = ((_leftButton ? _leftButton->getPositionX() : 0.f) + _rightButtonPosition.x) / 2.f;
    if (_jumpButton) _jumpButton->setPosition(Vec2(DESIGN_WIDTH_PT - 2.f * c, origin.y + y));
    // Fire sits up and to the right of jump for a positive factor, by the same distance on both
    // axes.
    if (_fireButton && _jumpButton)
        _fireButton->setPosition(Vec2(_jumpButton->getPositionX() + FIRE_OFFSET_FACTOR * c,
                                      _jumpButton->getPositionY() + FIRE_OFFSET_FACTOR * c));
    for (Sprite* button : {_rightButton, _leftButton, _jumpButton, _fireButton}) {
        if (!button) continue;
        button->setGlobalZOrder(0.f);
        button->setTag(BUTTON_RELEASED);
        addChild(button);
    }
    const float moveRadius = MOVE_RADIUS_FACTOR * (_rightButton ? _rightButton->getContentSize().height : 0.f);
    const float jumpRadius = JUMP_RADIUS_FACTOR * (_jumpButton ? _jumpButton->getContentSize().height : 0.f);
    const float fireRadius = FIRE_RADIUS_FACTOR * c;
    // The radii are kept squared so that they compare directly with distanceSquared and no square
    // root is needed per touch.
    _moveRadius2 = moveRadius * moveRadius;
    _jumpRadius2 = jumpRadius * jumpRadius;
    _fireRadius2 = fireRadius * fireRadius;

    MenuItemSprite* pause = UiFactory::createButton(ICON_PAUSE, [this](Ref* sender) { pauseGame(sender); });
    if (pause) {
        const Size visible = Director::getInstance()->getVisibleSize();
        Menu* menu = Menu::create();
        menu->setPosition(Vec2::ZERO);
        pause->setPosition(Vec2(origin.x + visible.width - pause->getContentSize().width,
                                origin.y + visible.height - PAUSE_BELOW_TOP_PT));
        menu->addChild(pause);
        addChild(menu);
    }
}

// Connects both directions of the level's control flow. The map reports events such as a popup, a
// landing or a web; the flow asks the scene to resume, restart, open the shop or leave. The
// handlers capture this layer, which is the parent of both objects.
void GameScene::wireCallbacks()
{
    _map->setShowDialogCallback([this] { showPopUpcallack(); });
    _map->setResetStateCallback([this] { resetControlState(); });
    _map->setSyncStateCallback([this] { synStateWithMap(); });
    _map->setWebBoundCallback([this] { bindingWedcallback(); });
    _map->setDisplayTutorialCallback([this](int index) { displayTutorial(index); });
    _flow->setResumePlayCallback([this] { closePopUPcallback(); });
    _flow->setWebReleasedCallback([this] { unbindingWedcallback(); });
    _flow->setReturnToMenuCallback([this] { onReturnMenuClick(); });
    _flow->setGoToShopCallback([this] { onGoToShop(); });
    _flow->setPushShopCallback([this] { onPushShop(); });
    _flow->setAgainCallback([this] { playAgain(); });
}

// With music switched off the track is still started, at volume 0, so it is already running if the
// volume is raised later.
void GameScene::playMusic()
{
    AudioEngine* audio = AudioEngine::getInstance();
    audio->setBackgroundMusicVolume(musicOn() ? 1.f : 0.f);
    audio->stopBackgroundMusic();
    char track[64];
    std::snprintf(track, sizeof track, MUSIC_PATTERN, _currentWorld);
    audio->playBackgroundMusic(track, true);
}

// The observer is registered under this layer, and onExit removes it by the same key. The message
// it waits for leads to showNextGame.
void GameScene::setListeners()
{
    NotificationCenter::getInstance()->addObserver(this, SHOW_CONFIRM_DIALOG_GAME_SCENE_MESSAGE,
                                                   [this](Ref* message) { showNextGame(message); });
}

// Starts play when the scene comes on screen. The map has been loaded by then, so the hero's
// callbacks are installed before the first update. The observer, report sections and trace
// provider set here are removed again in onExit.
void GameScene::onEnter()
{
    LayerColor::onEnter();
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    auto* touches = EventListenerTouchAllAtOnce::create();
    touches->onTouchesBegan = [this](const std::vector<Touch*>& list, Event*) { onTouchesBegan(list); };
    touches->onTouchesMoved = [this](const std::vector<Touch*>& list, Event*) { onTouchesMoved(list); };
    touches->onTouchesEnded = [this](const std::vector<Touch*>& list, Event*) { onTouchesEnded(list); };
    // A cancelled touch counts as a new one, as the phone's input does.
    touches->onTouchesCancelled = [this](const std::vector<Touch*>& list, Event*) { onTouchesBegan(list); };
    dispatcher->addEventListenerWithSceneGraphPriority(touches, this);
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [this](KeyCode code, Event*) { onKeyPressed(code); };
    keys->onKeyReleased = [this](KeyCode code, Event*) { onKeyReleased(code); };
    dispatcher->addEventListenerWithSceneGraphPriority(keys, this);

    setListeners();
    _flow->installHeroCallbacks();
    _touchesOn = true;
    // With no lives left the flow takes over: the popup flag blocks touches and keys, and the
    // frame update is not started.
    if (_flow->checkNoLives()) _popupShown = true;
    else startUpdate();

    SimpleMap* map = _map;
    RunReport::setSection("play_state", [this] { return std::to_string(_playState); });
    RunReport::setSection("level", [map] { return map->getLevelStateJson(); });
    RunReport::setSection("hero", [map] { return map->getHeroStateJson(); });
    RunReport::setSection("score", [] { return SimpleMap::getScoreStateJson(); });
    RunReport::setSection("parallax", [this] { return getParallaxStateJson(); });
    RunReport::setSection("controls", [this] { return getControlsStateJson(); });
    RunReport::setSection("hud", [this] { return _scoreBoard ? _scoreBoard->getStateJson() : std::string("null"); });
    // The track is written through a JSON writer so that quotes or backslashes in a path are
    // escaped; with no music playing the section is the plain text null.
    RunReport::setSection("music", [] {
        const std::string track = AudioEngine::getInstance()->getPlayingMusicPath();
        if (track.empty()) return std::string("null");
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
        out.String(track.c_str());
        return std::string(buffer.GetString());
    });
    RunReport::setTraceProvider([map](TraceFields& fields) { return map->getTraceFields(fields); });
    UiStateReport::setTouchAreas(this, [this] {
        std::vector<UiStateReport::Item> items;
        // This is the same condition under which onTouchesBegan accepts a touch, so the report
        // says whether a press would be answered now. Change both together.
        const bool enabled = _touchesOn && !_popupShown;
        for (Sprite* button : {_fireButton, _jumpButton, _rightButton, _leftButton}) {
            if (!button || !button->isVisible()) continue;
            UiStateReport::Item item;
            // Both move buttons use the same picture, so the left one gets a name of its own to be
            // told apart in the report.
            item.name = button == _jumpButton   ? BTN_JUMP
                        : button == _fireButton ? BTN_ATTACK
                        : button == _leftButton ? "btn_move.png (left)"
                                                : BTN_MOVE;
            item.rect = button->getBoundingBox();
            item.enabled = enabled;
            items.push_back(item);
        }
        return items;
    });
}

// Takes back what onEnter registered. The keys listed below must match the sections set there,
// because a section left behind would still call into this layer or its map.
void GameScene::onExit()
{
    NotificationCenter::getInstance()->removeAllObservers(this);
    UiStateReport::removeTouchAreas(this);
    for (const char* key : {"play_state", "level", "hero", "score", "parallax", "controls", "hud", "music"})
        RunReport::removeSection(key);
    RunReport::setTraceProvider(nullptr);
    _touchesOn = false;
    unscheduleAllCallbacks();
    // This also clears the updating mark, without which a later startUpdate would believe the
    // update was still scheduled and do nothing.
    stopUpdate();
    LayerColor::onExit();
}

// Lets play go on. It also lowers the popup flag, so a caller that wants input to stay blocked
// must raise the flag after this call. The mark keeps repeated calls from scheduling the update
// twice.
void GameScene::startUpdate()
{
    _popupShown = false;
    if (!_updating) scheduleUpdate();
    _updating = true;
}

// May be called at any time, since the mark makes a second call harmless. It leaves the popup flag
// alone, which is why most callers set that themselves.
void GameScene::stopUpdate()
{
    if (_updating) unscheduleUpdate();
    _updating = false;
}

// ---------------------------------------------------------------- per frame

void GameScene::update(float)
{
    // Keys come first, so a key taken up in this frame already counts in the movement below.
    syncHeldKeys();
    // An ended level stands still where it ended, until the flow goes on.
    if (!_map->getLevelEnded().empty()) return;
    // With no hero on the map there is nothing to steer, but the visible window is still kept up
    // to date.
    if (!_map->getPlayer()) {
        _map->updateVisibleTerrainArea();
        _map->removeGameObjectFromVisibleAreav2();
        return;
    }
    // A pressed move button or key sets the state to 2 and a release sets it to 0. Even idle gets
    // the heading, so the hero keeps facing the way it last moved.
    switch (_controlState) {
    case 1:
        _map->walk(_direction);
        break;
    case 2:
        _map->run(_direction);
        break;
    default:
        _map->idle(_direction);
        break;
    }
    // The bands follow the map's own shift, so they are moved after the map has taken its step for
    // this frame.
    for (EnvironmentParallax* band : {_nearParallax, _farParallax}) {
        if (band) band->move(Vec2::ZERO, _map->getDeltaMove());
    }
    if (_scoreBoard) _scoreBoard->updateScoreBoard();
}

// ---------------------------------------------------------------- touches

float GameScene::distanceSquared(const Sprite* button, const Vec2& p) const
{
    if (!button) return -1.f;
    const Vec2 d = p - button->getPosition();
    return d.x * d.x + d.y * d.y;
}

// Locations are converted to the layer's own space, where the button positions are given, before
// any distance is measured.
void GameScene::onTouchesBegan(const std::vector<Touch*>& touches)
{
    if (_popupShown || !_touchesOn) return;
    for (Touch* touch : touches) touchBegan(touch, convertToNodeSpace(touch->getLocation()));
}

// Most moves can be dropped at once: unless a finger holds a move button, sliding has no meaning
// here.
void GameScene::onTouchesMoved(const std::vector<Touch*>& touches)
{
    if (_popupShown || !_touchesOn || !_touchMoveSet) return;
    for (Touch* touch : touches) touchMoved(touch, convertToNodeSpace(touch->getLocation()));
}

// Unlike the other two handlers this one is not blocked by a popup, so a finger lifted while a
// dialog is open still lets go of its button.
void GameScene::onTouchesEnded(const std::vector<Touch*>& touches)
{
    for (Touch* touch : touches) touchEnded(touch);
}

// The screen is split at the middle: fire and jump on the right, movement on the left. Each
// control remembers the touch that pressed it, so several fingers can work side by side and each
// release finds its own button.
void GameScene::touchBegan(Touch* touch, const Vec2& p)
{
    if (p.x > HALF_SCREEN_X_PT) {
        // Fire is tested before jump and returns, so a point inside both circles shoots and does
        // not also jump.
        const float fire = distanceSquared(_fireButton, p);
        if (fire >= 0.f && fire <= _fireRadius2) {
            _fireTouch = touch;
            showButton(_fireButton, BTN_ATTACK_PICKED, true);
            _map->shoot(_direction);
            return;
        }
        // A jump held by another finger or by a key must end before a new one can start.
        if (isJumpHeld()) return;
        const float jump = distanceSquared(_jumpButton, p);
        if (jump >= 0.f && jump <= _jumpRadius2) {
            showButton(_jumpButton, BTN_JUMP_PICKED, true);
            _jumpTouch = touch;
            _map->jump(JUMP_DIRECTION_UP, _direction);
            countWebTap();
        }
        return;
    }
    bool pressed = false;
    const float right = distanceSquared(_rightButton, p);
    const float left = distanceSquared(_leftButton, p);
    // The split decides which button is meant before its circle is tested, so one touch cannot
    // press both. With the split at 105, x = 105 belongs to the left button.
    if (p.x > _moveSplitX && right >= 0.f && right <= _moveRadius2) {
        moveRightBtnPressed();
        pressed = true;
    } else if (p.x <= _moveSplitX && left >= 0.f && left <= _moveRadius2) {
        moveLeftBtnPressed();
        pressed = true;
    }
    if (pressed) {
        _moveTouch = touch;
        _touchMoveSet = true;
    }
}

// Sliding off both buttons does not stop the hero: the last heading holds until the finger lifts.
// Once past the middle of the screen the move finger is ignored.
void GameScene::touchMoved(Touch* touch, const Vec2& p)
{
    if (touch != _moveTouch || p.x > HALF_SCREEN_X_PT) return;
    // Sliding from one move button onto the other turns the hero.
    if (p.x > _moveSplitX) {
        const float right = distanceSquared(_rightButton, p);
        if (right >= 0.f && right <= _moveRadius2) moveRightBtnPressed();
    } else {
        const float left = distanceSquared(_leftButton, p);
        if (left >= 0.f && left <= _moveRadius2) moveLeftBtnPressed();
    }
}

// The finger is matched by pointer against the remembered touches; nothing is read from it. A
// touch that pressed no button falls through to the last branch, which tidies up the jump button.
void GameScene::touchEnded(Touch* touch)
{
    if (touch && touch == _moveTouch) {
        releaseMoveTouch();
        // A held move key takes over again.
        if (_rightKey || _leftKey) keyMove(_leftKey && !_rightKey, true);
    } else if (touch && touch == _jumpTouch) {
        _jumpLandings = JUMP_LANDINGS;
        _jumpTouch = nullptr;
        // If a key started this jump, the key also ends it, so the finger alone does not send the
        // downward call or raise the button.
        if (!_jumpByKey) {
            _map->jump(JUMP_DIRECTION_DOWN, _direction);
            showButton(_jumpButton, BTN_JUMP, false);
        }
    } else if (touch && touch == _fireTouch) {
        _fireTouch = nullptr;
        showButton(_fireButton, BTN_ATTACK, false);
    } else if (isPressed(_jumpButton) && !isJumpHeld()) {
        showButton(_jumpButton, BTN_JUMP, false);
    }
}

// Ends movement but keeps the heading. From the next frame update calls idle, with the hero still
// facing the same way.
void GameScene::releaseMoveTouch()
{
    _moveTouch = nullptr;
    _touchMoveSet = false;
    _controlState = 0;
    if (isPressed(_rightButton)) moveRightBtnUnPressed();
    if (isPressed(_leftButton)) moveLeftBtnUnPressed();
}

// ---------------------------------------------------------------- buttons

void GameScene::showButton(Sprite* button, const char* frame, bool pressed, bool mirrored)
{
    if (!button) return;
    if (SpriteFrameCache::getInstance()->getSpriteFrameByName(frame)) button->setSpriteFrame(frame);
    if (mirrored) button->setFlippedX(true);
    button->setTag(pressed ? BUTTON_PRESSED : BUTTON_RELEASED);
}

// Called again and again while a finger slides over the button, so the pictures change only on the
// first press. Pressing one move button raises the other, which keeps at most one of them down.
void GameScene::moveRightBtnPressed()
{
    if (!isPressed(_rightButton)) {
        showButton(_rightButton, BTN_MOVE_PICKED, true);
        moveLeftBtnUnPressed();
    }
    _direction = MOVE_DIRECTION_RIGHT;
    _controlState = 2;
}

// The counterpart of the right button, with the mirrored picture, as both share one frame.
void GameScene::moveLeftBtnPressed()
{
    if (!isPressed(_leftButton)) {
        showButton(_leftButton, BTN_MOVE_PICKED, true, true);
        moveRightBtnUnPressed();
    }
    _direction = MOVE_DIRECTION_LEFT;
    _controlState = 2;
}

void GameScene::moveRightBtnUnPressed()
{
    showButton(_rightButton, BTN_MOVE, false);
}

void GameScene::moveLeftBtnUnPressed()
{
    showButton(_leftButton, BTN_MOVE, false, true);
}

// Drops the whole held input without telling the map, so that no press survives a dialog. The
// heading is kept. Fingers still on the screen are forgotten too, and their later ends match no
// remembered touch.
void GameScene::resetControlState()
{
    _controlState = 0;
    _moveTouch = nullptr;
    _jumpTouch = nullptr;
    _fireTouch = nullptr;
    _touchMoveSet = false;
    // Keys still down are taken up again when play goes on.
    _leftKey = false;
    _rightKey = false;
    _jumpKey = false;
    _jumpByKey = false;
    if (isPressed(_rightButton)) moveRightBtnUnPressed();
    if (isPressed(_leftButton)) moveLeftBtnUnPressed();
    if (isPressed(_jumpButton)) showButton(_jumpButton, BTN_JUMP, false);
    else if (isPressed(_fireButton)) showButton(_fireButton, BTN_ATTACK, false);
}

// ---------------------------------------------------------------- keys

void GameScene::keyMove(bool left, bool down)
{
    if (down) {
        if (left) moveLeftBtnPressed();
        else moveRightBtnPressed();
        return;
    }
    // A finger on a move button keeps it.
    if (_moveTouch) return;
    if (_leftKey) moveLeftBtnPressed();
    else if (_rightKey) moveRightBtnPressed();
    else releaseMoveTouch();
}

// Key events and syncHeldKeys can both report the same change, so a state that is already known is
// ignored. Otherwise a single press could jump twice.
void GameScene::keyJump(bool down)
{
    if (down == _jumpKey) return;
    _jumpKey = down;
    if (down) {
        // The key is recorded as down, but a finger already holds the jump; _jumpByKey stays
        // false, so releasing the key will not end that jump.
        if (isJumpHeld()) return;
        _jumpByKey = true;
        showButton(_jumpButton, BTN_JUMP_PICKED, true);
        _map->jump(JUMP_DIRECTION_UP, _direction);
        countWebTap();
        return;
    }
    if (!_jumpByKey) {
        // The held jump was forgotten on landing: only the button comes up.
        if (isPressed(_jumpButton) && !_jumpTouch) showButton(_jumpButton, BTN_JUMP, false);
        return;
    }
    _jumpByKey = false;
    _jumpLandings = JUMP_LANDINGS;
    // A finger has taken hold of the jump as well, so the jump goes on until the finger lifts.
    if (_jumpTouch) return;
    _map->jump(JUMP_DIRECTION_DOWN, _direction);
    showButton(_jumpButton, BTN_JUMP, false);
}

// Presses are ignored while a popup is open, touches are off or a dialog owns the keyboard.
// Shooting has no held state: each press event is one shot, and syncHeldKeys does not repeat it.
void GameScene::onKeyPressed(KeyCode code)
{
    if (_popupShown || !_touchesOn || BaseDialog::isKeyboardTakenByDialog()) return;
    switch (controlOf(code)) {
    case KeyControl::LEFT:
        _leftKey = true;
        keyMove(true, true);
        break;
    case KeyControl::RIGHT:
        _rightKey = true;
        keyMove(false, true);
        break;
    case KeyControl::JUMP:
        keyJump(true);
        break;
    case KeyControl::SHOOT:
        _map->shoot(_direction);
        break;
    case KeyControl::NONE:
        break;
    }
}

// Releases of the control keys pass even under a popup, so no key flag stays set by mistake. The
// flag tests drop a release whose press was not taken or has been reset. Back and pause act on
// release, not on press.
void GameScene::onKeyReleased(KeyCode code)
{
    switch (controlOf(code)) {
    case KeyControl::LEFT:
        if (!_leftKey) return;
        _leftKey = false;
        keyMove(true, false);
        return;
    case KeyControl::RIGHT:
        if (!_rightKey) return;
        _rightKey = false;
        keyMove(false, false);
        return;
    case KeyControl::JUMP:
        keyJump(false);
        return;
    case KeyControl::SHOOT:
    case KeyControl::NONE:
        break;
    }
    // The open dialog answers its own back key (its back button).
    if (BaseDialog::isKeyboardTakenByDialog()) return;
    if (code == KeyCode::KEY_BACK) onKeyBack();
    else if (code == KeyCode::KEY_P && !_popupShown) pauseGame(nullptr);
}

// Compares the real key state with the remembered one each frame and plays out the difference. If
// a dialog cleared the flags while the right arrow stayed down, the first frame after it sees true
// against false and the hero runs again without a new press.
void GameScene::syncHeldKeys()
{
    if (_popupShown || !_touchesOn || BaseDialog::isKeyboardTakenByDialog()) return;
    const EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    const bool left = isControlHeld(dispatcher, KeyControl::LEFT);
    const bool right = isControlHeld(dispatcher, KeyControl::RIGHT);
    const bool jump = isControlHeld(dispatcher, KeyControl::JUMP);
    if (left != _leftKey) {
        _leftKey = left;
        keyMove(true, left);
    }
    if (right != _rightKey) {
        _rightKey = right;
        keyMove(false, right);
    }
    if (jump != _jumpKey) keyJump(jump);
}

// The back key's meaning depends on the play state: it pauses a running level, resumes from the
// pause or tutorial dialog, and answers the quit question with no.
void GameScene::onKeyBack()
{
    if (_popupShown) {
        // Only the pause dialog and a tutorial card resume play; the level
        // flow's dialogs answer their own back key.
        if (_playState == GAME_SCENE_STATE_PAUSED && (_pauseDialog || _tutorialDialog)) onResumeClick();
        else if (_playState == GAME_SCENE_STATE_QUIT_ASKED) onQuitLevelNoButtonClick();
        return;
    }
    if (_playState == GAME_SCENE_STATE_PLAYING) pauseGame(nullptr);
}

// ---------------------------------------------------------------- web

void GameScene::bindingWedcallback()
{
    if (!_jumpButton) return;
    _jumpButton->stopActionByTag(WEB_PULSE_TAG);
    Action* pulse = RepeatForever::create(Sequence::create(ScaleTo::create(WEB_PULSE_SECONDS, WEB_PULSE_SCALE),
                                                           ScaleTo::create(WEB_PULSE_SECONDS, 1.f)));
    pulse->setTag(WEB_PULSE_TAG);
    _jumpButton->runAction(pulse);
    _webPulsing = true;
}

// Stopping the pulse may leave the button at any size in between, so one last action brings the
// scale back to 1.
void GameScene::unbindingWedcallback()
{
    _webPulsing = false;
    if (!_jumpButton) return;
    _jumpButton->stopActionByTag(WEB_PULSE_TAG);
    _jumpButton->runAction(ScaleTo::create(WEB_PULSE_SECONDS, 1.f));
}

// Each new jump press, by finger or key, counts towards freeing a caught hero; without a hero or a
// web it does nothing. The state is read again after the count, because this very press may have
// been the one that released the hero.
void GameScene::countWebTap()
{
    Player* hero = _map->getPlayer();
    if (!hero || !hero->getIsBindingWed()) return;
    if (_jumpButton) _jumpButton->stopActionByTag(WEB_PULSE_TAG);
    _map->countToUnBindingWed();
    if (hero->getIsBindingWed()) bindingWedcallback();
    else unbindingWedcallback();
}

// Called by the map to settle the jump state. Starting from 3, a held jump takes the counter to 2,
// then to 1, and the third call forgets the touch and the key and refills the counter. The
// button's picture is left to the release handlers.
void GameScene::synStateWithMap()
{
    // A lost touch end cannot hold the jump for more than three landings.
    if (isJumpHeld() && _jumpLandings >= 2) {
        --_jumpLandings;
        return;
    }
    _jumpLandings = JUMP_LANDINGS;
    _jumpTouch = nullptr;
    _jumpByKey = false;
}

// ---------------------------------------------------------------- dialogs

void GameScene::showPopUpcallack()
{
    stopUpdate();
    _popupShown = true;
    // A death or the finish blocks play until the level flow goes on.
    if (_playState == GAME_SCENE_STATE_PLAYING) _playState = GAME_SCENE_STATE_PAUSED;
}

// The counterpart of showPopUpcallack, called by the flow when play may go on. Only a paused state
// returns to playing.
void GameScene::closePopUPcallback()
{
    if (_playState == GAME_SCENE_STATE_PAUSED) _playState = GAME_SCENE_STATE_PLAYING;
    startUpdate();
}

// Stops the frames and closes the input before the dialog is made, so no touch can slip in
// between. The guard makes a second request harmless while a dialog is open.
void GameScene::pauseGame(Ref*)
{
    if (_playState == GAME_SCENE_STATE_PAUSED || _popupShown) return;
    stopUpdate();
    _popupShown = true;
    UiFactory::playClick();
    _playState = GAME_SCENE_STATE_PAUSED;
    _flow->pauseMap();
    _touchesOn = false;
    if (!_pauseDialog) {
        _pauseDialog = PauseDialog::create();
        if (!_pauseDialog) {
            STAGE_LOG_ERROR("GameScene: the pause dialog cannot be made; play goes on");
            // Everything above has already been halted, so the resume path is used to undo it and
            // the player is not left in a frozen level.
            onResumeClick();
            return;
        }
        _pauseDialog->setGoToMainMenuCallBack([this] { onLevelQuit(); });
        _pauseDialog->setResumeCallBack([this] { onResumeClick(); });
        addDialog(_pauseDialog);
    }
    _pauseDialog->showDialogWithAdBanner(nullptr);
}

// The one way back to play from both the pause dialog and a tutorial card. It restarts the update,
// which also lowers the popup flag, and resumes the map. Held input is reset before touches are
// switched on again, so play starts with no button pressed.
void GameScene::onResumeClick()
{
    AudioEngine::getInstance()->resumeAllEffects();
    _playState = GAME_SCENE_STATE_PLAYING;
    startUpdate();
    _flow->resumeMap();
    // The dialogs may be the caller: they go at the end of the frame.
    if (_pauseDialog) {
        _pauseDialog->removeFromParentAndCleanup(true);
        _pauseDialog = nullptr;
    }
    if (_tutorialDialog) {
        _tutorialDialog->removeFromParentAndCleanup(true);
        _tutorialDialog = nullptr;
    }
    resetControlState();
    _touchesOn = true;
    jni_callHideAdmobBanner();
}

// Scheduled under a fixed key on this layer, so onExit cancels it along with the layer's other
// callbacks.
void GameScene::resumeGameWithDelay(float seconds)
{
    scheduleOnce([this](float) { onResumeClick(); }, seconds, RESUME_KEY);
}

// The pause dialog is only hidden, not removed, so that a no can bring it back. If the question
// cannot be made, it is shown again at once, and the play state is still the paused one.
void GameScene::onLevelQuit()
{
    if (_pauseDialog) _pauseDialog->setVisible(false);
    if (!_quitDialog) {
        _quitDialog = InfoDialog::create(InfoDialog::INFO_DIALOG_TYPE_QUIT_LEVEL, QUIT_LEVEL_TEXT);
        if (!_quitDialog) {
            STAGE_LOG_ERROR("GameScene: the quit question cannot be made; back to the pause dialog");
            if (_pauseDialog) _pauseDialog->setVisible(true);
            return;
        }
        _quitDialog->setNoCallBack([this] { onQuitLevelNoButtonClick(); });
        _quitDialog->setYesCallBack([this] { onQuitLevelYesButtonClick(); });
        addDialog(_quitDialog);
    }
    _quitDialog->showDialog(nullptr);
    _playState = GAME_SCENE_STATE_QUIT_ASKED;
}

// Also reached through the back key. The question is removed, so the next quit request makes a new
// one, and the state goes back to paused, where the back key means resume.
void GameScene::onQuitLevelNoButtonClick()
{
    if (_pauseDialog) {
        _pauseDialog->setVisible(true);
        _pauseDialog->showDialog(nullptr);
    }
    if (_quitDialog) {
        _quitDialog->removeFromParentAndCleanup(true);
        _quitDialog = nullptr;
    }
    _playState = GAME_SCENE_STATE_PAUSED;
}

// The pause dialog is still hidden behind the question; onReturnMenuClick removes it. The
// interstitial is requested after the scene change has been started.
void GameScene::onQuitLevelYesButtonClick()
{
    if (_quitDialog) {
        _quitDialog->removeFromParentAndCleanup(true);
        _quitDialog = nullptr;
    }
    _playState = GAME_SCENE_STATE_PAUSED;
    onReturnMenuClick();
    jni_callShowAdInterstitialWithDelay(QUIT_INTERSTITIAL_DELAY_S);
}

// Leaves the level for the world map. Frames and input are stopped before the map is cleaned, so
// no later frame works on objects that are gone. The new scene comes in through the loading scene,
// which is told the current world.
void GameScene::onReturnMenuClick()
{
    if (_pauseDialog) {
        _pauseDialog->removeFromParentAndCleanup(true);
        _pauseDialog = nullptr;
    }
    stopUpdate();
    _popupShown = true;
    _touchesOn = false;
    _map->cleanMap();
    AudioEngine::getInstance()->stopBackgroundMusic(true);
    AudioEngine::getInstance()->stopAllEffects();
    Scene* loading = LoadingScene::createScene(LoadingScene::LOADING_TYPE_WORLD_MAP, _currentWorld, true);
    if (loading) Director::getInstance()->replaceScene(loading);
}

// Leaves the level for good: the map is cleaned and the shop gets no return callback. onPushShop
// is the variant that keeps the level underneath.
void GameScene::onGoToShop()
{
    if (!s_shopScene) {
        STAGE_LOG_INFO("GameScene: there is no shop yet; the level is left for the world map");
        onReturnMenuClick();
        return;
    }
    if (_pauseDialog) {
        _pauseDialog->removeFromParentAndCleanup(true);
        _pauseDialog = nullptr;
    }
    stopUpdate();
    _popupShown = true;
    _map->cleanMap();
    if (Scene* shop = s_shopScene(nullptr))
        TransitionsManager::sharedManager()->transitionScene(TransitionsManager::DEFAULT_TRANSITION,
                                                             TransitionsManager::DEFAULT_SECONDS, shop);
}

// Opens the shop on top of the level, which stays alive below. Saving first is essential: gems
// picked up in this level would otherwise be missing from what the shop can spend.
void GameScene::onPushShop()
{
    // The shop pays from and adds to the stored wallet: it gets what the
    // level holds now, and the level takes it back when the shop returns.
    _flow->savePlayerData();
    AudioEngine::getInstance()->stopBackgroundMusic();
    AudioEngine::getInstance()->stopAllEffects();
    Scene* shop = s_shopScene ? s_shopScene([this] { onShopCallBack(); }) : nullptr;
    if (!shop) {
        STAGE_LOG_INFO("GameScene: there is no shop to show over the level yet");
        // Without a shop the return path runs directly, so the flow that asked for it still gets
        // its answer.
        onShopCallBack();
        return;
    }
    Director::getInstance()->pushScene(shop);
}

// Brings the level's score up to date with the stored player data, then tells the flow. The sync
// has to come first, so that the flow continues with what was bought.
void GameScene::onShopCallBack()
{
    LevelScore* score = LevelScore::getInstance();
    score->syncPlayerInfo();
    score->changeNumberGem(0);
    score->changeNumberCoin(0);
    score->changeNumberLife(0);
    score->changeNumberKem(0);
    jni_callHideAdmobBanner();
    _flow->updateFromShop();
}

// The layer becomes the dialog's parent; the dialog members only point to it and are cleared when
// it is removed. The shared global order is set before it is added.
void GameScene::addDialog(BaseDialog* dialog)
{
    dialog->setGlobalZOrder(BaseDialog::DIALOG_GLOBAL_Z);
    addChild(dialog);
}

// Only one message dialog exists at a time: a new one removes the one before it. A null dialog is
// ignored and leaves the current one in place.
void GameScene::showMessageDialog(BaseDialog* dialog)
{
    if (!dialog) return;
    if (_messageDialog) _messageDialog->removeFromParentAndCleanup(true);
    _messageDialog = dialog;
    addDialog(dialog);
    jni_callHideAdmobBanner();
    dialog->showDialog(nullptr);
}

void GameScene::openLoadingTowards(int level)
{
    // Levels are numbered from 1 across all worlds. If a world had 15 levels, level 15 would give
    // 14 / 15 + 1 = 1 and level 16 would give 15 / 15 + 1 = 2. Without the subtraction each
    // world's last level would count as part of the next.
    const int world = (level - 1) / LevelScore::LEVELS_PER_WORLD + 1;
    stopUpdate();
    _popupShown = true;
    _touchesOn = false;
    _map->cleanMap();
    AudioEngine::getInstance()->stopBackgroundMusic(true);
    AudioEngine::getInstance()->stopAllEffects();
    // Staying in the world keeps its sheets in the caches.
    Scene* loading = LoadingScene::createScene(LoadingScene::LOADING_TYPE_LEVEL, level, world != _currentWorld);
    if (loading) Director::getInstance()->replaceScene(loading);
}

// Decides what follows a finished level. After the last level a message leads back to the world
// map; if the next level is in this world or in an unlocked one, its popup opens; otherwise a
// dialog for the locked world is shown.
void GameScene::showNextGame(Ref*)
{
    const int level = LevelScore::getInstance()->getCurrentLevel();
    if (level >= LAST_LEVEL) {
        OkDialog* soon = OkDialog::create(OkDialog::OK_DIALOG_TYPE_MESSAGE, COMING_SOON_TEXT);
        if (soon) soon->setOKCallBack([this] { onReturnMenuClick(); });
        showMessageDialog(soon);
        return;
    }
    const int next = level + 1;
    const bool sameWorld = (next - 1) / LevelScore::LEVELS_PER_WORLD + 1 == _currentWorld;
    // The next world's data is needed only when the level number crosses into it; within the same
    // world it is not loaded.
    WorldInfo* nextWorld = sameWorld ? nullptr : WorldInfo::create(_currentWorld + 1);
    if (sameWorld || (nextWorld && nextWorld->getUnlocked())) {
        if (!s_nextLevelPopup) {
            STAGE_LOG_INFO("GameScene: no next-level popup yet; level %d opens at once", next);
            openLoadingTowards(next);
            return;
        }
        // The popup is made once and then only shown again. It is given the way back to the world
        // map as its callback.
        if (!_nextLevelPopup) {
            _nextLevelPopup = s_nextLevelPopup(next, [this] { onReturnMenuClick(); });
            if (_nextLevelPopup) addChild(_nextLevelPopup, 99);
        }
        if (_nextLevelPopup) _nextLevelPopup->setVisible(true);
        jni_callHideAdmobBanner();
        return;
    }
    // The last level of a world whose successor is still locked.
    OkDialog* locked = OkDialog::create(_currentWorld + 1, "");
    if (locked) locked->setOKCallBack([this] { onReturnMenuClick(); });
    showMessageDialog(locked);
}

// Freezes play and shows the card with this index. An open card with the same index is reused; one
// with another index is replaced. Closing it goes through onResumeClick, just like the pause
// dialog.
void GameScene::displayTutorial(int index)
{
    stopUpdate();
    _popupShown = true;
    _playState = GAME_SCENE_STATE_PAUSED;
    _touchesOn = false;
    if (!_tutorialDialog || _tutorialIndex != index) {
        if (_tutorialDialog) _tutorialDialog->removeFromParentAndCleanup(true);
        _tutorialDialog = TutorialDialog::create(index);
        _tutorialIndex = index;
        if (!_tutorialDialog) {
            STAGE_LOG_ERROR("GameScene: tutorial card %d cannot be shown; play goes on", index);
            _touchesOn = true;
            startUpdate();
            return;
        }
        _tutorialDialog->setCloseCallBack([this] { onResumeClick(); });
        addDialog(_tutorialDialog);
    }
    _tutorialDialog->showDialog(nullptr);
    // The fingers that steered the hero into the sign lose their hold here, so the hero does not
    // keep running when the card closes.
    resetControlState();
}

// Restarts the level by building a completely new scene from the stored map path. The old map is
// cleaned first, before the new one loads, so the two do not hold their objects side by side.
void GameScene::playAgain()
{
    stopUpdate();
    _popupShown = true;
    _touchesOn = false;
    _map->cleanMap();
    Scene* again = createScene();
    if (!again) {
        STAGE_LOG_ERROR("GameScene: the level cannot be loaded again; back to the world map");
        onReturnMenuClick();
        return;
    }
    Director::getInstance()->replaceScene(again);
}

// ---------------------------------------------------------------- reporting

std::string GameScene::getParallaxStateJson() const
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
    out.StartObject();
    // Rounded as the trace rounds, so equal runs write equal text.
    for (auto [key, band] : {std::pair<const char*, EnvironmentParallax*>{"near", _nearParallax},
                             std::pair<const char*, EnvironmentParallax*>{"far", _farParallax}}) {
        out.Key(key);
        if (!band) {
            out.Null();
            continue;
        }
        const std::string x = RunReport::formatNumber(band->getScrollPositionX());
        // The number is already formatted as text, so it is written raw as a number; a string call
        // would put quotes around it.
        out.RawValue(x.c_str(), x.size(), rapidjson::kNumberType);
    }
    out.EndObject();
    return buffer.GetString();
}

// Shows the input state that update and the jump logic work from, so a report can tell a held
// control from a hero that merely has not moved.
std::string GameScene::getControlsStateJson() const
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
    out.StartObject();
    out.Key("control_state");
    out.Int(_controlState);
    out.Key("direction");
    out.Int(_direction);
    out.Key("jump_held");
    out.Bool(isJumpHeld());
    out.Key("jump_landings");
    out.Int(_jumpLandings);
    out.Key("popup_shown");
    out.Bool(_popupShown);
    out.EndObject();
    return buffer.GetString();
}
