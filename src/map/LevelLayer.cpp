#include "map/LevelLayer.h"

// The world map's building, its counters and buttons, the marker, friends,
// the world unlock, the rating question and the rewards. The tap recogniser,
// the keys and the state file's section are in LevelLayerInput.cpp.

#include <algorithm>
#include <cstdio>

#include "data/ConfigInfo.h"
#include "data/GamePreferences.h"
#include "data/JsonUtils.h"
#include "data/LevelInfo.h"
#include "data/PlayerInfo.h"
#include "data/Wallet.h"
#include "data/WorldInfo.h"
#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Random.h"
#include "engine/core/RefArray.h"
#include "engine/core/RefDictionary.h"
#include "engine/core/RefString.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerMouse.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TransitionFade.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "engine/ui/ScrollView.h"
#include "game/GameScene.h"
#include "game/GlobalShareVariable.h"
#include "game/InfoDialog.h"
#include "game/LevelScore.h"
#include "game/LoadingScene.h"
#include "map/AlivePopup.h"
#include "map/CloudSprite.h"
#include "map/LevelItem.h"
#include "map/Lives.h"
#include "platform/JniBridge.h"
#include "platform/NotificationNames.h"
#include "platform/SocialMessage.h"
#include "friends/InviteFriendPopup.h"
#include "friends/NotifyPopup.h"
#include "friends/SendRequestPopup.h"
#include "social/FileDownload.h"
#include "social/FriendLevel.h"
#include "social/SocialAdapter.h"
#include "social/SyncFacebookPopup.h"
#include "ui/MobileUtils.h"
#include "ui/TransitionsManager.h"
#include "ui/UiFactory.h"

using namespace stage;

