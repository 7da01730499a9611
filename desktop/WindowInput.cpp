/*
 * Translates SDL events into the game's own input events, stamped with the frame they belong to.
 * Keys, controller buttons and the left stick all meet in one table of held sources per logical
 * key, which reports a press for the first source and a release for the last. Mouse and finger
 * positions are brought to frame pixels, then to design coordinates, and become touches. A
 * controller has to be opened through its device-added event before its buttons or stick count.
 * Translation returns false only when the user asks to quit or close the window.
 */
#include "desktop/WindowInput.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/platform/View.h"
#include "engine/render/RenderBackend.h"
#include "engine/ui/EditBox.h"

namespace pocko {

namespace {

// Fingers are numbered from one above this, so a mouse drag and a finger never share a touch id.
constexpr int MOUSE_TOUCH_ID = 0;

// Held sources: a keyboard key is its scancode; a controller's button or
// stick side carries the controller's instance id above the keys' range.
constexpr int64_t CONTROLLER_SOURCE_SHIFT = 16;
// Lies above any button number and below the controller's id, so a stick side never equals a
// button of the same controller.
constexpr int64_t STICK_SOURCE_BIT = 0x8000;

// The id is raised by one because a controller with instance id 0 would otherwise share the range
// of keyboard scancodes. Button 3 on that controller becomes 65536 + 4 = 65540.
int64_t buttonSource(SDL_JoystickID id, int button)
{
    return (static_cast<int64_t>(id) + 1) << CONTROLLER_SOURCE_SHIFT | (button + 1);
}

// `side` is 0 for left and 1 for right, unlike the -1, 0 and 1 kept in `_stick`. Right on instance
// id 0 becomes 65536 + 32768 + 1 = 98305.
int64_t stickSource(SDL_JoystickID id, int side)
{
    return (static_cast<int64_t>(id) + 1) << CONTROLLER_SOURCE_SHIFT | STICK_SOURCE_BIT | side;
}

// Shifting drops the button or stick part and leaves the id plus one. A keyboard source leaves 0,
// which no valid controller id matches.
bool fromController(int64_t source, SDL_JoystickID id)
{
    return (source >> CONTROLLER_SOURCE_SHIFT) == static_cast<int64_t>(id) + 1;
}

// Snaps to the nearest multiple of one step, so tiny fractions from the scaling do not reach the
// events.
float roundCoordinate(float value)
{
    return std::round(value * WindowInput::COORDINATE_STEPS_PER_POINT) / WindowInput::COORDINATE_STEPS_PER_POINT;
}

} // namespace

WindowInput::WindowInput(const stage::View* view) : _view(view)
{
    // SDL can have text input on from the moment video starts on desktop systems. It is stopped
    // here so that text events come only while a text field has asked for them.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
    // Controllers plugged in already are announced as added at start-up.
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        // Ownership is noted only when this object started the subsystem, so the destructor leaves
        // one started elsewhere running. A failure is just logged, and the other input goes on
        // working.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
            _ownsControllers = true;
        } else {
            STAGE_LOG_WARN("pocko: no game controller support: %s", SDL_GetError());
        }
    }
}

// Controllers are closed before the subsystem is shut down, because their handles are no longer
// valid afterwards.
WindowInput::~WindowInput()
{
    for (auto& [id, controller] : _controllers) SDL_GameControllerClose(controller);
    _controllers.clear();
    if (_ownsControllers) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// `key` is written only when the button has an action; on false the caller must not read it.
bool WindowInput::getLogicalKey(SDL_GameControllerButton button, LogicalKey& key)
{
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        key = LogicalKey::LEFT;
        return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        key = LogicalKey::RIGHT;
        return true;
    case SDL_CONTROLLER_BUTTON_A:  // south
        key = LogicalKey::JUMP;
        return true;
    case SDL_CONTROLLER_BUTTON_X:  // west
        key = LogicalKey::FIRE;
        return true;
    case SDL_CONTROLLER_BUTTON_START:
        key = LogicalKey::PAUSE;
        return true;
    case SDL_CONTROLLER_BUTTON_BACK:
        key = LogicalKey::BACK;
        return true;
    default:
        return false;
    }
}

// The added event carries a device index, which shifts as devices come and go, while later events
// carry the lasting instance id. The maps are therefore keyed by the instance id.
void WindowInput::addController(int deviceIndex)
{
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // A controller can be announced twice, and opening it again would take a second reference that
    // is closed only once. Joysticks that SDL has no controller mapping for are passed over.
    if (id < 0 || _controllers.count(id) || !SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        STAGE_LOG_WARN("pocko: cannot open game controller %d: %s", deviceIndex, SDL_GetError());
        return;
    }
    _controllers[id] = controller;
    // The stick starts centred. This entry is also what makes moveStick accept the controller.
    _stick[id] = 0;
    const char* name = SDL_GameControllerName(controller);
    STAGE_LOG_INFO("pocko: game controller \"%s\" plugged in", name ? name : "?");
}

