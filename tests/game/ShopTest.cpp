// The shop on the packaged catalogue and a fresh database: prices as shown,
// paying and delivering through both copies of the wallet, the store's
// answers (late, unlisted, failed), the video for gems, the pack list's tap,
// drag and fling, the category toggles, and the pre-level popup with its
// boosters and the buy popup.
#include <cmath>
#include <vector>

#include "UiTestSupport.h"
#include "data/ShopConfigInfo.h"
#include "data/ShopItem.h"
#include "data/ShopItemPrice.h"
#include "data/Wallet.h"
#include "engine/core/RefString.h"
#include "engine/scene/Sprite.h"
#include "game/LevelScore.h"
#include "game/PlayerConfigInfo.h"
#include "map/BuyPopup.h"
#include "map/ConfirmPlayPopup.h"
#include "platform/NotificationNames.h"
#include "platform/SocialMessage.h"
#include "engine/platform/RunReport.h"
#include "engine/scene/SpriteFrameCache.h"
#include "shop/PlayerInfoBoard.h"
#include "shop/ShopIapPurchase.h"
#include "shop/ShopItemSprite.h"
#include "shop/ShopScene.h"
#include "shop/SimpleHorizontalNode.h"
#include "shop/SimpleTogleButton.h"
#include "ui/UiFactory.h"

using namespace ui_test;
using stage::Vec2;

namespace {

// What the wallet item of a kind holds in the database.
int storedItem(Wallet::Kind kind)
{
    // The row is read afresh instead of going through Wallet::get, so a test can compare the two
    // copies. A missing item gives -1, which none of the expected amounts equals, so it fails the
    // comparison instead of passing as zero.
    ShopItem* item = ShopItem::create(Wallet::getTag(kind));
    return item ? item->getQuantity() : -1;
}

// Fixture for everything that needs the shop's catalogue or a wallet. It holds one reference to
// the scene made by openShop and gives it up in TearDown, so the shop pointer a test received
// stays valid even after another scene has replaced it.
class ShopTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // resetGameSingletons does not destroy the catalogue, so it is dropped here and again in
        // TearDown; otherwise one test's loaded packs would carry over into the next.
        ShopConfigInfo::destroyInstance();
        // Requests left pending by an earlier test would break the exact comparisons with
        // getPending.
        ShopIapPurchase::getInstance()->clear();
    }
    void TearDown() override
    {
        // The macro skips a null pointer, so tests that never call openShop pass through here too.
        // The scene goes before the base fixture is torn down.
        STAGE_SAFE_RELEASE_NULL(shopScene);
        ShopIapPurchase::getInstance()->clear();
        UiTest::TearDown();
        ShopConfigInfo::destroyInstance();
    }

    // The shop as the running scene, on the category, with pack `index` focused.
    ShopScene* openShop(const std::string& category = "bullet", int index = 0)
    {
        shopScene = ShopScene::createScene();
        if (!shopScene) return nullptr;
        // This reference belongs to the fixture. Call openShop at most once in a test, because a
        // second call would overwrite shopScene without releasing the first scene.
        shopScene->retain();
        stage::Director::getInstance()->replaceScene(shopScene);
        // The scene change needs frames to take effect, and the list should be in place before a
        // pack is selected.
        runFrames(2);
        // The shop layer is expected as the scene's first child. If another node comes first the
        // cast gives null, which the callers catch with ASSERT_NE.
        auto* shop = dynamic_cast<ShopScene*>(shopScene->getChildren().front());
        if (!shop) return nullptr;
        // The shop opens on "bullet", so that category needs no change; the others refill the list
        // first, and only then does the index refer to the right packs.
        if (category != "bullet") shop->changeShopByCategoryTag(category);
        shop->getList()->selectItemAtIndex(index);
        runFrames(1);
        return shop;
    }

    // Plays the store's part by posting the same notification the shop listens for. A failed
    // answer carries no product at all, so the product argument has no effect when success is
    // false.
    void postPurchase(bool success, const std::string& product)
    {
        stage::NotificationCenter::getInstance()->postNotification(
            SHOP_IAP_RESPONSE_MESSAGE, SocialMessage::create(success ? SOCIAL_MESSAGE_SUCCESS : SOCIAL_MESSAGE_FAILED,
                                                             success ? stage::RefString::create(product) : nullptr));
    }

    stage::Scene* shopScene = nullptr;
};

// ---------------------------------------------------------------- prices

struct PriceCase {
    // Becomes part of the test's name, so it must be unique within the table and hold only
    // letters, digits and underscores. The same goes for the name in the other case tables.
    const char* name;
    float price;
    const char* shown;
};

// formatPrice is static and needs neither scene nor database, so these cases run without the shop
// fixture.
class ShopPrice : public testing::TestWithParam<PriceCase> {};

