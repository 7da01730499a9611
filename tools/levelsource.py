"""Level sources: ASCII maps with a legend, compiled to per-layer grids of tile keys.

A level source (assets/levels/world1/Level<n>.txt) reads:

    # comment
    name First steps
    time 150                      optional; otherwise the builder derives it from the map
    legend T tut:1                a character of this level only: comma-separated tile keys
    map
    <rows of the map, top row first>

The map is the playfield between the two edge walls, which the compiler adds (a
column of ground at each side, full height). Rows may be ragged: the floor rows
(from the bottom up, rows ending in ground or a pit) continue with their last
cell, any other row with empty cells; a map shorter than 20 rows gets empty rows
on top. Tile keys name tileset tiles ("coin", "tut:3"); a key without
its world ("q:coin3") takes the level's world ("q:2:coin3"). A key may end in
"@Layer" to put the tile on another layer than its first one. Special keys:
"ground" and "float" (the ground or floating-platform tile chosen from the
neighbours), "boss" (the world's boss, facing left) and "water" (the cell lies in
a water area; water rectangles are made from these cells).

Worlds 2 to 5 are put together by assemble() from hand-made segments
(assets/levels/segments.txt) with a generator seeded by the level number.
"""

import os
import random

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCES = os.path.join(ROOT, "assets", "levels")

DEFAULT_LEGEND = {
    " ": "", ".": "",
    "#": "ground", "=": "float", "S": "rock:block", "Q": "rock:brick",
    "b": "q:brick", "?": "q:coin3", "$": "q:coin5", "K": "q:kem3", "G": "q:gem1", "L": "q:life1", "H": "q:blood1",
    "&": "q:chest", "1": "q:rand1", "2": "q:rand2", "3": "q:rand3", "*": "secret",
    "z": "weak:1", "y": "weak:2", "Z": "weak:3", "g": "ghost:on:2", "n": "ghost:off:2",
    "x": "pit", "X": "depth", "|": "invisible", "<": "jump:Left", ">": "jump:Right", "k": "lock",
    "r": "rope", "j": "root:1", "h": "root:2", "Y": "bush", "C": "checkpoint",
    "o": "coin", "i": "kem", "e": "gem", "l": "life", "a": "blood",
    "B": "Bug:Left", "U": "SpineTurtle:Left", "P": "SpinePorcupine:Left", "F": "PoisonButterfly:Left",
    "M": "RedFaceMonkey:Left", "V": "CanivorousFlower:Left", "f": "TeethFish:Left,water", "O": "BoxTrap:Left",
    "N": "Web", "D": "boss",
    "^": "spikes:Up", "v": "spikes:Down", "{": "spikes:Left", "}": "spikes:Right",
    "I": "ground,slide:Up:2", "J": "ground,slide:Down:2",
    "~": "water", "u": "rock:water_block@Terrain_water,water", "w": "env:weed_1,water",
    "W": "env:weed_2@WaterMiddle,water", "c": "env:coral,water", "s": "env:stones@WaterNear,water",
    "0": "coin,water",
    "@": "start", "!": "finish", "%": "bg:fill", "-": "bg:top",
}

GROUND_KEYS = ("ground",)
MIN_HEIGHT_CELLS = 20
FLOAT_KEYS = ("float",)


class SourceError(Exception):
    pass


class Level:
    """A compiled level: TMX-ordered grids (row 0 = top) of tile keys per layer, water rectangles in cells."""

    def __init__(self, number, name, width, height):
        self.number = number
        self.world = (number - 1) // 10 + 1
        self.name = name
        self.width = width
        self.height = height
        self.layers = {}
        self.water = []
        self.time = None
        self.rows = []          # the ASCII rows after the walls were added, for messages

    def grid(self, layer):
        if layer not in self.layers:
            self.layers[layer] = [[None] * self.width for _ in range(self.height)]
        return self.layers[layer]

    def tileAt(self, layer, x, y):
        g = self.layers.get(layer)
        return g[y][x] if g else None


def resolveKey(tileset, key, world, where):
    layer = None
    if "@" in key:
        key, layer = key.split("@", 1)
    if key not in tileset.BY_KEY and ":" in key:
        head, tail = key.split(":", 1)
        key = "%s:%d:%s" % (head, world, tail)
    elif key not in tileset.BY_KEY:
        worldKey = "%s:%d" % (key, world)
        if worldKey in tileset.BY_KEY:
            key = worldKey
    tile = tileset.BY_KEY.get(key)
    if tile is None:
        raise SourceError("%s: unknown tile %r" % (where, key))
    layer = layer or tile.layers[0]
    if layer not in tile.layers:
        raise SourceError("%s: tile %s does not belong on layer %s" % (where, key, layer))
    return key, layer


