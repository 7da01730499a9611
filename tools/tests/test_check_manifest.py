"""Checks of the asset manifest checker on a tiny asset tree made in a temporary folder."""

import base64
import contextlib
import io
import json
import os
import plistlib
import shutil
import struct
import sys
import tempfile
import unittest
import zlib

TOOLS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, TOOLS)

import check_manifest  # noqa: E402


def png(width, height):
    """A real, fully transparent PNG of that size."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\x00" + b"\x00" * (4 * width) for _ in range(height))
    return (check_manifest.PNG_MAGIC + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def sheet(frames, texture, scale):
    """A sheet property list with square frames of the given point sizes."""
    listed = {}
    for name, side in frames.items():
        px = side * scale
        listed[name] = {"frame": "{{0,0},{%d,%d}}" % (px, px), "offset": "{0,0}", "rotated": False,
                        "sourceColorRect": "{{0,0},{%d,%d}}" % (px, px), "sourceSize": "{%d,%d}" % (px, px)}
    return plistlib.dumps({"frames": listed, "metadata": {"format": 2, "textureFileName": texture}})


MANIFEST = {
    "resolutions": ["hd", "sd"],
    "sheet_sets": {"menu": ["menu.plist", "extra.plist"]},
    "images": {"names": ["pic.png", "cards/card{1..2}.png"]},
    "frames": [
        {"where": "menu", "sheets": ["menu.plist"], "in": "each", "frames": ["a.png", "b.png"]},
        {"where": "menu extras", "sheets": "@menu", "frames": ["c.png"]},
        {"where": "world {w}", "each": {"w": "1..2"}, "sheets": ["World{w}.plist"], "in": "each",
         "frames": ["w{w}_rock.png"]},
    ],
    "fonts": {"truetype": ["face.ttf"], "bitmap": [{"name": "fonts/digits.fnt", "glyphs": "01"}]},
    "sounds": {"folder": "sync_assets/sound", "names": ["Jump.ogg"]},
    "skeletons": {"list": [{"stem": "spine/bug/bug_{w}", "each": {"w": "1,2"}, "skins": ["bug_1"],
                            "animations": ["run", "death"]}]},
    "particles": {"names": ["particle/spark.plist"]},
    "data": {"maps": {"name": "sync_assets/Level{L}.tmx", "each": {"L": "1..2"}, "levels_per_world": 1,
                      "sheets": ["World{w}.plist"], "card": "cards/card{index}.png"},
             "files": ["sync_assets/world.json"],
             "frames_named": [{"file": "sync_assets/world.json", "path": "worlds[].icon", "sheets": "@menu"}]},
}

TILESET = """<tileset name="t" tilewidth="32" tileheight="32">
 <tile id="0"><properties><property name="ObjectType" value="Rock"/>
   <property name="ImageIndex" value="%s"/></properties></tile>
 <tile id="1"><properties><property name="ObjectType" value="Tutorial"/>
   <property name="Index" type="int" value="%d"/></properties></tile>
 <tile id="2"><properties><property name="ObjectType" value="Rock"/>
   <property name="ImageIndex" value="never_placed.png"/></properties></tile>
</tileset>"""


def levelMap(world, frame="w%d_rock.png", card=2):
    # Second layer in base64 + zlib, with a flipped copy of the tutorial tile.
    flipped = base64.b64encode(zlib.compress(struct.pack("<2I", 2 | 0x80000000, 0))).decode()
    return ("""<?xml version="1.0"?><map orientation="orthogonal" width="2" height="1" tilewidth="32" tileheight="32">
 <tileset firstgid="1" source="level%d.tsx"/>
 <layer name="Terrain" width="2" height="1"><data encoding="csv">1,0</data></layer>
 <layer name="Terrain_bg" width="2" height="1"><data encoding="base64" compression="zlib">%s</data></layer>
