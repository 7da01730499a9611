#!/usr/bin/env python3
"""Checks a built asset tree against assets/manifest.json, the list of every name the game reads.

Reports each missing or misspelt asset on its own line: the kind, the name, the resolution, the sheet
that lacks a frame, the skeleton that lacks an animation or skin. Reads the sheets' frame lists, the
bitmap fonts' page lines and glyphs, the skeletons' animations, skins and atlas pages, the particle
files' textures, and (once they ship) the level maps' tile properties and the data tables.

    check_manifest.py [--manifest assets/manifest.json] --tree build/desktop/assets

Exit status: 0 when nothing is wrong, 1 when something is missing, 2 when the manifest itself is unusable.
"""

import argparse
import base64
import binascii
import difflib
import gzip
import itertools
import json
import os
import plistlib
import re
import struct
import sys
import xml.etree.ElementTree as ET
import xml.parsers.expat
import zlib

PNG_MAGIC = b"\x89PNG\r\n\x1a\n"
OGG_MAGIC = b"OggS"
TRUETYPE_MAGICS = (b"\x00\x01\x00\x00", b"true", b"OTTO", b"ttcf")
# An hd picture is drawn at twice the sd pixels; rounding may cost a pixel on each side.
HD_SIZE_SLACK_PX = 2
# Tiled keeps the flip and rotation flags in the top bits of a cell's tile id.
TMX_FLAG_BITS = 0xF0000000
DEFAULT_MANIFEST = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "assets", "manifest.json")


class ManifestError(Exception):
    """The manifest cannot be read or names something in a way the checker does not understand."""


# ---------------------------------------------------------------- name patterns

_BRACES = re.compile(r"\{([^{}]*)\}")
_RANGE = re.compile(r"^(-?\d+)\.\.(-?\d+)$")
_VARIABLE = re.compile(r"^[A-Za-z_]\w*$")


def _choices(body, where):
    match = _RANGE.match(body)
    if match:
        low, high = int(match.group(1)), int(match.group(2))
        if high < low:
            raise ManifestError("empty range {%s} in %r" % (body, where))
        return [str(i) for i in range(low, high + 1)]
    if "," in body:
        return body.split(",")
    raise ManifestError("unknown name %r in %r (not a bound variable, range or list)" % (body, where))


def expand(pattern, variables=None):
    """Every name a pattern stands for: variables first, then ranges and lists, left to right."""
    variables = variables or {}

    def substitute(match):
        body = match.group(1)
        if _VARIABLE.match(body):
            if body not in variables:
                raise ManifestError("unbound variable {%s} in %r" % (body, pattern))
            return str(variables[body])
        return match.group(0)

    text = _BRACES.sub(substitute, pattern)
    parts = _BRACES.split(text)
    # split() alternates literal text and brace bodies.
    pools = [[part] if i % 2 == 0 else _choices(part, pattern) for i, part in enumerate(parts)]
    return ["".join(combo) for combo in itertools.product(*pools)]


def expandAll(patterns, variables=None):
    names = []
    for pattern in patterns:
        for name in expand(pattern, variables):
            if name not in names:
                names.append(name)
    return names


def bindings(each):
    """One dictionary of variable values per copy of an entry with an "each" clause."""
    if not each:
        return [{}]
    keys = sorted(each)
    pools = []
    for key in keys:
        value = each[key]
        if isinstance(value, list):
            pools.append([str(v) for v in value])
        elif isinstance(value, (str, int)):
            pools.append(_choices(str(value), "each " + key) if not str(value).isdigit() else [str(value)])
        else:
            raise ManifestError("each %r: expected a range, a list or a value" % key)
    return [dict(zip(keys, combo)) for combo in itertools.product(*pools)]


# ---------------------------------------------------------------- small readers

def readHead(path, count):
    try:
        with open(path, "rb") as f:
            return f.read(count)
    except OSError:
        return b""


def pngSize(path):
    """(width, height) of a PNG file, or None when it is not one."""
    head = readHead(path, 24)
    if len(head) < 24 or not head.startswith(PNG_MAGIC) or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def parseSize(text):
    """"{w,h}" as a pair of floats, or None."""
    numbers = re.findall(r"-?\d+(?:\.\d+)?", text or "")
    return (float(numbers[0]), float(numbers[1])) if len(numbers) == 2 else None


