/*
 * Builds a catalog pack in one call: create allocates it, runs init, fills every field and
 * autoreleases it, so a caller that keeps the pack beyond the current pool has to retain it.
 */
#include "data/ShopItemPrice.h"

ShopItemPrice* ShopItemPrice::create(const std::string& name, const std::string& itemTag, const std::string& icon,
                                     const std::string& iapIos, const std::string& iapAndroid,
                                     const std::string& iapWinphone, const std::string& catTag, int quantity,
                                     float coinPrice, float gemPrice, float moneyPrice,
                                     const std::string& description)
{
    auto* price = new ShopItemPrice();
    // The object is not in the autorelease pool yet, so a failed init has to delete it directly.
    if (!price->init()) {
        delete price;
        return nullptr;
    }
    price->_name = name;
    price->_itemTag = itemTag;
    price->_icon = icon;
    price->_iapIos = iapIos;
    price->_iapAndroid = iapAndroid;
    price->_iapWinphone = iapWinphone;
    price->_catTag = catTag;
    price->_quantity = quantity;
    price->_coinPrice = coinPrice;
    price->_gemPrice = gemPrice;
    price->_moneyPrice = moneyPrice;
    price->_description = description;
    price->autorelease();
    return price;
}

bool ShopItemPrice::init()
{
    return true;
}
