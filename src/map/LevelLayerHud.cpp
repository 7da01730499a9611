/*
 * Builds the fixed controls that sit over the scrolling strip and turns presses on them into
 * popups or scene changes. createInfoMenu and createActionButton store node pointers in the layer,
 * and the later refresh and fade methods test those for null, so a picture or font that fails to
 * load costs only its own control. Counter values are pulled from PlayerInfo when updateInfoMenu
 * runs. Leaving the map follows one order: build the next scene, stop if there is none, and only
 * then give up the map's observers and replace the scene.
 */
#include "map/LevelLayer.h"

// The world map's counters and buttons: lives, coins, gems and ice creams,
// back, invite and store, the hidden pickers, and opening a tapped level.

#include "data/ConfigInfo.h"
#include "data/GamePreferences.h"
#include "data/PlayerInfo.h"
#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TransitionFade.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "game/GameScene.h"
#include "game/LevelScore.h"
#include "game/LoadingScene.h"
#include "map/LevelLayerShared.h"
#include "platform/JniBridge.h"
#include "friends/InviteFriendPopup.h"
#include "friends/NotifyPopup.h"
#include "friends/SendRequestPopup.h"
#include "social/SocialAdapter.h"
#include "social/SyncFacebookPopup.h"
#include "ui/TransitionsManager.h"
#include "ui/UiFactory.h"

using namespace stage;
using namespace levelmap;

namespace {

const char* const NOTICE_FRAME = "level/invite_friend_notice.png";
const char* const COIN_ICON = "level/icon_coin.png";
const char* const KEM_ICON = "level/icon_kem.png";
const char* const COUNTER_FONT = "fonts/number_score.fnt";

// The back button breathes to draw the eye.
constexpr float BACK_PULSE_SCALE = 1.08f;
constexpr float BACK_PULSE_SECONDS = 0.6f;

} // namespace

// ---- counters and buttons ----

void LevelLayer::createInfoMenu()
{
    // The counters hang from the top edge, and the last three also from the right. With a width of
    // 800 and an origin of zero, the coin icon sits at x 585 and its label at 600, the gem pair at
    // 660 and 675.
    const float w = _screenSize.width;
    const float h = _screenSize.height;
    struct Counter {
        const char* icon;
        Vec2 iconAt;
        Vec2 labelAt;
        Label** label;
    };
    // Each row carries the address of the member that will hold its label, so one loop can fill
    // all four pointers.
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
        // The anchor is the middle of the left edge, so a longer number grows to the right, away
        // from its icon.
        if (*counter.label) {
            (*counter.label)->setAnchorPoint(Vec2(0.f, 0.5f));
            (*counter.label)->setPosition(counter.labelAt + _visibleOrigin);
            addChild(*counter.label, Z_HUD);
        }
    }
}

