"""Skeleton files (JSON + libgdx atlas + page image) from rigs described in Python.

A rig has bones, slots that show region pictures drawn with the art kit, skins
and animations. An animation is a function of time returning a pose; it is
sampled into linear keys (keys that a straight line through their neighbours
already gives are dropped). Rigs are authored in design points; the files use
4 skeleton units a point because the game loads every skeleton at scale 0.25.
Atlas pages hold the pictures at 2 pixels a point.
"""

import json
import math

import artkit
import sheetpack

UNITS_PER_POINT = 4.0
PIXELS_PER_POINT = 2
SAMPLE_FPS = 30.0


class Part:
    def __init__(self, region, width, height, draw):
        self.region = region
        self.width = int(math.ceil(width))
        self.height = int(math.ceil(height))
        self.draw = draw
        self._body = None

    def body(self):
        if self._body is None:
            art = artkit.Art(self.region, self.width, self.height)
            self.draw(art)
            self._body = art.markup()
        return self._body


class Rig:
    def __init__(self, name):
        self.name = name
        self.bones = [dict(name="root")]
        self.boneNames = {"root"}
        self.slots = []
        self.parts = {}          # region name -> Part
        self.skins = {"default": {}}
        self.animations = {}
        self.partial = {}        # animation name -> bones it may leave alone (overlay tracks)

    # Structure -----------------------------------------------------------------------------------

    def bone(self, name, parent="root", x=0.0, y=0.0, rotation=0.0, length=0.0):
        if parent not in self.boneNames:
            raise KeyError("%s: bone %s has unknown parent %s" % (self.name, name, parent))
        self.bones.append(dict(name=name, parent=parent, x=x, y=y, rotation=rotation, length=length))
        self.boneNames.add(name)
        return name

    def part(self, region, width, height, draw):
        if region not in self.parts:
            self.parts[region] = Part(region, width, height, draw)
        return self.parts[region]

    def slot(self, name, bone, attachment=None, blend=None, color=None):
        entry = dict(name=name, bone=bone)
        if attachment:
            entry["attachment"] = attachment
        if blend:
            entry["blend"] = blend
        if color:
            entry["color"] = color
        self.slots.append(entry)
        return name

    def attach(self, slot, attachment, part, x=0.0, y=0.0, rotation=0.0, skin="default"):
        """Puts a picture in a slot: (x, y) is the picture's centre in the bone's space."""
        self.skins.setdefault(skin, {}).setdefault(slot, {})[attachment] = dict(
            part=part, x=x, y=y, rotation=rotation)

    def piece(self, slot, bone, region, width, height, draw, x=0.0, y=0.0, rotation=0.0):
        """A slot with one picture of the same name, the common case."""
        part = self.part(region, width, height, draw)
        self.slot(slot, bone, region)
        self.attach(slot, region, part, x, y, rotation)
        return part

    def copySkin(self, name, overrides=None):
        """A named skin with the default skin's pictures, some swapped for others."""
        overrides = overrides or {}
        skin = self.skins.setdefault(name, {})
        for slot, attachments in self.skins["default"].items():
            for att, entry in attachments.items():
                e = dict(entry)
                if (slot, att) in overrides:
                    e["part"] = overrides[(slot, att)]
                skin.setdefault(slot, {})[att] = e

    # Animations ------------------------------------------------------------------------------------

    def anim(self, name, duration, pose, partial=False):
        """pose(t) -> {"bones": {bone: {rotate, x, y, sx, sy}}, "slots": {slot: {attachment, color}}}."""
        self.animations[name] = (duration, pose)
        if partial:
            self.partial[name] = True

    # Output ------------------------------------------------------------------------------------------

    def layout(self):
        sizes = {r: (p.width, p.height) for r, p in self.parts.items()}
        return sheetpack.pack(sizes)

    def atlasText(self, pageName, layout):
        sw, sh, placed = layout
        k = PIXELS_PER_POINT
        lines = [pageName, "size: %d,%d" % (sw * k, sh * k), "format: RGBA8888", "filter: Linear,Linear",
                 "repeat: none"]
        for region in sorted(placed):
            x, y, w, h = placed[region]
            lines += [region, "  rotate: false", "  xy: %d, %d" % (x * k, y * k), "  size: %d, %d" % (w * k, h * k),
                      "  orig: %d, %d" % (w * k, h * k), "  offset: 0, 0", "  index: -1"]
        return "\n".join(lines) + "\n"

    def pageSvg(self, layout):
        sw, sh, placed = layout
        parts = []
        for region in sorted(placed):
            x, y, w, h = placed[region]
            parts.append('<svg x="%d" y="%d" width="%d" height="%d" viewBox="0 0 %d %d" overflow="hidden">%s</svg>'
                         % (x, y, w, h, w, h, self.parts[region].body()))
        return artkit.svgDocument(sw, sh, "".join(parts)), sw * PIXELS_PER_POINT, sh * PIXELS_PER_POINT

    def jsonText(self):
        u = UNITS_PER_POINT
        bones = []
        for b in self.bones:
            out = {"name": b["name"]}
            if "parent" in b:
                out["parent"] = b["parent"]
            for key in ("length", "x", "y", "rotation"):
                v = b.get(key, 0.0)
                if v:
                    out[key] = _r(v * (u if key != "rotation" else 1))
            bones.append(out)
        skins = {}
        for skinName, slots in self.skins.items():
            s = {}
            for slot, attachments in slots.items():
                s[slot] = {}
                for att, e in attachments.items():
                    part = e["part"]
                    entry = {"x": _r(e["x"] * u), "y": _r(e["y"] * u), "width": _r(part.width * u),
                             "height": _r(part.height * u)}
                    if e["rotation"]:
                        entry["rotation"] = _r(e["rotation"])
                    if part.region != att:
                        entry["path"] = part.region
                    s[slot][att] = entry
            skins[skinName] = s
        data = {"skeleton": {"images": "./", "width": 0, "height": 0}, "bones": bones, "slots": self.slots,
                "skins": skins, "animations": self._animations()}
        return json.dumps(data, indent=None, separators=(",", ":"), sort_keys=False) + "\n"

    def _animations(self):
        u = UNITS_PER_POINT
        # Channels any full animation keys; every full animation keys them all, so switching
        # animations never leaves a bone or slot where the previous one put it.
        samples = {}
        boneChannels = {}
        slotChannels = {}
        for name, (duration, pose) in self.animations.items():
            n = max(2, int(math.ceil(duration * SAMPLE_FPS)) + 1)
            times = [duration * i / (n - 1) for i in range(n)]
            frames = [pose(t) for t in times]
            samples[name] = (times, frames)
            for f in frames:
                for bone, ch in f.get("bones", {}).items():
                    boneChannels.setdefault(bone, set()).update(_boneTimelines(ch))
                for slot, ch in f.get("slots", {}).items():
                    slotChannels.setdefault(slot, set()).update(ch.keys())
        out = {}
        for name, (times, frames) in samples.items():
            partial = name in self.partial
            bonesOut = {}
            used = set()
            for f in frames:
                used.update(f.get("bones", {}).keys())
            for bone, timelines in sorted(boneChannels.items()):
                if partial and bone not in used:
                    continue
                entry = {}
                for tl in sorted(timelines):
                    keys = []
                    for t, f in zip(times, frames):
                        ch = f.get("bones", {}).get(bone, {})
                        if tl == "rotate":
                            keys.append((t, (ch.get("rotate", 0.0),)))
                        elif tl == "translate":
                            keys.append((t, (ch.get("x", 0.0) * u, ch.get("y", 0.0) * u)))
                        else:
                            keys.append((t, (ch.get("sx", 1.0), ch.get("sy", 1.0))))
                    keys = _reduce(keys, {"rotate": 0.25, "translate": 0.08, "scale": 0.003}[tl])
                    if tl == "rotate":
                        entry["rotate"] = [{"time": _r(t), "angle": _r(v[0])} for t, v in keys]
                    else:
                        entry[tl] = [{"time": _r(t), "x": _r(v[0]), "y": _r(v[1])} for t, v in keys]
                bonesOut[bone] = entry
            slotsOut = {}
            usedSlots = set()
            for f in frames:
                usedSlots.update(f.get("slots", {}).keys())
            for slot, channels in sorted(slotChannels.items()):
                if partial and slot not in usedSlots:
                    continue
                entry = {}
                setup = next((s for s in self.slots if s["name"] == slot), {})
                if "attachment" in channels:
                    keys, last = [], object()
                    for t, f in zip(times, frames):
                        v = f.get("slots", {}).get(slot, {}).get("attachment", setup.get("attachment"))
                        if v != last:
                            keys.append({"time": _r(t), "name": v})
                            last = v
                    entry["attachment"] = keys
                if "color" in channels:
                    keys = []
                    for t, f in zip(times, frames):
                        v = f.get("slots", {}).get(slot, {}).get("color", setup.get("color", "ffffffff"))
                        keys.append((t, _rgba(v)))
                    keys = _reduce(keys, tolerance=0.004)
                    entry["color"] = [{"time": _r(t), "color": "%02x%02x%02x%02x" % tuple(
                        int(round(max(0.0, min(1.0, c)) * 255)) for c in v)} for t, v in keys]
                slotsOut[slot] = entry
            anim = {}
            if bonesOut:
                anim["bones"] = bonesOut
            if slotsOut:
                anim["slots"] = slotsOut
            out[name] = anim
        return out


