/*
 * Builds the board with its labels and buttons and runs a repeating countdown on it. setListeners
 * and showDialog both ask startCounting for the timer, which allows one at a time and only while
 * lives and hp are both 0. Each tick goes through updateCountdown, which either rewrites the label
 * or ends the wait and tells the observers. The targets of the two buttons are static hooks shared
 * by every popup.
 */
#include "map/NoLifePopup.h"

#include <cstdio>

#include "data/GamePreferences.h"
#include "data/PlayerInfo.h"
#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "platform/JniBridge.h"
#include "platform/NotificationNames.h"
#include "social/SocialAdapter.h"
#include "ui/MobileUtils.h"
#include "ui/TransitionsManager.h"
#include "ui/UiFactory.h"

using namespace stage;

namespace {

// Names the scheduled update; startCounting and stopCounting must use the same key, or the timer
// could not be cancelled.
const char* const COUNTDOWN_KEY = "NoLifePopup.countdown";

// A function-local static is built on first use, so a factory can be installed during another
// file's static initialisation.
std::function<Scene*()>& shopSceneFactory()
{
    static std::function<Scene*()> factory;
    return factory;
}

std::function<void()>& askFriendsHandler()
{
    static std::function<void()> handler;
    return handler;
}

} // namespace

NoLifePopup* NoLifePopup::create()
{
    UiFactory::loadSheet("popup_reuse.plist");
    return initialised(new NoLifePopup());
}

void NoLifePopup::setShopSceneFactory(std::function<Scene*()> factory)
{
    shopSceneFactory() = std::move(factory);
}

void NoLifePopup::setAskFriendsHandler(std::function<void()> handler)
{
    askFriendsHandler() = std::move(handler);
}

void NoLifePopup::createBackgroundPopup()
{
    createBoard("nomorelife_board.png");
    const Size size = _background->getContentSize();

    // Each pair is a text and its share of the board's width: on a 300 point board, x is 90 and
    // 210. The numbers are fixed texts and must change together with Lives::FULL_LIFE_COUNT and
    // Lives::ALIVE_REWARD_ICE_CREAM.
    for (auto [text, x] : {std::pair{"4", 0.3f}, std::pair{"15", 0.7f}}) {
        if (Label* reward = Label::createWithTTF(text, FONT, REWARD_FONT_SIZE)) {
            reward->setColor(Color3B::WHITE);
            reward->setPosition(Vec2(size.width * x, size.height * 0.55f));
            _background->addChild(reward, 3);
        }
    }
    _countdownLabel = Label::createWithTTF("", FONT, COUNTDOWN_FONT_SIZE, Size::ZERO, TextHAlignment::CENTER);
    if (_countdownLabel) {
        _countdownLabel->setColor(Color3B::WHITE);
        _countdownLabel->setPosition(Vec2(size.width * 0.5f, size.height * 0.35f));
        _background->addChild(_countdownLabel, 3);
    }

    Menu* menu = getBoardMenu();
    if (MenuItemSprite* shop = UiFactory::createButton("nomorelife_btn_shop.png", [](Ref*) {
            UiFactory::playClick();
            // The factory is looked up at the click, so one installed after the popup was built
            // still counts. Without a scene the popup stays open.
            Scene* scene = shopSceneFactory() ? shopSceneFactory()() : nullptr;
            if (!scene) {
                STAGE_LOG_WARN("NoLifePopup: no shop screen to go to");
                return;
            }
            TransitionsManager::sharedManager()->transitionScene(TransitionsManager::DEFAULT_TRANSITION,
                                                                 TransitionsManager::DEFAULT_SECONDS, scene);
        })) {
        shop->setPosition(Vec2(size.width * 0.3f, size.height * 0.12f));
        menu->addChild(shop);
    }
    if (MenuItemSprite* ask = UiFactory::createButton("nomorelife_btn_ask_friends.png", [this](Ref*) {
            UiFactory::playClick();
            closeDialog(this);
            // Logs in first when needed, then opens the ask-for-lives picker.
            if (askFriendsHandler()) askFriendsHandler()();
            else SocialAdapter::getInstance()->openAskFriendDialog();
        })) {
        ask->setPosition(Vec2(size.width * 0.7f, size.height * 0.12f));
        menu->addChild(ask);
    }
}

void NoLifePopup::setListeners()
{
    // Counting may begin before the popup is shown, which is why updateCountdown closes it only
    // when _showing is set.
    startCounting();
}

void NoLifePopup::showDialog(Ref* sender)
{
    BasePopup::showDialog(sender);
    if (_showing) {
        // Fills the label at once instead of leaving it stale until the first timed tick.
        updateCountdown(0.f);
        startCounting();
    }
}

void NoLifePopup::startCounting()
{
    PlayerInfo* player = PlayerInfo::getInstance();
    // The _counting flag keeps a second call from scheduling the same key again.
    if (_counting || !player || player->getLife() != 0 || player->getHp() != 0) return;
    _counting = true;
    schedule([this](float dt) { updateCountdown(dt); }, UPDATE_SECONDS, COUNTDOWN_KEY);
}

void NoLifePopup::stopCounting()
{
    _counting = false;
    unschedule(COUNTDOWN_KEY);
}

const std::string& NoLifePopup::getCountdownText() const
{
    // Gives the returned reference something lasting to point at when the label could not be
    // built.
    static const std::string none;
    return _countdownLabel ? _countdownLabel->getString() : none;
}

// Shows the two largest units and drops the rest: 3725 gives "01h\n02m", 3599 gives "59m\n59s", 75
// gives "01m\n15s" and 9 gives "09s".
std::string NoLifePopup::formatRemain(int64_t seconds)
{
    char text[32];
    if (seconds > 3599) {
        std::snprintf(text, sizeof text, "%02dh\n%02dm", static_cast<int>(seconds / 3600),
                      static_cast<int>(seconds % 3600 / 60));
    } else if (seconds >= 60) {
        std::snprintf(text, sizeof text, "%02dm\n%02ds", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
    } else {
        std::snprintf(text, sizeof text, "%02ds", static_cast<int>(seconds));
    }
    return text;
}

void NoLifePopup::updateCountdown(float)
{
    PlayerInfo* player = PlayerInfo::getInstance();
    if (!player) return;
    const int64_t remain = MobileUtils::getRemainSeconds();
    // Withdrawn with one second left, and again at the end, since a tick need not land exactly on
    // 1.
    if (remain == 1) jni_callCancelNotifyFullLife();
    const bool newDay = MobileUtils::isAnotherDay(static_cast<double>(player->getTimeGameOver()));
    // A change of day ends the wait however much time is left; only that case also clears the
    // stored countdown.
    if (remain == 0 || newDay) {
        jni_callCancelNotifyFullLife();
        stopCounting();
        if (_showing) closeDialog(this);
        if (newDay) GamePreferences::setCountDownTimeInDay(0);
        // Posted last, so observers find the timer already stopped and the popup told to close.
        NotificationCenter::getInstance()->postNotification(COUNTDOWN_FINISHED_MESSAGE);
        return;
    }
    if (_countdownLabel) _countdownLabel->setString(formatRemain(remain));
}
