"""Per-world art: far backgrounds, parallax bands, terrain tiles, map pictures.

Tile frames are named "w<world>_<piece>.png" (see assets/README.md for the
list level designers use as ImageIndex values).
"""

import math
import random

import motifs
import scenery
from artkit import INK, addFrame, darker, lighter, mix, starPoints, roundedPolyPath
from scenery import WORLDS

CELL = 32
FAR_W, FAR_H = 640, 512
NEAR_H, DEEP_H = 300, 340


# Far backgrounds ---------------------------------------------------------------------------------

def farBackground(world):
    p = WORLDS[world]

    def draw(a):
        w, h = FAR_W, FAR_H
        scenery.sky(a, p, w, h)
        if world == 1:
            scenery.sunDisc(a, 520, 90, 38, p.sun)
            for x, y, s in ((90, 80, 120), (300, 140, 90), (470, 210, 110), (200, 260, 70)):
                scenery.cloudBlob(a, x, y, s, opacity=0.9)
            scenery.periodicRidge(a, w, 430, h, [(18, 2, 0.3), (9, 5, 1.2)], mix(p.far, p.skyBottom, 0.45))
            scenery.periodicRidge(a, w, 465, h, [(12, 3, 2.0), (6, 7, 0.5)], mix(p.far, p.skyBottom, 0.2))
        elif world == 2:
            scenery.sunDisc(a, 430, 200, 70, p.sun)
            scenery.periodicRidge(a, w, 420, h, [(14, 1, 0.2), (6, 4, 1.0)], mix(p.far, p.skyBottom, 0.4))
            for x, s in ((120, 110), (300, 70), (560, 90)):
                a.poly([(x - s, 430), (x, 430 - s * 0.9), (x + s, 430)], fill=mix("#d08a50", p.skyBottom, 0.45))
                a.poly([(x, 430 - s * 0.9), (x + s, 430), (x + s * 0.3, 430)], fill=mix("#a8663a", p.skyBottom, 0.5))
            scenery.periodicRidge(a, w, 470, h, [(10, 2, 1.5), (5, 5, 0.2)], mix(p.near, p.skyBottom, 0.3))
        elif world == 3:
            scenery.sunDisc(a, 140, 110, 30, "#ffffff")
            for i, col in enumerate(("#8ff0c8", "#9fd0ff")):
                a.path("M0 %d Q160 %d 320 %d T640 %d L640 %d Q480 %d 320 %d T0 %d Z" %
                       (120 + i * 30, 60 + i * 30, 130 + i * 30, 110 + i * 30, 150 + i * 30, 180 + i * 30,
                        160 + i * 30, 150 + i * 30), fill=col, opacity=0.25)
            scenery.periodicRidge(a, w, 400, h, [(50, 2, 0.3), (24, 5, 1.3), (8, 11, 0.4)],
                                  mix("#a8c4e4", p.skyBottom, 0.35))
            scenery.periodicRidge(a, w, 450, h, [(30, 3, 2.3), (12, 7, 0.1)], mix("#dbe9f8", p.skyBottom, 0.2))
            scenery.stars(a, w, 200, 31, 25)
        elif world == 4:
            a.rect(0, 0, w, h, fill=a.radial([(0, "#4a3a70"), (1, "#120c1e")], 0.5, 0.55, 0.7))
            for i, x in enumerate(scenery.scatter(41, 18, 0, w)):
                scenery.crystal(a, x, 470 + (i % 3) * 12, 30 + (i * 37) % 50, mix(p.accent, "#2a1f40", 0.55),
                                outline=darker("#2a1f40", 0.3))
            scenery.stalactites(a, w, 0, 120, "#2a2140", 42, outline="#1a1428")
            scenery.stalactites(a, w, 0, 60, "#352a52", 43, outline="#1a1428")
            rnd = random.Random(44)
            for _ in range(30):
                x, y = rnd.uniform(0, w), rnd.uniform(120, 420)
                a.circle(x, y, rnd.uniform(1, 2.5), fill="#b8f0ff", opacity=rnd.uniform(0.3, 0.8))
            scenery.periodicRidge(a, w, 480, h, [(10, 3, 0.5)], "#1c1530")
        else:
            scenery.stars(a, w, 260, 51, 40, "#ffd8e0")
            scenery.sunDisc(a, 480, 130, 56, "#ffe2b0")
            a.circle(500, 118, 50, fill=mix(p.skyTop, p.skyBottom, 0.3), opacity=0.35)
            scenery.periodicRidge(a, w, 420, h, [(16, 2, 0.7), (8, 6, 2.1)], mix("#2a1a2a", p.skyBottom, 0.4))
            for i, x in enumerate(scenery.scatter(52, 9, 10, w - 10)):
                scenery.deadTree(a, x, 440, 80 + (i * 23) % 50, mix("#2a1a2a", p.skyBottom, 0.35),
                                 outline=mix("#2a1a2a", p.skyBottom, 0.35))
            scenery.periodicRidge(a, w, 460, h, [(10, 3, 1.1), (4, 9, 0.3)], mix("#2a1a2a", p.skyBottom, 0.15))
    return draw


