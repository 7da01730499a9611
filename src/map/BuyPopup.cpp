/*
 * Sells one booster for gems and offers a store purchase when the wallet holds too few.
 * onBuyClick() either pays at once and closes, or closes silently and puts an InfoDialog in the
 * scene. Its yes answer starts the store purchase, after which the payment is tried again; its no
 * answer ends the exchange. The endings post CONFIRM_BEFORE_PLAY_SHOW_MESSAGE, so that the
 * pre-level popup can return. While the store has not answered, _purchasing blocks further clicks
 * and the popup holds a reference to itself.
 */
#include "map/BuyPopup.h"

#include <cstdio>

#include "data/DatabaseManager.h"
#include "data/ShopConfigInfo.h"
#include "data/Wallet.h"
#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "game/BaseDialog.h"
#include "game/InfoDialog.h"
#include "platform/JniBridge.h"
#include "platform/NotificationNames.h"
#include "shop/ShopIapPurchase.h"
#include "ui/UiFactory.h"

using namespace stage;

namespace {

const Color3B DESCRIPTION_COLOUR(255, 255, 225);

// The tag is how getDialog() finds a popup in the scene again, so it must be the one
// createAndShowDialog() adds it under.
int tagOf(int type)
{
    return type == BuyPopup::BUY_POPUP_TYPE_DOUBLE_SCORE ? BuyPopup::DOUBLE_SCORE_TAG : BuyPopup::MAGNET_TAG;
}

Wallet::Kind boosterOf(int type)
{
    return type == BuyPopup::BUY_POPUP_TYPE_DOUBLE_SCORE ? Wallet::Kind::X2Score : Wallet::Kind::Magnet;
}

} // namespace

BuyPopup* BuyPopup::create(int type)
{
    for (const char* sheet : {"popup_buy.plist", "popup_reuse.plist", "info_dialog.plist"}) UiFactory::loadSheet(sheet);
    auto* popup = new BuyPopup();
    // An unknown type becomes the magnet, so later tests of _type need no third case. tagOf() and
    // boosterOf() follow the same rule.
    popup->_type = type == BUY_POPUP_TYPE_DOUBLE_SCORE ? BUY_POPUP_TYPE_DOUBLE_SCORE : BUY_POPUP_TYPE_MAGNET;
    return initialised(popup);
}

// The question is a child of the scene, not of this popup, and its callbacks capture this popup.
// It must leave the scene here, or an answer could reach a destroyed object.
BuyPopup::~BuyPopup()
{
    if (_infoDialog) {
        _infoDialog->removeFromParentAndCleanup(true);
        STAGE_SAFE_RELEASE_NULL(_infoDialog);
    }
}

BuyPopup* BuyPopup::getDialog(int type)
{
    Scene* scene = Director::getInstance()->getRunningScene();
    // The cast also gives null when the child under this tag is of another class.
    return scene ? dynamic_cast<BuyPopup*>(scene->getChildByTag(tagOf(type))) : nullptr;
}

BuyPopup* BuyPopup::createAndShowDialog(int type)
{
    Scene* scene = Director::getInstance()->getRunningScene();
    BuyPopup* popup = scene ? create(type) : nullptr;
    if (!popup) {
        STAGE_LOG_ERROR("BuyPopup: no popup of type %d can be shown", type);
        return nullptr;
    }
    scene->addChild(popup, POPUP_Z, tagOf(type));
    popup->showDialog(nullptr);
    return popup;
}

