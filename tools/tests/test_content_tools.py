"""Checks of the content tools: packing, sheet lists, fonts, rigs and tunes."""

import os
import plistlib
import random
import re
import sys
import unittest

TOOLS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROOT = os.path.dirname(TOOLS)
sys.path.insert(0, TOOLS)

import artkit  # noqa: E402
import build_fonts  # noqa: E402
import build_images  # noqa: E402
import build_sounds  # noqa: E402
import rig  # noqa: E402
import sheetpack  # noqa: E402
import ttf  # noqa: E402

ART = os.path.join(ROOT, "assets", "art")


def overlaps(a, b, pad):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw + pad and bx < ax + aw + pad and ay < by + bh + pad and by < ay + ah + pad


class Packing(unittest.TestCase):
    def test_frames_keep_their_padding_and_stay_on_the_sheet(self):
        rnd = random.Random(7)
        for trial in range(20):
            frames = {"f%d" % i: (rnd.randint(1, 200), rnd.randint(1, 120)) for i in range(rnd.randint(1, 60))}
            sw, sh, placed = sheetpack.pack(frames)
            self.assertEqual(set(placed), set(frames))
            rects = list(placed.values())
            for i, (x, y, w, h) in enumerate(rects):
                self.assertGreaterEqual(x, sheetpack.BORDER_PT)
                self.assertGreaterEqual(y, sheetpack.BORDER_PT)
                self.assertLessEqual(x + w, sw - sheetpack.BORDER_PT)
                self.assertLessEqual(y + h, sh - sheetpack.BORDER_PT)
                for other in rects[i + 1:]:
                    self.assertFalse(overlaps((x, y, w, h), other, sheetpack.PADDING_PT - 1), (trial, rects[i], other))

    def test_frames_too_big_for_the_largest_sheet_are_refused(self):
        with self.assertRaises(ValueError):
            sheetpack.pack({"huge": (sheetpack.MAX_SHEET_PT + 10, 10)})

    def test_property_list_gives_pixel_rectangles_at_each_scale(self):
        placed = {"a.png": (1, 1, 30, 20), "b.png": (33, 1, 10, 10)}
        for scale in (1, 2):
            data = plistlib.loads(sheetpack.plistText(placed, (64, 32), "s.png", scale).encode("utf-8"))
            self.assertEqual(data["metadata"]["format"], 2)
            self.assertEqual(data["metadata"]["textureFileName"], "s.png")
            self.assertEqual(data["metadata"]["size"], "{%d,%d}" % (64 * scale, 32 * scale))
            a = data["frames"]["a.png"]
            self.assertEqual(a["frame"], "{{%d,%d},{%d,%d}}" % (scale, scale, 30 * scale, 20 * scale))
            self.assertEqual(a["sourceSize"], "{%d,%d}" % (30 * scale, 20 * scale))
            self.assertFalse(a["rotated"])


