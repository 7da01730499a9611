// The shop screen: building it, the categories and the information board,
// the purchase paths, the video for gems, and leaving.
#include "shop/ShopScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "data/DatabaseManager.h"
#include "data/PlayerInfo.h"
#include "data/ShopConfigInfo.h"
#include "data/ShopItem.h"
#include "data/Wallet.h"
#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerMouse.h"
#include "engine/platform/RunReport.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "game/GameScene.h"
#include "game/LoadingScene.h"
#include "game/PlayerConfigInfo.h"
#include "map/NoLifePopup.h"
#include "platform/JniBridge.h"
#include "platform/NotificationNames.h"
#include "platform/OneTimeObserver.h"
#include "platform/SocialMessage.h"
#include "shop/PlayerInfoBoard.h"
#include "shop/ShopIapPurchase.h"
#include "shop/ShopItemSprite.h"
#include "shop/SimpleHorizontalNode.h"
#include "shop/SimpleMenuItem.h"
#include "shop/SimpleTogleButton.h"
#include "social/SocialAdapter.h"
#include "ui/TransitionsManager.h"
#include "ui/UiFactory.h"
#include "ui/UiStateReport.h"

using namespace stage;

namespace {

const char* const SHOP_SHEET = "shop.plist";
const char* const ICON_SHEET = "icon.plist";
const char* const STATE_KEY = "shop";
const Color3B WARNING_RED(255, 0, 0);

// One row of the category column. heightShare is multiplied by the visible height to give the
// button's y, and handler is the ShopScene method that a tap calls.
struct CategoryButton {
    const char* normal;
    const char* selected;
    const char* tag;
    float heightShare;
    void (ShopScene::*handler)(Ref*);
};

// The row order matters: the click handlers find their tag by row number, 0 to 3, and init() opens
// the shop with the tag of the first row. At a visible height of 1000 points the buttons sit at
// 730, 560, 390 and 220.
const CategoryButton CATEGORY_BUTTONS[] = {
    {"shop_btn_kem.png", "shop_btn_kem_selected.png", "bullet", 0.73f, &ShopScene::buttonKemClickHandler},
    {"shop_btn_life.png", "shop_btn_life_selected.png", "life", 0.56f, &ShopScene::butttonLifeClickHandler},
    {"shop_btn_booster.png", "shop_btn_booster_selected.png", "booster", 0.39f,
     &ShopScene::butttonBoosterClickHandler},
    {"shop_btn_coin.png", "shop_btn_coin_selected.png", "coin", 0.22f, &ShopScene::butttonCoinClickHandler},
};

// The analytics label of a bought pack by the item it adds to ("" for none).
const char* buyLabelFormat(const std::string& tag)
{
    // Each format takes exactly one %d, which purchaseSuccess() fills with the pack's amount; a
    // new label must keep to that.
    if (tag == SHOP_ITEM_MOX_ICE_CREAM) return "Buy %d Ice-creams";
    if (tag == SHOP_ITEM_MOX_LIFE) return "Buy %d Lives";
    if (tag == SHOP_ITEM_MOX_COIN) return "Buy %d Coins";
    if (tag == SHOP_ITEM_MOX_GEM) return "Buy %d Gems";
    if (tag == SHOP_ITEM_MOX_MAGNET) return "Buy %d Booster Magnet";
    if (tag == SHOP_ITEM_MOX_X2SCORE) return "Buy %d Double Score";
    return "";
}

std::string formatText(const char* format, const std::string& value)
{
    // The format must hold exactly one %s. A result longer than 255 characters is cut, not
    // overrun.
    char text[256];
    std::snprintf(text, sizeof text, format, value.c_str());
    return text;
}

} // namespace

// ---------------------------------------------------------------- the list's data

ShopScene::DemoListViewItem* ShopScene::DemoListViewItem::create(
    const std::string& normal, const std::string& focus, int amount, float price, const std::string& priceText,
    const std::string& itemName, const std::string& itemTag, const std::string& iapIos, const std::string& iapAndroid,
    const std::string& iapWinphone, const std::string& description, SHOP_ITEM_TYPE moneyType)
{
    auto* item = new DemoListViewItem();
    item->_normalFrameName = normal;
    item->_focusFrameName = focus;
    item->_amount = amount;
    item->_price = price;
    item->_priceText = priceText;
    item->_itemName = itemName;
    item->_itemTag = itemTag;
    item->_iapIos = iapIos;
    item->_iapAndroid = iapAndroid;
    item->_iapWinphone = iapWinphone;
    item->_description = description;
    item->_moneyType = moneyType;
    item->autorelease();
    return item;
}

