/*
 * Lays the worlds side by side on one wide content node, puts the levels on them and scrolls that
 * strip across the screen. init has to run createLevelLayout first: updateLevelLayout finds the
 * world nodes by tag, and the scroll view takes the width summed up there. scrollMaxLevel then
 * needs both the view and the levels. When a score sync succeeds, refreshMap reads the worlds
 * again and refits the existing nodes. Levels are numbered from 1 across the worlds; that number
 * is the tag of the icons and the argument of getLevelPoint.
 */
#include "map/LevelLayer.h"

// The world map's building: the strip of worlds and level icons, the marker,
// the scroll, its messages and its life on the stage. The counters and buttons
// are in LevelLayerHud.cpp, friends, the world unlock, the rating question and
// the rewards in LevelLayerSocial.cpp; the tap recogniser, the keys and the
// state file's section in LevelLayerInput.cpp.

#include <algorithm>
#include <cstdio>

#include "data/ConfigInfo.h"
#include "data/GamePreferences.h"
#include "data/JsonUtils.h"
#include "data/LevelInfo.h"
#include "data/PlayerInfo.h"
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
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/ScrollView.h"
#include "game/GlobalShareVariable.h"
#include "game/LevelScore.h"
#include "map/AlivePopup.h"
#include "map/CloudSprite.h"
#include "map/LevelItem.h"
#include "map/LevelLayerShared.h"
#include "map/Lives.h"
#include "platform/JniBridge.h"
#include "platform/NotificationNames.h"
#include "platform/SocialMessage.h"
#include "social/SocialAdapter.h"
#include "ui/UiFactory.h"

using namespace stage;
using namespace levelmap;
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
const char* const NUMBER_FONT = "fonts/number_level.fnt";
const char* const DESCRIPTION_FONT = "fonts/text_description.fnt";

// The background art is made for this height-to-width ratio.
constexpr float BACKGROUND_RATIO = 0.6f;
// The diamond's height above its icon, and the number's place on it.
constexpr float DIAMOND_Y_PT = 65.f;
const Vec2 NUMBER_POSITION(5.f, 10.f);
// The bottom left corner of each star, used for the empty and the earned picture alike; the middle
// star sits 10 points higher, which makes a small arch.
const Vec2 STAR_POSITIONS[3] = {Vec2(-35.f, 80.f), Vec2(-15.f, 90.f), Vec2(5.f, 80.f)};

// A null object or one of another class counts as a failure, because dynamic_cast then gives null.
// Observers can therefore pass on whatever they were sent.
bool succeeded(Ref* object)
{
    auto* message = dynamic_cast<SocialMessage*>(object);
    return message && message->getMessageType() == SOCIAL_MESSAGE_SUCCESS;
}

// A null answer, or a value that is not an array, counts as an empty list and gives 0.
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

// Puts back default hooks and forgets the last shown level. With 0 stored there, getPlayedLevel
// can report any valid current level again.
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

// A failed init deletes the half-built layer at once. Otherwise autorelease gives up the reference
// held since new, so the caller must add the layer to a parent or retain it before the pool is
// drained.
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

// Looks just at the direct children of the running scene, which is where scene() puts the layer. A
// map nested deeper is not found and the result is null.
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

    // The sheets are loaded before the layout because the sprites below are made by frame name.
    for (const char* sheet : SHEETS) UiFactory::loadSheet(sheet);
    // These flags are static and outlive a scene, so building a map clears what an earlier level
    // left in them.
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
        // The picture grows from its bottom left corner, and just on screens taller than its
        // ratio. At 1024 by 768 the ratio is 0.75, and 0.75 / 0.6 enlarges it 1.25 times; a
        // flatter screen leaves the scale alone.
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
    // The track is started even when music is off, then at volume 0.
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
    // Worlds lie edge to edge, so a world's left edge is the sum of the widths before it. With
    // widths of 800, 900 and 700, index 2 gives 1700, and an index past the end gives the full
    // 2400.
    float sum = 0.f;
    for (int i = 0; i < worldIndex && i < static_cast<int>(_worlds.size()); ++i)
        sum += static_cast<float>(_worlds.at(i)->getWidthContent());
    return sum;
}

