#pragma once
// Replayable input: one event a line, applied just before its frame's update.
//   N press|release left|right|jump|fire|pause|back|select
//   N touch began|moved|ended|cancelled ID X Y      (design points)
//   N background | N foreground
//   N scroll DY                                     (mouse wheel notches, + away from the user)
// Blank lines and lines starting with '#' are ignored. The same text is what
// --record writes, so a recorded run replays exactly.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"

namespace pocko {

enum class InputKind { PRESS, RELEASE, TOUCH, BACKGROUND, FOREGROUND, SCROLL };

// The game's logical keys; several physical keys may stand for one.
enum class LogicalKey { LEFT, RIGHT, JUMP, FIRE, PAUSE, BACK, SELECT };
constexpr std::size_t LOGICAL_KEY_COUNT = static_cast<std::size_t>(LogicalKey::SELECT) + 1;

struct InputEvent {
    uint64_t frame = 0;
    InputKind kind = InputKind::PRESS;
    LogicalKey key = LogicalKey::LEFT;
    stage::TouchPhase phase = stage::TouchPhase::BEGAN;
    int touchId = 0;
    float x = 0.f;
    float y = 0.f;  // also the wheel's notches of a scroll

    bool operator==(const InputEvent& other) const = default;
};

class InputScript {
public:
    // Reads a whole script. False with `error` naming the file and the first
    // line that cannot be read.
    bool loadFile(const std::string& path, std::string& error);
    // The same for text in memory; `sourceName` goes into the message.
    bool parse(const std::string& text, const std::string& sourceName, std::string& error);

    // One line. Returns false with `why` when it cannot be read; `isEvent` is
    // false for blank and comment lines.
    static bool parseLine(const std::string& line, InputEvent& event, bool& isEvent, std::string& why);
    // The line for an event, without a newline; parsing it gives the event back.
    static std::string formatEvent(const InputEvent& event);

    static stage::KeyCode getKeyCode(LogicalKey key);
    static const char* getKeyName(LogicalKey key);

    // Every event in frame order (ties in file order).
    const std::vector<InputEvent>& getEvents() const { return _events; }
    // The events of `frame`, in order. Frames must be asked in increasing
    // order; events of skipped frames are dropped.
    std::vector<InputEvent> takeEventsForFrame(uint64_t frame);

private:
    std::vector<InputEvent> _events;
    std::size_t _cursor = 0;
};

} // namespace pocko
