/*
 * Carries the splash from its first frame to the fade into the main menu. Entering the scene
 * starts a chain of timers: onStartAsset, then preLoadSound, which either goes straight to
 * onChangeScene or first waits for a sync answer. Server answers arrive as notifications, and the
 * asset manager reports through delegate calls that lead back to preLoadSound. Since timers and
 * answers can overlap, _preloaded, _waitingForSync and _leaving make sure that the preparation and
 * the departure each happen once. The bar and the hero are moved by update alone and do not
 * measure real progress.
 */
#include "ui/SplashScene.h"

#include <cstdio>

#include "data/ConfigInfo.h"
#include "data/JsonUtils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/RefString.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "game/LoadingScene.h"
#include "platform/NotificationNames.h"
#include "platform/SocialMessage.h"
#include "social/SocialAdapter.h"
#include "ui/MainScene.h"
#include "ui/TransitionsManager.h"

using namespace stage;

namespace {

const char* const SOUND_FOLDER = "sync_assets/sound/";
// Names the time-out timer: waitForSync schedules under this key and onChangeScene cancels by it,
// so both must use the same one.
const char* const SYNC_WAIT_KEY = "SplashScene.syncWait";

// Text safe inside a query string: unreserved bytes stay, the rest are
// percent-encoded.
std::string queryEscaped(const std::string& text)
{
    std::string out;
    // Taken as unsigned, because a byte above 0x7F held in a signed char would print as a long
    // negative hex value instead of two digits.
    for (unsigned char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            // Room for the percent sign, two hex digits and the terminator. "a b" becomes "a%20b";
            // a multi-byte UTF-8 character gets one escape per byte.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        }
    }
    return out;
}

// The lit picture's name is the plain one with a 0 after the number: index 0 gives "loading_1.png"
// and "loading_10.png". Index 9 would be number 10 but is held to 8, giving "loading_8.png" and
// "loading_80.png". Without that limit its unlit name would be "loading_10.png", the lit picture
// of the first segment.
std::string segmentFrame(int index, bool lit)
{
    const int number = index + 1 > SplashScene::LAST_SEGMENT_PICTURE ? SplashScene::LAST_SEGMENT_PICTURE : index + 1;
    char frame[32];
    std::snprintf(frame, sizeof frame, lit ? "loading_%d0.png" : "loading_%d.png", number);
    return frame;
}

} // namespace

// Built on the first call and kept for the whole run, so the returned reference stays valid.
// "Jump" becomes "sync_assets/sound/Jump.ogg".
const std::vector<std::string>& SplashScene::getPreloadedEffects()
{
    static const std::vector<std::string> effects = [] {
        const char* const names[] = {"CheckPoint",       "GemLifeCollect",     "DestroyBrickBlock", "GoldIceCreamHealthCollect",
                                     "EnemyDie",         "FishAttack",         "FlowerAttack",      "Jump",
                                     "Land",             "LostALife",          "LostHp",            "MonkeyAttack",
                                     "Shoot",            "Swim",               "WeakRock",          "Button_click",
                                     "GameOver",         "BugRolling",         "FishChasing",       "LongXayDaDie",
                                     "LongXayDaExhausted", "LongXayDaHit",     "LongXayDaAttack",   "ScoreCounter",
                                     "UnlockWorld",      "Ngoisao"};
        std::vector<std::string> paths;
        for (const char* name : names) paths.push_back(std::string(SOUND_FOLDER) + name + ".ogg");
        return paths;
    }();
    return effects;
}

// Only the id is escaped. The base URL is used as it is and should not end in a slash, because
// VERSION_PATH begins with one.
std::string SplashScene::makeVersionFileUrl(const std::string& baseUrl, const std::string& appId)
{
    return baseUrl + VERSION_PATH + "?fbAppId=" + queryEscaped(appId);
}

