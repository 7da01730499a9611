#pragma once
// What happens between the hero's death or arrival at the finish and the
// next level or the menu: deaths cost hearts and lives, the lost-a-life,
// save-me, skip-level, game-over and level-complete dialogs open and answer,
// the hero revives at the last checkpoint, a completed level writes its
// records (in one transaction) and the wallet is saved into the player
// record and its four wallet items. Gems can be bought through the host's
// store when a continue or a skip costs more than the player holds; the
// store's answer is credited to the wallet by the shop's purchase keeper,
// so a pack that arrives after the level was left is not lost.
//
// The flow drives one level map and adds its dialogs to the scene layer it
// is given; the scene gives it the hooks it calls back (stop and restart the
// per-frame step, leave the level, the shop, replay, the next level).
#include <functional>
#include <memory>
#include <string>

#include "engine/scene/Node.h"
#include "shop/ShopIapPurchase.h"

class BaseDialog;
class InfoDialog;
class SimpleMap;

namespace stage {
class Ref;
}

class LevelFlow : public stage::Node {
public:
    // The map dialog state: idle, or a gem purchase running for a save-me or
    // for a skip.
    enum DIALOG_STATE {
        DIALOG_STATE_IDLE = 1,
        DIALOG_STATE_SAVE_ME_PURCHASE = 2,
        DIALOG_STATE_SKIP_LEVEL_PURCHASE = 3,
    };
    static constexpr int SKIP_LEVEL_PRICE = 15;
    // The gem pack bought when the shop catalogue offers none, and what it
    // holds.
    static constexpr const char* FALLBACK_GEM_PRODUCT = ShopIapPurchase::FALLBACK_GEM_PRODUCT;
    static constexpr int FALLBACK_GEM_PACK_QUANTITY = ShopIapPurchase::FALLBACK_GEM_PACK_QUANTITY;
    // The pack size named in the not-enough-gems question without a catalogue.
    static constexpr int FALLBACK_GEM_PACK_SHOWN = 15;
    static constexpr float INTERSTITIAL_DELAY_S = 0.2f;
    static constexpr float DEATH_FALL_SECONDS = 2.f;
    static constexpr const char* QUIT_LEVEL_TEXT = "You will lose progress made in this level!";
    static constexpr const char* NOT_ENOUGH_GEMS_TEXT = "You need more gems. Buy pack %d gems?";

    // `dialogParent` receives the dialogs (the scene's layer).
    static LevelFlow* create(SimpleMap* map, stage::Node* dialogParent);
    ~LevelFlow() override;
    bool initWithMap(SimpleMap* map, stage::Node* dialogParent);
    void onEnter() override;
    void onExit() override;

    // The scene's hooks. Every one may be empty.
    void setResumePlayCallback(std::function<void()> callback) { _resumePlay = std::move(callback); }
    void setWebReleasedCallback(std::function<void()> callback) { _webReleased = std::move(callback); }
    void setReturnToMenuCallback(std::function<void()> callback) { _returnToMenu = std::move(callback); }
    void setGoToShopCallback(std::function<void()> callback) { _goToShop = std::move(callback); }
    void setPushShopCallback(std::function<void()> callback) { _pushShop = std::move(callback); }
    void setAgainCallback(std::function<void()> callback) { _again = std::move(callback); }
    // Reports the scores to the game-services server after a completion
    // (installed by the game-services client when a Facebook id is known).
    static void setHighScoreSyncer(std::function<void()> syncer);
    // Shares the game's link (installed by the game-services client; by
    // default the host's share call).
    static void setShareHandler(std::function<void()> handler);

    // Wires the hero's end sequences to the flow (again after a revival).
    void installHeroCallbacks();

