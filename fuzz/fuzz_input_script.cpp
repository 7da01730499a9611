// Replay files (--input): any text is read or refused with a message naming
// its line, and every event read prints as a line that reads back as itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "desktop/InputScript.h"

// Holds the replay reader to its own output on one parsed script: frame numbers must not fall from
// one event to the next, each event must survive being formatted and parsed again, and asking
// frame by frame must hand over as many events as were read. A broken rule aborts the run through
// fail.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    pocko_fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pocko_fuzz::beginInput();
    std::string text(reinterpret_cast<const char*>(data), size);
    pocko::InputScript script;
    std::string error;
    if (!script.parse(text, "fuzz.input", error)) {
        if (error.find("line ") == std::string::npos) pocko_fuzz::fail("refusal without a line", error);
        return 0;
    }
    uint64_t lastFrame = 0;
    for (const pocko::InputEvent& event : script.getEvents()) {
        if (event.frame < lastFrame) pocko_fuzz::fail("events out of frame order", std::to_string(event.frame));
        lastFrame = event.frame;
        std::string line = pocko::InputScript::formatEvent(event);
        pocko::InputEvent again;
        bool isEvent = false;
        std::string why;
        // A line can parse without holding an event, so isEvent is checked before the two events
        // are compared.
        if (!pocko::InputScript::parseLine(line, again, isEvent, why) || !isEvent || !(again == event)) {
            pocko_fuzz::fail("a written event does not read back", line + " " + why);
        }
    }
    // Replaying takes every event once.
    std::size_t taken = 0;
    if (!script.getEvents().empty()) {
        uint64_t first = script.getEvents().front().frame;
        // Events at frames 5 and 9 make this ask for frames 5 to 9. A span of 100000 frames or
        // more is cut short, and the count below is then not compared.
        for (uint64_t frame = first; frame <= lastFrame && frame - first < 100000; ++frame) {
            taken += script.takeEventsForFrame(frame).size();
        }
        if (lastFrame - first < 100000 && taken != script.getEvents().size()) {
            pocko_fuzz::fail("replay lost events", std::to_string(taken));
        }
    }
    pocko_fuzz::endInput();
    return 0;
}
