/*
 * Presents a level before play and opens it. create() and the factory from installNextLevelEntry()
 * only store the level; onEnter() then registers the observers and calls showDialogWithLevel() to
 * fill the board. A tap on a booster arms or disarms it if the wallet holds one, and otherwise
 * brings up a BuyPopup in this popup's place, whose closing notice shows this one again. Arming
 * changes only flags here: the wallet is charged in onPlayButton(), which passes the choices to
 * the shared LevelScore before the loading scene takes over.
 */
#include "map/ConfirmPlayPopup.h"

#include <cstdio>

#include "data/ConfigInfo.h"
#include "data/DatabaseManager.h"
#include "data/LevelInfo.h"
#include "data/PlayerInfo.h"
#include "data/Wallet.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/RefArray.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "game/GameScene.h"
#include "game/LevelScore.h"
#include "game/LoadingScene.h"
#include "map/BuyPopup.h"
#include "platform/NotificationNames.h"
#include "platform/SocialMessage.h"
#include "social/SocialAdapter.h"
#include "ui/UiFactory.h"

using namespace stage;

namespace {

const char* const MARK_NORMAL = "boosters_nomal.png";
const char* const MARK_ARMED = "boosters_check.png";
const char* const MARK_MISSING = "boosters_thieu.png";
const Color3B BEST_SCORE_COLOUR(255, 114, 0);
constexpr int LAST_FORMATTED_WORLD = 5;

// Gives null when the sprite cannot be made, so members filled from it are tested before use.
Sprite* addSprite(Node* parent, const char* frame, const Vec2& at, int z)
{
    Sprite* sprite = UiFactory::createSprite(frame);
    if (!sprite) return nullptr;
    sprite->setPosition(at);
    parent->addChild(sprite, z);
    return sprite;
}

} // namespace

ConfirmPlayPopup* ConfirmPlayPopup::create(int level)
{
    ConfirmPlayPopup* popup = createWithType(CONFIRM_PLAY_POPUP_TYPE_MAP);
    if (popup) {
        popup->_level = level;
        popup->_showOnEnter = true;
    }
    return popup;
}

ConfirmPlayPopup* ConfirmPlayPopup::createWithType(int type)
{
    for (const char* sheet : {"popup_score_booster.plist", "table_highscore.plist", "popup_reuse.plist"})
        UiFactory::loadSheet(sheet);
    auto* popup = new ConfirmPlayPopup();
    popup->_type = type;
    return initialised(popup);
}

// The factory captures nothing, so it depends on no popup being alive. The `back` function it
// receives becomes the close button's handler and runs in place of the normal close.
void ConfirmPlayPopup::installNextLevelEntry()
{
    GameScene::setNextLevelPopupFactory([](int level, std::function<void()> back) -> Node* {
        ConfirmPlayPopup* popup = createWithType(CONFIRM_PLAY_POPUP_TYPE_GAME);
        if (!popup) return nullptr;
        popup->_level = level;
        popup->_showOnEnter = true;
        popup->setButtonCloseClickHanler(std::move(back));
        return popup;
    });
}

// Releases the reference taken in onFriendScores().
ConfirmPlayPopup::~ConfirmPlayPopup()
{
    STAGE_SAFE_RELEASE_NULL(_friendScores);
}

void ConfirmPlayPopup::onEnter()
{
    BasePopup::onEnter();
    // Observers go when the popup leaves the scene; they come back with it.
    setListeners();
    if (_showOnEnter) {
        // Cleared at the first entry, so that entering a scene again does not by itself open the
        // popup.
        _showOnEnter = false;
        showDialogWithLevel(_level);
    }
}

// Level 7 becomes "07" in worlds 1 and 2, " 7" with a leading space in worlds 3 to 5, and "7" in
// other worlds.
std::string ConfirmPlayPopup::formatLevelNumber(int level, int worldId)
{
    char text[16];
    if (worldId == 1 || worldId == 2) std::snprintf(text, sizeof text, "%02d", level);
    else if (worldId >= 3 && worldId <= LAST_FORMATTED_WORLD) std::snprintf(text, sizeof text, "%2d", level);
    else std::snprintf(text, sizeof text, "%d", level);
    return text;
}

