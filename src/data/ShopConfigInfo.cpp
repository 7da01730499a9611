/*
 * Holds the shop catalog in one lazily built object and searches it for packs. The first
 * getInstance parses the catalog, and both lookups then walk the cached categories in order.
 */
#include "data/ShopConfigInfo.h"

#include "data/JsonUtils.h"
#include "data/ShopItem.h"

using namespace stage;

namespace {

// The category whose packs sell gems.
const char* const kGemPackCategoryTag = "coin";

ShopConfigInfo* s_shopConfig = nullptr;

} // namespace

ShopConfigInfo* ShopConfigInfo::getInstance()
{
    if (!s_shopConfig) {
        s_shopConfig = new ShopConfigInfo();
        s_shopConfig->init();
    }
    return s_shopConfig;
}

void ShopConfigInfo::destroyInstance()
{
    STAGE_SAFE_RELEASE_NULL(s_shopConfig);
}

bool ShopConfigInfo::init()
{
    // The result is not checked: an unreadable catalog leaves the list empty, so both lookups
    // return null until destroyInstance allows a new load.
    JsonUtils::parseCategories(_shopCategories);
    return true;
}

ShopItemPrice* ShopConfigInfo::getIAPShopItemPriceById(const std::string& productId) const
{
    for (ShopCategory* category : _shopCategories) {
        for (ShopItemPrice* price : category->getShopItemPrices()) {
            if (price->getIapAndroid() == productId) return price;
        }
    }
    return nullptr;
}

ShopItemPrice* ShopConfigInfo::getFirstIAPShopItemPrice() const
{
    for (ShopCategory* category : _shopCategories) {
        if (category->getCategoryTag() != kGemPackCategoryTag) continue;
        for (ShopItemPrice* price : category->getShopItemPrices()) {
            if (price->getItemTag() == SHOP_ITEM_MOX_GEM) return price;
        }
        // The search ends with the first "coin" category, even if a later one has the same tag.
        return nullptr;
    }
    return nullptr;
}
