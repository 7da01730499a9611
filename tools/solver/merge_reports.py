#!/usr/bin/env python3
"""Merges level_solver --report files into docs/levels-solver.json (one record per level, the newest
solved-and-checked one wins; records of levels not given are kept)."""
import json
import os
import sys


def main(path, reports):
    records = {}
    if os.path.exists(path):
        with open(path) as f:
            for r in json.load(f).get("levels", []):
                records[r["level"]] = r
    for name in reports:
        with open(name) as f:
            r = json.load(f)
        if r.get("solved") and r.get("verified"):
            records[r["level"]] = r
    with open(path, "w") as f:
        json.dump({"about": "level_solver's record per level (scripts/solve-levels.sh): moves tried "
                            "(nodes_expanded), wall seconds of the search, the replay's length in frames to the "
                            "complete dialog, stars and hearts at the end; hand-made replays have no search figures",
                   "levels": [records[k] for k in sorted(records)]}, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: merge_reports.py LEVELS_SOLVER_JSON [REPORT.json...]")
    main(sys.argv[1], sys.argv[2:])