TEST_P(ShopPrice, ShowsCentsOnlyWhenThereAreAny)
{
    EXPECT_EQ(ShopScene::formatPrice(GetParam().price), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Prices, ShopPrice,
                         testing::Values(PriceCase{"Money", 2.99f, "2.99"}, PriceCase{"Coins", 300.f, "300"},
                                         PriceCase{"Free", 0.f, "0"}),
                         [](const testing::TestParamInfo<PriceCase>& p) { return std::string(p.param.name); });

// Changes the selection within one category and reads the board straight away: price and icon have
// to follow the focus in the same call, without waiting for a frame or a refill.
TEST_F(ShopTest, BoardShowsTheFocusedPacksPriceAndCurrency)
{
    // The third pack of coins and gems is sold for money.
    ShopScene* shop = openShop("coin", 2);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getPriceLabelText(), "0.99");
    EXPECT_EQ(shop->getCurrencyIconFrame(), "shop_icon_cash.png");
    shop->getList()->selectItemAtIndex(0);
    EXPECT_EQ(shop->getPriceLabelText(), "5");
    EXPECT_EQ(shop->getCurrencyIconFrame(), "icon_Gem.png");
}

// ---------------------------------------------------------------- coins and gems

struct BuyCase {
    const char* name;
    const char* category;
    int index;
    Wallet::Kind currency;
    // Amount of the currency put into the wallet before the purchase.
    int held;
    Wallet::Kind goods;
    // Also decides what should be paid: above 0 the full price is expected to leave the wallet, at
    // 0 nothing.
    int delivered;  // 0: refused
    const char* message;
};

class ShopBuy : public ShopTest, public testing::WithParamInterface<BuyCase> {};

// Each amount is checked twice, through Wallet::get and through storedItem, because a purchase
// that updates only one copy would look right until the game is restarted.
TEST_P(ShopBuy, PaysFromBothCopiesOrChangesNothing)
{
    const BuyCase& c = GetParam();
    ASSERT_TRUE(Wallet::set(c.currency, c.held));
    // A fresh database may already grant some of the goods, so the delivery is checked as a
    // difference and not as an absolute count.
    const int goodsBefore = Wallet::get(c.goods);
    ShopScene* shop = openShop(c.category, c.index);
    ASSERT_NE(shop, nullptr);
    // Taken from the focused pack, not from the table. For "Scoop" it is 100: holding 100 must
    // leave 100 - 100 = 0, while holding 99 is refused and must leave 99 - 0 = 99.
    const int price = shop->getFocusedItem()->getWholePrice();

    shop->buttonBuyClickHandler(nullptr);

    EXPECT_EQ(shop->getLastMessage(), c.message);
    const int paid = c.delivered > 0 ? price : 0;
    EXPECT_EQ(Wallet::get(c.currency), c.held - paid);
    EXPECT_EQ(storedItem(c.currency), c.held - paid);
    EXPECT_EQ(Wallet::get(c.goods), goodsBefore + c.delivered);
    EXPECT_EQ(storedItem(c.goods), goodsBefore + c.delivered);
    // The coin counter is compared in the gem cases as well, where it shows that paying with gems
    // leaves the displayed coins in step with the wallet.
    EXPECT_EQ(shop->getPlayerInfoBoard()->getCounterText(PlayerInfoBoard::COUNTER_COIN),
              std::to_string(Wallet::get(Wallet::Kind::Coin)));
}

// Each pack is tried with exactly its price and with one less, 100 and 99 coins or 5 and 4 gems,
// so a comparison that is off by one fails one case of the pair.
INSTANTIATE_TEST_SUITE_P(
    Packs, ShopBuy,
    testing::Values(
        // "Scoop": 10 ice creams for 100 coins.
        BuyCase{"ExactCoinsLeaveZero", "bullet", 0, Wallet::Kind::Coin, 100, Wallet::Kind::IceCream, 10,
                "Your purchase Scoop successful"},
        BuyCase{"OneCoinShort", "bullet", 0, Wallet::Kind::Coin, 99, Wallet::Kind::IceCream, 0, "You need more coins"},
        // "One more try": 1 life for 5 gems.
        BuyCase{"LivesForExactGems", "life", 0, Wallet::Kind::Gem, 5, Wallet::Kind::Life, 1,
                "Your purchase One more try successful"},
        BuyCase{"OneGemShort", "life", 0, Wallet::Kind::Gem, 4, Wallet::Kind::Life, 0, "You need more gems"}),
    [](const testing::TestParamInfo<BuyCase>& p) { return std::string(p.param.name); });

TEST_F(ShopTest, PackWithoutAnyPriceIsFreeInCoins)
{
    // With no coins at all the purchase can only succeed if the price really is zero.
    ASSERT_TRUE(Wallet::set(Wallet::Kind::Coin, 0));
    const int lives = Wallet::get(Wallet::Kind::Life);
    // All three prices are 0 and no store product is named, so nothing in the pack points to a
    // currency. The 2 is the quantity, which is why two lives are expected below.
    ShopItemPrice* pack = ShopItemPrice::create("Gift", SHOP_ITEM_MOX_LIFE, "shop_pack_life_1.png", "", "", "", "life",
                                                2, 0.f, 0.f, 0.f, "A gift.");
    ASSERT_NE(pack, nullptr);
    ShopScene::DemoListViewItem* item = ShopScene::DemoListViewItem::createFromPrice(pack);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getMoneyType(), ShopScene::SHOP_ITEM_TYPE_COIN);
    EXPECT_EQ(ShopScene::formatPrice(item->getPrice()), "0");
    // Called on the item itself, with no shop scene open: delivery must not depend on the shop's
    // board or messages.
    EXPECT_TRUE(item->purchaseSuccess());
    EXPECT_EQ(Wallet::get(Wallet::Kind::Life), lives + 2);
    EXPECT_EQ(storedItem(Wallet::Kind::Life), lives + 2);
    EXPECT_EQ(Wallet::get(Wallet::Kind::Coin), 0);
}

