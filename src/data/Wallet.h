#pragma once
// The player's wallet, kept twice: in the player record and in the quantities
// of the six wallet items ("mox_life", "mox_ice_cream", "mox_coin",
// "mox_gem", "mox_magnet", "mox_x2score"). Every change goes through here so
// both copies move together, in one transaction: a later sync, purchase or
// restart reads the same amount from either. The player record is the copy
// that pays: what it holds decides whether something is affordable. No amount
// goes below zero or past INT_MAX.
#include <string>

namespace Wallet {

enum class Kind { Life, IceCream, Coin, Gem, Magnet, X2Score };

// The wallet item's tag of a kind, and the kind of a tag (false for any
// other tag).
const char* getTag(Kind kind);
bool getKind(const std::string& tag, Kind& kind);

// What the player record holds (0 without a record).
int get(Kind kind);
bool canAfford(Kind kind, int price);

// Adds `amount` (>= 0; more than INT_MAX in all stops there). False when
// there is no player record or the amount is negative (nothing changes).
bool credit(Kind kind, int amount);
// Takes `price` (>= 0) when the player record holds at least that much;
// false and nothing changed otherwise.
bool spend(Kind kind, int price);
// Stores `amount` (below zero stores zero) in both copies.
bool set(Kind kind, int amount);

// Writes the wallet item of a kind from the player record (after code that
// changed the record itself); whether it was stored. `purchased` also marks
// the item as bought once.
bool mirror(Kind kind, bool purchased = false);

}  // namespace Wallet
