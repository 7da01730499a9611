#pragma once
// The level solver: plays a level in the real game (the same start-up,
// loading scene, seed and fixed frames as `pocko --headless --level N`) and
// searches for input that reaches the level-complete dialog with the hero
// alive. It is a beam search over short moves (MacroAction): every state of
// the search is a live copy of the game, a process forked from its parent
// state and parked at a frame boundary, so a state is never replayed from
// the level's start. Each move is scored by the hero's progress to the right,
// the boss's lost hit points and the hearts kept; a copy whose hero died is
// dropped. When the whole beam dies or stalls, the search goes back to an
// earlier checkpoint with a wider beam.
#include <cstdint>
#include <string>
#include <vector>

namespace solver {

struct SolverSettings {
    int level = 1;
    // A map to play as the level (with `level` for its world and limits).
    std::string mapFile;
    std::string assetsDir;
    uint32_t seed = 1;
    int beamWidth = 4;
    int maxBeamWidth = 16;
    // Frames a move lasts.
    int stepFrames = 10;
    // Moves being played at the same time (each in its own process).
    int parallel = 3;
    // Level frames the search may use before it gives up.
    int maxFrames = 12000;
    // Wall seconds the search may take (0: no limit).
    int maxSeconds = 0;
    // Weight of the hero's height in the score, against its way to the
    // right: 0 counts only the way to the finish; above 0 rewards climbing
    // (ledges that need a run-up from a higher one), fading near the finish.
    double heightWeight = 0.0;
    // An input file (level frames, as the solver writes them) played before
    // the search starts, e.g. the way to a boss arena; the replay keeps it.
    std::string prefixFile;
    // When the search fails, the moves to its best state are written here
    // ("" skips): a prefix for another try from there.
    std::string partialFile;
    // The replay written, and the pocko binary that checks it ("" skips).
    std::string outputFile;
    std::string pockoBin;
    bool verbose = false;
};

struct SolverResult {
    bool solved = false;
    bool verified = false;
    std::string why;
    // Moves played (states expanded), wall seconds of the search.
    long nodesExpanded = 0;
    double seconds = 0.0;
    // The replay's length in level frames (to the complete dialog), what the
    // check run reported, and the frames of the loading scene before the level.
    int frames = 0;
    int stars = 0;
    int hearts = 0;
    int startFrames = 0;
    int retreats = 0;
};

SolverResult solveLevel(const SolverSettings& settings);

} // namespace solver
