#!/usr/bin/env python3
"""Plays every level with a simple bot and records its deaths: a measure of how hard a level is for a
player who only runs right and jumps now and then.

    python3 tools/simple_bot.py [--pocko build/desktop/pocko] [--out docs/levels-bot.json] [LEVEL...]

The bot holds right, presses jump every 1.5 s (held for two thirds of a second) and presses the
dialogs' highlighted button every 2 s, so a lost life continues at the last checkpoint. A level is
played until it is finished, the lives run out or 90 s pass. The record (per level: deaths, whether
the bot finished, the hero's furthest x) is read by tools/levels_doc.py for the table's bot column.
"""
import argparse
import concurrent.futures
import csv
import json
import os
import subprocess
import sys
import tempfile

TOOLS = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(TOOLS)
LEVEL_COUNT = 50
FRAMES = 90 * 60
JUMP_EVERY, JUMP_HELD = 90, 40
SELECT_EVERY = 120


def botScript():
    events = [(1, "press right")]
    for frame in range(20, FRAMES, JUMP_EVERY):
        events += [(frame, "press jump"), (frame + JUMP_HELD, "release jump")]
    for frame in range(60, FRAMES, SELECT_EVERY):
        events += [(frame, "press select"), (frame + 2, "release select")]
    return "".join("%d %s\n" % e for e in sorted(events))


def play(pocko, script, level, work):
    run = os.path.join(work, "Level%d" % level)
    os.makedirs(run)
    state, trace = os.path.join(run, "s.json"), os.path.join(run, "t.csv")
    subprocess.run([pocko, "--headless", "--no-host", "--level", str(level), "--input", script,
                    "--frames", str(FRAMES), "--data-dir", os.path.join(run, "data"), "--state", state,
                    "--trace", trace], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=600)
    with open(state) as f:
        result = json.load(f)
    furthest = 0.0
    with open(trace) as f:
        for row in csv.DictReader(f):
            if row.get("scene") == "GameScene" and row.get("x"):
                furthest = max(furthest, float(row["x"]))
    level_state = result.get("level") or {}
    return {"level": level, "bot_deaths": (result.get("score") or {}).get("deaths", 0),
            "bot_finished": level_state.get("ended") == "finished", "bot_furthest_x": round(furthest)}


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--pocko", default=os.path.join(ROOT, "build", "desktop", "pocko"))
    parser.add_argument("--out", default=os.path.join(ROOT, "docs", "levels-bot.json"))
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("levels", nargs="*", type=int)
    args = parser.parse_args(argv)
    levels = args.levels or list(range(1, LEVEL_COUNT + 1))
    records = {}
    if os.path.exists(args.out):
        with open(args.out) as f:
            records = {r["level"]: r for r in json.load(f).get("levels", [])}
    with tempfile.TemporaryDirectory() as work:
        script = os.path.join(work, "bot.input")
        with open(script, "w") as f:
            f.write(botScript())
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            futures = {pool.submit(play, args.pocko, script, n, work): n for n in levels}
            for future in concurrent.futures.as_completed(futures):
                n = futures[future]
                try:
                    records[n] = future.result()
                except (subprocess.SubprocessError, OSError, ValueError) as e:
                    print("simple_bot: level %d could not be played (%s)" % (n, e), file=sys.stderr)
    with open(args.out, "w") as f:
        json.dump({"about": "tools/simple_bot.py per level: deaths of a bot that runs right and jumps every "
                            "1.5 s, whether it finished, the furthest x it reached",
                   "levels": [records[k] for k in sorted(records)]}, f, indent=1)
        f.write("\n")
    print("simple_bot: %d levels played, %d finished" % (len(levels),
                                                       sum(1 for n in levels if records.get(n, {}).get("bot_finished"))))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