def groundKind(up, down, left, right, bottomRow):
    if not up:
        if not left and not right:
            return "top_single"
        return "top_left" if not left else ("top_right" if not right else "top")
    if not down and not bottomRow:
        return "bottom_left" if not left else ("bottom_right" if not right else "bottom")
    return "left" if not left else ("right" if not right else "fill")


def floatKind(left, right):
    if left and right:
        return "float_mid"
    if right:
        return "float_left"
    if left:
        return "float_right"
    return "float"


def padRows(rows, width):
    """Ragged rows to one width: the floor carries on to the right edge (rows ending in ground,
    from the bottom up while the row below carried on too); other rows continue empty."""
    out = list(rows)
    carry = True
    for i in range(len(out) - 1, -1, -1):
        r = out[i]
        carry = carry and bool(r) and r[-1] in "#xXS"
        out[i] = r.ljust(width, r[-1] if carry else " ")
    return out


def compileRows(tileset, number, name, rows, legend, walls=True, where="level"):
    world = (number - 1) // 10 + 1
    rows = [r.rstrip("\n") for r in rows]
    inner = max((len(r) for r in rows), default=0)
    # Short maps get empty sky on top, so every level is at least a standard height.
    rows = [""] * max(0, MIN_HEIGHT_CELLS - len(rows)) + rows
    rows = padRows(rows, inner)
    if walls:
        rows = ["#" + r + "#" for r in rows]
    height, width = len(rows), len(rows[0]) if rows else 0
    level = Level(number, name, width, height)
    level.rows = rows
    merged = dict(DEFAULT_LEGEND)
    merged.update(legend)
    keysAt = {}
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch not in merged:
                raise SourceError("%s: row %d column %d: character %r is not in the legend" % (where, y + 1, x, ch))
            keysAt[(x, y)] = [k.strip() for k in merged[ch].split(",") if k.strip()]

    def has(x, y, special):
        if x < 0 or x >= width or y >= height:
            return True   # the ground runs on past the sides and the bottom of the map
        if y < 0:
            return False
        return any(k in special for k in keysAt[(x, y)])

    wet = set()
    for (x, y), keys in sorted(keysAt.items()):
        cellWhere = "%s: cell (column %d, row %d)" % (where, x, height - 1 - y)
        for key in keys:
            if key == "water":
                wet.add((x, y))
                continue
            if key == "ground":
                kind = groundKind(has(x, y - 1, GROUND_KEYS), has(x, y + 1, GROUND_KEYS), has(x - 1, y, GROUND_KEYS),
                                  has(x + 1, y, GROUND_KEYS), y == height - 1)
                key = "rock:%s" % kind
            elif key == "float":
                key = "rock:%s" % floatKind(has(x - 1, y, FLOAT_KEYS) and x > 0,
                                            has(x + 1, y, FLOAT_KEYS) and x < width - 1)
            elif key == "boss":
                key = "%s:Left" % tileset.BOSSES[world]
            tileKey, layer = resolveKey(tileset, key, world, cellWhere)
            grid = level.grid(layer)
            if grid[y][x] is not None:
                raise SourceError("%s: two tiles on layer %s (%s and %s)" % (cellWhere, layer, grid[y][x], tileKey))
            grid[y][x] = tileKey
    level.water = waterRectangles(wet)
    return level


def waterRectangles(wet):
    """Covers the wet cells with rectangles (x, y, w, h), y down: row runs merged downwards."""
    left = set(wet)
    rects = []
    for (y, x) in sorted((y, x) for (x, y) in wet):
        if (x, y) not in left:
            continue
        x1 = x
        while (x1 + 1, y) in left:
            x1 += 1
        y1 = y
        while all((cx, y1 + 1) in left for cx in range(x, x1 + 1)):
            y1 += 1
        for cy in range(y, y1 + 1):
            for cx in range(x, x1 + 1):
                left.discard((cx, cy))
        rects.append((x, y, x1 - x + 1, y1 - y + 1))
    return rects


