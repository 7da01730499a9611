/*
 * Drives a level from a death or a finish through its dialogs to revival, failure or completion.
 * The map and the hero report through callbacks, lostLife picks between the lost-a-life dialog and
 * the save-me offer, and the buttons lead on to revivalPlayer, levelFailed or levelCompleted.
 * LevelScore holds the running counts, which savePlayerData and storeLevelGems copy to the
 * player's record. _storedGems remembers the gem count last seen there, so that changes from
 * outside can be merged in. Callbacks are set by attach and dropped in onExit, and the level's
 * dialogs are held in slots.
 */
#include "game/LevelFlow.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>

#include "data/ConfigInfo.h"
#include "data/DatabaseManager.h"
#include "data/GamePreferences.h"
#include "data/LevelInfo.h"
#include "data/PlayerInfo.h"
#include "data/ShopConfigInfo.h"
#include "data/ShopItem.h"
#include "data/ShopItemPrice.h"
#include "data/Wallet.h"
#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/scene/Director.h"
#include "game/GameCompleteDialogv2.h"
#include "game/GameOverDialog.h"
#include "game/InfoDialog.h"
#include "game/LevelScore.h"
#include "game/LostALifeDialog.h"
#include "game/SaveMeDialog.h"
#include "game/SaveMeGemConfig.h"
#include "game/ScoreDialog.h"
#include "game/SimpleMap.h"
#include "game/SkipLevelDialog.h"
#include "map/AlivePopup.h"
#include "map/NoLifePopup.h"
#include "objects/player/Player.h"
#include "platform/JniBridge.h"
#include "platform/NotificationNames.h"
#include "platform/SocialMessage.h"
#include "ui/MobileUtils.h"

using namespace stage;