// Nothing here follows the player's wallet by itself: the labels keep their old text until this is
// called again.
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
    // The list has four entries even when a label could not be made, so a caller can rely on the
    // index of each counter.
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
        // Copied out of the row because the table is gone by the time a button is pressed; the
        // lambda keeps the member pointer itself.
        auto action = button.action;
        MenuItemSprite* item = UiFactory::createButton(button.frame, [this, action](Ref* sender) { (this->*action)(sender); });
        if (!item) continue;
        Menu* menu = Menu::create(item, nullptr);
        menu->setPosition(button.at + _visibleOrigin);
        // The place on screen belongs to the menu, so the item stays at the menu's own origin. A
        // place on both would be added together.
        item->setPosition(Vec2::ZERO);
        addChild(menu, Z_HUD);
        // This compares addresses, not text. It works because the table was filled from these same
        // constants; a row with its own copy of the path would not match.
        if (button.frame == BACK_FRAME) {
            item->runAction(RepeatForever::create(
                Sequence::create(ScaleTo::create(BACK_PULSE_SECONDS, BACK_PULSE_SCALE),
                                 ScaleTo::create(BACK_PULSE_SECONDS, 1.f), nullptr)));
        }
        if (button.frame == INVITE_FRAME) {
            _inviteItem = item;
            // Once the bonus has been given no notice is made, _inviteNotice stays null and
            // fadeInviteNotice does nothing.
            if (!GamePreferences::getInviteFriendBonusGiven()) {
                _inviteNotice = UiFactory::createSprite(NOTICE_FRAME);
                if (_inviteNotice) {
                    const Size size = item->getContentSize();
                    // The centre lands half a button's width beyond the right edge: a 60 by 60
                    // button puts it at (90, 30). The negative z order draws it behind the button.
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
    // One step above the other popups, so the login and sync popup covers them when both are
    // showing.
    if (SyncFacebookPopup* sync = SyncFacebookPopup::create())
        addChild(sync, Z_POPUP + 1, SyncFacebookPopup::SYNC_POPUP_TAG);
    _messagesShown = false;
}

// Both gift counts are summed, so 2 lives received and 1 request give 3 and open the popup, while
// 0 and 0 leave the map alone.
void LevelLayer::showFriendMessages()
{
    // Lives sent by friends and their requests wait in the messages popup:
    // it opens by itself once a visit when there is something in it.
    if (_messagesShown || _helpGifts + _requestGifts <= 0 || getChildByTag(MESSAGES_POPUP_TAG)) return;
    NotifyPopup* messages = NotifyPopup::create();
    if (!messages) return;
    // Set only after the popup exists, so a failed creation leaves a later call free to try again.
    _messagesShown = true;
    addChild(messages, Z_POPUP, MESSAGES_POPUP_TAG);
    messages->showDialog(nullptr);
}

void LevelLayer::onStoreClick(Ref*)
{
    UiFactory::playClick();
    jni_analytics_send_event(MAP_CATEGORY, "Go Shop", "Go Shop", 1);
    // An unset hook and a hook that returns null end the same way, with a warning and the map
    // still in place.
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
    // The target scene already exists here, so pictures it holds count as used and survive the two
    // purges below.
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
    SocialAdapter::getInstance()->openInviteDialog();
}

void LevelLayer::onLevelIconClick(Ref* sender)
{
    UiFactory::playClick();
    fadeInviteNotice(false);
    auto* item = dynamic_cast<Node*>(sender);
    if (!item) return;
    // The icon's tag is its level number, which openLevel checks before acting on it.
    openLevel(item->getTag());
}

// The limit is one past the highest completed level: with a maximum of 6, levels 1 to 7 open and 8
// does not. The catalogue's end also caps it, so finishing the last level opens nothing further.
void LevelLayer::openLevel(int level)
{
    // A locked level opens nothing.
    if (level < 1 || level > maxLevel() + 1 || level > getLastLevel()) return;
    lastShownLevel() = level;
    // With an opener installed the popup takes over from here, and none of the score or scene
    // setup below runs.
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
    // Integer division on a zero-based level: level 1 and level LEVELS_PER_WORLD both give world
    // 1, and the level after that gives world 2.
    score->setCurrentWorld((level - 1) / LevelScore::LEVELS_PER_WORLD + 1);
    Scene* loading = LoadingScene::createScene(LoadingScene::LOADING_TYPE_LEVEL, level, true);
    if (!loading) {
        STAGE_LOG_ERROR("LevelLayer: level %d could not be opened", level);
        return;
    }
    // Done only once the loading scene exists, so a failed start leaves the map still listening.
    removeObservers();
    Director::getInstance()->replaceScene(loading);
}

void LevelLayer::fadeInviteNotice(bool in)
{
    // A request that comes during a running fade is dropped, not queued. Touch moves call this
    // many times in a row, and without the test the fades would pile up.
    if (!_inviteNotice || _inviteNotice->getNumberOfRunningActions() > 0) return;
    _inviteNotice->runAction(in ? static_cast<Action*>(FadeIn::create(NOTICE_FADE_SECONDS))
                                : static_cast<Action*>(FadeOut::create(NOTICE_FADE_SECONDS)));
}