// Turns a catalogue pack into a list entry with a single currency. The first price above zero
// wins, in the order coins, gems, money: a pack with 100 coins and 5 gems costs 100 coins. A pack
// with no price above zero becomes a coin pack that costs 0.
ShopScene::DemoListViewItem* ShopScene::DemoListViewItem::createFromPrice(const ShopItemPrice* pack)
{
    if (!pack) return nullptr;
    SHOP_ITEM_TYPE kind = SHOP_ITEM_TYPE_COIN;
    float price = 0.f;
    if (pack->getCoinPrice() > 0.f) {
        price = pack->getCoinPrice();
    } else if (pack->getGemPrice() > 0.f) {
        kind = SHOP_ITEM_TYPE_GEM;
        price = pack->getGemPrice();
    } else if (pack->getMoneyPrice() > 0.f) {
        kind = SHOP_ITEM_TYPE_MONEY;
        price = pack->getMoneyPrice();
    }
    // The largest float prints as 39 digits, a point and six decimals, 46 characters in all, so 64
    // are enough.
    char priceText[64];
    std::snprintf(priceText, sizeof priceText, "%f", price);
    return create(pack->getIcon(), pack->getIcon(), pack->getQuantity(), price, priceText, pack->getName(),
                  pack->getItemTag(), pack->getIapIos(), pack->getIapAndroid(), pack->getIapWinphone(),
                  pack->getDescription(), kind);
}

// Gives the amount that the wallet is asked for, as an int between 0 and 2147483647. The test is
// written as a negated "greater than" so that a price that is not a number also gives 0.
int ShopScene::DemoListViewItem::getWholePrice() const
{
    // A negative or absurd catalogue price costs nothing rather than wrapping.
    if (!(_price > 0.f)) return 0;
    // As a float this limit is 2147483648, one more than an int can hold, so the test has to
    // include equality before the cast below.
    if (_price >= 2147483647.f) return 2147483647;
    // The cast drops the fraction: 4.99 becomes 4.
    return static_cast<int>(_price);
}

// Takes the price, adds the goods and commits both together, then tells the outside world. It
// serves coin and gem packs bought here as well as money packs that ShopIapPurchase delivers.
// False means that nothing was bought; the platform calls, the analytics and the social sync come
// only after the commit.
bool ShopScene::DemoListViewItem::purchaseSuccess()
{
    // Zero is let through. Refusing negative amounts also keeps the overflow test further down
    // from overflowing itself.
    if (_amount < 0) {
        STAGE_LOG_WARN("ShopScene: the pack \"%s\" gives %d; nothing is bought", _itemName.c_str(), _amount);
        return false;
    }
    const int price = getWholePrice();
    // What the record holds now, for putting it back when the writes are undone.
    PlayerInfo* player = PlayerInfo::getInstance();
    // The order is life, ice cream, coin, gem, magnet, double score; the setters in the failure
    // branch read the same indexes, so the two places must change together.
    const int before[6] = {Wallet::get(Wallet::Kind::Life),   Wallet::get(Wallet::Kind::IceCream),
                           Wallet::get(Wallet::Kind::Coin),   Wallet::get(Wallet::Kind::Gem),
                           Wallet::get(Wallet::Kind::Magnet), Wallet::get(Wallet::Kind::X2Score)};
    // Opened before the payment, so that the price and the goods are stored by one commit. Both
    // early returns below leave without committing.
    DatabaseTransaction transaction;
    // Pay from the copy that pays; a shortfall changes nothing.
    if (_moneyType == SHOP_ITEM_TYPE_COIN || _moneyType == SHOP_ITEM_TYPE_GEM) {
        // Money packs skip this branch, since the store has already charged for them.
        const Wallet::Kind currency = _moneyType == SHOP_ITEM_TYPE_COIN ? Wallet::Kind::Coin : Wallet::Kind::Gem;
        if (!Wallet::spend(currency, price)) {
            STAGE_LOG_INFO("ShopScene: %d %s do not pay for \"%s\"", Wallet::get(currency),
                           _moneyType == SHOP_ITEM_TYPE_COIN ? "coins" : "gems", _itemName.c_str());
            return false;
        }
    }
    // Has no value until getKind() succeeds, and is read only in that branch.
    Wallet::Kind kind;
    bool delivered = false;
    if (Wallet::getKind(_itemTag, kind)) {
        // The mirror step runs only when the credit worked, and both must succeed for the pack to
        // count as delivered.
        delivered = Wallet::credit(kind, _amount) && Wallet::mirror(kind, true);
    } else if (ShopItem* item = ShopItem::create(_itemTag)) {
        // Not part of the wallet: only its own item counts it.
        item->setIsPurchased(true);
        // Stops at the largest int instead of wrapping: with 2147483600 held and 100 bought,
        // 2147483600 is more than 2147483547, so the quantity becomes 2147483647.
        item->setQuantity(item->getQuantity() > 2147483647 - _amount ? 2147483647 : item->getQuantity() + _amount);
        delivered = item->updateShopItem();
    }
    // The commit is tried only after a successful delivery, so a payment without goods is not
    // committed.
    if (!delivered || !transaction.commit()) {
        STAGE_LOG_ERROR("ShopScene: \"%s\" could not be delivered; nothing is bought", _itemName.c_str());
        // The record in memory goes back to what is stored.
        if (player) {
            player->setLife(before[0]);
            player->setIceCream(before[1]);
            player->setCoin(before[2]);
            player->setGem(before[3]);
            player->setMagnet(before[4]);
            player->setX2Score(before[5]);
        }
        return false;
    }
    if (_itemTag == SHOP_ITEM_MOX_LIFE) jni_callCancelNotifyFullLife();
    const char* format = buyLabelFormat(_itemTag);
    // A tag without a label format sends no event, but the purchase still stands.
    if (*format) {
        char label[96];
        std::snprintf(label, sizeof label, format, _amount);
        jni_analytics_send_event("ShopCategory", "Buy", label, _amount);
    }
    SocialAdapter* social = SocialAdapter::getInstance();
    if (social->checkHasFBID()) social->shopSyncInformation(false);
    return true;
}

