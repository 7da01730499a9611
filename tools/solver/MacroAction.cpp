/*
 * Turns a small integer into a move, and a move into the key changes that lead to it from the keys
 * already down.
 */
#include "MacroAction.h"

namespace solver {

MacroAction MacroAction::fromCode(int code)
{
    // Bit 0 is fire, bit 1 is jump, and the rest picks the direction: 7 gives direction 1 with
    // both set. Codes 0 to 11 are distinct; 12 repeats 0.
    MacroAction action;
    action.direction = static_cast<Direction>((code / 4) % 3);
    action.jump = (code & 2) != 0;
    action.fire = (code & 1) != 0;
    return action;
}

std::string MacroAction::describe() const
{
    std::string text = direction == Direction::RIGHT ? "right" : direction == Direction::LEFT ? "left" : "stand";
    if (jump) text += "+jump";
    if (fire) text += "+fire";
    return text;
}

std::vector<KeyEvent> getMoveEvents(const MacroAction& action, HeldKeys& held)
{
    std::vector<KeyEvent> events;
    const bool wantRight = action.direction == Direction::RIGHT;
    const bool wantLeft = action.direction == Direction::LEFT;
    // Releases first, so that a turn never has both directions down.
    if (held.right && !wantRight) events.push_back({0, false, "right"});
    if (held.left && !wantLeft) events.push_back({0, false, "left"});
    if (held.jump && !action.jump) events.push_back({0, false, "jump"});
    if (!held.right && wantRight) events.push_back({0, true, "right"});
    if (!held.left && wantLeft) events.push_back({0, true, "left"});
    if (!held.jump && action.jump) events.push_back({0, true, "jump"});
    // Fire is a tap released within the same list, so held doesn't track it and consecutive firing
    // moves each press again.
    if (action.fire) {
        events.push_back({0, true, "fire"});
        events.push_back({1, false, "fire"});
    }
    // Updated only after the comparisons above, which need the previous move's keys.
    held.right = wantRight;
    held.left = wantLeft;
    held.jump = action.jump;
    return events;
}

} // namespace solver
