// The window's input as the game sees it: a game controller (a virtual SDL
// joystick here) plugged in and out while running, its stick, d-pad and
// buttons turned into the same key presses the keyboard gives, recorded in
// the replay format.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "desktop/InputScript.h"
#include "desktop/WindowInput.h"

using pocko::InputEvent;
using pocko::WindowInput;

namespace {

class WindowInputControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        input = std::make_unique<WindowInput>(nullptr);
        if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) GTEST_SKIP() << "no game controller support: " << SDL_GetError();
    }

    void TearDown() override
    {
        if (joystick) SDL_JoystickClose(joystick);
        if (deviceIndex >= 0) SDL_JoystickDetachVirtual(deviceIndex);
        input.reset();
    }

    // Plugs a virtual controller in; false when SDL cannot make one.
    bool plugIn()
    {
        deviceIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
        if (deviceIndex < 0) return false;
        joystick = SDL_JoystickOpen(deviceIndex);
        return joystick != nullptr;
    }

    void unplug()
    {
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        SDL_JoystickDetachVirtual(deviceIndex);
        deviceIndex = -1;
    }

    // The lines the window's events of `frame` give, as --record writes them.
    std::vector<std::string> pump(uint64_t frame)
    {
        std::vector<InputEvent> events;
        SDL_Event event;
        SDL_PumpEvents();
        while (SDL_PollEvent(&event)) input->translate(event, frame, events);
        std::vector<std::string> lines;
        for (const InputEvent& e : events) lines.push_back(pocko::InputScript::formatEvent(e));
        return lines;
    }

    void button(SDL_GameControllerButton which, bool down)
    {
        SDL_JoystickSetVirtualButton(joystick, which, down ? SDL_PRESSED : SDL_RELEASED);
    }

    void stick(int x) { SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x)); }

    std::unique_ptr<WindowInput> input;
    int deviceIndex = -1;
    SDL_Joystick* joystick = nullptr;
};

using Lines = std::vector<std::string>;

TEST_F(WindowInputControllerTest, StickAndButtonsDriveARunAndAJumpAndUnpluggingLetsGo)
{
    ASSERT_TRUE(plugIn()) << SDL_GetError();
    pump(1);
    ASSERT_EQ(input->getControllerCount(), 1u);

    // The stick pushed right runs; a little way back is still right; the
    // south button jumps while the run goes on.
    stick(30000);
    EXPECT_EQ(pump(2), (Lines{"2 press right"}));
    stick(12000);
    EXPECT_EQ(pump(3), Lines{});
    button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(pump(4), (Lines{"4 press jump"}));
    button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_EQ(pump(5), (Lines{"5 release jump"}));
    // Straight over to the left.
    stick(-30000);
    EXPECT_EQ(pump(6), (Lines{"6 release right", "6 press left"}));
    // The d-pad holds left too: letting the stick go keeps it held.
    button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    EXPECT_EQ(pump(7), Lines{});
    stick(0);
    EXPECT_EQ(pump(8), Lines{});
    button(SDL_CONTROLLER_BUTTON_X, true);
    EXPECT_EQ(pump(9), (Lines{"9 press fire"}));

    // Pulled out with the d-pad and fire down: both are let go.
    unplug();
    Lines gone = pump(10);
    std::sort(gone.begin(), gone.end());
    EXPECT_EQ(gone, (Lines{"10 release fire", "10 release left"}));
    EXPECT_EQ(input->getControllerCount(), 0u);

    // Plugged in again while running.
    ASSERT_TRUE(plugIn()) << SDL_GetError();
    pump(11);
    EXPECT_EQ(input->getControllerCount(), 1u);
    button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    EXPECT_EQ(pump(12), (Lines{"12 press right"}));
}

TEST_F(WindowInputControllerTest, StartPausesBackIsTheBackKeyAndOtherButtonsAreIgnored)
{
    ASSERT_TRUE(plugIn()) << SDL_GetError();
    pump(1);
    // A virtual controller is read once a pump, so each change gets its own.
    button(SDL_CONTROLLER_BUTTON_START, true);
    EXPECT_EQ(pump(2), (Lines{"2 press pause"}));
    button(SDL_CONTROLLER_BUTTON_START, false);
    EXPECT_EQ(pump(3), (Lines{"3 release pause"}));
    button(SDL_CONTROLLER_BUTTON_BACK, true);
    EXPECT_EQ(pump(4), (Lines{"4 press back"}));
    button(SDL_CONTROLLER_BUTTON_Y, true);
    button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    EXPECT_EQ(pump(5), Lines{});
}

} // namespace

namespace {

SDL_Event keyEvent(SDL_Scancode code, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = code;
    return event;
}

// Every logical key, Return's `select` too, is pressed by its first physical
// key and released with its last.
TEST(WindowInputKeysTest, EveryLogicalKeyIsHeldWhileAnyOfItsKeysIs)
{
    WindowInput input(nullptr);
    std::vector<InputEvent> events;
    for (auto [code, down] : {std::pair{SDL_SCANCODE_LEFT, true}, {SDL_SCANCODE_A, true}, {SDL_SCANCODE_LEFT, false},
                              {SDL_SCANCODE_A, false}, {SDL_SCANCODE_RETURN, true}, {SDL_SCANCODE_KP_ENTER, true},
                              {SDL_SCANCODE_RETURN, false}, {SDL_SCANCODE_KP_ENTER, false}}) {
        input.translate(keyEvent(code, down), 1, events);
    }
    std::vector<std::string> lines;
    for (const InputEvent& e : events) lines.push_back(pocko::InputScript::formatEvent(e));
    EXPECT_EQ(lines, (std::vector<std::string>{"1 press left", "1 release left", "1 press select", "1 release select"}));
}

SDL_Event wheelEvent(int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.x = x;
    event.wheel.y = y;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return event;
}

// A wheel turn is one scroll line of notches away from the player, a
// sideways wheel turned right counting as towards the player; keys held are
// left alone.
TEST(WindowInputKeysTest, WheelTurnsAreScrollLines)
{
    WindowInput input(nullptr);
    std::vector<InputEvent> events;
    input.translate(wheelEvent(0, -1), 1, events);
    input.translate(wheelEvent(0, 2), 2, events);
    input.translate(wheelEvent(1, 0), 3, events);
    input.translate(keyEvent(SDL_SCANCODE_RIGHT, true), 4, events);
    input.translate(wheelEvent(0, 0), 4, events);
    std::vector<std::string> lines;
    for (const InputEvent& e : events) lines.push_back(pocko::InputScript::formatEvent(e));
    EXPECT_EQ(lines, (std::vector<std::string>{"1 scroll -1", "2 scroll 2", "3 scroll -1", "4 press right"}));
}

} // namespace