ShopScene::DemoListAdapter* ShopScene::DemoListAdapter::create()
{
    auto* adapter = new DemoListAdapter();
    adapter->autorelease();
    return adapter;
}

// Gives null for an index outside the list, which getFocusedItem() relies on when the category is
// empty.
ListViewItemv2* ShopScene::DemoListAdapter::getItemAtPosition(int index) const
{
    if (index < 0 || index >= getSize()) return nullptr;
    return _items.at(static_cast<std::size_t>(index));
}

void ShopScene::DemoListAdapter::addListViewItem(DemoListViewItem* item)
{
    // createFromPrice() gives null for a missing pack; dropping it here keeps null out of the
    // list.
    if (item) _items.pushBack(item);
}

// ---------------------------------------------------------------- making the shop

Scene* ShopScene::createScene()
{
    // The plain form is for a shop that goes on to the world map when left, so there is no
    // callback to run.
    return createScene(true, nullptr);
}

// willBeReplaced chooses how the back button leaves: true moves on to a new world map scene, false
// runs the callback and returns to the scene below. Null comes back when either the scene or the
// shop could not be made.
Scene* ShopScene::createScene(bool willBeReplaced, std::function<void()> callback)
{
    Scene* scene = Scene::create();
    ShopScene* shop = create();
    if (!scene || !shop) return nullptr;
    shop->setWillBeReplaced(willBeReplaced);
    shop->setShopCallBack(std::move(callback));
    scene->addChild(shop);
    return scene;
}

ShopScene::~ShopScene()
{
    // Gives back the reference that changeShopByCategoryTag() took on the current adapter.
    STAGE_SAFE_RELEASE_NULL(_adapter);
}

ShopScene* ShopScene::create()
{
    auto* shop = new ShopScene();
    if (shop->init()) {
        shop->autorelease();
        return shop;
    }
    delete shop;
    return nullptr;
}

// Hands the game scene and the no-life popup a way to open the shop. It has to run before either
// of them asks for one.
void ShopScene::installEntries()
{
    // A close callback means that the shop lies over a running game, so it is made to pop; without
    // one it is made to be replaced by the map.
    GameScene::setShopSceneFactory([](std::function<void()> onClose) -> Scene* {
        return onClose ? createScene(false, std::move(onClose)) : createScene();
    });
    NoLifePopup::setShopSceneFactory([] { return createScene(); });
}

// The order of the steps matters: the sheets come before the sprites that use their frames, and
// the boards and the list come before the first category, because filling the list writes to the
// board's labels.
bool ShopScene::init()
{
    if (!Layer::init()) return false;
    UiFactory::loadSheet(SHOP_SHEET);
    UiFactory::loadSheet(ICON_SHEET);
    Director* director = Director::getInstance();
    const Size visible = director->getVisibleSize();
    const Vec2 origin = director->getVisibleOrigin();

    if (Sprite* background = UiFactory::createSprite("shop_bg.png")) {
        background->setPosition(Vec2(origin.x + visible.width / 2.f, origin.y + visible.height / 2.f));
        addChild(background, 0);
    }
    buildCategoryButtons();
    buildBoards();
    buildList();
    // Fills the list directly, without a tap, which is why the matching button is switched on by
    // hand just below.
    changeShopByCategoryTag("bullet");
    if (!_categoryButtons.empty()) {
        _currentButton = _categoryButtons.front();
        _currentButton->setTogled();
        _currentButton->setBouncing(true);
    }

    // Index 0 makes the warning label and index 1 the splash label. Both start empty and
    // invisible; showMessage() gives them their text, place and fade each time, so either may also
    // be missing.
    const float messageSizes[2] = {18.f, 17.f};
    const float messageHeights[2] = {110.f, 120.f};
    for (int i = 0; i < 2; ++i) {
        Label* label = Label::createWithTTF("", FONT, messageSizes[i], Size::ZERO, TextHAlignment::CENTER);
        if (!label) continue;
        label->setColor(WARNING_RED);
        label->setPosition(Vec2(320.f, origin.y + messageHeights[i]));
        label->setOpacity(0);
        addChild(label, 20);
        (i == 0 ? _warningLabel : _splashLabel) = label;
    }

    // Drawn above the boards at 15 but below the messages at 20, so a message is not hidden by the
    // bar.
    _playerInfoBoard = PlayerInfoBoard::create();
    if (_playerInfoBoard) addChild(_playerInfoBoard, 15);
    jni_callHideAdmobBanner();
    return true;
}

