#pragma once
// The shop: four categories of packs (ice creams, lives, boosters, coins and
// gems) in a scrolling list, an information board for the focused pack, and
// the ways to pay: coins, gems, the host's in-app purchase, or a rewarded
// video for free gems. Every payment and delivery goes through the wallet, so
// the player record and its wallet items move together.
//
// The shop either replaces the running scene (back goes to the world map) or
// is pushed over a level with a return callback (back calls it and pops the
// shop). The level pushes it only after it has stored its wallet, and takes
// the stored wallet back when the shop returns, so nothing bought or spent in
// the shop is lost or counted twice.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Vector.h"
#include "engine/scene/Layer.h"
#include "shop/BaseListAdapter.h"
#include "shop/ListViewItemv2.h"

namespace stage {
class Label;
class Scene;
class Sprite;
}

class PlayerInfoBoard;
class ShopItemPrice;
class SimpleHorizontalNode;
class SimpleTogleButton;
class SimpleMenuItem;

class ShopScene : public stage::Layer {
public:
    enum SHOP_ITEM_TYPE { SHOP_ITEM_TYPE_COIN = 0, SHOP_ITEM_TYPE_GEM = 1, SHOP_ITEM_TYPE_MONEY = 2 };

    static constexpr int CATEGORY_GROUP = 1;
    static constexpr const char* FONT = "BerlinSansFBDemi-Bold.ttf";
    static constexpr const char* PRICE_FONT = "fonts/font_bubble.fnt";
    static constexpr const char* FOCUS_FRAME = "shop_glassware_selected.png";
    static constexpr const char* NOT_ENOUGH_TEXT = "You need more %s";
    static constexpr const char* SUCCESS_TEXT = "Your purchase %s successful";
    static constexpr const char* NO_VIDEO_TEXT =
        "There is no downloaded video. \nPlease try again later or check your network connection!";
    static constexpr const char* VIDEO_REWARD_TEXT = "You've just received %d gems!";
    static constexpr const char* VIDEO_FAILED_TEXT = "There was a problem while playing video. Please try again later!";
    static constexpr float SPLASH_SECONDS = 1.f;
    static constexpr float MESSAGE_RISE_PT = 20.f;
    static constexpr float MESSAGE_RISE_SECONDS = 0.5f;
    static constexpr float MESSAGE_FADE_SECONDS = 0.2f;
    // The list's slots stand this far apart.
    static constexpr int LIST_SPACING_PT = 4;

    // One pack in the list.
    class DemoListViewItem : public ListViewItemv2 {
    public:
        static DemoListViewItem* create(const std::string& normal, const std::string& focus, int amount, float price,
                                        const std::string& priceText, const std::string& itemName,
                                        const std::string& itemTag, const std::string& iapIos,
                                        const std::string& iapAndroid, const std::string& iapWinphone,
                                        const std::string& description, SHOP_ITEM_TYPE moneyType);
        // The list item for a catalogue pack, with its price kind: coins when
        // it has a coin price, else gems, else money, else free in coins.
        static DemoListViewItem* createFromPrice(const ShopItemPrice* pack);

        std::string getNormalFrameName() const override { return _normalFrameName; }
        std::string getFocusFrameName() const override { return _focusFrameName; }
        int getItemAmount() const override { return _amount; }

        int getAmount() const { return _amount; }
        void setAmount(int amount) { _amount = amount; }
        float getPrice() const { return _price; }
        void setPrice(float price) { _price = price; }
        const std::string& getItemName() const { return _itemName; }
        void setItemName(const std::string& name) { _itemName = name; }
        const std::string& getPriceText() const { return _priceText; }
        void setPriceText(const std::string& text) { _priceText = text; }
        const std::string& getItemTag() const { return _itemTag; }
        void setItemTag(const std::string& tag) { _itemTag = tag; }
        const std::string& getIapIos() const { return _iapIos; }
        void setIapIos(const std::string& id) { _iapIos = id; }
        const std::string& getIapAndroid() const { return _iapAndroid; }
        void setIapAndroid(const std::string& id) { _iapAndroid = id; }
        const std::string& getIapWinphone() const { return _iapWinphone; }
        void setIapWinphone(const std::string& id) { _iapWinphone = id; }
        const std::string& getDescription() const { return _description; }
        void setDescription(const std::string& text) { _description = text; }
        SHOP_ITEM_TYPE getMoneyType() const { return _moneyType; }
        void setMoneyType(SHOP_ITEM_TYPE type) { _moneyType = type; }

        // Pays the price (coins or gems; money was paid to the store) and
        // delivers the pack, both copies of the wallet together in one
        // transaction; the analytics event follows and, for a logged-in
        // player, the shop sync. False, with nothing changed, when the price
        // is not covered or nothing could be stored.
        bool purchaseSuccess();
        // The whole price the wallet pays (the catalogue's price, truncated).
        int getWholePrice() const;

