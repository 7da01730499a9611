"""Landscapes of the five worlds: palettes, skies, hills and other silhouettes.

One palette per world keeps its backgrounds, parallax bands, tiles and map
picture in the same colours.
"""

import math
import random

from artkit import INK, darker, lighter, mix, wavyPath, starPoints


class Palette:
    def __init__(self, **kw):
        self.__dict__.update(kw)


WORLDS = {
    1: Palette(name="Grassland", skyTop="#4fb4ff", skyBottom="#c8f0ff", far="#9ad8a8", near="#5fbf58",
               top="#6cc644", topDark="#3e9a2c", soil="#c0824a", soilDark="#8a5530", rock="#d9b48a",
               accent="#ff7fb0", water="#3fb4ff", sun="#fff3a0"),
    2: Palette(name="Dead Sand", skyTop="#ff9d5c", skyBottom="#ffe3a8", far="#e8b070", near="#d9953f",
               top="#f5cf7a", topDark="#d9a64a", soil="#d08a46", soilDark="#a05f2a", rock="#e9b97a",
               accent="#6bb04a", water="#4fc3c9", sun="#fff0b0"),
    3: Palette(name="Mountain Ice", skyTop="#6fa8e8", skyBottom="#e6f6ff", far="#b8d4f0", near="#8fb8e0",
               top="#f4fbff", topDark="#b9dcf2", soil="#7f93b0", soilDark="#56677f", rock="#a9c7e6",
               accent="#7fe0ff", water="#5fb8ff", sun="#ffffff"),
    4: Palette(name="Darkness Cave", skyTop="#140f22", skyBottom="#3a2b52", far="#33284a", near="#4a3a66",
               top="#8a76b8", topDark="#5e4c8a", soil="#5b4f73", soilDark="#3a3150", rock="#7a6a98",
               accent="#c77dff", water="#3fd0c0", sun="#b8f0ff"),
    5: Palette(name="Abaddon Forest", skyTop="#3a1830", skyBottom="#b4506a", far="#5a2e48", near="#3e3a2e",
               top="#6f9a3a", topDark="#46702a", soil="#6b4530", soilDark="#45291c", rock="#8a6a50",
               accent="#ff5a3c", water="#5aa06a", sun="#ffcf7a"),
}


def sky(a, p, w, h):
    a.rect(0, 0, w, h, fill=a.linear([(0, p.skyTop), (1, p.skyBottom)]))


def periodicRidge(a, w, baseY, bottom, terms, fill, stroke=None, strokeWidth=2.0, opacity=None, steps=160):
    """A silhouette whose top edge repeats every w points, so bands tile seamlessly."""
    d = ["M0 %s" % bottom]
    for i in range(steps + 1):
        x = w * i / steps
        d.append("L%.2f %.2f" % (x, ridgeY(x, w, baseY, terms)))
    d.append("L%s %s Z" % (w, bottom))
    a.path("".join(d), fill=fill, stroke=stroke, stroke_width=strokeWidth if stroke else None, opacity=opacity)


def ridgeY(x, w, baseY, terms):
    y = baseY
    for amp, k, ph in terms:
        y += amp * math.sin(2 * math.pi * k * x / w + ph)
    return y


def fadeMask(a, w, h, fadeFrom):
    """A mask that fades the band out toward its bottom edge."""
    mid = a.uid("m")
    grad = a.linear([(0, "#ffffff"), (fadeFrom / h, "#ffffff"), (1, "#ffffff", 0.0)])
    a.defs.append('<mask id="%s" maskUnits="userSpaceOnUse" x="0" y="0" width="%s" height="%s">'
                  '<rect width="%s" height="%s" fill="%s"/></mask>' % (mid, w, h, w, h, grad))
    return "url(#%s)" % mid


def cloudBlob(a, cx, cy, w, color="#ffffff", opacity=0.95, outline=True):
    """A puffy cloud of overlapping circles, w points wide."""
    r = w / 5.0
    circles = [(-1.6, 0.2, 0.8), (-0.8, -0.35, 1.05), (0.25, -0.6, 1.25), (1.25, -0.2, 0.95), (1.9, 0.25, 0.7)]
    a.group(opacity=opacity)
    if outline:
        for dx, dy, k in circles:
            a.circle(cx + dx * r, cy + dy * r, k * r + 1.6, fill=mix(color, "#5a7aa0", 0.45))
        a.rect(cx - 1.6 * r, cy, 3.5 * r, 0.8 * r + 1.6, rx=0.4 * r, fill=mix(color, "#5a7aa0", 0.45))
    for dx, dy, k in circles:
        a.circle(cx + dx * r, cy + dy * r, k * r, fill=color)
    a.rect(cx - 1.6 * r, cy, 3.5 * r, 0.8 * r, rx=0.4 * r, fill=mix(color, "#c0d4ea", 0.5))
    a.end()