void ConfirmPlayPopup::createBackgroundPopup()
{
    createBoard("popup_background_07.png");
    const Size size = _background->getContentSize();

    _highScoreTable = Node::create();
    _highScoreTable->setName("HighScoreTable");
    _highScoreTable->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
    _background->addChild(_highScoreTable, 3);
    addSprite(_background, "popup_connector.png", Vec2(size.width * 0.5f, size.height * 0.42f), 3);

    Menu* menu = getBoardMenu();
    buildBooster(_magnet, "score_icon_namcham_small.png", MAGNET_TAG, Vec2(size.width * 0.37f, size.height * 0.27f));
    buildBooster(_double, "score_icon_double_small.png", DOUBLE_SCORE_TAG,
                 Vec2(size.width * 0.63f, size.height * 0.27f));

    _bestScoreLabel = Label::createWithTTF("0", BEST_SCORE_FONT, BEST_SCORE_FONT_SIZE);
    if (_bestScoreLabel) {
        _bestScoreLabel->setColor(BEST_SCORE_COLOUR);
        _bestScoreLabel->setPosition(Vec2(size.width * 0.3f, size.height * 0.53f));
        _background->addChild(_bestScoreLabel, 4);
    }
    // The stars stand at 0.60, 0.73 and 0.86 of the board's width. Each earned star lies over an
    // empty one and stays hidden until showDialogWithLevel() knows the result.
    for (int i = 0; i < 3; ++i) {
        const Vec2 at(size.width * (0.6f + 0.13f * static_cast<float>(i)), size.height * 0.56f);
        addSprite(_background, "star_bg.png", at, 4);
        _stars[i] = addSprite(_background, "star.png", at, 5);
        if (_stars[i]) _stars[i]->setVisible(false);
    }
    addSprite(_background, "mc_fun.png", Vec2(size.width * 0.02f, size.height * 0.12f), 4);
    _worldPicture = addSprite(_background, "world1.png", Vec2(size.width * 0.3f, size.height * 0.78f), 4);
    _levelLabel = Label::createWithBMFont(LEVEL_FONT, "");
    if (_levelLabel) {
        // Anchored at the middle of its left edge, so a longer number grows to the right, away
        // from the world picture.
        _levelLabel->setAnchorPoint(Vec2(0.f, 0.5f));
        _background->addChild(_levelLabel, 5);
    }

    // The play board hangs below the board's bottom edge.
    const Vec2 playAt(size.width * 0.5f, -size.height * 0.04f);
    addSprite(_background, "play_button_btn_ben.png", playAt, 3);
    if (MenuItemSprite* play = UiFactory::createButton("play_button_btn.png", [this](Ref* sender) { onPlayButton(sender); })) {
        play->setPosition(playAt);
        menu->addChild(play);
    }
}

// Makes the button, three marks and a counter for one booster. The marks share one spot, and
// refreshOne() decides which is visible. Both buttons use the same callback, which tells them
// apart by `tag`.
void ConfirmPlayPopup::buildBooster(Booster& booster, const char* frame, int tag, const Vec2& at)
{
    booster.button = UiFactory::createButton(frame, [this](Ref* sender) { onClickBooster(sender); });
    if (booster.button) {
        booster.button->setTag(tag);
        booster.button->setPosition(at);
        getBoardMenu()->addChild(booster.button);
    }
    const Vec2 markAt = at + Vec2(22.f, -18.f);
    booster.normal = addSprite(_background, MARK_NORMAL, markAt, 11);
    booster.armed = addSprite(_background, MARK_ARMED, markAt, 11);
    booster.missing = addSprite(_background, MARK_MISSING, markAt, 11);
    booster.count = Label::createWithBMFont(COUNT_FONT, "0");
    if (booster.count) {
        booster.count->setPosition(markAt);
        _background->addChild(booster.count, 12);
    }
}

