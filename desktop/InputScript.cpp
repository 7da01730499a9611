/*
 * Turns script text into input events and back, and hands them out frame by frame. loadFile passes
 * a file's text to parse, which runs parseLine on each line and sorts the result by frame.
 * takeEventsForFrame then moves a cursor forward through that list, so a script plays once until
 * it is parsed again. Reading and writing share the two name tables, which keeps both directions
 * in step.
 */
#include "desktop/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

namespace pocko {

namespace {

struct KeyName {
    LogicalKey key;
    const char* name;
    stage::KeyCode code;
};

// Each LogicalKey needs a row here: without one its code is KEY_NONE and its name "?", which
// parseLine refuses. The message for an unknown key in parseLine lists these names by hand and has
// to be kept in step.
constexpr KeyName KEY_NAMES[] = {
    {LogicalKey::LEFT, "left", stage::KeyCode::KEY_LEFT_ARROW},
    {LogicalKey::RIGHT, "right", stage::KeyCode::KEY_RIGHT_ARROW},
    {LogicalKey::JUMP, "jump", stage::KeyCode::KEY_SPACE},
    {LogicalKey::FIRE, "fire", stage::KeyCode::KEY_X},
    {LogicalKey::PAUSE, "pause", stage::KeyCode::KEY_P},
    {LogicalKey::BACK, "back", stage::KeyCode::KEY_BACK},
    // Return: presses the highlighted button of a dialog.
    {LogicalKey::SELECT, "select", stage::KeyCode::KEY_ENTER},
};

struct PhaseName {
    stage::TouchPhase phase;
    const char* name;
};

constexpr PhaseName PHASE_NAMES[] = {
    {stage::TouchPhase::BEGAN, "began"},
    {stage::TouchPhase::MOVED, "moved"},
    {stage::TouchPhase::ENDED, "ended"},
    {stage::TouchPhase::CANCELLED, "cancelled"},
};

// Splits at any run of white space, so indented lines and tabs are fine and no word is ever empty.
std::vector<std::string> splitWords(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

// The number must fill the whole text: "12x", an empty text and a value too large for T all fail,
// as does a minus sign for an unsigned T.
template <class T>
bool parseInteger(const std::string& text, T& out)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Locale-independent, and only finite numbers.
bool parseCoordinate(const std::string& text, float& out)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars takes no leading plus sign, so it is skipped here to let "+1.5" through.
    if (begin != end && *begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, out);
    // from_chars also reads "inf" and "nan", which the finite test turns away.
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

std::string formatCoordinate(float value)
{
    // The shortest text that reads back as the same float.
    char text[32];
    auto [ptr, ec] = std::to_chars(text, text + sizeof text, value);
    if (ec != std::errc()) return "0";
    std::string out(text, ptr);
    // Negative zero is written as plain zero; the two compare equal, so the event read back still
    // matches.
    if (out == "-0") out = "0";
    return out;
}

} // namespace

// `event` is written only after the whole line has passed, so an error or a comment leaves the
// caller's value alone. "12 touch began 0 100 50.5" gives frame 12, touch id 0, x 100 and y 50.5.
bool InputScript::parseLine(const std::string& rawLine, InputEvent& event, bool& isEvent, std::string& why)
{
    isEvent = false;
    std::string line = rawLine;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> words = splitWords(line);
    if (words.empty() || words[0][0] == '#') return true;

    InputEvent parsed;
    // Frames count from 1, so 0 is refused like any text that is no number.
    if (!parseInteger(words[0], parsed.frame) || parsed.frame == 0) {
        why = "expected a frame number of 1 or more, got '" + words[0] + "'";
        return false;
    }
    if (words.size() < 2) {
        why = "expected an event after the frame number";
        return false;
    }
    const std::string& verb = words[1];
    // The count must match exactly, so a remark after an event, as in "5 press jump # hop", is an
    // error and not a comment.
    auto expectWords = [&](std::size_t count, const char* shape) {
        if (words.size() == count) return true;
        why = std::string("expected '") + shape + "'";
        return false;
    };

    if (verb == "press" || verb == "release") {
        if (!expectWords(3, "N press|release KEY")) return false;
        parsed.kind = verb == "press" ? InputKind::PRESS : InputKind::RELEASE;
        auto found = std::find_if(std::begin(KEY_NAMES), std::end(KEY_NAMES),
                                  [&](const KeyName& k) { return words[2] == k.name; });
        if (found == std::end(KEY_NAMES)) {
            why = "unknown key '" + words[2] + "' (left, right, jump, fire, pause, back or select)";
            return false;
        }
        parsed.key = found->key;
    } else if (verb == "touch") {
        if (!expectWords(6, "N touch began|moved|ended|cancelled ID X Y")) return false;
        parsed.kind = InputKind::TOUCH;
        auto found = std::find_if(std::begin(PHASE_NAMES), std::end(PHASE_NAMES),
                                  [&](const PhaseName& p) { return words[2] == p.name; });
        if (found == std::end(PHASE_NAMES)) {
            why = "unknown touch phase '" + words[2] + "' (began, moved, ended or cancelled)";
            return false;
        }
        parsed.phase = found->phase;
        if (!parseInteger(words[3], parsed.touchId) || parsed.touchId < 0) {
            why = "expected a touch id of 0 or more, got '" + words[3] + "'";
            return false;
        }
        if (!parseCoordinate(words[4], parsed.x) || !parseCoordinate(words[5], parsed.y)) {
            why = "expected X and Y in design points, got '" + words[4] + " " + words[5] + "'";
            return false;
        }
    } else if (verb == "background" || verb == "foreground") {
        if (!expectWords(2, "N background|foreground")) return false;
        parsed.kind = verb == "background" ? InputKind::BACKGROUND : InputKind::FOREGROUND;
    } else if (verb == "scroll") {
        if (!expectWords(3, "N scroll DY")) return false;
        parsed.kind = InputKind::SCROLL;
        if (!parseCoordinate(words[2], parsed.y)) {
            why = "expected the wheel's notches, got '" + words[2] + "'";
            return false;
        }
    } else {
        why = "unknown event '" + verb + "' (press, release, touch, scroll, background or foreground)";
        return false;
    }
    event = parsed;
    isEvent = true;
    return true;
}

// Writes only the fields that the event's kind uses; any others are lost and come back as
// defaults. For parseLine to accept the line, the frame must be 1 or more, the touch id not
// negative and the coordinates finite.
std::string InputScript::formatEvent(const InputEvent& event)
{
    std::string line = std::to_string(event.frame) + " ";
    switch (event.kind) {
    case InputKind::PRESS:
        return line + "press " + getKeyName(event.key);
    case InputKind::RELEASE:
        return line + "release " + getKeyName(event.key);
    case InputKind::BACKGROUND:
        return line + "background";
    case InputKind::FOREGROUND:
        return line + "foreground";
    case InputKind::SCROLL:
        return line + "scroll " + formatCoordinate(event.y);
    case InputKind::TOUCH:
        break;
    }
    // Stands in for a phase that has no row in the table.
    const char* phase = "began";
    for (const PhaseName& p : PHASE_NAMES) {
        if (p.phase == event.phase) phase = p.name;
    }
    return line + "touch " + phase + " " + std::to_string(event.touchId) + " " + formatCoordinate(event.x) + " " +
           formatCoordinate(event.y);
}

// Stops at the first bad line and leaves the events and cursor of an earlier script as they were.
bool InputScript::parse(const std::string& text, const std::string& sourceName, std::string& error)
{
    std::vector<InputEvent> events;
    std::istringstream in(text);
    std::string line;
    std::size_t lineNumber = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the number in the message matches a text editor's.
        ++lineNumber;
        InputEvent event;
        bool isEvent = false;
        std::string why;
        if (!parseLine(line, event, isEvent, why)) {
            error = "input file '" + sourceName + "', line " + std::to_string(lineNumber) + ": " + why;
            return false;
        }
        if (isEvent) events.push_back(event);
    }
    // Lines may come in any frame order; lines of one frame keep file order.
    std::stable_sort(events.begin(), events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
    // Replaces the old script only now that every line has been read, and starts again from its
    // first event.
    _events = std::move(events);
    _cursor = 0;
    return true;
}

bool InputScript::loadFile(const std::string& path, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read the input file '" + path + "'";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    // Looks at the file's state and not at that of `text`, which fails when nothing was copied; an
    // empty file is thus a valid script without events.
    if (file.bad()) {
        error = "cannot read the input file '" + path + "'";
        return false;
    }
    return parse(text.str(), path, error);
}

// The cursor only moves forward. With events at frames 3, 3 and 7, asking for 3 gives two, asking
// for 3 again gives none, and asking for 8 drops the one at 7.
std::vector<InputEvent> InputScript::takeEventsForFrame(uint64_t frame)
{
    while (_cursor < _events.size() && _events[_cursor].frame < frame) ++_cursor;
    std::vector<InputEvent> due;
    while (_cursor < _events.size() && _events[_cursor].frame == frame) due.push_back(_events[_cursor++]);
    return due;
}

stage::KeyCode InputScript::getKeyCode(LogicalKey key)
{
    for (const KeyName& k : KEY_NAMES) {
        if (k.key == key) return k.code;
    }
    return stage::KeyCode::KEY_NONE;
}

const char* InputScript::getKeyName(LogicalKey key)
{
    for (const KeyName& k : KEY_NAMES) {
        if (k.key == key) return k.name;
    }
    return "?";
}

} // namespace pocko