def hint(name, candidates):
    """" (did you mean 'x'?)" when the tree holds a name close to the one asked for."""
    extension = os.path.splitext(name)[1].lower()
    # A sibling of a numbered family ("rua_5.png" for "rua_2.png") is no misspelling of it.
    bare = re.sub(r"\d+", "", name)
    candidates = [c for c in candidates if os.path.splitext(c)[1].lower() == extension
                  and (c.lower() == name.lower() or re.sub(r"\d+", "", c) != bare)]
    lowered = [c for c in candidates if c.lower() == name.lower()]
    close = lowered or difflib.get_close_matches(name, candidates, n=1, cutoff=0.8)
    return " (did you mean '%s'?)" % close[0] if close else ""


def listDir(path):
    try:
        return os.listdir(path)
    except OSError:
        return []


# ---------------------------------------------------------------- the checker

class Checker:
    def __init__(self, manifest, tree):
        self.manifest = manifest
        self.tree = tree
        self.resolutions = manifest.get("resolutions", ["hd", "sd"])
        self.sheetSets = manifest.get("sheet_sets", {})
        self.problems = []
        self.notes = []
        self.checked = 0
        self._sheets = {}
        self._reportedSheets = set()

    # -- reporting

    def problem(self, text):
        if text not in self.problems:
            self.problems.append(text)

    def path(self, *parts):
        return os.path.join(self.tree, *parts)

    # -- sheets

    def sheetNames(self, listed, variables, seen=()):
        """The sheets an entry names, with "@set" references opened and variables filled in."""
        items = [listed] if isinstance(listed, str) else list(listed)
        names = []
        for item in items:
            if item.startswith("@"):
                key = item[1:]
                if key not in self.sheetSets:
                    raise ManifestError("unknown sheet set %r" % item)
                if key in seen:
                    raise ManifestError("sheet set %r refers to itself" % item)
                found = self.sheetNames(self.sheetSets[key], variables, seen + (key,))
            else:
                found = expand(item, variables)
            names += [n for n in found if n not in names]
        return names

    def sheet(self, name, res):
        """The frames of a sheet at one resolution ({name: frame dict}), or None when it cannot be used.

        A sheet's own faults (missing, unreadable, texture absent) are reported once, here."""
        key = (name, res)
        if key in self._sheets:
            return self._sheets[key]
        frames = None
        path = self.path(res, name)
        label = "sheet '%s' (%s)" % (name, res)
        if not os.path.isfile(path):
            folder = os.path.dirname(path)
            self.problem(label + ": missing" + hint(os.path.basename(name), listDir(folder)))
        else:
            try:
                with open(path, "rb") as f:
                    data = plistlib.load(f)
                if not isinstance(data, dict) or not isinstance(data.get("frames"), dict):
                    raise ValueError("no frames dictionary")
                frames = data["frames"]
                meta = data.get("metadata") if isinstance(data.get("metadata"), dict) else {}
                texture = meta.get("textureFileName") or meta.get("realTextureFileName")
                if not texture:
                    self.problem(label + ": names no texture")
                else:
                    texturePath = os.path.join(os.path.dirname(path), texture)
                    if not os.path.isfile(texturePath):
                        self.problem(label + ": texture '%s' missing beside it" % texture
                                     + hint(texture, listDir(os.path.dirname(path))))
                    elif pngSize(texturePath) is None and not texture.lower().endswith((".pvr", ".ccz", ".pvr.ccz")):
                        self.problem(label + ": texture '%s' is not a PNG image" % texture)
            except (OSError, ValueError, xml.parsers.expat.ExpatError) as error:
                self.problem(label + ": unreadable property list (%s)" % error)
                frames = None
        self._sheets[key] = frames
        return frames

    def checkFrameSizes(self, sheetName):
        """A frame in both resolutions of a sheet is twice as large in hd."""
        if len(self.resolutions) != 2 or sheetName in self._reportedSheets:
            return
        self._reportedSheets.add(sheetName)
        hd, sd = (self.sheet(sheetName, res) for res in self.resolutions)
        if not hd or not sd:
            return
        for frame in sorted(set(hd) & set(sd)):
            big = parseSize(_frameSize(hd[frame]))
            small = parseSize(_frameSize(sd[frame]))
            if big and small and any(abs(b - 2 * s) > HD_SIZE_SLACK_PX for b, s in zip(big, small)):
                self.problem("frame '%s' in sheet '%s': %s size %gx%g is not twice the %s size %gx%g"
                             % (frame, sheetName, self.resolutions[0], big[0], big[1], self.resolutions[1],
                                small[0], small[1]))

    def requireFrames(self, frames, listedSheets, variables, mode, where):
        """Every frame is in at least one (mode "any") or every one (mode "each") of the sheets."""
        sheets = self.sheetNames(listedSheets, variables)
        # Problems name the sheets as the manifest does ("@level common"), which reads shorter than the list.
        shown = ", ".join(item if item.startswith("@") else expand(item, variables)[0]
                          for item in ([listedSheets] if isinstance(listedSheets, str) else listedSheets))
        for sheetName in sheets:
            self.checkFrameSizes(sheetName)
        for res in self.resolutions:
            loaded = [(s, self.sheet(s, res)) for s in sheets]
            usable = [(s, f) for s, f in loaded if f is not None]
            for frame in frames:
                self.checked += 1
                if mode == "each":
                    for sheetName, held in usable:
                        if frame not in held:
                            self.problem("frame '%s' (%s, %s): sheet '%s' lacks it%s"
                                         % (frame, where, res, sheetName, hint(frame, held)))
                elif not any(frame in held for _, held in usable):
                    pool = [n for _, held in usable for n in held]
                    self.problem("frame '%s' (%s, %s): in none of %s%s" % (frame, where, res, shown, hint(frame, pool)))

    def checkFrames(self):
        for entry in self.manifest.get("frames", []):
            mode = entry.get("in", "any")
            if mode not in ("any", "each"):
                raise ManifestError("frames entry %r: \"in\" must be \"any\" or \"each\"" % entry.get("where"))
            for variables in bindings(entry.get("each")):
                where = expand(entry.get("where", "frames"), variables)[0]
                frames = expandAll(entry.get("frames", []), variables)
                self.requireFrames(frames, entry["sheets"], variables, mode, where)

    # -- image files

    def requireImage(self, name, why=None):
        label = "image '%s'" % name
        sizes = {}
        for res in self.resolutions:
            self.checked += 1
            path = self.path(res, name)
            where = "(%s, %s)" % (why, res) if why else "(%s)" % res
            if not os.path.isfile(path):
                nearby = listDir(os.path.dirname(path))
                self.problem("%s %s: missing%s" % (label, where, hint(os.path.basename(name), nearby)))
                continue
            size = pngSize(path)
            if size is None:
                self.problem("%s %s: not a PNG image" % (label, where))
            sizes[res] = size
        if os.path.isfile(self.path(name)):
            self.problem("%s: a copy at the tree's root would shadow the %s copies"
                         % (label, " and ".join(self.resolutions)))
        if len(self.resolutions) == 2 and all(sizes.get(r) for r in self.resolutions):
            big, small = (sizes[r] for r in self.resolutions)
            if any(abs(b - 2 * s) > HD_SIZE_SLACK_PX for b, s in zip(big, small)):
                self.problem("%s: %s size %dx%d is not twice the %s size %dx%d"
                             % (label, self.resolutions[0], big[0], big[1], self.resolutions[1], small[0], small[1]))

    def checkImages(self):
        for name in expandAll(self.manifest.get("images", {}).get("names", [])):
            self.requireImage(name)

    # -- fonts

    def checkFonts(self):
        fonts = self.manifest.get("fonts", {})
        folder = self.path("font_ttf")
        for name in expandAll(fonts.get("truetype", [])):
            self.checked += 1
            path = os.path.join(folder, name)
            if not os.path.isfile(path):
                self.problem("TrueType font '%s': missing from font_ttf/%s" % (name, hint(name, listDir(folder))))
            elif readHead(path, 4) not in TRUETYPE_MAGICS:
                self.problem("TrueType font '%s': not a TrueType or OpenType file" % name)
        for entry in fonts.get("bitmap", []):
            for name in expand(entry["name"]):
                wanted = set(entry.get("glyphs", ""))
                if "glyph_range" in entry:
                    low, high = entry["glyph_range"]
                    wanted |= {chr(c) for c in range(low, high + 1)}
                for res in self.resolutions:
                    self.checked += 1
                    self.checkBitmapFont(name, res, wanted)

    def checkBitmapFont(self, name, res, wanted):
        path = self.path(res, name)
        label = "bitmap font '%s' (%s)" % (name, res)
        if not os.path.isfile(path):
            self.problem(label + ": missing" + hint(os.path.basename(name), listDir(os.path.dirname(path))))
            return
        try:
            with open(path, encoding="utf-8") as f:
                lines = f.read().splitlines()
        except (OSError, UnicodeDecodeError) as error:
            self.problem(label + ": unreadable (%s)" % error)
            return
        pages, declared, glyphs = [], None, set()
        for line in lines:
            tag = line.split(" ", 1)[0]
            fields = dict(re.findall(r'(\w+)=("[^"]*"|\S+)', line))
            if tag == "common" and "pages" in fields:
                declared = int(fields["pages"]) if fields["pages"].isdigit() else None
            elif tag == "page":
                pages.append(fields.get("file", "").strip('"'))
            elif tag == "char" and fields.get("id", "").isdigit():
                glyphs.add(chr(int(fields["id"])))
        if not pages:
            self.problem(label + ": names no page")
        if declared is not None and declared != len(pages):
            self.problem(label + ": declares %d pages but lists %d" % (declared, len(pages)))
        folder = os.path.dirname(path)
        for page in pages:
            if page and pngSize(os.path.join(folder, page)) is None:
                state = "not a PNG image" if os.path.isfile(os.path.join(folder, page)) else "missing beside it"
                self.problem(label + ": page '%s' %s%s" % (page, state, hint(page, listDir(folder))))
        missing = sorted(wanted - glyphs)
        if missing:
            self.problem(label + ": lacks glyphs %s" % " ".join(repr(c) for c in missing))

    # -- sounds

    def checkSounds(self):
        sounds = self.manifest.get("sounds", {})
        folder = self.path(*sounds.get("folder", "sync_assets/sound").split("/"))
        present = listDir(folder)
        for name in expandAll(sounds.get("names", [])):
            self.checked += 1
            path = os.path.join(folder, name)
            if not os.path.isfile(path):
                self.problem("sound '%s': missing from %s/%s" % (name, sounds.get("folder", "sync_assets/sound"),
                                                                 hint(name, present)))
            elif readHead(path, 4) != OGG_MAGIC:
                self.problem("sound '%s': not an Ogg file" % name)

    # -- files that may sit at the root or once per resolution

    def locate(self, name, kind):
        """The copies the game may open: the root one, or the one in each resolution folder."""
        if os.path.isfile(self.path(name)):
            return [("", self.path(name))]
        found = [(res, self.path(res, name)) for res in self.resolutions if os.path.isfile(self.path(res, name))]
        if not found:
            where = os.path.dirname(self.path(name))
            self.problem("%s: '%s' missing%s" % (kind, name, hint(os.path.basename(name), listDir(where))))
            return []
        for res in self.resolutions:
            if not os.path.isfile(self.path(res, name)):
                self.problem("%s: '%s' only in %s, not in %s/" % (kind, name, "/".join(r for r, _ in found), res))
        return found

    # -- skeletons

    def checkSkeletons(self):
        for entry in self.manifest.get("skeletons", {}).get("list", []):
            for variables in bindings(entry.get("each")):
                for stem in expand(entry["stem"], variables):
                    self.checked += 1
                    self.checkSkeleton(stem, expandAll(entry.get("animations", []), variables),
                                       expandAll(entry.get("skins", []), variables))

    def checkSkeleton(self, stem, animations, skins):
        label = "skeleton '%s'" % stem
        jsons = self.locate(stem + ".json", label)
        atlases = self.locate(stem + ".atlas", label)
        regions = None
        for res, path in atlases:
            found = self.checkAtlas(path, label + (" (%s)" % res if res else ""))
            regions = found if regions is None else regions & found
        for res, path in jsons:
            where = label + (" (%s)" % res if res else "")
            try:
                with open(path, encoding="utf-8") as f:
                    data = json.load(f)
                if not isinstance(data, dict):
                    raise ValueError("not an object")
            except (OSError, ValueError) as error:
                self.problem(where + ": unreadable json (%s)" % error)
                continue
            held = data.get("animations") if isinstance(data.get("animations"), dict) else {}
            for name in animations:
                if name not in held:
                    self.problem(where + ": lacks animation '%s'%s" % (name, hint(name, held)))
            skinTable = _skins(data.get("skins"))
            for name in skins:
                if name not in skinTable:
                    self.problem(where + ": lacks skin '%s'%s" % (name, hint(name, skinTable)))
            if regions is not None:
                for skinName, slots in sorted(skinTable.items()):
                    for slot, attachments in sorted(slots.items()):
                        for region in _regionNames(attachments):
                            if region not in regions:
                                self.problem(where + ": picture '%s' (skin '%s', slot '%s') is not in its atlas%s"
                                             % (region, skinName, slot, hint(region, regions)))

    def checkAtlas(self, path, label):
        """The region names of an atlas, after checking that its pages sit beside it."""
        try:
            with open(path, encoding="utf-8") as f:
                lines = [line.rstrip("\r\n") for line in f]
        except (OSError, UnicodeDecodeError) as error:
            self.problem(label + ": unreadable atlas (%s)" % error)
            return set()
        pages, regions = [], set()
        expectPage = True
        for line in lines:
            if not line.strip():
                expectPage = True
                continue
            if expectPage:
                pages.append(line.strip())
                expectPage = False
            elif ":" not in line and not line[0].isspace():
                regions.add(line.strip())
        if not pages:
            self.problem(label + ": atlas names no page")
        folder = os.path.dirname(path)
        for page in pages:
            pagePath = os.path.join(folder, page)
            if not os.path.isfile(pagePath):
                self.problem(label + ": atlas page '%s' missing beside it%s" % (page, hint(page, listDir(folder))))
            elif pngSize(pagePath) is None:
                self.problem(label + ": atlas page '%s' is not a PNG image" % page)
        return regions

    # -- particles

    def checkParticles(self):
        for name in expandAll(self.manifest.get("particles", {}).get("names", [])):
            self.checked += 1
            for res, path in self.locate(name, "particle file"):
                label = "particle file '%s'%s" % (name, " (%s)" % res if res else "")
                try:
                    with open(path, "rb") as f:
                        data = plistlib.load(f)
                    if not isinstance(data, dict):
                        raise ValueError("not a dictionary")
                except (OSError, ValueError, xml.parsers.expat.ExpatError) as error:
                    self.problem(label + ": unreadable property list (%s)" % error)
                    continue
                embedded = data.get("textureImageData")
                if isinstance(embedded, str) and embedded.strip():
                    try:
                        base64.b64decode(embedded, validate=False)
                    except (binascii.Error, ValueError):
                        self.problem(label + ": embedded texture is not base64")
                    continue
                texture = data.get("textureFileName")
                if not texture:
                    self.problem(label + ": names no texture and embeds none")
                    continue
                beside = os.path.join(os.path.dirname(path), texture)
                searched = [beside, self.path(texture)] + [self.path(r, texture) for r in self.resolutions]
                if not any(os.path.isfile(p) for p in searched):
                    self.problem(label + ": texture '%s' missing and none embedded" % texture)

    # -- level maps and data tables

    def checkData(self):
        data = self.manifest.get("data")
        if not data:
            return
        maps = data.get("maps")
        mapFiles = []
        if maps:
            for variables in bindings(maps.get("each")):
                for name in expand(maps["name"], variables):
                    mapFiles.append((name, variables))
        files = expandAll(data.get("files", []))
        everything = [name for name, _ in mapFiles] + files
        if not any(os.path.isfile(self.path(n)) for n in everything):
            self.notes.append("level maps and data tables: not yet shipped (%d files)" % len(everything))
            return
        for name in files:
            self.checked += 1
            path = self.path(name)
            if not os.path.isfile(path):
                self.problem("data file '%s': missing%s" % (name, hint(os.path.basename(name),
                                                                      listDir(os.path.dirname(path)))))
            elif name.endswith(".json"):
                self.readJson(name)
        for entry in data.get("frames_named", []):
            self.checkNamedFrames(entry)
        perWorld = int(maps.get("levels_per_world", 10)) if maps else 10
        for name, variables in mapFiles:
            self.checked += 1
            if not os.path.isfile(self.path(name)):
                self.problem("level map '%s': missing" % name)
                continue
            # The map's one variable is its level number.
            level = int(next(iter(variables.values()))) if len(variables) == 1 else 1
            world = (level - 1) // perWorld + 1
            sheetVars = dict(variables, w=str(world))
            self.checkMap(name, maps["sheets"], sheetVars, maps.get("card"), world)

    def readJson(self, name):
        try:
            with open(self.path(name), encoding="utf-8") as f:
                return json.load(f)
        except (OSError, ValueError) as error:
            self.problem("data file '%s': unreadable json (%s)" % (name, error))
            return None

    def checkNamedFrames(self, entry):
        name = entry["file"]
        if not os.path.isfile(self.path(name)):
            return
        data = self.readJson(name)
        if data is None:
            return
        values = _walk(data, entry["path"].split("."))
        frames = [v for v in values if isinstance(v, str) and v]
        if not frames:
            self.problem("data file '%s': no frame names at '%s'" % (name, entry["path"]))
            return
        self.requireFrames(sorted(set(frames)), entry["sheets"], {}, entry.get("in", "any"),
                           "%s %s" % (name, entry["path"]))

    def checkMap(self, name, sheets, sheetVars, card, world):
        path = self.path(name)
        label = "level map '%s'" % name
        try:
            root = ET.parse(path).getroot()
        except (OSError, ET.ParseError) as error:
            self.problem(label + ": unreadable (%s)" % error)
            return
        tiles = self.mapTiles(root, path, label)
        used = set()
        for layer in root.iter("layer"):
            used |= _layerIds(layer, label, self)
        frames, cards = set(), set()
        for gid in sorted(used):
            props = tiles.get(gid)
            if not props:
                continue
            kind = props.get("ObjectType", "")
            if props.get("ImageIndex"):
                frames.add(props["ImageIndex"])
            if kind == "WeakRock":
                stems = [props.get("FrameLevel%d" % i, "") for i in (1, 2, 3)]
                if not all(stems):
                    self.problem(label + ": WeakRock tile %d lacks a FrameLevel stem" % gid)
                for level, stem in enumerate(stems, start=1):
                    if stem:
                        frames.add(stem + ".png")
                        frames |= {"%s%d.png" % (stem, c) for c in ((1, 2, 3) if level < 3 else (1, 2))}
            if kind == "Tutorial" and card:
                index = props.get("Index", "0")
                if index.lstrip("-").isdigit() and int(index) >= 1:
                    cards.add(expand(card, {"index": index})[0])
        if frames:
            self.requireFrames(sorted(frames), sheets, sheetVars, "any", "%s, world %d" % (name, world))
        for picture in sorted(cards):
            self.requireImage(picture, "tutorial card of '%s'" % name)

    def mapTiles(self, root, path, label):
        """Each global tile id's properties, from embedded or external tilesets."""
        tiles = {}
        folder = os.path.dirname(path)
        for tileset in root.findall("tileset"):
            first = _integer(tileset.get("firstgid", "1"))
            if first is None:
                self.problem(label + ": tileset with a firstgid that is no number")
                continue
            source = tileset.get("source")
            node = tileset
            base = folder
            if source:
                sourcePath = os.path.join(folder, source)
                try:
                    node = ET.parse(sourcePath).getroot()
                except (OSError, ET.ParseError) as error:
                    self.problem(label + ": tileset '%s' unreadable (%s)" % (source, error))
                    continue
                base = os.path.dirname(sourcePath)
            for image in node.findall("image"):
                picture = image.get("source", "")
                if picture and not os.path.isfile(os.path.join(base, picture)):
                    self.problem(label + ": tileset picture '%s' missing beside it" % picture)
            for tile in node.findall("tile"):
                props = {}
                for prop in tile.iter("property"):
                    value = prop.get("value")
                    props[prop.get("name", "")] = value if value is not None else (prop.text or "")
                local = _integer(tile.get("id", "0"))
                if local is None:
                    self.problem(label + ": tile with an id that is no number")
                    continue
                tiles[first + local] = props
        return tiles

    # -- everything

    def run(self):
        if not os.path.isdir(self.tree):
            self.problem("asset tree '%s' not found: build the assets first" % self.tree)
            return
        self.checkImages()
        self.checkFrames()
        self.checkFonts()
        self.checkSounds()
        self.checkSkeletons()
        self.checkParticles()
        self.checkData()