Scene* SplashScene::createScene()
{
    Scene* scene = Scene::create();
    SplashScene* layer = create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

SplashScene* SplashScene::create()
{
    auto* layer = new SplashScene();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

SplashScene::~SplashScene()
{
    // A splash made but never shown still leaves no observer behind.
    NotificationCenter::getInstance()->removeAllObservers(this);
    if (_assetsManager) {
        // Releasing drops only this layer's reference. The delegate is cleared first, so that a
        // manager still held elsewhere cannot call a destroyed splash.
        _assetsManager->setDelegate(nullptr);
        _assetsManager->release();
    }
}

// Only a failing base layer makes this fail. A missing picture, segment, hero or asset manager is
// passed over, so the splash can still lead on to the menu.
bool SplashScene::init()
{
    if (!LayerColor::init()) return false;
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(PICTURE_SHEET);
    Director* director = Director::getInstance();
    _visibleSize = director->getVisibleSize();
    const Vec2 origin = director->getVisibleOrigin();

    NotificationCenter* center = NotificationCenter::getInstance();
    center->addObserver(this, LASTEST_LINK_MESSAGE, [this](Ref* message) { onBeginDownload(message); });
    center->addObserver(this, FACEBOOK_SYNC_DATA_MESSAGE, [this](Ref* message) { onSyncUserDataResponse(message); });

    _background = Sprite::create(PICTURE_FILE);
    if (_background) {
        _background->setPosition(Vec2(origin.x + _visibleSize.width / 2.f, origin.y + _visibleSize.height / 2.f));
        addChild(_background);
    } else {
        STAGE_LOG_ERROR("SplashScene: no loading picture '%s'", PICTURE_FILE);
    }

    // Segments and hero are placed in the picture's own coordinates when there is one, and in the
    // layer's otherwise.
    Node* holder = _background ? static_cast<Node*>(_background) : this;
    float x = SEGMENT_START_X_PT;
    for (int i = 0; i < SEGMENT_COUNT; ++i) {
        Sprite* segment = Sprite::createWithSpriteFrameName(segmentFrame(i, false));
        if (!segment) {
            STAGE_LOG_ERROR("SplashScene: no segment picture '%s'", segmentFrame(i, false).c_str());
            continue;
        }
        segment->setAnchorPoint(Vec2(0.f, 0.f));
        segment->setPosition(Vec2(x, SEGMENT_Y_PT));
        // The next segment starts after this one's width plus the gap: with pictures 20 pt wide
        // the x values run 140, 175, 210. A segment that could not be made takes up no room.
        x += segment->getBoundingBox().size.width + SEGMENT_GAP_PT;
        holder->addChild(segment);
        _segments.push_back(segment);
    }
    // With fewer than seven segments the stop equals the start, so the hero runs on the spot. With
    // 20 pt pictures it is 140 + 6 * 35 = 350.
    _heroStopX = _segments.size() > static_cast<size_t>(HERO_STOP_SEGMENT)
                     ? _segments[HERO_STOP_SEGMENT]->getPositionX()
                     : HERO_START_X_PT;

    _hero = SkeletonAnimation::createWithFile(HERO_JSON, HERO_ATLAS, HERO_SCALE);
    if (_hero) {
        _hero->setSkin("skin1");
        _hero->setAnchorPoint(Vec2(0.f, 0.f));
        _hero->setPosition(Vec2(HERO_START_X_PT, HERO_Y_PT));
        _hero->setAnimation(0, "run_fast", true);
        holder->addChild(_hero);
    } else {
        STAGE_LOG_ERROR("SplashScene: no hero skeleton '%s'", HERO_JSON);
    }
    if (!_segments.empty()) setSegmentLit(_litSegment, true);
    scheduleUpdate();

    // Prepared, not started: only a "/lastest_link" answer names a package.
    const ConfigInfo* config = ConfigInfo::getInstance();
    const std::string versionUrl =
        makeVersionFileUrl(SocialAdapter::getBaseUrl(), config ? config->getFbAppId() : std::string());
    const std::string storage = FileUtils::getInstance()->getWritablePath();
    _assetsManager = AssetsManager::create("", versionUrl.c_str(), storage.c_str());
    if (_assetsManager) {
        // Keeps the manager alive past the autorelease pool; the destructor gives this reference
        // back.
        _assetsManager->retain();
        _assetsManager->setDelegate(this);
        _assetsManager->setConnectionTimeout(ASSET_CONNECT_TIMEOUT_S);
    }
    return true;
}

// The timers start here and not in init, so a splash that is made but never shown prepares
// nothing.
void SplashScene::onEnter()
{
    LayerColor::onEnter();
    scheduleOnce([this](float) { onStartAsset(); }, START_DELAY_S, "SplashScene.start");
}

// Observers and timers go first, so nothing can call into a splash that is being taken apart. The
// child pointers are not owning references and are cleared before the children are removed, which
// may destroy them.
void SplashScene::onExit()
{
    NotificationCenter::getInstance()->removeAllObservers(this);
    unscheduleAllCallbacks();
    _segments.clear();
    _hero = nullptr;
    _background = nullptr;
    removeAllChildrenWithCleanup(true);
    LayerColor::onExit();
}

// An index outside the list is ignored, which also covers a bar with no segments.
void SplashScene::setSegmentLit(int index, bool lit)
{
    if (index < 0 || index >= static_cast<int>(_segments.size())) return;
    _segments[index]->setSpriteFrame(segmentFrame(index, lit));
}

// Counts frames, not time: at 60 frames a second the light moves on every sixth of a second, and
// after the last segment it returns to the first. The hero may pass its stop by less than one
// step: from 140 with a stop at 351 it halts at 352.
void SplashScene::update(float)
{
    if (++_frameCount >= FRAMES_PER_SEGMENT && !_segments.empty()) {
        _frameCount = 0;
        setSegmentLit(_litSegment, false);
        _litSegment = (_litSegment + 1) % static_cast<int>(_segments.size());
        setSegmentLit(_litSegment, true);
    }
    if (_hero && _hero->getPositionX() < _heroStopX) _hero->setPositionX(_hero->getPositionX() + HERO_STEP_PT);
}

// Starts no download; it only sets the preload timer, so the work begins about 2.3 s after the
// scene is entered.
void SplashScene::onStartAsset()
{
    scheduleOnce([this](float) { preLoadSound(); }, PRELOAD_DELAY_S, "SplashScene.preload");
}

void SplashScene::preLoadSound()
{
    // The timeline and an asset update may both end here; the work is done once.
    if (_preloaded || _leaving) return;
    _preloaded = true;
    AudioEngine* audio = AudioEngine::getInstance();
    for (const std::string& effect : getPreloadedEffects()) audio->preloadEffect(effect);

    FileUtils* files = FileUtils::getInstance();
    std::vector<std::string> paths = files->getSearchPaths();
    // Goes in front of the existing paths, whose order is kept. The _preloaded check above keeps
    // the directory from being added again.
    paths.insert(paths.begin(), files->getWritablePath());
    files->setSearchPaths(paths);

    SocialAdapter* social = SocialAdapter::getInstance();
    // A login the host kept from an earlier run is registered first; its
    // answer brings the sync answer (or a refusal) the splash waits for.
    if (social->registerExistingLogin()) {
        // A refused login ends the wait through the same handler; otherwise the splash would stand
        // until the time limit.
        NotificationCenter::getInstance()->addObserver(this, FACEBOOK_LOGIN_FAIL_MESSAGE,
                                                       [this](Ref* message) { onSyncUserDataResponse(message); });
        waitForSync();
    } else if (social->checkHasFBID()) {
        // The wait is set up before the request, because an answer delivered during the call would
        // be ignored while _waitingForSync is still false.
        waitForSync();
        social->syncUserData(false);
    } else {
        onChangeScene();
    }
}

void SplashScene::waitForSync()
{
    _waitingForSync = true;
    scheduleOnce(
        [this](float) {
            if (!_waitingForSync) return;
            STAGE_LOG_WARN("SplashScene: no sync answer after %.0f s; on to the menu", SYNC_WAIT_LIMIT_S);
            onChangeScene();
        },
        SYNC_WAIT_LIMIT_S, SYNC_WAIT_KEY);
}

// The message is not read: success and failure both lead to the menu.
void SplashScene::onSyncUserDataResponse(Ref*)
{
    // Only the answer to the splash's own request ends the wait; a sync of
    // someone else before it is none of its business.
    if (!_waitingForSync) return;
    onChangeScene();
}

// Reached from preLoadSound, from the sync answer and from the time-out; the first caller wins and
// the others return at once.
void SplashScene::onChangeScene()
{
    if (_leaving) return;
    _leaving = true;
    _waitingForSync = false;
    unschedule(SYNC_WAIT_KEY);
    unscheduleUpdate();
    ConfigInfo* config = ConfigInfo::getInstance();
    // On a first run the rows are built before the menu is made. A failure is logged and the menu
    // still opens.
    if (config && config->getIsFirstTime()) {
        if (!JsonUtils::initLevelWorldData()) STAGE_LOG_ERROR("SplashScene: the level and world rows were not built");
    }
    // Frames go before textures, since a cached frame can keep its texture in use.
    SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
    TextureCache::getInstance()->removeUnusedTextures();
    Scene* menu = MainScene::createScene();
    if (!menu) {
        STAGE_LOG_ERROR("SplashScene: the main menu could not be made");
        return;
    }
    TransitionsManager::sharedManager()->transitionScene(TransitionsManager::DEFAULT_TRANSITION, MENU_FADE_SECONDS,
                                                         menu);
}

// A success must carry a non-empty link, which is set on the manager before the update starts. A
// success without one is treated like a network error. Objects of another class and other message
// types are ignored.
void SplashScene::onBeginDownload(Ref* object)
{
    auto* message = dynamic_cast<SocialMessage*>(object);
    if (!message) return;
    if (message->getMessageType() == SOCIAL_MESSAGE_SUCCESS) {
        auto* link = dynamic_cast<RefString*>(message->getMessageContent());
        if (!_assetsManager || !link || link->getString().empty()) {
            STAGE_LOG_WARN("SplashScene: the asset link answer names no package");
            onError(AssetsManager::NETWORK);
            return;
        }
        _assetsManager->setPackageUrl(link->getString().c_str());
        _assetsManager->update();
    } else if (message->getMessageType() == SOCIAL_MESSAGE_ERROR) {
        onError(AssetsManager::NETWORK);
    }
}

// A failed update does not hold up the game: it leads to the same preload as a successful one, and
// has no effect if the timeline got there first.
void SplashScene::onError(AssetsManager::ErrorCode errorCode)
{
    STAGE_LOG("SplashScene::onError:%d", static_cast<int>(errorCode));
    scheduleOnce([this](float) { preLoadSound(); }, PRELOAD_DELAY_S, "SplashScene.preload");
}

void SplashScene::onProgress(int percent)
{
    STAGE_LOG("SplashScene::onProgress:%d", percent);
}

void SplashScene::onSuccess()
{
    STAGE_LOG("SplashScene::onSuccess");
    scheduleOnce([this](float) { preLoadSound(); }, PRELOAD_DELAY_S, "SplashScene.preload");
}

// Replaces the scene directly, without going through onChangeScene; if no map could be made, the
// splash stays.
void SplashScene::onGotoLevelScene()
{
    if (Scene* map = LoadingScene::createWorldMapScene()) {
        TransitionsManager::sharedManager()->transitionScene(TransitionsManager::DEFAULT_TRANSITION,
                                                             TransitionsManager::DEFAULT_SECONDS, map);
    }
}

void SplashScene::onGotoShopScene()
{
    // There is no shop screen to go to yet.
    STAGE_LOG_WARN("SplashScene: there is no shop screen");
}