void ShopScene::buildCategoryButtons()
{
    const Size visible = Director::getInstance()->getVisibleSize();
    for (const CategoryButton& category : CATEGORY_BUTTONS) {
        // A copy of the method pointer, so the lambda holds it by value and does not depend on the
        // loop variable.
        auto handler = category.handler;
        SimpleTogleButton* button = SimpleTogleButton::create(category.normal, category.selected, [this, handler](Ref* sender) {
            (this->*handler)(sender);
        });
        // Leaving a button out does not shift the others' tags, because the handlers look them up
        // by table row and not by place in _categoryButtons.
        if (!button) continue;
        button->setGroup(CATEGORY_GROUP);
        Menu* menu = Menu::createWithItem(button);
        menu->setPosition(Vec2::ZERO);
        // Half the width plus 12 leaves a margin of 12 points at the left: a button 100 points
        // wide has its centre at x = 62.
        button->setPosition(Vec2(button->getContentSize().width / 2.f + 12.f, visible.height * category.heightShare));
        addChild(menu, 5);
        _categoryButtons.push_back(button);
    }
}

void ShopScene::buildBoards()
{
    Director* director = Director::getInstance();
    const Size visible = director->getVisibleSize();
    const Vec2 origin = director->getVisibleOrigin();

    if (Sprite* info = UiFactory::createSprite("shop_info_board.png")) {
        info->setPosition(Vec2(320.f, origin.y + visible.height * 0.82f));
        addChild(info, 2);
        // The label is a child of the board, so it is centred with the board's own size and not
        // with screen positions.
        const Size size = info->getContentSize();
        _descriptionLabel = Label::createWithTTF("", FONT, 15.f, Size::ZERO, TextHAlignment::CENTER);
        if (_descriptionLabel) {
            _descriptionLabel->setPosition(Vec2(size.width / 2.f, size.height / 2.f));
            info->addChild(_descriptionLabel);
        }
    }
    if (Sprite* amount = UiFactory::createSprite("shop_amount_board.png")) {
        amount->setPosition(Vec2(320.f, origin.y + visible.height * 0.7f));
        addChild(amount, 2);
        const Size size = amount->getContentSize();
        _priceLabel = Label::createWithBMFont(PRICE_FONT, "");
        if (_priceLabel) {
            // The price is anchored at its right edge and the currency icon at its left, so a
            // longer price grows to the left and never runs into the icon.
            _priceLabel->setAnchorPoint(Vec2(1.f, 0.5f));
            _priceLabel->setPosition(Vec2(size.width * 0.67f, size.height * 0.45f));
            amount->addChild(_priceLabel);
        }
        _currencyIcon = UiFactory::createSprite("icon_coin.png");
        if (_currencyIcon) {
            _currencyFrame = "icon_coin.png";
            _currencyIcon->setAnchorPoint(Vec2(0.f, 0.5f));
            _currencyIcon->setPosition(Vec2(size.width * 0.7f, size.height * 0.5f));
            _currencyIcon->setScale(0.8f);
            amount->addChild(_currencyIcon);
        }
    }

    // One menu holds the buy, video and back buttons. It sits at zero, so their positions are the
    // layer's own coordinates.
    Menu* menu = Menu::create();
    menu->setPosition(Vec2::ZERO);
    addChild(menu, 6);
    if (Sprite* board = UiFactory::createSprite("shop_btn_buy_board.png")) {
        board->setAnchorPoint(Vec2(0.5f, 0.f));
        board->setPosition(Vec2(526.f, origin.y + 10.f));
        addChild(board, 3);
        _buyButton = SimpleMenuItem::create("shop_btn_buy.png", "", [this](Ref* sender) { buttonBuyClickHandler(sender); });
        if (_buyButton) {
            // The board is anchored at the middle of its bottom edge, so half its height is added
            // to put the button at its centre.
            _buyButton->setPosition(board->getPosition() + Vec2(0.f, board->getContentSize().height / 2.f));
            _buyButton->setBouncing(true);
            menu->addChild(_buyButton);
        }
    }
    if (Sprite* board = UiFactory::createSprite("shop_btn_watch_video_board.png")) {
        board->setAnchorPoint(Vec2(0.5f, 0.f));
        board->setPosition(Vec2(320.f, origin.y + 10.f));
        addChild(board, 3);
        // The button, both icons and the gem count are placed from this centre by shares of the
        // board's width, so they follow the board if its picture changes size.
        const Vec2 centre = board->getPosition() + Vec2(0.f, board->getContentSize().height / 2.f);
        if (SimpleMenuItem* video = SimpleMenuItem::create("shop_btn_watch_video.png", "",
                                                           [this](Ref* sender) { buttonWatchVideClickHandler(sender); })) {
            video->setPosition(centre);
            menu->addChild(video);
        }
        if (Sprite* icon = UiFactory::createSprite("shop_icon_video.png")) {
            icon->setPosition(centre + Vec2(-board->getContentSize().width * 0.28f, 0.f));
            addChild(icon, 7);
        }
        if (Sprite* gem = UiFactory::createSprite("icon_Gem.png")) {
            gem->setPosition(centre + Vec2(board->getContentSize().width * 0.3f, 0.f));
            addChild(gem, 7);
        }
        // Room for any 32-bit int: at most 11 characters and the closing zero.
        char gems[16];
        std::snprintf(gems, sizeof gems, "%d", PlayerConfigInfo::getInstance()->getFreeGemWatchVideo());
        _videoLabel = Label::createWithTTF(gems, FONT, 28.f);
        if (_videoLabel) {
            _videoLabel->setPosition(centre + Vec2(board->getContentSize().width * 0.43f, 0.f));
            addChild(_videoLabel, 7);
        }
    }
    if (SimpleMenuItem* back = SimpleMenuItem::create("back_btn.png", "back_btn_selected.png",
                                                      [this](Ref* sender) { buttonBackClickHandler(sender); })) {
        back->setAnchorPoint(Vec2(0.5f, 0.f));
        back->setPosition(Vec2(135.f, origin.y + 10.f));
        menu->addChild(back);
    }
}