// The button goes to closeDialog2() rather than straight to closeDialog(), so that an installed
// handler can take over.
void ConfirmPlayPopup::createCloseIcon()
{
    if (!_background) return;
    _closeItem = UiFactory::createButton(CLOSE_ICON, [this](Ref* sender) { closeDialog2(sender); });
    if (!_closeItem) return;
    _closeItem->setPosition(Vec2(_backgroundSize.width * 0.95f, _backgroundSize.height * 0.9f));
    getBoardMenu()->addChild(_closeItem);
}

void ConfirmPlayPopup::setListeners()
{
    NotificationCenter* center = NotificationCenter::getInstance();
    // Removing first keeps one observer per message when this runs again; a second one would
    // handle each message twice.
    center->removeObserver(this, FACEBOOK_GET_FRIEND_BY_LEVELID_MESSAGE);
    center->removeObserver(this, CONFIRM_BEFORE_PLAY_SHOW_MESSAGE);
    center->addObserver(this, FACEBOOK_GET_FRIEND_BY_LEVELID_MESSAGE, [this](Ref* message) { onFriendScores(message); });
    center->addObserver(this, CONFIRM_BEFORE_PLAY_SHOW_MESSAGE, [this](Ref*) {
        // Ignored while no level is set, and once the loading scene has been requested.
        if (_level <= 0 || _playing) return;
        if (!_showing) showDialogWithLevel(_level);
        refreshBooster();
    });
}

void ConfirmPlayPopup::onFriendScores(Ref* message)
{
    // A failed answer, or one whose content is not a RefArray, ends as null here, and the list
    // kept earlier stays in place.
    auto* answer = dynamic_cast<SocialMessage*>(message);
    auto* list = answer && answer->getMessageType() == SOCIAL_MESSAGE_SUCCESS
                     ? dynamic_cast<RefArray*>(answer->getMessageContent())
                     : nullptr;
    if (!list) return;
    // The friends' table comes with the friends' features; until then the
    // answer is kept for it.
    list->retain();
    // The new list is retained before the old one is released, because both may be the same object
    // and releasing it first could destroy it.
    STAGE_SAFE_RELEASE(_friendScores);
    _friendScores = list;
}

void ConfirmPlayPopup::showDialogWithLevel(int level)
{
    _level = level;
    LevelInfo* info = LevelInfo::create(level);
    // Without a usable record the world comes from the level number. With n levels per world,
    // levels 1 to n give world 1 and level n + 1 gives world 2.
    const int worldId =
        info && info->getWorldId() > 0 ? info->getWorldId() : (level - 1) / LevelScore::LEVELS_PER_WORLD + 1;
    if (!info) STAGE_LOG_WARN("ConfirmPlayPopup: level %d has no record; it shows as new", level);

    char frame[32];
    std::snprintf(frame, sizeof frame, "world%d.png", worldId);
    if (_worldPicture) {
        // If the world has no such frame, the picture shown before stays.
        if (SpriteFrame* picture = SpriteFrameCache::getInstance()->getSpriteFrameByName(frame))
            _worldPicture->setSpriteFrame(picture);
    }
    if (_bestScoreLabel) _bestScoreLabel->setString(std::to_string(info ? info->getMaxScore() : 0));
    if (_levelLabel) {
        _levelLabel->setString(formatLevelNumber(level, worldId));
        if (_worldPicture) {
            // Read after the new frame is set, since the number is placed beside the picture's
            // current edge and a world's picture may differ in size.
            const Rect box = _worldPicture->getBoundingBox();
            _levelLabel->setPosition(Vec2(box.getMaxX() + LEVEL_LABEL_GAP_PT, box.getMidY() - LEVEL_LABEL_DROP_PT));
        }
    }
    const int stars = info ? info->getStar() : 0;
    // A result of 2 shows the first two stars and hides the third. Hiding matters too, as the
    // popup can be filled again for another level.
    for (int i = 0; i < 3; ++i)
        if (_stars[i]) _stars[i]->setVisible(stars >= i + 1);

    SocialAdapter* social = SocialAdapter::getInstance();
    if (social->checkHasFBID()) social->getFriendByLevelId(level);
    if (_highScoreTable) _highScoreTable->setTag(level);

    if (!_showing) showDialog(this);
    refreshBooster();
}

