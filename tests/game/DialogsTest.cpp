// The in-game dialogs on their own: made, shown and answered as the level
// flow will, with touches at the buttons the state file reports and with the
// desktop keys.
#include <functional>
#include <memory>
#include <tuple>

#include "UiTestSupport.h"
#include "engine/platform/View.h"
#include "engine/render/RenderBackend.h"
#include "friends/HighScoreTable.h"
#include "game/ScoreDialog.h"
#include "ui/UiStateReport.h"
#include "engine/audio/AudioEngine.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "game/BaseDialog.h"
#include "game/GameCompleteDialogv2.h"
#include "game/GameOverDialog.h"
#include "game/InfoDialog.h"
#include "game/LostALifeDialog.h"
#include "game/OkDialog.h"
#include "game/PauseDialog.h"
#include "game/SaveMeDialog.h"
#include "game/SkipLevelDialog.h"
#include "game/TutorialDialog.h"
#include "ui/LoadingItem.h"

using namespace stage;
using ui_test::UiTest;
using ui_test::UiWithHost;

namespace {

// Shows the dialog over the test scene and lets it come to rest.
template <class D>
D* open(Scene* scene, D* dialog, float settleSeconds = 1.5f)
{
    // ASSERT_NE cannot be used in a function that returns a value, so a null dialog is recorded as
    // a failure here and handed back. The calling test then stops on its own ASSERT_NE.
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return nullptr;
    scene->addChild(dialog);
    dialog->showDialog(nullptr);
    // The default 1.5 seconds makes 90 turns of the main loop at 60 a second. A settle time of 0
    // runs none, so a test can count frames from the moment the dialog is shown.
    for (int i = 0; i < static_cast<int>(settleSeconds * 60.f); ++i) Director::getInstance()->mainLoop();
    return dialog;
}

} // namespace

// ---- Save me ----