def pine(a, x, baseY, h, color, snow=False, outline=INK):
    w = h * 0.5
    pts = [(x, baseY - h), (x + w * 0.35, baseY - h * 0.62), (x + w * 0.2, baseY - h * 0.62),
           (x + w * 0.55, baseY - h * 0.3), (x + w * 0.3, baseY - h * 0.3), (x + w * 0.7, baseY - h * 0.08),
           (x - w * 0.7, baseY - h * 0.08), (x - w * 0.3, baseY - h * 0.3), (x - w * 0.55, baseY - h * 0.3),
           (x - w * 0.2, baseY - h * 0.62), (x - w * 0.35, baseY - h * 0.62)]
    a.rect(x - h * 0.05, baseY - h * 0.1, h * 0.1, h * 0.12, fill="#6b4a2e", stroke=outline, stroke_width=1.2)
    a.poly(pts, fill=color, stroke=outline, stroke_width=1.5)
    if snow:
        a.poly([(x, baseY - h), (x + w * 0.22, baseY - h * 0.76), (x, baseY - h * 0.8), (x - w * 0.22, baseY - h * 0.76)],
               fill="#ffffff")


def roundTree(a, x, baseY, h, leaf, trunk="#8a5a34", outline=INK):
    a.rect(x - h * 0.07, baseY - h * 0.45, h * 0.14, h * 0.45, fill=trunk, stroke=outline, stroke_width=1.5)
    r = h * 0.3
    a.circle(x - r * 0.6, baseY - h * 0.55, r * 0.8, fill=darker(leaf, 0.12), stroke=outline, stroke_width=1.5)
    a.circle(x + r * 0.6, baseY - h * 0.58, r * 0.85, fill=darker(leaf, 0.06), stroke=outline, stroke_width=1.5)
    a.circle(x, baseY - h * 0.75, r, fill=leaf, stroke=outline, stroke_width=1.5)
    a.circle(x - r * 0.3, baseY - h * 0.85, r * 0.35, fill=lighter(leaf, 0.35), opacity=0.6)


def deadTree(a, x, baseY, h, color, outline=INK):
    d = ("M%.1f %.1f L%.1f %.1f L%.1f %.1f L%.1f %.1f L%.1f %.1f L%.1f %.1f L%.1f %.1f L%.1f %.1f "
         "L%.1f %.1f L%.1f %.1f Z") % (
        x - h * 0.06, baseY, x - h * 0.04, baseY - h * 0.55, x - h * 0.3, baseY - h * 0.8,
        x - h * 0.26, baseY - h * 0.84, x - h * 0.02, baseY - h * 0.65, x + h * 0.02, baseY - h,
        x + h * 0.06, baseY - h, x + h * 0.05, baseY - h * 0.6, x + h * 0.28, baseY - h * 0.75, x + h * 0.06, baseY)
    a.path(d, fill=color, stroke=outline, stroke_width=1.5)


