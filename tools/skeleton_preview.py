#!/usr/bin/env python3
"""Draws poses of a built skeleton file into a PNG strip, to look at the rigs.

    skeleton_preview.py STEM.json OUT.png [animation ...]

Reads the JSON and atlas as written (setup pose, then each animation at a few
moments), so it shows what the files say rather than what the rig meant.
"""

import json
import math
import os
import subprocess
import sys

CELL = 200
SCALE = 0.25 * 1.6  # skeleton units to preview pixels


def readAtlas(path):
    regions, page, size = {}, None, None
    current = None
    with open(path) as f:
        for line in f.read().splitlines():
            if not line.strip():
                continue
            if not line.startswith(" ") and ":" not in line:
                if page is None:
                    page = line.strip()
                else:
                    current = line.strip()
                    regions[current] = {}
            elif line.startswith("size:") and current is None:
                size = [int(v) for v in line.split(":")[1].split(",")]
            elif current is not None:
                key, value = line.strip().split(":", 1)
                regions[current][key] = [v.strip() for v in value.split(",")]
    return page, size, regions


def sample(timeline, t, fields, default):
    if not timeline:
        return default
    if t <= timeline[0]["time"]:
        k = timeline[0]
        return tuple(k.get(f, d) for f, d in zip(fields, default))
    for a, b in zip(timeline, timeline[1:]):
        if a["time"] <= t <= b["time"]:
            x = (t - a["time"]) / (b["time"] - a["time"]) if b["time"] > a["time"] else 0
            return tuple(a.get(f, d) + (b.get(f, d) - a.get(f, d)) * x for f, d in zip(fields, default))
    k = timeline[-1]
    return tuple(k.get(f, d) for f, d in zip(fields, default))


def mul(m, n):
    a, b, c, d, e, f = m
    A, B, C, D, E, F = n
    return (a * A + c * B, b * A + d * B, a * C + c * D, b * C + d * D, a * E + c * F + e, b * E + d * F + f)


def local(x, y, rot, sx, sy):
    r = math.radians(rot)
    cs, sn = math.cos(r), math.sin(r)
    return (cs * sx, sn * sx, -sn * sy, cs * sy, x, y)


def poseSvg(data, regions, pageHref, pageSize, anim, t, skin):
    bones = data["bones"]
    timelines = data["animations"].get(anim, {}) if anim else {}
    world = {}
    for b in bones:
        tl = timelines.get("bones", {}).get(b["name"], {})
        rot = b.get("rotation", 0) + sample(tl.get("rotate"), t, ("angle",), (0,))[0]
        dx, dy = sample(tl.get("translate"), t, ("x", "y"), (0, 0))
        sx, sy = sample(tl.get("scale"), t, ("x", "y"), (1, 1))
        m = local(b.get("x", 0) + dx, b.get("y", 0) + dy, rot, b.get("scaleX", 1) * sx, b.get("scaleY", 1) * sy)
        world[b["name"]] = mul(world[b["parent"]], m) if "parent" in b else m
    skins = data["skins"]
    out = []
    for slot in data["slots"]:
        name = slot.get("attachment")
        stl = timelines.get("slots", {}).get(slot["name"], {})
        alpha = 1.0
        for k in stl.get("attachment", []):
            if k["time"] <= t + 1e-6:
                name = k["name"]
        colors = stl.get("color", [])
        if colors:
            c = colors[0]["color"]
            for k in colors:
                if k["time"] <= t + 1e-6:
                    c = k["color"]
            alpha = int(c[6:8], 16) / 255.0
        if not name:
            continue
        att = skins.get(skin, {}).get(slot["name"], {}).get(name) or skins["default"].get(slot["name"], {}).get(name)
        if not att:
            continue
        region = regions[att.get("path", name)]
        rx, ry = (int(v) for v in region["xy"])
        rw, rh = (int(v) for v in region["size"])
        m = mul(world[slot["bone"]], local(att.get("x", 0), att.get("y", 0), att.get("rotation", 0), 1, 1))
        w, h = att["width"], att["height"]
        out.append('<g transform="matrix(%f %f %f %f %f %f)" opacity="%.2f"><g transform="scale(1 -1)">'
                   '<svg x="%f" y="%f" width="%f" height="%f" viewBox="%d %d %d %d" preserveAspectRatio="none">'
                   '<image xlink:href="%s" width="%d" height="%d"/></svg></g></g>'
                   % (m + (alpha, -w / 2, -h / 2, w, h, rx, ry, rw, rh, pageHref, pageSize[0], pageSize[1])))
    return "".join(out)


def main(argv):
    jsonPath, outPng = argv[0], argv[1]
    data = json.load(open(jsonPath))
    page, size, regions = readAtlas(jsonPath[:-5] + ".atlas")
    anims = argv[2:] or list(data["animations"])
    skin = "default"
    for s in ("skin1", "rua_1", "buom_1", "ca_1"):
        if s in data["skins"]:
            skin = s
    rows = []
    for anim in anims:
        times = [0.0]
        a = data["animations"].get(anim, {})
        end = 0.0
        for group in a.values():
            for tls in group.values():
                for keys in tls.values():
                    end = max(end, keys[-1]["time"])
        times = [end * i / 4 for i in range(5)]
        rows.append((anim, times))
    width, height = CELL * 5, CELL * len(rows)
    parts = []
    for r, (anim, times) in enumerate(rows):
        for c, t in enumerate(times):
            cx, cy = c * CELL + CELL / 2, r * CELL + CELL * 0.8
            parts.append('<rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>'
                         % (c * CELL, r * CELL, CELL, CELL, "#bfe6ff" if (r + c) % 2 else "#d8f0ff"))
            parts.append('<line x1="%d" y1="%f" x2="%d" y2="%f" stroke="#6a8" stroke-width="1"/>'
                         % (c * CELL, cy, c * CELL + CELL, cy))
            parts.append('<g transform="translate(%f %f) scale(%f %f)">%s</g>'
                         % (cx, cy, SCALE, -SCALE, poseSvg(data, regions, page, size, anim, t, skin)))
            parts.append('<text x="%d" y="%d" font-size="11" font-family="DejaVu Sans">%s %.2f</text>'
                         % (c * CELL + 4, r * CELL + 13, anim, t))
    svg = ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="%d" '
           'height="%d">%s</svg>' % (width, height, "".join(parts)))
    svgPath = os.path.join(os.path.dirname(os.path.abspath(jsonPath)), "_preview.svg")
    with open(svgPath, "w") as f:
        f.write(svg)
    subprocess.run(["rsvg-convert", "-o", outPng, svgPath], check=True)
    os.remove(svgPath)


if __name__ == "__main__":
    main(sys.argv[1:])