TEST_F(UiTest, SaveMeLeftAloneFailsTheLevelAfterFiveSeconds)
{
    SaveMeDialog* dialog = SaveMeDialog::create(3);
    ASSERT_NE(dialog, nullptr);
    int closed = 0;
    dialog->setCloseCallBack([&] { ++closed; });
    // No settling time here: the frames it would take would be missing from the five seconds
    // measured below.
    open(scene, dialog, 0.f);
    EXPECT_EQ(dialog->getCountdown(), 5);
    runSeconds(4.f);
    EXPECT_EQ(dialog->getCountdown(), 1);
    // Four seconds are 240 frames, and 59 more make 299, one short of five seconds. The dialog
    // must still be open here and close on frame 300.
    runFrames(59);
    EXPECT_EQ(closed, 0);
    runFrames(1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(dialog->getCountdown(), 0);
    EXPECT_FALSE(dialog->getIsCountingDown());
    // Three idle seconds after the close show that the finished countdown does not run the
    // callback again.
    runSeconds(3.f);
    EXPECT_EQ(closed, 1);
}

// A payment in the last second must win over the countdown: the dialog then stays open with the
// number frozen, and the close callback, which would fail the level, is not run.
TEST_F(UiTest, SaveMePaidWithOneSecondLeftStopsTheCountdown)
{
    SaveMeDialog* dialog = SaveMeDialog::create(3);
    ASSERT_NE(dialog, nullptr);
    int closed = 0, paid = 0;
    dialog->setCloseCallBack([&] { ++closed; });
    dialog->setPay2GemCallBack([&] { ++paid; });
    open(scene, dialog, 0.f);
    runSeconds(4.f);
    ASSERT_EQ(dialog->getCountdown(), 1);
    ASSERT_TRUE(tapItem("btn_pay2gem.png"));
    EXPECT_EQ(paid, 1);
    // This is longer than the one second that was left. A countdown still running would have
    // reached 0 and raised closed to 1.
    runSeconds(3.f);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(dialog->getCountdown(), 1);
    // A second press is no second payment.
    tapItem("btn_pay2gem.png");
    // The result of the second tap is ignored on purpose, since it does not matter whether the
    // button can still be found. What counts is that paid stays at 1.
    EXPECT_EQ(paid, 1);
}

struct VideoCase {
    const char* name;
    int offersMadeBefore;  // the level's save me times, this offer counted
    bool hostHasVideo;
    // The expected outcome, true when a video exists and the count is at most three. Count 3 with
    // a video gives true, count 4 with a video gives false, and count 1 without a video gives
    // false.
    bool live;
};

class SaveMeVideoWithHost : public UiTest, public testing::WithParamInterface<VideoCase> {};

TEST_P(SaveMeVideoWithHost, VideoOnlyForTheFirstThreeOffersAndOnlyWithAVideo)
{
    const VideoCase& c = GetParam();
    // The host's answer and the offer count are both set before the dialog is created, so they are
    // in place whenever the dialog reads them.
    startHost(c.hostHasVideo ? R"({"video": {"available": true}})" : R"({"video": {"available": false}})");
    LevelScore::getInstance()->setSaveMeTimes(c.offersMadeBefore);
    SaveMeDialog* dialog = SaveMeDialog::create(5);
    ASSERT_NE(dialog, nullptr);
    int watched = 0;
    dialog->setWatchVideoCallBack([&] { ++watched; });
    open(scene, dialog, 1.f);
    EXPECT_EQ(dialog->getIsVideoEnabled(), c.live);
    // A dead video button goes by another name as well as being disabled, so the name to look for
    // depends on the case.
    const std::string shown = c.live ? SaveMeDialog::VIDEO_BUTTON : SaveMeDialog::VIDEO_BUTTON_DISABLED;
    // Without this flag the loop would pass silently when no item has the expected name.
    bool reported = false;
    for (const UiStateReport::Item& item : UiStateReport::collectItems()) {
        if (item.name != shown) continue;
        reported = true;
        EXPECT_EQ(item.enabled, c.live);
    }
    EXPECT_TRUE(reported) << shown;
    tapItem(shown);
    EXPECT_EQ(watched, c.live ? 1 : 0);
    // Pressing the live button stops the countdown, while a press on the disabled one leaves it
    // running. Only one of the five seconds has been spent on settling, so the countdown cannot
    // have ended by itself.
    EXPECT_EQ(dialog->getIsCountingDown(), !c.live);
}

// Three and four sit on either side of the limit. The last case uses a count of 1, so that the
// missing video alone can be what disables the button. The names become part of the test names,
// where googletest wants letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Offers, SaveMeVideoWithHost,
                         testing::Values(VideoCase{"ThirdOffer", 3, true, true},
                                         VideoCase{"FourthOffer", 4, true, false},
                                         VideoCase{"NoVideoAtTheHost", 1, false, false}),
                         [](const testing::TestParamInfo<VideoCase>& param) { return std::string(param.param.name); });

// ---- Closing ----

struct DialogKind {
    // Used both as the test's name and as the class name expected in the list of open modals, so
    // it has to match the class exactly.
    const char* name;
    // A factory and not a finished dialog, because the table below is built before any test has
    // set up its scene.
    std::function<BaseDialog*()> make;
};

class ClosingTwice : public UiTest, public testing::WithParamInterface<DialogKind> {};

// Two rules are checked. Further calls are ignored while a close is under way, and a callable
// passed to closeDialog replaces the stored callback for that one close. The first round therefore
// ends with closed 1 and given 0, the second with closed 1 and given 1.
TEST_P(ClosingTwice, RunsTheCloseCallbackOnce)
{
    BaseDialog* dialog = open(scene, GetParam().make());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(UiStateReport::getOpenModalClassNames(), std::vector<std::string>{GetParam().name});
    int closed = 0, given = 0;
    dialog->setCloseCallBack([&] { ++closed; });
    dialog->closeDialog();
    dialog->closeDialog();
    // This callable arrives while the dialog is already closing, so it is dropped and not kept for
    // later.
    dialog->closeDialog([&] { ++given; });
    runSeconds(1.f);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(given, 0);
    // The same pointer is shown again below, so a close has to take the dialog off the modal list
    // without destroying it.
    EXPECT_TRUE(UiStateReport::getOpenModalClassNames().empty());

    // Shown again, it closes again, once, with the callable given.
    dialog->showDialog(nullptr);
    runSeconds(1.5f);
    dialog->closeDialog([&] { ++given; });
    dialog->closeDialog();
    runSeconds(1.f);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(given, 1);
}