def cactus(a, x, baseY, h, color="#5aa84a", outline=INK):
    w = h * 0.22
    a.rect(x - w / 2, baseY - h, w, h, rx=w / 2, fill=color, stroke=outline, stroke_width=1.5)
    a.path("M%.1f %.1f Q%.1f %.1f %.1f %.1f L%.1f %.1f" % (x - w / 2, baseY - h * 0.45, x - w * 1.6, baseY - h * 0.45,
                                                           x - w * 1.6, baseY - h * 0.75, x - w * 1.6, baseY - h * 0.8),
           fill="none", stroke=outline, stroke_width=w * 0.7 + 3, stroke_linecap="round")
    a.path("M%.1f %.1f Q%.1f %.1f %.1f %.1f L%.1f %.1f" % (x - w / 2, baseY - h * 0.45, x - w * 1.6, baseY - h * 0.45,
                                                           x - w * 1.6, baseY - h * 0.75, x - w * 1.6, baseY - h * 0.8),
           fill="none", stroke=color, stroke_width=w * 0.7, stroke_linecap="round")
    a.path("M%.1f %.1f Q%.1f %.1f %.1f %.1f" % (x + w / 2, baseY - h * 0.3, x + w * 1.5, baseY - h * 0.3,
                                                x + w * 1.5, baseY - h * 0.6),
           fill="none", stroke=outline, stroke_width=w * 0.6 + 3, stroke_linecap="round")
    a.path("M%.1f %.1f Q%.1f %.1f %.1f %.1f" % (x + w / 2, baseY - h * 0.3, x + w * 1.5, baseY - h * 0.3,
                                                x + w * 1.5, baseY - h * 0.6),
           fill="none", stroke=color, stroke_width=w * 0.6, stroke_linecap="round")
    a.line(x, baseY - h * 0.9, x, baseY - h * 0.1, stroke=darker(color, 0.25), stroke_width=1.2)


def crystal(a, x, baseY, h, color, outline=INK):
    w = h * 0.35
    pts = [(x - w / 2, baseY), (x - w / 2, baseY - h * 0.7), (x, baseY - h), (x + w / 2, baseY - h * 0.7), (x + w / 2, baseY)]
    a.poly(pts, fill=a.linear([(0, lighter(color, 0.5)), (1, darker(color, 0.2))], 0, 0, 1, 0), stroke=outline,
           stroke_width=1.5)
    a.poly([(x, baseY - h), (x + w / 2, baseY - h * 0.7), (x + w / 2, baseY), (x, baseY)], fill="#000000", opacity=0.15)


def mushroom(a, x, baseY, h, cap, outline=INK):
    a.rect(x - h * 0.12, baseY - h * 0.55, h * 0.24, h * 0.55, rx=h * 0.08, fill="#f2e6d0", stroke=outline,
           stroke_width=1.3)
    a.path("M%.1f %.1f Q%.1f %.1f %.1f %.1f Z" % (x - h * 0.45, baseY - h * 0.5, x, baseY - h * 1.25,
                                                  x + h * 0.45, baseY - h * 0.5),
           fill=a.shade(cap, 0.3, 0.2), stroke=outline, stroke_width=1.3)
    for dx, dy, r in ((-0.18, -0.7, 0.07), (0.12, -0.8, 0.06), (0.22, -0.6, 0.05)):
        a.circle(x + dx * h, baseY + dy * h, r * h, fill="#fff4e8")


def scatter(seed, n, x0, x1):
    rnd = random.Random(seed)
    return sorted(rnd.uniform(x0, x1) for _ in range(n))


def sunDisc(a, cx, cy, r, color, glow=True):
    if glow:
        a.circle(cx, cy, r * 2.2, fill=a.radial([(0, color, 0.6), (1, color, 0.0)]))
    a.circle(cx, cy, r, fill=color)


def stars(a, w, h, seed, n, color="#ffffff"):
    rnd = random.Random(seed)
    for _ in range(n):
        x, y, r = rnd.uniform(0, w), rnd.uniform(0, h), rnd.uniform(0.6, 1.8)
        a.circle(x, y, r, fill=color, opacity=rnd.uniform(0.4, 0.9))


def stalactites(a, w, top, length, color, seed, period=None, outline=INK):
    """A row of hanging spikes from y = top; tiles across w."""
    rnd = random.Random(seed)
    x = 0.0
    pts = [(0, top - 10), (0, top)]
    while x < w:
        step = rnd.uniform(18, 42)
        if x + step > w:
            step = w - x
        tip = rnd.uniform(0.3, 1.0) * length
        pts += [(x + step * 0.5, top + tip), (x + step, top)]
        x += step
    pts += [(w, top - 10)]
    a.poly(pts, fill=color, stroke=outline, stroke_width=1.5)


def leaves(a, x, y, r, color, seed, n=6):
    rnd = random.Random(seed)
    for _ in range(n):
        dx, dy = rnd.uniform(-r, r), rnd.uniform(-r * 0.6, r * 0.6)
        a.circle(x + dx, y + dy, rnd.uniform(0.4, 0.7) * r, fill=mix(color, "#000000", rnd.uniform(0, 0.2)))


def starShape(a, cx, cy, r, color):
    a.poly(starPoints(cx, cy, r, r * 0.45), fill=color)