    private:
        DemoListViewItem() = default;
        std::string _normalFrameName;
        std::string _focusFrameName;
        int _amount = 0;
        float _price = 0.f;
        std::string _priceText;
        std::string _itemName;
        std::string _itemTag;
        std::string _iapIos;
        std::string _iapAndroid;
        std::string _iapWinphone;
        std::string _description;
        SHOP_ITEM_TYPE _moneyType = SHOP_ITEM_TYPE_COIN;
    };

    class DemoListAdapter : public BaseListAdapter {
    public:
        static DemoListAdapter* create();
        int getSize() const override { return static_cast<int>(_items.size()); }
        ListViewItemv2* getItemAtPosition(int index) const override;
        void addListViewItem(DemoListViewItem* item);
        void clear() { _items.clear(); }

    private:
        DemoListAdapter() = default;
        stage::Vector<DemoListViewItem*> _items;
    };

    // A scene holding a shop that replaced the running scene.
    static stage::Scene* createScene();
    // The same with the flag and the return callback (a shop pushed over the
    // game has `willBeReplaced` false and the callback that resumes it).
    static stage::Scene* createScene(bool willBeReplaced, std::function<void()> callback);
    static ShopScene* create();
    ~ShopScene() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // Points the game scene, the no-lives popup and the buy popup at the shop.
    static void installEntries();

    void setShopCallBack(std::function<void()> callback) { _returnCallback = std::move(callback); }
    void setWillBeReplaced(bool replaced) { _willBeReplaced = replaced; }
    bool getWillBeReplaced() const { return _willBeReplaced; }

    void changeShopByCategoryTag(const std::string& tag);
    void buttonBuyClickHandler(stage::Ref* sender);
    void buttonWatchVideClickHandler(stage::Ref* sender);
    void buttonBackClickHandler(stage::Ref* sender);
    void buttonKemClickHandler(stage::Ref* sender);
    void butttonLifeClickHandler(stage::Ref* sender);
    void butttonBoosterClickHandler(stage::Ref* sender);
    void butttonCoinClickHandler(stage::Ref* sender);

    void warningNotEnough(const std::string& what);
    void warningSuccess(const std::string& name);
    void splashInformation(const std::string& text, float seconds, const stage::Color3B& colour);

    // The price as the board shows it: "%.2f" with a fractional part, "%d" without.
    static std::string formatPrice(float price);

    // ---- what tests and the state file read
    SimpleHorizontalNode* getList() const { return _list; }
    DemoListAdapter* getAdapter() const { return _adapter; }
    const std::string& getCurrentCategoryTag() const { return _currentTag; }
    SimpleTogleButton* getCurrentCategoryButton() const { return _currentButton; }
    const std::vector<SimpleTogleButton*>& getCategoryButtons() const { return _categoryButtons; }
    PlayerInfoBoard* getPlayerInfoBoard() const { return _playerInfoBoard; }
    std::string getPriceLabelText() const;
    std::string getDescriptionText() const;
    const std::string& getCurrencyIconFrame() const { return _currencyFrame; }
    // The text of the last warning or splash message ("" before any).
    const std::string& getLastMessage() const { return _lastMessage; }
    // How often the list was refilled.
    int getRefillCount() const { return _refills; }
    // The pack the board shows, or null.
    DemoListViewItem* getFocusedItem() const;
    std::string getStateJson() const;

protected:
    ShopScene() = default;

private:
    void buildCategoryButtons();
    void buildBoards();
    void buildList();
    void onCategoryButton(SimpleTogleButton* button, const std::string& tag);
    void onFocusChanged(int index);
    void onVideoAnswer(stage::Ref* message);
    void onPurchaseDelivered(const std::string& itemName);
    void showMessage(stage::Label* label, const stage::Vec2& at, const std::string& text, float riseSeconds);
    void onKeyReleased(int code);
    void onMouseScroll(float scrollY);
    void refreshBoard();

    std::vector<SimpleTogleButton*> _categoryButtons;
    SimpleTogleButton* _currentButton = nullptr;
    std::string _currentTag;
    SimpleHorizontalNode* _list = nullptr;
    DemoListAdapter* _adapter = nullptr;
    stage::Label* _descriptionLabel = nullptr;
    stage::Label* _priceLabel = nullptr;
    stage::Sprite* _currencyIcon = nullptr;
    std::string _currencyFrame;
    stage::Label* _warningLabel = nullptr;
    stage::Label* _splashLabel = nullptr;
    stage::Label* _videoLabel = nullptr;
    SimpleMenuItem* _buyButton = nullptr;
    PlayerInfoBoard* _playerInfoBoard = nullptr;
    std::string _lastMessage;
    bool _willBeReplaced = true;
    std::function<void()> _returnCallback;
    bool _changingCategory = false;
    bool _leaving = false;
    int _refills = 0;
};
