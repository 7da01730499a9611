#!/usr/bin/env bash
# Opens the real pocko window under a virtual X server for 60 frames and
# checks the screenshot it took. Exit 77 (skipped) when xvfb-run is missing.
#   window_smoke.sh POCKO PNG_CHECK WORK_DIR
set -euo pipefail
pocko="$1"
png_check="$2"
work="$3"

if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is not installed; skipping the window test"
  exit 77
fi

rm -rf "$work"
mkdir -p "$work"
export SDL_AUDIODRIVER=dummy
xvfb-run -a -s "-screen 0 1280x720x24" "$pocko" --frames 60 --screenshot "$work/win.png" --data-dir "$work" \
  --window 1280x720
"$png_check" "$work/win.png" 1280 720
echo "window screenshot ok"
