#include "desktop/WindowInput.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/View.h"
#include "engine/render/RenderBackend.h"
#include "engine/ui/EditBox.h"

namespace pocko {

namespace {

constexpr int MOUSE_TOUCH_ID = 0;

float roundCoordinate(float value)
{
    return std::round(value * WindowInput::COORDINATE_STEPS_PER_POINT) / WindowInput::COORDINATE_STEPS_PER_POINT;
}

} // namespace

bool WindowInput::getLogicalKey(SDL_Scancode code, LogicalKey& key)
{
    switch (code) {
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_A:
        key = LogicalKey::LEFT;
        return true;
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_D:
        key = LogicalKey::RIGHT;
        return true;
    case SDL_SCANCODE_SPACE:
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_W:
        key = LogicalKey::JUMP;
        return true;
    case SDL_SCANCODE_X:
    case SDL_SCANCODE_J:
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
        key = LogicalKey::FIRE;
        return true;
    case SDL_SCANCODE_P:
        key = LogicalKey::PAUSE;
        return true;
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK:
        key = LogicalKey::BACK;
        return true;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        key = LogicalKey::SELECT;
        return true;
    default:
        return false;
    }
}

bool WindowInput::translate(const SDL_Event& event, uint64_t frame, std::vector<InputEvent>& out)
{
    switch (event.type) {
    case SDL_QUIT:
        return false;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // While a text field has the focus, Backspace and Return edit it
        // instead of reaching the game.
        if (stage::EditBox* box = stage::EditBox::getFocused()) {
            if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_BACKSPACE) {
                box->handleBackspace();
                break;
            }
            if (event.type == SDL_KEYDOWN && (event.key.keysym.scancode == SDL_SCANCODE_RETURN ||
                                              event.key.keysym.scancode == SDL_SCANCODE_KP_ENTER)) {
                box->handleReturn();
                break;
            }
        }
        translateKey(event.key, frame, out);
        break;
    case SDL_TEXTINPUT:
        // Typed text goes to the focused field only (the field turns text
        // input on and off itself).
        if (stage::EditBox* box = stage::EditBox::getFocused()) box->handleTextInput(event.text.text);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Touch screens also raise mouse events; the finger events carry them.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
        if (event.type == SDL_MOUSEBUTTONDOWN && !_mouseDown) {
            _mouseDown = true;
            float x = static_cast<float>(event.button.x);
            float y = static_cast<float>(event.button.y);
            windowToFramePixels(event.button.windowID, x, y);
            addTouch(stage::TouchPhase::BEGAN, MOUSE_TOUCH_ID, x, y, frame, out);
        } else if (event.type == SDL_MOUSEBUTTONUP && _mouseDown) {
            _mouseDown = false;
            float x = static_cast<float>(event.button.x);
            float y = static_cast<float>(event.button.y);
            windowToFramePixels(event.button.windowID, x, y);
            addTouch(stage::TouchPhase::ENDED, MOUSE_TOUCH_ID, x, y, frame, out);
        }
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID || !_mouseDown) break;
        {
            float x = static_cast<float>(event.motion.x);
            float y = static_cast<float>(event.motion.y);
            windowToFramePixels(event.motion.windowID, x, y);
            addTouch(stage::TouchPhase::MOVED, MOUSE_TOUCH_ID, x, y, frame, out);
        }
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        int id = touchIdForFinger(event.tfinger.fingerId, event.type == SDL_FINGERDOWN);
        if (id < 0) break;
        // Finger positions come normalised to the window.
        float x = event.tfinger.x * (_view ? _view->getFrameSize().width : 0.f);
        float y = event.tfinger.y * (_view ? _view->getFrameSize().height : 0.f);
        stage::TouchPhase phase = event.type == SDL_FINGERDOWN   ? stage::TouchPhase::BEGAN
                                  : event.type == SDL_FINGERUP ? stage::TouchPhase::ENDED
                                                               : stage::TouchPhase::MOVED;
        addTouch(phase, id, x, y, frame, out);
        if (event.type == SDL_FINGERUP) _fingers.erase(event.tfinger.fingerId);
        break;
    }
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST || event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
            setFocused(false, frame, out);
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                   event.window.event == SDL_WINDOWEVENT_RESTORED) {
            setFocused(true, frame, out);
        } else if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            return false;
        }
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        setFocused(false, frame, out);
        break;
    case SDL_APP_WILLENTERFOREGROUND:
        setFocused(true, frame, out);
        break;
    default:
        break;
    }
    return true;
}

void WindowInput::translateKey(const SDL_KeyboardEvent& key, uint64_t frame, std::vector<InputEvent>& out)
{
    // Auto-repeat is not a new press: the game reads held keys itself.
    if (key.repeat) return;
    LogicalKey logical;
    if (!getLogicalKey(key.keysym.scancode, logical)) return;
    std::vector<SDL_Scancode>& held = _held[static_cast<std::size_t>(logical)];
    auto found = std::find(held.begin(), held.end(), key.keysym.scancode);
    InputEvent event;
    event.frame = frame;
    event.key = logical;
    if (key.state == SDL_PRESSED) {
        if (found != held.end()) return;
        held.push_back(key.keysym.scancode);
        // A second key for the same action (Left while A is down) changes nothing.
        if (held.size() > 1) return;
        event.kind = InputKind::PRESS;
    } else {
        if (found == held.end()) return;
        held.erase(found);
        if (!held.empty()) return;
        event.kind = InputKind::RELEASE;
    }
    out.push_back(event);
}

void WindowInput::addTouch(stage::TouchPhase phase, int id, float pixelX, float pixelY, uint64_t frame,
                           std::vector<InputEvent>& out)
{
    if (!_view) return;
    stage::Vec2 point = _view->pixelToDesign(stage::Vec2(pixelX, pixelY));
    InputEvent event;
    event.frame = frame;
    event.kind = InputKind::TOUCH;
    event.phase = phase;
    event.touchId = id;
    event.x = roundCoordinate(point.x);
    event.y = roundCoordinate(point.y);
    out.push_back(event);
}

void WindowInput::setFocused(bool focused, uint64_t frame, std::vector<InputEvent>& out)
{
    if (focused == _focused) return;
    _focused = focused;
    InputEvent event;
    event.frame = frame;
    event.kind = focused ? InputKind::FOREGROUND : InputKind::BACKGROUND;
    out.push_back(event);
}

void WindowInput::windowToFramePixels(uint32_t windowId, float& x, float& y) const
{
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (!window || !_view) return;
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w <= 0 || h <= 0) return;
    x *= _view->getFrameSize().width / static_cast<float>(w);
    y *= _view->getFrameSize().height / static_cast<float>(h);
}

int WindowInput::touchIdForFinger(SDL_FingerID finger, bool allocate)
{
    auto found = _fingers.find(finger);
    if (found != _fingers.end()) return found->second;
    if (!allocate) return -1;
    // The smallest id above the mouse's that no finger holds now.
    int id = MOUSE_TOUCH_ID + 1;
    for (bool taken = true; taken; ) {
        taken = false;
        for (const auto& [f, used] : _fingers) {
            if (used == id) {
                taken = true;
                ++id;
                break;
            }
        }
    }
    _fingers[finger] = id;
    return id;
}

} // namespace pocko