# Parallax bands ------------------------------------------------------------------------------------
# Each band is two items of 640 points that the game lays 1, 2, 1, 2 ...; every silhouette is periodic
# over 640 so any item joins any other.

def nearItem(world, item):
    p = WORLDS[world]
    # Every wave is whole over 640 points and starts at zero, so each item meets the base line at
    # both edges and any item joins any other.
    k1, k2 = (2, 5) if item == 1 else (3, 4)
    sign = 1 if item == 1 else -1

    def draw(a):
        w, h = FAR_W, NEAR_H
        mask = scenery.fadeMask(a, w, h, h - 70)
        a.group()
        a.add('<g mask="%s">' % mask)
        base = h - 110
        terms = [(22 * sign, k1, 0.0), (10, k2, 0.0)]
        if world == 1:
            for i, x in enumerate(scenery.scatter(100 + item, 7, 40, w - 40)):
                y = scenery.ridgeY(x, w, base, terms)
                scenery.roundTree(a, x, y + 6, 70 + (i * 17) % 30, mix("#4fae4a", p.skyBottom, 0.25))
            scenery.periodicRidge(a, w, base, h, terms, a.linear([(0, mix(p.near, p.skyBottom, 0.2)), (1, p.near)]),
                                  stroke=darker(p.near, 0.35))
            if item == 2:
                scenery.cloudBlob(a, 420, 60, 90, opacity=0.85)
            else:
                scenery.cloudBlob(a, 160, 40, 110, opacity=0.85)
        elif world == 2:
            terms = [(16 * sign, k1, 0.0), (7, k2, 0.0)]
            for i, x in enumerate(scenery.scatter(200 + item, 5, 40, w - 40)):
                y = scenery.ridgeY(x, w, base, terms)
                scenery.cactus(a, x, y + 8, 50 + (i * 13) % 26, "#6aa84a")
            scenery.periodicRidge(a, w, base, h, terms, a.linear([(0, lighter(p.near, 0.2)), (1, p.near)]),
                                  stroke=darker(p.near, 0.35))
            for x in scenery.scatter(210 + item, 6, 20, w - 60):
                a.path("M%.1f %.1f q20 -6 40 0" % (x, scenery.ridgeY(x, w, base, terms) + 30), fill="none",
                       stroke=lighter(p.near, 0.35), stroke_width=2)
        elif world == 3:
            for i, x in enumerate(scenery.scatter(300 + item, 9, 40, w - 40)):
                y = scenery.ridgeY(x, w, base, terms)
                scenery.pine(a, x, y + 6, 70 + (i * 19) % 30, mix("#3f7a6a", p.skyBottom, 0.3), snow=True,
                             outline=darker("#3f7a6a", 0.4))
            scenery.periodicRidge(a, w, base, h, terms, a.linear([(0, "#ffffff"), (1, "#cfe6f8")]),
                                  stroke="#8fb0d0")
        elif world == 4:
            # Hanging rock from the cave ceiling, with glowing tips.
            a.rect(0, 0, w, 24, fill="#2a2140")
            rnd = random.Random(400 + item)
            x = 0
            while x < w:
                step = rnd.uniform(40, 80)
                step = min(step, w - x)
                length = rnd.uniform(60, 180)
                a.poly([(x, 20), (x + step / 2, 20 + length), (x + step, 20)], fill=mix(p.near, "#000000", 0.2),
                       stroke="#1a1428", stroke_width=1.5)
                a.circle(x + step / 2, 14 + length, 3, fill=p.accent, opacity=0.8)
                x += step
            scenery.periodicRidge(a, w, base + 60, h, [(10 * sign, k1, 0.0)], "#2a2140", stroke="#1a1428")
        else:
            for i, x in enumerate(scenery.scatter(500 + item, 8, 40, w - 40)):
                y = scenery.ridgeY(x, w, base, terms)
                if i % 3 == 0:
                    scenery.mushroom(a, x, y + 6, 40, "#d8443a")
                else:
                    scenery.deadTree(a, x, y + 6, 90 + (i * 13) % 40, "#2e2230", outline="#1a1018")
            scenery.periodicRidge(a, w, base, h, terms, a.linear([(0, mix(p.near, p.skyBottom, 0.2)), (1, p.near)]),
                                  stroke="#1a1018")
        a.add("</g>")
        a.end()
    return draw