def _integer(text):
    try:
        return int(text)
    except (TypeError, ValueError):
        return None


def _frameSize(frame):
    if not isinstance(frame, dict):
        return None
    return frame.get("sourceSize") or frame.get("spriteSourceSize")


def _skins(table):
    """{skin name: {slot: {attachment name: attachment}}} from either skeleton skin layout."""
    skins = {}
    if isinstance(table, dict):
        for name, slots in table.items():
            skins[name] = slots if isinstance(slots, dict) else {}
    elif isinstance(table, list):
        for skin in table:
            if isinstance(skin, dict) and "name" in skin:
                slots = skin.get("attachments")
                skins[skin["name"]] = slots if isinstance(slots, dict) else {}
    return skins


def _regionNames(attachments):
    """Atlas regions that an attachment table draws (plain pictures and meshes)."""
    if not isinstance(attachments, dict):
        return []
    names = []
    for key, attachment in attachments.items():
        if not isinstance(attachment, dict):
            continue
        if attachment.get("type", "region") in ("region", "mesh", "linkedmesh", "skinnedmesh"):
            names.append(attachment.get("path") or attachment.get("name") or key)
    return names


def _walk(value, steps):
    """The values at a dotted path where "key[]" walks every element of a list."""
    if not steps:
        return [value]
    step, rest = steps[0], steps[1:]
    listed = step.endswith("[]")
    key = step[:-2] if listed else step
    if not isinstance(value, dict) or key not in value:
        return []
    inner = value[key]
    if listed:
        return [v for item in (inner if isinstance(inner, list) else []) for v in _walk(item, rest)]
    return _walk(inner, rest)