// Makes one node per world, tagged by index so that later passes can find it. _contentWidth serves
// as a running sum: inside the loop it is the left edge of the current world, after the loop the
// width of the strip. A second run on the same layer would add a second set of nodes; refreshing
// goes through updateLevelLayoutExtension instead.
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
        // The world at LOCKLESS_WORLD_INDEX gets no lock and also skips the unlock check below,
        // whatever its record says.
        if (!world->getUnlocked() && i != LOCKLESS_WORLD_INDEX) {
            Sprite* lock = UiFactory::createSprite(LOCK_FRAME);
            if (lock && picture) {
                lock->setPosition(Vec2(picture->getContentSize().width * 0.5f, picture->getContentSize().height * 0.5f));
                picture->addChild(lock, Z_LOCK);
            }
            // The last level of the world before was completed just now.
            if (world->getWorldId() * LevelScore::LEVELS_PER_WORLD == max + LevelScore::LEVELS_PER_WORLD) {
                // The test above holds when max is exactly one world short of this world's last
                // level: for world id 3, max must be twice LEVELS_PER_WORLD. The world is unlocked
                // and stored from here on, but its lock stays on the picture until the delayed
                // unlock step that init starts.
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

// Refits the existing world nodes to freshly read records. It sums the widths anew, since a
// changed width moves the worlds after it, and hands the new total to the scroll view too, so that
// the view and clampScroll agree on where the strip ends.
void LevelLayer::updateLevelLayoutExtension()
{
    _contentWidth = 0.f;
    for (int i = 0; i < static_cast<int>(_worlds.size()); ++i) {
        WorldInfo* world = _worlds.at(i);
        Node* worldNode = _contentNode->getChildByTag(WORLD_NODE_TAG_BASE + i);
        if (!worldNode) continue;
        worldNode->setPosition(Vec2(_contentWidth, 0.f));
        if (Node* picture = worldNode->getChildByTag(i)) {
            // Old locks go first. A world unlocked since the last pass has to lose its lock, and
            // one that is still locked would otherwise end up with two.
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
    // The level nodes of a world share one tag, so the lookup is repeated until it finds none.
    // Without this step a refresh would draw the levels a second time over the old ones.
    for (int i = 0; i < static_cast<int>(_worlds.size()); ++i) {
        if (Node* worldNode = _contentNode->getChildByTag(WORLD_NODE_TAG_BASE + i)) {
            while (Node* old = worldNode->getChildByTag(LEVEL_NODE_TAG)) old->removeFromParentAndCleanup(true);
        }
    }
    // The item under the finger may be one of those just removed, so the pointer is dropped before
    // a touch handler can use it again.
    _touchedItem = nullptr;
    _levelItems.clear();
    const int max = maxLevel();
    int n = 1;
    for (int i = 0; i < static_cast<int>(_worlds.size()); ++i) {
        WorldInfo* world = _worlds.at(i);
        Node* worldNode = _contentNode->getChildByTag(WORLD_NODE_TAG_BASE + i);
        for (LevelInfo* level : world->getLevels()) {
            // The number moves on even when the world's node is missing. This keeps later levels
            // in step with getLevelPoint, which counts levels the same way.
            const int tag = n++;
            if (!worldNode) continue;
            Sprite* levelNode = Sprite::create();
            levelNode->setAnchorPoint(Vec2::ZERO);
            levelNode->setPosition(
                Vec2(static_cast<float>(level->getLevelPosX()), static_cast<float>(level->getLevelPosY())));
            worldNode->addChild(levelNode, Z_LEVEL, LEVEL_NODE_TAG);

            // The icon and the diamond share this handler and the level's number as tag, so either
            // one stands for the same level.
            auto onClick = [this](Ref* sender) { onLevelIconClick(sender); };
            LevelItem* icon = LevelItem::create(world->getLevelIcon(), world->getLevelIcon(), onClick);
            if (icon) {
                // A menu passes over disabled items, which leaves taps to the layer's own touch
                // handling. LevelItem::activate fires without asking whether the item is enabled.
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
            // Levels beyond maxLevel() show no stars, not even empty ones. For the others the
            // earned stars are shown or hidden one by one: with getStar() at 2, k = 0 and k = 1
            // are visible and k = 2 stays hidden.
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

// Numbers run from 1 without gaps, so the count of levels is also the number of the last one;
// without worlds it is 0.
int LevelLayer::getLastLevel() const
{
    int count = 0;
    for (WorldInfo* world : _worlds) count += static_cast<int>(world->getLevels().size());
    return count;
}

// Walks the worlds with n as the number of the current world's first level. With worlds of 10 and
// 15 levels, level 12 fails 12 < 11, n becomes 11, 12 < 26 holds, and index 1 picks the second
// level of the second world. The point is in the strip's coordinates, lowered by MARKER_DROP_PT
// for the marker. A number below 1 or past the last level gives false and leaves point untouched.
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
        // If a level's icon could not be made, its diamond, which has the same tag, is returned
        // instead.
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
    // The offset is 0 at the start of the strip and becomes negative as later worlds come into
    // view.
    return _scrollView ? _scrollView->getContentOffset().x : 0.f;
}

float LevelLayer::clampScroll(float offset) const
{
    if (!_scrollView) return offset;
    // With a screen 800 wide and a strip of 3000, the offset may run from -2200 to 0. The min with
    // 0 matters for a strip narrower than the screen: 800 - 600 would put the lower bound at 200,
    // above the upper one, which std::clamp does not allow.
    const float min = std::min(0.f, _screenSize.width - _contentWidth);
    return std::clamp(offset, min, 0.f);
}

// A positive dx lowers the offset and so moves on towards later levels; the clamp stops the strip
// at its ends.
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
    // The glide jumps to its starting offset and then moves to the resting one. Both are clamped,
    // so close to an end of the strip they can be equal and nothing moves.
    _scrollView->setContentOffset(Vec2(clampScroll(SCROLL_START_X_PT - point.x), 0.f));
    _scrollView->setContentOffsetInDuration(Vec2(rest, 0.f), SCROLL_SECONDS);
}

// Gives the current level if the map has not yet scrolled for it, otherwise 0. Since
// scrollMaxLevel stores the level after asking, a refresh of the map does not return to the played
// level but goes to the next one to play.
int LevelLayer::getPlayedLevel() const
{
    const int played = LevelScore::getInstance()->getCurrentLevel();
    if (played < 1 || played > getLastLevel() || played == lastShownLevel()) return 0;
    return played;
}

// Picks the level to play next and brings the view and the marker to it. With 30 levels in the
// worlds, a highest level of 0 gives target 1, 7 gives 8, and 30 stays at 30 because no level
// follows.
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
    // The marker walks when the highest level has grown past the stored one and a next level
    // exists. With 6 stored, 7 reached and 30 levels, it walks from 7 to 8. A stored 0 means there
    // is nothing to compare with, and the marker is simply placed.
    const bool walks = placed && config && c >= 1 && c < m && m < last;

    if (m > 0 && _scrollView) {
        if (_worldUnlockedNow) {
            // The new world's start comes into view.
            const int worldIndex = std::max(0, std::min(static_cast<int>(_worlds.size()) - 1,
                                                        (target - 1) / LevelScore::LEVELS_PER_WORLD));
            // Taking 1 from target turns the number into an index: 2 * LEVELS_PER_WORLD + 1, the
            // first level of the third world, gives 2. The bounds above keep the index at 0 when
            // there are no worlds.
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
    // This has to follow the getPlayedLevel call above, which compares with the old value. Stored
    // earlier, the two would be equal and no played level would be reported.
    lastShownLevel() = LevelScore::getInstance()->getCurrentLevel();

    if (!_playerMarker) {
        const bool hasId = config && SocialAdapter::getInstance()->checkHasFBID();
        _playerMarker = createAvatarBorder(hasId ? config->getFbId() : std::string(), PLAYER_AVATAR_TAG,
                                           PLAYER_AVATAR_PICTURE);
        if (_playerMarker) _contentNode->addChild(_playerMarker, Z_MARKER);
    }
    if (!_playerMarker) return;
    // The marker is a child of the content node, so it takes strip coordinates as they are and
    // scrolls along with the map. If the target was not found, markerPoint holds no useful place
    // and the marker stays hidden.
    _playerMarker->setPosition(markerPoint);
    _playerMarker->setVisible(false);

    Vec2 from;
    if (!walks || !getLevelPoint(m, from)) {
        _playerMarker->setVisible(placed);
        return;
    }
    // Storing m makes the walk happen once: on the next call c equals m and walks is false.
    config->setCurrMaxLevel(m);
    _playerMarker->setPosition(from);
    _playerMarker->setVisible(true);
    _playerMarker->runAction(Sequence::create(DelayTime::create(MARKER_WALK_DELAY_S),
                                              MoveTo::create(MARKER_WALK_SECONDS, markerPoint), nullptr));
}

// ---- messages ----

void LevelLayer::observe(const char* name, const std::function<void(Ref*)>& handler)
{
    // Registering under this layer lets removeObservers drop the whole set with one call.
    NotificationCenter::getInstance()->addObserver(this, name, handler);
}

void LevelLayer::removeObservers()
{
    NotificationCenter::getInstance()->removeAllObservers(this);
    _observing = false;
}

// The order matters. The world nodes get their new places and the strip its new width first, then
// the levels are rebuilt on them, and the scrolling comes last because it reads both.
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
    // init and onEnter both call this, and the second call returns here. removeObservers clears
    // the flag, so a layer that enters again after onExit registers anew.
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
    // The invite and help bonuses are observed only while they have not been given. Each handler
    // first removes its own observer, so a second message does not start the reward again while
    // the layer stays registered.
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
    // The null checks keep a listener from being added twice. onExit sets the pointers back to
    // null, which makes the next onEnter build new listeners.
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
    // With the key listener gone, the release of a held key does not arrive here. Without the
    // reset the old direction would still be set when the layer enters again.
    _keyScroll = 0;
    Layer::onExit();
}

void LevelLayer::update(float dt)
{
    (void)dt;
    if (!_cloudsMade) {
        // Once: a cloud whose art is missing is not asked for again each frame.
        _cloudsMade = true;
        for (int i = 0; i < CLOUD_COUNT; ++i) {
            CloudSprite* cloud = CloudSprite::create(randomInt(0, CLOUD_SPEED_KINDS - 1) + 1);
            if (!cloud) break;
            const float y = static_cast<float>(randomInt(0, std::max(0, static_cast<int>(_screenSize.height) - 1)));
            // Spreads the clouds evenly: cloud i starts at i / CLOUD_COUNT of the strip's width,
            // at a random height within the screen.
            cloud->setPosition(Vec2(_contentWidth / CLOUD_COUNT * i, y));
            _contentNode->addChild(cloud, Z_CLOUD);
            _clouds.pushBack(cloud);
        }
    }
    // Clouds move by whole points a frame, whatever the frame's length.
    for (CloudSprite* cloud : _clouds) {
        Vec2 position = cloud->getPosition();
        position.x -= static_cast<float>(cloud->getSpeed());
        // A cloud that has drifted out on the left returns beyond the right end with a new height
        // and speed, so the same sprites are used again. The + 1 keeps the speed from being 0,
        // which would leave a cloud standing still.
        if (position.x < CLOUD_EXIT_X_PT) {
            position = Vec2(_contentWidth + CLOUD_REENTRY_MARGIN_PT,
                            static_cast<float>(randomInt(0, std::max(0, static_cast<int>(_screenSize.height) - 1))));
            cloud->setSpeed(randomInt(0, CLOUD_SPEED_KINDS - 1) + 1);
        }
        cloud->setPosition(position);
    }
    // While _keyScroll is not zero the strip moves one step a frame, with the sign as the
    // direction; scrollBy holds it at the ends.
    if (_keyScroll != 0) scrollBy(static_cast<float>(_keyScroll) * KEY_SCROLL_SPEED_PT);
}