namespace {

const char* const LOST_A_LIFE_SOUND = "sync_assets/sound/LostALife.ogg";
const char* const GAME_OVER_SOUND = "sync_assets/sound/GameOver.ogg";
const char* const GAME_COMPLETE_SOUND = "sync_assets/sound/GameComplete.ogg";
const char* const GAME_SCENE_CATEGORY = "GameSceneCategory";
const char* const SAVE_ME_CATEGORY = "SaveMePopupCategory";

// Shared by every LevelFlow and set through the static setters; either may be empty and is tested
// before it is called.
std::function<void()> s_highScoreSyncer;
std::function<void()> s_shareHandler;

bool soundOn()
{
    ConfigInfo* config = ConfigInfo::getInstance();
    return config && config->getTurnOnSound();
}

void playSound(const char* file)
{
    if (soundOn()) AudioEngine::getInstance()->playEffect(file);
}

std::string format(const char* pattern, int value)
{
    // snprintf cuts the text at 95 characters plus the ending zero, so a longer one loses its tail
    // instead of running past the buffer. The pattern must hold a single int conversion such as
    // %d.
    char text[96];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// The level's figures that both end-of-level dialogs show.
void showLevelFigures(ScoreDialog* dialog)
{
    LevelScore* score = LevelScore::getInstance();
    // The cast drops the fraction: a total of 120 and a completion time of 45.6 leave 74.4, shown
    // as 74.
    dialog->setTimeRemain(static_cast<int>(score->getTotalTime() - score->getCompleteTime()));
    dialog->setDieTimes(score->getCountTimedie());
    dialog->setReward(score->pointAllObject());
    dialog->setTotalScore(score->getTotalScore());
    dialog->setHighScoreLevel(score->getCurrentLevel());
}

} // namespace

void LevelFlow::setHighScoreSyncer(std::function<void()> syncer)
{
    s_highScoreSyncer = std::move(syncer);
}

void LevelFlow::setShareHandler(std::function<void()> handler)
{
    s_shareHandler = std::move(handler);
}

// The flow is handed out autoreleased, so the caller must add it to a parent or retain it to keep
// it. When initWithMap refuses, the half-made object is deleted here and the answer is null.
LevelFlow* LevelFlow::create(SimpleMap* map, Node* dialogParent)
{
    auto* flow = new LevelFlow();
    if (!flow->initWithMap(map, dialogParent)) {
        delete flow;
        return nullptr;
    }
    flow->autorelease();
    return flow;
}

LevelFlow::~LevelFlow()
{
    // The observers capture this flow and must be gone before its memory is. Each filled slot then
    // gives back the reference that setSlot took.
    NotificationCenter::getInstance()->removeAllObservers(this);
    for (BaseDialog** slot : {&_mainDialog, &_skipLevelDialog}) STAGE_SAFE_RELEASE_NULL(*slot);
    for (InfoDialog** slot : {&_infoDialog, &_quitDialog, &_skipInfoDialog}) STAGE_SAFE_RELEASE_NULL(*slot);
    if (_map) _map->release();
}

bool LevelFlow::initWithMap(SimpleMap* map, Node* dialogParent)
{
    // The arguments are checked before the map is retained, so a refused flow has no map to give
    // back. _dialogParent is stored without a retain and must outlive the flow's use of it.
    if (!Node::init() || !map || !dialogParent) return false;
    _map = map;
    _map->retain();
    _dialogParent = dialogParent;
    attach();
    rememberStoredGems();
    return true;
}

// Sets up what onExit takes down: the callbacks of the map and the hero, the life message and,
// while the level still waits for lives, the countdown observer.
void LevelFlow::attach()
{
    _map->setPlayerDieCallback([this] { playerDie(); });
    NotificationCenter::getInstance()->addObserver(this, UPDATE_INFO_WHEN_FILL_LIFE,
                                                   [this](Ref* message) { onFillLifeUpdate(message); });
    if (_waitingForLives) observeCountdown();
    installHeroCallbacks();
}

void LevelFlow::onEnter()
{
    Node::onEnter();
    // Back under a scene that was pushed over the level (the shop): the
    // level hears its messages and its hero again.
    if (_detached) {
        // The first entry finds the callbacks already attached by initWithMap, so only an entry
        // after onExit attaches them again.
        _detached = false;
        attach();
    }
}

// The callbacks hold a bare pointer to this flow, so the map and the hero must not keep them once
// the flow has left the scene. onEnter puts them back if it returns.
void LevelFlow::onExit()
{
    _detached = true;
    NotificationCenter::getInstance()->removeAllObservers(this);
    // A pack still on its way is credited to the wallet alone from now on.
    _purchaseWaiter.reset();
    if (_map) {
        _map->setPlayerDieCallback(nullptr);
        if (Player* hero = _map->getPlayer()) {
            hero->setPlayerDieCompleteCallBack(nullptr);
            hero->setPlayerAtFinishCallBack(nullptr);
        }
    }
    Node::onExit();
}

// Works on the hero the map holds at the moment. With no hero nothing is installed, and playerDie
// then counts the life directly.
void LevelFlow::installHeroCallbacks()
{
    Player* hero = _map->getPlayer();
    if (!hero) return;
    hero->setPlayerDieCompleteCallBack([this] { runAnimDieCompleted(); });
    hero->setPlayerAtFinishCallBack([this] { runAnimAtFinishCompleted(); });
}

// ---------------------------------------------------------------- slots

void LevelFlow::setSlot(BaseDialog*& slot, BaseDialog* dialog)
{
    // The old dialog leaves the screen before the new one takes the slot. The retain keeps the new
    // one valid even if something else removes it from its parent; a null dialog just empties the
    // slot.
    removeSlot(slot);
    slot = dialog;
    if (slot) slot->retain();
}

void LevelFlow::setSlot(InfoDialog*& slot, InfoDialog* dialog)
{
    removeSlot(slot);
    slot = dialog;
    if (slot) slot->retain();
}

void LevelFlow::removeSlot(BaseDialog*& slot)
{
    if (!slot) return;
    BaseDialog* dialog = slot;
    // The slot is emptied first, so that code run by the removal finds it free and cannot release
    // the same dialog twice.
    slot = nullptr;
    dialog->removeFromParentAndCleanup(true);
    dialog->release();
}

void LevelFlow::removeSlot(InfoDialog*& slot)
{
    // A reference to an InfoDialog pointer cannot bind to a BaseDialog pointer reference, so a
    // local copy is passed on after the slot is cleared.
    BaseDialog* dialog = slot;
    slot = nullptr;
    removeSlot(dialog);
}

// Unlike removeSlot, lets the dialog play its closing animation. The slot is free at once, so the
// next dialog can take it while the old one is still closing.
void LevelFlow::closeSlot(BaseDialog*& slot)
{
    if (!slot) return;
    BaseDialog* dialog = slot;
    slot = nullptr;
    if (dialog->getIsClosing()) {
        // Closing on its own already (its close button): it goes now.
        dialog->removeFromParentAndCleanup(true);
        dialog->release();
        return;
    }
    // The slot's hold passes to the closing animation's end.
    dialog->closeDialog([dialog] {
        // Only the dialog is captured, so the end of the animation does not need this flow to be
        // alive.
        dialog->removeFromParentAndCleanup(true);
        dialog->release();
    });
}

void LevelFlow::addDialog(BaseDialog* dialog)
{
    dialog->setGlobalZOrder(BaseDialog::DIALOG_GLOBAL_Z);
    _dialogParent->addChild(dialog);
}

void LevelFlow::nextFrame(std::function<void()> work)
{
    // The growing number gives each piece of work its own key, so two queued in the same frame do
    // not share one schedule entry.
    scheduleOnce([work](float) { work(); }, 0.f, "next-frame-" + std::to_string(_nextWork++));
}

void LevelFlow::sendEvent(const char* category, const char* action, const std::string& label)
{
    jni_analytics_send_event(category, action, label.c_str(), 1);
}

// ---------------------------------------------------------------- deaths and lives

void LevelFlow::playerDie()
{
    playSound(LOST_A_LIFE_SOUND);
    Player* hero = _map->getPlayer();
    if (!hero) {
        lostLife();
        return;
    }
    // A jumping hero or a pit death drops by one visible screen height, and the life is counted
    // when the move ends. Otherwise the hero plays its own death, and the count follows from the
    // die-complete callback through runAnimDieCompleted.
    if (hero->getPlayerStatus() == PLAYER_STATUS_JUMP || _map->getPitDeath()) {
        // Falling: the hero drops out of sight, then the life is counted.
        _map->clearPitFlags();
        // Must come before runAction, or it would also stop the fall and with it the call to
        // lostLife.
        hero->stopAllActions();
        const float drop = Director::getInstance()->getVisibleSize().height;
        hero->runAction(Sequence::create(MoveBy::create(DEATH_FALL_SECONDS, Vec2(0.f, -drop)),
                                         CallFunc::create([this] { lostLife(); })));
        hero->playerDie2();
    } else {
        hero->playerDie();
    }
}

void LevelFlow::runAnimDieCompleted()
{
    _map->setLevelStopped(true);
    lostLife();
}

// Counts the death once the fall or the animation is over, or at once without a hero. With 3 lives
// one is taken, the hearts are refilled and the lost-a-life dialog opens; with 1 life the hearts
// and the life are taken and gameOver follows.
void LevelFlow::lostLife()
{
    AudioEngine::getInstance()->stopAllEffects();
    LevelScore* score = LevelScore::getInstance();
    score->setCountTimedie(score->getCountTimedie() + 1);
    _map->clearPitFlags();
    if (score->getLife() < 2) {
        score->changeNumberBlood(-LevelScore::MAX_HEATH_POINT);
        score->changeNumberLife(-1);
        gameOver();
    } else {
        jni_callShowAdmobBanner();
        score->changeNumberLife(-1);
        score->changeNumberBlood(LevelScore::MAX_HEATH_POINT);
        if (_webReleased) _webReleased();
        _map->setWebTaps(0);
        showLostALifeDialog();
        GamePreferences::countLostLifeForAdvertisement();
    }
    sendEvent(GAME_SCENE_CATEGORY, "Died", format("Died At Level %d", score->getCurrentLevel()));
}

void LevelFlow::showLostALifeDialog()
{
    LostALifeDialog* dialog = LostALifeDialog::create();
    // Without a dialog there is no resume button to press and the level would stand still, so the
    // hero is revived directly.
    if (!dialog) {
        STAGE_LOG_ERROR("LevelFlow: no lost-a-life dialog; the hero revives at once");
        revivalPlayer();
        return;
    }
    dialog->setResumeCallBack([this] { onLostALifeDialogResumeClick(); });
    dialog->setSkipLevelCallBack([this] { onLostALifeDialogSkipLevelClick(); });
    dialog->setGoToMainMenuCallBack([this] { onLostALifeDialogMenuClick(); });
    setSlot(_mainDialog, dialog);
    addDialog(dialog);
    dialog->showDialog(nullptr);
}

void LevelFlow::onLostALifeDialogResumeClick()
{
    closeSlot(_mainDialog);
    revivalPlayer();
    jni_callHideAdmobBanner();
}

void LevelFlow::onLostALifeDialogSkipLevelClick()
{
    removeSlot(_mainDialog);
    SkipLevelDialog* dialog = SkipLevelDialog::create();
    if (!dialog) {
        STAGE_LOG_ERROR("LevelFlow: no skip-level dialog");
        showLostALifeDialog();
        return;
    }
    dialog->setYesCallBack([this] { onSkipLevelDialogYesClick(); });
    dialog->setNoCallBack([this] { onSkipLevelDialogNoClick(); });
    setSlot(_skipLevelDialog, dialog);
    addDialog(dialog);
    dialog->showDialogWithAdBanner(nullptr);
}

void LevelFlow::onLostALifeDialogMenuClick()
{
    removeSlot(_mainDialog);
    InfoDialog* dialog = InfoDialog::create(InfoDialog::INFO_DIALOG_TYPE_QUIT_LEVEL, QUIT_LEVEL_TEXT);
    if (!dialog) {
        STAGE_LOG_ERROR("LevelFlow: no quit question; the level is left");
        onMapButtonClick();
        return;
    }
    dialog->setYesCallBack([this] { onQuitLevelYesButtonClick(); });
    dialog->setNoCallBack([this] { onQuitLevelNoButtonClick(); });
    setSlot(_quitDialog, dialog);
    addDialog(dialog);
    dialog->showDialog(nullptr);
}

void LevelFlow::onQuitLevelNoButtonClick()
{
    removeSlot(_quitDialog);
    // The lost-a-life dialog was removed when the quit question opened, so a new one is built.
    showLostALifeDialog();
}

void LevelFlow::onQuitLevelYesButtonClick()
{
    removeSlot(_quitDialog);
    onMapButtonClick();
}

// ---------------------------------------------------------------- game over and save me

void LevelFlow::gameOver()
{
    closeSlot(_mainDialog);
    // Saved before the offer is shown, so that leaving the game at the dialog does not undo the
    // lost life.
    savePlayerData();
    LevelScore* score = LevelScore::getInstance();
    // The count goes up before the price is looked up, so the first game over asks for the price
    // of offer 1, the second for that of offer 2.
    score->setSaveMeTimes(score->getSaveMeTimes() + 1);
    _saveMePrice = SaveMeGemConfig::getInstance()->getGemForTimes(score->getSaveMeTimes());
    // A price below 1 means that there is no offer at this point, and the level fails without a
    // question.
    if (_saveMePrice < 1) {
        onCloseSaveMeDialog();
        return;
    }
    SaveMeDialog* dialog = SaveMeDialog::create(_saveMePrice);
    if (!dialog) {
        STAGE_LOG_ERROR("LevelFlow: no save-me dialog; the level is failed");
        onCloseSaveMeDialog();
        return;
    }
    dialog->setCloseCallBack([this] { onCloseSaveMeDialog(); });
    dialog->setPay2GemCallBack([this] { onPay2GemContinue(); });
    dialog->setWatchVideoCallBack([this] { onWatchVideoEarnGem(); });
    setSlot(_mainDialog, dialog);
    addDialog(dialog);
    dialog->showDialogWithAdBanner(nullptr);
}

void LevelFlow::onPay2GemContinue()
{
    // The offer is answered: the dialog goes without calling its close.
    removeSlot(_mainDialog);
    LevelScore* score = LevelScore::getInstance();
    // Nothing is charged when the gems fall short; _saveMePrice keeps the price for
    // purchasedForSaveMeSucessfully to take once a pack is bought.
    if (score->getNumberGem() < _saveMePrice) {
        openNotEnoughGems(false);
        return;
    }
    sendEvent(SAVE_ME_CATEGORY, "Save Me", format("Use Gem - %d", score->getSaveMeTimes()));
    score->changeNumberGem(-_saveMePrice);
    restoreHeartsAndLife();
    // Stores only gems and hearts; the life just given back is stored by the savePlayerData call
    // inside revivalPlayer.
    saveGemAndHp();
    revivalPlayer();
}

void LevelFlow::onWatchVideoEarnGem()
{
    // Observed before the video is requested, so that an answer sent at once is not missed.
    NotificationCenter::getInstance()->addObserver(this, VIDEO_WATCHED_MESSAGE,
                                                   [this](Ref* message) { onWatchedVideoEarnGem(message); });
    jni_callPlayVideoAds();
}

void LevelFlow::onWatchedVideoEarnGem(Ref* message)
{
    NotificationCenter::getInstance()->removeObserver(this, VIDEO_WATCHED_MESSAGE);
    auto* answer = dynamic_cast<SocialMessage*>(message);
    // A message of another type counts like a failure: no reward, and the level is failed.
    if (!answer || answer->getMessageType() != SOCIAL_MESSAGE_SUCCESS) {
        onCloseSaveMeDialog();
        return;
    }
    removeSlot(_mainDialog);
    restoreHeartsAndLife();
    saveGemAndHp();
    sendEvent(SAVE_ME_CATEGORY, "Save Me", format("Watch Video - %d", LevelScore::getInstance()->getSaveMeTimes()));
    nextFrame([this] { revivalPlayer(); });
}

// Also the common way out for a missing offer, an unrewarded video and a purchase refused or too
// small. closeSlot does nothing when the slot is already empty.
void LevelFlow::onCloseSaveMeDialog()
{
    closeSlot(_mainDialog);
    levelFailed();
}

void LevelFlow::levelFailed()
{
    if (soundOn()) {
        AudioEngine::getInstance()->stopBackgroundMusic();
        AudioEngine::getInstance()->playEffect(GAME_OVER_SOUND);
    }
    if (PlayerInfo* player = PlayerInfo::getInstance()) {
        player->setTimeGameOver(static_cast<int64_t>(MobileUtils::getCurrentTime()));
        player->updatePlayerInfo();
    }
    MobileUtils::scheduleNotifyFullLife();
    jni_callShowAdmobBanner();
    showGameOverDialog();
}

void LevelFlow::showGameOverDialog()
{
    GameOverDialog* dialog = GameOverDialog::create();
    if (!dialog) {
        STAGE_LOG_ERROR("LevelFlow: no game-over dialog; the level is left");
        onMapButtonClick();
        return;
    }
    showLevelFigures(dialog);
    dialog->setGoToMainMenuCallBack([this] { onMapButtonClick(); });
    dialog->setShareCallBack([this] { onShareButtonClick(); });
    dialog->setGoToShopCallBack([this] { onGoToShopClick(); });
    setSlot(_mainDialog, dialog);
    addDialog(dialog);
    createFacebookSyncPopup();
    dialog->showDialog(nullptr);
}

void LevelFlow::restoreHeartsAndLife()
{
    LevelScore* score = LevelScore::getInstance();
    // Starting from 0 makes the refill independent of the hearts left over. After a game over the
    // life goes from 0 to 1.
    score->setHeathPoint(0);
    score->changeNumberBlood(LevelScore::MAX_HEATH_POINT);
    score->changeNumberLife(1);
}

void LevelFlow::saveGemAndHp()
{
    storeLevelGems(true);
}

void LevelFlow::storeLevelGems(bool withHearts)
{
    LevelScore* score = LevelScore::getInstance();
    PlayerInfo* player = PlayerInfo::getInstance();
    if (!player) return;
    DatabaseTransaction transaction;
    if (withHearts) player->setHp(score->getHeathPoint());
    // commit runs only if Wallet::set succeeded, because || stops at the first true operand;
    // either failure is logged.
    if (!Wallet::set(Wallet::Kind::Gem, score->getNumberGem()) || !transaction.commit())
        STAGE_LOG_ERROR("LevelFlow: the level's %d gems could not be stored", score->getNumberGem());
    rememberStoredGems();
}

void LevelFlow::rememberStoredGems()
{
    PlayerInfo* player = PlayerInfo::getInstance();
    // The baseline for onFillLifeUpdate. It must be taken again after the level writes or reads
    // the stored gems, or the level's own change would pass for one from outside and be applied to
    // the count again.
    _storedGems = player ? player->getGem() : LevelScore::getInstance()->getNumberGem();
}

// ---------------------------------------------------------------- buying gems

void LevelFlow::openNotEnoughGems(bool forSkip)
{
    ShopItemPrice* pack = ShopConfigInfo::getInstance()->getFirstIAPShopItemPrice();
    // The amount in the question comes from the first pack on sale, or is a fixed figure when the
    // shop has none.
    const int shown = pack ? pack->getQuantity() : FALLBACK_GEM_PACK_SHOWN;
    InfoDialog* dialog = InfoDialog::create(InfoDialog::INFO_DIALOG_TYPE_NOT_ENOUGH_GEM,
                                            format(NOT_ENOUGH_GEMS_TEXT, shown));
    if (!dialog) {
        STAGE_LOG_ERROR("LevelFlow: no not-enough-gems question");
        // Goes on as if no had been pressed: back to the skip question, or to the failed level.
        if (forSkip) onSkipLevelNotEnoughGemDialogNoButtonClick();
        else onCloseSaveMeDialog();
        return;
    }
    // The cases keep separate slots and callbacks, because the answer to a purchase must know
    // whether a continue or a skip is being paid for.
    if (forSkip) {
        dialog->setYesCallBack([this] { onSkipLevelNotEnoughGemDialogYesButtonClick(); });
        dialog->setNoCallBack([this] { onSkipLevelNotEnoughGemDialogNoButtonClick(); });
        setSlot(_skipInfoDialog, dialog);
    } else {
        dialog->setYesCallBack([this] { onInfoDialogYesButtonClick(); });
        dialog->setNoCallBack([this] { onInfoDialogNoButtonClick(); });
        setSlot(_infoDialog, dialog);
    }
    addDialog(dialog);
    dialog->showDialog(nullptr);
}

void LevelFlow::startGemPurchase(int state)
{
    InfoDialog* dialog = state == DIALOG_STATE_SAVE_ME_PURCHASE ? _infoDialog : _skipInfoDialog;
    if (dialog) dialog->showLoading();
    ShopItemPrice* pack = ShopConfigInfo::getInstance()->getFirstIAPShopItemPrice();
    _requestedProduct = pack && !pack->getIapAndroid().empty() ? pack->getIapAndroid() : FALLBACK_GEM_PRODUCT;
    // Set before the purchase starts, so that even an answer given during the call finds out which
    // question asked.
    _dialogState = state;
    // The purchase keeper remembers what was asked and credits the answer to
    // the stored wallet exactly once, whether or not this level is still
    // there to use it.
    if (!_purchaseWaiter) _purchaseWaiter = std::make_shared<int>(0);
    // The lambda holds only a weak reference. onExit or the flow's destruction drops the shared
    // one, so an expired waiter means that `this` must not be used. A purchase made after a return
    // gets a new waiter, and older answers stay expired.
    std::weak_ptr<int> waiter = _purchaseWaiter;
    const std::string product = _requestedProduct;
    ShopIapPurchase::getInstance()->start(product, [this, waiter, product](bool delivered) {
        if (waiter.expired()) {
            STAGE_LOG_INFO("LevelFlow: \"%s\" was answered after its level was left; %s", product.c_str(),
                           delivered ? "its gems are in the wallet" : "nothing was bought");
            // Counters on screen (the world map, another level) take the new wallet.
            if (delivered) NotificationCenter::getInstance()->postNotification(UPDATE_INFO_WHEN_FILL_LIFE);
            return;
        }
        onGameItemPurchased(delivered, product);
    });
}

void LevelFlow::onInfoDialogYesButtonClick()
{
    // A purchase is already under way; a second tap must not start another.
    if (_dialogState == DIALOG_STATE_SAVE_ME_PURCHASE) return;
    startGemPurchase(DIALOG_STATE_SAVE_ME_PURCHASE);
}

void LevelFlow::onSkipLevelNotEnoughGemDialogYesButtonClick()
{
    if (_dialogState == DIALOG_STATE_SKIP_LEVEL_PURCHASE) return;
    startGemPurchase(DIALOG_STATE_SKIP_LEVEL_PURCHASE);
}

void LevelFlow::onInfoDialogNoButtonClick()
{
    // While the purchase is pending the question stays open, since onGameItemPurchased still has
    // to settle it.
    if (_dialogState == DIALOG_STATE_SAVE_ME_PURCHASE) return;
    removeSlot(_infoDialog);
    onCloseSaveMeDialog();
}

void LevelFlow::onSkipLevelNotEnoughGemDialogNoButtonClick()
{
    if (_dialogState == DIALOG_STATE_SKIP_LEVEL_PURCHASE) return;
    removeSlot(_skipInfoDialog);
    onLostALifeDialogSkipLevelClick();
}

void LevelFlow::onGameItemPurchased(bool delivered, const std::string& product)
{
    const int state = _dialogState;
    if (state == DIALOG_STATE_SAVE_ME_PURCHASE) {
        _dialogState = DIALOG_STATE_IDLE;
        if (delivered) {
            nextFrame([this, product] { purchasedForSaveMeSucessfully(product); });
        } else {
            removeSlot(_infoDialog);
            nextFrame([this] { onCloseSaveMeDialog(); });
        }
    } else if (state == DIALOG_STATE_SKIP_LEVEL_PURCHASE) {
        // A failed skip purchase leaves its question open for another try, while a failed save-me
        // purchase fails the level.
        if (delivered) purchasedForSkipLevelSucessfully(product);
        else purchasedForSkipLevelFailed();
    } else if (delivered) {
        // No question waits for it any more; the gems still belong to the
        // level's count, which is what the level stores when it ends.
        int gems = 0;
        creditPurchase(product, 0, false, gems);
    }
}

int LevelFlow::packQuantity(const std::string& productId) const
{
    // The shop configuration decides the size of a pack. The fallback product has a fixed quantity
    // when the configuration lacks it, and an unknown product counts as 0, which creditPurchase
    // logs.
    if (ShopItemPrice* pack = ShopConfigInfo::getInstance()->getIAPShopItemPriceById(productId))
        return pack->getQuantity();
    return productId == FALLBACK_GEM_PRODUCT ? FALLBACK_GEM_PACK_QUANTITY : 0;
}

// Adds the pack to the level's count and takes the price if the sum covers it. Holding 3, a pack
// of 10 and a price of 5 give `gems` 13, a count of 8 and true. With a pack of 1 the sum of 4
// stays with the player and the answer is false. `gems` is the sum before the price is taken.
bool LevelFlow::creditPurchase(const std::string& productId, int price, bool restoreLife, int& gems)
{
    LevelScore* score = LevelScore::getInstance();
    const int bought = packQuantity(productId);
    if (bought <= 0) STAGE_LOG_WARN("LevelFlow: no gem pack is sold as \"%s\"; no gems reach the level", productId.c_str());
    const int held = score->getNumberGem();
    // The test subtracts instead of adding, so it cannot overflow itself; a sum that does not fit
    // stops at INT_MAX.
    gems = held > INT_MAX - std::max(bought, 0) ? INT_MAX : held + std::max(bought, 0);
    const bool covered = gems >= price;
    score->setNumberGem(covered ? gems - price : gems);
    if (covered && restoreLife) restoreHeartsAndLife();
    // The level's count (gems collected here, the pack, the price paid)
    // replaces the stored one in both copies of the wallet, with the hearts.
    storeLevelGems(true);
    return covered;
}

void LevelFlow::purchasedForSaveMeSucessfully(const std::string& productId)
{
    removeSlot(_infoDialog);
    int gems = 0;
    if (!creditPurchase(productId, _saveMePrice, true, gems)) {
        STAGE_LOG_INFO("LevelFlow: the gems bought do not cover the continue (%d of %d); the level is failed", gems,
                       _saveMePrice);
        onCloseSaveMeDialog();
        return;
    }
    revivalPlayer();
}

void LevelFlow::purchasedForSkipLevelSucessfully(const std::string& productId)
{
    _dialogState = DIALOG_STATE_IDLE;
    if (_skipInfoDialog) _skipInfoDialog->hideLoading();
    removeSlot(_skipInfoDialog);
    int gems = 0;
    if (!creditPurchase(productId, SKIP_LEVEL_PRICE, false, gems)) {
        STAGE_LOG_INFO("LevelFlow: the gems bought do not cover the skip (%d of %d)", gems, SKIP_LEVEL_PRICE);
        // The bought gems are kept and the skip question returns, where the player can try again
        // or decline.
        onLostALifeDialogSkipLevelClick();
        return;
    }
    removeSlot(_skipLevelDialog);
    skipLevel();
}

void LevelFlow::purchasedForSkipLevelFailed()
{
    _dialogState = DIALOG_STATE_IDLE;
    if (_skipInfoDialog) _skipInfoDialog->hideLoading();
}

// ---------------------------------------------------------------- revival

void LevelFlow::revivalPlayer()
{
    savePlayerData();
    LevelScore* score = LevelScore::getInstance();
    // The hero comes back without running boosts: the factor is 1 and the magnet is off, and the
    // indicator is updated after both are reset.
    score->setFactor(1);
    score->setIsMagnet(false);
    score->updateBoosterIndicator();
    _map->revivalPlayer([this] { visiblePlayer(); });
    // Done after the map's revival, so that the callbacks sit on whichever hero the map holds now.
    installHeroCallbacks();
}

void LevelFlow::visiblePlayer()
{
    // Reached through the callback given to the map's revivalPlayer, so play resumes when the map
    // calls it and not at the button press.
    if (_resumePlay) _resumePlay();
}

// ---------------------------------------------------------------- completion

void LevelFlow::runAnimAtFinishCompleted()
{
    _map->setLevelStopped(true);
    levelCompleted();
}

void LevelFlow::levelCompleted()
{
    // A finish and a skip both come here; a repeated report must not store the result or open the
    // dialog twice.
    if (_completed) return;
    _completed = true;
    afterCompleteLevelGame();
    AudioEngine::getInstance()->stopBackgroundMusic();
    playSound(GAME_COMPLETE_SOUND);
    jni_callShowAdmobBanner();
    showGameCompleteDialog();
    createFacebookSyncPopup();
}

// Answers true only when everything was committed together; the piecewise retry gives false even
// if its records went in. The figures are read once, so both attempts store the same level, stars
// and score.
bool LevelFlow::afterCompleteLevelGame()
{
    LevelScore* score = LevelScore::getInstance();
    const int levelId = score->getCurrentLevel();
    const int stars = score->getStar();
    const int total = score->getTotalScore();
    bool unlockedNext = false;
    auto write = [&] {
        savePlayerData();
        if (LevelInfo* level = LevelInfo::create(levelId)) {
            // Stars and best score only go up: 2 stars after a stored 3 leave 3. The last score is
            // overwritten each time.
            if (stars > level->getStar()) level->setStar(stars);
            level->setLastestScore(total);
            if (total > level->getMaxScore()) level->setMaxScore(total);
            level->createOrUpdateLevelInfo();
        }
        // Finishing level 7 unlocks level 8. The unlock is noted only when level 8 was still
        // locked, so a replay sends no second event.
        if (LevelInfo* next = LevelInfo::create(levelId + 1)) {
            if (!next->getUnlocked()) {
                next->setUnlocked(true);
                next->createOrUpdateLevelInfo();
                unlockedNext = true;
            }
        }
        if (ConfigInfo* config = ConfigInfo::getInstance()) {
            // The highest finished level does not move back: replaying level 3 with 7 stored
            // changes nothing.
            if (config->getMaxLevel() < levelId) {
                config->setMaxLevel(levelId);
                config->updateConfigInfo();
            }
        }
    };
    bool stored = false;
    {
        // The inner block ends this transaction before the retry, which must not run inside it.
        DatabaseTransaction transaction;
        write();
        stored = transaction.commit();
    }
    if (!stored) {
        // What could be stored is stored one record at a time.
        STAGE_LOG_ERROR("LevelFlow: the completion of level %d was not stored as one; writing it piece by piece",
                        levelId);
        // The first attempt may have set this for an unlock that was not kept; the retry reads the
        // level again and decides anew.
        unlockedNext = false;
        write();
    }
    if (unlockedNext) sendEvent(GAME_SCENE_CATEGORY, "Unlock", format("Unlock Level %d", levelId + 1));
    if (s_highScoreSyncer) s_highScoreSyncer();
    return stored;
}

void LevelFlow::showGameCompleteDialog()
{
    GameCompleteDialogv2* dialog = GameCompleteDialogv2::create();
    if (!dialog) {
        STAGE_LOG_ERROR("LevelFlow: no level-complete dialog; the level is left");
        onMapButtonClick();
        return;
    }
    showLevelFigures(dialog);
    dialog->setNumberStar(LevelScore::getInstance()->getStar());
    dialog->setShareCallBack([this] { onShareButtonClick(); });
    dialog->setNextCallBack([this] { onNextButtonClick(); });
    dialog->setAgainCallBack([this] { onTryAgainButtonClick(); });
    dialog->setGoToShopCallBack([this] { onGoToShopClick(); });
    setSlot(_mainDialog, dialog);
    addDialog(dialog);
    dialog->showDialog(nullptr);
}

void LevelFlow::skipLevel()
{
    levelCompleted();
}

void LevelFlow::onSkipLevelDialogYesClick()
{
    LevelScore* score = LevelScore::getInstance();
    // A count equal to the price is enough. Only the gems are stored here, as the savePlayerData
    // call during completion writes the rest.
    if (score->getNumberGem() >= SKIP_LEVEL_PRICE) {
        removeSlot(_skipLevelDialog);
        score->changeNumberGem(-SKIP_LEVEL_PRICE);
        storeLevelGems(false);
        skipLevel();
        return;
    }
    removeSlot(_skipLevelDialog);
    openNotEnoughGems(true);
}

void LevelFlow::onSkipLevelDialogNoClick()
{
    removeSlot(_skipLevelDialog);
    showLostALifeDialog();
}

// ---------------------------------------------------------------- end dialogs' buttons

void LevelFlow::onNextButtonClick()
{
    NotificationCenter::getInstance()->postNotification(SHOW_CONFIRM_DIALOG_GAME_SCENE_MESSAGE);
}

void LevelFlow::onTryAgainButtonClick()
{
    closeSlot(_mainDialog);
    LevelScore* score = LevelScore::getInstance();
    // The figures of the last try are cleared before _again runs; with the save-me count at 0 the
    // next game over gets the first price again.
    score->setCompleteTime(0.f);
    score->setCountTimedie(0);
    score->setSaveMeTimes(0);
    if (_again) _again();
}

void LevelFlow::onShareButtonClick()
{
    if (s_shareHandler) s_shareHandler();
    else jni_callShareGameLink();
}

void LevelFlow::onGoToShopClick()
{
    // With a life left the shop is pushed over the level and the dialog stays for the return. With
    // none the dialog closes and _goToShop takes over.
    if (LevelScore::getInstance()->getLife() > 0) {
        if (auto* complete = dynamic_cast<GameCompleteDialogv2*>(_mainDialog)) complete->disableTouch();
        if (_pushShop) {
            _pushShop();
        } else {
            STAGE_LOG_INFO("LevelFlow: no shop to show over the level yet");
            // Undoes the disableTouch above, since no return from a shop will do it.
            updateFromShop();
        }
        return;
    }
    closeSlot(_mainDialog);
    if (_goToShop) _goToShop();
    else STAGE_LOG_INFO("LevelFlow: no shop to go to yet");
}

void LevelFlow::onMapButtonClick()
{
    closeSlot(_mainDialog);
    // Saved before _returnToMenu, so that what follows the level can read the current wallet.
    savePlayerData();
    if (_returnToMenu) _returnToMenu();
}

void LevelFlow::updateFromShop()
{
    // The level's wallet was stored before the shop and read back after it.
    rememberStoredGems();
    if (auto* complete = dynamic_cast<GameCompleteDialogv2*>(_mainDialog)) complete->enableTouch();
}

// ---------------------------------------------------------------- wallet

void LevelFlow::savePlayerData()
{
    LevelScore* score = LevelScore::getInstance();
    PlayerInfo* player = PlayerInfo::getInstance();
    if (!player) {
        STAGE_LOG_ERROR("LevelFlow: no player record; the wallet is not saved");
        return;
    }
    DatabaseTransaction transaction;
    player->setLife(score->getLife());
    player->setHp(score->getHeathPoint());
    player->setGem(score->getNumberGem());
    player->setCoin(score->getNumberCoin());
    player->setIceCream(score->getNumberKem());
    player->updatePlayerInfo();
    // Runs after updatePlayerInfo and before commit, so that the wallet's copies belong to the
    // same transaction as the player record.
    for (Wallet::Kind kind : {Wallet::Kind::IceCream, Wallet::Kind::Life, Wallet::Kind::Coin, Wallet::Kind::Gem})
        Wallet::mirror(kind, false);
    transaction.commit();
    rememberStoredGems();
}

void LevelFlow::createFacebookSyncPopup()
{
    // The sync popup comes with the Facebook features; once per level.
    _syncPopupMade = true;
}

void LevelFlow::onFillLifeUpdate(Ref*)
{
    PlayerInfo* player = PlayerInfo::getInstance();
    if (!player) return;
    LevelScore* score = LevelScore::getInstance();
    if (_waitingForLives) {
        // The message may come without a life having been added; the wait then goes on.
        if (player->getLife() <= 0) return;
        // Lives are back: the level starts with what is stored.
        _waitingForLives = false;
        NotificationCenter::getInstance()->removeObserver(this, COUNTDOWN_FINISHED_MESSAGE);
        score->syncPlayerInfo();
        rememberStoredGems();
        // Lives may return while the stored hearts are still 0; the level then starts with full
        // hearts.
        if (score->getHeathPoint() <= 0) score->setHeathPoint(LevelScore::MAX_HEATH_POINT);
        STAGE_LOG_INFO("LevelFlow: lives are back (%d); the level starts", score->getLife());
        if (_resumePlay) _resumePlay();
        return;
    }
    // What changed in the store since the level last wrote or read it; the
    // gems collected here and not stored yet stay.
    const int stored = player->getGem();
    // Only the difference is applied. With 20 remembered, 23 in the level and 30 now stored, the
    // level gains 10 and has 33, keeping the 3 not stored yet. Gems spent outside give a negative
    // difference.
    score->changeNumberGem(stored - _storedGems);
    _storedGems = stored;
}

void LevelFlow::pauseMap()
{
    _map->pause();
    // The dialogs are children of _dialogParent, so they are paused on their own and not through
    // the map.
    if (_mainDialog) _mainDialog->pause();
    if (_infoDialog) _infoDialog->pause();
}

void LevelFlow::resumeMap()
{
    _map->resume();
    if (_mainDialog) _mainDialog->resume();
    if (_infoDialog) _infoDialog->resume();
}

void LevelFlow::observeCountdown()
{
    NotificationCenter::getInstance()->addObserver(this, COUNTDOWN_FINISHED_MESSAGE, [this](Ref*) {
        if (!_waitingForLives) return;
        // The popup alone does not start the level; that happens in onFillLifeUpdate once the
        // stored lives are above 0.
        AlivePopup* alive = AlivePopup::create();
        if (!alive) {
            STAGE_LOG_ERROR("LevelFlow: the wait for lives is over, but no reward popup can be shown");
            return;
        }
        _dialogParent->addChild(alive);
        alive->showDialog(nullptr);
    });
}

// True means that the level must not start yet; onFillLifeUpdate calls _resumePlay when lives are
// back. One life or any hearts left are enough to play. The answer is true even when no popup can
// be made, since the wait is already set up.
bool LevelFlow::checkNoLives()
{
    LevelScore* score = LevelScore::getInstance();
    if (score->getLife() > 0 || score->getHeathPoint() > 0) return false;
    _waitingForLives = true;
    observeCountdown();
    STAGE_LOG_INFO("LevelFlow: no lives and no hearts; the level waits for lives");
    NoLifePopup* popup = NoLifePopup::create();
    if (!popup) {
        STAGE_LOG_ERROR("LevelFlow: no lives and no hearts, and no popup to say so");
        return true;
    }
    _dialogParent->addChild(popup);
    popup->showDialog(nullptr);
    return true;
}
