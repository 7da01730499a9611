#!/usr/bin/env python3
"""Checks shipped level maps against the rules the game reads them by.

    check_levels.py ASSET_DIR [LevelN.tmx ...]

ASSET_DIR is the packaged tree (its sync_assets/ holds the maps). Without map
names every Level1.tmx ... Level50.tmx is checked, and the data files beside
them (enemy.json, saveme.json, json/player.json, json/map_level.json,
json/shop.json) too. Each fault is printed as
"<map>: cell (column c, row r): <rule>" with game rows counted from the bottom;
the exit status is 1 when any map has a fault. Besides the layer, property and
placement rules, a walk-and-jump search from the start must reach the finish
using only walking, falling, held jumps, one mid-air jump and swimming (no
gliding or wall clinging), and world.json's star thresholds must lie below the
score the map can yield.
"""

import base64
import json
import os
import plistlib
import re
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

CELL_POINTS = 32
SCREEN_W_POINTS, SCREEN_H_POINTS = 640, 360
FLIP_BITS = 0xF0000000
BOSS_LEVELS = (10, 20, 30, 40, 50)
BOSSES = {1: "LongXayDa", 2: "BrakkLaoDaiBoss", 3: "TeskDaiCaBoss", 4: "VommSatThuBoss", 5: "ZuvSieuNhanBoss"}
BOSS_MIN_COLUMNS_FROM_START = 25
LOCK_GHOST_DISTANCE_COLUMNS = 25

TERRAIN_KINDS = {"Rock", "WeakRock", "TreasureRock", "TreasureSecret", "GhostRock", "Depth", "Invisible",
                 "RockToJump", "LockRock", "Rope", "SpineRoot", "Revival", "Tutorial"}
BONUS_KINDS = {"Coin", "Kem", "Gem", "Life", "Blood"}
WALKERS = {"Bug", "SpineTurtle", "SpinePorcupine", "BoxTrap"}
ENEMY_KINDS = WALKERS | {"PoisonButterfly", "RedFaceMonkey", "CanivorousFlower", "TeethFish", "Web", "SpineTrap",
                         "SpineTrap1"} | set(BOSSES.values())
LAYER_KINDS = {
    "Terrain": TERRAIN_KINDS, "Terrain_water": {"Rock"}, "Bonus": BONUS_KINDS, "Enemy": ENEMY_KINDS,
    "WaterFar": {"WaterEnvironment"}, "WaterMiddle": {"WaterEnvironment"}, "WaterNear": {"WaterEnvironment"},
    "Player": {"StartPoint", "Complete"}, "Terrain_bg": {"RockBg"},
}
SOLID_LAYERS = ("Terrain", "Terrain_water", "Player")
# Kinds the hero stands on and bumps into; Depth is solid too but kills.
BLOCKS = {"Rock", "WeakRock", "TreasureRock", "TreasureSecret", "GhostRock"}
KILL_SCORES = {"Bug": 45, "SpineTurtle": 20, "SpinePorcupine": 30, "PoisonButterfly": 15, "RedFaceMonkey": 35,
               "CanivorousFlower": 25, "TeethFish": 50, "Web": 20}
BOSS_SCORE = 500
COIN_SCORE = 2
BLOCK_SCORE = 1
CONTENT_ENEMIES = {"SpineTurtle", "SpinePorcupine", "Bug", "PoisonButterfly", "BoxTrap"}
CONTENTS = {"Coin", "Kem", "Gem", "Life", "Blood"} | CONTENT_ENEMIES
DIRECTIONS = {"Left", "Right", "Up", "Down", ""}

# Hero reach in cells, from the movement numbers: a held jump rises about 4 cells and a
# mid-air jump about 3 more; a running jump carries about 6 cells, less when it climbs.
SINGLE_JUMP_RISE = 4
DOUBLE_JUMP_RISE = 6
SWIM_LEAP_RISE = 1
HEADROOM = 2


def jumpReach(rise):
    """Columns a running jump carries when it lands `rise` cells higher (negative: lower)."""
    if rise <= 0:
        return 6
    if rise <= 2:
        return 5
    if rise <= 4:
        return 4
    return 3


class MapError(Exception):
    pass