// One row for each dialog class under test. A new dialog gets the close checks by adding its class
// name and a factory here.
const DialogKind DIALOG_KINDS[] = {
    {"PauseDialog", [] { return static_cast<BaseDialog*>(PauseDialog::create()); }},
    {"LostALifeDialog", [] { return static_cast<BaseDialog*>(LostALifeDialog::create()); }},
    {"SkipLevelDialog", [] { return static_cast<BaseDialog*>(SkipLevelDialog::create()); }},
    {"SaveMeDialog", [] { return static_cast<BaseDialog*>(SaveMeDialog::create(3)); }},
    {"GameOverDialog", [] { return static_cast<BaseDialog*>(GameOverDialog::create()); }},
    {"GameCompleteDialogv2", [] { return static_cast<BaseDialog*>(GameCompleteDialogv2::create()); }},
    {"InfoDialog", [] { return static_cast<BaseDialog*>(InfoDialog::create(1, "You need more gems.")); }},
    {"OkDialog", [] { return static_cast<BaseDialog*>(OkDialog::create(3, "")); }},
    {"TutorialDialog", [] { return static_cast<BaseDialog*>(TutorialDialog::create(2)); }},
};

INSTANTIATE_TEST_SUITE_P(Kinds, ClosingTwice, testing::ValuesIn(DIALOG_KINDS),
                         [](const testing::TestParamInfo<DialogKind>& param) { return std::string(param.param.name); });

// ---- Pause ----

TEST_F(UiTest, PauseSwitchesAreSavedAndReadBack)
{
    // The taps below look for the "on" buttons, so the test cannot go on unless both switches
    // start turned on.
    ASSERT_TRUE(ConfigInfo::getInstance()->getTurnOnSound());
    ASSERT_TRUE(ConfigInfo::getInstance()->getTurnOnMusic());
    PauseDialog* dialog = open(scene, PauseDialog::create());
    ASSERT_NE(dialog, nullptr);
    // An effect is left playing so that the next checks can tell stopping it from merely setting
    // the volume to 0: both must happen.
    AudioEngine::getInstance()->playEffect("sync_assets/sound/Swim.ogg", true);
    ASSERT_TRUE(tapItem(PauseDialog::SOUND_ON));
    EXPECT_TRUE(AudioEngine::getInstance()->getPlayingEffects().empty());
    EXPECT_EQ(AudioEngine::getInstance()->getEffectsVolume(), 0.f);
    ASSERT_TRUE(tapItem(PauseDialog::MUSIC_ON));
    EXPECT_EQ(AudioEngine::getInstance()->getBackgroundMusicVolume(), 0.f);
    std::vector<std::string> names = itemNames();
    EXPECT_NE(std::find(names.begin(), names.end(), PauseDialog::SOUND_OFF), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), PauseDialog::MUSIC_OFF), names.end());

    // Dropping the singleton makes getInstance build a new one, so the values read next must come
    // from storage and not from the old object's memory.
    ConfigInfo::destroyInstance();
    EXPECT_FALSE(ConfigInfo::getInstance()->getTurnOnSound());
    EXPECT_FALSE(ConfigInfo::getInstance()->getTurnOnMusic());

    // A new dialog shows the stored switches, and turning sound on again is saved too.
    PauseDialog* again = open(scene, PauseDialog::create());
    ASSERT_NE(again, nullptr);
    // Both dialogs now have a sound-off button, so the old one is closed and given half a second
    // to go before the tap by name.
    dialog->closeDialog();
    runSeconds(0.5f);
    ASSERT_TRUE(tapItem(PauseDialog::SOUND_OFF));
    ConfigInfo::destroyInstance();
    EXPECT_TRUE(ConfigInfo::getInstance()->getTurnOnSound());
    // Sound was turned back on alone. Music still being off shows that the two switches are stored
    // separately.
    EXPECT_FALSE(ConfigInfo::getInstance()->getTurnOnMusic());
    EXPECT_EQ(AudioEngine::getInstance()->getEffectsVolume(), 1.f);
}