// The counter shows what would remain after play: with 3 owned it reads 2 while armed and 3 while
// not. The wallet itself still holds 3. At a quantity of 0 only the missing mark is visible.
void ConfirmPlayPopup::refreshOne(Booster& booster, int quantity, bool armed)
{
    if (booster.count) booster.count->setString(std::to_string(armed && quantity > 0 ? quantity - 1 : quantity));
    const bool owned = quantity > 0;
    if (booster.missing) booster.missing->setVisible(!owned);
    if (booster.armed) booster.armed->setVisible(owned && armed);
    if (booster.normal) booster.normal->setVisible(owned && !armed);
}

void ConfirmPlayPopup::refreshBooster()
{
    // A booster spent or lost elsewhere cannot stay armed.
    if (Wallet::get(Wallet::Kind::Magnet) <= 0) _magnetArmed = false;
    if (Wallet::get(Wallet::Kind::X2Score) <= 0) _doubleArmed = false;
    // Quantities are read from the wallet at each refresh, so a booster just bought shows up
    // without being passed in.
    refreshOne(_magnet, Wallet::get(Wallet::Kind::Magnet), _magnetArmed);
    refreshOne(_double, Wallet::get(Wallet::Kind::X2Score), _doubleArmed);
}

void ConfirmPlayPopup::onClickBooster(Ref* button)
{
    UiFactory::playClick();
    auto* item = dynamic_cast<Node*>(button);
    if (!item) return;
    const bool magnet = item->getTag() == MAGNET_TAG;
    const Wallet::Kind kind = magnet ? Wallet::Kind::Magnet : Wallet::Kind::X2Score;
    if (Wallet::get(kind) > 0) {
        // A reference, so the toggle below changes the member itself.
        bool& armed = magnet ? _magnetArmed : _doubleArmed;
        armed = !armed;
        refreshBooster();
        return;
    }
    const int type = magnet ? BuyPopup::BUY_POPUP_TYPE_MAGNET : BuyPopup::BUY_POPUP_TYPE_DOUBLE_SCORE;
    // A buy popup of this type that is still in the scene is shown again instead of adding a
    // second one under the same tag.
    if (BuyPopup* existing = BuyPopup::getDialog(type)) existing->showDialog2(this, type);
    else BuyPopup::createAndShowDialog(type);
    closeDialog(this);
}

