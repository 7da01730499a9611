/*
 * Checks that input scripts turn text into per-frame events and back. parse and loadFile fill a
 * script, whose events are then read through getEvents or handed out by takeEventsForFrame, which
 * is asked for frames in rising order and drops those it has passed. The static parseLine and
 * formatEvent work on single lines and must undo each other for the events built here. A failed
 * parse leaves its reason in the error string, together with the source name the caller gave and
 * the line number.
 */
#include "desktop/InputScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using pocko::InputEvent;
using pocko::InputKind;
using pocko::InputScript;
using pocko::LogicalKey;
using stage::KeyCode;
using stage::TouchPhase;

TEST(InputScript, ReadsEveryKindOfLine)
{
    InputScript script;
    std::string error;
    // Mixes what a hand-written file may contain: a comment, an empty line, a Windows line ending,
    // and spaces before, between and after the words.
    const std::string text =
        "# comment\n"
        "\n"
        "1 press left\r\n"
        "  1   release   jump  \n"
        "2 touch began 3 10.25 -4\n"
        "2 touch cancelled 0 +1e2 0.5\n"
        "5 background\n"
        "6 foreground\n";
    ASSERT_TRUE(script.parse(text, "t", error)) << error;
    const auto& e = script.getEvents();
    // Eight lines give six events, since the comment and the empty line add none. Fatal, because
    // the checks below index up to e[5].
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0].kind, InputKind::PRESS);
    // This line ended in \r\n; a carriage return left on the word would make the key unknown.
    EXPECT_EQ(e[0].key, LogicalKey::LEFT);
    EXPECT_EQ(e[1].kind, InputKind::RELEASE);
    EXPECT_EQ(e[1].key, LogicalKey::JUMP);
    EXPECT_EQ(e[2].kind, InputKind::TOUCH);
    EXPECT_EQ(e[2].phase, TouchPhase::BEGAN);
    EXPECT_EQ(e[2].touchId, 3);
    EXPECT_FLOAT_EQ(e[2].x, 10.25f);
    EXPECT_FLOAT_EQ(e[2].y, -4.f);
    EXPECT_EQ(e[3].phase, TouchPhase::CANCELLED);
    // "+1e2" has an explicit plus sign and an exponent, and reads as 100.
    EXPECT_FLOAT_EQ(e[3].x, 100.f);
    EXPECT_EQ(e[4].kind, InputKind::BACKGROUND);
    EXPECT_EQ(e[5].kind, InputKind::FOREGROUND);
    EXPECT_EQ(e[5].frame, 6u);
}

TEST(InputScript, UnreadableLineIsNamedByItsNumber)
{
    // The faults run from the frame (absent, zero, not a number) over the verb and key (absent,
    // unknown, followed by an extra word) to the touch fields: too few, an unknown phase, a
    // negative or fractional id, a decimal comma, and nan.
    const std::vector<std::string> badLines = {
        "press left", "0 press left", "x press left", "3", "3 press", "3 press up", "3 hold left",
        "3 press left now", "3 touch began 0 1", "3 touch tap 0 1 2", "3 touch began -1 1 2",
        "3 touch began 0 1,5 2", "3 touch began 0 nan 2", "3 touch began 1.5 1 2", "3 background 1",
    };
    for (const std::string& bad : badLines) {
        InputScript script;
        std::string error;
        // The bad line follows a comment, an event and an empty line, so it is number 4. Counting
        // events alone would call it 2, and the valid line after it must not rescue the parse.
        EXPECT_FALSE(script.parse("# header\n1 press left\n\n" + bad + "\n5 press right\n", "moves.txt", error))
            << bad;
        EXPECT_NE(error.find("line 4"), std::string::npos) << error;
        EXPECT_NE(error.find("moves.txt"), std::string::npos) << error;
    }
}

