/*
 * Reads lives from the player record and writes them to both stored copies. addLives builds on
 * getLives and setLives, while refillOnWorldMap writes through Wallet::set and acts only on an
 * empty stock.
 */
#include "map/Lives.h"

#include <algorithm>

#include "data/PlayerInfo.h"
#include "data/ShopItem.h"
#include "data/Wallet.h"
#include "engine/core/Log.h"
#include "platform/JniBridge.h"

int Lives::getLives()
{
    PlayerInfo* player = PlayerInfo::getInstance();
    return player ? player->getLife() : 0;
}

bool Lives::setLives(int lives)
{
    PlayerInfo* player = PlayerInfo::getInstance();
    if (!player) {
        STAGE_LOG_ERROR("Lives::setLives: no player record; %d lives not stored", lives);
        return false;
    }
    // Clamped before either copy is written: addLives(-5) on 3 lives gives -2, and both receive 0.
    lives = std::max(0, lives);
    player->setLife(lives);
    const bool playerSaved = player->updatePlayerInfo();
    // The mirror is written even when saving the player failed; the result is true only if both
    // saves worked.
    ShopItem* mirror = ShopItem::create(SHOP_ITEM_MOX_LIFE);
    bool mirrorSaved = false;
    if (mirror) {
        mirror->setQuantity(lives);
        mirrorSaved = mirror->createOrUpdateShopItem();
    }
    if (!playerSaved || !mirrorSaved)
        STAGE_LOG_ERROR("Lives::setLives: %d lives not fully stored (player %d, mox_life %d)", lives, playerSaved,
                        mirrorSaved);
    return playerSaved && mirrorSaved;
}

bool Lives::addLives(int count)
{
    const bool stored = setLives(getLives() + count);
    // Withdrawn whether or not the new count could be stored.
    jni_callCancelNotifyFullLife();
    return stored;
}

bool Lives::refillOnWorldMap()
{
    PlayerInfo* player = PlayerInfo::getInstance();
    if (!player || player->getLife() > 0) return false;
    // Both wallet copies, so that a later sync or purchase reads the refill
    // rather than taking it back.
    if (!Wallet::set(Wallet::Kind::Life, MAP_REFILL_LIFE_COUNT))
        STAGE_LOG_ERROR("Lives::refillOnWorldMap: the refilled lives were not stored");
    return true;
}

int Lives::getMirroredLives()
{
    ShopItem* item = ShopItem::create(SHOP_ITEM_MOX_LIFE);
    return item ? item->getQuantity() : -1;
}