// ---------------------------------------------------------------- the store's answers

struct IapCase {
    const char* name;
    bool success;
    const char* answered;  // "" answers the requested product
    // Replaces the shop with an empty scene between the request and the answer.
    bool leaveShopFirst;
    int gemsDelivered;
    // Number of requests still waiting after the answer: a failed one is closed and leaves 0,
    // while an answer for an unlisted product leaves the original request open, so 1.
    std::size_t stillPending;
};

class ShopStore : public ShopTest, public testing::WithParamInterface<IapCase> {};

// Requests a money pack, answers in the store's place and then repeats the answer. The credit must
// hang on the pending request and not on the shop being open, and a request may be used up only
// once.
TEST_P(ShopStore, CreditsTheRequestedPackOnce)
{
    const IapCase& c = GetParam();
    ShopScene* shop = openShop("coin", 2);
    ASSERT_NE(shop, nullptr);
    const std::string requested = shop->getFocusedItem()->getIapAndroid();
    // Ties the table to the catalogue: the expected 15 gems belong to this product, so a reordered
    // catalogue stops the test here and not at a confusing gem count.
    ASSERT_EQ(requested, "mox_gem_15");
    const int gems = Wallet::get(Wallet::Kind::Gem);
    shop->buttonBuyClickHandler(nullptr);
    ASSERT_EQ(ShopIapPurchase::getInstance()->getPending(), std::vector<std::string>{requested});
    // Nothing is credited before the store answers.
    EXPECT_EQ(Wallet::get(Wallet::Kind::Gem), gems);

    if (c.leaveShopFirst) {
        stage::Scene* elsewhere = stage::Scene::create();
        stage::Director::getInstance()->replaceScene(elsewhere);
        // Lets the shop really leave the stage before the answer arrives. The fixture's reference
        // still keeps the scene object alive.
        runFrames(2);
    }
    const std::string answer = *c.answered ? c.answered : requested;
    postPurchase(c.success, answer);
    runFrames(2);
    EXPECT_EQ(Wallet::get(Wallet::Kind::Gem), gems + c.gemsDelivered);
    EXPECT_EQ(storedItem(Wallet::Kind::Gem), gems + c.gemsDelivered);
    EXPECT_EQ(ShopIapPurchase::getInstance()->getPending().size(), c.stillPending);
    // The message is checked only while the shop is the running scene; after leaving it, the
    // delivery alone counts.
    if (c.gemsDelivered > 0 && !c.leaveShopFirst) {
        EXPECT_EQ(shop->getLastMessage(), "Your purchase Handful of gems successful");
    }

    // The same answer again buys nothing more.
    postPurchase(c.success, answer);
    runFrames(2);
    // For the 15-gem pack the total must stay at gems + 15 and not reach gems + 30.
    EXPECT_EQ(Wallet::get(Wallet::Kind::Gem), gems + c.gemsDelivered);
}