def deepItem(world, item):
    p = WORLDS[world]
    k1, k2, k3 = (1, 3, 8) if item == 1 else (2, 4, 7)
    sign = 1 if item == 1 else -1

    def draw(a):
        w, h = FAR_W, DEEP_H
        mask = scenery.fadeMask(a, w, h, h - 90)
        a.add('<g mask="%s">' % mask)
        base = h - 170
        if world == 1:
            terms = [(40 * sign, k1, 0.0), (20, k2, 0.0), (6, k3, 0.0)]
            scenery.periodicRidge(a, w, base, h, terms, mix("#7fc8a0", p.skyBottom, 0.45),
                                  stroke=mix("#4a8a6a", p.skyBottom, 0.4))
            scenery.cloudBlob(a, 330 if item == 1 else 80, 70, 80, opacity=0.7)
        elif world == 2:
            terms = [(30 * sign, k1, 0.0), (12, k2, 0.0)]
            scenery.periodicRidge(a, w, base + 20, h, terms, mix("#e0a060", p.skyBottom, 0.35),
                                  stroke=mix("#a06030", p.skyBottom, 0.4))
            for x in scenery.scatter(220 + item, 2, 120, 520):
                y = scenery.ridgeY(x, w, base + 20, terms)
                a.rect(x - 30, y - 60, 60, 64, fill=mix("#c07a44", p.skyBottom, 0.35),
                       stroke=mix("#804a24", p.skyBottom, 0.4), stroke_width=1.5)
                a.rect(x - 38, y - 66, 76, 10, fill=mix("#d08a50", p.skyBottom, 0.35))
        elif world == 3:
            terms = [(70 * sign, k1 + 1, 0.0), (25, k2 + 1, 0.0), (8, k3 + 5, 0.0)]
            scenery.periodicRidge(a, w, base, h, terms, a.linear([(0, "#ffffff"), (0.35, "#c6dcf2"), (1, "#9ab8dc")]),
                                  stroke="#7a98c0")
        elif world == 4:
            terms = [(14 * sign, k1 + 1, 0.0), (6, k3, 0.0)]
            a.rect(0, 0, w, 40, fill="#1f1830")
            scenery.stalactites(a, w, 38, 110, "#3a2e58", 430 + item, outline="#1a1428")
            for x in scenery.scatter(440 + item, 6, 40, w - 40):
                scenery.crystal(a, x, base + 80, 50, mix(p.accent, "#2a1f40", 0.35), outline="#1a1428")
            scenery.periodicRidge(a, w, base + 80, h, terms, "#30264a", stroke="#1a1428")
        else:
            terms = [(24 * sign, k1 + 1, 0.0), (10, k2 + 2, 0.0)]
            for i, x in enumerate(scenery.scatter(540 + item, 10, 40, w - 40)):
                y = scenery.ridgeY(x, w, base, terms)
                scenery.pine(a, x, y + 10, 110 + (i * 29) % 60, mix("#2a2a30", p.skyBottom, 0.45),
                             outline=mix("#2a2a30", p.skyBottom, 0.45))
            scenery.periodicRidge(a, w, base, h, terms, mix("#3a2a38", p.skyBottom, 0.35))
        a.add("</g>")
    return draw


# Terrain tiles ----------------------------------------------------------------------------------------

def soilFill(a, p, x=0, y=0, w=CELL, h=CELL, seed=0, bg=False):
    soil = p.soil
    a.rect(x, y, w, h, fill=a.linear([(0, soil), (1, darker(soil, 0.12))]))
    rnd = random.Random(seed)
    for _ in range(3):
        px, py = rnd.uniform(x + 5, x + w - 5), rnd.uniform(y + 5, y + h - 5)
        r = rnd.uniform(1.6, 3.2)
        a.ellipse(px, py, r * 1.3, r, fill=darker(soil, 0.22))
        a.ellipse(px - 0.5, py - 0.5, r * 0.6, r * 0.4, fill=lighter(soil, 0.2))


def topLayer(a, p, left=False, right=False, x0=0, x1=CELL, depth=10):
    # The surface layer (grass, sand, snow, moss ...) with a soft scalloped lower edge that tiles every 16 points.
    d = ["M%s 0" % x0]
    d.append("L%s 0" % x1)
    steps = 16
    for i in range(steps, -1, -1):
        x = x0 + (x1 - x0) * i / steps
        y = depth + 2.5 * math.cos(2 * math.pi * x / 16)
        d.append("L%.2f %.2f" % (x, y))
    d.append("Z")
    a.path("".join(d), fill=a.linear([(0, lighter(p.top, 0.25)), (1, p.top)]))
    a.path("".join(d[2:-1]).replace("L", "M", 1), fill="none", stroke=p.topDark, stroke_width=1.6)
    a.rect(x0, 2, x1 - x0, 2.2, fill="#ffffff", opacity=0.35)


