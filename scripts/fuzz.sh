#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/, then runs each for the given
# number of seconds (default 20), seeded with the shipped files: the built
# asset tree (build/desktop/assets, or one built here) and the test fixtures.
# Fails when a target crashes, hangs (10 s on one input), grows past 2 GB or
# floods the log; the input that did it is kept in build-fuzz/findings/.
#   scripts/fuzz.sh [seconds-per-target] [target...]
# Environment: POCKO_FUZZ_BUILD_DIR (build-fuzz), POCKO_ASSETS (the asset
# tree), POCKO_FUZZ_SEED (libFuzzer's random seed; 0 picks one), POCKO_JOBS.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SECONDS_EACH="${1:-20}"
shift || true
TARGETS=("$@")
if ((${#TARGETS[@]} == 0)); then
  TARGETS=(fuzz_tmx fuzz_plist fuzz_data_json fuzz_skeleton fuzz_atlas fuzz_input_script)
fi
if ! [[ "$SECONDS_EACH" =~ ^[0-9]+$ ]] || ((SECONDS_EACH < 1)); then
  echo "fuzz: seconds per target must be a whole number of 1 or more, got '$SECONDS_EACH'" >&2
  exit 2
fi

"$ROOT/scripts/setup.sh" fuzz
BUILD="${POCKO_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
JOBS="${POCKO_JOBS:-$(nproc 2>/dev/null || echo 2)}"
# Optimised but with assertions on: -O1 keeps the sanitizers' reports exact.
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DPOCKO_FUZZ=ON -DPOCKO_BUILD_TESTS=OFF -DPOCKO_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j"$JOBS" --target "${TARGETS[@]}"

ASSETS="${POCKO_ASSETS:-$ROOT/build/desktop/assets}"
if [ ! -d "$ASSETS/sync_assets" ]; then
  echo "fuzz: no built asset tree at $ASSETS; building one in $BUILD"
  cmake --build "$BUILD" -j"$JOBS" --target assets
  ASSETS="$BUILD/desktop/assets"
fi
FIXTURES="$ROOT/tests/fixtures"

# The seeds of each target, from the asset tree and the fixtures.
seed_files() {
  case "$1" in
    fuzz_tmx) find "$ASSETS/sync_assets" "$FIXTURES/tmx" "$FIXTURES/maps" -maxdepth 1 \( -name '*.tmx' -o -name '*.tsx' \) ;;
    fuzz_plist) find "$ASSETS/sd" "$ASSETS/hd" "$ASSETS/particle" "$FIXTURES/plist" "$FIXTURES/particles" \
                  "$FIXTURES/render" -name '*.plist' ;;
    fuzz_data_json) find "$ASSETS/sync_assets" "$FIXTURES/data" -name '*.json' ;;
    fuzz_skeleton) find "$ASSETS/spine" "$ASSETS/pib" "$FIXTURES/skeleton" -name '*.json' ;;
    fuzz_atlas) find "$ASSETS/spine" "$ASSETS/pib" "$FIXTURES/skeleton" -name '*.atlas' ;;
    fuzz_input_script) find "$FIXTURES" -name '*.input' ;;
  esac
}

export POCKO_FUZZ_TILESETS="$ASSETS/sync_assets:$FIXTURES/tmx:$FIXTURES/maps"
export POCKO_FUZZ_ATLASES="$ASSETS/spine:$ASSETS/pib"
# Leaks are not what these runs look for; UB reports carry a stack.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
SEED="${POCKO_FUZZ_SEED:-1}"

failed=()
for target in "${TARGETS[@]}"; do
  seeds="$BUILD/seeds/$target"
  corpus="$BUILD/corpus/$target"
  findings="$BUILD/findings"
  log="$BUILD/logs/$target.log"
  dict="$BUILD/dicts/$target.dict"
  rm -rf "$seeds"
  mkdir -p "$seeds" "$corpus" "$findings" "$(dirname "$log")" "$(dirname "$dict")"
  # Tokens of the format and edge numbers, for the mutations to splice in.
  cat "$ROOT/fuzz/dicts/numbers.dict" "$ROOT/fuzz/dicts/$target.dict" >"$dict"
  count=0
  while IFS= read -r file; do
    cp "$file" "$seeds/$(printf '%s' "${file#"$ROOT"/}" | tr '/' '_')"
    count=$((count + 1))
  done < <(seed_files "$target" 2>/dev/null | sort)
  echo "fuzz: $target for ${SECONDS_EACH} s from $count seeds"
  if "$BUILD/fuzz/$target" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
       -malloc_limit_mb=2048 -seed="$SEED" -dict="$dict" -print_final_stats=1 \
       -artifact_prefix="$findings/$target-" "$corpus" "$seeds" >"$log" 2>&1; then
    grep -E '^stat::number_of_executed_units' "$log" | sed "s/^/fuzz: $target /" || true
  else
    echo "fuzz: $target FAILED (log: $log)"
    grep -E 'ERROR: |runtime error|SUMMARY|Test unit written|fuzz: ' "$log" | head -20 || true
    failed+=("$target")
  fi
done

if ((${#failed[@]} > 0)); then
  echo "fuzz: ${#failed[@]} of ${#TARGETS[@]} targets failed: ${failed[*]}"
  echo "fuzz: rerun one input with $BUILD/fuzz/TARGET FILE"
  exit 1
fi
echo "fuzz: ${#TARGETS[@]} targets ran ${SECONDS_EACH} s each without a fault"
