#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ (installing what is missing) and runs every test there. Any
# sanitizer report fails the test it happened in, and so the run.
#
#   POCKO_ASAN_BUILD_DIR  build directory (default build-asan/ in the checkout)
#   POCKO_JOBS            parallel build and test jobs (default: every core)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/setup.sh"
BUILD="${POCKO_ASAN_BUILD_DIR:-$ROOT/build-asan}"
JOBS="${POCKO_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# -fno-sanitize=vptr: GCC 12 instruments a call through a pointer to member
# function as if it were a virtual call on a wrong type, a false report.
# -O1 keeps the run quick; the checks need no more than that.
SANITIZE="-fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all -fno-omit-frame-pointer"

# The options hold for every sanitized program this script starts: the build's
# own tools (the database maker) as well as the tests and the pocko binaries
# the tests start. Leaks fail the run too, except in the tests that start the
# Java VM (tests/CMakeLists.txt turns the leak check off for those alone).
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

cmake -S "$ROOT" -B "$BUILD" \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS="-O1 $SANITIZE" \
  -DCMAKE_CXX_FLAGS="-O1 $SANITIZE" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DPOCKO_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j"$JOBS"
ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS" --timeout 900