def edge(a, side, p, width=2.2):
    ink = darker(p.soilDark, 0.35)
    if side == "top":
        a.line(0, 0.9, CELL, 0.9, stroke=INK, stroke_width=width * 0.9)
    elif side == "left":
        a.line(0.9, 0, 0.9, CELL, stroke=ink, stroke_width=width * 0.9)
    elif side == "right":
        a.line(CELL - 0.9, 0, CELL - 0.9, CELL, stroke=ink, stroke_width=width * 0.9)
    elif side == "bottom":
        a.line(0, CELL - 0.9, CELL, CELL - 0.9, stroke=ink, stroke_width=width * 0.9)


def tileGround(world, kind, bg=False):
    p0 = WORLDS[world]
    if bg:
        p = scenery.Palette(**dict(p0.__dict__))
        p.soil = mix(p0.soil, p0.skyBottom, 0.45)
        p.soilDark = mix(p0.soilDark, p0.skyBottom, 0.45)
        p.top = mix(p0.top, p0.skyBottom, 0.45)
        p.topDark = mix(p0.topDark, p0.skyBottom, 0.45)
    else:
        p = p0

    def draw(a):
        seed = world * 100 + len(kind)
        hasTop = kind.startswith("top") or kind.startswith("float")
        floating = kind.startswith("float")
        left = kind.endswith("left") or kind in ("top_single", "float")
        right = kind.endswith("right") or kind in ("top_single", "float")
        bottom = kind.startswith("bottom") or floating
        if floating or (hasTop and (left or right)):
            # Rounded outer corners: draw the soil as a rounded shape.
            r = 7
            tl = r if left else 0
            tr = r if right else 0
            bl = r if (left and bottom) else 0
            br = r if (right and bottom) else 0
            d = ("M%s 0 L%s 0 Q%s 0 %s %s L%s %s Q%s %s %s %s L%s %s Q%s %s %s %s L0 %s Q0 0 %s 0 Z" %
                 (tl, CELL - tr, CELL, CELL, tr, CELL, CELL - br, CELL, CELL, CELL - br, CELL, bl, CELL, 0, CELL,
                  0, CELL - bl, tl, tl))
            clip = a.clip('<path d="%s"/>' % d)
            a.group(clip=clip)
            soilFill(a, p, seed=seed)
            topLayer(a, p)
            a.end()
            # Top edge
            a.line(tl, 1, CELL - tr, 1, stroke=INK, stroke_width=2)
            _cornerStrokes(a, left, right, bottom, r)
            return
        soilFill(a, p, seed=seed)
        if hasTop:
            topLayer(a, p)
            edge(a, "top", p)
        if left:
            edge(a, "left", p)
        if right:
            edge(a, "right", p)
        if bottom:
            edge(a, "bottom", p)
    return draw


def _cornerStrokes(a, left, right, bottom, r):
    s = dict(fill="none", stroke=INK, stroke_width=2)
    if left:
        a.path("M%s 1 Q1 1 1 %s L1 %s" % (r, r, CELL - (r if bottom else 0)), **s)
    if right:
        a.path("M%s 1 Q%s 1 %s %s L%s %s" % (CELL - r, CELL - 1, CELL - 1, r, CELL - 1, CELL - (r if bottom else 0)),
               **s)
    if bottom:
        a.path("M%s %s Q%s %s %s %s L%s %s Q%s %s %s %s" % (
            1 if left else 0, CELL - (r if left else 0), 1, CELL - 1, r if left else 0, CELL - 1,
            CELL - (r if right else 0), CELL - 1, CELL - 1, CELL - 1, CELL - (1 if right else 0),
            CELL - (r if right else 0)), **s)


def stoneBlock(a, p, color=None, inset=1.2, radius=4):
    color = color or p.rock
    a.rect(inset, inset, CELL - 2 * inset, CELL - 2 * inset, rx=radius, fill=a.shade(color, 0.25, 0.25),
           stroke=INK, stroke_width=2)
    a.rect(4, 4, CELL - 8, 3, rx=1.5, fill="#ffffff", opacity=0.35)
    a.path("M6 %s L%s %s" % (CELL - 6, CELL - 6, CELL - 6), stroke=darker(color, 0.3), stroke_width=1.5)


