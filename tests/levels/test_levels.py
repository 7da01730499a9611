"""The level checker catches broken maps, and the level compiler stays exact and deterministic.

Maps are drawn as small ASCII pieces, compiled with the shipped tileset definition and written
as TMX into a temporary folder, then checked the way the shipped maps are.
"""

import json
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools"))
sys.path.insert(0, os.path.join(ROOT, "assets", "levels"))

import build_levels  # noqa: E402
import check_levels  # noqa: E402
import levelsource  # noqa: E402

TILESET = build_levels.loadTileset()
GIDS = {t.key: i + 1 for i, t in enumerate(TILESET.TILES)}

# A sound little level: flat floor, a fenced turtle, a pit with a jumpable gap, a finish.
GOOD = [
    "",
    "   @   oo   |  U  |        ooo          !",
    "#########################     ###########",
    "#########################     ###########",
    "#########################xxxxx###########",
]


class LevelMaps(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="levels_")
        self.sync = os.path.join(self.dir, "sync_assets")
        os.makedirs(self.sync)
        with open(os.path.join(self.sync, "pocko_tiles.tsx"), "w") as f:
            f.write(build_levels.tsxText(TILESET.TILES, "pocko_tiles.png", 128, 128))

    def tearDown(self):
        shutil.rmtree(self.dir)

    def write(self, rows, number=1, legend=None, edit=None):
        level = levelsource.compileRows(TILESET, number, "test", rows, legend or {})
        text = build_levels.tmxText(level, GIDS)
        if edit:
            text = edit(text)
        path = os.path.join(self.sync, "Level%d.tmx" % number)
        with open(path, "w") as f:
            f.write(text)
        return path

    def faults(self, rows, number=1, legend=None, edit=None, worldJson=None):
        path = self.write(rows, number, legend, edit)
        return check_levels.Checker(self.dir, worldJson).check(path)

    def assertFault(self, faults, words):
        self.assertTrue(any(words in f for f in faults), "no fault with %r in %s" % (words, faults))

    def test_a_sound_level_has_no_fault(self):
        self.assertEqual(self.faults(GOOD), [])

    def test_each_broken_rule_is_named_with_its_cell(self):
        cases = [
            ("no start", [GOOD[0], GOOD[1].replace("@", " ")] + GOOD[2:], {}, "0 StartPoint"),
            ("two finishes", [GOOD[0], GOOD[1].replace("ooo", "!  ")] + GOOD[2:], {}, "2 Complete"),
            ("start in the air", ["   @", ""] + GOOD[1:], {}, "does not stand on a solid block"),
            ("hole through the bottom", GOOD[:4] + [GOOD[4].replace("xxxxx", "     ")], {}, "bottom row"),
            ("unfenced walker", [GOOD[0], GOOD[1].replace("|  U  |", "   U   ")] + GOOD[2:], {}, "patrol runs off"),
            ("gap too wide", [GOOD[0], GOOD[1]] + [r.replace("#####     #", "#         #").replace(
                "#####xxxxx#", "#xxxxxxxxx#") for r in GOOD[2:]], {}, "cannot be reached"),
            ("wall too high", ["                          #", "                          #", "                          #",
                               "                          #", "                          #", "                          #",
                               "                          #"] + GOOD[1:], {}, "cannot be reached"),
            ("coin on the terrain layer", [GOOD[0], GOOD[1].replace("oo", "Cn")] + GOOD[2:], {"n": "coin@Terrain"},
             None),
            ("boss outside a boss level", [GOOD[0], GOOD[1].replace("ooo", "D  ")] + GOOD[2:], {}, "not a boss level"),
        ]
        for name, rows, legend, words in cases:
            with self.subTest(name):
                try:
                    faults = self.faults(rows, legend=legend)
                except levelsource.SourceError as e:
                    # The compiler already refuses a tile on a layer it does not belong on.
                    self.assertIsNone(words, e)
                    self.assertIn("does not belong on layer", str(e))
                    continue
                self.assertFault(faults, words)
                self.assertTrue(all(f.startswith("Level1.tmx: ") for f in faults), faults)

    def test_faults_the_compiler_never_makes_are_caught_in_the_file(self):
        coin, rock = GIDS["coin"], GIDS["rock:1:fill"]
        cases = [
            ("coin on the terrain layer", lambda t: t.replace(",%d," % rock, ",%d," % coin, 1),
             "Coin does not belong on layer Terrain"),
            ("flipped tile", lambda t: t.replace(",%d," % rock, ",%d," % (rock | 0x80000000), 1), "flipped"),
            ("tile without properties", lambda t: t.replace(",%d," % rock, ",%d," % (len(GIDS) + 5), 1),
             "no properties"),
            ("water off the cell grid", lambda t: t.replace("</map>", '<objectgroup name="Water"><object id="1" '
                                                                     'x="10" y="0" width="128" height="128"/>'
                                                                     '</objectgroup></map>'), "not aligned"),
        ]
        for name, edit, words in cases:
            with self.subTest(name):
                self.assertFault(self.faults(GOOD, edit=edit), words)

    def test_properties_each_kind_needs(self):
        tiles = [
            ("GhostRock", [("ImageIndex", "string", "w1_ghost.png"), ("IsVisible", "bool", True)], "Timer"),
            ("GhostRock", [("ImageIndex", "string", "w1_ghost.png"), ("Timer", "int", 2)], "IsVisible"),
            ("WeakRock", [("FrameLevel1", "string", "a.png"), ("FrameLevel2", "string", "b"),
                          ("FrameLevel3", "string", "c"), ("HardLevel", "int", 1)], "FrameLevel1"),
            ("WeakRock", [("FrameLevel1", "string", "a"), ("FrameLevel2", "string", "b"),
                          ("FrameLevel3", "string", "c"), ("HardLevel", "int", 0)], "HardLevel"),
            ("Rock", [("ImageIndex", "string", "w1_block")], "ImageIndex"),
            ("TreasureRock", [("ImageIndex", "string", "w1_used.png"), ("Treasure", "string", "Coin")], "Amount"),
            ("Tutorial", [("Index", "int", 0)], "Index"),
            ("RockToJump", [("MoveDirection", "string", "Up")], "Left or Right"),
        ]
        for kind, props, words in tiles:
            with self.subTest(kind=kind, words=words):
                tile = TILESET.Tile("odd", kind, props, None, ("Terrain",))
                extra = '<tileset firstgid="1000" name="odd" tilewidth="128" tileheight="128" tilecount="1" ' \
                        'columns="1">' + build_levels.tsxText([tile], "x.png", 128, 128).split("\n", 3)[3]
                extra = extra.replace("</tileset>\n", "</tileset>")

                def edit(t, extra=extra):
                    t = t.replace(' <layer', extra + '\n <layer', 1)
                    return t.replace(",%d," % GIDS["rock:1:fill"], ",1000,", 1)
                self.assertFault(self.faults(GOOD, edit=edit), words)

    def test_frames_and_tutorial_cards_must_exist_in_the_tree(self):
        import plistlib
        os.makedirs(os.path.join(self.dir, "sd", "tut"))
        with open(os.path.join(self.dir, "sd", "tut", "tut2.png"), "wb") as f:
            f.write(b"")
        frames = {"w1_ground_%s.png" % k: {} for k in TILESET.GROUND_KINDS}
        with open(os.path.join(self.dir, "sd", "World1.plist"), "wb") as f:
            plistlib.dump({"frames": frames}, f)
        rows = [GOOD[0], GOOD[1].replace("oo", "TR", 1)] + GOOD[2:]
        legend = {"T": "tut:1", "R": "tut:2"}
        self.assertEqual([f for f in self.faults(rows, legend=legend) if "tut" in f],
                         ["Level1.tmx: cell (column 8, row 3): tutorial card tut/tut1.png does not exist"])
        faults = self.faults([GOOD[0], GOOD[1].replace("oo", "SS")] + GOOD[2:])
        self.assertFault(faults, "frame w1_block.png is in no sheet")

    def test_random_group_members_share_one_seed(self):
        key = "q:1:rand1"
        other = TILESET.Tile("odd", "TreasureRock", [p if p[0] != "Seed" else ("Seed", "int", 3)
                                                     for p in TILESET.BY_KEY[key].props[1:]], None, ("Terrain",))
        extra = '<tileset firstgid="1000" name="odd" tilewidth="128" tileheight="128" tilecount="1" columns="1">' + \
            build_levels.tsxText([other], "x.png", 128, 128).split("\n", 3)[3].rstrip("\n")
        rows = ["", "      1   1"] + [""] * 2 + GOOD[1:]

        def edit(t):
            t = t.replace(' <layer', extra + '\n <layer', 1)
            return t.replace(",%d," % GIDS[key], ",1000,", 1)
        self.assertFault(self.faults(rows, edit=edit), "mixes seeds")

    def test_boss_levels_need_their_boss_a_lock_and_room(self):
        floor = "#" * 52
        arena = ["", "   @   oo                   k             D        !", floor, floor, floor]
        self.assertEqual(self.faults(arena, number=10), [])
        cases = [
            ("no lock", [arena[0], arena[1].replace("k", " ")] + arena[2:], "LockRock"),
            ("boss too near", ["", "   @   oo        D          k                      !"] + arena[2:],
             "within 25 columns"),
            ("boss before the lock", ["", "   @   oo                     D   k                !"] + arena[2:],
             "no lock lies between"),
            ("no boss", [arena[0], arena[1].replace("D", " ")] + arena[2:], "exactly one LongXayDa"),
            ("visible ghost by the lock", ["", "                          g"] + arena[1:], "blink"),
        ]
        for name, rows, words in cases:
            with self.subTest(name):
                self.assertFault(self.faults(rows, number=10), words)

    def test_star_thresholds_must_fit_the_map(self):
        score = check_levels.attainableScore(check_levels.TileMap(self.write(GOOD)))
        # Five coins and a turtle.
        self.assertEqual(score, 5 * 2 + 20)
        ok = [{"world": 1, "level": 1, "time": 100, "onestar": 10, "twostar": 20}]
        self.assertEqual(self.faults(GOOD, worldJson=ok), [])
        for entry, words in (({"onestar": 20, "twostar": 10}, "not in order"),
                             ({"twostar": score + 1}, "not in order"),
                             ({"world": 2}, "world 2"),
                             ({"time": 0}, "no time limit")):
            with self.subTest(entry):
                bad = [dict(ok[0], **entry)]
                self.assertFault(self.faults(GOOD, worldJson=bad), words)
        self.assertFault(self.faults(GOOD, worldJson=[]), "no entry")