TEST(InputScript, FormattedEventsReadBackUnchanged)
{
    std::vector<InputEvent> events;
    for (LogicalKey key : {LogicalKey::LEFT, LogicalKey::RIGHT, LogicalKey::JUMP, LogicalKey::FIRE,
                           LogicalKey::PAUSE, LogicalKey::BACK}) {
        events.push_back({7, InputKind::PRESS, key});
        events.push_back({8, InputKind::RELEASE, key});
    }
    for (TouchPhase phase : {TouchPhase::BEGAN, TouchPhase::MOVED, TouchPhase::ENDED, TouchPhase::CANCELLED}) {
        InputEvent touch{9, InputKind::TOUCH};
        touch.phase = phase;
        touch.touchId = 2;
        // Neither coordinate has a short decimal form. Six significant digits would write the
        // other one as -123457, which reads back as a different float; nine are enough to restore
        // any float.
        touch.x = 0.1f + 1.f / 3.f;
        touch.y = -123456.789f;
        events.push_back(touch);
    }
    events.push_back({10, InputKind::BACKGROUND});
    events.push_back({11, InputKind::FOREGROUND});
    InputEvent wheel{12, InputKind::SCROLL};
    wheel.y = -2.5f;
    events.push_back(wheel);

    for (const InputEvent& event : events) {
        InputEvent back;
        bool isEvent = false;
        std::string why;
        std::string line = InputScript::formatEvent(event);
        ASSERT_TRUE(InputScript::parseLine(line, back, isEvent, why)) << line << ": " << why;
        // A true result alone does not say that the line held an event; parseLine reports that
        // separately through isEvent.
        ASSERT_TRUE(isEvent);
        // Key and touch fields that do not apply to the kind stay at their defaults.
        InputEvent expected = event;
        if (event.kind != InputKind::PRESS && event.kind != InputKind::RELEASE) expected.key = LogicalKey::LEFT;
        EXPECT_EQ(back, expected) << line;
    }
}

TEST(InputScript, FramesApplyInOrderAndTiesKeepFileOrder)
{
    InputScript script;
    std::string error;
    // The frames are out of order in the text, and frames 2 and 4 have two events each, so both
    // the sorting and the order within a frame show.
    ASSERT_TRUE(script.parse("4 press fire\n2 press left\n4 release fire\n2 press right\n9 press jump\n", "t", error));
    // Asking for a frame before the first event returns nothing and leaves the later events in
    // place.
    EXPECT_TRUE(script.takeEventsForFrame(1).empty());
    auto two = script.takeEventsForFrame(2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].key, LogicalKey::LEFT);
    EXPECT_EQ(two[1].key, LogicalKey::RIGHT);
    // Frame 3 was skipped without harm, as it had no events. The press must come before the
    // release, or the key would end up held.
    auto four = script.takeEventsForFrame(4);
    ASSERT_EQ(four.size(), 2u);
    EXPECT_EQ(four[0].kind, InputKind::PRESS);
    EXPECT_EQ(four[1].kind, InputKind::RELEASE);
    // A frame that is never asked for loses its events.
    EXPECT_TRUE(script.takeEventsForFrame(10).empty());
}

TEST(InputScript, LogicalKeysMapToEngineKeyCodes)
{
    EXPECT_EQ(InputScript::getKeyCode(LogicalKey::LEFT), KeyCode::KEY_LEFT_ARROW);
    EXPECT_EQ(InputScript::getKeyCode(LogicalKey::RIGHT), KeyCode::KEY_RIGHT_ARROW);
    EXPECT_EQ(InputScript::getKeyCode(LogicalKey::JUMP), KeyCode::KEY_SPACE);
    EXPECT_EQ(InputScript::getKeyCode(LogicalKey::FIRE), KeyCode::KEY_X);
    EXPECT_EQ(InputScript::getKeyCode(LogicalKey::PAUSE), KeyCode::KEY_P);
    EXPECT_EQ(InputScript::getKeyCode(LogicalKey::BACK), KeyCode::KEY_BACK);
}

TEST(InputScript, MissingFileIsRefused)
{
    InputScript script;
    std::string error;
    EXPECT_FALSE(script.loadFile("no/such/input.txt", error));
    EXPECT_NE(error.find("no/such/input.txt"), std::string::npos);
    // The same object is used again: a failed load does not stop a later one from succeeding.
    ASSERT_TRUE(script.loadFile(POCKO_FIXTURES "/pocko/one.input", error)) << error;
    EXPECT_EQ(script.getEvents().size(), 4u);
}