def tileBlock(world):
    p = WORLDS[world]

    def draw(a):
        stoneBlock(a, p)
        a.circle(9, 10, 1.6, fill=darker(p.rock, 0.35))
        a.circle(23, 10, 1.6, fill=darker(p.rock, 0.35))
        a.circle(9, 22, 1.6, fill=darker(p.rock, 0.35))
        a.circle(23, 22, 1.6, fill=darker(p.rock, 0.35))
    return draw


def tileBrick(world):
    p = WORLDS[world]
    brick = {1: "#d9743a", 2: "#d8964c", 3: "#8fb8e0", 4: "#7a62a8", 5: "#8a4a3a"}[world]

    def draw(a):
        a.rect(1, 1, CELL - 2, CELL - 2, rx=2, fill=darker(brick, 0.45), stroke=INK, stroke_width=2)
        rows = [(2, 0), (10.5, 8), (19, 0), (27.5, 8)]
        for y, off in rows[:3]:
            x = -off + 2
            while x < CELL - 2:
                x0, x1 = max(x, 2.5), min(x + 14, CELL - 2.5)
                if x1 - x0 > 2:
                    a.rect(x0, y + 0.5, x1 - x0, 7.5, rx=1.2, fill=a.shade(brick, 0.25, 0.2))
                    a.rect(x0 + 1, y + 1.2, x1 - x0 - 2, 1.5, fill="#ffffff", opacity=0.3)
                x += 16
        a.rect(2.5, 27.5, CELL - 5, 2.5, fill=darker(brick, 0.2))
    return draw


def tileUsed(world):
    p = WORLDS[world]

    def draw(a):
        stoneBlock(a, p, color=mix(p.rock, "#8a7a6a", 0.5))
        for x, y in ((6, 6), (26, 6), (6, 26), (26, 26)):
            a.circle(x, y, 1.8, fill=darker(p.rock, 0.45))
    return draw


def questionBlock(frameIndex):
    def draw(a):
        base = "#ffb52e" if frameIndex == 1 else "#ffc84a"
        a.rect(1.2, 1.2, 29.6, 29.6, rx=4, fill=a.shade(base, 0.3, 0.25), stroke=INK, stroke_width=2)
        a.rect(4, 3.5, 24, 3, rx=1.5, fill="#ffffff", opacity=0.45)
        for x, y in ((5, 5), (27, 5), (5, 27), (27, 27)):
            a.circle(x, y, 1.6, fill=darker(base, 0.45))
        glow = "#ffffff" if frameIndex == 2 else "#fff3c0"
        a.text("?", 16, 17, 22, fill=glow, stroke=darker(base, 0.55), strokeWidth=2.2, shadow=True)
    return draw


def starBlock(world, index):
    p = WORLDS[world]

    def draw(a):
        if index == 3:
            stoneBlock(a, p, color=mix(p.rock, "#7a6a5a", 0.55))
            a.path(roundedPolyPath(starPoints(16, 16.5, 9, 4), 1), fill=darker(p.rock, 0.35))
            return
        base = mix(p.accent, "#ffffff", 0.15) if index == 1 else mix(p.accent, "#ffffff", 0.35)
        a.rect(1.2, 1.2, 29.6, 29.6, rx=4, fill=a.shade(base, 0.3, 0.3), stroke=INK, stroke_width=2)
        a.rect(4, 3.5, 24, 3, rx=1.5, fill="#ffffff", opacity=0.45)
        motifs.drawAt(a, motifs.star, 16, 16.5, 22 if index == 1 else 24)
    return draw