// ---- Keyboard and touch routing ----

TEST_F(UiTest, TopDialogTakesTheKeysAndTheTouches)
{
    int behindTaps = 0;
    MenuItem* behind = MenuItem::create([&](Ref*) { ++behindTaps; });
    // Large enough to lie under the point (3, 3), which is tapped with the dialog open and again
    // after it has closed.
    behind->setContentSize(Size(640.f, 640.f));
    behind->setName("behind");
    scene->addChild(Menu::create(behind, nullptr));
    runFrames(1);
    EXPECT_EQ(itemNames(), std::vector<std::string>{"behind"});

    PauseDialog* pause = open(scene, PauseDialog::create());
    ASSERT_NE(pause, nullptr);
    int resumed = 0, menu = 0;
    pause->setResumeCallBack([&] { ++resumed; });
    pause->setGoToMainMenuCallBack([&] { ++menu; });
    std::vector<std::string> names = itemNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "behind"), 0);
    EXPECT_EQ(names.size(), 4u);
    // The same tap reaches the item at the end of the test, so a count of 0 here means that the
    // dialog held the touch back, not that the tap missed.
    tap(Vec2(3.f, 3.f));
    EXPECT_EQ(behindTaps, 0);

    // An info dialog over the pause: the keys go to it alone.
    InfoDialog* info = open(scene, InfoDialog::create(3, "Quit this level?"));
    ASSERT_NE(info, nullptr);
    int yes = 0, no = 0;
    info->setYesCallBack([&] { ++yes; });
    info->setNoCallBack([&] { ++no; });
    // Open dialogs are listed from the bottom up, while the items come from the top dialog alone.
    EXPECT_EQ(UiStateReport::getOpenModalClassNames(), (std::vector<std::string>{"PauseDialog", "InfoDialog"}));
    EXPECT_EQ(itemNames(), (std::vector<std::string>{"btn_no.png", "btn_yes.png"}));
    EXPECT_TRUE(BaseDialog::isKeyboardTakenByDialog());
    // The items run no, yes. The first right arrow lands on yes and the second wraps round to no.
    // The left arrow wraps back to yes, which Enter then presses.
    key(KeyCode::KEY_RIGHT_ARROW);
    ASSERT_NE(info->getFocusedItem(), nullptr);
    EXPECT_EQ(info->getFocusedItem()->getName(), "btn_yes.png");
    key(KeyCode::KEY_RIGHT_ARROW);
    EXPECT_EQ(info->getFocusedItem()->getName(), "btn_no.png");
    key(KeyCode::KEY_LEFT_ARROW);
    key(KeyCode::KEY_ENTER);
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(resumed + menu, 0);
    // Back answers no. That it still gets through after Enter shows that answering does not close
    // this dialog by itself, so the test closes it below.
    key(KeyCode::KEY_BACK);
    EXPECT_EQ(no, 1);
    info->closeDialog();
    runSeconds(0.5f);

    // Now the pause is on top: back resumes.
    key(KeyCode::KEY_BACK);
    EXPECT_EQ(resumed, 1);
    // The no count stays at 1, so the closed info dialog did not receive this Back key as well.
    EXPECT_EQ(no, 1);
    pause->closeDialog();
    runSeconds(0.5f);
    EXPECT_EQ(itemNames(), std::vector<std::string>{"behind"});
    tap(Vec2(3.f, 3.f));
    EXPECT_EQ(behindTaps, 1);
    runFrames(1);
    EXPECT_FALSE(BaseDialog::isKeyboardTakenByDialog());
}

