#!/usr/bin/env bash
# Builds (installing what is missing) and starts the game in a window.
# Extra arguments go to pocko, e.g. scripts/play.sh --level 3
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/build.sh"
BUILD="${POCKO_BUILD_DIR:-$ROOT/build}"
exec "$BUILD/desktop/pocko" "$@"
