#!/usr/bin/env python3
"""Writes docs/levels.md: per level its length, creatures, hazards, the solver's effort and the
replay's time and stars, and per world the measured difficulty ramp.

    levels_doc.py [--assets ASSET_DIR] [--solver SOLVER_JSON] [--out FILE] [--check]

ASSET_DIR is the packaged tree the `levels` target builds (default build/desktop/assets); the
map columns are read from its sync_assets/LevelN.tmx by the level checker's own reader. The
solver columns come from docs/levels-solver.json when it exists (written by the level solver);
without it they are left empty. --check exits 1 when the file on disk differs from what would be
written (the table is stale).
"""

import argparse
import json
import os
import sys

TOOLS = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(TOOLS)
sys.path.insert(0, TOOLS)

import check_levels  # noqa: E402
import levelsource  # noqa: E402

FRAME_SECONDS = 1.0 / 60.0
LEVEL_COUNT = 50

# Hazard names for the table, in a fixed order. Spikes are told apart by their direction.
CREATURE_NAMES = {"Bug": "bug", "SpineTurtle": "turtle", "SpinePorcupine": "porcupine",
                  "PoisonButterfly": "butterfly", "RedFaceMonkey": "monkey", "CanivorousFlower": "flower",
                  "TeethFish": "fish"}
TRAP_ORDER = ("pit", "spikes", "icicles", "sliding spikes", "weak rock", "ghost rock", "water", "web")
HAZARD_ORDER = TRAP_ORDER + tuple(CREATURE_NAMES.values())


def hazardOf(kind, direction):
    if kind == "Depth":
        return "pit"
    if kind == "SpineTrap":
        return "icicles" if direction == "Down" else "spikes"
    if kind == "SpineTrap1":
        return "sliding spikes"
    if kind == "WeakRock":
        return "weak rock"
    if kind == "GhostRock":
        return "ghost rock"
    if kind == "Web":
        return "web"
    return CREATURE_NAMES.get(kind)


def newHazardName(world):
    """The table name of the hazard a world brings in, or None (world 1 teaches them all)."""
    entry = levelsource.NEW_HAZARDS.get(world)
    if not entry:
        return None
    kind, direction, _words = entry
    return hazardOf(kind, direction)


class Measure:
    """What the table says about one map."""

    def __init__(self, number, tmx):
        m = check_levels.TileMap(tmx)
        self.number = number
        self.world = (number - 1) // 10 + 1
        self.index = (number - 1) % 10 + 1
        self.cells = m.width
        self.points = m.width * check_levels.CELL_POINTS
        self.creatures = 0
        self.bosses = 0
        hazards = set()
        for layer in ("Terrain", "Enemy"):
            for _c, _r, gid, kind in m.cells(layer):
                if kind in levelsource.CREATURES:
                    self.creatures += 1
                elif kind in check_levels.BOSSES.values():
                    self.bosses += 1
                name = hazardOf(kind, m.value(gid, "MoveDirection", ""))
                if name:
                    hazards.add(name)
        if m.water:
            hazards.add("water")
        self.hazards = [h for h in HAZARD_ORDER if h in hazards]

    @property
    def density(self):
        """Creatures per 100 cells."""
        return 100.0 * self.creatures / self.cells


def loadSolver(path):
    """Per level number, the solver's record; accepts a list of records with a "level" field or a
    map keyed by the number or "LevelN" (optionally under a "levels" key)."""
    if not path or not os.path.exists(path):
        return {}
    try:
        with open(path) as f:
            data = json.load(f)
    except (OSError, ValueError) as e:
        print("levels_doc: %s cannot be read (%s); solver columns left empty" % (path, e), file=sys.stderr)
        return {}
    if isinstance(data, dict) and "levels" in data:
        data = data["levels"]
    out = {}
    items = data.items() if isinstance(data, dict) else ((None, r) for r in data if isinstance(data, list))
    for key, record in items:
        if not isinstance(record, dict):
            continue
        number = record.get("level", key)
        if isinstance(number, str):
            number = number.replace("Level", "").strip()
        try:
            number = int(number)
        except (TypeError, ValueError):
            continue
        if 1 <= number <= LEVEL_COUNT:
            out[number] = record
    return out


def _field(record, *names):
    for name in names:
        if name in record and record[name] is not None:
            return record[name]
    return None


def solverColumns(record):
    """(effort, solver seconds, replay seconds, stars, bot deaths) as table text."""
    if not record:
        return ("",) * 5
    nodes = _field(record, "nodes", "nodes_expanded", "effort", "expanded")
    seconds = _field(record, "seconds", "wall_seconds", "solver_seconds", "solve_seconds")
    frames = _field(record, "frames", "replay_frames")
    replay = _field(record, "replay_seconds")
    if replay is None and isinstance(frames, (int, float)):
        replay = frames * FRAME_SECONDS
    stars = _field(record, "stars")
    deaths = _field(record, "deaths", "bot_deaths")

    def num(v, fmt):
        return fmt % v if isinstance(v, (int, float)) else ("" if v is None else str(v))

    return (num(nodes, "%d"), num(seconds, "%.1f"), num(replay, "%.1f"), num(stars, "%d"), num(deaths, "%d"))


def rampExceptions(rows):
    """Levels 2 to 9 of a world whose length, creatures or density do not rise over the level before."""
    out = []
    for before, level in zip(rows, rows[1:]):
        for name, get in (("length", lambda r: r.cells), ("creatures", lambda r: r.creatures),
                          ("density", lambda r: r.density)):
            if get(level) <= get(before):
                out.append("level %d (%s %s after %s)" % (level.number, name, _fmt(get(level)), _fmt(get(before))))
    return out