def _layerIds(layer, label, checker):
    """The tile ids a map layer uses, flags removed."""
    data = layer.find("data")
    if data is None:
        return set()
    ids = []
    chunks = data.findall("chunk") or [data]
    encoding = data.get("encoding")
    compression = data.get("compression")
    for chunk in chunks:
        try:
            if encoding == "csv":
                ids += [int(t) for t in (chunk.text or "").replace("\n", "").split(",") if t.strip()]
            elif encoding == "base64":
                raw = base64.b64decode((chunk.text or "").strip())
                if compression == "zlib":
                    raw = zlib.decompress(raw)
                elif compression == "gzip":
                    raw = gzip.decompress(raw)
                elif compression:
                    raise ValueError("compression '%s' not supported" % compression)
                ids += list(struct.unpack("<%dI" % (len(raw) // 4), raw[:len(raw) // 4 * 4]))
            else:
                ids += [int(t.get("gid", "0")) for t in chunk.findall("tile")]
        except (ValueError, binascii.Error, zlib.error, OSError, EOFError) as error:
            checker.problem(label + ": layer '%s' unreadable (%s)" % (layer.get("name", "?"), error))
    return {i & ~TMX_FLAG_BITS for i in ids if i & ~TMX_FLAG_BITS}


def loadManifest(path):
    try:
        with open(path, encoding="utf-8") as f:
            manifest = json.load(f)
    except (OSError, ValueError) as error:
        raise ManifestError("manifest '%s' unreadable: %s" % (path, error))
    if not isinstance(manifest, dict):
        raise ManifestError("manifest '%s' is not an object" % path)
    return manifest


def check(manifest, tree):
    """The checker after a run over the tree (its problems, notes and count of names checked)."""
    checker = Checker(manifest, tree)
    checker.run()
    return checker


def main(argv=None):
    parser = argparse.ArgumentParser(description="Check a built asset tree against the asset manifest.")
    parser.add_argument("--manifest", default=DEFAULT_MANIFEST, help="the manifest (default: assets/manifest.json)")
    parser.add_argument("--tree", required=True, help="the built asset tree, e.g. build/desktop/assets")
    args = parser.parse_args(argv)
    try:
        checker = check(loadManifest(args.manifest), args.tree)
    except (ManifestError, KeyError, TypeError, ValueError) as error:
        print("manifest: %s" % error, file=sys.stderr)
        return 2
    for note in checker.notes:
        print("note: " + note)
    for line in checker.problems:
        print("problem: " + line)
    print("manifest: %d names checked, %d problems" % (checker.checked, len(checker.problems)))
    return 1 if checker.problems else 0


if __name__ == "__main__":
    sys.exit(main())