class TileMap:
    """A TMX map reduced to what the game reads: per-layer gids, tile properties, water rectangles."""

    def __init__(self, path):
        self.path = path
        self.name = os.path.basename(path)
        try:
            root = ET.parse(path).getroot()
        except (ET.ParseError, OSError) as e:
            raise MapError("cannot be read as XML (%s)" % e)
        if root.tag != "map":
            raise MapError("has no <map> element")
        if root.get("orientation") != "orthogonal":
            raise MapError("is not orthogonal")
        self.width = int(root.get("width", 0))
        self.height = int(root.get("height", 0))
        self.tilePixels = int(root.get("tilewidth", 0))
        if self.width <= 0 or self.height <= 0 or self.tilePixels <= 0 or root.get("tileheight") != root.get("tilewidth"):
            raise MapError("has no valid size or square tiles")
        self.props = {}
        for ts in root.findall("tileset"):
            self._readTileset(ts, int(ts.get("firstgid", 0)))
        self.layers = {}
        self.flipped = []
        for layer in root.findall("layer"):
            self.layers[layer.get("name")] = self._readLayer(layer)
        self.water = []
        self.waterFaults = []
        for group in root.findall("objectgroup"):
            if group.get("name") != "Water":
                continue
            for obj in group.findall("object"):
                values = [obj.get(k) for k in ("x", "y", "width", "height")]
                if any(v is None for v in values):
                    self.waterFaults.append("water object %s lacks x, y, width or height" % obj.get("id"))
                    continue
                self.water.append(tuple(float(v) for v in values))

    def _readTileset(self, node, firstGid):
        if firstGid <= 0:
            raise MapError("has a tileset without a firstgid")
        source = node.get("source")
        if source:
            path = os.path.join(os.path.dirname(self.path), source)
            try:
                node = ET.parse(path).getroot()
            except (ET.ParseError, OSError) as e:
                raise MapError("names the tileset %s, which cannot be read (%s)" % (source, e))
        for tile in node.findall("tile"):
            out = {}
            props = tile.find("properties")
            for p in (props.findall("property") if props is not None else []):
                kind, text = p.get("type", "string"), p.get("value", p.text or "")
                if kind == "int":
                    value = int(text)
                elif kind == "bool":
                    value = text == "true"
                elif kind == "float":
                    value = float(text)
                else:
                    value = text
                out[p.get("name")] = (kind, value)
            self.props[firstGid + int(tile.get("id"))] = out

    def _readLayer(self, node):
        name = node.get("name")
        if int(node.get("width", 0)) != self.width or int(node.get("height", 0)) != self.height:
            raise MapError("layer %s is not the size of the map" % name)
        data = node.find("data")
        if data is None:
            raise MapError("layer %s has no data" % name)
        encoding, compression = data.get("encoding"), data.get("compression")
        if encoding == "csv":
            gids = [int(v) for v in re.split(r"[\s,]+", (data.text or "").strip()) if v]
        elif encoding == "base64":
            raw = base64.b64decode((data.text or "").strip())
            if compression == "zlib" or compression == "gzip":
                raw = zlib.decompress(raw, 47)
            elif compression:
                raise MapError("layer %s uses the unsupported compression %s" % (name, compression))
            gids = list(struct.unpack("<%dI" % (len(raw) // 4), raw))
        elif encoding is None:
            gids = [int(t.get("gid", 0)) for t in data.findall("tile")]
        else:
            raise MapError("layer %s uses the unknown encoding %s" % (name, encoding))
        if len(gids) != self.width * self.height:
            raise MapError("layer %s holds %d cells, not %d" % (name, len(gids), self.width * self.height))
        grid = {}
        for i, gid in enumerate(gids):
            if not gid:
                continue
            x, y = i % self.width, i // self.width
            if gid & FLIP_BITS:
                self.flipped.append((name, x, y))
                gid &= ~FLIP_BITS
            grid[(x, self.height - 1 - y)] = gid
        return grid

    def kindAt(self, layer, c, r):
        gid = self.layers.get(layer, {}).get((c, r))
        if not gid:
            return None
        return self.value(gid, "ObjectType")

    def value(self, gid, name, default=None):
        return self.props.get(gid, {}).get(name, (None, default))[1]

    def cells(self, layer):
        """(column, row, gid, kind) of a layer in the game's scan order: columns left to right, rows upward."""
        grid = self.layers.get(layer, {})
        return [(c, r, grid[(c, r)], self.value(grid[(c, r)], "ObjectType")) for (c, r) in sorted(grid)]


class Checker:
    def __init__(self, assetDir, worldJson=None, enemyJson=None):
        self.assetDir = assetDir
        self.worldJson = worldJson
        self.enemyJson = enemyJson or {}
        self.sheetFrames = {}

    # Frames -------------------------------------------------------------------------------------------

    def framesFor(self, world):
        if world not in self.sheetFrames:
            names = set()
            for sheet in ("World%d.plist" % world, "sprites.plist"):
                path = os.path.join(self.assetDir, "sd", sheet)
                if os.path.exists(path):
                    with open(path, "rb") as f:
                        names |= set(plistlib.load(f).get("frames", {}))
            self.sheetFrames[world] = names
        return self.sheetFrames[world]

    # The rules --------------------------------------------------------------------------------------

    def check(self, path, number=None):
        faults = []
        name = os.path.basename(path)
        if number is None:
            m = re.match(r"Level(\d+)\.tmx$", name)
            number = int(m.group(1)) if m else 0
        world = (number - 1) // 10 + 1 if number else 0

        def fault(c, r, rule):
            where = "%s: cell (column %d, row %d): " % (name, c, r) if c is not None else "%s: " % name
            faults.append(where + rule)

        try:
            m = TileMap(path)
        except MapError as e:
            return ["%s: %s" % (name, e)]
        if m.width * CELL_POINTS < SCREEN_W_POINTS or m.height * CELL_POINTS < SCREEN_H_POINTS:
            fault(None, None, "the map is %d x %d cells, smaller than a screen (%d x %d cells)"
                  % (m.width, m.height, SCREEN_W_POINTS // CELL_POINTS, SCREEN_H_POINTS // CELL_POINTS))
        for layer, x, y in m.flipped:
            fault(x, m.height - 1 - y, "layer %s holds a flipped or rotated tile" % layer)
        for f in m.waterFaults:
            fault(None, None, f)

        starts, finishes, bosses, locks = [], [], [], []
        groups = {}
        frames = self.framesFor(world) if world else set()
        for layer in LAYER_KINDS:
            for c, r, gid, kind in m.cells(layer):
                if gid not in m.props or not m.props[gid]:
                    fault(c, r, "layer %s uses tile %d, which has no properties" % (layer, gid))
                    continue
                if kind is None:
                    fault(c, r, "layer %s uses tile %d, which has no ObjectType" % (layer, gid))
                    continue
                if kind not in LAYER_KINDS[layer]:
                    fault(c, r, "%s does not belong on layer %s" % (kind, layer))
                    continue
                for rule in self.propertyFaults(m, gid, kind, frames):
                    fault(c, r, rule)
                if kind == "StartPoint":
                    starts.append((c, r))
                elif kind == "Complete":
                    finishes.append((c, r))
                elif kind in BOSSES.values():
                    bosses.append((c, r, kind))
                elif kind == "LockRock":
                    locks.append((c, r))
                elif kind == "TreasureRock" and m.value(gid, "RandomKey", -1) > 0 and m.value(gid, "Seed", -1) > 0:
                    groups.setdefault(m.value(gid, "RandomKey"), []).append((c, r, m.value(gid, "Seed")))
        for kind in ("StartPoint", "Complete"):
            for layer in LAYER_KINDS:
                if layer != "Player" and any(k == kind for _c, _r, _g, k in m.cells(layer)):
                    fault(None, None, "%s lies outside the Player layer" % kind)

        solid = self.solidCells(m, fault)
        if len(starts) != 1:
            fault(None, None, "the Player layer holds %d StartPoint cells, not exactly one" % len(starts))
        if len(finishes) != 1:
            fault(None, None, "the Player layer holds %d Complete cells, not exactly one" % len(finishes))

        def block(c, r):
            return solid.get((c, r)) in BLOCKS

        def free(c, r):
            return 0 <= c < m.width and 0 <= r < m.height and (solid.get((c, r)) not in BLOCKS | {"Depth"})

        for c, r in starts:
            if not block(c, r - 1):
                fault(c, r, "the start does not stand on a solid block")
            if not (free(c + 1, r) and block(c + 1, r - 1)):
                fault(c + 1, r, "the cell right of the start (where the hero comes back) is not free ground")
        for c, r in finishes:
            if not block(c, r - 1):
                fault(c, r, "the finish does not sit directly on a solid block")
        for c, r, gid, kind in m.cells("Terrain"):
            if kind == "Revival":
                if not block(c, r - 1):
                    fault(c, r, "the checkpoint does not stand on ground")
                if not (free(c + 1, r) and block(c + 1, r - 1)):
                    fault(c + 1, r, "the cell right of the checkpoint is not free ground")
                if c == 0:
                    fault(c, r, "a checkpoint in column 0 never counts")

        for c in range(m.width):
            if solid.get((c, 0)) not in BLOCKS | {"Depth"}:
                fault(c, 0, "the bottom row must be ground or a pit (Depth)")
        for c in (0, m.width - 1):
            for r in range(m.height):
                if not block(c, r):
                    fault(c, r, "the edge column must be a solid wall")
                    break

        for key, members in sorted(groups.items()):
            seeds = {s for _c, _r, s in members}
            if len(seeds) > 1:
                c, r, _s = members[0]
                fault(c, r, "random group %d mixes seeds %s" % (key, sorted(seeds)))

        boss = number in BOSS_LEVELS
        if boss:
            own = [b for b in bosses if b[2] == BOSSES[world]]
            if len(bosses) != 1 or len(own) != 1:
                fault(None, None, "a boss level needs exactly one %s and no other boss (found %s)"
                      % (BOSSES[world], ", ".join(b[2] for b in bosses) or "none"))
            if not locks:
                fault(None, None, "a boss level needs a LockRock closing the arena")
            for c, r, _k in bosses:
                if starts and abs(c - starts[0][0]) < BOSS_MIN_COLUMNS_FROM_START:
                    fault(c, r, "the boss stands within %d columns of the start" % BOSS_MIN_COLUMNS_FROM_START)
                if locks and not any(lc < c for lc, _lr in locks):
                    fault(c, r, "no lock lies between the start and the boss")
            for lc, lr in locks:
                for c, r, gid, kind in m.cells("Terrain"):
                    if kind == "GhostRock" and m.value(gid, "IsVisible", True) and abs(c - lc) < LOCK_GHOST_DISTANCE_COLUMNS:
                        fault(c, r, "a visible-phase ghost rock this close to the lock makes its walls blink")
        else:
            for c, r, kind in bosses:
                fault(c, r, "%s stands in a level that is not a boss level" % kind)

        wet = self.wetCells(m, fault)
        self.creatureFaults(m, solid, wet, fault)
        if len(starts) == 1 and len(finishes) == 1:
            self.reachFaults(m, solid, wet, starts[0], finishes[0], fault)
        if self.worldJson is not None and number:
            self.starFaults(m, number, fault)
        return faults

    def propertyFaults(self, m, gid, kind, frames):
        p = m.props[gid]
        out = []

        def has(name, kinds=("string",)):
            return name in p and p[name][0] in kinds

        def frame(name):
            if frames and name not in frames:
                out.append("frame %s is in no sheet loaded for this world" % name)

        if kind in ("Rock", "RockBg", "Rope", "TreasureRock", "WaterEnvironment") or \
                (kind in ("GhostRock", "SpineRoot") and "ImageIndex" in p) or (kind == "Depth" and "ImageIndex" in p):
            if not has("ImageIndex") or not p["ImageIndex"][1].endswith(".png"):
                out.append("%s needs a string ImageIndex naming a frame with .png" % kind)
            else:
                frame(p["ImageIndex"][1])
        if kind in ("GhostRock", "SpineRoot") and not has("ImageIndex"):
            out.append("%s needs an ImageIndex for its look" % kind)
        if kind == "WeakRock":
            for key in ("FrameLevel1", "FrameLevel2", "FrameLevel3"):
                if not has(key) or p[key][1].endswith(".png"):
                    out.append("WeakRock needs %s, a frame stem without .png" % key)
                else:
                    stem = p[key][1]
                    for suffix in ("",) + (("1", "2", "3") if key != "FrameLevel3" else ("1", "2")):
                        frame(stem + suffix + ".png")
            if not has("HardLevel", ("int",)) or p["HardLevel"][1] <= 0:
                out.append("WeakRock needs an int HardLevel above 0")
        if kind == "TreasureRock":
            if not has("Treasure") or not has("Amount", ("int",)):
                out.append("TreasureRock needs a string Treasure and an int Amount")
            elif p["Treasure"][1] in ("Coin", "Kem", "Gem", "Life", "Blood") and p["Amount"][1] <= 0:
                out.append("a question block of %s needs an Amount above 0" % p["Treasure"][1])
            if ("RandomKey" in p) != ("Seed" in p):
                out.append("a random question block needs both RandomKey and Seed")
        if kind in ("GhostRock", "SpineTrap1"):
            if not has("IsVisible", ("bool",)):
                out.append("%s needs IsVisible set explicitly" % kind)
            if not has("Timer", ("int",)) or p["Timer"][1] < 1:
                out.append("%s needs an int Timer of at least 1 second" % kind)
        if kind == "Tutorial":
            if not has("Index", ("int",)) or p["Index"][1] < 1:
                out.append("Tutorial needs an int Index of at least 1")
            else:
                card = os.path.join(self.assetDir, "sd", "tut", "tut%d.png" % p["Index"][1])
                if os.path.isdir(os.path.join(self.assetDir, "sd", "tut")) and not os.path.exists(card):
                    out.append("tutorial card tut/tut%d.png does not exist" % p["Index"][1])
        if kind == "RockToJump" and (not has("MoveDirection") or p["MoveDirection"][1] not in ("Left", "Right")):
            out.append("RockToJump needs MoveDirection Left or Right")
        if kind in ENEMY_KINDS and kind != "Web" and has("MoveDirection") and p["MoveDirection"][1] not in DIRECTIONS:
            out.append("%s has the unknown MoveDirection %r" % (kind, p["MoveDirection"][1]))
        return out

    def solidCells(self, m, fault):
        solid = {}
        for layer in SOLID_LAYERS:
            for c, r, _gid, kind in m.cells(layer):
                if kind is None:
                    continue
                if (c, r) in solid:
                    fault(c, r, "two solid-layer tiles share the cell (%s and %s on %s)" % (solid[(c, r)], kind, layer))
                    continue
                solid[(c, r)] = "Rock" if layer == "Terrain_water" else kind
        return solid

    def wetCells(self, m, fault):
        wet = set()
        k = m.tilePixels
        for x, y, w, h in m.water:
            if any(abs(v / k - round(v / k)) > 1e-6 for v in (x, y, w, h)) or w <= 0 or h <= 0:
                fault(int(x // k), m.height - 1 - int(y // k), "a water rectangle is not aligned to whole cells")
            for cx in range(int(round(x / k)), int(round((x + w) / k))):
                for ty in range(int(round(y / k)), int(round((y + h) / k))):
                    wet.add((cx, m.height - 1 - ty))
        return wet

    def creatureFaults(self, m, solid, wet, fault):
        def blocking(c, r):
            return solid.get((c, r)) in BLOCKS or c < 0 or c >= m.width

        for c, r, gid, kind in m.cells("Enemy"):
            if kind in WALKERS:
                if not blocking(c, r - 1):
                    fault(c, r, "%s is a walker and needs ground under it" % kind)
                    continue
                for step in (-1, 1):
                    x = c
                    while True:
                        x += step
                        if blocking(x, r) or solid.get((x, r)) == "Invisible":
                            break
                        if not blocking(x, r - 1) and solid.get((x, r - 1)) != "Invisible":
                            fault(c, r, "the %s patrol runs off its ground at column %d; bound it with a wall or "
                                        "an Invisible cell" % (kind, x))
                            break
            elif kind == "RedFaceMonkey":
                for step in (-1, 1):
                    y = r + step
                    while 0 <= y < m.height and solid.get((c, y)) not in BLOCKS | {"Invisible"}:
                        y += step
                    if not 0 <= y < m.height:
                        fault(c, r, "the monkey's column is open %s" % ("below" if step < 0 else "above"))
            elif kind == "TeethFish":
                if (c, r) not in wet:
                    fault(c, r, "the fish is not in water")
                    continue
                for step in (-1, 1):
                    x = c + step
                    while 0 <= x < m.width and solid.get((x, r)) not in BLOCKS:
                        if (x, r) not in wet:
                            fault(c, r, "the fish can swim out of the water at column %d; bound it with blocks" % x)
                            break
                        x += step
            elif kind in BOSSES.values():
                if not blocking(c, r - 1):
                    fault(c, r, "the boss needs ground under it")

    # Reachability -----------------------------------------------------------------------------------

    def reachFaults(self, m, solid, wet, start, finish, fault):
        def blocks(c, r):
            if c < 0 or c >= m.width or r < 0:
                return True
            if r >= m.height:
                return False
            return solid.get((c, r)) in BLOCKS

        def deadly(c, r):
            return solid.get((c, r)) == "Depth"

        def open_(c, r):
            return not blocks(c, r) and not deadly(c, r)

        def stand(c, r):
            return open_(c, r) and all(not blocks(c, r + k) for k in range(1, HEADROOM)) and \
                (blocks(c, r - 1) and solid.get((c, r - 1)) != "Depth")

        def settle(c, r):
            """Where a hero leaving (c, r) without support ends: a stand, a water cell, or None (a pit)."""
            while r >= 0:
                if (c, r) in wet:
                    return (c, r)
                if deadly(c, r) or blocks(c, r):
                    return None
                if stand(c, r):
                    return (c, r)
                r -= 1
            return None

        stands = {(c, r) for c in range(m.width) for r in range(m.height) if stand(c, r)}
        byColumn = {}
        for c, r in stands:
            byColumn.setdefault(c, []).append(r)

        def clearArc(c, r, c2, r2, rise):
            top = max(r, r2)
            for k in range(1, rise + HEADROOM):
                if r + k <= top + HEADROOM - 1 and blocks(c, r + k):
                    return False
            lo, hi = (c, c2) if c < c2 else (c2, c)
            for x in range(lo + 1, hi):
                for y in range(top, top + HEADROOM):
                    if blocks(x, y):
                        return False
            return True

        seen = {start}
        todo = [start]
        while todo:
            c, r = todo.pop()
            nxt = []
            if (c, r) in wet:
                for dc, dr in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    if (c + dc, r + dr) in wet and not blocks(c + dc, r + dr):
                        nxt.append((c + dc, r + dr))
                    elif open_(c + dc, r + dr):
                        s = settle(c + dc, r + dr)
                        if s:
                            nxt.append(s)
                if (c, r + 1) not in wet:
                    # At the surface: a leap out onto a low bank.
                    for x in range(c - 2, c + 3):
                        for y in range(r - 1, r + SWIM_LEAP_RISE + 2):
                            if (x, y) in stands:
                                nxt.append((x, y))
            else:
                for dc in (-1, 1):
                    if open_(c + dc, r) and not blocks(c + dc, r + 1):
                        s = settle(c + dc, r)
                        if s:
                            nxt.append(s)
                for x in range(c - 7, c + 8):
                    for y in byColumn.get(x, ()):
                        rise = y - r
                        if rise > DOUBLE_JUMP_RISE or abs(x - c) > (jumpReach(rise) if rise <= SINGLE_JUMP_RISE else 3):
                            continue
                        if (x, y) not in seen and clearArc(c, r, x, y, max(rise, 1)):
                            nxt.append((x, y))
                # Jumps into water land anywhere in reach.
                for x in range(c - 6, c + 7):
                    for y in range(r - 12, r + 3):
                        if (x, y) in wet and (x, y) not in seen and not blocks(x, y) and clearArc(c, r, x, y, 1):
                            nxt.append((x, y))
            for p in nxt:
                if p not in seen:
                    seen.add(p)
                    todo.append(p)
        if finish not in seen:
            far = max(c for c, _r in seen)
            fault(finish[0], finish[1], "the finish cannot be reached from the start by walking, jumping (one "
                                        "mid-air jump) and swimming; the farthest column reached is %d" % far)

    # Scores -----------------------------------------------------------------------------------------

    def starFaults(self, m, number, fault):
        world = (number - 1) // 10 + 1
        entries = [e for e in self.worldJson if e.get("level") == number]
        if not entries:
            fault(None, None, "world.json has no entry for level %d" % number)
            return
        e = entries[0]
        if e.get("world") != world:
            fault(None, None, "world.json gives level %d the world %s, not %d" % (number, e.get("world"), world))
        score = attainableScore(m, self.enemyJson)
        floor = mandatoryScore(m, self.enemyJson)
        one, two, limit = e.get("onestar", 0), e.get("twostar", 0), e.get("time", 0)
        if not (floor < one < two < score):
            fault(None, None, "world.json star thresholds %s / %s are not in order between the score every finish "
                              "makes (%d) and the attainable score (%d)" % (one, two, floor, score))
        if limit <= 0:
            fault(None, None, "world.json gives level %d no time limit" % number)


def attainableScore(m, enemyConfig=None):
    """Score of a run that takes every pickup, opens every block and beats every creature it can.

    Coins score 2 (a block's coins 2 each), an opened block 1, kills their kind's marks, a
    boss 500 plus its dropped coins; random groups count only the blocks that keep content.
    """
    enemyConfig = enemyConfig or {}
    score = 0
    groups = {}
    for c, r, gid, kind in m.cells("Bonus"):
        if kind == "Coin":
            score += COIN_SCORE
    for c, r, gid, kind in m.cells("Terrain"):
        if kind != "TreasureRock":
            continue
        score += BLOCK_SCORE
        content = contentScore(m.value(gid, "Treasure", ""), m.value(gid, "Amount", 0))
        key, seed = m.value(gid, "RandomKey", -1), m.value(gid, "Seed", -1)
        if key > 0 and seed > 0:
            g = groups.setdefault(key, [0, seed, content])
            g[0] += 1
        else:
            score += content
    for count, seed, content in groups.values():
        score += min(count, seed) * content
    for c, r, gid, kind in m.cells("Enemy"):
        if kind in KILL_SCORES:
            score += KILL_SCORES[kind]
        elif kind in BOSSES.values():
            score += BOSS_SCORE + COIN_SCORE * int(enemyConfig.get(kind, {}).get("coin_drop", 0))
    return score


def mandatoryScore(m, enemyConfig=None):
    """The part of the score every finished run makes: a boss level's finish opens only once its
    boss is beaten."""
    enemyConfig = enemyConfig or {}
    score = 0
    for c, r, gid, kind in m.cells("Enemy"):
        if kind in BOSSES.values():
            score += BOSS_SCORE + COIN_SCORE * int(enemyConfig.get(kind, {}).get("coin_drop", 0))
    return score


def contentScore(treasure, amount):
    if treasure == "Coin":
        return COIN_SCORE * max(amount, 1)
    return KILL_SCORES.get(treasure, 0)


def _frames(assetDir, *sheets):
    names = set()
    for sheet in sheets:
        path = os.path.join(assetDir, "sd", sheet)
        if os.path.exists(path):
            with open(path, "rb") as f:
                names |= set(plistlib.load(f).get("frames", {}))
    return names


def dataFaults(assetDir):
    """The gameplay data files beside the maps: complete, in order, naming frames that exist."""
    sync = os.path.join(assetDir, "sync_assets")
    out = []

    def load(rel):
        try:
            with open(os.path.join(sync, rel)) as f:
                return json.load(f)
        except (OSError, ValueError) as e:
            out.append("%s: cannot be read (%s)" % (rel, e))
            return None

    enemies = load("enemy.json")
    if enemies is not None:
        kinds = [e.get("type") for e in enemies]
        for kind in sorted(ENEMY_KINDS - set(kinds)):
            out.append("enemy.json: no record for %s (it would stand still)" % kind)
        for e in enemies:
            if e.get("type") in BOSSES.values() and not 0 <= e.get("gem_drop_rate", 200) <= 1:
                out.append("enemy.json: %s gem_drop_rate %s is the chance of no gem and must lie in 0..1"
                           % (e["type"], e.get("gem_drop_rate")))
    saveMe = load("saveme.json")
    if saveMe is not None:
        prices = [e.get("gems", 0) for e in sorted(saveMe, key=lambda e: e.get("times", 0))]
        if not prices or any(b <= a for a, b in zip(prices, prices[1:])) or prices[0] < 1:
            out.append("saveme.json: continue prices %s do not rise from at least 1" % prices)
    player = load("json/player.json")
    if player is not None and (not isinstance(player, list) or not player or player[-1].get("life", 0) < 1):
        out.append("json/player.json: the last object must give a new player at least one life")
    world = load("world.json")
    if world is not None and sorted(e.get("level") for e in world) != list(range(1, 51)):
        out.append("world.json: needs exactly one entry for each level 1 to 50")
    mapLevel = load("json/map_level.json")
    icons = _frames(assetDir, "level1.plist", "level2.plist")
    if mapLevel is not None:
        worlds = mapLevel.get("worlds", [])
        if [w.get("id") for w in worlds] != [1, 2, 3, 4, 5]:
            out.append("json/map_level.json: worlds must be 1 to 5 in order")
        ids = [l.get("id") for w in worlds for l in w.get("levels", [])]
        if ids != list(range(1, 51)):
            out.append("json/map_level.json: level ids must run 1 to 50 in file order")
        for w in worlds:
            for key in ("world_icon", "level_icon"):
                if icons and w.get(key) not in icons:
                    out.append("json/map_level.json: world %s %s %s is no frame of level1/level2.plist"
                               % (w.get("id"), key, w.get(key)))
            for l in w.get("levels", []):
                if not 0 <= l.get("x", -1) <= w.get("width_content", 0) or l.get("y", 999) + 90 > SCREEN_H_POINTS:
                    out.append("json/map_level.json: level %s icon (%s, %s) leaves its world's stretch or the screen"
                               % (l.get("id"), l.get("x"), l.get("y")))
            if "decorations" not in w:
                out.append("json/map_level.json: world %s has no decorations key" % w.get("id"))
    shop = load("json/shop.json")
    packs = _frames(assetDir, "shop.plist")
    if shop is not None:
        cats = {c.get("tag"): c for c in shop.get("categories", [])}
        for tag in ("bullet", "life", "booster", "coin"):
            if tag not in cats:
                out.append("json/shop.json: no %r category for the shop's button" % tag)
        for c in shop.get("categories", []):
            for item in c.get("items", []):
                if packs and item.get("icon") not in packs:
                    out.append("json/shop.json: pack %r icon %s is no frame of shop.plist"
                               % (item.get("name"), item.get("icon")))
        if not any(i.get("tag") == "mox_gem" and i.get("money_price", 0) > 0 for i in cats.get("coin", {}).get("items", [])):
            out.append("json/shop.json: the 'coin' category offers no gem pack for money")
        play = [i for i in cats.get("mox_coin", {}).get("items", []) if i.get("tag") == "mox_gem"]
        need = max([15] + [e.get("gems", 0) for e in saveMe or []])
        if not play or play[0].get("quantity", 0) < need:
            out.append("json/shop.json: the in-game gem pack (first mox_gem of the 'mox_coin' category) must give "
                       "at least %d gems, the dearest continue or skip" % need)
    return out


def main(argv):
    if not argv:
        print(__doc__.strip())
        return 2
    assetDir = argv[0]
    sync = os.path.join(assetDir, "sync_assets")
    names = argv[1:] or ["Level%d.tmx" % n for n in range(1, 51)]
    worldJson = enemyJson = None
    try:
        with open(os.path.join(sync, "world.json")) as f:
            worldJson = json.load(f)
    except (OSError, ValueError) as e:
        print("world.json: cannot be read (%s); star thresholds not checked" % e)
    try:
        with open(os.path.join(sync, "enemy.json")) as f:
            enemyJson = {e["type"]: e for e in json.load(f) if "type" in e}
    except (OSError, ValueError, TypeError):
        enemyJson = {}
    checker = Checker(assetDir, worldJson, enemyJson)
    bad = 0
    for name in names:
        path = name if os.path.isabs(name) or os.path.exists(name) else os.path.join(sync, name)
        if not os.path.exists(path):
            print("%s: missing" % os.path.basename(path))
            bad += 1
            continue
        faults = checker.check(path)
        for f in faults:
            print(f)
        bad += bool(faults)
    if not argv[1:]:
        data = dataFaults(assetDir)
        for f in data:
            print(f)
        bad += bool(data)
    print("%d maps checked, %d with faults" % (len(names), bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