// Releases are sent before the controller is forgotten, otherwise its keys would stay held for
// good. A key that the keyboard or another controller also holds stays pressed and gives no
// release.
void WindowInput::removeController(SDL_JoystickID id, uint64_t frame, std::vector<InputEvent>& out)
{
    auto found = _controllers.find(id);
    if (found == _controllers.end()) return;
    // Whatever it held is let go, as if every button came up.
    for (std::size_t k = 0; k < _held.size(); ++k) {
        // Works on a copy because setHeld erases from the same list during the loop.
        std::vector<int64_t> sources = _held[k];
        for (int64_t source : sources) {
            if (fromController(source, id)) setHeld(static_cast<LogicalKey>(k), source, false, frame, out);
        }
    }
    SDL_GameControllerClose(found->second);
    _controllers.erase(found);
    _stick.erase(id);
    STAGE_LOG_INFO("pocko: a game controller was unplugged");
}

// Uses two thresholds so that a stick resting near one of them does not flicker. A side is entered
// at STICK_PRESS and left only inside STICK_RELEASE; anything between keeps the previous side.
// This relies on STICK_RELEASE being the smaller of the two.
void WindowInput::moveStick(SDL_JoystickID id, int value, uint64_t frame, std::vector<InputEvent>& out)
{
    auto found = _stick.find(id);
    if (found == _stick.end()) return;
    int side = found->second;
    if (value <= -STICK_PRESS) side = -1;
    else if (value >= STICK_PRESS) side = 1;
    else if (value > -STICK_RELEASE && value < STICK_RELEASE) side = 0;
    if (side == found->second) return;
    // The old side is let go before the new one is pressed. A stick thrown from left to right
    // within one event thus gives a LEFT release followed by a RIGHT press, and the stick never
    // holds both.
    if (found->second != 0) {
        setHeld(found->second < 0 ? LogicalKey::LEFT : LogicalKey::RIGHT, stickSource(id, found->second < 0 ? 0 : 1),
                false, frame, out);
    }
    found->second = side;
    if (side != 0) setHeld(side < 0 ? LogicalKey::LEFT : LogicalKey::RIGHT, stickSource(id, side < 0 ? 0 : 1), true,
                           frame, out);
}

// Scancodes name positions on the keyboard, so the W, A and D places stay together on other
// layouts. Several keys may share an action, since setHeld counts each as a separate source.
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

