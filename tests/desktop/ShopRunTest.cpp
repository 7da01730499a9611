// pocko opens the shop by --scene shop: the state file names it and its
// buttons and packs; taps found by name buy gems through the host's store
// (the purchase in host-calls.jsonl, the gems in the stored wallet once the
// answer came), a pack the player cannot pay for is refused, the wheel
// and the arrow keys move the list.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PockoRun.h"

namespace {

namespace fs = std::filesystem;
using pocko_test::readFile;

class ShopRunWithHost : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pocko_test::makeScratchDir("pocko-shop-", dir)); }
    void TearDown() override { pocko_test::removeScratchDir(dir); }

    // One run from a fresh data directory; the state file at its end.
    rapidjson::Document run(const std::string& input, int frames)
    {
        const std::string name = "run" + std::to_string(runs++);
        fs::create_directories(dir / name);
        std::ofstream(dir / name / "host.json") << R"({"store": {"succeeds": true, "delay_frames": 30}})";
        std::ofstream(dir / (name + ".input")) << input;
        const std::vector<std::string> args = {POCKO_BIN,   "--headless", "--scene", "shop", "--data-dir",
                                               (dir / name).string(),     "--input",
                                               (dir / (name + ".input")).string(),
                                               "--frames",  std::to_string(frames),     "--state",
                                               (dir / (name + ".json")).string()};
        rapidjson::Document state =
            pocko_test::runForState(args, dir / (name + ".json"), (dir / (name + ".err")).string());
        hostCalls = readFile(dir / name / "host-calls.jsonl");
        return state;
    }

    // A tap on the centre of the named item as the state reports it, at `frame`.
    static std::string tap(const rapidjson::Document& state, const std::string& name, int frame)
    {
        for (const rapidjson::Value& item : state["ui"].GetArray()) {
            if (name != item["name"].GetString()) continue;
            const auto& rect = item["rect"];
            const std::string at = std::to_string(rect[0].GetDouble() + rect[2].GetDouble() / 2.0) + " " +
                                   std::to_string(rect[1].GetDouble() + rect[3].GetDouble() / 2.0);
            return std::to_string(frame) + " touch began 1 " + at + "\n" + std::to_string(frame + 1) +
                   " touch ended 1 " + at + "\n";
        }
        ADD_FAILURE() << "no item named " << name;
        return "";
    }

    int calls(const std::string& method) const { return pocko_test::countHostCalls(hostCalls, method); }

    fs::path dir;
    int runs = 0;
    std::string hostCalls;
};

TEST_F(ShopRunWithHost, TapsBuyGemsThroughTheStoreAndRefuseWhatCannotBePaid)
{
    const rapidjson::Document shown = run("", 10);
    ASSERT_TRUE(shown.IsObject());
    EXPECT_STREQ(shown["scene"].GetString(), "ShopScene");
    EXPECT_EQ(shown["dialogs"].Size(), 0u);
    EXPECT_STREQ(shown["shop"]["category"].GetString(), "bullet");
    EXPECT_EQ(shown["player"]["coin"].GetInt(), 0);

    // Buy on the first ice-cream pack, which costs coins the new player lacks.
    const rapidjson::Document refused = run(tap(shown, "shop_btn_buy.png", 20), 40);
    EXPECT_STREQ(refused["shop"]["message"].GetString(), "You need more coins");
    EXPECT_EQ(refused["player"]["ice_cream"].GetInt(), shown["player"]["ice_cream"].GetInt());

    // The coin category, then its first gem pack sold for money.
    const rapidjson::Document coins = run(tap(shown, "shop_btn_coin.png", 20), 40);
    EXPECT_STREQ(coins["shop"]["category"].GetString(), "coin");
    const std::string buyGems = tap(shown, "shop_btn_coin.png", 20) + tap(coins, "shop_pack_gem_1.png", 40) +
                                tap(shown, "shop_btn_buy.png", 60);
    const rapidjson::Document bought = run(buyGems, 120);
    EXPECT_STREQ(bought["shop"]["pack"].GetString(), "Handful of gems");
    EXPECT_EQ(calls("purchaseItem"), 1);
    EXPECT_NE(hostCalls.find("mox_gem_15"), std::string::npos) << hostCalls;
    EXPECT_EQ(bought["player"]["gem"].GetInt(), shown["player"]["gem"].GetInt() + 15);
    EXPECT_STREQ(bought["shop"]["message"].GetString(), "Your purchase Handful of gems successful");
    EXPECT_EQ(bought["shop"]["pending_purchases"].Size(), 0u);
    EXPECT_NE(hostCalls.find("Buy 15 Gems"), std::string::npos) << hostCalls;
}

TEST_F(ShopRunWithHost, WheelAndArrowKeysMoveTheList)
{
    const rapidjson::Document shown = run("", 10);
    ASSERT_TRUE(shown.IsObject());
    // The five packs of coins and gems are wider than the list.
    const std::string coins = tap(shown, "shop_btn_coin.png", 20);
    const rapidjson::Document scrolled = run(coins + "40 scroll -1\n", 100);
    EXPECT_LT(scrolled["shop"]["list_x"].GetDouble(), 0.0);
    EXPECT_EQ(scrolled["shop"]["selected"].GetInt(), 0);
    const rapidjson::Document back = run(coins + "40 scroll -1\n100 scroll 1\n", 160);
    EXPECT_DOUBLE_EQ(back["shop"]["list_x"].GetDouble(), 0.0);
    // The right arrow moves the focus, and the board follows it.
    const rapidjson::Document stepped = run(coins + "40 press right\n41 release right\n", 100);
    EXPECT_EQ(stepped["shop"]["selected"].GetInt(), 1);
    EXPECT_STREQ(stepped["shop"]["pack"].GetString(), "Coin chest");
}

} // namespace