def parseSource(text, where):
    header = {"legend": {}, "name": "", "time": None}
    rows = None
    for i, line in enumerate(text.split("\n")):
        if rows is not None:
            if line.strip() == "end":
                break
            rows.append(line)
            continue
        stripped = line.strip()
        if not stripped or stripped.startswith("#"):
            continue
        word, _, rest = stripped.partition(" ")
        if word == "map":
            rows = []
        elif word == "name":
            header["name"] = rest.strip()
        elif word == "time":
            header["time"] = int(rest)
        elif word == "legend":
            ch, _, keys = rest.partition(" ")
            if len(ch) != 1:
                raise SourceError("%s: line %d: a legend names one character" % (where, i + 1))
            header["legend"][ch] = keys.strip()
        else:
            raise SourceError("%s: line %d: unknown word %r" % (where, i + 1, word))
    if rows is None:
        raise SourceError("%s: no map" % where)
    while rows and not rows[-1].strip():
        rows.pop()
    return header, rows


def loadHandMade(tileset, number):
    path = os.path.join(SOURCES, "world%d" % ((number - 1) // 10 + 1), "Level%d.txt" % number)
    where = os.path.relpath(path, ROOT)
    with open(path) as f:
        header, rows = parseSource(f.read(), where)
    level = compileRows(tileset, number, header["name"], rows, header["legend"], where=where)
    level.time = header["time"]
    return level


# Generated worlds --------------------------------------------------------------------------------------

class Segment:
    def __init__(self, name, role, worlds, levels, rows, legend):
        self.name = name
        self.role = role          # start, middle, rest, finish, arena
        self.worlds = worlds
        self.levels = levels      # in-world level indexes (1..10) it suits
        self.rows = rows
        self.legend = legend

    @property
    def width(self):
        return max(len(r) for r in self.rows)


def loadSegments(path=None):
    path = path or os.path.join(SOURCES, "segments.txt")
    where = os.path.relpath(path, ROOT)
    segments = []
    current = None
    with open(path) as f:
        lines = f.read().split("\n")
    for i, line in enumerate(lines):
        if current is not None and current.get("rows") is not None:
            if line.strip() == "end":
                rows = current["rows"]
                segments.append(Segment(current["name"], current["role"], current["worlds"], current["levels"],
                                        rows, current["legend"]))
                current = None
            else:
                current["rows"].append(line)
            continue
        stripped = line.strip()
        if not stripped or stripped.startswith("#"):
            continue
        word, _, rest = stripped.partition(" ")
        if word == "segment":
            parts = rest.split()
            current = {"name": parts[0], "role": parts[1], "worlds": (2, 3, 4, 5), "levels": (1, 10),
                       "legend": {}, "rows": None}
        elif current is None:
            raise SourceError("%s: line %d: %r outside a segment" % (where, i + 1, word))
        elif word == "worlds":
            current["worlds"] = tuple(int(v) for v in rest.split())
        elif word == "levels":
            lo, _, hi = rest.partition("-")
            current["levels"] = (int(lo), int(hi or lo))
        elif word == "legend":
            ch, _, keys = rest.partition(" ")
            current["legend"][ch] = keys.strip()
        elif word == "map":
            current["rows"] = []
        else:
            raise SourceError("%s: line %d: unknown word %r" % (where, i + 1, word))
    # Pieces share one height: short ones get empty rows on top.
    height = max([MIN_HEIGHT_CELLS] + [len(s.rows) for s in segments])
    for s in segments:
        s.rows = [""] * (height - len(s.rows)) + s.rows
    return segments


# Each world's creatures for the generic marks of the segments: E walker, A flier, T climber.
ROSTER = {
    2: {"E": ["Bug", "SpinePorcupine"], "A": ["PoisonButterfly"], "T": ["RedFaceMonkey"]},
    3: {"E": ["SpineTurtle", "SpinePorcupine", "Bug"], "A": ["PoisonButterfly"], "T": ["RedFaceMonkey"]},
    4: {"E": ["Bug", "SpinePorcupine", "SpineTurtle"], "A": ["PoisonButterfly"], "T": ["RedFaceMonkey"]},
    5: {"E": ["SpinePorcupine", "Bug", "SpineTurtle"], "A": ["PoisonButterfly"], "T": ["RedFaceMonkey"]},
}
NAMES = {2: "Dead Sand", 3: "Mountain Ice", 4: "Darkness Cave", 5: "Abaddon Forest"}
# The hazard each world brings in (a tile kind; with a direction where the kind has several),
# met first on its opening screen.
NEW_HAZARDS = {2: ("SpineTrap1", "Up", "sliding sand spikes"), 3: ("SpineTrap", "Down", "icicles"),
               4: ("Web", None, "spider webs"), 5: ("CanivorousFlower", None, "carnivorous flowers")}


# Creatures of the enemy layer the ramp counts (traps, webs and spikes are hazards, not creatures).
CREATURES = ("Bug", "SpineTurtle", "SpinePorcupine", "PoisonButterfly", "RedFaceMonkey", "CanivorousFlower",
             "TeethFish")
ROSTER_MARKS = ("E", "A", "T")

# The difficulty ramp of levels 1 to 9 of a world: the creatures of its first level, one more each
# level after, and the width (cells, walls included) aimed at, rising evenly from RAMP_FIRST_WIDTH
# to RAMP_CELLS_PER_CREATURE cells a creature in the ninth level. Each later level is at least
# RAMP_MIN_GROWTH_CELLS and at most RAMP_MAX_GROWTH_CELLS wider than the one before, and narrow
# enough that its creatures per cell rise too: longer, fuller and denser every level.
RAMP_FIRST_CREATURES = {2: 3, 3: 4, 4: 4, 5: 5}
RAMP_FIRST_WIDTH = 230
RAMP_FIRST_WINDOW = (200, 280)
RAMP_CELLS_PER_CREATURE = 38
RAMP_MIN_GROWTH_CELLS = 12
RAMP_MAX_GROWTH_CELLS = 48
RAMP_ATTEMPTS = 20000
RAMP_CANDIDATES = 24
RAMP_LEVELS = 9


def segmentCreatures(seg):
    """Creatures a segment places: its roster marks and the creatures named in its rows."""
    count = 0
    for row in seg.rows:
        for ch in row:
            if ch in ROSTER_MARKS and ch not in seg.legend:
                count += 1
                continue
            keys = seg.legend.get(ch) or DEFAULT_LEGEND.get(ch) or ""
            if keys.split(",")[0].split(":")[0] in CREATURES:
                count += 1
    return count


def rampCreatures(world, index):
    return RAMP_FIRST_CREATURES[world] + index - 1


def rampAim(world, index):
    """The width level `index` of a world aims at."""
    last = RAMP_CELLS_PER_CREATURE * rampCreatures(world, RAMP_LEVELS)
    return RAMP_FIRST_WIDTH + (last - RAMP_FIRST_WIDTH) * (index - 1) / (RAMP_LEVELS - 1)


def rampWindow(world, index, before):
    """(lowest, highest) width of level `index` of a world, given (width, creatures) of the level
    before it (None for the first)."""
    if before is None:
        return RAMP_FIRST_WINDOW
    width, creatures = before
    densest = (width * rampCreatures(world, index) - 1) // creatures   # below: more creatures per cell
    return width + RAMP_MIN_GROWTH_CELLS, min(width + RAMP_MAX_GROWTH_CELLS, densest)


def _draw(rng, count, own, shared, middles):
    """`count` middle pieces, about half of them made for the world so each world shows its own hazards."""
    chosen = rng.sample(own, min(len(own), (count + 1) // 2))
    while len(chosen) < count:
        rest = [s for s in shared if s not in chosen] or [s for s in middles if s not in chosen] or middles
        chosen.append(rng.choice(rest))
    rng.shuffle(chosen)
    return chosen


def _pool(segments, role, world, index, number):
    out = [s for s in segments if s.role == role and world in s.worlds and s.levels[0] <= index <= s.levels[1]]
    if not out:
        raise SourceError("segments: no %s segment for level %d" % (role, number))
    return out


def _middles(segments, world, index, number):
    middles = _pool(segments, "middle", world, index, number)
    own = [s for s in middles if s.worlds != (2, 3, 4, 5)]
    shared = [s for s in middles if s.worlds == (2, 3, 4, 5)]
    return middles, own, shared


def _withRests(rng, first, chosen, rests, last):
    parts = [first]
    for i, seg in enumerate(chosen):
        parts.append(seg)
        if i % 2 == 1 and i != len(chosen) - 1:
            parts.append(rng.choice(rests))
    parts.append(last)
    return parts


_PLANS = {}


def _fingerprint(segments):
    return tuple((s.name, s.role, s.worlds, s.levels, tuple(s.rows), tuple(sorted(s.legend.items())))
                 for s in segments)


def worldPlan(world, segments):
    """The pieces of levels 1 to 9 of a world, each with the state of its level's generator after the
    draw: level by level, the generator (seeded by the level number) draws pieces until the level
    holds its ramp's creatures and fits its width window."""
    key = (world, _fingerprint(segments))
    if key in _PLANS:
        return _PLANS[key]
    plan = []
    before = None
    for index in range(1, RAMP_LEVELS + 1):
        number = (world - 1) * 10 + index
        rng = random.Random(number * 7919 + 17)
        middles, own, shared = _middles(segments, world, index, number)
        rests = _pool(segments, "rest", world, index, number)
        openings = [s for s in segments if s.role == "opening" and world in s.worlds and
                    s.levels[0] <= index <= s.levels[1]]
        firsts = openings or _pool(segments, "start", world, index, number)
        finishes = _pool(segments, "finish", world, index, number)
        creatures = rampCreatures(world, index)
        low, high = rampWindow(world, index, before)
        # Of the first RAMP_CANDIDATES draws that fit, the one nearest the width aimed at.
        aim = rampAim(world, index)
        fits = []
        creaturesOf = {id(s): segmentCreatures(s) for s in segments}
        widthOf = {id(s): s.width for s in segments}
        for _attempt in range(RAMP_ATTEMPTS):
            chosen = _draw(rng, rng.randint(3, 10), own, shared, middles)
            first = rng.choice(firsts)
            if creaturesOf[id(first)] + sum(creaturesOf[id(s)] for s in chosen) != creatures:
                continue
            # Easiest first: a piece's first suitable level is its difficulty.
            chosen.sort(key=lambda s: s.levels[0])
            trial = _withRests(rng, first, chosen, rests, rng.choice(finishes))
            width = sum(widthOf[id(s)] for s in trial) + 2
            if low <= width <= high:
                fits.append((abs(width - aim), len(fits), trial))
                if len(fits) == RAMP_CANDIDATES:
                    break
        parts = min(fits)[2] if fits else None
        if parts is None:
            raise SourceError("segments: no draw of %d attempts gives level %d %d creatures and a width of %d to %d "
                              "cells" % (RAMP_ATTEMPTS, number, creatures, low, high))
        plan.append((parts, rng.getstate()))
        before = (sum(s.width for s in parts) + 2, creatures)
    _PLANS[key] = plan
    return plan


def assemble(tileset, number, segments):
    """A level of worlds 2-5. Levels 1 to 9 of a world follow the world's plan (worldPlan): its
    opening screen (the first level) or a start, middle pieces from the easiest to the hardest with
    a checkpoint after every second, and the finish. The boss level: a start, three middles and
    the arena."""
    world = (number - 1) // 10 + 1
    index = (number - 1) % 10 + 1
    if index == 10:
        rng = random.Random(number * 7919 + 17)
        middles, own, shared = _middles(segments, world, index, number)
        rests = _pool(segments, "rest", world, index, number)
        chosen = _draw(rng, 3, own, shared, middles)
        start = rng.choice(_pool(segments, "start", world, index, number))
        parts = _withRests(rng, start, chosen, rests, None)[:-1]
        parts.append(rng.choice(_pool(segments, "arena", world, index, number)))
    else:
        parts, state = worldPlan(world, segments)[index - 1]
        rng = random.Random()
        rng.setstate(state)

    roster = ROSTER[world]
    legend = {}
    height = len(parts[0].rows)
    rows = [""] * height
    for seg in parts:
        # Each segment's generic marks get this level's creatures.
        picks = {mark: rng.choice(kinds) for mark, kinds in roster.items()}
        local = dict(seg.legend)
        for mark, kind in picks.items():
            local.setdefault(mark, "%s:Left" % kind)
        # Characters that mean different things in different segments get a private stand-in.
        segRows = padRows(seg.rows, seg.width)
        for y in range(height):
            line = []
            for ch in segRows[y]:
                if ch in local:
                    stand = _standIn(legend, local[ch])
                    line.append(stand)
                else:
                    line.append(ch)
            rows[y] += "".join(line)
    name = "%s %d" % (NAMES[world], index)
    level = compileRows(tileset, number, name, rows, legend, where="Level%d (segments %s)"
                        % (number, ", ".join(s.name for s in parts)))
    level.segments = [s.name for s in parts]
    return level


_STAND_INS = [chr(c) for c in range(0xC0, 0x250)]


def _standIn(legend, keys):
    for ch, value in legend.items():
        if value == keys:
            return ch
    ch = _STAND_INS[len(legend)]
    legend[ch] = keys
    return ch


def loadAll(tileset):
    segments = loadSegments()
    levels = []
    for number in range(1, 51):
        if number <= 10:
            levels.append(loadHandMade(tileset, number))
        else:
            levels.append(assemble(tileset, number, segments))
    return levels