void ShopScene::buildList()
{
    const Size visible = Director::getInstance()->getVisibleSize();
    // Stand-by size, used when the focus frame is not in the cache.
    Size frame(100.f, 100.f);
    if (SpriteFrame* focus = SpriteFrameCache::getInstance()->getSpriteFrameByName(FOCUS_FRAME))
        frame = focus->getOriginalSize();
    // Wide enough for four focus frames plus 4 points, and 15 points taller than one: a frame of
    // 100 by 100 gives a list of 404 by 115.
    const Size size(frame.width * 4.f + 4.f, frame.height + 15.f);
    const Vec2 centre(visible.width * 0.57f, visible.height * 0.4f);
    // The rectangle starts from its lower left corner, so half the size is taken off the centre:
    // with the centre at x = 400 and a width of 404, the list starts at 198.
    _list = SimpleHorizontalNode::create(Rect(centre.x - size.width / 2.f, centre.y - size.height / 2.f, size.width,
                                              size.height),
                                         FOCUS_FRAME, LIST_SPACING_PT);
    if (!_list) return;
    _list->setAnchorPoint(Vec2::ZERO);
    // Installed before any adapter is set, so that a selection reported while the first category
    // is filled reaches the board too.
    _list->setSelectionCallback([this](int index) { onFocusChanged(index); });
    addChild(_list, 4);
}

// ---------------------------------------------------------------- categories and the board

void ShopScene::changeShopByCategoryTag(const std::string& tag)
{
    // Held for the whole refill, so that a selection change it causes does not sound like a tap;
    // see onFocusChanged().
    _changingCategory = true;
    DemoListAdapter* adapter = DemoListAdapter::create();
    // The loop does not stop at the first match, so categories that share a tag are shown as one
    // list in catalogue order.
    for (ShopCategory* category : ShopConfigInfo::getInstance()->getShopCategories()) {
        if (category->getCategoryTag() != tag) continue;
        for (ShopItemPrice* pack : category->getShopItemPrices())
            adapter->addListViewItem(DemoListViewItem::createFromPrice(pack));
    }
    if (adapter->getSize() == 0) STAGE_LOG_WARN("ShopScene: no packs in the category \"%s\"", tag.c_str());
    // The adapter is autoreleased and would not outlive this call for long without its own
    // reference. The member's reference to the old one is dropped before the new one takes its
    // place.
    adapter->retain();
    STAGE_SAFE_RELEASE(_adapter);
    _adapter = adapter;
    _currentTag = tag;
    ++_refills;
    // _adapter has to be current before this call, because a selection callback looks up the
    // focused pack through it.
    if (_list) _list->setAdapter(_adapter);
    // With no packs there is nothing to focus, so the board is refreshed directly and the old
    // price and description are cleared.
    if (_adapter->getSize() == 0) refreshBoard();
    _changingCategory = false;
}

// Moves the bounce from the old button to the new one and refills the list. The click sounds even
// when nothing changes.
void ShopScene::onCategoryButton(SimpleTogleButton* button, const std::string& tag)
{
    UiFactory::playClick();
    // A second tap on the open category stops here, so the list keeps its place; a sender of
    // another type arrives as null.
    if (!button || button == _currentButton) return;
    if (_currentButton) _currentButton->setBouncing(false);
    _currentButton = button;
    _currentButton->setBouncing(true);
    changeShopByCategoryTag(tag);
}

// Defines one tap handler per table row. The cast gives null for a sender that is not a toggle
// button, and onCategoryButton() then does nothing but play the click.
#define POCKO_SHOP_CATEGORY_HANDLER(method, index)                                                  \
    void ShopScene::method(Ref* sender)                                                             \
    {                                                                                               \
        auto* button = dynamic_cast<SimpleTogleButton*>(sender);                                    \
        onCategoryButton(button, CATEGORY_BUTTONS[index].tag);                                      \
    }
POCKO_SHOP_CATEGORY_HANDLER(buttonKemClickHandler, 0)
POCKO_SHOP_CATEGORY_HANDLER(butttonLifeClickHandler, 1)
POCKO_SHOP_CATEGORY_HANDLER(butttonBoosterClickHandler, 2)
POCKO_SHOP_CATEGORY_HANDLER(butttonCoinClickHandler, 3)
#undef POCKO_SHOP_CATEGORY_HANDLER

std::string ShopScene::formatPrice(float price)
{
    char text[48];
    // Whole prices are shown without decimals and others with two: 100 gives "100" and 4.5 gives
    // "4.50".
    if (std::floor(price) != price) std::snprintf(text, sizeof text, "%.2f", price);
    else std::snprintf(text, sizeof text, "%d", static_cast<int>(price));
    return text;
}

