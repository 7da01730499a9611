/*
 * Keeps a list of asked-for products between the request to the store and its answer. start() adds
 * an entry and calls the platform bridge; the answer comes back as a notification to onAnswer(),
 * which takes the entry out, lets deliver() credit the pack and then reports the result. Entries
 * live in the single instance, so they outlast the screen that asked.
 */
#include "shop/ShopIapPurchase.h"

#include <algorithm>

#include "data/ShopConfigInfo.h"
#include "data/Wallet.h"
#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/RefString.h"
#include "platform/JniBridge.h"
#include "platform/NotificationNames.h"
#include "platform/SocialMessage.h"
#include "shop/ShopScene.h"

using namespace stage;

ShopIapPurchase* ShopIapPurchase::getInstance()
{
    // Kept for the whole process: an answer may come after the shop is gone.
    static ShopIapPurchase* instance = new ShopIapPurchase();
    return instance;
}

void ShopIapPurchase::observe()
{
    // Registered afresh with each purchase, so one registration hears each
    // answer even after every observer was dropped.
    NotificationCenter* center = NotificationCenter::getInstance();
    center->removeObserver(this, SHOP_IAP_RESPONSE_MESSAGE);
    center->addObserver(this, SHOP_IAP_RESPONSE_MESSAGE, [this](Ref* message) { onAnswer(message); });
}

std::vector<std::string> ShopIapPurchase::getPending() const
{
    std::vector<std::string> products;
    for (const Pending& pending : _pending) products.push_back(pending.productId);
    return products;
}

void ShopIapPurchase::start(const std::string& productId, DoneCallback done)
{
    // Refused at once: `done` hears false before start() returns, and nothing becomes pending.
    if (productId.empty()) {
        STAGE_LOG_WARN("ShopIapPurchase: a pack without a store id cannot be bought");
        if (done) done(false);
        return;
    }
    observe();
    // Recorded before the store is called, so an answer that comes during the call already finds
    // its entry.
    _pending.push_back({productId, std::move(done)});
    jni_callPurchaseItem(productId.c_str());
}

bool ShopIapPurchase::deliver(const std::string& productId, std::string& itemName)
{
    if (ShopItemPrice* pack = ShopConfigInfo::getInstance()->getIAPShopItemPriceById(productId)) {
        ShopScene::DemoListViewItem* item = ShopScene::DemoListViewItem::createFromPrice(pack);
        if (!item) return false;
        // Set to money whatever createFromPrice() chose, so that purchaseSuccess() does not also
        // take coins or gems for a pack the store has charged for.
        item->setMoneyType(ShopScene::SHOP_ITEM_TYPE_MONEY);
        itemName = item->getItemName();
        return item->purchaseSuccess();
    }
    if (productId == FALLBACK_GEM_PRODUCT) {
        // Bought when the catalogue had no gem pack: what it holds is known.
        itemName = productId;
        if (!Wallet::credit(Wallet::Kind::Gem, FALLBACK_GEM_PACK_QUANTITY) || !Wallet::mirror(Wallet::Kind::Gem, true))
            return false;
        jni_analytics_send_event("ShopCategory", "Buy", "Buy 50 Gems", FALLBACK_GEM_PACK_QUANTITY);
        return true;
    }
    STAGE_LOG_WARN("ShopIapPurchase: no category sells \"%s\"; nothing is credited", productId.c_str());
    return false;
}

void ShopIapPurchase::onAnswer(Ref* message)
{
    if (_pending.empty()) return;
    auto* answer = dynamic_cast<SocialMessage*>(message);
    // A null message or one of another type counts as a failure too.
    if (!answer || answer->getMessageType() != SOCIAL_MESSAGE_SUCCESS) {
        // The store answers in order: the oldest purchase failed or was cancelled.
        Pending failed = std::move(_pending.front());
        // Taken off the list before the callback runs, so the callback may start a new purchase.
        _pending.erase(_pending.begin());
        STAGE_LOG_INFO("ShopIapPurchase: the purchase of \"%s\" failed; nothing changes", failed.productId.c_str());
        if (failed.done) failed.done(false);
        return;
    }
    auto* id = dynamic_cast<RefString*>(answer->getMessageContent());
    const std::string product = id ? id->getString() : "";
    // Finds the oldest entry for the product; when the same one was asked for twice, the second
    // stays pending for its own answer.
    auto asked = std::find_if(_pending.begin(), _pending.end(),
                              [&product](const Pending& pending) { return pending.productId == product; });
    if (asked == _pending.end()) {
        // Another screen's purchase, or a stray answer: not ours to credit.
        STAGE_LOG_INFO("ShopIapPurchase: an answer for \"%s\", which was not asked for here", product.c_str());
        return;
    }
    Pending answered = std::move(*asked);
    // Removed before delivery, so a repeated answer finds no entry and credits nothing more.
    _pending.erase(asked);
    std::string itemName;
    const bool delivered = deliver(product, itemName);
    if (!delivered) STAGE_LOG_ERROR("ShopIapPurchase: the bought pack \"%s\" was not credited", product.c_str());
    // A purchase with its own callback reports there, success or not. The shop's callback hears
    // only of successes that had none, and is null while no shop is open.
    if (answered.done) answered.done(delivered);
    else if (delivered && _delivered) _delivered(itemName);
}