TEST_F(UiTest, UiSectionTellsNamesBoxesAndStates)
{
    // The report's sections are shared by the whole process, so they are cleared before the UI
    // section is registered.
    RunReport::clear();
    UiStateReport::registerSections();
    LostALifeDialog* dialog = open(scene, LostALifeDialog::create());
    ASSERT_NE(dialog, nullptr);
    const std::string state = RunReport::makeStateJson(1, "Test");
    // The text is matched with its line breaks and indentation, so a change in how the JSON is
    // laid out fails here even when the data is the same.
    EXPECT_NE(state.find("\"dialogs\": [\n    \"LostALifeDialog\"\n  ]"), std::string::npos) << state;
    EXPECT_NE(state.find("\"name\": \"lost_life_btn_skip.png\""), std::string::npos) << state;
    // Every reported box is a box a tap can use: its centre presses the item.
    int skipped = 0;
    dialog->setSkipLevelCallBack([&] { ++skipped; });
    for (const UiStateReport::Item& item : UiStateReport::collectItems()) {
        EXPECT_GT(item.rect.size.width, 10.f) << item.name;
        EXPECT_TRUE(item.enabled) << item.name;
    }
    ASSERT_TRUE(tapItem("lost_life_btn_skip.png"));
    EXPECT_EQ(skipped, 1);
}

// ---- Score dialogs ----

TEST_F(UiWithHost, GameOverCountsUpThenFreesItsButtonsAndShowsAnInterstitial)
{
    startHost("{}");
    GameOverDialog* dialog = GameOverDialog::create();
    ASSERT_NE(dialog, nullptr);
    // A score of 98 after 14 frames fits a step of 7 a frame. The fifteenth step would give 105,
    // and the display stops at the total of 100.
    dialog->setTotalScore(100);
    int toMap = 0;
    dialog->setGoToMainMenuCallBack([&] { ++toMap; });
    open(scene, dialog, 0.f);
    runFrames(14);
    EXPECT_EQ(dialog->getDisplayedScore(), 98);
    EXPECT_FALSE(dialog->getIsAnimationDone());
    // The button must not answer while the score is still counting, so the result of the tap is
    // left unchecked and only the callback count matters.
    tapItem("gov_btn_map.png");
    EXPECT_EQ(toMap, 0);
    runFrames(1);
    EXPECT_EQ(dialog->getDisplayedScore(), 100);
    EXPECT_TRUE(dialog->getIsAnimationDone());
    // Two more frames leave time for the ad request to reach the host once the count has finished.
    runFrames(2);
    EXPECT_EQ(hostCalls("showInterstitialAdWithDelay"), 1);
    EXPECT_TRUE(tapItem("gov_btn_map.png"));
    EXPECT_EQ(toMap, 1);
}

