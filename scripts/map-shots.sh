#!/bin/sh
# Pictures of the world map for docs/: a new player's map, and the map just
# after level 10, when world 2 opens (at hd and at sd). Not part of CI.
#   scripts/map-shots.sh [BUILD_DIR]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
pocko="$build/desktop/pocko"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A new player: the strip at its start.
"$pocko" --headless --no-host --scene map --frames 90 --data-dir "$work/new" \
    --screenshot docs/map-start.png

# After level 10: levels 1 to 10 done with a few stars, world 2 still shut,
# so this visit opens it (the lock grows and fades by frame 150).
"$pocko" --headless --no-host --scene map --frames 1 --data-dir "$work/ten" >/dev/null
for size in "1280x720 hd" "960x540 sd"; do
    set -- $size
    rm -rf "$work/$2" && cp -r "$work/ten" "$work/$2"
    sqlite3 "$work/$2/gamedb" \
        "UPDATE config SET max_level = 10;" \
        "UPDATE levels SET unlocked = 1, star = 1 + (id % 3), max_score = 1000 * id WHERE id <= 11;" \
        "UPDATE worlds SET unlocked = 0 WHERE id > 1;"
    "$pocko" --headless --no-host --scene map --window "$1" --frames 150 --data-dir "$work/$2" \
        --screenshot-at 20:docs/map-after-level-10-unlocking-$2.png --screenshot docs/map-after-level-10-$2.png
done
echo "written: docs/map-start.png docs/map-after-level-10-*.png"
