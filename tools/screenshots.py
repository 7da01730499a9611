#!/usr/bin/env python3
"""Draws the first screens of the game into docs/ for the README: the intro,
the splash, the main menu with its first-run Facebook notice, the main menu
itself and the options dialog. Each is a headless pocko run with a fresh
data directory; the options are opened by tapping the settings button where
the state file's "ui" list says it is.

    python3 tools/screenshots.py build/desktop/pocko docs

`cmake --build build --target screenshots` runs it (not part of the default
build or of the tests).
"""
import json
import os
import subprocess
import sys
import tempfile

# Frames at which each screen is settled: the intro shows for 1 s, the splash
# follows at frame 91, the menu is in after its 1 s fade (frame 289), and its
# notice or dialog needs about a second to drop in.
INTRO_FRAME = 40
SPLASH_FRAME = 200
NOTICE_FRAME = 400
MENU_FRAMES = 30
DIALOG_FRAMES = 90
WINDOW = "960x540"


def pocko_run(pocko, data, extra):
    subprocess.run([pocko, "--headless", "--no-host", "--window", WINDOW, "--data-dir", data] + extra, check=True,
                   stdout=subprocess.DEVNULL)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    pocko, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        data = os.path.join(work, "data")
        pocko_run(pocko, data, ["--frames", str(NOTICE_FRAME),
                                "--screenshot-at", f"{INTRO_FRAME}:{os.path.join(out, 'intro.png')}",
                                "--screenshot-at", f"{SPLASH_FRAME}:{os.path.join(out, 'splash.png')}",
                                "--screenshot", os.path.join(out, "notice.png")])
        # The notice has been seen: the menu now opens bare.
        state = os.path.join(work, "menu.json")
        pocko_run(pocko, data, ["--scene", "menu", "--frames", str(MENU_FRAMES), "--state", state,
                                "--screenshot", os.path.join(out, "menu.png")])
        with open(state) as f:
            items = json.load(f)["ui"]
        settings = next((i for i in items if i["name"] == "btn_setting.png"), None)
        if settings is None:
            sys.exit(f"no settings button on the menu: {[i['name'] for i in items]}")
        x, y, w, h = settings["rect"]
        taps = os.path.join(work, "options.input")
        with open(taps, "w") as f:
            f.write(f"{MENU_FRAMES} touch began 1 {x + w / 2:g} {y + h / 2:g}\n")
            f.write(f"{MENU_FRAMES + 1} touch ended 1 {x + w / 2:g} {y + h / 2:g}\n")
        pocko_run(pocko, data, ["--scene", "menu", "--input", taps, "--frames", str(MENU_FRAMES + DIALOG_FRAMES),
                                "--screenshot", os.path.join(out, "options.png")])
    for name in ("intro", "splash", "notice", "menu", "options"):
        print(os.path.join(out, name + ".png"))


if __name__ == "__main__":
    main()