TEST_F(UiWithHost, LevelCompleteWithTwoStarsPlaysTheFirstTwoStarSounds)
{
    startHost("{}");
    std::vector<std::string> played;
    GameCompleteDialogv2* dialog = GameCompleteDialogv2::create();
    ASSERT_NE(dialog, nullptr);
    dialog->setTotalScore(1000);
    dialog->setNumberStar(2);
    int next = 0;
    dialog->setNextCallBack([&] { ++next; });
    open(scene, dialog, 0.f);
    // At most 360 frames, or six seconds. An animation that does not end then fails at the
    // assertion below and does not hang the test.
    for (int frame = 0; frame < 60 * 6 && !dialog->getIsAnimationDone(); ++frame) {
        runFrames(1);
        for (const AudioEngine::PlayingEffect& effect : AudioEngine::getInstance()->getPlayingEffects()) {
            if (effect.path.find("Star") == std::string::npos) continue;
            // A sound stays in the playing list for many frames, so it is noted only when it
            // differs from the last one noted. Two star sounds listed together for several frames
            // would be noted in turn again and again, so the expected list also requires them to
            // follow one another.
            if (played.empty() || played.back() != effect.path) played.push_back(effect.path);
        }
        if (!dialog->getIsAnimationDone()) {
            // Pressed after each frame that leaves the animation unfinished. The next count must
            // still be 0 once it is done.
            tapItem("gov_btn_next.png");
        }
    }
    ASSERT_TRUE(dialog->getIsAnimationDone());
    EXPECT_EQ(next, 0);
    // Two stars give the sounds for stars 1 and 2, in that order and without a third.
    EXPECT_EQ(played, (std::vector<std::string>{GameCompleteDialogv2::getStarSound(1),
                                                GameCompleteDialogv2::getStarSound(2)}));
    runFrames(2);
    EXPECT_EQ(hostCalls("showInterstitialAdWithDelay"), 1);
    EXPECT_TRUE(tapItem("gov_btn_next.png"));
    EXPECT_EQ(next, 1);
}

// ---- Score dialogs' layout ----

struct FrameCase {
    const char* name;
    int width;
    int height;
    // Pixels a design point, and the picture set drawn at that density.
    float contentScale;
    // Added to the file search paths, so it has to go with the content scale: "hd" with 2, "sd"
    // with 1.
    const char* pictures;
};

// With the design width fixed at 640, both 16:9 frames show 360 design points of height (720 / 2
// and 1440 / 4), and 1024x768 shows 480 (768 / 1.6). The layout is thus tried at two heights and
// two picture densities.
const FrameCase FRAMES[] = {
    {"Sd1280x720", 1280, 720, 1.f, "sd"},
    {"Hd2560x1440", 2560, 1440, 2.f, "hd"},
    {"Tall1024x768", 1024, 768, 1.f, "sd"},
};

struct ScoreDialogKind {
    const char* name;
    std::function<ScoreDialog*()> create;
    // How many items named "gov_btn_" the dialog must report. The table's login button has another
    // name and is not counted.
    std::size_t buttons;
};

const ScoreDialogKind SCORE_DIALOGS[] = {
    {"GameOver", [] { return static_cast<ScoreDialog*>(GameOverDialog::create()); }, 3},
    {"LevelComplete", [] { return static_cast<ScoreDialog*>(GameCompleteDialogv2::create()); }, 4},
};

// A frame of that size in pixels, shown with the game's design width.
class ScoreDialogLayout : public UiTest,
                          public testing::WithParamInterface<std::tuple<ScoreDialogKind, FrameCase>> {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, so that the view and scale set below replace whatever
        // it installed.
        UiTest::SetUp();
        const FrameCase& frame = std::get<1>(GetParam());
        view = std::make_unique<View>(createHeadlessBackend(frame.width, frame.height),
                                      Size(static_cast<float>(frame.width), static_cast<float>(frame.height)), 160,
                                      2048);
        view->setDesignResolutionSize(640.f, 640.f, ResolutionPolicy::FIXED_WIDTH);
        Director::getInstance()->setView(view.get());
        Director::getInstance()->setContentScaleFactor(frame.contentScale);
        FileUtils::getInstance()->setSearchPaths({"", frame.pictures, "font_ttf"});
    }
    void TearDown() override
    {
        // The base fixture is torn down while the view still exists. The Director then lets go of
        // its raw pointer before the view is destroyed, and the shared scale goes back to 1 for
        // the tests that follow.
        UiTest::TearDown();
        Director::getInstance()->setView(nullptr);
        Director::getInstance()->setContentScaleFactor(1.f);
        view.reset();
    }

    // The node's box in screen points.
    static Rect worldBox(Node* node)
    {
        // getBoundingBox is given in the parent's coordinates, so the parent does the conversion
        // and the node must have one. Converting two opposite corners takes scaling into account,
        // but the result is exact only when nothing is rotated.
        const Rect box = node->getBoundingBox();
        const Vec2 lowerLeft = node->getParent()->convertToWorldSpace(box.origin);
        const Vec2 upperRight = node->getParent()->convertToWorldSpace(
            Vec2(box.origin.x + box.size.width, box.origin.y + box.size.height));
        return Rect(lowerLeft.x, lowerLeft.y, upperRight.x - lowerLeft.x, upperRight.y - lowerLeft.y);
    }

    // The comparisons are strict, so boxes that just touch do not overlap: one from 0 to 10 and
    // one from 10 to 20 count as apart.
    static bool overlap(const Rect& a, const Rect& b)
    {
        return a.origin.x < b.origin.x + b.size.width && b.origin.x < a.origin.x + a.size.width &&
               a.origin.y < b.origin.y + b.size.height && b.origin.y < a.origin.y + a.size.height;
    }

    // The fixture owns the view and the Director only borrows it, so it has to stay alive until
    // TearDown has unset it.
    std::unique_ptr<View> view;
};

