#!/usr/bin/env bash
# Rewrites tests/replays/LevelN.digest from fresh runs of the replays, for a
# change of the game's play that is meant: the commit that carries the new
# digests says why the runs changed. Each replay still has to finish its level
# (stars, hero alive, database row) and run the same twice, or its digest is
# left as it was and the run fails.
#
#   scripts/regen-replay-digests.sh [BUILD_DIR] [LEVEL_REGEX]
#   (BUILD_DIR default build/; LEVEL_REGEX e.g. 'Level(3|12)$', default every level)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
FILTER="${2:-}"
JOBS="${POCKO_JOBS:-8}"
cmake --build "$BUILD" --target replay_tests pocko -j"$JOBS"
args=(--test-dir "$BUILD" -L replays -j"$JOBS" --output-on-failure)
if [[ -n "$FILTER" ]]; then args+=(-R "$FILTER"); fi
POCKO_REGEN_REPLAY_DIGESTS=1 ctest "${args[@]}"
git -C "$ROOT" status --short -- tests/replays
