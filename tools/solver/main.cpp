// level_solver: finds input that plays a level of the game to its complete
// dialog, writes it as a pocko input file and checks it in pocko itself.
//   level_solver --level N [--map FILE.tmx] [--output FILE] [--pocko BIN]
//                [--assets DIR] [--seed N] [--beam N] [--step FRAMES]
//                [--parallel N] [--max-frames N] [--max-seconds N] [--height WEIGHT]
//                [--prefix FILE] [--partial FILE] [--report FILE.json] [--verbose]
// --prefix plays an input file before the search (the replay starts with it);
// --partial writes the moves to the best state reached when the search fails
// (also when it is stopped early with SIGUSR1).
// Exit code 0 when the level was solved and the replay checked (or no pocko
// was given), 1 otherwise, 2 for a bad command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "LevelSolver.h"

namespace {

bool readInt(const char* text, int low, int high, int& value)
{
    char* end = nullptr;
    long parsed = std::strtol(text, &end, 10);
    if (!end || *end != '\0' || end == text || parsed < low || parsed > high) return false;
    value = static_cast<int>(parsed);
    return true;
}

int usage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s --level N [--map FILE.tmx] [--output FILE] [--pocko BIN] [--assets DIR] [--seed N]\n"
                 "       [--beam N] [--step FRAMES] [--parallel N] [--max-frames N] [--max-seconds N]\n"
                 "       [--height WEIGHT] [--prefix FILE] [--partial FILE] [--report FILE.json] [--verbose]\n",
                 program);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    solver::SolverSettings settings;
#ifdef POCKO_SOLVER_ASSETS
    settings.assetsDir = POCKO_SOLVER_ASSETS;
#endif
#ifdef POCKO_SOLVER_POCKO
    settings.pockoBin = POCKO_SOLVER_POCKO;
#endif
    std::string report;
    bool haveLevel = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        int number = 0;
        if (arg == "--verbose") {
            settings.verbose = true;
        } else if (!hasValue) {
            return usage(argv[0]);
        } else if (arg == "--level" && readInt(argv[i + 1], 1, 50, settings.level)) {
            haveLevel = true;
            ++i;
        } else if (arg == "--map") {
            settings.mapFile = argv[++i];
        } else if (arg == "--output") {
            settings.outputFile = argv[++i];
        } else if (arg == "--prefix") {
            settings.prefixFile = argv[++i];
        } else if (arg == "--partial") {
            settings.partialFile = argv[++i];
        } else if (arg == "--pocko") {
            settings.pockoBin = argv[++i];
        } else if (arg == "--assets") {
            settings.assetsDir = argv[++i];
        } else if (arg == "--report") {
            report = argv[++i];
        } else if (arg == "--seed" && readInt(argv[i + 1], 0, 2147483647, number)) {
            settings.seed = static_cast<uint32_t>(number);
            ++i;
        } else if (arg == "--beam" && readInt(argv[i + 1], 1, 256, settings.beamWidth)) {
            settings.maxBeamWidth = std::max(settings.maxBeamWidth, settings.beamWidth);
            ++i;
        } else if (arg == "--step" && readInt(argv[i + 1], 2, 120, settings.stepFrames)) {
            ++i;
        } else if (arg == "--parallel" && readInt(argv[i + 1], 1, 64, settings.parallel)) {
            ++i;
        } else if (arg == "--max-seconds" && readInt(argv[i + 1], 0, 1000000, settings.maxSeconds)) {
            ++i;
        } else if (arg == "--height") {
            char* end = nullptr;
            settings.heightWeight = std::strtod(argv[++i], &end);
            if (!end || *end != '\0' || settings.heightWeight < 0.0 || settings.heightWeight > 100.0) return usage(argv[0]);
        } else if (arg == "--max-frames" && readInt(argv[i + 1], 60, 200000, settings.maxFrames)) {
            ++i;
        } else {
            return usage(argv[0]);
        }
    }
    if (!haveLevel) return usage(argv[0]);

    const solver::SolverResult result = solver::solveLevel(settings);
    std::printf("level %d: %s%s; %ld moves tried in %.1f s; %d frames, %d stars, %d hearts%s%s\n", settings.level,
                result.solved ? "solved" : "not solved",
                result.solved && !settings.pockoBin.empty() ? (result.verified ? ", checked in pocko" : ", NOT confirmed by pocko") : "",
                result.nodesExpanded, result.seconds, result.frames, result.stars, result.hearts,
                result.why.empty() ? "" : ": ", result.why.c_str());
    if (!report.empty()) {
        std::ofstream out(report);
        out << "{\"level\": " << settings.level << ", \"solved\": " << (result.solved ? "true" : "false")
            << ", \"verified\": " << (result.verified ? "true" : "false") << ", \"nodes_expanded\": " << result.nodesExpanded
            << ", \"seconds\": " << static_cast<double>(static_cast<long>(result.seconds * 10.0)) / 10.0
            << ", \"replay_frames\": " << result.frames << ", \"stars\": " << result.stars
            << ", \"hearts\": " << result.hearts << ", \"retreats\": " << result.retreats
            << ", \"height_weight\": " << settings.heightWeight << ", \"beam\": " << settings.beamWidth << ", \"step_frames\": " << settings.stepFrames << "}\n";
    }
    const bool ok = result.solved && (settings.pockoBin.empty() || result.verified);
    return ok ? 0 : 1;
}
