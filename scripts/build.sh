#!/usr/bin/env bash
# Installs what is missing, then configures and builds everything into build/.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/setup.sh"
BUILD="${POCKO_BUILD_DIR:-$ROOT/build}"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE="${POCKO_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
JOBS="$(nproc 2>/dev/null || echo 2)"
cmake --build "$BUILD" -j"$JOBS"