class Catalogue(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.sheets = build_images.loadArt(ART)

    def entries(self, sheet):
        return [e[0] if isinstance(e, tuple) else e for e in self.sheets.SHEETS[sheet]]

    def test_every_sheet_names_known_art_once_and_fits_a_texture(self):
        for sheet, entries in self.sheets.SHEETS.items():
            names = self.entries(sheet)
            self.assertEqual(len(names), len(set(names)), sheet)
            sizes = {}
            for e in entries:
                name, art = e if isinstance(e, tuple) else (e, e)
                self.assertIn(art, artkit.FRAMES, sheet)
                drawing = artkit.FRAMES[art]
                sizes[name] = (drawing.width, drawing.height)
            sw, sh, _ = sheetpack.pack(sizes)
            self.assertLessEqual(max(sw, sh) * 2, 2048, sheet)

    def test_patterned_names_are_complete(self):
        self.assertTrue({"Coin_%d.png" % i for i in range(1, 8)} <= set(self.entries("sprites.plist")))
        loading = set(self.entries("loading.plist"))
        self.assertTrue({"loading_%d.png" % i for i in range(1, 9)} | {"loading_%d0.png" % i for i in range(1, 9)}
                        <= loading)
        self.assertTrue({"count_down_%ds.png" % i for i in range(1, 6)} <= set(self.entries("saveme_dialog.plist")))
        for w in range(1, 6):
            world = set(self.entries("World%d.plist" % w))
            self.assertTrue({"World%d_tile_star%d.png" % (w, i) for i in (1, 2, 3)} <= world)
            self.assertIn("bui_cay.png", world)
            stems = ["w%d_weak_%d" % (w, k) for k in (1, 2, 3)]
            family = {s + ".png" for s in stems} | {stems[0] + "%d.png" % c for c in (1, 2, 3)} \
                | {stems[1] + "%d.png" % c for c in (1, 2, 3)} | {stems[2] + "%d.png" % c for c in (1, 2)}
            self.assertTrue(family <= world, w)
            for band, items in ((1, (11, 12)), (2, (21, 22))):
                frames = self.entries("parallax/parallax%d_%d.plist" % (w, band))
                self.assertEqual(set(frames), {"parallax%d_%d.png" % (w, i) for i in items})
                for f in frames:
                    self.assertGreaterEqual(artkit.FRAMES[f].width, 640)

    def test_invisible_frames_draw_nothing(self):
        for name in ("TRANSPARENT.png", "BLANK.png", "player.png", "long_xay_da_frame.png"):
            self.assertEqual(artkit.FRAMES[name].body(), "", name)

    def test_texture_names_never_shadow_single_images(self):
        build_images.checkNames(self.sheets)

        class Fake:
            IMAGES = ["icon.png"]
            SHEETS = {"ICON.plist": []}
        with self.assertRaises(ValueError):
            build_images.checkNames(Fake)


class TrueType(unittest.TestCase):
    def test_outlines_and_metrics_of_a_real_face(self):
        font = ttf.load("DejaVuSans-Bold.ttf")
        self.assertGreater(font.unitsPerEm, 0)
        self.assertGreater(font.textWidth("Pocko", 20), font.textWidth("Po", 20))
        # An "O" is two closed contours; a space has none.
        self.assertEqual(font.glyphPath("O", 0, 0, 20).count("Z"), 2)
        self.assertEqual(font.glyphPath(" ", 0, 0, 20), "")
        self.assertEqual(font.glyph("?").contours, font.glyph("?").contours)
        self.assertNotEqual(font.glyphIndex("A"), font.glyphIndex("B"))

    def test_bitmap_font_glyphs_fit_their_page_and_advance(self):
        descs = build_fonts.loadDescriptions()
        for name, desc in descs.BITMAP_FONTS.items():
            for scale in (1, 2):
                font, size, base, lineHeight, boxes = build_fonts.layoutFont(desc, scale)
                pageW, pageH = build_fonts.packGlyphs(boxes)
                text = build_fonts.fntText(name, desc, font, size, base, lineHeight, boxes, pageW, pageH, scale)
                chars = re.findall(r"char id=(\d+) x=(\d+) y=(\d+) width=(\d+) height=(\d+) xoffset=(-?\d+) "
                                   r"yoffset=(-?\d+) xadvance=(\d+)", text)
                self.assertEqual(len(chars), len(set(desc["chars"])), name)
                for cid, x, y, w, h, _xo, yo, adv in chars:
                    x, y, w, h, adv = int(x), int(y), int(w), int(h), int(adv)
                    self.assertLessEqual(x + w, pageW, (name, cid))
                    self.assertLessEqual(y + h, pageH, (name, cid))
                    self.assertGreater(adv, 0, (name, cid))
                    self.assertLessEqual(int(yo) + h, lineHeight + 1, (name, cid))


class Rigs(unittest.TestCase):
    def test_key_reduction_keeps_ends_and_turns(self):
        keys = [(i / 10, (float(min(i, 10 - i)),)) for i in range(11)]
        kept = rig._reduce(keys, 0.01)
        self.assertEqual([k[0] for k in kept], [0.0, 0.5, 1.0])

    def test_full_animations_key_every_moving_channel_and_end_on_time(self):
        r = rig.Rig("test/thing")
        r.bone("a")
        r.bone("b", "a")
        r.piece("s", "a", "pic", 4, 4, lambda art: None)
        r.anim("spin", 1.0, lambda t: {"bones": {"a": {"rotate": 90 * t}}})
        r.anim("hop", 0.5, lambda t: {"bones": {"b": {"y": 10 * t}}, "slots": {"s": {"color": "ff0000ff"}}})
        r.anim("wave", 0.4, lambda t: {"bones": {"b": {"rotate": 5}}}, partial=True)
        import json
        data = json.loads(r.jsonText())
        spin, hop, wave = (data["animations"][n] for n in ("spin", "hop", "wave"))
        self.assertEqual(set(spin["bones"]), {"a", "b"})
        self.assertEqual(set(hop["bones"]), {"a", "b"})
        self.assertIn("s", spin["slots"])
        self.assertEqual(set(wave["bones"]), {"b"})
        self.assertEqual(spin["bones"]["a"]["rotate"][-1], {"time": 1, "angle": 90})
        # Translations are written at four skeleton units a point.
        self.assertEqual(hop["bones"]["b"]["translate"][-1], {"time": 0.5, "x": 0, "y": 20})
        self.assertEqual(data["skins"]["default"]["s"]["pic"]["width"], 16)


class Tunes(unittest.TestCase):
    def test_note_names(self):
        self.assertEqual(build_sounds.midi("A4"), 69)
        self.assertEqual(build_sounds.midi("C4"), 60)
        self.assertEqual(build_sounds.midi("F#5"), 78)
        with self.assertRaises(ValueError):
            build_sounds.midi("H2")

    def test_melodies_are_repeatable_and_stay_in_range(self):
        _effects, music = build_sounds.loadSources()
        for name, song in music.SONGS.items():
            first = build_sounds.composeMelody(song, random.Random(song["seed"]))
            again = build_sounds.composeMelody(song, random.Random(song["seed"]))
            self.assertEqual(first, again, name)
            total = 16 * len(song["chords"])
            for start, length, pos in first:
                self.assertTrue(0 <= start < total and start + length <= total, name)
                self.assertTrue(-2 <= pos <= 10, name)

    def test_looping_effects_have_a_length(self):
        effects, _music = build_sounds.loadSources()
        for name, recipe in effects.EFFECTS.items():
            if recipe.get("loop"):
                self.assertGreater(recipe.get("length", 0), 0, name)


if __name__ == "__main__":
    unittest.main()