def _boneTimelines(ch):
    tl = set()
    if "rotate" in ch:
        tl.add("rotate")
    if "x" in ch or "y" in ch:
        tl.add("translate")
    if "sx" in ch or "sy" in ch:
        tl.add("scale")
    return tl


def _rgba(hexColor):
    return tuple(int(hexColor[i:i + 2], 16) / 255.0 for i in range(0, 8, 2))


def _reduce(keys, tolerance):
    """Drops keys that linear interpolation between the kept neighbours already reproduces (within tolerance)."""
    if len(keys) <= 2:
        return keys
    kept = [keys[0]]
    for i in range(1, len(keys) - 1):
        t0, v0 = kept[-1]
        t1, v1 = keys[i]
        t2, v2 = keys[i + 1]
        f = (t1 - t0) / (t2 - t0) if t2 > t0 else 0
        if any(abs(a + (c - a) * f - b) > tolerance for a, b, c in zip(v0, v1, v2)):
            kept.append(keys[i])
    kept.append(keys[-1])
    return kept


def _r(v):
    v = round(float(v), 3)
    return int(v) if v == int(v) else v


# Motion helpers -----------------------------------------------------------------------------------------

def wave(t, period, amplitude, phase=0.0):
    return amplitude * math.sin(2 * math.pi * (t / period + phase))


def ease(x):
    x = max(0.0, min(1.0, x))
    return x * x * (3 - 2 * x)


def lerp(a, b, x):
    return a + (b - a) * x


def ramp(t, t0, t1):
    """0 before t0, 1 after t1, smooth in between."""
    if t1 <= t0:
        return 1.0 if t >= t1 else 0.0
    return ease((t - t0) / (t1 - t0))
