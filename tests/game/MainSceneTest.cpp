// The main menu and its dialogs: the one-time Facebook notice, the options'
// music and sound switches (saved, read back, and the click heard only with
// sound on), the logout from the options, the busy state, and where Play
// leads with and without a world map.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "data/ConfigInfo.h"
#include "data/GamePreferences.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/NotificationCenter.h"
#include "engine/ui/MenuItemSprite.h"
#include "game/GameScene.h"
#include "game/LevelScore.h"
#include "game/LoadingScene.h"
#include "platform/NotificationNames.h"
#include "social/SocialAdapter.h"
#include "ui/DoubleBackKeyExitUtil.h"
#include "ui/MainScene.h"
#include "ui/NoticeDialog.h"
#include "ui/OptionDialog.h"
#include "ui/TransitionsManager.h"
#include "ui/UiFactory.h"

namespace {

using stage::AudioEngine;

class MainMenuTest : public ui_test::UiTest {
protected:
    void TearDown() override
    {
        STAGE_SAFE_RELEASE_NULL(menu);
        LoadingScene::setWorldMapSceneFactory(nullptr);
        SocialAdapter::destroyInstance();
        TransitionsManager::purgeSharedManager();
        UiTest::TearDown();
    }

    // Opens a fresh main menu as the running scene and holds it.
    void showMenu(bool noticeSeen = true)
    {
        if (noticeSeen) GamePreferences::setFbNoticeDialogShown(true);
        STAGE_SAFE_RELEASE_NULL(menu);
        stage::Scene* next = MainScene::createScene();
        ASSERT_NE(next, nullptr);
        menu = dynamic_cast<MainScene*>(next->getChildren().at(0));
        ASSERT_NE(menu, nullptr);
        menu->retain();
        stage::Director::getInstance()->replaceScene(next);
        // The first frame swaps the scene in; a dialog needs its drop to end.
        runSeconds(1.5f);
    }

    void storeIdentity()
    {
        ConfigInfo* config = ConfigInfo::getInstance();
        config->setFbId("4242");
        config->setFbEmail("pocko@example.org");
        ASSERT_TRUE(config->updateConfigInfo());
    }

    // The record as a later run reads it.
    static ConfigInfo* storedConfig()
    {
        ConfigInfo::destroyInstance();
        return ConfigInfo::getInstance();
    }

    static int clicksPlaying()
    {
        int clicks = 0;
        for (const auto& effect : AudioEngine::getInstance()->getPlayingEffects()) {
            if (effect.path == UiFactory::CLICK_SOUND) ++clicks;
        }
        return clicks;
    }

    void openOptions()
    {
        ASSERT_TRUE(tapItem("btn_setting.png")) << testing::PrintToString(itemNames());
        runSeconds(1.5f);
        ASSERT_NE(menu->getOptionDialog(), nullptr);
        EXPECT_TRUE(menu->getIsBusy());
    }

    std::string runningLayerClass() const
    {
        stage::Scene* running = stage::Director::getInstance()->getRunningScene();
        if (!running || running->getChildren().empty()) return "";
        stage::Node* layer = running->getChildren().at(0);
        if (dynamic_cast<MainScene*>(layer)) return "MainScene";
        // A level is named by the number the level score plays.
        if (dynamic_cast<GameScene*>(layer)) return "GameScene:" + std::to_string(LevelScore::getInstance()->getCurrentLevel());
        return "other";
    }

