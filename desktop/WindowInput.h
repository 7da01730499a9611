#pragma once
// Turns the window's SDL events into the same input events a script holds:
// keys into logical keys (arrows or A/D move, Space/Up/W jump, X/J/Ctrl fire,
// P pause, Escape back), the mouse into touch 0, fingers into touches 1 and
// up, focus into background and foreground. Going through InputEvent keeps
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
    explicit WindowInput(const stage::View* view) : _view(view)
    {
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
    }

    // Appends the events `event` stands for (stamped with `frame`) to `out`.
    // Returns false when the event asks to close the window.
    bool translate(const SDL_Event& event, uint64_t frame, std::vector<InputEvent>& out);

    // The logical key a physical key stands for; false for keys the game
    // does not use.
    static bool getLogicalKey(SDL_Scancode code, LogicalKey& key);

private:
    void translateKey(const SDL_KeyboardEvent& key, uint64_t frame, std::vector<InputEvent>& out);
    void addTouch(stage::TouchPhase phase, int id, float pixelX, float pixelY, uint64_t frame,
                  std::vector<InputEvent>& out);
    void setFocused(bool focused, uint64_t frame, std::vector<InputEvent>& out);
    // Window coordinates to frame pixels (they differ on high-density screens).
    void windowToFramePixels(uint32_t windowId, float& x, float& y) const;
    int touchIdForFinger(SDL_FingerID finger, bool allocate);

    const stage::View* _view;
    // Physical keys held, per logical key: the logical key is down while any
    // of them is.
    std::array<std::vector<SDL_Scancode>, 6> _held;
    bool _mouseDown = false;
    bool _focused = true;
    std::map<SDL_FingerID, int> _fingers;
};

} // namespace pocko