INSTANTIATE_TEST_SUITE_P(Answers, ShopStore,
                         testing::Values(IapCase{"RequestedPack", true, "", false, 15, 0},
                                         IapCase{"DeliveredAfterLeavingTheShop", true, "", true, 15, 0},
                                         IapCase{"UnlistedProductChangesNothing", true, "mox_gem_9999", false, 0, 1},
                                         IapCase{"FailedPurchaseChangesNothing", false, "", false, 0, 0}),
                         [](const testing::TestParamInfo<IapCase>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------- the video for gems

struct VideoCase {
    const char* name;
    // JSON for the host that startHost launches; it decides whether a video is available and how
    // many frames it lasts.
    const char* hostSettings;
    bool rewarded;
};

class ShopVideoWithHost : public ShopTest, public testing::WithParamInterface<VideoCase> {};

TEST_P(ShopVideoWithHost, GivesGemsOnlyForAWatchedVideo)
{
    const VideoCase& c = GetParam();
    // The host has to be running before the shop opens and the video button is tapped.
    startHost(c.hostSettings);
    ShopScene* shop = openShop();
    ASSERT_NE(shop, nullptr);
    const int gems = Wallet::get(Wallet::Kind::Gem);
    const int reward = PlayerConfigInfo::getInstance()->getFreeGemWatchVideo();
    // With a reward of 0 the watched and the refused case would give the same wallet, and the
    // checks below would prove nothing.
    ASSERT_GT(reward, 0);
    ASSERT_TRUE(tapItem("shop_btn_watch_video.png"));
    // Longer than the 5 frames the watched video lasts, which leaves time for the reward to
    // arrive.
    runFrames(20);

    const int delivered = c.rewarded ? reward : 0;
    EXPECT_EQ(Wallet::get(Wallet::Kind::Gem), gems + delivered);
    EXPECT_EQ(storedItem(Wallet::Kind::Gem), gems + delivered);
    // Without an available video the shop must not ask the host to show one, so the count is 0 and
    // not merely an unrewarded 1.
    EXPECT_EQ(hostCalls("showVideoAd"), c.rewarded ? 1 : 0);
    if (c.rewarded) {
        EXPECT_EQ(shop->getLastMessage(), "You've just received " + std::to_string(reward) + " gems!");
        EXPECT_EQ(hostCalls("analyticsSendEvent"), 1);
    } else {
        EXPECT_EQ(shop->getLastMessage(), ShopScene::NO_VIDEO_TEXT);
    }
}

INSTANTIATE_TEST_SUITE_P(Videos, ShopVideoWithHost,
                         testing::Values(VideoCase{"Watched", R"({"video": {"available": true, "frames": 5}})", true},
                                         VideoCase{"NoVideo", R"({"video": {"available": false}})", false}),
                         [](const testing::TestParamInfo<VideoCase>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------- the pack list

class CountingAdapter : public BaseListAdapter {
public:
    // Fills the adapter with entries that differ only in the number i + 1. Each is retained here
    // because the adapter, not the list, owns them; the destructor gives the references back.
    explicit CountingAdapter(int size)
    {
        for (int i = 0; i < size; ++i) {
            auto* item = ShopScene::DemoListViewItem::create("shop_pack_kem_1.png", "shop_pack_kem_1.png", i + 1, 1.f,
                                                             "1", "pack", SHOP_ITEM_MOX_COIN, "", "", "", "",
                                                             ShopScene::SHOP_ITEM_TYPE_COIN);
            item->retain();
            items.push_back(item);
        }
    }
    ~CountingAdapter() override
    {
        for (ListViewItemv2* item : items) item->release();
    }
    int getSize() const override { return static_cast<int>(items.size()); }
    ListViewItemv2* getItemAtPosition(int index) const override
    {
        // The range is checked on the signed index before the cast, since a negative value turned
        // into size_t would become a huge one. Outside the range the list gets null.
        return index >= 0 && index < getSize() ? items[static_cast<std::size_t>(index)] : nullptr;
    }
    std::vector<ListViewItemv2*> items;
};

// One finger gesture and its expected result. Distances between neighbouring path values matter as
// much as the total, because each step takes one frame and so also sets the speed.
struct GestureCase {
    const char* name;
    int entries;
    // Finger x positions, one a frame, from the press to the release.
    std::vector<float> path;
    int tapped;        // index selected by the tap, -1 for none
    bool flings;       // still moving on its own after the release
    // NaN marks the unchecked cases because 0 is itself a real resting place, the one the narrow
    // list returns to.
    float restX;       // where the content settles (NaN: not checked)
};

class ListGesture : public ShopTest, public testing::WithParamInterface<GestureCase> {};

// Drives the list through the event dispatcher like a real finger and looks at it at three
// moments: right after the release, three frames later and once all motion has ended.
TEST_P(ListGesture, TapDragAndFlingFollowTheirThresholds)
{
    const GestureCase& c = GetParam();
    UiFactory::loadSheet("shop.plist");
    SimpleHorizontalNode* list =
        SimpleHorizontalNode::create(stage::Rect(20.f, 100.f, 400.f, 160.f), ShopScene::FOCUS_FRAME, 4);
    ASSERT_NE(list, nullptr);
    list->retain();
    scene->addChild(list);
    auto* adapter = new CountingAdapter(c.entries);
    list->setAdapter(adapter);
    // The new adapter starts with one reference held by the test. After this release only the
    // list's own reference keeps it alive, so the pointer must not be used any more.
    adapter->release();
    std::vector<int> selections;
    // The callback writes to a local vector by reference, so the list has to be gone before the
    // test returns.
    list->setSelectionCallback([&selections](int index) { selections.push_back(index); });
    runFrames(1);

    // The list starts at 100 and is 160 high, so 180 is its vertical middle and the finger stays
    // inside it throughout.
    const float y = 100.f + 80.f;
    auto* events = stage::Director::getInstance()->getEventDispatcher();
    events->dispatchTouch(stage::TouchPhase::BEGAN, 1, Vec2(c.path.front(), y));
    for (std::size_t i = 1; i < c.path.size(); ++i) {
        // The frame comes before the move, so the steps are one frame apart. Sending them all in
        // one frame would leave no elapsed time to derive a speed from.
        runFrames(1);
        events->dispatchTouch(stage::TouchPhase::MOVED, 1, Vec2(c.path[i], y));
    }
    // Taken before the release, since a fling or spring-back starts from this position.
    const float heldX = list->getContentX();
    events->dispatchTouch(stage::TouchPhase::ENDED, 1, Vec2(c.path.back(), y));

    if (c.tapped >= 0) {
        EXPECT_EQ(selections, std::vector<int>{c.tapped});
        EXPECT_EQ(list->getCurrentFocusedItem(), c.tapped);
    } else {
        EXPECT_TRUE(selections.empty());
        EXPECT_EQ(list->getCurrentFocusedItem(), -1);
    }
    // Compares two truth values, so it also fails when a tap or slow drag starts a fling it should
    // not.
    EXPECT_EQ(list->getMotion() == SimpleHorizontalNode::MOTION_FLING, c.flings);
    runFrames(3);
    if (c.flings) {
        // The finger moved left, so the content's x must go on falling. The 10-point margin tells
        // a real fling from a small settling move.
        EXPECT_LT(list->getContentX(), heldX - 10.f);
    } else if (c.tapped < 0 && std::isnan(c.restX)) {
        // A cancelled press without speed must leave the list exactly where the finger did. The
        // spring-back case is left out, as its content is moving back at this point.
        EXPECT_FLOAT_EQ(list->getContentX(), heldX);
    }
    // Long enough for a fling to run down or a pulled list to return; the next check confirms that
    // it has come to rest.
    runSeconds(3.f);
    EXPECT_EQ(list->getMotion(), SimpleHorizontalNode::MOTION_NONE);
    if (!std::isnan(c.restX)) {
        EXPECT_FLOAT_EQ(list->getContentX(), c.restX);
    }
    EXPECT_GE(list->getContentX(), list->getLimitMin());
    EXPECT_LE(list->getContentX(), list->getLimitMax());
    // Only the entries in view have views; every one shows its own entry.
    for (std::size_t k = 0; k < list->getVisibleViews().size(); ++k)
        EXPECT_EQ(list->getVisibleViews()[k]->getTag(), list->getFirst() + static_cast<int>(k));
    list->removeFromParentAndCleanup(true);
    list->release();
}

// NaN is unequal even to itself, so tests for it must use std::isnan and never ==.
const float NOT_CHECKED = std::nanf("");

// The drag cases separate step size from distance: 300 to 270 covers 30 points in steps of 5 and
// never flings, while steps of 30 do. A single step of 8 is enough to stop a press from being a
// tap, where steps of 3 are not.
INSTANTIATE_TEST_SUITE_P(
    Gestures, ListGesture,
    testing::Values(
        // A press on the second entry that wobbles 6 points is a tap.
        GestureCase{"ShortMoveIsATap", 10, {180.f, 183.f, 186.f, 186.f}, 1, false, NOT_CHECKED},
        // One 8-point move cancels the press: nothing is selected and the list stays where the finger left it.
        GestureCase{"EightPointDragSelectsNothing", 10, {180.f, 172.f, 170.f}, -1, false, NOT_CHECKED},
        // Moves of 5 points a frame are never significant: the list stops with the finger.
        GestureCase{"SlowDragStopsWithTheFinger", 10, {300.f, 295.f, 290.f, 285.f, 280.f, 275.f, 270.f}, -1, false,
                    NOT_CHECKED},
        // 30 points a frame (1800 points a second) over five moves carries on after the release.
        GestureCase{"QuickSwipeFlings", 10, {380.f, 350.f, 320.f, 290.f, 260.f, 230.f}, -1, true, NOT_CHECKED},
        // Two entries fit: a pull gives at most the 60-point margin and springs back to 0.
        GestureCase{"NarrowListSpringsBack", 2, {60.f, 100.f, 140.f, 180.f, 220.f}, -1, false, 0.f}),
    [](const testing::TestParamInfo<GestureCase>& p) { return std::string(p.param.name); });

// Both the scroll offset and the selection refer to the old entries. Index 7 does not exist among
// three entries, so keeping it would point past the end of the new adapter.
TEST_F(ShopTest, NewAdapterWithFewerEntriesStartsAtTheFirst)
{
    UiFactory::loadSheet("shop.plist");
    SimpleHorizontalNode* list =
        SimpleHorizontalNode::create(stage::Rect(0.f, 0.f, 300.f, 150.f), ShopScene::FOCUS_FRAME, 4);
    ASSERT_NE(list, nullptr);
    list->retain();
    scene->addChild(list);
    auto* many = new CountingAdapter(12);
    list->setAdapter(many);
    many->release();
    list->scroll(-100.f);
    list->selectItemAtIndex(7);
    runSeconds(1.f);
    // Makes sure the list really had moved; otherwise finding it at 0 after the change would say
    // nothing.
    ASSERT_LT(list->getContentX(), 0.f);
    auto* few = new CountingAdapter(3);
    list->setAdapter(few);
    few->release();
    EXPECT_EQ(list->getSelectedIndex(), 0);
    EXPECT_FLOAT_EQ(list->getContentX(), 0.f);
    // Three entries fit into the view, so each has a view and none is left over from the twelve.
    EXPECT_EQ(list->getVisibleViews().size(), 3u);
    list->removeFromParentAndCleanup(true);
    list->release();
}

// ---------------------------------------------------------------- toggles

TEST_F(ShopTest, PressingAToggleShowsItAloneSelectedInItsGroup)
{
    UiFactory::loadSheet("shop.plist");
    // Each pair holds the normal frame first and the selected one second.
    const char* frames[3][2] = {{"shop_btn_kem.png", "shop_btn_kem_selected.png"},
                                {"shop_btn_life.png", "shop_btn_life_selected.png"},
                                {"shop_btn_coin.png", "shop_btn_coin_selected.png"}};
    std::vector<SimpleTogleButton*> buttons;
    for (auto& pair : frames) {
        SimpleTogleButton* button = SimpleTogleButton::create(pair[0], pair[1], nullptr);
        ASSERT_NE(button, nullptr);
        button->retain();
        button->setGroup(7);
        buttons.push_back(button);
    }
    // The third belongs to another group and is not affected.
    buttons[2]->setGroup(8);
    buttons[2]->setTogled();
    // A press and its release, as a menu sends them. The first button is switched on here only so
    // that pressing the second has something to switch off.
    buttons[0]->selected();
    buttons[0]->unselected();
    buttons[1]->selected();
    buttons[1]->unselected();

    // Compares frame objects with the cache's own instead of comparing names. It is false as well
    // when the normal image is no sprite.
    auto shows = [](SimpleTogleButton* button, const char* frame) {
        auto* picture = dynamic_cast<stage::Sprite*>(button->getNormalImage());
        return picture && picture->getSpriteFrame() == stage::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
    };
    EXPECT_FALSE(buttons[0]->isTogled());
    EXPECT_TRUE(shows(buttons[0], frames[0][0]));
    EXPECT_TRUE(buttons[1]->isTogled());
    EXPECT_TRUE(shows(buttons[1], frames[1][1]));
    EXPECT_TRUE(buttons[2]->isTogled());
    EXPECT_TRUE(shows(buttons[2], frames[2][1]));

    // A destroyed button leaves its group.
    // Released and gone (its press actions stopped, which hold it).
    buttons[0]->stopAllActions();
    buttons[0]->release();
    runFrames(1);
    // Groups are kept statically, so a destroyed button still listed would be a dangling pointer
    // for the next press in group 7. Only the second button may remain.
    EXPECT_EQ(SimpleTogleButton::getGroupMembers(7).size(), 1u);
    for (int i = 1; i < 3; ++i) {
        buttons[static_cast<std::size_t>(i)]->stopAllActions();
        buttons[static_cast<std::size_t>(i)]->release();
    }
    runFrames(1);
    EXPECT_TRUE(SimpleTogleButton::getGroupMembers(7).empty());
    EXPECT_TRUE(SimpleTogleButton::getGroupMembers(8).empty());
}

TEST_F(ShopTest, CategoryButtonsRefillTheListOnlyForANewCategory)
{
    ShopScene* shop = openShop();
    ASSERT_NE(shop, nullptr);
    // Opening the shop fills the list too, so refills are counted from this point.
    const int refills = shop->getRefillCount();
    ASSERT_TRUE(tapItem("shop_btn_kem.png"));
    // The tapped category is already on show; a refill would needlessly throw the player's place
    // in the list away.
    EXPECT_EQ(shop->getRefillCount(), refills);
    ASSERT_TRUE(tapItem("shop_btn_life.png"));
    EXPECT_EQ(shop->getRefillCount(), refills + 1);
    EXPECT_EQ(shop->getCurrentCategoryTag(), "life");
    EXPECT_TRUE(shop->getCurrentCategoryButton()->getBouncing());
    EXPECT_FALSE(shop->getCategoryButtons().front()->getBouncing());
    EXPECT_FALSE(shop->getCategoryButtons().front()->isTogled());
}

// Here the shop lies on top of the scene stack instead of replacing the running scene, so leaving
// it has to bring back the scene below and run the callback once.
TEST_F(ShopTest, ArrowKeysMoveTheFocusAndEscapeCallsThePushedShopBack)
{
    int returned = 0;
    stage::Scene* below = scene;
    stage::Scene* pushed = ShopScene::createScene(false, [&returned] { ++returned; });
    ASSERT_NE(pushed, nullptr);
    // Popping the scene drops the Director's reference; this one keeps the scene alive until the
    // checks are done.
    pushed->retain();
    stage::Director::getInstance()->pushScene(pushed);
    runFrames(2);
    auto* shop = dynamic_cast<ShopScene*>(pushed->getChildren().front());
    ASSERT_NE(shop, nullptr);
    key(stage::KeyCode::KEY_RIGHT_ARROW);
    key(stage::KeyCode::KEY_RIGHT_ARROW);
    // The focus starts on the first pack, so two steps right give 0 + 2 = 2 and one step left then
    // gives 1.
    EXPECT_EQ(shop->getList()->getSelectedIndex(), 2);
    key(stage::KeyCode::KEY_LEFT_ARROW);
    EXPECT_EQ(shop->getList()->getSelectedIndex(), 1);
    key(stage::KeyCode::KEY_BACK);
    runFrames(2);
    EXPECT_EQ(returned, 1);
    EXPECT_EQ(stage::Director::getInstance()->getRunningScene(), below);
    pushed->release();
}

TEST_F(ShopTest, MouseWheelScrollsTheListWithinItsLimits)
{
    ShopScene* shop = openShop("booster", 0);
    ASSERT_NE(shop, nullptr);
    SimpleHorizontalNode* list = shop->getList();
    // Four packs in a list four slots wide: the wheel moves it, never past its end.
    auto* events = stage::Director::getInstance()->getEventDispatcher();
    events->dispatchMouseScroll(0.f, -1.f);
    runSeconds(1.f);
    const float scrolled = list->getContentX();
    // Needed alongside the next check: if the lower limit were 0, a list that never moved would
    // also sit at its limit.
    EXPECT_LT(scrolled, 0.f);
    EXPECT_FLOAT_EQ(scrolled, list->getLimitMin());
    // Three notches back against one forward overshoots the start, so this ends at 0 only if the
    // upper limit holds.
    events->dispatchMouseScroll(0.f, 3.f);
    runSeconds(1.f);
    EXPECT_FLOAT_EQ(list->getContentX(), 0.f);
}

// ---------------------------------------------------------------- the pre-level popup

struct LevelLabelCase {
    const char* name;
    int level;
    int world;
    const char* shown;
};

class LevelLabel : public testing::TestWithParam<LevelLabelCase> {};

TEST_P(LevelLabel, FollowsItsWorldsFormat)
{
    EXPECT_EQ(ConfirmPlayPopup::formatLevelNumber(GetParam().level, GetParam().world), GetParam().shown);
}

// World one pads with a zero, 7 becoming "07", and world three with a blank, 5 becoming " 5". A
// two-digit number such as 25 is left as it is.
INSTANTIATE_TEST_SUITE_P(Worlds, LevelLabel,
                         testing::Values(LevelLabelCase{"WorldOneZeroPadded", 7, 1, "07"},
                                         LevelLabelCase{"WorldThreeTwoDigits", 25, 3, "25"},
                                         LevelLabelCase{"WorldThreeBlankPadded", 5, 3, " 5"}),
                         [](const testing::TestParamInfo<LevelLabelCase>& p) { return std::string(p.param.name); });

// Adds the pre-level popup to the shop fixture. The popup is owned like the scene: openPopup
// retains it and TearDown releases it before the base class cleans up.
class ConfirmPlayTest : public ShopTest {
protected:
    ConfirmPlayPopup* openPopup(int level)
    {
        ConfirmPlayPopup* created = ConfirmPlayPopup::create(level);
        if (!created) return nullptr;
        // Keeps the pointer valid while the popup is replaced by the buy popup and brought back.
        // Open one popup per test, because a second would overwrite the first without releasing
        // it.
        created->retain();
        popup = created;
        scene->addChild(created);
        // Gives the opening animation time to finish, so that the popup's buttons can be tapped.
        runSeconds(1.5f);
        return created;
    }
    void TearDown() override
    {
        STAGE_SAFE_RELEASE_NULL(popup);
        ShopTest::TearDown();
    }
    // Looks for the exact class name among the modals reported as open, so a popup that still
    // exists but has been put aside does not count.
    bool isOpen(const std::string& name) const
    {
        for (const std::string& open : UiStateReport::getOpenModalClassNames())
            if (open == name) return true;
        return false;
    }
    ConfirmPlayPopup* popup = nullptr;
};

struct BoosterCase {
    const char* name;
    Wallet::Kind kind;
    const char* button;
    // Selects the booster's mark on the popup and which of the two count labels the test reads.
    int tag;
};

class ArmedBooster : public ConfirmPlayTest, public testing::WithParamInterface<BoosterCase> {};

TEST_P(ArmedBooster, PlaySpendsOneAndSwitchesItOnForTheLevel)
{
    const BoosterCase& c = GetParam();
    // Two are held so that spending one leaves 1, which tells it apart from both an untouched and
    // an emptied wallet.
    ASSERT_TRUE(Wallet::set(c.kind, 2));
    ConfirmPlayPopup* shown = openPopup(7);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getLevelText(), "07");
    EXPECT_TRUE(isOpen("ConfirmPlayPopup"));
    ASSERT_TRUE(tapItem(c.button));
    EXPECT_EQ(shown->getBoosterMark(c.tag), "armed");
    // The label already takes the armed booster off, 2 - 1 = 1, while the wallet still holds 2
    // until Play.
    EXPECT_EQ(c.tag == ConfirmPlayPopup::MAGNET_TAG ? shown->getMagnetCountText() : shown->getDoubleScoreCountText(),
              "1");
    // Nothing is spent before Play.
    EXPECT_EQ(Wallet::get(c.kind), 2);

    ASSERT_TRUE(tapItem("play_button_btn.png"));
    EXPECT_EQ(Wallet::get(c.kind), 1);
    EXPECT_EQ(storedItem(c.kind), 1);
    LevelScore* score = LevelScore::getInstance();
    EXPECT_EQ(score->getCurrentLevel(), 7);
    // Both boosters are checked in each case: arming the magnet must leave the factor at 1, and
    // arming the double score must leave the magnet off.
    EXPECT_EQ(score->getIsMagnet(), c.kind == Wallet::Kind::Magnet);
    EXPECT_EQ(score->getFactor(), c.kind == Wallet::Kind::X2Score ? 2 : 1);
    // The level opens through the loading scene, and the booster is still on there.
    runSeconds(4.f);
    stage::Scene* running = stage::Director::getInstance()->getRunningScene();
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(stage::RunReport::getMainLayerClassName(running), "GameScene");
    // Checked again because the scene change in between must not reset what Play switched on.
    EXPECT_EQ(score->getIsMagnet(), c.kind == Wallet::Kind::Magnet);
    EXPECT_EQ(score->getFactor(), c.kind == Wallet::Kind::X2Score ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Boosters, ArmedBooster,
    testing::Values(BoosterCase{"Magnet", Wallet::Kind::Magnet, "score_icon_namcham_small.png", ConfirmPlayPopup::MAGNET_TAG},
                    BoosterCase{"DoubleScore", Wallet::Kind::X2Score, "score_icon_double_small.png",
                                ConfirmPlayPopup::DOUBLE_SCORE_TAG}),
    [](const testing::TestParamInfo<BoosterCase>& p) { return std::string(p.param.name); });

// Follows the whole detour: with no magnet held, a tap on the booster puts the popup aside for the
// buy popup, and a purchase that uses up the last gem returns to it with the new count.
TEST_F(ConfirmPlayTest, AMagnetForExactlyThreeGemsBringsThePopupBack)
{
    ASSERT_TRUE(Wallet::set(Wallet::Kind::Magnet, 0));
    // Exactly the price, so the purchase must be accepted and leave 3 - 3 = 0.
    ASSERT_TRUE(Wallet::set(Wallet::Kind::Gem, 3));
    ConfirmPlayPopup* shown = openPopup(3);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getBoosterMark(ConfirmPlayPopup::MAGNET_TAG), "none");
    ASSERT_TRUE(tapItem("score_icon_namcham_small.png"));
    runSeconds(1.5f);
    EXPECT_TRUE(isOpen("BuyPopup"));
    EXPECT_FALSE(isOpen("ConfirmPlayPopup"));
    ASSERT_NE(BuyPopup::getDialog(BuyPopup::BUY_POPUP_TYPE_MAGNET), nullptr);

    ASSERT_TRUE(tapItem("popup_buy_icon_buy_btn.png"));
    runSeconds(1.5f);
    EXPECT_EQ(Wallet::get(Wallet::Kind::Gem), 0);
    EXPECT_EQ(storedItem(Wallet::Kind::Gem), 0);
    EXPECT_EQ(Wallet::get(Wallet::Kind::Magnet), 1);
    EXPECT_EQ(storedItem(Wallet::Kind::Magnet), 1);
    EXPECT_TRUE(isOpen("ConfirmPlayPopup"));
    EXPECT_FALSE(isOpen("BuyPopup"));
    EXPECT_EQ(shown->getMagnetCountText(), "1");
    // The bought magnet is available but not armed; the player still has to tap it.
    EXPECT_EQ(shown->getBoosterMark(ConfirmPlayPopup::MAGNET_TAG), "normal");
}

struct GemPackCase {
    const char* name;
    bool otherProduct;
    // Removes the buy popup from the scene before the store answers.
    bool popupGoneFirst;
};

class BuyPopupGemPack : public ConfirmPlayTest, public testing::WithParamInterface<GemPackCase> {};

// With too few gems the buy popup offers a gem pack. When the requested pack is delivered, its
// gems are credited and the booster is bought from them in the same step; an answer for another
// product changes nothing.
TEST_P(BuyPopupGemPack, CreditsWhatTheBoughtPackHolds)
{
    // One gem is less than the booster costs, so onBuyClick leads to the info dialog instead of a
    // purchase.
    ASSERT_TRUE(Wallet::set(Wallet::Kind::Gem, 1));
    ASSERT_TRUE(Wallet::set(Wallet::Kind::X2Score, 0));
    BuyPopup* buy = BuyPopup::createAndShowDialog(BuyPopup::BUY_POPUP_TYPE_DOUBLE_SCORE);
    ASSERT_NE(buy, nullptr);
    // The popup may be removed from the scene below, and this reference keeps its pointer usable
    // until the end of the test.
    buy->retain();
    runSeconds(1.5f);
    buy->onBuyClick(nullptr);
    ASSERT_NE(buy->getInfoDialog(), nullptr);
    EXPECT_TRUE(isOpen("InfoDialog"));
    buy->onInfoDialogYesButtonClick();
    const std::string requested = buy->getRequestedProduct();
    const int pack = BuyPopup::packQuantity(requested);
    // The pack on offer must at least pay for the booster, as the expected totals below assume the
    // purchase goes through.
    ASSERT_GE(pack, BuyPopup::BOOSTER_PRICE);

    if (GetParam().popupGoneFirst) buy->removeFromParentAndCleanup(true);
    postPurchase(true, GetParam().otherProduct ? "mox_gem_150" : requested);
    runFrames(2);
    const bool credited = !GetParam().otherProduct;
    // The old gem is kept: a pack of 15 and a price of 3, for example, would give 1 + 15 - 3 = 13.
    EXPECT_EQ(Wallet::get(Wallet::Kind::Gem), credited ? 1 + pack - BuyPopup::BOOSTER_PRICE : 1);
    EXPECT_EQ(storedItem(Wallet::Kind::Gem), Wallet::get(Wallet::Kind::Gem));
    EXPECT_EQ(Wallet::get(Wallet::Kind::X2Score), credited ? 1 : 0);
    EXPECT_EQ(storedItem(Wallet::Kind::X2Score), credited ? 1 : 0);
    // The dialog must be closed in all three cases, also when the answer credited nothing or the
    // popup had already gone.
    EXPECT_FALSE(isOpen("InfoDialog"));
    buy->release();
}

INSTANTIATE_TEST_SUITE_P(Answers, BuyPopupGemPack,
                         testing::Values(GemPackCase{"RequestedPack", false, false},
                                         GemPackCase{"OtherProduct", true, false},
                                         GemPackCase{"AnsweredAfterThePopupWent", false, true}),
                         [](const testing::TestParamInfo<GemPackCase>& p) { return std::string(p.param.name); });

} // namespace