class DataFiles(unittest.TestCase):
    def setUp(self):
        import gamedata
        self.dir = tempfile.mkdtemp(prefix="leveldata_")
        levels = [levelsource.Level(n, "", 30, 20) for n in range(1, 51)]
        self.files = gamedata.files(levels, lambda level: (100, 0))

    def tearDown(self):
        shutil.rmtree(self.dir)

    def faults(self, change=None):
        files = json.loads(json.dumps(self.files))
        if change:
            change(files)
        for rel, data in files.items():
            path = os.path.join(self.dir, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                json.dump(data, f)
        return check_levels.dataFaults(self.dir)

    def test_shipped_values_pass_and_each_fault_is_named(self):
        self.assertEqual(self.faults(), [])
        shop, saveme = "sync_assets/json/shop.json", "sync_assets/saveme.json"
        cases = [
            ("creature without a record", lambda f: f["sync_assets/enemy.json"].pop(0), "no record for Bug"),
            ("continues that do not rise", lambda f: f[saveme].__setitem__(1, {"times": 2, "gems": 5}), "do not rise"),
            ("no in-game gem pack", lambda f: f[shop]["categories"].pop(), "in-game gem pack"),
            ("shop button without category", lambda f: f[shop]["categories"].pop(0), "'bullet'"),
            ("levels out of order", lambda f: f["sync_assets/json/map_level.json"]["worlds"].reverse(), "1 to 5"),
            ("missing level", lambda f: f["sync_assets/world.json"].pop(), "each level 1 to 50"),
        ]
        for name, change, words in cases:
            with self.subTest(name):
                faults = self.faults(change)
                self.assertTrue(any(words in x for x in faults), faults)


class LevelCompiler(unittest.TestCase):
    def test_water_rectangles_cover_exactly_the_wet_cells(self):
        wet = {(x, y) for x in range(2, 9) for y in range(3, 6)} | {(4, 6), (5, 6), (12, 0)} - {(8, 5)}
        rects = levelsource.waterRectangles(wet)
        covered = [(x + i, y + j) for x, y, w, h in rects for i in range(w) for j in range(h)]
        self.assertEqual(len(covered), len(set(covered)), "rectangles overlap")
        self.assertEqual(set(covered), wet)

    def test_ground_takes_its_edges_from_the_neighbours(self):
        level = levelsource.compileRows(TILESET, 1, "t", ["", "  ###", "  ###", "#####"], {}, walls=False)
        terrain = level.layers["Terrain"]
        h = level.height
        self.assertEqual(terrain[h - 3][2], "rock:1:top_left")
        self.assertEqual(terrain[h - 3][3], "rock:1:top")
        self.assertEqual(terrain[h - 2][4], "rock:1:fill")
        # The ground runs on past the edge of the map.
        self.assertEqual(terrain[h - 1][0], "rock:1:top")

    def test_generated_levels_repeat_exactly(self):
        segments = levelsource.loadSegments()
        for number in (11, 27, 40, 50):
            with self.subTest(number):
                a = levelsource.assemble(TILESET, number, segments)
                b = levelsource.assemble(TILESET, number, segments)
                self.assertEqual(a.segments, b.segments)
                self.assertEqual(build_levels.tmxText(a, GIDS), build_levels.tmxText(b, GIDS))

    def test_unknown_characters_and_double_tiles_are_refused(self):
        with self.assertRaisesRegex(levelsource.SourceError, "not in the legend"):
            levelsource.compileRows(TILESET, 1, "t", ["  \u00a7 "], {})
        with self.assertRaisesRegex(levelsource.SourceError, "two tiles on layer Terrain"):
            levelsource.compileRows(TILESET, 1, "t", ["  Q "], {"Q": "rock:block,rock:brick"})


class GeneratedWorlds(unittest.TestCase):
    """Worlds 2 to 5 as designed: an opening screen that meets the world's new hazard safely, and
    levels 1 to 9 that grow longer, fuller and denser. Measured on the compiled maps."""

    @classmethod
    def setUpClass(cls):
        segments = levelsource.loadSegments()
        cls.levels = {n: levelsource.assemble(TILESET, n, segments) for n in range(11, 51)}
        cls.segments = {s.name: s for s in segments}

    def kinds(self, level):
        """(column, kind, direction) of every tile of the level."""
        out = []
        for grid in level.layers.values():
            for row in grid:
                for x, key in enumerate(row):
                    if key:
                        t = TILESET.BY_KEY[key]
                        out.append((x, t.objectType, t.prop("MoveDirection")))
        return out

    def measure(self, level):
        creatures = sum(1 for _x, kind, _d in self.kinds(level) if kind in levelsource.CREATURES)
        return level.width, creatures, creatures / level.width

    def test_each_world_ramps_from_its_first_to_its_ninth_level(self):
        for world in (2, 3, 4, 5):
            rows = [self.measure(self.levels[(world - 1) * 10 + i]) for i in range(1, 10)]
            for i in range(1, 9):
                with self.subTest(world=world, level=i + 1):
                    (w0, c0, d0), (w1, c1, d1) = rows[i - 1], rows[i]
                    self.assertGreater(w1, w0, "not longer")
                    self.assertGreater(c1, c0, "no more creatures")
                    self.assertGreater(d1, d0, "not denser")

    def test_each_world_opens_on_its_new_hazard_met_safely(self):
        for world, (kind, direction, _name) in sorted(levelsource.NEW_HAZARDS.items()):
            with self.subTest(world=world):
                level = self.levels[(world - 1) * 10 + 1]
                opening = self.segments[level.segments[0]]
                self.assertEqual(opening.role, "opening")
                # The opening spans the columns after the left wall.
                end = 1 + opening.width
                hits = [x for x, k, d in self.kinds(level) if k == kind and (direction is None or d == direction)]
                self.assertTrue(hits, "the world's hazard is nowhere in its first level")
                self.assertLess(min(hits), end, "the hazard is first met after the opening screen")
                inside = [(k, d) for x, k, d in self.kinds(level) if x < end]
                self.assertNotIn("Depth", [k for k, _d in inside], "the opening has a pit")
                others = {k for k, _d in inside if k in check_levels.ENEMY_KINDS and k != kind}
                self.assertEqual(others, set(), "the opening mixes the hazard with other enemies")
                # No other level of the world before it shows the hazard: it is new here.
                for earlier in range(11, (world - 1) * 10 + 1):
                    self.assertFalse([x for x, k, d in self.kinds(self.levels[earlier])
                                      if k == kind and (direction is None or d == direction)],
                                     "Level%d already has it" % earlier)

    def test_boss_levels_end_in_their_arena(self):
        for number in (20, 30, 40, 50):
            with self.subTest(number):
                self.assertEqual(self.segments[self.levels[number].segments[-1]].role, "arena")


if __name__ == "__main__":
    unittest.main()