void ConfirmPlayPopup::onPlayButton(Ref*)
{
    if (_playing || _level <= 0) return;
    UiFactory::playClick();
    LevelScore* score = LevelScore::getInstance();
    // Taken before setCurrentWorld() overwrites it; the choice of clearFirst below compares it
    // with the new world.
    const int worldBefore = score->getCurrentWorld();
    LevelInfo* info = LevelInfo::create(_level);
    const int worldId =
        info && info->getWorldId() > 0 ? info->getWorldId() : (_level - 1) / LevelScore::LEVELS_PER_WORLD + 1;
    score->setCurrentWorld(worldId);
    score->setCurrentLevel(_level);
    // The booster settings follow this call, so the reset cannot undo them.
    score->reset();

    // Each armed booster is taken from both copies of the wallet and switched
    // on for the level; one that can no longer be paid stays off.
    if (_magnetArmed) {
        if (Wallet::spend(Wallet::Kind::Magnet, 1)) score->setIsMagnet(true);
        else STAGE_LOG_WARN("ConfirmPlayPopup: no magnet left to take into level %d", _level);
    }
    if (_doubleArmed) {
        if (Wallet::spend(Wallet::Kind::X2Score, 1)) score->setFactor(2);
        else STAGE_LOG_WARN("ConfirmPlayPopup: no double score left to take into level %d", _level);
    }
    // Disarmed once handled, so another pass through this method cannot spend the same choice
    // again.
    _magnetArmed = _doubleArmed = false;
    // Read after the spending, so the level starts with the counts that are really left.
    score->setNumberMagnet(Wallet::get(Wallet::Kind::Magnet));
    score->setNumberX2(Wallet::get(Wallet::Kind::X2Score));
    if (PlayerInfo* player = PlayerInfo::getInstance()) player->updatePlayerInfo();
    if (ConfigInfo* config = ConfigInfo::getInstance()) {
        // A current maximum of 0 is taken as not set yet. It is filled from the overall maximum
        // and saved; other values are left alone.
        if (config->getCurrMaxLevel() == 0) {
            config->setCurrMaxLevel(config->getMaxLevel());
            config->updateConfigInfo();
        }
    }

    // Coming from the map, the flag stays true. Coming from a finished game, it is true only if
    // the world changes: world 2 to world 2 gives false, world 2 to world 3 gives true. Other
    // types open nothing.
    bool clearFirst = true;
    if (_type == CONFIRM_PLAY_POPUP_TYPE_GAME) clearFirst = worldId != worldBefore;
    else if (_type != CONFIRM_PLAY_POPUP_TYPE_MAP) return;
    Scene* loading = LoadingScene::createScene(LoadingScene::LOADING_TYPE_LEVEL, _level, clearFirst);
    if (!loading) {
        STAGE_LOG_ERROR("ConfirmPlayPopup: level %d cannot be opened", _level);
        return;
    }
    // Set only when a loading scene exists. From here on, further taps on play and the notice that
    // would reopen the popup are ignored.
    _playing = true;
    if (_type == CONFIRM_PLAY_POPUP_TYPE_GAME) AudioEngine::getInstance()->stopBackgroundMusic(true);
    Director::getInstance()->replaceScene(loading);
}

// A null target or handler removes the installed one, and the button closes the popup again. The
// target is captured as a bare pointer and not retained, so it must stay alive as long as the
// handler can run.
void ConfirmPlayPopup::setButtonCloseClickHanler(Ref* target, SEL_MenuHandler handler)
{
    if (!target || !handler) {
        _closeHandler = nullptr;
        return;
    }
    _closeHandler = [this, target, handler] { (target->*handler)(this); };
}

void ConfirmPlayPopup::closeDialog2(Ref*)
{
    UiFactory::playClick();
    // The handler replaces the close: if the popup should also disappear, the handler has to see
    // to it.
    if (_closeHandler) _closeHandler();
    else closeDialog(this);
}

// Reads the text on screen, not the wallet, so an armed booster is already deducted. The text is
// empty if the label could not be made.
std::string ConfirmPlayPopup::getMagnetCountText() const
{
    return _magnet.count ? _magnet.count->getString() : "";
}

std::string ConfirmPlayPopup::getDoubleScoreCountText() const
{
    return _double.count ? _double.count->getString() : "";
}

std::string ConfirmPlayPopup::getLevelText() const
{
    return _levelLabel ? _levelLabel->getString() : "";
}

std::string ConfirmPlayPopup::getBestScoreText() const
{
    return _bestScoreLabel ? _bestScoreLabel->getString() : "";
}

// Counts what is visible rather than asking the level record, so it gives 0 until the popup has
// been filled.
int ConfirmPlayPopup::getShownStars() const
{
    int shown = 0;
    for (Sprite* star : _stars)
        if (star && star->isVisible()) ++shown;
    return shown;
}

// A tag other than MAGNET_TAG is read as the double score. When only the missing mark is visible,
// the answer is "none".
std::string ConfirmPlayPopup::getBoosterMark(int tag) const
{
    const Booster& booster = tag == MAGNET_TAG ? _magnet : _double;
    if (booster.armed && booster.armed->isVisible()) return "armed";
    if (booster.normal && booster.normal->isVisible()) return "normal";
    return "none";
}