def tileWeak(world, level, crack=0):
    """Crumbling block: level 1 sound, 2 cracked, 3 nearly broken; crack > 0 draws only a crack overlay."""
    p = WORLDS[world]
    color = mix(p.rock, p.soil, 0.4)

    cracks = {
        1: ["M16 2 L14 9 L18 14", "M2 20 L8 18"],
        2: ["M16 2 L14 9 L18 14 L15 21", "M2 20 L8 18 L12 22", "M30 10 L24 14 L25 19"],
        3: ["M16 2 L14 9 L18 14 L15 21 L17 30", "M2 20 L8 18 L12 22 L15 21", "M30 10 L24 14 L25 19 L18 14",
            "M8 2 L10 7 L14 9", "M30 26 L24 24 L17 30"],
    }

    def draw(a):
        if crack:
            # Overlay frames: the next cracks growing, drawn over the block.
            n = {1: 1, 2: 2, 3: 3}[crack]
            lines = cracks[min(level + 1, 3)][:max(1, len(cracks[min(level + 1, 3)]) * n // 3)]
            for d in lines:
                a.path(d, fill="none", stroke="#ffffff", stroke_width=2.6, opacity=0.35 + 0.15 * n)
                a.path(d, fill="none", stroke=INK, stroke_width=1.4)
            if crack == 3 or (level == 3 and crack == 2):
                rnd = random.Random(world * 10 + level)
                for _ in range(4):
                    x, y = rnd.uniform(4, 28), rnd.uniform(24, 30)
                    a.rect(x, y, 2.5, 2.5, fill=darker(color, 0.3), transform="rotate(30 %s %s)" % (x, y))
            return
        a.rect(1.2, 1.2, 29.6, 29.6, rx=3, fill=a.shade(color, 0.25, 0.3), stroke=INK, stroke_width=2)
        a.rect(4, 3.5, 24, 2.5, rx=1.2, fill="#ffffff", opacity=0.3)
        a.line(2, 16, 30, 16, stroke=darker(color, 0.25), stroke_width=1.2)
        a.line(16, 2, 16, 16, stroke=darker(color, 0.25), stroke_width=1.2)
        a.line(9, 16, 9, 30, stroke=darker(color, 0.25), stroke_width=1.2)
        a.line(24, 16, 24, 30, stroke=darker(color, 0.25), stroke_width=1.2)
        if level >= 2:
            for d in cracks[level - 1]:
                a.path(d, fill="none", stroke=INK, stroke_width=1.5)
    return draw


def tilePit(world):
    p = WORLDS[world]

    def draw(a):
        if world == 1:
            a.rect(0, 8, 32, 24, fill="#4a7a3a")
            for i in range(4):
                x = i * 8 + 4
                a.poly([(x - 4, 32), (x, 10), (x + 4, 32)], fill=a.linear([(0, "#e8f0e0"), (1, "#8a9a80")]),
                       stroke=INK, stroke_width=1.3)
        else:
            liquid = {2: "#c98a3a", 3: "#4fa8ff", 4: "#a040ff", 5: "#5ab04a"}[world]
            a.rect(0, 6, 32, 26, fill=a.linear([(0, lighter(liquid, 0.25)), (1, darker(liquid, 0.35))]))
            a.path("M0 7 Q4 4 8 7 T16 7 T24 7 T32 7", fill="none", stroke=lighter(liquid, 0.55), stroke_width=2)
            a.line(0, 6, 32, 6, stroke=INK, stroke_width=1.2, opacity=0.6)
            for x, y in ((8, 16), (22, 22), (14, 27)):
                a.circle(x, y, 1.8, fill=lighter(liquid, 0.5), opacity=0.7)
    return draw


def tileGhost(world):
    p = WORLDS[world]

    def draw(a):
        base = mix(p.accent, "#ffffff", 0.4)
        a.rect(1.5, 1.5, 29, 29, rx=5, fill=base, opacity=0.55)
        a.rect(1.5, 1.5, 29, 29, rx=5, fill="none", stroke=INK, stroke_width=2, stroke_dasharray="5 3")
        a.circle(11, 14, 2.4, fill=INK, opacity=0.7)
        a.circle(21, 14, 2.4, fill=INK, opacity=0.7)
        a.path("M11 21 Q16 24 21 21", fill="none", stroke=INK, stroke_width=1.6, opacity=0.7)
    return draw


def ghostRockCommon(a):
    a.rect(1.5, 1.5, 29, 29, rx=5, fill=a.shade("#b9a8e0", 0.3, 0.25), opacity=0.85, stroke=INK, stroke_width=2)
    a.rect(5, 4, 22, 3, rx=1.5, fill="#ffffff", opacity=0.4)
    a.circle(11, 14, 2.4, fill=INK)
    a.circle(21, 14, 2.4, fill=INK)
    a.path("M11 21 Q16 24 21 21", fill="none", stroke=INK, stroke_width=1.6)


def tileRope(world):
    p = WORLDS[world]
    color = {1: "#c9a05a", 2: "#c9a05a", 3: "#a8b8c8", 4: "#8a7ab0", 5: "#5a8a3a"}[world]

    def draw(a):
        a.rect(3, 0, 6, 32, fill=color, stroke=INK, stroke_width=1.4)
        for y in range(-4, 36, 6):
            a.line(3.6, y, 8.4, y + 5, stroke=darker(color, 0.35), stroke_width=1.4)
    return draw


def tileRoot(world, variant):
    p = WORLDS[world]

    def draw(a):
        if world == 3:
            # Icicles
            for x, l in ((6, 20 if variant == 1 else 14), (16, 28 if variant == 1 else 22), (25, 16 if variant == 1 else 26)):
                a.poly([(x - 4, 0), (x, l), (x + 4, 0)], fill=a.linear([(0, "#ffffff"), (1, "#9fdcff")]), stroke=INK,
                       stroke_width=1.2)
            return
        if world == 4:
            for x, l in ((8, 22 if variant == 1 else 12), (22, 14 if variant == 1 else 26)):
                a.poly([(x - 6, 0), (x, l), (x + 6, 0)], fill=p.soil, stroke=INK, stroke_width=1.2)
                a.circle(x, l - 3, 2, fill=p.accent, opacity=0.9)
            return
        color = {1: "#8a5a34", 2: "#9a7a4a", 5: "#4a3a2a"}[world]
        leaf = {1: "#5fb84a", 2: "#8ab04a", 5: "#6a8a3a"}[world]
        paths = ["M8 0 Q6 10 10 16 Q14 22 10 30", "M20 0 Q24 8 20 14 Q17 20 22 26"] if variant == 1 else \
            ["M12 0 Q16 10 12 18 Q9 24 13 30", "M24 0 Q20 6 25 12"]
        for d in paths:
            a.path(d, fill="none", stroke=INK, stroke_width=4.2, stroke_linecap="round")
            a.path(d, fill="none", stroke=color, stroke_width=2.2, stroke_linecap="round")
        for x, y in ((10, 16), (20, 14), (12, 28)) if variant == 1 else ((12, 18), (25, 12)):
            a.ellipse(x + 3, y, 3.5, 2, fill=leaf, stroke=INK, stroke_width=0.9, transform="rotate(-30 %s %s)" % (x, y))
    return draw


def bush(world):
    p = WORLDS[world]

    def draw(a):
        if world == 2:
            scenery.cactus(a, 18, 30, 26)
            return
        if world == 4:
            for x, h in ((10, 18), (20, 26), (28, 14)):
                scenery.crystal(a, x, 30, h, p.accent)
            return
        if world == 5:
            scenery.mushroom(a, 12, 30, 22, "#d8443a")
            scenery.mushroom(a, 26, 30, 16, "#a84ad8")
            return
        leaf = {1: "#5fbf4a", 3: "#e8f4ff"}[world]
        for cx, cy, r in ((10, 22, 8), (26, 22, 8), (18, 16, 10)):
            a.circle(cx, cy, r + 1.2, fill=INK)
        a.rect(4, 20, 28, 10, rx=4, fill=INK)
        for cx, cy, r in ((10, 22, 8), (26, 22, 8), (18, 16, 10)):
            a.circle(cx, cy, r, fill=a.shade(leaf, 0.2, 0.2))
        a.rect(5, 21, 26, 8, rx=3, fill=darker(leaf, 0.12))
        a.circle(15, 12, 3, fill="#ffffff", opacity=0.4)
        if world == 1:
            for x, y in ((9, 19), (24, 18)):
                a.circle(x, y, 2, fill="#ff7fb0", stroke=INK, stroke_width=0.8)
    return draw


def waterBlock(world):
    p = WORLDS[world]

    def draw(a):
        color = mix(p.rock, p.water, 0.35)
        a.rect(1.2, 1.2, 29.6, 29.6, rx=6, fill=a.shade(color, 0.2, 0.3), stroke=INK, stroke_width=2)
        a.path("M2 8 Q8 4 12 9 Q16 3 22 8 Q26 4 30 8 L30 12 Q16 8 2 12 Z", fill="#5aa05a", opacity=0.7)
        a.circle(10, 20, 2.2, fill=darker(color, 0.3))
        a.circle(22, 24, 1.6, fill=darker(color, 0.3))
    return draw


def weed(world, variant):
    p = WORLDS[world]
    color = {1: "#4fb04a", 2: "#7ab04a", 3: "#4ac0b0", 4: "#8a5ad8", 5: "#5a9a4a"}[world]

    def draw(a):
        blades = [(10, 0.0), (18, 0.6), (25, 1.2)] if variant == 1 else [(8, 0.8), (16, 0.2), (24, 1.6)]
        for x, ph in blades:
            d = "M%.1f 32 Q%.1f 22 %.1f 16 T%.1f 2" % (x - 2, x + 6 * math.sin(ph), x, x + 4 * math.cos(ph))
            a.path(d, fill="none", stroke=INK, stroke_width=5, stroke_linecap="round")
            a.path(d, fill="none", stroke=color, stroke_width=3, stroke_linecap="round")
    return draw


def coral(world):
    p = WORLDS[world]
    color = {1: "#ff7f8a", 2: "#ffa060", 3: "#a0d8ff", 4: "#d07aff", 5: "#ff6a4a"}[world]

    def draw(a):
        d = "M16 32 L16 18 M16 22 L8 12 M8 12 L6 4 M8 12 L12 6 M16 20 L24 10 M24 10 L22 3 M24 10 L29 6"
        a.path(d, fill="none", stroke=INK, stroke_width=6, stroke_linecap="round")
        a.path(d, fill="none", stroke=color, stroke_width=3.6, stroke_linecap="round")
    return draw


def stones(world):
    p = WORLDS[world]

    def draw(a):
        for x, y, rx, ry in ((10, 26, 8, 5.5), (22, 27, 7, 4.5), (16, 22, 5, 4)):
            a.ellipse(x, y, rx, ry, fill=a.shade(p.rock, 0.25, 0.3), stroke=INK, stroke_width=1.4)
    return draw


TILE_KINDS = ("top", "top_left", "top_right", "top_single", "fill", "left", "right", "bottom", "bottom_left",
              "bottom_right", "float", "float_left", "float_mid", "float_right")


def worldTileNames(w):
    names = ["w%d_ground_%s.png" % (w, k) for k in TILE_KINDS]
    names += ["w%d_bg_top.png" % w, "w%d_bg_fill.png" % w]
    names += ["w%d_%s.png" % (w, k) for k in ("block", "brick", "used", "pit", "ghost", "rope", "root_1", "root_2",
                                              "bush", "water_block", "weed_1", "weed_2", "coral", "stones")]
    names += weakNames(w)
    names += ["World%d_tile_star%d.png" % (w, i) for i in (1, 2, 3)]
    return names


def weakNames(w):
    names = []
    for level, stem in ((1, "w%d_weak_1" % w), (2, "w%d_weak_2" % w), (3, "w%d_weak_3" % w)):
        names.append(stem + ".png")
        for c in ((1, 2, 3) if level < 3 else (1, 2)):
            names.append("%s%d.png" % (stem, c))
    return names


def registerWorld(w):
    for kind in TILE_KINDS:
        addFrame("w%d_ground_%s.png" % (w, kind), CELL, CELL, tileGround(w, kind))
    addFrame("w%d_bg_top.png" % w, CELL, CELL, tileGround(w, "top", bg=True))
    addFrame("w%d_bg_fill.png" % w, CELL, CELL, tileGround(w, "fill", bg=True))
    addFrame("w%d_block.png" % w, CELL, CELL, tileBlock(w))
    addFrame("w%d_brick.png" % w, CELL, CELL, tileBrick(w))
    addFrame("w%d_used.png" % w, CELL, CELL, tileUsed(w))
    addFrame("w%d_pit.png" % w, CELL, CELL, tilePit(w))
    addFrame("w%d_ghost.png" % w, CELL, CELL, tileGhost(w))
    addFrame("w%d_rope.png" % w, 12, CELL, tileRope(w))
    addFrame("w%d_root_1.png" % w, CELL, CELL, tileRoot(w, 1))
    addFrame("w%d_root_2.png" % w, CELL, CELL, tileRoot(w, 2))
    addFrame("w%d_bush.png" % w, 36, 32, bush(w))
    addFrame("w%d_water_block.png" % w, CELL, CELL, waterBlock(w))
    addFrame("w%d_weed_1.png" % w, CELL, CELL, weed(w, 1))
    addFrame("w%d_weed_2.png" % w, CELL, CELL, weed(w, 2))
    addFrame("w%d_coral.png" % w, CELL, CELL, coral(w))
    addFrame("w%d_stones.png" % w, CELL, CELL, stones(w))
    for level in (1, 2, 3):
        stem = "w%d_weak_%d" % (w, level)
        addFrame(stem + ".png", CELL, CELL, tileWeak(w, level))
        for c in ((1, 2, 3) if level < 3 else (1, 2)):
            addFrame("%s%d.png" % (stem, c), CELL, CELL, tileWeak(w, level, c))
    for i in (1, 2, 3):
        addFrame("World%d_tile_star%d.png" % (w, i), CELL, CELL, starBlock(w, i))
    addFrame("far_bg_%d.png" % w, FAR_W, FAR_H, farBackground(w))
    addFrame("parallax%d_11.png" % w, FAR_W, NEAR_H, nearItem(w, 1))
    addFrame("parallax%d_12.png" % w, FAR_W, NEAR_H, nearItem(w, 2))
    addFrame("parallax%d_21.png" % w, FAR_W, DEEP_H, deepItem(w, 1))
    addFrame("parallax%d_22.png" % w, FAR_W, DEEP_H, deepItem(w, 2))


for _w in WORLDS:
    registerWorld(_w)

addFrame("tiledauhoi_1.png", CELL, CELL, questionBlock(1))
addFrame("tiledauhoi_2.png", CELL, CELL, questionBlock(2))
addFrame("da_anhien.png", CELL, CELL, ghostRockCommon)
