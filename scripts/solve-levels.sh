#!/usr/bin/env bash
# Re-proves levels with the level solver: for each level it searches a replay
# in the built game, writes it to tests/replays/LevelN.input once pocko has
# replayed it to the complete dialog, records the solver's effort in
# docs/levels-solver.json (read by tools/levels_doc.py) and rewrites the
# level's digest. A level the solver cannot finish keeps its old replay, and
# the script ends with an error naming it.
#
#   scripts/solve-levels.sh [LEVEL...]        (default: 1 to 50)
#   POCKO_BUILD_DIR  build directory (default build/)
#   POCKO_SOLVERS    levels solved at once (default 3); POCKO_SOLVER_ARGS more solver options
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${POCKO_BUILD_DIR:-$ROOT/build}"
SOLVERS="${POCKO_SOLVERS:-3}"
levels=("$@")
if [[ ${#levels[@]} -eq 0 ]]; then levels=($(seq 1 50)); fi
cmake --build "$BUILD" --target level_solver pocko replay_tests assets -j8 >/dev/null

work="$(mktemp -d "${TMPDIR:-/tmp}/pocko-solve-XXXXXX")"
trap 'rm -rf "$work"' EXIT
export BUILD work POCKO_SOLVER_ARGS
solve_one() {
  local n="$1"
  # shellcheck disable=SC2086
  if "$BUILD/tools/solver/level_solver" --parallel 3 --level "$n" --output "$work/Level$n.input" \
       --report "$work/Level$n.json" ${POCKO_SOLVER_ARGS:-}; then
    echo "$n" >> "$work/solved"
  else
    echo "$n" >> "$work/failed"
  fi
}
export -f solve_one
printf '%s\n' "${levels[@]}" | xargs -P "$SOLVERS" -I{} bash -c 'solve_one {}'

solved=()
if [[ -f "$work/solved" ]]; then mapfile -t solved < <(sort -n "$work/solved"); fi
for n in "${solved[@]}"; do cp "$work/Level$n.input" "$ROOT/tests/replays/Level$n.input"; done
shopt -s nullglob
python3 "$ROOT/tools/solver/merge_reports.py" "$ROOT/docs/levels-solver.json" "$work"/Level*.json
if [[ ${#solved[@]} -gt 0 ]]; then
  regex="Level($(IFS='|'; echo "${solved[*]}"))\$"
  "$ROOT/scripts/regen-replay-digests.sh" "$BUILD" "$regex"
fi
if [[ -f "$work/failed" ]]; then
  echo "solve-levels: not solved: $(sort -n "$work/failed" | tr '\n' ' ')" >&2
  exit 1
fi