// Appends to `out` without clearing it, so the events of a whole frame can be gathered by repeated
// calls. Many SDL events add nothing, and unplugging a controller may add several releases.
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
            // Only the press is caught. The matching release goes on to translateKey, where
            // setHeld drops it for lack of a held source; a Return pressed before the field gained
            // focus still gets its release that way.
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
        // `_mouseDown` keeps touches paired: a second press without a release, or a release
        // without a press, adds nothing.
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
        // Movement counts as a touch only during a drag, so plain hovering is dropped.
        if (event.motion.which == SDL_TOUCH_MOUSEID || !_mouseDown) break;
        {
            float x = static_cast<float>(event.motion.x);
            float y = static_cast<float>(event.motion.y);
            windowToFramePixels(event.motion.windowID, x, y);
            addTouch(stage::TouchPhase::MOVED, MOUSE_TOUCH_ID, x, y, frame, out);
        }
        break;
    case SDL_MOUSEWHEEL:
        if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
        {
            // Notches away from the player; a sideways wheel turned right
            // counts as turned towards the player (both scroll on).
            const int flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            // The vertical wheel wins when both axes moved. With y = 0 and x = 2 the result is -2,
            // or 2 if the system reports the direction as flipped.
            const int notches = (event.wheel.y != 0 ? event.wheel.y : -event.wheel.x) * flip;
            if (notches == 0) break;
            InputEvent scroll;
            scroll.frame = frame;
            scroll.kind = InputKind::SCROLL;
            scroll.y = static_cast<float>(notches);
            out.push_back(scroll);
        }
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Only a finger going down may get a new id. Motion or lifting of an unknown finger
        // returns -1 and is dropped, so no touch starts in the middle.
        int id = touchIdForFinger(event.tfinger.fingerId, event.type == SDL_FINGERDOWN);
        if (id < 0) break;
        // Finger positions come normalised to the window.
        float x = event.tfinger.x * (_view ? _view->getFrameSize().width : 0.f);
        // Without a view the position is 0, but addTouch then adds no event anyway.
        float y = event.tfinger.y * (_view ? _view->getFrameSize().height : 0.f);
        stage::TouchPhase phase = event.type == SDL_FINGERDOWN   ? stage::TouchPhase::BEGAN
                                  : event.type == SDL_FINGERUP ? stage::TouchPhase::ENDED
                                                               : stage::TouchPhase::MOVED;
        addTouch(phase, id, x, y, frame, out);
        // The finger is forgotten only after its ENDED event has been given its id; from here on
        // the id is free for the next finger.
        if (event.type == SDL_FINGERUP) _fingers.erase(event.tfinger.fingerId);
        break;
    }
    case SDL_WINDOWEVENT:
        // Minimising usually brings a focus loss as well, and restoring a focus gain. setFocused
        // reduces each such pair to one event.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST || event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
            setFocused(false, frame, out);
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                   event.window.event == SDL_WINDOWEVENT_RESTORED) {
            setFocused(true, frame, out);
        } else if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            return false;
        }
        break;
    case SDL_CONTROLLERDEVICEADDED:
        addController(event.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        removeController(event.cdevice.which, frame, out);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        LogicalKey logical;
        // The lookup also fills `logical`, which is read below only when it succeeded.
        if (!_controllers.count(event.cbutton.which) ||
            !getLogicalKey(static_cast<SDL_GameControllerButton>(event.cbutton.button), logical))
            break;
        setHeld(logical, buttonSource(event.cbutton.which, event.cbutton.button),
                event.cbutton.state == SDL_PRESSED, frame, out);
        break;
    }
    case SDL_CONTROLLERAXISMOTION:
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) moveStick(event.caxis.which, event.caxis.value, frame, out);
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
    // The scancode itself is the source, so Left and A count separately although both mean LEFT.
    setHeld(logical, key.keysym.scancode, key.state == SDL_PRESSED, frame, out);
}

// Reports changes of the action, not of single keys. A down gives PRESS, Left down gives nothing,
// A up gives nothing because Left still holds, and Left up gives RELEASE.
void WindowInput::setHeld(LogicalKey logical, int64_t source, bool down, uint64_t frame,
                          std::vector<InputEvent>& out)
{
    std::vector<int64_t>& held = _held[static_cast<std::size_t>(logical)];
    auto found = std::find(held.begin(), held.end(), source);
    InputEvent event;
    event.frame = frame;
    event.key = logical;
    if (down) {
        // Each source is listed at most once, so the single erase on release is enough to clear
        // it.
        if (found != held.end()) return;
        held.push_back(source);
        // A second source for the same action (Left while A is down, the
        // d-pad while the stick holds) changes nothing.
        if (held.size() > 1) return;
        event.kind = InputKind::PRESS;
    } else {
        // A release whose press was never recorded, such as one taken by a text field, must not
        // reach the game.
        if (found == held.end()) return;
        held.erase(found);
        if (!held.empty()) return;
        event.kind = InputKind::RELEASE;
    }
    out.push_back(event);
}

// Takes frame pixels and stores design coordinates. Without a view there is no way to convert, so
// the touch is dropped.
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
    // Several system events report the same change, and the game is to see BACKGROUND and
    // FOREGROUND strictly in turn.
    if (focused == _focused) return;
    _focused = focused;
    InputEvent event;
    event.frame = frame;
    event.kind = focused ? InputKind::FOREGROUND : InputKind::BACKGROUND;
    out.push_back(event);
}

// Mouse positions come in window units, which differ from frame pixels on high-density screens or
// when the frame has its own size. In a window 640 wide with a frame of 1280, x = 100 becomes 200.
// If the window or the view is absent, or the size is not positive, the values stay as they were.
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

// SDL's finger ids can be any large number, so each finger is given a small one that it keeps
// until it is lifted. Returns -1 for an unknown finger when `allocate` is false.
int WindowInput::touchIdForFinger(SDL_FingerID finger, bool allocate)
{
    auto found = _fingers.find(finger);
    if (found != _fingers.end()) return found->second;
    if (!allocate) return -1;
    // The smallest id above the mouse's that no finger holds now.
    int id = MOUSE_TOUCH_ID + 1;
    // The map is not ordered by touch id, so the search starts over after each step up. With 1 and
    // 3 in use, the first pass moves from 1 to 2 and the second finds 2 free. Each step passes an
    // id in use, so the loop ends.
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
