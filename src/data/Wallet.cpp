/*
 * Reads and changes the six wallet amounts through one table that ties each kind to its item tag
 * and its accessors in the player record. credit, spend and set work out a new total and hand it
 * to store, which writes the record and the item together. mirror writes only the item, from what
 * the record already holds. Reads go to the player record alone.
 */
#include "data/Wallet.h"

#include <climits>
#include <cstring>

#include "data/DatabaseManager.h"
#include "data/PlayerInfo.h"
#include "data/ShopItem.h"
#include "engine/core/Log.h"

namespace Wallet {
namespace {

struct KindInfo {
    Kind kind;
    const char* tag;
    int (PlayerInfo::*get)() const;
    void (PlayerInfo::*set)(int);
};

// A new kind needs a row here: without one, infoOf falls back to the first row and the kind would
// act on the lives.
constexpr KindInfo KINDS[] = {
    {Kind::Life, SHOP_ITEM_MOX_LIFE, &PlayerInfo::getLife, &PlayerInfo::setLife},
    {Kind::IceCream, SHOP_ITEM_MOX_ICE_CREAM, &PlayerInfo::getIceCream, &PlayerInfo::setIceCream},
    {Kind::Coin, SHOP_ITEM_MOX_COIN, &PlayerInfo::getCoin, &PlayerInfo::setCoin},
    {Kind::Gem, SHOP_ITEM_MOX_GEM, &PlayerInfo::getGem, &PlayerInfo::setGem},
    {Kind::Magnet, SHOP_ITEM_MOX_MAGNET, &PlayerInfo::getMagnet, &PlayerInfo::setMagnet},
    {Kind::X2Score, SHOP_ITEM_MOX_X2SCORE, &PlayerInfo::getX2Score, &PlayerInfo::setX2Score},
};

const KindInfo& infoOf(Kind kind)
{
    for (const KindInfo& info : KINDS)
        if (info.kind == kind) return info;
    return KINDS[0];
}

bool writeItem(const KindInfo& info, int quantity, bool purchased)
{
    ShopItem* item = ShopItem::create(info.tag);
    if (!item) return false;
    item->setQuantity(quantity);
    // The flag is only ever raised: passing false keeps what the item's row already says.
    if (purchased) item->setIsPurchased(true);
    return item->createOrUpdateShopItem();
}

// Stores `amount` in the record and the item as one write; the record in
// memory goes back to what it held when the write fails.
bool store(const KindInfo& info, PlayerInfo* player, int amount, bool purchased)
{
    // Kept for the way back. updatePlayerInfo takes no amount, so the new one has to be in the
    // record before the call.
    const int before = (player->*info.get)();
    (player->*info.set)(amount);
    DatabaseTransaction transaction;
    // The item is written only after the record's update succeeded, and the commit is tried only
    // after both.
    const bool written = player->updatePlayerInfo() && writeItem(info, amount, purchased);
    if (written && transaction.commit()) return true;
    (player->*info.set)(before);
    STAGE_LOG_ERROR("Wallet: \"%s\" could not be stored as %d; it stays %d", info.tag, amount, before);
    return false;
}

}  // namespace

const char* getTag(Kind kind)
{
    return infoOf(kind).tag;
}

bool getKind(const std::string& tag, Kind& kind)
{
    for (const KindInfo& info : KINDS)
        if (tag == info.tag) {
            kind = info.kind;
            return true;
        }
    return false;
}

int get(Kind kind)
{
    PlayerInfo* player = PlayerInfo::getInstance();
    return player ? (player->*infoOf(kind).get)() : 0;
}

bool canAfford(Kind kind, int price)
{
    // A negative price is never affordable, which matches spend refusing it.
    return price >= 0 && get(kind) >= price;
}

bool credit(Kind kind, int amount)
{
    PlayerInfo* player = PlayerInfo::getInstance();
    if (!player || amount < 0) return false;
    const KindInfo& info = infoOf(kind);
    const int held = (player->*info.get)();
    // Compares before adding so the sum cannot overflow: with INT_MAX - 5 held and 10 credited,
    // the held amount exceeds INT_MAX - 10 and the total becomes INT_MAX.
    const int total = held > INT_MAX - amount ? INT_MAX : held + amount;
    return store(info, player, total, false);
}

bool spend(Kind kind, int price)
{
    PlayerInfo* player = PlayerInfo::getInstance();
    if (!player || price < 0) return false;
    const KindInfo& info = infoOf(kind);
    const int held = (player->*info.get)();
    // An exact match passes: 30 held and a price of 30 leaves 0.
    if (held < price) return false;
    return store(info, player, held - price, false);
}

bool set(Kind kind, int amount)
{
    PlayerInfo* player = PlayerInfo::getInstance();
    if (!player) return false;
    return store(infoOf(kind), player, amount < 0 ? 0 : amount, false);
}

bool mirror(Kind kind, bool purchased)
{
    PlayerInfo* player = PlayerInfo::getInstance();
    if (!player) return false;
    const KindInfo& info = infoOf(kind);
    return writeItem(info, (player->*info.get)(), purchased);
}

}  // namespace Wallet