def _fmt(v):
    return "%.2f" % v if isinstance(v, float) else str(v)


def render(measures, solver):
    seen = set()
    lines = ["# The levels", "",
             "Written by `tools/levels_doc.py` from the built maps (`cmake --build build --target levels`) and the "
             "level solver's record `docs/levels-solver.json`; do not edit by hand. Pictures: `docs/levels/LevelN.png` "
             "(`cmake --build build --target level-pictures`).", "",
             "Length is the map's width (cells of 32 points, edge walls included). Creatures are the enemies that "
             "move or bite (bugs, turtles, porcupines, butterflies, monkeys, flowers, fish); bosses, webs and spikes "
             "are not counted. Density is creatures per 100 cells, so length x density / 100 is the creature count. "
             "Hazards are the traps and creature kinds present; **new** marks those no earlier level has. Solver effort is the "
             "search nodes the solver expanded, its time the wall seconds it took; the replay's time is its frames "
             "at 60 a second; bot deaths are those of a simple bot (`tools/simple_bot.py`: it holds right, jumps every "
             "1.5 s and continues at the checkpoint after each death, until it finishes, its lives run out or 90 s "
             "pass), where measured.", ""]
    names = {1: "Grassland"}
    names.update(levelsource.NAMES)
    for world in range(1, 6):
        rows = [m for m in measures if m.world == world]
        lines.append("## World %d: %s" % (world, names.get(world, "")))
        lines.append("")
        own = newHazardName(world)
        if own:
            first = min([m.number for m in measures if own in m.hazards] or [rows[0].number])
            lines.append("The world's new hazard: **%s** (%s), met alone on the opening screen of level %d; %s."
                         % (own, levelsource.NEW_HAZARDS[world][2], rows[0].number,
                            "new to the game here" if first >= rows[0].number else
                            "world 1 shows it once in level %d, no level of world%s has it"
                            % (first, " 2" if world == 3 else "s 2 to %d" % (world - 1))))
            lines.append("")
        lines.append("| Level | Length (cells / points) | Creatures | Density | Hazards | Solver effort | Solver s "
                     "| Replay s | Stars | Bot deaths |")
        lines.append("|---|---|---|---|---|---|---|---|---|---|")
        for m in rows:
            marks = []
            for h in m.hazards:
                marks.append("**%s** (new)" % h if h not in seen else h)
            seen.update(m.hazards)
            extra = " + boss" if m.bosses else ""
            effort, secs, replay, stars, deaths = solverColumns(solver.get(m.number))
            lines.append("| %d | %d / %d | %d%s | %.2f | %s | %s | %s | %s | %s | %s |"
                         % (m.number, m.cells, m.points, m.creatures, extra, m.density, ", ".join(marks) or "-",
                            effort, secs, replay, stars, deaths))
        lines.append("")
        ramp = [m for m in rows if m.index <= 9]
        lines.append("Ramp, levels %d to %d: length %s; creatures (length x density) %s; density %s; hazard kinds %s."
                     % (ramp[0].number, ramp[-1].number, " ".join(str(m.cells) for m in ramp),
                        " ".join(str(m.creatures) for m in ramp),
                        " ".join("%.2f" % m.density for m in ramp), " ".join(str(len(m.hazards)) for m in ramp)))
        exceptions = rampExceptions(ramp)
        if world == 1:
            lines.append("")
            lines.append("World 1 is drawn by hand as the game's teaching world: its levels follow what each "
                         "teaches (the **new** marks above), not a measured ramp. Steps that do not rise: %s."
                         % ("; ".join(exceptions) if exceptions else "none"))
        else:
            lines.append("")
            lines.append("Rising from level to level in length, creatures and density: %s."
                         % ("yes, every step" if not exceptions else "except " + "; ".join(exceptions)))
        lines.append("")
    if not solver:
        lines.append("The solver columns are empty until `docs/levels-solver.json` exists; run `tools/levels_doc.py` "
                     "again then.")
        lines.append("")
    return "\n".join(lines)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--assets", default=os.path.join(ROOT, "build", "desktop", "assets"))
    parser.add_argument("--solver", default=os.path.join(ROOT, "docs", "levels-solver.json"))
    parser.add_argument("--bot", default=os.path.join(ROOT, "docs", "levels-bot.json"))
    parser.add_argument("--out", default=os.path.join(ROOT, "docs", "levels.md"))
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args(argv)
    sync = os.path.join(args.assets, "sync_assets")
    measures = []
    for n in range(1, LEVEL_COUNT + 1):
        path = os.path.join(sync, "Level%d.tmx" % n)
        try:
            measures.append(Measure(n, path))
        except check_levels.MapError as e:
            print("levels_doc: Level%d.tmx %s" % (n, e), file=sys.stderr)
            return 1
        except OSError as e:
            print("levels_doc: Level%d.tmx cannot be read (%s); build the levels target first" % (n, e),
                  file=sys.stderr)
            return 1
    records = loadSolver(args.solver)
    # The simple bot's deaths (tools/simple_bot.py) join the solver's record of the level.
    for number, bot in loadSolver(args.bot).items():
        merged = dict(records.get(number, {}))
        merged.update({k: v for k, v in bot.items() if k.startswith("bot_")})
        records[number] = merged
    text = render(measures, records)
    if args.check:
        try:
            with open(args.out) as f:
                same = f.read() == text
        except OSError:
            same = False
        print("levels_doc: %s is %s" % (os.path.basename(args.out), "up to date" if same else "stale"))
        return 0 if same else 1
    with open(args.out, "w") as f:
        f.write(text)
    print("levels_doc: wrote %s (%d levels, solver records for %d)" % (args.out, len(measures),
                                                                       len(loadSolver(args.solver))))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