TEST_P(ScoreDialogLayout, TableAndEveryButtonAreOnScreenAndApart)
{
    const ScoreDialogKind& kind = std::get<0>(GetParam());
    ScoreDialog* dialog = kind.create();
    ASSERT_NE(dialog, nullptr);
    dialog->setTotalScore(10);
    dialog->setNumberStar(3);
    // The panel has come to rest and the buttons answer.
    open(scene, dialog, 2.f);
    // The two settling seconds may be shorter than the score and star animation, so up to eight
    // more are allowed before the test gives up.
    for (int frame = 0; frame < 60 * 8 && !dialog->getIsAnimationDone(); ++frame) runFrames(1);
    ASSERT_TRUE(dialog->getIsAnimationDone());
    ASSERT_NE(dialog->getHighScoreTable(), nullptr);

    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    const Size visible = Director::getInstance()->getVisibleSize();
    const Rect screen(origin.x, origin.y, visible.width, visible.height);
    // The edges count as inside, so a box that exactly fills the screen passes.
    const auto onScreen = [&screen](const Rect& box) {
        return box.origin.x >= screen.origin.x && box.origin.y >= screen.origin.y &&
               box.origin.x + box.size.width <= screen.origin.x + screen.size.width &&
               box.origin.y + box.size.height <= screen.origin.y + screen.size.height;
    };
    const auto text = [](const Rect& box) {
        return "[" + std::to_string(box.origin.x) + ", " + std::to_string(box.origin.y) + ", " +
               std::to_string(box.size.width) + ", " + std::to_string(box.size.height) + "]";
    };

    const Rect table = worldBox(dialog->getHighScoreTable());
    const Rect panel = worldBox(dialog->getContent());
    EXPECT_TRUE(onScreen(table)) << "table " << text(table);
    EXPECT_TRUE(onScreen(panel)) << "panel " << text(panel);
    EXPECT_FALSE(overlap(table, panel)) << "table " << text(table) << " panel " << text(panel);

    // What a player can press, as the state file reports it.
    std::vector<UiStateReport::Item> items = UiStateReport::collectItems();
    std::vector<UiStateReport::Item> buttons;
    for (const UiStateReport::Item& item : items)
        if (item.name.rfind("gov_btn_", 0) == 0) buttons.push_back(item);
    // The count is asserted first, because a missing button would otherwise just leave the loops
    // below with less to check.
    ASSERT_EQ(buttons.size(), kind.buttons);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const UiStateReport::Item& button = buttons[i];
        EXPECT_TRUE(onScreen(button.rect)) << button.name << " " << text(button.rect);
        EXPECT_FALSE(overlap(button.rect, table)) << button.name << " " << text(button.rect) << " table "
                                                  << text(table);
        // Starting at i + 1 compares each pair once: 3 pairs for three buttons, 6 for four.
        for (std::size_t j = i + 1; j < buttons.size(); ++j)
            EXPECT_FALSE(overlap(button.rect, buttons[j].rect)) << button.name << " and " << buttons[j].name;
    }
    // The table's own login button is within the table and free to press.
    bool login = false;
    for (const UiStateReport::Item& item : items) {
        if (item.name != "highscore_face.png") continue;
        login = true;
        EXPECT_TRUE(onScreen(item.rect)) << text(item.rect);
        // Only the centre has to be inside the table, as that is the point a press is aimed at.
        EXPECT_TRUE(table.containsPoint(Vec2(item.rect.getMidX(), item.rect.getMidY()))) << text(item.rect);
    }
    // Fails when no login button was reported, a case in which the loop above checks nothing.
    EXPECT_TRUE(login);
}