// The one place that ties the list's selection to a pack; the board, the buy button and the state
// report all use it. Null means no adapter, no list or no pack at the selected index.
ShopScene::DemoListViewItem* ShopScene::getFocusedItem() const
{
    if (!_adapter || !_list) return nullptr;
    return dynamic_cast<DemoListViewItem*>(_adapter->getItemAtPosition(_list->getSelectedIndex()));
}

void ShopScene::refreshBoard()
{
    DemoListViewItem* item = getFocusedItem();
    // Without a focused pack both texts are emptied, while the currency icon keeps its last
    // picture.
    if (_priceLabel) _priceLabel->setString(item ? formatPrice(item->getPrice()) : "");
    if (_descriptionLabel) _descriptionLabel->setString(item ? item->getDescription() : "");
    if (!item) return;
    // Anything other than gems or money falls back to the coin picture.
    const char* frame = item->getMoneyType() == SHOP_ITEM_TYPE_GEM     ? "icon_Gem.png"
                        : item->getMoneyType() == SHOP_ITEM_TYPE_MONEY ? "shop_icon_cash.png"
                                                                       : "icon_coin.png";
    _currencyFrame = frame;
    if (_currencyIcon) {
        if (SpriteFrame* picture = SpriteFrameCache::getInstance()->getSpriteFrameByName(frame))
            _currencyIcon->setSpriteFrame(picture);
    }
}

void ShopScene::onFocusChanged(int)
{
    // A click is heard when the player moves the focus, but not when a category change does; the
    // board is refreshed in both cases.
    if (!_changingCategory) UiFactory::playClick();
    refreshBoard();
}

std::string ShopScene::getPriceLabelText() const
{
    return _priceLabel ? _priceLabel->getString() : "";
}

std::string ShopScene::getDescriptionText() const
{
    return _descriptionLabel ? _descriptionLabel->getString() : "";
}

// ---------------------------------------------------------------- buying

void ShopScene::buttonBuyClickHandler(Ref*)
{
    UiFactory::playClick();
    // The pack bought is the one the board and the focus frame show.
    DemoListViewItem* item = getFocusedItem();
    if (!item) return;
    // Coins and gems are settled before this method returns. Money only starts a request, and its
    // result arrives later through onPurchaseDelivered().
    switch (item->getMoneyType()) {
    case SHOP_ITEM_TYPE_GEM:
    case SHOP_ITEM_TYPE_COIN: {
        const bool gems = item->getMoneyType() == SHOP_ITEM_TYPE_GEM;
        // Checked first so that a plain shortfall is answered without opening a transaction;
        // purchaseSuccess() still does its own spending test.
        if (!Wallet::canAfford(gems ? Wallet::Kind::Gem : Wallet::Kind::Coin, item->getWholePrice())) {
            warningNotEnough(gems ? "gems" : "coins");
            return;
        }
        if (!item->purchaseSuccess()) {
            warningNotEnough(gems ? "gems" : "coins");
            return;
        }
        // The bar does not follow the player record by itself, so it is redrawn after the wallet
        // has changed.
        if (_playerInfoBoard) _playerInfoBoard->updatePlayerInfoBoard();
        warningSuccess(item->getItemName());
        break;
    }
    case SHOP_ITEM_TYPE_MONEY:
        // No callback is passed, so a success comes back through the delivered callback that
        // onEnter() installed. Nothing is credited at this point.
        ShopIapPurchase::getInstance()->start(item->getIapAndroid());
        break;
    }
}

// Only the display is updated here, since the wallet was already changed by ShopIapPurchase. The
// name is copied into the action because the reference may be gone by the time it runs.
void ShopScene::onPurchaseDelivered(const std::string& itemName)
{
    // The board is redrawn on the next frame, outside the answer's post.
    runAction(CallFunc::create([this, itemName] {
        if (_playerInfoBoard) _playerInfoBoard->updatePlayerInfoBoard();
        warningSuccess(itemName);
    }));
}

// ---------------------------------------------------------------- the video for gems

void ShopScene::buttonWatchVideClickHandler(Ref*)
{
    UiFactory::playClick();
    // Stops before anything is observed or the music is paused, so there is nothing to undo.
    if (!jni_callCanPlayVideoAds()) {
        splashInformation(NO_VIDEO_TEXT, SPLASH_SECONDS, WARNING_RED);
        return;
    }
    // The observer is in place before the video is started, so an early answer is not missed.
    OneTimeObserver::observeOnce(this, VIDEO_WATCHED_MESSAGE, [this](Ref* message) { onVideoAnswer(message); });
    AudioEngine* audio = AudioEngine::getInstance();
    // Music that is switched off or not playing is left alone.
    if (UiFactory::isMusicOn() && audio->isBackgroundMusicPlaying()) audio->pauseBackgroundMusic();
    jni_callPlayVideoAds();
}

