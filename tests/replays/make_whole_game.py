#!/usr/bin/env python3
"""Writes WholeGame.input: the game from its very first frame, through the
intro, the splash and the main menu (the first-run notice closed, Play
tapped), the world map (level 1 tapped) and the pre-level popup (Play) into
level 1, played to its finish.

    python3 tests/replays/make_whole_game.py build/desktop/pocko > tests/replays/WholeGame.input

The menu taps are found by running pocko and reading the buttons' boxes from
the state file's "ui" list, so the file follows the screens when they move;
the level's own moves are LEVEL_MOVES below, counted from the level's first
frame. The script checks the written file by playing it once more.
"""
import json
import os
import subprocess
import sys
import tempfile

# Frames the menu is left to settle before a tap (its notice drops in with a bounce).
SETTLE_FRAMES = 90
# Keys of level 1, counted from the first frame of the level scene: run right
# the whole way and jump every 1.5 s, holding the button for two thirds of a second.
LEVEL_MOVES = ["1 press right"] + [
    line for start in range(1, 1900, 90) for line in (f"{start} press jump", f"{start + 40} release jump")
]
# Frames of the level scene, enough for the finish, its animation and the complete dialog.
LEVEL_FRAMES = 2300
# The pre-level popup's Play button.
PLAY_BUTTON = "play_button_btn.png"


def run(pocko, work, name, script, frames):
    path = os.path.join(work, name + ".input")
    with open(path, "w") as out:
        out.write(script)
    state = os.path.join(work, name + ".json")
    trace = os.path.join(work, name + ".csv")
    subprocess.run([pocko, "--headless", "--no-host", "--data-dir", os.path.join(work, name), "--input", path,
                    "--frames", str(frames), "--state", state, "--trace", trace], check=True, stdout=subprocess.DEVNULL)
    with open(state) as f:
        result = json.load(f)
    with open(trace) as f:
        rows = [line.split(",") for line in f.read().splitlines()[1:]]
    return result, rows


def first_frame(rows, scene):
    return next(int(row[0]) for row in rows if row[1] == scene)


def tap(state, name, frame):
    for item in state["ui"]:
        if item["name"] == name and item["enabled"]:
            x, y, w, h = item["rect"]
            cx, cy = x + w / 2, y + h / 2
            return [f"{frame} touch began 1 {cx:g} {cy:g}", f"{frame + 1} touch ended 1 {cx:g} {cy:g}"]
    sys.exit(f"no enabled '{name}' on screen at frame {frame}: {[i['name'] for i in state['ui']]}")


def tap_level(state, level, frame):
    for icon in (state.get("map") or {}).get("levels", []):
        if icon["level"] == level and icon["unlocked"]:
            x, y, w, h = icon["rect"]
            cx, cy = x + w / 2, y + h / 2
            return [f"{frame} touch began 1 {cx:g} {cy:g}", f"{frame + 1} touch ended 1 {cx:g} {cy:g}"]
    sys.exit(f"level {level} is not on the map at frame {frame}: {state.get('map')}")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    pocko = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        _, rows = run(pocko, work, "to_menu", "", 600)
        menu = first_frame(rows, "MainScene")
        lines = []
        at = menu + SETTLE_FRAMES
        state, _ = run(pocko, work, "notice", "", at)
        lines += tap(state, "popup_reuse_exit_btn.png", at + 1)
        at += SETTLE_FRAMES
        state, _ = run(pocko, work, "menu", "\n".join(lines) + "\n", at)
        lines += tap(state, "btn_play.png", at + 1)
        _, rows = run(pocko, work, "play", "\n".join(lines) + "\n", at + 300)
        at = first_frame(rows, "LevelLayer") + SETTLE_FRAMES
        state, _ = run(pocko, work, "map", "\n".join(lines) + "\n", at)
        lines += tap_level(state, 1, at + 1)
        at += SETTLE_FRAMES
        state, _ = run(pocko, work, "popup", "\n".join(lines) + "\n", at)
        lines += tap(state, PLAY_BUTTON, at + 1)
        _, rows = run(pocko, work, "into_level", "\n".join(lines) + "\n", at + 600)
        level = first_frame(rows, "GameScene") - 1
        for move in LEVEL_MOVES:
            frame, rest = move.split(" ", 1)
            lines.append(f"{int(frame) + level} {rest}")
        frames = level + LEVEL_FRAMES
        script = "\n".join(lines) + "\n"
        state, _ = run(pocko, work, "check", script, frames)
        if state.get("level", {}).get("ended") != "finished" or state.get("dialogs") != ["GameCompleteDialogv2"]:
            sys.exit(f"the replay does not finish level 1: {state.get('level')}, dialogs {state.get('dialogs')}")
    print("# The whole game from its first frame: intro, splash, main menu (notice closed, Play),")
    print("# world map (level 1), pre-level popup (Play), then level 1 played to its finish;")
    print("# about %d frames. Regenerate with" % frames)
    print("#   python3 tests/replays/make_whole_game.py build/desktop/pocko > tests/replays/WholeGame.input")
    print("# Replay for: pocko --headless --no-host --input WholeGame.input --frames %d (fresh data dir)" % frames)
    sys.stdout.write(script)


if __name__ == "__main__":
    main()