void BuyPopup::createBackgroundPopup()
{
    createBoard("popup_background_03.png");
    const Size size = _background->getContentSize();
    const bool magnet = _type == BUY_POPUP_TYPE_MAGNET;
    if (Sprite* picture = UiFactory::createSprite(magnet ? "score_icon_namcham.png" : "score_icon_double.png")) {
        picture->setPosition(Vec2(size.width * 0.5f, size.height * 0.82f));
        _background->addChild(picture, 3);
    }
    const Vec2 buyAt(size.width * 0.5f, 40.f);
    if (Sprite* board = UiFactory::createSprite("popup_buy_icon_buy_btn_nen.png")) {
        board->setPosition(buyAt);
        _background->addChild(board, 3);
    }
    // Stays 0 when the button cannot be made. With a button 100 points wide, the price stands 50 +
    // 16 = 66 points right of the button's centre and the currency icon 26 points further, at 92.
    float buttonHalf = 0.f;
    if (MenuItemSprite* buy = UiFactory::createButton(
            "popup_buy_icon_buy_btn.png", [this](Ref* sender) { onBuyClick(sender); }, "",
            "popup_buy_icon_buy_btn_disable.png")) {
        buy->setPosition(buyAt);
        getBoardMenu()->addChild(buy);
        buttonHalf = buy->getContentSize().width / 2.f;
    }
    // The price and its currency stand right of the button.
    const Vec2 priceAt = buyAt + Vec2(buttonHalf + 16.f, 0.f);
    _gemIcon = UiFactory::createSprite("popup_buy_icon_gem.png");
    _cashIcon = UiFactory::createSprite("popup_buy_icon_cash.png");
    for (Sprite* icon : {_gemIcon, _cashIcon}) {
        if (!icon) continue;
        icon->setPosition(priceAt + Vec2(26.f, 0.f));
        _background->addChild(icon, 12);
    }
    // The price is in gems, so the cash icon starts hidden; showDialog2() puts back the same
    // state.
    if (_cashIcon) _cashIcon->setVisible(false);
    _priceLabel = Label::createWithBMFont("fonts/font_bubble.fnt", std::to_string(BOOSTER_PRICE));
    if (_priceLabel) {
        _priceLabel->setPosition(priceAt);
        _background->addChild(_priceLabel, 12);
    }
    const Vec2 describeAt(size.width * 0.5f, size.height * 0.5f);
    if (Sprite* board = UiFactory::createSprite("popup_buy_description_nen.png")) {
        board->setPosition(describeAt);
        _background->addChild(board, 3);
    }
    if (Label* text = Label::createWithTTF(magnet ? "Increase your\n coins collection" : "Double your\n scores",
                                           DESCRIPTION_FONT, DESCRIPTION_FONT_SIZE, Size::ZERO,
                                           TextHAlignment::CENTER)) {
        text->setColor(DESCRIPTION_COLOUR);
        text->setPosition(describeAt);
        _background->addChild(text, 4);
    }
}

// Reuses a popup that is already in the scene: the price goes back to gems first, and showDialog()
// is skipped when the popup is on screen already.
void BuyPopup::showDialog2(Ref* sender, int type)
{
    if (type != _type) return;
    if (_gemIcon) _gemIcon->setVisible(true);
    if (_cashIcon) _cashIcon->setVisible(false);
    if (_priceLabel) _priceLabel->setString(std::to_string(BOOSTER_PRICE));
    if (!_showing) showDialog(sender);
}

// Adds the notice that brings the pre-level popup back. Code that must keep that popup away calls
// BasePopup::closeDialog() directly and then has to post the notice itself at a later point.
void BuyPopup::closeDialog(Ref* sender)
{
    BasePopup::closeDialog(sender);
    NotificationCenter::getInstance()->postNotification(CONFIRM_BEFORE_PLAY_SHOW_MESSAGE);
}

void BuyPopup::onBuyClick(Ref*)
{
    if (_purchasing) return;
    UiFactory::playClick();
    const Wallet::Kind booster = boosterOf(_type);
    if (Wallet::canAfford(Wallet::Kind::Gem, BOOSTER_PRICE)) {
        // Payment, booster and mirror belong together: the && chain stops at the first failure,
        // and commit() is reached only when all three succeed. With 5 gems, a purchase leaves 2
        // and adds one booster.
        DatabaseTransaction transaction;
        const bool bought = Wallet::spend(Wallet::Kind::Gem, BOOSTER_PRICE) && Wallet::credit(booster, 1) &&
                            Wallet::mirror(booster, true);
        if (!bought || !transaction.commit())
            STAGE_LOG_ERROR("BuyPopup: the booster could not be stored; nothing is bought");
        else NotificationCenter::getInstance()->postNotification(UPDATE_INFO_WHEN_FILL_LIFE);
        // Runs after success and failure alike, so the pre-level popup returns in both cases.
        closeDialog(this);
        return;
    }
    // Short of gems: the question replaces this popup (the pre-level popup
    // comes back only once it is answered).
    BasePopup::closeDialog(this);
    // The question names the size of the catalogue's first pack, the same pack that a yes answer
    // asks the store for.
    ShopItemPrice* pack = ShopConfigInfo::getInstance()->getFirstIAPShopItemPrice();
    const int shown = pack ? pack->getQuantity() : FALLBACK_GEM_PACK_QUANTITY;
    char text[96];
    std::snprintf(text, sizeof text, NOT_ENOUGH_GEMS_TEXT, shown);
    InfoDialog* dialog = InfoDialog::create(InfoDialog::INFO_DIALOG_TYPE_NOT_ENOUGH_GEM, text);
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!dialog || !scene) {
        STAGE_LOG_ERROR("BuyPopup: no not-enough-gems question");
        // The silent close above posted nothing, so without this notice the pre-level popup would
        // not come back.
        NotificationCenter::getInstance()->postNotification(CONFIRM_BEFORE_PLAY_SHOW_MESSAGE);
        return;
    }
    // _infoDialog holds one retained dialog. Overwriting it without this call would leak the
    // earlier one and leave it on screen.
    removeInfoDialog();
    dialog->retain();
    _infoDialog = dialog;
    dialog->setYesCallBack([this] { onInfoDialogYesButtonClick(); });
    dialog->setNoCallBack([this] { onInfoDialogNoButtonClick(); });
    dialog->setGlobalZOrder(BaseDialog::DIALOG_GLOBAL_Z);
    scene->addChild(dialog, POPUP_Z + 1);
    dialog->showDialog(nullptr);
}