// Puts the answer off to an action on the shop, which then credits the gems, shows the outcome and
// reports it. Any answer other than a success message, including null, counts as a failed video.
void ShopScene::onVideoAnswer(Ref* message)
{
    // The action runs after this call has returned, so the message needs its own reference until
    // then; the release at the end of the action matches it.
    if (message) message->retain();
    runAction(CallFunc::create([this, message] {
        auto* answer = dynamic_cast<SocialMessage*>(message);
        std::string text;
        const char* label = "Fail";
        if (answer && answer->getMessageType() == SOCIAL_MESSAGE_SUCCESS) {
            // A negative configured reward counts as 0, so watching a video cannot take gems away.
            const int gems = std::max(PlayerConfigInfo::getInstance()->getFreeGemWatchVideo(), 0);
            // The success text and label are set only when both steps worked; otherwise the player
            // sees the failure text even though the video was watched.
            if (Wallet::credit(Wallet::Kind::Gem, gems) && Wallet::mirror(Wallet::Kind::Gem, true)) {
                SocialAdapter* social = SocialAdapter::getInstance();
                if (social->checkHasFBID()) social->shopSyncInformation(false);
                if (_playerInfoBoard) _playerInfoBoard->updatePlayerInfoBoard();
                char reward[96];
                std::snprintf(reward, sizeof reward, VIDEO_REWARD_TEXT, gems);
                text = reward;
                label = "Success";
            } else {
                text = VIDEO_FAILED_TEXT;
            }
        } else {
            text = VIDEO_FAILED_TEXT;
        }
        splashInformation(text, SPLASH_SECONDS, WARNING_RED);
        // Sent for both outcomes, with "Success" or "Fail" as the label.
        jni_analytics_send_event("ShopCategory", "WatchVideo", label, 1);
        if (message) message->release();
    }));
}

// ---------------------------------------------------------------- messages

void ShopScene::showMessage(Label* label, const Vec2& at, const std::string& text, float riseSeconds)
{
    // Kept even when the label is missing, so the state report can still tell which message was
    // due.
    _lastMessage = text;
    if (!label) return;
    // Without this the old sequence would go on moving and fading the label under the new text.
    label->stopAllActions();
    // The rise is relative, so the label has to go back to its start each time, or each message
    // would begin higher than the last.
    label->setPosition(at);
    label->setString(text);
    label->setOpacity(0);
    // The steps run one after another, so a message lasts riseSeconds plus two fades. It ends
    // invisible, which is also the state in which the label was created.
    label->runAction(Sequence::create(FadeIn::create(MESSAGE_FADE_SECONDS),
                                      MoveBy::create(riseSeconds, Vec2(0.f, MESSAGE_RISE_PT)),
                                      FadeOut::create(MESSAGE_FADE_SECONDS), nullptr));
}

void ShopScene::warningNotEnough(const std::string& what)
{
    showMessage(_warningLabel, Vec2(320.f, 70.f), formatText(NOT_ENOUGH_TEXT, what), MESSAGE_RISE_SECONDS);
}

void ShopScene::warningSuccess(const std::string& name)
{
    showMessage(_warningLabel, Vec2(320.f, 70.f), formatText(SUCCESS_TEXT, name), MESSAGE_RISE_SECONDS);
}

void ShopScene::splashInformation(const std::string& text, float seconds, const Color3B& colour)
{
    // The colour stays on the label, which is why each caller passes the one it wants.
    if (_splashLabel) _splashLabel->setColor(colour);
    showMessage(_splashLabel, Vec2(350.f, 70.f), text, seconds);
}

// ---------------------------------------------------------------- leaving

void ShopScene::buttonBackClickHandler(Ref*)
{
    // Once leaving has begun, further taps or back keys do nothing, so a transition or pop is not
    // started twice.
    if (_leaving) return;
    UiFactory::playClick();
    Director* director = Director::getInstance();
    if (_willBeReplaced) {
        Scene* map = LoadingScene::createWorldMapScene();
        // Without a map the shop stays open, and _leaving is still false, so the player can try
        // again.
        if (!map) return;
        _leaving = true;
        // The frames are dropped before the textures, so that a texture which only those frames
        // used can go as well.
        SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
        TextureCache::getInstance()->removeUnusedTextures();
        TransitionsManager::sharedManager()->transitionScene(TransitionsManager::DEFAULT_TRANSITION,
                                                             TransitionsManager::DEFAULT_SECONDS, map);
        return;
    }
    // Set before the callback runs, so a callback that leads back here returns at the guard above.
    _leaving = true;
    // Kept alive until the pop is done: the callback may drop the last owner.
    retain();
    // Runs while the shop is still in its scene; the pop and the clean-up follow.
    if (_returnCallback) _returnCallback();
    // The shop was pushed over the game: the game's scene comes back.
    if (getParent() && getParent() == director->getRunningScene()) director->popScene();
    // Only the shop's own sheet is dropped; the icon sheet that init() also loaded stays.
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(SHOP_SHEET);
    removeFromParentAndCleanup(true);
    // Matches the retain() above. It may be the last reference, so nothing may touch the shop's
    // members after this line.
    release();
}

void ShopScene::onKeyReleased(int code)
{
    if (!_list) return;
    switch (static_cast<KeyCode>(code)) {
    case KeyCode::KEY_BACK:
        // The key takes the same path as the back button, including its guard against leaving
        // twice.
        buttonBackClickHandler(this);
        break;
    case KeyCode::KEY_LEFT_ARROW:
        // At the first pack this asks for index -1, and the right key can ask for one past the
        // end; the bounds are left to the list.
        _list->selectItemAtIndex(_list->getSelectedIndex() - 1);
        break;
    case KeyCode::KEY_RIGHT_ARROW:
        _list->selectItemAtIndex(_list->getSelectedIndex() + 1);
        break;
    default:
        break;
    }
}

