#pragma once
// The solver's moves: for a few frames the hero holds a direction (right,
// none or left) and the jump key (held or not), and may throw at the start.
// A move turns into the key presses and releases that take the held keys
// from what the last move left to what this one wants; a throw is a tap.
#include <cstdint>
#include <string>
#include <vector>

namespace solver {

enum class Direction { RIGHT = 0, NONE = 1, LEFT = 2 };

struct MacroAction {
    Direction direction = Direction::RIGHT;
    bool jump = false;
    bool fire = false;

    // 0..ACTION_COUNT-1, and back.
    int getCode() const { return static_cast<int>(direction) * 4 + (jump ? 2 : 0) + (fire ? 1 : 0); }
    static MacroAction fromCode(int code);
    std::string describe() const;
};

constexpr int ACTION_COUNT = 12;

// The keys held between moves.
struct HeldKeys {
    bool left = false;
    bool right = false;
    bool jump = false;
};

// One key event of a move, `offset` frames after its first frame.
struct KeyEvent {
    int offset = 0;
    bool press = true;
    const char* key = "right";  // left, right, jump, fire
};

// The events that play `action` from `held`; `held` becomes what it leaves.
std::vector<KeyEvent> getMoveEvents(const MacroAction& action, HeldKeys& held);

} // namespace solver