    // ---- deaths and lives
    void playerDie();
    void runAnimDieCompleted();
    void lostLife();
    void showLostALifeDialog();
    void onLostALifeDialogResumeClick();
    void onLostALifeDialogSkipLevelClick();
    void onLostALifeDialogMenuClick();
    // ---- game over and save me
    void gameOver();
    void onPay2GemContinue();
    void onWatchVideoEarnGem();
    void onWatchedVideoEarnGem(stage::Ref* message);
    void onCloseSaveMeDialog();
    void levelFailed();
    void showGameOverDialog();
    // ---- buying gems when short
    void onInfoDialogYesButtonClick();
    void onInfoDialogNoButtonClick();
    void onSkipLevelNotEnoughGemDialogYesButtonClick();
    void onSkipLevelNotEnoughGemDialogNoButtonClick();
    // The store's answer for the pack this level asked for: delivered (its
    // gems are in the wallet already) or not. Answers for other products and
    // repeated answers never reach here.
    void onGameItemPurchased(bool delivered, const std::string& productId);
    // The pack bought is the one sold under `productId`.
    void purchasedForSaveMeSucessfully(const std::string& productId);
    void purchasedForSkipLevelSucessfully(const std::string& productId);
    void purchasedForSkipLevelFailed();
    // Adds the gems of the pack sold under `productId` (already credited to
    // the stored wallet) to the level's count and, where they cover `price`,
    // pays it (a continue, `restoreLife`, also gets its hearts and life
    // back); the level's gems and hearts are stored as one. `gems` is the
    // balance before paying; answers whether it covered the price.
    bool creditPurchase(const std::string& productId, int price, bool restoreLife, int& gems);
    // ---- revival
    void revivalPlayer();
    void visiblePlayer();
    // ---- completion and skipping
    void runAnimAtFinishCompleted();
    void levelCompleted();
    // The level's records, the next level, the settings, the player record
    // and the wallet items, stored as one; false when that failed and they
    // were written one by one instead.
    bool afterCompleteLevelGame();
    void showGameCompleteDialog();
    void skipLevel();
    void onSkipLevelDialogYesClick();
    void onSkipLevelDialogNoClick();
    // ---- end dialogs' buttons
    void onNextButtonClick();
    void onTryAgainButtonClick();
    void onShareButtonClick();
    void onGoToShopClick();
    void onMapButtonClick();
    void onQuitLevelYesButtonClick();
    void onQuitLevelNoButtonClick();
    // ---- wallet
    void savePlayerData();
    void updateFromShop();
    void createFacebookSyncPopup();
    void onFillLifeUpdate(stage::Ref* message);
    void pauseMap();
    void resumeMap();

    // Entered with neither lives nor hearts: the no-lives popup is shown
    // and the level waits. When the countdown is over the full-life reward
    // (the alive popup) is offered; once lives are stored again the level
    // starts (with full hearts when it had none). True when it waits.
    bool checkNoLives();
    bool getIsWaitingForLives() const { return _waitingForLives; }

    int getDialogState() const { return _dialogState; }
    BaseDialog* getMainDialog() const { return _mainDialog; }
    BaseDialog* getSkipLevelDialog() const { return _skipLevelDialog; }
    InfoDialog* getInfoDialog() const { return _infoDialog; }
    InfoDialog* getQuitDialog() const { return _quitDialog; }
    const std::string& getRequestedProduct() const { return _requestedProduct; }
    // The save-me price of the offer now made (0 when none).
    int getSaveMePrice() const { return _saveMePrice; }
    SimpleMap* getMap() const { return _map; }

protected:
    LevelFlow() = default;

private:
    // Slots hold their dialog retained; putting another one in removes the
    // old from the scene.
    void setSlot(BaseDialog*& slot, BaseDialog* dialog);
    void setSlot(InfoDialog*& slot, InfoDialog* dialog);
    // Removes the slot's dialog at once.
    void removeSlot(BaseDialog*& slot);
    void removeSlot(InfoDialog*& slot);
    // Closes it with its animation, then removes it.
    void closeSlot(BaseDialog*& slot);
    void addDialog(BaseDialog* dialog);
    // The not-enough-gems question, for a save-me or a skip.
    void openNotEnoughGems(bool forSkip);
    void startGemPurchase(int state);
    // A continue: full hearts and one life back.
    void restoreHeartsAndLife();
    void saveGemAndHp();
    // Stores the level's gem count in both copies of the wallet (and the
    // hearts when asked) in one transaction.
    void storeLevelGems(bool withHearts);
    void rememberStoredGems();
    // The map's and the hero's callbacks and the messages the level hears.
    void attach();
    void observeCountdown();
    // The pack sold under the product id; 0 when unknown.
    int packQuantity(const std::string& productId) const;
    void nextFrame(std::function<void()> work);
    void sendEvent(const char* category, const char* action, const std::string& label);

    SimpleMap* _map = nullptr;
    stage::Node* _dialogParent = nullptr;
    BaseDialog* _mainDialog = nullptr;
    InfoDialog* _infoDialog = nullptr;
    InfoDialog* _quitDialog = nullptr;
    BaseDialog* _skipLevelDialog = nullptr;
    InfoDialog* _skipInfoDialog = nullptr;
    int _dialogState = DIALOG_STATE_IDLE;
    int _saveMePrice = 0;
    std::string _requestedProduct;
    bool _syncPopupMade = false;
    bool _completed = false;
    bool _waitingForLives = false;
    // The stored gem count as this level last wrote or read it: a change of
    // the stored wallet from elsewhere (a late gem pack, gifts) is added to
    // the level's count by the difference, so the gems collected in the
    // level and not yet stored are kept.
    int _storedGems = 0;
    // Left the stage (a scene pushed over the level): attach again on return.
    bool _detached = false;
    int _nextWork = 0;
    // Lives as long as this level still wants the store's answer; the
    // answer's callback holds it weakly, so an answer that comes after the
    // level was left only reaches the wallet.
    std::shared_ptr<int> _purchaseWaiter;
    std::function<void()> _resumePlay;
    std::function<void()> _webReleased;
    std::function<void()> _returnToMenu;
    std::function<void()> _goToShop;
    std::function<void()> _pushShop;
    std::function<void()> _again;
};
