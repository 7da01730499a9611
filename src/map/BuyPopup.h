#pragma once
// Sells one booster (a magnet or a double score) for 3 gems from the
// pre-level popup. Short of gems, it asks whether to buy a gem pack through
// the host's store; a bought pack is credited with what it holds and pays the
// booster's 3 gems. Closing it brings the pre-level popup back.
#include <string>

#include "ui/BasePopup.h"

namespace stage {
class Label;
class Sprite;
}

class InfoDialog;

class BuyPopup : public BasePopup {
public:
    enum BUY_POPUP_TYPE { BUY_POPUP_TYPE_MAGNET = 1, BUY_POPUP_TYPE_DOUBLE_SCORE = 2 };
    static constexpr int MAGNET_TAG = 37;
    static constexpr int DOUBLE_SCORE_TAG = 38;
    static constexpr int POPUP_Z = 99;
    static constexpr int BOOSTER_PRICE = 3;
    static constexpr const char* DESCRIPTION_FONT = "BerlinSansFBDemi-Bold.ttf";
    static constexpr float DESCRIPTION_FONT_SIZE = 18.f;
    static constexpr const char* NOT_ENOUGH_GEMS_TEXT = "You need more gems. Buy pack %d gems?";
    // The gem pack bought when the catalogue offers none, and what it holds.
    static constexpr const char* FALLBACK_GEM_PRODUCT = "mox_gem_50";
    static constexpr int FALLBACK_GEM_PACK_QUANTITY = 50;

    static BuyPopup* create(int type);
    // The buy popup of that type in the running scene, or null.
    static BuyPopup* getDialog(int type);
    // Makes one, puts it in the running scene under its tag and shows it.
    static BuyPopup* createAndShowDialog(int type);

    void createBackgroundPopup() override;
    void closeDialog(stage::Ref* sender) override;
    // Shows the popup when `type` is its own.
    void showDialog2(stage::Ref* sender, int type);

    void onBuyClick(stage::Ref* sender);
    void onInfoDialogYesButtonClick();
    void onInfoDialogNoButtonClick();
    // The pack asked for was bought and credited: the booster is paid from it.
    void purchasedForSaveMeSucessfully();

    int getType() const { return _type; }
    InfoDialog* getInfoDialog() const { return _infoDialog; }
    const std::string& getRequestedProduct() const { return _requestedProduct; }
    // The gems the pack sold under `productId` holds (0 for an unknown product).
    static int packQuantity(const std::string& productId);

    ~BuyPopup() override;

protected:
    BuyPopup() = default;

private:
    void removeInfoDialog();

    int _type = BUY_POPUP_TYPE_MAGNET;
    stage::Label* _priceLabel = nullptr;
    stage::Sprite* _gemIcon = nullptr;
    stage::Sprite* _cashIcon = nullptr;
    InfoDialog* _infoDialog = nullptr;
    std::string _requestedProduct;
    bool _purchasing = false;
};