// Two dialogs and three frames make six tests, with names such as GameOver_Sd1280x720.
INSTANTIATE_TEST_SUITE_P(Frames, ScoreDialogLayout,
                         testing::Combine(testing::ValuesIn(SCORE_DIALOGS), testing::ValuesIn(FRAMES)),
                         [](const testing::TestParamInfo<std::tuple<ScoreDialogKind, FrameCase>>& param) {
                             return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
                         });

// ---- Info, OK and tutorial ----

TEST_F(UiTest, InfoBusyIndicatorTurnsWhileShown)
{
    InfoDialog* dialog = open(scene, InfoDialog::create(4, "Rate the game?"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(InfoDialog::getTitleFrame(4), "Rate_title.png");
    EXPECT_EQ(InfoDialog::getMascotFrame(4), "mc_fun.png");
    EXPECT_EQ(InfoDialog::getMascotFrame(2), "mc_sad.png");
    dialog->showLoading();
    LoadingItem* loading = dialog->getLoadingItem();
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(loading->isVisible());
    EXPECT_TRUE(loading->isSpinning());
    dialog->hideLoading();
    EXPECT_FALSE(loading->isVisible());
    dialog->showLoading();
    // Showing the indicator again must reuse the same item and not make a second one. This is also
    // why the pointer can still be read after hideLoading.
    EXPECT_EQ(dialog->getLoadingItem(), loading);
}

TEST_F(UiTest, OkDialogTypesShowTheirWorld)
{
    const char* worlds[] = {"Dead_Sand.png", "Mountain_Ice.png", "Darkness_Cave.png", "Abaddon_Forest.png"};
    // The world pictures start at type 2, hence the offset: type 2 reads entry 0 and type 5 reads
    // entry 3.
    for (int type = 2; type <= 5; ++type) EXPECT_EQ(OkDialog::getPictureFrame(type), worlds[type - 2]);
    EXPECT_EQ(OkDialog::getTitleFrame(6), "title_nice_job.png");
    OkDialog* dialog = open(scene, OkDialog::create(6, "Well played"));
    ASSERT_NE(dialog, nullptr);
    int ok = 0;
    dialog->setOKCallBack([&] { ++ok; });
    // Back counts as pressing OK in this dialog.
    key(KeyCode::KEY_BACK);
    EXPECT_EQ(ok, 1);
}

TEST_F(UiTest, TutorialCardClosesItselfAfterFiveSeconds)
{
    TutorialDialog* dialog = TutorialDialog::create(1);
    ASSERT_NE(dialog, nullptr);
    int resumed = 0;
    dialog->setCloseCallBack([&] { ++resumed; });
    // The default settling time would use up 1.5 of the five seconds being measured, so none is
    // taken.
    open(scene, dialog, 0.f);
    runSeconds(4.9f);
    EXPECT_EQ(resumed, 0);
    EXPECT_FALSE(dialog->getIsClosing());
    // This takes the total from 4.9 to 5.1 seconds, just past the limit. The closing flag is up by
    // then, while the callback is checked 0.4 seconds later to give the close time to finish.
    runSeconds(0.2f);
    EXPECT_TRUE(dialog->getIsClosing());
    runSeconds(0.4f);
    EXPECT_EQ(resumed, 1);
}