    MainScene* menu = nullptr;
};

TEST_F(MainMenuTest, NoticeShowsOnTheFirstMenuOnly)
{
    ASSERT_FALSE(GamePreferences::getFbNoticeDialogShown());
    showMenu(false);
    ASSERT_NE(menu->getNoticeDialog(), nullptr);
    EXPECT_EQ(UiStateReport::getOpenModalClassNames(), std::vector<std::string>{"NoticeDialog"});
    EXPECT_EQ(menu->getNoticeDialog()->getInfoLabels().size(), NoticeDialog::getLines().size());
    EXPECT_TRUE(GamePreferences::getFbNoticeDialogShown());
    // While it is open the menu's own buttons take no tap.
    for (const std::string& name : itemNames()) EXPECT_NE(name, "btn_play.png");

    ASSERT_TRUE(tapItem("popup_reuse_exit_btn.png"));
    runSeconds(1.f);
    EXPECT_EQ(menu->getNoticeDialog(), nullptr);
    EXPECT_TRUE(UiStateReport::getOpenModalClassNames().empty());

    // The next menu, in this run or a later one, shows none.
    stage::UserDefault::purgeSharedUserDefault();
    showMenu(false);
    EXPECT_EQ(menu->getNoticeDialog(), nullptr);
    EXPECT_TRUE(UiStateReport::getOpenModalClassNames().empty());
}

TEST_F(MainMenuTest, NoticeFacebookButtonClosesItAndStartsTheMenusLogin)
{
    showMenu(false);
    ASSERT_NE(menu->getNoticeDialog(), nullptr);
    stage::NotificationCenter* center = stage::NotificationCenter::getInstance();
    EXPECT_FALSE(center->hasObserver(menu, FACEBOOK_LOGIN_SUCCESS_MESSAGE));
    ASSERT_TRUE(tapItem("icon_fb2.png"));
    // The menu now watches the login it started.
    EXPECT_TRUE(center->hasObserver(menu, FACEBOOK_LOGIN_SUCCESS_MESSAGE));
    EXPECT_TRUE(center->hasObserver(menu, FACEBOOK_LOGIN_FAIL_MESSAGE));
    runSeconds(1.f);
    EXPECT_EQ(menu->getNoticeDialog(), nullptr);
    // Without a network the login ends at once and the button is back.
    EXPECT_FALSE(menu->getIsBusy());
    EXPECT_TRUE(menu->getFacebookButton()->isEnabled());
}

struct SwitchCase {
    const char* name;
    const char* on;
    const char* off;
    bool (ConfigInfo::*get)() const;
};

class OptionsSwitch : public MainMenuTest, public testing::WithParamInterface<SwitchCase> {};

TEST_P(OptionsSwitch, IsSavedAndReadBack)
{
    const SwitchCase& c = GetParam();
    ASSERT_TRUE((ConfigInfo::getInstance()->*c.get)());
    showMenu();
    openOptions();
    ASSERT_TRUE(tapItem(c.on)) << testing::PrintToString(itemNames());
    EXPECT_FALSE((storedConfig()->*c.get)());
    ASSERT_TRUE(tapItem(c.off)) << testing::PrintToString(itemNames());
    EXPECT_TRUE((storedConfig()->*c.get)());
    ASSERT_TRUE(tapItem(c.on));

    // A new options dialog shows what was stored.
    ASSERT_TRUE(tapItem("icon_quit.png"));
    runFrames(2);
    EXPECT_EQ(menu->getOptionDialog(), nullptr);
    EXPECT_FALSE(menu->getIsBusy());
    openOptions();
    const std::vector<std::string> names = itemNames();
    EXPECT_NE(std::find(names.begin(), names.end(), c.off), names.end()) << testing::PrintToString(names);
    EXPECT_EQ(std::find(names.begin(), names.end(), c.on), names.end()) << testing::PrintToString(names);
}

INSTANTIATE_TEST_SUITE_P(Switches, OptionsSwitch,
                         testing::Values(SwitchCase{"Music", "icon_soundbg_on.png", "icon_soundbg_off.png",
                                                    &ConfigInfo::getTurnOnMusic},
                                         SwitchCase{"Sound", "icon_soundvfx_on.png", "icon_soundvfx_off.png",
                                                    &ConfigInfo::getTurnOnSound}),
                         [](const testing::TestParamInfo<SwitchCase>& param) { return std::string(param.param.name); });

TEST_F(MainMenuTest, SwitchingSoundOffIsSilentAndSwitchingItOnClicks)
{
    showMenu();
    openOptions();
    AudioEngine::getInstance()->stopAllEffects();
    ASSERT_TRUE(tapItem("icon_soundvfx_on.png"));
    EXPECT_EQ(clicksPlaying(), 0);
    EXPECT_EQ(AudioEngine::getInstance()->getEffectsVolume(), 0.f);
    ASSERT_TRUE(tapItem("icon_soundvfx_off.png"));
    EXPECT_EQ(clicksPlaying(), 1);
    EXPECT_EQ(AudioEngine::getInstance()->getEffectsVolume(), 1.f);

    // Music off silences the menu's tune; it keeps its place.
    ASSERT_TRUE(tapItem("icon_soundbg_on.png"));
    EXPECT_EQ(AudioEngine::getInstance()->getBackgroundMusicVolume(), 0.f);
    EXPECT_EQ(AudioEngine::getInstance()->getPlayingMusicPath(), MainScene::MUSIC_FILE);
}

TEST_F(MainMenuTest, LogoutFromTheOptionsClearsTheIdentityAndBringsBackTheLoginButton)
{
    storeIdentity();
    showMenu();
    ASSERT_FALSE(menu->getFacebookButton()->isVisible());
    openOptions();
    ASSERT_NE(menu->getOptionDialog()->getLogoutItem(), nullptr);
    EXPECT_TRUE(menu->getOptionDialog()->getLogoutItem()->isVisible());

    ASSERT_TRUE(tapItem("icon_logout.png"));
    EXPECT_FALSE(menu->getOptionDialog()->getLogoutItem()->isVisible());
    EXPECT_FALSE(SocialAdapter::getInstance()->checkHasFBID());
    ConfigInfo* stored = storedConfig();
    EXPECT_TRUE(stored->getFbId().empty());
    EXPECT_TRUE(stored->getFbEmail().empty());
    // The menu behind the options offers the login again.
    EXPECT_TRUE(menu->getFacebookButton()->isVisible());
    EXPECT_TRUE(menu->getFacebookButton()->isEnabled());
}

TEST_F(MainMenuTest, WithoutAnIdentityTheOptionsHaveNoLogout)
{
    showMenu();
    ASSERT_TRUE(menu->getFacebookButton()->isVisible());
    openOptions();
    ASSERT_NE(menu->getOptionDialog()->getLogoutItem(), nullptr);
    EXPECT_FALSE(menu->getOptionDialog()->getLogoutItem()->isVisible());
}

TEST_F(MainMenuTest, PlayWhileBusyDoesNothing)
{
    showMenu();
    openOptions();
    // The options are open: the menu is busy and Play is ignored.
    menu->play(nullptr);
    runSeconds(1.f);
    EXPECT_EQ(runningLayerClass(), "MainScene");
    EXPECT_TRUE(menu->getPlayButton()->isEnabled());
    EXPECT_TRUE(ConfigInfo::getInstance()->getIsFirstTime());
}

TEST_F(MainMenuTest, BackClosesTheOptionsAndOnlyThenCountsTowardsTheExit)
{
    showMenu();
    ASSERT_TRUE(menu->getBackKeyExit()->getEnabled());
    openOptions();
    EXPECT_FALSE(menu->getBackKeyExit()->getEnabled());
    key(stage::KeyCode::KEY_BACK);
    runFrames(1);
    EXPECT_EQ(menu->getOptionDialog(), nullptr);
    EXPECT_FALSE(menu->getIsBusy());
    // The press that closed the options was the dialog's: one more press is
    // the exit's first, and only a second one ends the game.
    key(stage::KeyCode::KEY_BACK);
    EXPECT_FALSE(stage::Director::getInstance()->isEnded());
    key(stage::KeyCode::KEY_BACK);
    EXPECT_TRUE(stage::Director::getInstance()->isEnded());
}

struct PlayCase {
    const char* name;
    int completed;
    bool withMap;
    const char* expected;
};

class PlayLeads : public MainMenuTest, public testing::WithParamInterface<PlayCase> {};

TEST_P(PlayLeads, ToTheMapOrTheNextLevel)
{
    const PlayCase& c = GetParam();
    ConfigInfo::getInstance()->setMaxLevel(c.completed);
    ASSERT_TRUE(ConfigInfo::getInstance()->updateConfigInfo());
    // A stand-in world map: the main menu's own scene is enough to tell.
    if (c.withMap) LoadingScene::setWorldMapSceneFactory([] { return MainScene::createScene(); });
    showMenu();
    ASSERT_TRUE(tapItem("btn_play.png"));
    EXPECT_FALSE(menu->getPlayButton()->isEnabled());
    EXPECT_FALSE(storedConfig()->getIsFirstTime());
    // Through the fade and the loading scene.
    std::string reached;
    for (int frame = 0; frame < 180 && (reached.empty() || reached == "other"); ++frame) {
        runFrames(1);
        if (menu->getParent() != stage::Director::getInstance()->getRunningScene()) reached = runningLayerClass();
    }
    EXPECT_EQ(reached, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Progress, PlayLeads,
                         testing::Values(PlayCase{"NewPlayerLevel1", 0, false, "GameScene:1"},
                                         PlayCase{"AfterLevel7Level8", 7, false, "GameScene:8"},
                                         PlayCase{"AllDoneLastLevel", 50, false, "GameScene:50"},
                                         PlayCase{"WorldMapWhenThereIsOne", 7, true, "MainScene"}),
                         [](const testing::TestParamInfo<PlayCase>& param) { return std::string(param.param.name); });

} // namespace