void ShopScene::onMouseScroll(float scrollY)
{
    // One notch moves the list by one slot; turning the wheel towards the
    // player (down) brings the later packs in.
    if (!_list || scrollY == 0.f) return;
    // One slot is an item's width plus the gap: 100 and 10 make a step of 110 points.
    const float slot = static_cast<float>(_list->getItemWidth() + _list->getSpacing());
    const float x = _list->getContentX();
    // The step is cut at the scroll limits: from -250 with a step of -100 and a lower limit of
    // -300, the target is -300 and the list moves only -50.
    const float target = std::max(_list->getLimitMin(), std::min(x + (scrollY > 0.f ? slot : -slot), _list->getLimitMax()));
    _list->scrollWithDistance(target - x);
}

// Connects the shop to input, purchases and reports. These callbacks capture `this`, so what is
// installed here in longer-lived objects is taken back in onExit().
void ShopScene::onEnter()
{
    Layer::onEnter();
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode code, Event*) { onKeyReleased(static_cast<int>(code)); };
    dispatcher->addEventListenerWithSceneGraphPriority(keys, this);
    auto* wheel = EventListenerMouse::create();
    wheel->onMouseScroll = [this](float, float scrollY, Event*) { onMouseScroll(scrollY); };
    dispatcher->addEventListenerWithSceneGraphPriority(wheel, this);

    ShopIapPurchase::getInstance()->setDeliveredCallback(
        [this](const std::string& itemName) { onPurchaseDelivered(itemName); });
    // The record may have changed between init() and now, so the bar is read again.
    if (_playerInfoBoard) _playerInfoBoard->updatePlayerInfoBoard();

    RunReport::setSection(STATE_KEY, [this] { return getStateJson(); });
    // The packs in the list are touchable too: a replay taps them by picture.
    UiStateReport::setTouchAreas(this, [this] {
        std::vector<UiStateReport::Item> items;
        if (!_list || !_list->isVisible()) return items;
        const Rect clip(_list->convertToWorldSpace(Vec2::ZERO), _list->getContentSize());
        // Only the part of each pack inside the list is given as touchable: a view from 50 to 150
        // in a list starting at 80 yields 80 to 150, 70 points wide.
        for (ShopItemSprite* view : _list->getVisibleViews()) {
            const Size size(static_cast<float>(_list->getItemWidth()), static_cast<float>(_list->getItemHeight()));
            const Vec2 centre = view->getParent()->convertToWorldSpace(view->getPosition());
            const float left = std::max(centre.x - size.width / 2.f, clip.getMinX());
            const float right = std::min(centre.x + size.width / 2.f, clip.getMaxX());
            // Nothing of this view lies inside the list, so it has no touchable part.
            if (right <= left) continue;
            items.push_back({view->getItemFrame(), Rect(left, centre.y - size.height / 2.f, right - left, size.height),
                             true});
        }
        return items;
    });
}

void ShopScene::onExit()
{
    // Purchases still pending go on without the shop: ShopIapPurchase credits them when they are
    // answered, but no longer calls this object.
    ShopIapPurchase::getInstance()->setDeliveredCallback(nullptr);
    // Drops the observers registered under the shop, so that a late notification does not reach a
    // closed screen.
    NotificationCenter::getInstance()->removeAllObservers(this);
    UiStateReport::removeTouchAreas(this);
    RunReport::removeSection(STATE_KEY);
    Layer::onExit();
}

// Writes the shop's visible state as one JSON object for the run report. It only reads members and
// copes with a missing adapter, list, label or focused pack.
std::string ShopScene::getStateJson() const
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
    out.StartObject();
    out.Key("category");
    out.String(_currentTag.c_str());
    out.Key("packs");
    out.Int(_adapter ? _adapter->getSize() : 0);
    out.Key("selected");
    // -1 stands for a missing list.
    out.Int(_list ? _list->getSelectedIndex() : -1);
    DemoListViewItem* item = getFocusedItem();
    out.Key("pack");
    if (item) out.String(item->getItemName().c_str());
    else out.Null();
    out.Key("price");
    out.String(getPriceLabelText().c_str());
    out.Key("list_x");
    // Rounded to three decimals, so 12.34567 is written as 12.346 and tiny float differences do
    // not show in the report.
    out.Double(_list ? std::round(_list->getContentX() * 1000.0) / 1000.0 : 0.0);
    out.Key("message");
    // The last text given to showMessage(), which stays here after the label has faded.
    out.String(_lastMessage.c_str());
    out.Key("pushed");
    // The flag is stored the other way round: true here means that leaving pops back to the scene
    // below.
    out.Bool(!_willBeReplaced);
    out.Key("pending_purchases");
    out.StartArray();
    // The list belongs to the whole process, so it can hold purchases begun during an earlier
    // visit to the shop.
    for (const std::string& product : ShopIapPurchase::getInstance()->getPending()) out.String(product.c_str());
    out.EndArray();
    out.EndObject();
    return buffer.GetString();
}
