#pragma once
// The shop's real-money purchases: the products asked of the host's store and
// not yet answered. An answer is credited once, for the product that was
// asked for, even when the player has left the shop by the time it comes; an
// answer for a product nobody asked for, or that no category sells, changes
// nothing. The open shop hears of each delivery to refresh its board.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

class ShopIapPurchase : public stage::Ref {
public:
    static ShopIapPurchase* getInstance();

    // The gem pack a screen may buy when the catalogue offers none, and what it holds.
    static constexpr const char* FALLBACK_GEM_PRODUCT = "mox_gem_50";
    static constexpr int FALLBACK_GEM_PACK_QUANTITY = 50;
    using DoneCallback = std::function<void(bool delivered)>;

    // Asks the host's store for the product and waits for its answer; the
    // answer's pack is credited here. `done`, when given, hears whether it was.
    void start(const std::string& productId, DoneCallback done = nullptr);
    // The products asked for and not answered yet, oldest first.
    std::vector<std::string> getPending() const;
    // Forgets every pending purchase (a new process, a test).
    void clear() { _pending.clear(); }

    // Called with the delivered pack's name after its wallet change is
    // stored; the open shop installs it and removes it (null) when it goes.
    void setDeliveredCallback(std::function<void(const std::string& itemName)> callback)
    {
        _delivered = std::move(callback);
    }

    // One answer of the store (a SocialMessage: success with the product id,
    // or failed); what "SHOP_IAP_RESPONSE_MESSAGE" delivers.
    void onAnswer(stage::Ref* message);

private:
    ShopIapPurchase() = default;
    void observe();

    // Credits the pack sold under the product; whether it did.
    bool deliver(const std::string& productId, std::string& itemName);

    struct Pending {
        std::string productId;
        DoneCallback done;
    };
    std::vector<Pending> _pending;
    std::function<void(const std::string&)> _delivered;
};
