/*
 * Runs the collect step of a reward popup. A tap on the button sends two icons from the board
 * towards the top of the screen and starts a timer on the popup itself, as long as the flight.
 * When it ends, giveReward() stores the reward, tells the observers, removes the icons and closes
 * the popup. The _collecting flag spans the whole run, from tap to close.
 */
#include "map/AlivePopup.h"

#include "data/ConfigInfo.h"
#include "data/PlayerInfo.h"
#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "map/Lives.h"
#include "platform/NotificationNames.h"
#include "ui/UiFactory.h"

using namespace stage;

namespace {

// The flying icons are drawn above everything.
constexpr float FLYING_GLOBAL_Z = 10.f;
constexpr int FLYING_LOCAL_Z = 1000;

} // namespace

AlivePopup* AlivePopup::create()
{
    UiFactory::loadSheet("popup_reuse.plist");
    return initialised(new AlivePopup());
}

void AlivePopup::createBackgroundPopup()
{
    createBoard("alive_board.png");
    const Size size = _background->getContentSize();
    if (MenuItemSprite* collect = UiFactory::createButton("alive_btn_collect.png", [this](Ref*) { onCollect(); },
                                                          "alive_btn_collect_nen.png")) {
        collect->setPosition(Vec2(size.width * 0.5f, size.height * 0.15f));
        getBoardMenu()->addChild(collect);
    }
}

void AlivePopup::onCollect()
{
    // A second tap during the flight would start another timer and pay the reward twice.
    if (_collecting) return;
    _collecting = true;
    UiFactory::playClick();
    Scene* scene = getScene();
    const Size visible = Director::getInstance()->getVisibleSize();
    struct Flight {
        const char* frame;
        Vec2 from;  // board points
        Vec2 to;    // screen points
        // Points at the member that remembers the icon, so that giveReward() can find and remove
        // it later.
        Node** slot;
    };
    // On a visible area of 480 by 320 points the targets are (40, 300) and (415, 300).
    const Flight flights[] = {
        {"alive_icon_life.png", Vec2(212.f, 108.f), Vec2(40.f, visible.height - 20.f), &_flyingLife},
        {"alive_icon_kem.png", Vec2(119.f, 108.f), Vec2(visible.width - 65.f, visible.height - 20.f), &_flyingKem},
    };
    for (const Flight& flight : flights) {
        Sprite* icon = UiFactory::createSprite(flight.frame);
        if (!icon || !scene || !_background) continue;
        // The icon is added to the scene, not to the board, so its start is converted from board
        // points to world points.
        icon->setPosition(_background->convertToWorldSpace(flight.from));
        icon->setGlobalZOrder(FLYING_GLOBAL_Z);
        scene->addChild(icon, FLYING_LOCAL_Z);
        *flight.slot = icon;
        icon->runAction(MoveTo::create(FLY_SECONDS, flight.to));
    }
    // The reward comes when the life icon arrives, even if it could not be shown.
    runAction(Sequence::create(DelayTime::create(FLY_SECONDS), CallFunc::create([this] { giveReward(); }), nullptr));
}

void AlivePopup::giveReward()
{
    UiFactory::playEffect(COLLECT_SOUND);
    PlayerInfo* player = PlayerInfo::getInstance();
    if (player) {
        // Raised before setLives(), because that call does the saving and would otherwise write
        // the old amount.
        player->setIceCream(player->getIceCream() + Lives::ALIVE_REWARD_ICE_CREAM);
        // Saves the player record (with the ice creams) and the "mox_life" mirror.
        Lives::setLives(Lives::FULL_LIFE_COUNT);
    } else {
        STAGE_LOG_ERROR("AlivePopup: no player record; the reward is not stored");
    }
    NotificationCenter::getInstance()->postNotification(UPDATE_INFO_WHEN_FILL_LIFE);
    if (ConfigInfo* config = ConfigInfo::getInstance()) config->setIsScheduleNotify(false);
    // The icons belong to the scene, so closing the popup would not take them away. A slot stays
    // null when its icon could not be made.
    for (Node** icon : {&_flyingLife, &_flyingKem}) {
        if (*icon) (*icon)->removeFromParent();
        *icon = nullptr;
    }
    _collecting = false;
    closeDialog(this);
}
