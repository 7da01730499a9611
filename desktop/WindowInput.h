#pragma once
// Turns the window's SDL events into the same input events a script holds:
// keys into logical keys (arrows or A/D move, Space/Up/W jump, X/J/Ctrl fire,
// P pause, Escape back; the mouse wheel into scroll lines), game controllers through SDL's game-controller
// interface (left stick and d-pad move, south button jumps, west fires, start
// pauses, back is the back key; plugged in or out at any time), the mouse
// into touch 0, fingers into touches 1 and up, focus into background and
// foreground. Going through InputEvent keeps
// what is played, what is recorded and what a replay does the same.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "desktop/InputScript.h"

namespace stage {
class View;
}

namespace pocko {

class WindowInput {
public:
    // Design points in events are rounded to this many per point, so the
    // recorded text reads back to exactly the value that was played.
    static constexpr float COORDINATE_STEPS_PER_POINT = 100.f;

    // SDL starts with text input on; the game's text fields switch it on only
    // while one of them has the focus.
    explicit WindowInput(const stage::View* view);
    ~WindowInput();
    WindowInput(const WindowInput&) = delete;
    WindowInput& operator=(const WindowInput&) = delete;

    // The left stick's x beyond this (of 32767) holds left or right; back
    // inside the release threshold lets go.
    static constexpr int STICK_PRESS = 16000;
    static constexpr int STICK_RELEASE = 8000;

    // Appends the events `event` stands for (stamped with `frame`) to `out`.
    // Returns false when the event asks to close the window.
    bool translate(const SDL_Event& event, uint64_t frame, std::vector<InputEvent>& out);

    // The logical key a physical key stands for; false for keys the game
    // does not use.
    static bool getLogicalKey(SDL_Scancode code, LogicalKey& key);
    // The same for a controller button.
    static bool getLogicalKey(SDL_GameControllerButton button, LogicalKey& key);
    // Controllers open now.
    std::size_t getControllerCount() const { return _controllers.size(); }

private:
    void translateKey(const SDL_KeyboardEvent& key, uint64_t frame, std::vector<InputEvent>& out);
    // A source (a physical key, a controller's button or stick side) goes
    // down or up; the logical key is pressed by its first source and
    // released with its last.
    void setHeld(LogicalKey key, int64_t source, bool down, uint64_t frame, std::vector<InputEvent>& out);
    void addController(int deviceIndex);
    void removeController(SDL_JoystickID id, uint64_t frame, std::vector<InputEvent>& out);
    void moveStick(SDL_JoystickID id, int value, uint64_t frame, std::vector<InputEvent>& out);
    void addTouch(stage::TouchPhase phase, int id, float pixelX, float pixelY, uint64_t frame,
                  std::vector<InputEvent>& out);
    void setFocused(bool focused, uint64_t frame, std::vector<InputEvent>& out);
    // Window coordinates to frame pixels (they differ on high-density screens).
    void windowToFramePixels(uint32_t windowId, float& x, float& y) const;
    int touchIdForFinger(SDL_FingerID finger, bool allocate);

    const stage::View* _view;
    // Sources held, per logical key: the logical key is down while any of
    // them is.
    std::array<std::vector<int64_t>, LOGICAL_KEY_COUNT> _held;
    // Open controllers by joystick instance id, and which way each one's
    // stick holds (-1, 0, 1).
    std::map<SDL_JoystickID, SDL_GameController*> _controllers;
    std::map<SDL_JoystickID, int> _stick;
    bool _ownsControllers = false;
    bool _mouseDown = false;
    bool _focused = true;
    std::map<SDL_FingerID, int> _fingers;
};

} // namespace pocko
