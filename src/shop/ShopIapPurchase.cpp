#include "shop/ShopIapPurchase.h"

#include <algorithm>

#include "data/ShopConfigInfo.h"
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

void ShopIapPurchase::start(const std::string& productId)
{
    if (productId.empty()) {
        STAGE_LOG_WARN("ShopIapPurchase: a pack without a store id cannot be bought");
        return;
    }
    observe();
    _pending.push_back(productId);
    jni_callPurchaseItem(productId.c_str());
}

void ShopIapPurchase::onAnswer(Ref* message)
{
    if (_pending.empty()) return;
    auto* answer = dynamic_cast<SocialMessage*>(message);
    if (!answer || answer->getMessageType() != SOCIAL_MESSAGE_SUCCESS) {
        // The store answers in order: the oldest purchase failed or was cancelled.
        STAGE_LOG_INFO("ShopIapPurchase: the purchase of \"%s\" failed; nothing changes", _pending.front().c_str());
        _pending.erase(_pending.begin());
        return;
    }
    auto* id = dynamic_cast<RefString*>(answer->getMessageContent());
    const std::string product = id ? id->getString() : "";
    auto asked = std::find(_pending.begin(), _pending.end(), product);
    if (asked == _pending.end()) {
        // Another screen's purchase, or a stray answer: not the shop's to credit.
        STAGE_LOG_INFO("ShopIapPurchase: an answer for \"%s\", which the shop did not ask for", product.c_str());
        return;
    }
    _pending.erase(asked);
    ShopItemPrice* pack = ShopConfigInfo::getInstance()->getIAPShopItemPriceById(product);
    if (!pack) {
        STAGE_LOG_WARN("ShopIapPurchase: no category sells \"%s\"; nothing is credited", product.c_str());
        return;
    }
    ShopScene::DemoListViewItem* item = ShopScene::DemoListViewItem::createFromPrice(pack);
    if (!item) return;
    item->setMoneyType(ShopScene::SHOP_ITEM_TYPE_MONEY);
    if (!item->purchaseSuccess()) {
        STAGE_LOG_ERROR("ShopIapPurchase: the bought pack \"%s\" could not be stored", product.c_str());
        return;
    }
    if (_delivered) _delivered(item->getItemName());
}