void BuyPopup::removeInfoDialog()
{
    if (!_infoDialog) return;
    _infoDialog->removeFromParentAndCleanup(true);
    STAGE_SAFE_RELEASE_NULL(_infoDialog);
}

// Besides the no button, this is the last step of a failed or completed store purchase. It does
// nothing while _purchasing is set, so those paths must clear the flag first.
void BuyPopup::onInfoDialogNoButtonClick()
{
    if (_purchasing) return;
    removeInfoDialog();
    NotificationCenter::getInstance()->postNotification(CONFIRM_BEFORE_PLAY_SHOW_MESSAGE);
}

int BuyPopup::packQuantity(const std::string& productId)
{
    // A catalogue entry wins over the fallback, and a negative quantity in it counts as 0. An id
    // the catalogue lacks gives 50 for the fallback product and 0 for others.
    if (ShopItemPrice* pack = ShopConfigInfo::getInstance()->getIAPShopItemPriceById(productId))
        return std::max(pack->getQuantity(), 0);
    return productId == FALLBACK_GEM_PRODUCT ? FALLBACK_GEM_PACK_QUANTITY : 0;
}

void BuyPopup::onInfoDialogYesButtonClick()
{
    if (_purchasing) return;
    removeInfoDialog();
    ShopItemPrice* pack = ShopConfigInfo::getInstance()->getFirstIAPShopItemPrice();
    // A catalogue pack without a store id cannot be requested, so it is treated like a missing
    // pack.
    _requestedProduct = pack && !pack->getIapAndroid().empty() ? pack->getIapAndroid() : FALLBACK_GEM_PRODUCT;
    _purchasing = true;
    // The store's answer credits the pack even if this popup is gone by then;
    // the popup is kept until the answer to finish the booster's purchase.
    retain();
    ShopIapPurchase::getInstance()->start(_requestedProduct, [this](bool delivered) {
        auto finish = [this, delivered] {
            // Must be cleared before the calls below: both end in onInfoDialogNoButtonClick(),
            // which would otherwise return without posting the notice.
            _purchasing = false;
            if (delivered) purchasedForSaveMeSucessfully();
            else onInfoDialogNoButtonClick();
            // Balances the retain() made before the request. It comes last because it may destroy
            // this popup.
            release();
        };
        // Handled on the next frame, outside the answer's post, while the
        // popup is still on screen.
        if (isRunning()) scheduleOnce([finish](float) { finish(); }, 0.f, "BuyPopup.answer");
        else finish();
    });
}

void BuyPopup::purchasedForSaveMeSucessfully()
{
    // The bought pack's gems are in the wallet already; the booster's price
    // is paid from them (a pack too small to pay it only added its gems).
    const Wallet::Kind booster = boosterOf(_type);
    // With 1 gem left and a pack of 50, the wallet holds 51 here and 48 after the booster is paid.
    if (Wallet::canAfford(Wallet::Kind::Gem, BOOSTER_PRICE)) {
        DatabaseTransaction transaction;
        const bool stored = Wallet::spend(Wallet::Kind::Gem, BOOSTER_PRICE) && Wallet::credit(booster, 1) &&
                            Wallet::mirror(booster, true);
        if (!stored || !transaction.commit()) STAGE_LOG_ERROR("BuyPopup: the booster could not be stored");
    } else {
        STAGE_LOG_WARN("BuyPopup: the pack \"%s\" does not pay for the booster", _requestedProduct.c_str());
    }
    // Cleared only now, since the warning above still prints it.
    _requestedProduct.clear();
    // Posted whether or not the booster was paid, because the pack's gems have changed the totals
    // in any case.
    NotificationCenter::getInstance()->postNotification(UPDATE_INFO_WHEN_FILL_LIFE);
    onInfoDialogNoButtonClick();
}