</map>""" % (world, flipped), TILESET % (frame % world if "%d" in frame else frame, card))


class FakeTree:
    """A tree that meets MANIFEST, to be broken one way per test."""

    def __init__(self, root):
        self.root = root
        for res, scale in (("hd", 2), ("sd", 1)):
            self.write(res + "/pic.png", png(10 * scale, 6 * scale))
            for i in (1, 2):
                self.write(res + "/cards/card%d.png" % i, png(4 * scale, 4 * scale))
            self.write(res + "/menu.plist", sheet({"a.png": 8, "b.png": 8}, "menu.png", scale))
            self.write(res + "/menu.png", png(16 * scale, 8 * scale))
            self.write(res + "/extra.plist", sheet({"c.png": 8, "icon.png": 8}, "extra.png", scale))
            self.write(res + "/extra.png", png(8 * scale, 8 * scale))
            for w in (1, 2):
                self.write(res + "/World%d.plist" % w, sheet({"w%d_rock.png" % w: 32}, "World%d.png" % w, scale))
                self.write(res + "/World%d.png" % w, png(32 * scale, 32 * scale))
            self.write(res + "/fonts/digits.fnt",
                       'info face="x" size=%d\ncommon lineHeight=9 base=7 scaleW=32 scaleH=32 pages=1 packed=0\n'
                       'page id=0 file="digits.png"\nchars count=2\nchar id=48 x=0 y=0\nchar id=49 x=8 y=0\n'
                       % (8 * scale))
            self.write(res + "/fonts/digits.png", png(32, 32))
        self.write("font_ttf/face.ttf", b"\x00\x01\x00\x00" + b"\x00" * 60)
        self.write("sync_assets/sound/Jump.ogg", b"OggS" + b"\x00" * 60)
        for w in (1, 2):
            stem = "spine/bug/bug_%d" % w
            self.write(stem + ".json", json.dumps({
                "skeleton": {}, "bones": [{"name": "root"}], "slots": [{"name": "body", "bone": "root"}],
                "skins": {"default": {"body": {"body": {}}}, "bug_1": {"body": {"body": {"path": "body_hit"}}}},
                "animations": {"run": {}, "death": {}}}))
            self.write(stem + ".atlas", "\nbug_%d.png\nsize: 64,64\nformat: RGBA8888\nfilter: Linear,Linear\n"
                                        "repeat: none\nbody\n  rotate: false\n  xy: 0, 0\n  size: 8, 8\n"
                                        "body_hit\n  rotate: false\n  xy: 8, 0\n  size: 8, 8\n" % w)
            self.write("spine/bug/bug_%d.png" % w, png(64, 64))
        self.write("particle/spark.plist", plistlib.dumps({"maxParticles": 4, "textureFileName": "spark.png"}))
        self.write("particle/spark.png", png(8, 8))

    def path(self, name):
        return os.path.join(self.root, *name.split("/"))

    def write(self, name, data):
        os.makedirs(os.path.dirname(self.path(name)), exist_ok=True)
        with open(self.path(name), "wb") as f:
            f.write(data.encode("utf-8") if isinstance(data, str) else data)

    def remove(self, name):
        os.remove(self.path(name))

    def edit(self, name, change):
        with open(self.path(name), "rb") as f:
            data = f.read()
        if name.endswith(".plist"):
            listed = plistlib.loads(data)
            change(listed)
            self.write(name, plistlib.dumps(listed))
        elif name.endswith(".json"):
            listed = json.loads(data)
            change(listed)
            self.write(name, json.dumps(listed))
        else:
            self.write(name, change(data.decode("utf-8")))

    def shipData(self, levels=(1, 2), maps=levelMap):
        for level in levels:
            tmx, tsx = maps(level)
            self.write("sync_assets/Level%d.tmx" % level, tmx)
            self.write("sync_assets/level%d.tsx" % level, tsx)
        self.write("sync_assets/world.json", json.dumps({"worlds": [{"icon": "icon.png"}, {"icon": "c.png"}]}))


def rename(frames, old, new):
    frames["frames"][new] = frames["frames"].pop(old)


class CheckManifest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="manifest-check-")
        self.tree = FakeTree(self.root)

    def tearDown(self):
        shutil.rmtree(self.root)

    def problems(self):
        return check_manifest.check(MANIFEST, self.root).problems

    def test_a_complete_tree_has_no_problem_and_data_not_shipped_is_only_noted(self):
        checker = check_manifest.check(MANIFEST, self.root)
        self.assertEqual(checker.problems, [])
        self.assertEqual(len(checker.notes), 1)
        self.assertIn("not yet shipped", checker.notes[0])

    def test_each_fault_is_reported_with_its_kind_name_and_place(self):
        cases = [
            ("frame missing from its sheet", lambda t: t.edit("sd/menu.plist", lambda d: d["frames"].pop("b.png")),
             ["frame 'b.png' (menu, sd): sheet 'menu.plist' lacks it"]),
            ("misspelt frame", lambda t: t.edit("hd/menu.plist", lambda d: rename(d, "a.png", "A.png")),
             ["frame 'a.png' (menu, hd): sheet 'menu.plist' lacks it (did you mean 'A.png'?)"]),
            ("frame in none of the screen's sheets",
             lambda t: t.edit("hd/extra.plist", lambda d: d["frames"].pop("c.png")),
             ["frame 'c.png' (menu extras, hd): in none of @menu"]),
            ("frame of one world's sheet", lambda t: t.edit("sd/World2.plist", lambda d: d["frames"].clear()),
             ["frame 'w2_rock.png' (world 2, sd): sheet 'World2.plist' lacks it"]),
            ("hd copy of an image", lambda t: t.remove("hd/cards/card2.png"),
             ["image 'cards/card2.png' (hd): missing"]),
            ("image at the root", lambda t: t.write("pic.png", png(10, 6)),
             ["image 'pic.png': a copy at the tree's root would shadow the hd and sd copies"]),
            ("hd image not twice the sd one", lambda t: t.write("hd/pic.png", png(10, 6)),
             ["image 'pic.png': hd size 10x6 is not twice the sd size 10x6"]),
            ("hd frame not twice the sd one", lambda t: t.write("hd/extra.plist", sheet({"c.png": 4, "icon.png": 8},
                                                                                       "extra.png", 2)),
             ["frame 'c.png' in sheet 'extra.plist': hd size 8x8 is not twice the sd size 8x8"]),
            ("sheet texture", lambda t: t.remove("sd/menu.png"),
             ["sheet 'menu.plist' (sd): texture 'menu.png' missing beside it"]),
            ("animation", lambda t: t.edit("spine/bug/bug_2.json", lambda d: d["animations"].pop("death")),
             ["skeleton 'spine/bug/bug_2': lacks animation 'death'"]),
            ("skin", lambda t: t.edit("spine/bug/bug_1.json", lambda d: d["skins"].pop("bug_1")),
             ["skeleton 'spine/bug/bug_1': lacks skin 'bug_1'"]),
            ("picture not in the atlas",
             lambda t: t.edit("spine/bug/bug_1.atlas", lambda a: a.replace("body_hit\n", "bodyhit\n")),
             ["skeleton 'spine/bug/bug_1': picture 'body_hit' (skin 'bug_1', slot 'body') is not in its atlas"
              " (did you mean 'bodyhit'?)"]),
            ("atlas page", lambda t: t.remove("spine/bug/bug_1.png"),
             ["skeleton 'spine/bug/bug_1': atlas page 'bug_1.png' missing beside it"]),
            ("skeleton in one resolution only", lambda t: (t.write("hd/spine/bug/bug_1.json", "{}"),
                                                           t.remove("spine/bug/bug_1.json")),
             ["skeleton 'spine/bug/bug_1': 'spine/bug/bug_1.json' only in hd, not in sd/",
              "skeleton 'spine/bug/bug_1' (hd): lacks animation 'run'",
              "skeleton 'spine/bug/bug_1' (hd): lacks animation 'death'",
              "skeleton 'spine/bug/bug_1' (hd): lacks skin 'bug_1'"]),
            ("font page", lambda t: t.remove("hd/fonts/digits.png"),
             ["bitmap font 'fonts/digits.fnt' (hd): page 'digits.png' missing beside it"]),
            ("font glyph", lambda t: t.edit("sd/fonts/digits.fnt", lambda f: f.replace("char id=49 x=8 y=0\n", "")),
             ["bitmap font 'fonts/digits.fnt' (sd): lacks glyphs '1'"]),
            ("TrueType name", lambda t: os.rename(t.path("font_ttf/face.ttf"), t.path("font_ttf/Face.TTF")),
             ["TrueType font 'face.ttf': missing from font_ttf/ (did you mean 'Face.TTF'?)"]),
            ("sound that is no Ogg", lambda t: t.write("sync_assets/sound/Jump.ogg", b"RIFF...."),
             ["sound 'Jump.ogg': not an Ogg file"]),
            ("particle texture", lambda t: t.remove("particle/spark.png"),
             ["particle file 'particle/spark.plist': texture 'spark.png' missing and none embedded"]),
            ("broken sheet", lambda t: t.write("hd/menu.plist", "<plist><dict><key>frames"),
             ["sheet 'menu.plist' (hd): unreadable property list"]),
        ]
        for label, breakIt, expected in cases:
            with self.subTest(label):
                shutil.rmtree(self.root)
                self.tree = FakeTree(self.root)
                breakIt(self.tree)
                found = self.problems()
                # An unreadable file's message ends with the parser's own words.
                self.assertEqual([p[:len(e)] for p, e in zip(found, expected)], expected, found)
                self.assertEqual(len(found), len(expected), found)

    def test_level_maps_and_tables_count_once_any_of_them_ships(self):
        self.tree.write("sync_assets/Level2.tmx", levelMap(2)[0])
        self.tree.write("sync_assets/level2.tsx", levelMap(2)[1])
        checker = check_manifest.check(MANIFEST, self.root)
        self.assertEqual(checker.notes, [])
        self.assertEqual(checker.problems, ["data file 'sync_assets/world.json': missing",
                                            "level map 'sync_assets/Level1.tmx': missing"])
        self.tree.shipData()
        self.assertEqual(self.problems(), [])

    def test_map_tiles_name_frames_of_their_world_and_cards_that_exist(self):
        # Level 2 is in world 2, so a world-1 rock frame is not loaded there; card 7 does not exist.
        self.tree.shipData(levels=(1, 2), maps=lambda level: levelMap(level, frame="w1_rock.png", card=7))
        self.tree.edit("sync_assets/world.json", lambda d: d["worlds"].append({"icon": "icn.png"}))
        problems = self.problems()
        for res in ("hd", "sd"):
            self.assertIn("frame 'w1_rock.png' (sync_assets/Level2.tmx, world 2, %s): in none of World2.plist" % res,
                          problems)
            self.assertIn("image 'cards/card7.png' (tutorial card of 'sync_assets/Level1.tmx', %s): missing" % res,
                          problems)
            self.assertIn("frame 'icn.png' (sync_assets/world.json worlds[].icon, %s): in none of @menu"
                          " (did you mean 'icon.png'?)" % res, problems)
        self.assertFalse([p for p in problems if "never_placed" in p], problems)

    def test_patterns_expand_ranges_lists_and_bound_variables(self):
        self.assertEqual(check_manifest.expand("p{w}_{1..2}{a,b}.png", {"w": 3}),
                         ["p3_1a.png", "p3_1b.png", "p3_2a.png", "p3_2b.png"])
        self.assertEqual(check_manifest.bindings({"w": "1,3", "k": ["x"]}),
                         [{"k": "x", "w": "1"}, {"k": "x", "w": "3"}])
        for bad in ("a{w}.png", "a{3..1}.png"):
            with self.subTest(bad), self.assertRaises(check_manifest.ManifestError):
                check_manifest.expand(bad)

    def test_exit_status_tells_clean_broken_and_unusable(self):
        manifest = os.path.join(self.root, "manifest.json")
        with open(manifest, "w") as f:
            json.dump(MANIFEST, f)
        out = io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(io.StringIO()):
            clean = check_manifest.main(["--manifest", manifest, "--tree", self.root])
            self.tree.remove("sd/pic.png")
            broken = check_manifest.main(["--manifest", manifest, "--tree", self.root])
            missingTree = check_manifest.main(["--manifest", manifest, "--tree", os.path.join(self.root, "nowhere")])
            with open(manifest, "w") as f:
                f.write("{ not json")
            unusable = check_manifest.main(["--manifest", manifest, "--tree", self.root])
        self.assertEqual((clean, broken, missingTree, unusable), (0, 1, 1, 2))
        self.assertIn("problem: image 'pic.png' (sd): missing", out.getvalue())


if __name__ == "__main__":
    unittest.main()
