#!/usr/bin/env bash
# Builds (installing what is missing) and runs every test.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/build.sh"
BUILD="${POCKO_BUILD_DIR:-$ROOT/build}"
JOBS="$(nproc 2>/dev/null || echo 2)"
ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS" --timeout 600