namespace {

const char* const SHEETS[] = {"level1.plist",        "level2.plist",      "popup_score_booster.plist",
                              "table_highscore.plist", "popup_buy.plist",   "popup_reuse.plist",
                              "popup_connectface.plist", "popup_sendrequest.plist"};
const char* const BACKGROUND = "level/map_bg.png";
const char* const LOCK_FRAME = "level/world_lock.png";
const char* const DIAMOND_FRAME = "level/diamon.png";
const char* const DIAMOND_UNLOCKED_FRAME = "level/diamon_highlight.png";
const char* const STAR_FRAME = "level/star.png";
const char* const UNSTAR_FRAME = "level/unstar.png";
const char* const NOTICE_FRAME = "level/invite_friend_notice.png";
const char* const LIFE_ICON = "level/icon_life.png";
const char* const COIN_ICON = "level/icon_coin.png";
const char* const GEM_ICON = "level/icon_gem.png";
const char* const KEM_ICON = "level/icon_kem.png";
const char* const NUMBER_FONT = "fonts/number_level.fnt";
const char* const COUNTER_FONT = "fonts/number_score.fnt";
const char* const DESCRIPTION_FONT = "fonts/text_description.fnt";
const char* const RATE_CATEGORY = "RateUsPopupCategory";

// The background art is made for this height-to-width ratio.
constexpr float BACKGROUND_RATIO = 0.6f;
// Layering on the layer and on the strip.
constexpr int Z_WORLD = 1;
constexpr int Z_LOCK = 4;
constexpr int Z_LEVEL = 5;
constexpr int Z_STAR = 7;
constexpr int Z_FRIEND = 6;
constexpr int Z_MARKER = 7;
constexpr int Z_CLOUD = 8;
constexpr int Z_HUD = 9;
constexpr int Z_REWARD = 10;
constexpr int Z_POPUP = LevelLayer::POPUP_Z;
// The diamond's height above its icon, and the number's place on it.
constexpr float DIAMOND_Y_PT = 65.f;
const Vec2 NUMBER_POSITION(5.f, 10.f);
const Vec2 STAR_POSITIONS[3] = {Vec2(-35.f, 80.f), Vec2(-15.f, 90.f), Vec2(5.f, 80.f)};
// The back button breathes to draw the eye.
constexpr float BACK_PULSE_SCALE = 1.08f;
constexpr float BACK_PULSE_SECONDS = 0.6f;
const Vec2 GEM_REWARD_START(145.f, 180.f);
const Vec2 LIFE_REWARD_START(145.f, 110.f);

struct Hooks {
    LevelLayer::LevelPopupOpener popupOpener;
    LevelLayer::SceneFactory shopScene;
    LevelLayer::SceneFactory backScene;
    std::function<void()> invite;
    LevelLayer::AvatarFactory avatar;
};

Hooks& hooks()
{
    static Hooks value;
    return value;
}

// Set each time the strip is left for a level or glides to one, so the map
// comes back to the world being played.
int& lastShownLevel()
{
    static int level = 0;
    return level;
}

std::string number(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

int maxLevel()
{
    ConfigInfo* config = ConfigInfo::getInstance();
    return config ? config->getMaxLevel() : 0;
}

bool succeeded(Ref* object)
{
    auto* message = dynamic_cast<SocialMessage*>(object);
    return message && message->getMessageType() == SOCIAL_MESSAGE_SUCCESS;
}

int listCount(RefDictionary* answer, const char* key)
{
    auto* list = answer ? dynamic_cast<RefArray*>(answer->objectForKey(key)) : nullptr;
    return list ? static_cast<int>(list->count()) : 0;
}

} // namespace

// ---- hooks ----

void LevelLayer::setLevelPopupOpener(LevelPopupOpener opener)
{
    hooks().popupOpener = std::move(opener);
}

void LevelLayer::setShopSceneFactory(SceneFactory factory)
{
    hooks().shopScene = std::move(factory);
}

void LevelLayer::setBackSceneFactory(SceneFactory factory)
{
    hooks().backScene = std::move(factory);
}

void LevelLayer::setInviteHandler(std::function<void()> handler)
{
    hooks().invite = std::move(handler);
}

void LevelLayer::setAvatarFactory(AvatarFactory factory)
{
    hooks().avatar = std::move(factory);
}

void LevelLayer::resetHooks()
{
    hooks() = Hooks();
    lastShownLevel() = 0;
}

// ---- creation ----

Scene* LevelLayer::scene()
{
    LevelLayer* layer = create();
    Scene* scene = layer ? Scene::create() : nullptr;
    if (!scene) {
        STAGE_LOG_ERROR("LevelLayer: the world map could not be built");
        return nullptr;
    }
    scene->addChild(layer);
    return scene;
}

LevelLayer* LevelLayer::create()
{
    auto* layer = new LevelLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

LevelLayer* LevelLayer::getRunningLayer()
{
    Scene* running = Director::getInstance()->getRunningScene();
    if (!running) return nullptr;
    for (Node* child : running->getChildren()) {
        if (auto* layer = dynamic_cast<LevelLayer*>(child)) return layer;
    }
    return nullptr;
}

bool LevelLayer::init()
{
    if (!Layer::init()) return false;
    Director* director = Director::getInstance();
    _screenSize = director->getVisibleSize();
    _visibleOrigin = director->getVisibleOrigin();

    for (const char* sheet : SHEETS) UiFactory::loadSheet(sheet);
    GlobalShareVariable::pauseDialogLoaded = false;
    GlobalShareVariable::saveMeDialogLoaded = false;
    GlobalShareVariable::gameOverDialogLoaded = false;
    GlobalShareVariable::infoDialogLoaded = false;

    _contentNode = Sprite::create();
    if (!_contentNode) return false;
    _contentNode->setAnchorPoint(Vec2::ZERO);
    _contentNode->setPosition(Vec2::ZERO);

    if (Sprite* background = UiFactory::createSprite(BACKGROUND)) {
        background->setAnchorPoint(Vec2::ZERO);
        background->setPosition(Vec2::ZERO);
        const float ratio = _screenSize.height / _screenSize.width;
        if (ratio > BACKGROUND_RATIO) background->setScale(ratio / BACKGROUND_RATIO);
        addChild(background, -1);
    }

    JsonUtils::updateWorlds(_worlds);
    if (_worlds.empty()) {
        // A data directory whose first-run set-up never ran has no world
        // records: they are made from the catalogue, as that set-up would.
        STAGE_LOG_WARN("LevelLayer: no world records; building them from the catalogue");
        JsonUtils::initLevelWorldData();
        JsonUtils::updateWorlds(_worlds);
    }
    if (_worlds.empty()) STAGE_LOG_ERROR("LevelLayer: no worlds could be read; the map is empty");
    createLevelLayout();
    updateLevelLayout();
    createInfoMenu();
    updateInfoMenu();

    _scrollView = ScrollView::create(_screenSize, _contentNode);
    if (!_scrollView) return false;
    _scrollView->setPosition(_visibleOrigin);
    _scrollView->setDirection(ScrollView::Direction::HORIZONTAL);
    _scrollView->setContentSize(Size(_contentWidth, _screenSize.height));
    addChild(_scrollView, 0);

    createActionButton();
    createDialogs();
    scrollMaxLevel();
    SocialAdapter::getInstance()->getFriendLevel();
    if (_worldUnlockedNow)
        runAction(Sequence::create(DelayTime::create(UNLOCK_DELAY_S), CallFunc::create([this] { UnlockAnima(); }),
                                   nullptr));
    if (SocialAdapter::getInstance()->checkHasFBID()) SocialAdapter::getInstance()->getFriendRequest();

    setListeners();
    scheduleUpdate();

    AudioEngine* audio = AudioEngine::getInstance();
    audio->stopBackgroundMusic();
    audio->setBackgroundMusicVolume(UiFactory::isMusicOn() ? 1.f : 0.f);
    audio->playBackgroundMusic(MUSIC, true);

    stopRecognising();
    _requiredTaps = REQUIRED_TAPS;
    jni_callHideAdmobBanner();

    Lives::refillOnWorldMap();
    checkToShowRateMe();
    return true;
}

// ---- layout ----

float LevelLayer::widthBefore(int worldIndex) const
{
    float sum = 0.f;
    for (int i = 0; i < worldIndex && i < static_cast<int>(_worlds.size()); ++i)
        sum += static_cast<float>(_worlds.at(i)->getWidthContent());
    return sum;
}

void LevelLayer::createLevelLayout()
{
    _contentWidth = 0.f;
    const int max = maxLevel();
    for (int i = 0; i < static_cast<int>(_worlds.size()); ++i) {
        WorldInfo* world = _worlds.at(i);
        Sprite* worldNode = Sprite::create();
        worldNode->setAnchorPoint(Vec2::ZERO);
        worldNode->setPosition(Vec2(_contentWidth, 0.f));
        _contentNode->addChild(worldNode, Z_WORLD, WORLD_NODE_TAG_BASE + i);

        Sprite* picture = UiFactory::createSprite(world->getWorldIcon());
        if (picture) {
            picture->setAnchorPoint(Vec2(0.5f, 0.5f));
            picture->setPosition(Vec2(_screenSize.width * 0.5f, _screenSize.height * 0.5f));
            worldNode->addChild(picture, 1, i);
        }
        if (!world->getUnlocked() && i != LOCKLESS_WORLD_INDEX) {
            Sprite* lock = UiFactory::createSprite(LOCK_FRAME);
            if (lock && picture) {
                lock->setPosition(Vec2(picture->getContentSize().width * 0.5f, picture->getContentSize().height * 0.5f));
                picture->addChild(lock, Z_LOCK);
            }
            // The last level of the world before was completed just now.
            if (world->getWorldId() * LevelScore::LEVELS_PER_WORLD == max + LevelScore::LEVELS_PER_WORLD) {
                _unlockedWorldLock = lock;
                _worldUnlockedNow = true;
                world->setUnlocked(true);
                if (!world->createOrUpdateWorldInfo())
                    STAGE_LOG_ERROR("LevelLayer: the unlock of world %d was not stored", world->getWorldId());
            }
        }
        _contentWidth += static_cast<float>(world->getWidthContent());
    }
    _contentNode->setContentSize(Size(_contentWidth, _screenSize.height));
    if (Label* description = Label::createWithBMFont(DESCRIPTION_FONT, "")) {
        description->setPosition(Vec2(200.f, _screenSize.height - 40.f));
        description->setScale(2.f);
        _contentNode->addChild(description, Z_POPUP);
    }
}

void LevelLayer::updateLevelLayoutExtension()
{
    _contentWidth = 0.f;
    for (int i = 0; i < static_cast<int>(_worlds.size()); ++i) {
        WorldInfo* world = _worlds.at(i);
        Node* worldNode = _contentNode->getChildByTag(WORLD_NODE_TAG_BASE + i);
        if (!worldNode) continue;
        worldNode->setPosition(Vec2(_contentWidth, 0.f));
        if (Node* picture = worldNode->getChildByTag(i)) {
            picture->removeAllChildrenWithCleanup(true);
            if (!world->getUnlocked() && i != LOCKLESS_WORLD_INDEX) {
                if (Sprite* lock = UiFactory::createSprite(LOCK_FRAME)) {
                    lock->setPosition(
                        Vec2(picture->getContentSize().width * 0.5f, picture->getContentSize().height * 0.5f));
                    picture->addChild(lock, Z_LOCK);
                }
            }
        }
        _contentWidth += static_cast<float>(world->getWidthContent());
    }
    // The lock of this visit's unlock went with the pictures' children.
    _unlockedWorldLock = nullptr;
    _contentNode->setContentSize(Size(_contentWidth, _screenSize.height));
    if (_scrollView) _scrollView->setContentSize(Size(_contentWidth, _screenSize.height));
}

void LevelLayer::updateLevelLayout()
{
    for (int i = 0; i < static_cast<int>(_worlds.size()); ++i) {
        if (Node* worldNode = _contentNode->getChildByTag(WORLD_NODE_TAG_BASE + i)) {
            while (Node* old = worldNode->getChildByTag(LEVEL_NODE_TAG)) old->removeFromParentAndCleanup(true);
        }
    }
    _touchedItem = nullptr;
    _levelItems.clear();
    const int max = maxLevel();
    int n = 1;
    for (int i = 0; i < static_cast<int>(_worlds.size()); ++i) {
        WorldInfo* world = _worlds.at(i);
        Node* worldNode = _contentNode->getChildByTag(WORLD_NODE_TAG_BASE + i);
        for (LevelInfo* level : world->getLevels()) {
            const int tag = n++;
            if (!worldNode) continue;
            Sprite* levelNode = Sprite::create();
            levelNode->setAnchorPoint(Vec2::ZERO);
            levelNode->setPosition(
                Vec2(static_cast<float>(level->getLevelPosX()), static_cast<float>(level->getLevelPosY())));
            worldNode->addChild(levelNode, Z_LEVEL, LEVEL_NODE_TAG);

            auto onClick = [this](Ref* sender) { onLevelIconClick(sender); };
            LevelItem* icon = LevelItem::create(world->getLevelIcon(), world->getLevelIcon(), onClick);
            if (icon) {
                icon->setEnabled(false);
                icon->setTag(tag);
                Menu* menu = Menu::create(icon, nullptr);
                menu->setAnchorPoint(Vec2(0.5f, 0.5f));
                menu->setPosition(Vec2(0.f, icon->getContentSize().height * 0.5f));
                icon->setPosition(Vec2::ZERO);
                levelNode->addChild(menu, Z_LEVEL);
                _levelItems.pushBack(icon);
            }
            const char* diamondFrame = level->getUnlocked() ? DIAMOND_UNLOCKED_FRAME : DIAMOND_FRAME;
            if (LevelItem* diamond = LevelItem::create(diamondFrame, diamondFrame, onClick)) {
                diamond->setEnabled(false);
                diamond->setTag(tag);
                Menu* menu = Menu::create(diamond, nullptr);
                menu->setAnchorPoint(Vec2(0.5f, 0.5f));
                menu->setPosition(Vec2(0.f, DIAMOND_Y_PT));
                diamond->setPosition(Vec2::ZERO);
                levelNode->addChild(menu, Z_LEVEL);
                _levelItems.pushBack(diamond);
            }
            if (Label* label = Label::createWithBMFont(NUMBER_FONT, number(tag))) {
                label->setAnchorPoint(Vec2(0.5f, 0.5f));
                label->setPosition(NUMBER_POSITION);
                levelNode->addChild(label, Z_LEVEL);
            }
            if (max >= level->getLevelId()) {
                for (int k = 0; k < 3; ++k) {
                    if (Sprite* empty = UiFactory::createSprite(UNSTAR_FRAME)) {
                        empty->setAnchorPoint(Vec2::ZERO);
                        empty->setPosition(STAR_POSITIONS[k]);
                        levelNode->addChild(empty, Z_LEVEL);
                    }
                    if (Sprite* star = UiFactory::createSprite(STAR_FRAME)) {
                        star->setAnchorPoint(Vec2::ZERO);
                        star->setPosition(STAR_POSITIONS[k]);
                        star->setVisible(level->getStar() >= k + 1);
                        levelNode->addChild(star, Z_STAR);
                    }
                }
            }
        }
    }
}

int LevelLayer::getLastLevel() const
{
    int count = 0;
    for (WorldInfo* world : _worlds) count += static_cast<int>(world->getLevels().size());
    return count;
}

bool LevelLayer::getLevelPoint(int level, Vec2& point) const
{
    if (level < 1) return false;
    int n = 1;
    for (int i = 0; i < static_cast<int>(_worlds.size()); ++i) {
        const auto& levels = _worlds.at(i)->getLevels();
        if (level < n + static_cast<int>(levels.size())) {
            LevelInfo* info = levels.at(static_cast<size_t>(level - n));
            point = Vec2(widthBefore(i) + static_cast<float>(info->getLevelPosX()),
                         static_cast<float>(info->getLevelPosY()) - MARKER_DROP_PT);
            return true;
        }
        n += static_cast<int>(levels.size());
    }
    return false;
}

LevelItem* LevelLayer::getLevelIcon(int level) const
{
    // Icons and diamonds alternate, the icon first.
    for (LevelItem* item : _levelItems) {
        if (item->getTag() == level) return item;
    }
    return nullptr;
}

std::vector<int> LevelLayer::getUnlockedWorlds() const
{
    std::vector<int> ids;
    for (WorldInfo* world : _worlds)
        if (world->getUnlocked()) ids.push_back(world->getWorldId());
    return ids;
}

// ---- marker and scrolling ----

float LevelLayer::getScroll() const
{
    return _scrollView ? _scrollView->getContentOffset().x : 0.f;
}

float LevelLayer::clampScroll(float offset) const
{
    if (!_scrollView) return offset;
    const float min = std::min(0.f, _screenSize.width - _contentWidth);
    return std::clamp(offset, min, 0.f);
}

void LevelLayer::scrollBy(float dx)
{
    if (!_scrollView) return;
    _scrollView->setContentOffset(Vec2(clampScroll(getScroll() - dx), 0.f));
}

void LevelLayer::scrollToLevel(int level, bool glide)
{
    Vec2 point;
    if (!_scrollView || !getLevelPoint(level, point)) return;
    // The strip never shows what lies past its ends.
    const float rest = clampScroll(SCROLL_REST_X_PT - point.x);
    if (!glide) {
        _scrollView->setContentOffset(Vec2(rest, 0.f));
        return;
    }
    _scrollView->setContentOffset(Vec2(clampScroll(SCROLL_START_X_PT - point.x), 0.f));
    _scrollView->setContentOffsetInDuration(Vec2(rest, 0.f), SCROLL_SECONDS);
}

int LevelLayer::getPlayedLevel() const
{
    const int played = LevelScore::getInstance()->getCurrentLevel();
    if (played < 1 || played > getLastLevel() || played == lastShownLevel()) return 0;
    return played;
}

void LevelLayer::scrollMaxLevel()
{
    const int m = maxLevel();
    const int last = getLastLevel();
    int target = 1;
    if (m > 0) target = (m >= last) ? last : m + 1;
    _markerLevel = target;
    Vec2 markerPoint;
    const bool placed = getLevelPoint(target, markerPoint);

    ConfigInfo* config = ConfigInfo::getInstance();
    const int c = config ? config->getCurrMaxLevel() : 0;
    const bool walks = placed && config && c >= 1 && c < m && m < last;

    if (m > 0 && _scrollView) {
        if (_worldUnlockedNow) {
            // The new world's start comes into view.
            const int worldIndex = std::max(0, std::min(static_cast<int>(_worlds.size()) - 1,
                                                        (target - 1) / LevelScore::LEVELS_PER_WORLD));
            const float offset = clampScroll(-widthBefore(worldIndex));
            _scrollView->setContentOffset(Vec2(offset, 0.f));
            _scrollView->setContentOffsetInDuration(Vec2(offset, 0.f), SCROLL_SECONDS);
        } else if (const int played = walks ? 0 : getPlayedLevel()) {
            // Back from a level the player chose: that level's world.
            scrollToLevel(played, true);
        } else {
            scrollToLevel(target, true);
        }
    } else if (_scrollView) {
        // A new player's first level sits past the world's title picture:
        // the strip rests on it at once, without the glide.
        scrollToLevel(target, false);
    }
    lastShownLevel() = LevelScore::getInstance()->getCurrentLevel();

    if (!_playerMarker) {
        _playerMarker = UiFactory::createSprite(MARKER_FRAME);
        if (_playerMarker) {
            _contentNode->addChild(_playerMarker, Z_MARKER);
            const std::string fbId = config ? config->getFbId() : std::string();
            const bool hasId = SocialAdapter::getInstance()->checkHasFBID();
            const std::string id = hasId ? fbId : std::string();
            Node* avatar = hooks().avatar ? hooks().avatar(id) : nullptr;
            if (!avatar) avatar = createAvatarPicture(id, PLAYER_AVATAR_PICTURE);
            if (avatar) {
                avatar->setTag(PLAYER_AVATAR_TAG);
                const Size size = _playerMarker->getContentSize();
                avatar->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
                _playerMarker->addChild(avatar, -1);
            }
        }
    }
    if (!_playerMarker) return;
    _playerMarker->setPosition(markerPoint);
    _playerMarker->setVisible(false);

    Vec2 from;
    if (!walks || !getLevelPoint(m, from)) {
        _playerMarker->setVisible(placed);
        return;
    }
    config->setCurrMaxLevel(m);
    _playerMarker->setPosition(from);
    _playerMarker->setVisible(true);
    _playerMarker->runAction(Sequence::create(DelayTime::create(MARKER_WALK_DELAY_S),
                                              MoveTo::create(MARKER_WALK_SECONDS, markerPoint), nullptr));
}

// ---- friends ----

// The placeholder, and for a Facebook id the player's picture once it is
// downloaded (or read from the cache), sized in pixels.
Node* LevelLayer::createAvatarPicture(const std::string& fbId, const char* placeholder)
{
    FileDownload* picture = FileDownload::create(placeholder);
    if (!picture || fbId.empty()) return picture;
    const float scale = Director::getInstance()->getContentScaleFactor();
    const Size box = picture->getBoundingBox().size;
    const Size pixels(box.width * scale, box.height * scale);
    picture->setFileId(fbId);
    picture->setUrl(MobileUtils::getAvatarUrl(fbId, pixels));
    picture->setDimension(pixels);
    picture->setMessageIdIfHas();
    picture->display();
    return picture;
}

Sprite* LevelLayer::createAvatarBorder(const std::string& fbId, int avatarTag, const char* placeholder)
{
    Sprite* border = UiFactory::createSprite(MARKER_FRAME);
    if (!border) return nullptr;
    Node* avatar = hooks().avatar ? hooks().avatar(fbId) : nullptr;
    if (!avatar) avatar = createAvatarPicture(fbId, placeholder);
    if (avatar) {
        avatar->setTag(avatarTag);
        const Size size = border->getContentSize();
        avatar->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
        border->addChild(avatar, -1);
    }
    return border;
}

void LevelLayer::showFriendLevels(Ref* friendLevels)
{
    auto* list = dynamic_cast<RefArray*>(friendLevels);
    if (!list) return;
    // Each answer carries every friend so far: the last answer's markers go.
    while (Node* old = _contentNode->getChildByTag(FRIEND_MARKER_TAG)) old->removeFromParentAndCleanup(true);
    const int last = getLastLevel();
    for (Ref* entry : *list) {
        auto* friendLevel = dynamic_cast<FriendLevel*>(entry);
        if (!friendLevel) continue;
        const int level = friendLevel->getLevel();
        Vec2 point;
        if (level < 1 || level > last || !getLevelPoint(level, point)) {
            STAGE_LOG_WARN("LevelLayer: a friend's level %d is not on the map; skipped", level);
            continue;
        }
        if (Sprite* border = createAvatarBorder(friendLevel->getFbId(), FRIEND_AVATAR_TAG, FRIEND_AVATAR_PICTURE)) {
            border->setPosition(point);
            _contentNode->addChild(border, Z_FRIEND, FRIEND_MARKER_TAG);
        }
    }
}

std::vector<Node*> LevelLayer::getFriendMarkers() const
{
    std::vector<Node*> markers;
    for (Node* child : _contentNode->getChildren())
        if (child->getTag() == FRIEND_MARKER_TAG) markers.push_back(child);
    return markers;
}

// ---- counters and buttons ----

void LevelLayer::createInfoMenu()
{
    const float w = _screenSize.width;
    const float h = _screenSize.height;
    struct Counter {
        const char* icon;
        Vec2 iconAt;
        Vec2 labelAt;
        Label** label;
    };
    const Counter counters[] = {
        {LIFE_ICON, Vec2(40.f, h - 25.f), Vec2(65.f, h - 25.f), &_lifeLabel},
        {COIN_ICON, Vec2(w - 215.f, h - 20.f), Vec2(w - 200.f, h - 25.f), &_coinLabel},
        {GEM_ICON, Vec2(w - 140.f, h - 20.f), Vec2(w - 125.f, h - 25.f), &_gemLabel},
        {KEM_ICON, Vec2(w - 65.f, h - 20.f), Vec2(w - 50.f, h - 25.f), &_iceCreamLabel},
    };
    for (const Counter& counter : counters) {
        if (Sprite* icon = UiFactory::createSprite(counter.icon)) {
            icon->setPosition(counter.iconAt + _visibleOrigin);
            addChild(icon, Z_HUD);
        }
        *counter.label = Label::createWithBMFont(COUNTER_FONT, "0");
        if (*counter.label) {
            (*counter.label)->setAnchorPoint(Vec2(0.f, 0.5f));
            (*counter.label)->setPosition(counter.labelAt + _visibleOrigin);
            addChild(*counter.label, Z_HUD);
        }
    }
}

void LevelLayer::updateInfoMenu()
{
    PlayerInfo* player = PlayerInfo::getInstance();
    if (!player) return;
    if (_lifeLabel) _lifeLabel->setString(number(player->getLife()));
    if (_coinLabel) _coinLabel->setString(number(player->getCoin()));
    if (_gemLabel) _gemLabel->setString(number(player->getGem()));
    if (_iceCreamLabel) _iceCreamLabel->setString(number(player->getIceCream()));
}

std::vector<std::string> LevelLayer::getCounterTexts() const
{
    std::vector<std::string> texts;
    for (Label* label : {_lifeLabel, _coinLabel, _gemLabel, _iceCreamLabel})
        texts.push_back(label ? label->getString() : std::string());
    return texts;
}

void LevelLayer::createActionButton()
{
    struct Button {
        const char* frame;
        Vec2 at;
        void (LevelLayer::*action)(Ref*);
    };
    const Button buttons[] = {
        {BACK_FRAME, Vec2(48.f, 50.f), &LevelLayer::onBackClick},
        {INVITE_FRAME, Vec2(50.f, 120.f), &LevelLayer::onFacebookTouch},
        {STORE_FRAME, Vec2(50.f, 190.f), &LevelLayer::onStoreClick},
    };
    for (const Button& button : buttons) {
        auto action = button.action;
        MenuItemSprite* item = UiFactory::createButton(button.frame, [this, action](Ref* sender) { (this->*action)(sender); });
        if (!item) continue;
        Menu* menu = Menu::create(item, nullptr);
        menu->setPosition(button.at + _visibleOrigin);
        item->setPosition(Vec2::ZERO);
        addChild(menu, Z_HUD);
        if (button.frame == BACK_FRAME) {
            item->runAction(RepeatForever::create(
                Sequence::create(ScaleTo::create(BACK_PULSE_SECONDS, BACK_PULSE_SCALE),
                                 ScaleTo::create(BACK_PULSE_SECONDS, 1.f), nullptr)));
        }
        if (button.frame == INVITE_FRAME) {
            _inviteItem = item;
            if (!GamePreferences::getInviteFriendBonusGiven()) {
                _inviteNotice = UiFactory::createSprite(NOTICE_FRAME);
                if (_inviteNotice) {
                    const Size size = item->getContentSize();
                    _inviteNotice->setPosition(Vec2(size.width * 1.5f, size.height * 0.5f));
                    item->addChild(_inviteNotice, -1);
                }
            }
        }
    }
    _helpGifts = 0;
    _requestGifts = 0;
}

void LevelLayer::createDialogs()
{
    // Hidden until their messages show them: the invitation picker (the
    // invite button), the ask-for-lives picker (the no-lives popup's button)
    // and the login and sync popup. The pre-level popup comes from its hook
    // when a level is tapped.
    if (InviteFriendPopup* invite = InviteFriendPopup::create()) addChild(invite, Z_POPUP, INVITE_POPUP_TAG);
    if (SendRequestPopup* ask = SendRequestPopup::create()) addChild(ask, Z_POPUP, ASK_LIVES_POPUP_TAG);
    if (SyncFacebookPopup* sync = SyncFacebookPopup::create())
        addChild(sync, Z_POPUP + 1, SyncFacebookPopup::SYNC_POPUP_TAG);
    _messagesShown = false;
}

void LevelLayer::showFriendMessages()
{
    // Lives sent by friends and their requests wait in the messages popup:
    // it opens by itself once a visit when there is something in it.
    if (_messagesShown || _helpGifts + _requestGifts <= 0 || getChildByTag(MESSAGES_POPUP_TAG)) return;
    NotifyPopup* messages = NotifyPopup::create();
    if (!messages) return;
    _messagesShown = true;
    addChild(messages, Z_POPUP, MESSAGES_POPUP_TAG);
    messages->showDialog(nullptr);
}

void LevelLayer::onStoreClick(Ref*)
{
    UiFactory::playClick();
    jni_analytics_send_event(MAP_CATEGORY, "Go Shop", "Go Shop", 1);
    Scene* shop = hooks().shopScene ? hooks().shopScene() : nullptr;
    if (!shop) {
        STAGE_LOG_WARN("LevelLayer: there is no shop to go to; the map stays");
        return;
    }
    TransitionsManager::sharedManager()->transitionScene(TransitionsManager::DEFAULT_TRANSITION,
                                                         TransitionsManager::DEFAULT_SECONDS, shop);
}

void LevelLayer::onBackClick(Ref*)
{
    UiFactory::playClick();
    jni_analytics_send_event(MAP_CATEGORY, "Go Back", "Go Back", 1);
    Scene* back = hooks().backScene ? hooks().backScene() : nullptr;
    if (!back) {
        STAGE_LOG_WARN("LevelLayer: there is no screen to go back to; the map stays");
        return;
    }
    removeObservers();
    SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
    TextureCache::getInstance()->removeUnusedTextures();
    if (Scene* fade = TransitionFade::create(TransitionsManager::DEFAULT_SECONDS, back))
        Director::getInstance()->replaceScene(fade);
    else
        Director::getInstance()->replaceScene(back);
}

void LevelLayer::onFacebookTouch(Ref*)
{
    UiFactory::playClick();
    jni_analytics_send_event(MAP_CATEGORY, "Invite Friends", "Invite Friends", 1);
    if (hooks().invite) hooks().invite();
    else SocialAdapter::getInstance()->openInviteDialog();
}

void LevelLayer::onLevelIconClick(Ref* sender)
{
    UiFactory::playClick();
    fadeInviteNotice(false);
    auto* item = dynamic_cast<Node*>(sender);
    if (!item) return;
    openLevel(item->getTag());
}

void LevelLayer::openLevel(int level)
{
    // A locked level opens nothing.
    if (level < 1 || level > maxLevel() + 1 || level > getLastLevel()) return;
    lastShownLevel() = level;
    if (hooks().popupOpener) {
        hooks().popupOpener(this, level);
        return;
    }
    // The first level start shows the marker at the level reached so far.
    if (ConfigInfo* config = ConfigInfo::getInstance()) {
        if (config->getCurrMaxLevel() == 0) config->setCurrMaxLevel(config->getMaxLevel());
    }
    // A shipped level, whatever map a designer's run started with.
    GameScene::setTileMapPath("");
    LevelScore* score = LevelScore::getInstance();
    score->setCurrentLevel(level);
    score->setCurrentWorld((level - 1) / LevelScore::LEVELS_PER_WORLD + 1);
    Scene* loading = LoadingScene::createScene(LoadingScene::LOADING_TYPE_LEVEL, level, true);
    if (!loading) {
        STAGE_LOG_ERROR("LevelLayer: level %d could not be opened", level);
        return;
    }
    removeObservers();
    Director::getInstance()->replaceScene(loading);
}

void LevelLayer::fadeInviteNotice(bool in)
{
    if (!_inviteNotice || _inviteNotice->getNumberOfRunningActions() > 0) return;
    _inviteNotice->runAction(in ? static_cast<Action*>(FadeIn::create(NOTICE_FADE_SECONDS))
                                : static_cast<Action*>(FadeOut::create(NOTICE_FADE_SECONDS)));
}

// ---- unlock, rating, rewards ----

void LevelLayer::UnlockAnima()
{
    if (!_unlockedWorldLock) return;
    UiFactory::playEffect(UNLOCK_SOUND);
    _unlockedWorldLock->runAction(Sequence::create(ScaleTo::create(LOCK_GROW_SECONDS, LOCK_GROW_SCALE),
                                                   FadeOut::create(LOCK_FADE_SECONDS), nullptr));
}

void LevelLayer::checkToShowRateMe()
{
    if (GamePreferences::getMaxTimesShownRateUs() >= RATE_MAX_SHOWN) return;
    if (maxLevel() < RATE_MIN_MAX_LEVEL) return;
    const int visits = GamePreferences::getInLevelSceneTimesToCheckRateMe();
    if (visits <= RATE_VISITS_BETWEEN - 1) {
        GamePreferences::setInLevelSceneTimesToCheckRateMe(visits + 1);
        return;
    }
    GamePreferences::setInLevelSceneTimesToCheckRateMe(0);
    if (_rateDialog) _rateDialog->removeFromParentAndCleanup(true);
    _rateDialog = InfoDialog::create(InfoDialog::INFO_DIALOG_TYPE_RATE, "");
    if (!_rateDialog) {
        STAGE_LOG_ERROR("LevelLayer: the rating question could not be built");
        return;
    }
    _rateDialog->setNoCallBack([this] { rateMeLater(); });
    _rateDialog->setYesCallBack([this] { rateMe(); });
    addChild(_rateDialog, Z_POPUP);
    _rateDialog->showDialog(nullptr);
}

void LevelLayer::rateMeLater()
{
    if (_rateDialog) _rateDialog->removeFromParentAndCleanup(true);
    _rateDialog = nullptr;
    GamePreferences::setMaxTimesShownRateUs(GamePreferences::getMaxTimesShownRateUs() + 1);
    jni_analytics_send_event(RATE_CATEGORY, "Later", "", 1);
}

void LevelLayer::rateMe()
{
    if (_rateDialog) _rateDialog->removeFromParentAndCleanup(true);
    _rateDialog = nullptr;
    GamePreferences::setMaxTimesShownRateUs(RATE_MAX_SHOWN);
    jni_callOpenURL(RATE_STORE_URL);
    jni_analytics_send_event(RATE_CATEGORY, "Yes", "", 1);
}

void LevelLayer::animGemFacebookReward()
{
    Sprite* gem = UiFactory::createSprite(GEM_ICON);
    if (!gem) {
        finishAnimReward(nullptr);
        return;
    }
    gem->setPosition(GEM_REWARD_START + _visibleOrigin);
    addChild(gem, Z_REWARD);
    const Vec2 to = Vec2(_screenSize.width - 140.f, _screenSize.height - 20.f) + _visibleOrigin;
    gem->runAction(Sequence::create(MoveTo::create(REWARD_FLY_SECONDS, to),
                                    CallFunc::create([this, gem] { finishAnimReward(gem); }), nullptr));
}

void LevelLayer::finishAnimReward(Node* icon)
{
    if (_inviteNotice) {
        _inviteNotice->removeFromParentAndCleanup(true);
        _inviteNotice = nullptr;
    }
    // The preference is set first: a reward that was stored is never given
    // twice, even if the wallet write fails and is logged.
    if (!GamePreferences::getInviteFriendBonusGiven()) {
        GamePreferences::setInviteFriendBonusGiven(true);
        if (!Wallet::credit(Wallet::Kind::Gem, INVITE_REWARD_GEMS))
            STAGE_LOG_ERROR("LevelLayer: the invitation reward of %d gems was not stored", INVITE_REWARD_GEMS);
    }
    updateInfoMenu();
    if (icon) icon->removeFromParentAndCleanup(true);
}

void LevelLayer::animLifeFacebookReward()
{
    Sprite* life = UiFactory::createSprite(LIFE_ICON);
    if (!life) return;
    life->setPosition(LIFE_REWARD_START + _visibleOrigin);
    addChild(life, Z_REWARD);
    const Vec2 to = Vec2(40.f, _screenSize.height - 20.f) + _visibleOrigin;
    life->runAction(Sequence::create(MoveTo::create(REWARD_FLY_SECONDS, to), RemoveSelf::create(), nullptr));
}

// ---- messages ----

void LevelLayer::observe(const char* name, const std::function<void(Ref*)>& handler)
{
    NotificationCenter::getInstance()->addObserver(this, name, handler);
}

void LevelLayer::removeObservers()
{
    NotificationCenter::getInstance()->removeAllObservers(this);
    _observing = false;
}

void LevelLayer::refreshMap()
{
    _worlds.clear();
    JsonUtils::updateWorlds(_worlds);
    updateLevelLayoutExtension();
    updateLevelLayout();
    scrollMaxLevel();
}

void LevelLayer::setListeners()
{
    if (_observing) return;
    _observing = true;
    observe(BACKGROUND_DISABLE_SCROLL, [](Ref*) { STAGE_LOG("LevelLayer: BACKGROUND_DISABLE_SCROLL"); });
    observe(BACKGROUND_ENABLE_SCROLL, [](Ref*) { STAGE_LOG("LevelLayer: BACKGROUND_ENABLE_SCROLL"); });
    observe(FACEBOOK_SYNC_HIGHSCORE_MESSAGE, [this](Ref* object) {
        if (succeeded(object)) refreshMap();
    });
    observe(FACEBOOK_SHOP_SYNC_INFO_MESSAGE, [this](Ref* object) {
        if (succeeded(object)) updateInfoMenu();
    });
    observe(UPDATE_INFO_WHEN_FILL_LIFE, [this](Ref*) { updateInfoMenu(); });
    observe(FACEBOOK_GET_FRIEND_REQUEST_MESSAGE, [this](Ref* object) {
        auto* message = dynamic_cast<SocialMessage*>(object);
        if (!message) return;
        if (message->getMessageType() == SOCIAL_MESSAGE_SUCCESS) {
            auto* answer = dynamic_cast<RefDictionary*>(message->getMessageContent());
            _helpGifts = listCount(answer, "help_gifts");
            _requestGifts = listCount(answer, "request_gifts");
            showFriendMessages();
        } else if (message->getMessageType() == SOCIAL_MESSAGE_ERROR) {
            auto* text = dynamic_cast<RefString*>(message->getMessageContent());
            STAGE_LOG_ERROR("LevelLayer::onGetFriendRequestResponse Error:%s", text ? text->getString().c_str() : "");
        }
    });
    observe(COUNTDOWN_FINISHED_MESSAGE, [this](Ref*) {
        if (AlivePopup* popup = AlivePopup::create()) {
            addChild(popup, Z_POPUP);
            popup->showDialog(nullptr);
        }
    });
    observe(FACEBOOK_GET_FRIEND_LEVEL_TAG, [this](Ref* object) {
        auto* message = dynamic_cast<SocialMessage*>(object);
        if (message && message->getMessageType() == SOCIAL_MESSAGE_SUCCESS) showFriendLevels(message->getMessageContent());
    });
    if (!GamePreferences::getInviteFriendBonusGiven()) {
        observe(FACEBOOK_INVITE_FRIEND_SUCCESS_MESSAGE, [this](Ref*) {
            NotificationCenter::getInstance()->removeObserver(this, FACEBOOK_INVITE_FRIEND_SUCCESS_MESSAGE);
            animGemFacebookReward();
        });
    }
    if (!GamePreferences::getHelpFriendBonusGiven()) {
        observe(FACEBOOK_HELP_FRIEND_SUCCESS_MESSAGE, [this](Ref*) {
            NotificationCenter::getInstance()->removeObserver(this, FACEBOOK_HELP_FRIEND_SUCCESS_MESSAGE);
            animLifeFacebookReward();
        });
    }
}

// ---- lifecycle ----

void LevelLayer::onEnter()
{
    Layer::onEnter();
    setListeners();
    EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    if (!_touchListener) {
        _touchListener = EventListenerTouchOneByOne::create();
        _touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        _touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        _touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        _touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        events->addEventListenerWithSceneGraphPriority(_touchListener, this);
    }
    if (!_keyListener) {
        _keyListener = EventListenerKeyboard::create();
        _keyListener->onKeyPressed = [this](KeyCode code, Event*) { onKeyPressed(code); };
        _keyListener->onKeyReleased = [this](KeyCode code, Event*) { onKeyReleased(code); };
        events->addEventListenerWithSceneGraphPriority(_keyListener, this);
    }
    if (!_wheelListener) {
        // A notch towards the player scrolls on, towards later levels.
        _wheelListener = EventListenerMouse::create();
        _wheelListener->onMouseScroll = [this](float, float notches, Event*) { onMouseScroll(notches); };
        events->addEventListenerWithSceneGraphPriority(_wheelListener, this);
    }
    updateInfoMenu();
}

void LevelLayer::onExit()
{
    unscheduleUpdate();
    removeObservers();
    EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    if (_touchListener) events->removeEventListener(_touchListener);
    if (_keyListener) events->removeEventListener(_keyListener);
    if (_wheelListener) events->removeEventListener(_wheelListener);
    _touchListener = nullptr;
    _keyListener = nullptr;
    _wheelListener = nullptr;
    _keyScroll = 0;
    Layer::onExit();
}

void LevelLayer::update(float dt)
{
    (void)dt;
    if (_clouds.empty()) {
        for (int i = 0; i < CLOUD_COUNT; ++i) {
            CloudSprite* cloud = CloudSprite::create(randomInt(0, CLOUD_SPEED_KINDS - 1) + 1);
            if (!cloud) break;
            const float y = static_cast<float>(randomInt(0, std::max(0, static_cast<int>(_screenSize.height) - 1)));
            cloud->setPosition(Vec2(_contentWidth / CLOUD_COUNT * i, y));
            _contentNode->addChild(cloud, Z_CLOUD);
            _clouds.pushBack(cloud);
        }
    }
    // Clouds move by whole points a frame, whatever the frame's length.
    for (CloudSprite* cloud : _clouds) {
        Vec2 position = cloud->getPosition();
        position.x -= static_cast<float>(cloud->getSpeed());
        if (position.x < CLOUD_EXIT_X_PT) {
            position = Vec2(_contentWidth + CLOUD_REENTRY_MARGIN_PT,
                            static_cast<float>(randomInt(0, std::max(0, static_cast<int>(_screenSize.height) - 1))));
            cloud->setSpeed(randomInt(0, CLOUD_SPEED_KINDS - 1) + 1);
        }
        cloud->setPosition(position);
    }
    if (_keyScroll != 0) scrollBy(static_cast<float>(_keyScroll) * KEY_SCROLL_SPEED_PT);
}
