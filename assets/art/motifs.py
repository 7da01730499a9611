"""Reusable drawings of the game's things (coin, gem, heart, Pocko, ...).

Each motif draws into a 100 x 100 box; Art.place() puts it where a frame
needs it at the size it needs, so a coin looks the same on the HUD, in the
shop and in the level.
"""

import math

from artkit import INK, darker, lighter, mix, starPoints, roundedPolyPath

SW = 5.0  # outline width in motif units

GOLD = "#ffc93c"
RED = "#ff4d5a"
GEM = "#3fd0ff"
POCKO = "#ff9a3c"
POCKO_BELLY = "#ffe3b8"


def drawAt(a, motif, x, y, size, *args, rotate=0.0, flip=False, **kw):
    a.place(x, y, size, rotate, flip)
    motif(a, *args, **kw)
    a.end()


def shine(a, cx, cy, rx, ry, opacity=0.55, rotate=-30):
    a.ellipse(cx, cy, rx, ry, fill="#ffffff", opacity=opacity,
              transform="rotate(%d %s %s)" % (rotate, cx, cy))


def groundShadow(a, cx, cy, rx, ry=None):
    a.ellipse(cx, cy, rx, ry or rx * 0.22, fill="#000000", opacity=0.18)


# Collectibles -------------------------------------------------------------------------------------

def coin(a, phase=0, of=7):
    """A gold coin with a star; phase turns it about its vertical axis (half a turn over 'of')."""
    t = math.cos(math.pi * phase / of)
    sx = max(abs(t), 0.12)
    rx, ry = 42 * sx, 42
    edge = 7 * math.sqrt(max(0.0, 1 - sx * sx))
    side = 1 if t >= 0 else -1
    face = a.linear([(0, "#fff3a8"), (0.5, GOLD), (1, "#e08a12")], 0, 0, 1, 1)
    if edge > 0.5:
        a.ellipse(50 + side * edge, 50, rx, ry, fill="#c9720f", stroke=INK, stroke_width=SW)
        a.rect(50 + min(0, side * edge), 8, abs(edge), 84, fill="#c9720f")
    a.ellipse(50, 50, rx, ry, fill=face, stroke=INK, stroke_width=SW)
    a.ellipse(50, 50, rx * 0.72, ry * 0.72, fill="none", stroke="#d98a14", stroke_width=4)
    if sx > 0.3:
        pts = [(50 + (x - 50) * sx, y) for x, y in starPoints(50, 51, 22, 10)]
        a.poly(pts, fill="#ffe680", stroke="#c97a10", stroke_width=3)
    shine(a, 50 - rx * 0.4, 30, max(rx * 0.22, 1.5), 9, 0.6)


def gem(a, color=GEM):
    dark, light = darker(color, 0.3), lighter(color, 0.55)
    outline = [(28, 14), (72, 14), (92, 38), (50, 92), (8, 38)]
    a.poly(outline, fill=color, stroke=INK, stroke_width=SW)
    a.poly([(28, 14), (72, 14), (62, 38), (38, 38)], fill=light)
    a.poly([(8, 38), (28, 14), (38, 38)], fill=lighter(color, 0.3))
    a.poly([(92, 38), (72, 14), (62, 38)], fill=color)
    a.poly([(8, 38), (38, 38), (50, 92)], fill=color)
    a.poly([(38, 38), (62, 38), (50, 92)], fill=lighter(color, 0.2))
    a.poly([(62, 38), (92, 38), (50, 92)], fill=dark)
    a.poly(outline, fill="none", stroke=INK, stroke_width=SW)
    a.poly([(36, 20), (48, 20), (42, 32)], fill="#ffffff", opacity=0.8)


def heart(a, color=RED):
    d = ("M50 88 C 18 66 6 48 8 32 C 10 14 30 6 42 16 C 46 19 48 22 50 26 "
         "C 52 22 54 19 58 16 C 70 6 90 14 92 32 C 94 48 82 66 50 88 Z")
    a.path(d, fill=a.shade(color, 0.25, 0.3), stroke=INK, stroke_width=SW)
    shine(a, 28, 30, 10, 6, 0.65, -35)


def star(a, color=GOLD, filled=True):
    pts = starPoints(50, 54, 46, 21)
    if filled:
        a.path(roundedPolyPath(pts, 4), fill=a.linear([(0, "#fff6b0"), (0.6, color), (1, "#ef9a1a")]),
               stroke=INK, stroke_width=SW)
        a.path(roundedPolyPath(starPoints(50, 54, 30, 14), 3), fill="#ffffff", opacity=0.25)
        shine(a, 40, 36, 6, 4, 0.7)
    else:
        a.path(roundedPolyPath(pts, 4), fill="#6b5a4e", stroke=INK, stroke_width=SW)
        a.path(roundedPolyPath(starPoints(50, 56, 34, 15), 3), fill="#4b3d34")


def iceCream(a, scoop="#ff8fb8", scoop2="#fff4d6"):
    # Cone with a waffle pattern, two scoops, upright.
    cone = [(28, 48), (72, 48), (50, 96)]
    a.poly(cone, fill=a.linear([(0, "#f0b35a"), (1, "#c9782a")], 0, 0, 1, 0), stroke=INK, stroke_width=SW)
    clip = a.clip('<polygon points="28,48 72,48 50,96"/>')
    a.group(clip=clip)
    for i in range(-3, 6):
        a.line(20 + i * 10, 48, 40 + i * 10, 98, stroke="#a55f1e", stroke_width=2.5)
        a.line(80 - i * 10, 48, 60 - i * 10, 98, stroke="#a55f1e", stroke_width=2.5)
    a.end()
    a.poly(cone, fill="none", stroke=INK, stroke_width=SW)
    a.circle(50, 40, 22, fill=a.shade(scoop2, 0.2, 0.15), stroke=INK, stroke_width=SW)
    a.path("M26 46 Q30 56 38 50 Q44 58 50 50 Q56 58 62 50 Q70 56 74 46 Q74 34 50 32 Q26 34 26 46 Z",
           fill=a.shade(scoop, 0.25, 0.2), stroke=INK, stroke_width=SW)
    a.circle(50, 20, 9, fill=a.shade(scoop, 0.15, 0.2), stroke=INK, stroke_width=SW * 0.8)
    a.circle(50, 10, 4, fill="#e8344a", stroke=INK, stroke_width=3)
    shine(a, 40, 38, 6, 3.5, 0.6)


def banana(a):
    d = "M20 30 Q24 78 74 80 Q86 80 90 74 Q70 72 54 62 Q36 50 32 26 Z"
    a.path(d, fill=a.linear([(0, "#fff07a"), (1, "#f2b61e")], 0, 0, 1, 1), stroke=INK, stroke_width=SW)
    a.path("M30 36 Q34 64 66 74", fill="none", stroke="#d99a14", stroke_width=3)
    a.rect(22, 16, 10, 14, rx=3, fill="#6b4a22", stroke=INK, stroke_width=3.5, transform="rotate(-12 27 23)")


def quill(a):
    # A porcupine quill lying horizontally, pointing right.
    a.path("M8 44 L70 40 L94 50 L70 60 L8 56 Q2 50 8 44 Z",
           fill=a.linear([(0, "#f5ede0"), (1, "#b8a890")]), stroke=INK, stroke_width=SW)
    a.path("M8 44 L30 43 L30 57 L8 56 Q2 50 8 44 Z", fill="#5a3e2b")
    a.line(30, 50, 84, 50, stroke="#ffffff", stroke_width=2.5, opacity=0.6)


def lifeDrop(a):
    """The life pickup: a Pocko head in a bubble."""
    a.circle(50, 50, 44, fill=a.radial([(0, "#e9fbff", 0.9), (0.8, "#8fdcff", 0.75), (1, "#58b8ea", 0.9)]),
             stroke=INK, stroke_width=SW)
    a.place(50, 54, 70)
    pockoHead(a, "happy")
    a.end()
    shine(a, 30, 24, 12, 6, 0.8)


# Pocko -------------------------------------------------------------------------------------------

def pockoHead(a, mood="happy"):
    """Pocko's round body seen from the front (it is all head)."""
    body = a.radial([(0, lighter(POCKO, 0.35)), (0.7, POCKO), (1, darker(POCKO, 0.2))], 0.4, 0.35, 0.65)
    # Sprout on top: Pocko's mark.
    a.path("M50 20 Q48 10 52 4", fill="none", stroke=INK, stroke_width=SW + 1)
    a.path("M52 6 Q66 -2 74 8 Q64 16 52 8 Z", fill="#7bd14a", stroke=INK, stroke_width=SW * 0.8)
    a.path("M50 8 Q38 0 30 8 Q40 16 50 10 Z", fill="#5cb338", stroke=INK, stroke_width=SW * 0.8)
    a.ellipse(50, 56, 42, 38, fill=body, stroke=INK, stroke_width=SW)
    a.ellipse(50, 70, 24, 18, fill=POCKO_BELLY, opacity=0.9)
    shine(a, 30, 34, 9, 5, 0.6)
    # Cheeks
    a.ellipse(24, 64, 7, 4.5, fill="#ff6f6f", opacity=0.55)
    a.ellipse(76, 64, 7, 4.5, fill="#ff6f6f", opacity=0.55)
    eye = "#2a1a12"
    if mood == "sad":
        for x in (36, 64):
            a.ellipse(x, 54, 6.5, 8, fill=eye)
            a.circle(x - 2, 51, 2.4, fill="#ffffff")
        a.path("M28 42 L42 46", stroke=INK, stroke_width=3.5, fill="none")
        a.path("M72 42 L58 46", stroke=INK, stroke_width=3.5, fill="none")
        a.path("M40 76 Q50 68 60 76", fill="none", stroke=INK, stroke_width=4)
        a.path("M66 62 Q70 70 66 74 Q62 70 66 62 Z", fill="#7fd0ff", stroke=INK, stroke_width=2)
    elif mood == "wink":
        a.ellipse(36, 54, 6.5, 8.5, fill=eye)
        a.circle(34, 51, 2.6, fill="#ffffff")
        a.path("M58 55 Q64 49 70 55", fill="none", stroke=eye, stroke_width=4)
        a.path("M38 68 Q50 82 62 68 Z", fill="#b8333b", stroke=INK, stroke_width=3.5)
    elif mood == "surprised":
        for x in (36, 64):
            a.ellipse(x, 52, 7, 9, fill=eye)
            a.circle(x - 2, 49, 2.6, fill="#ffffff")
        a.ellipse(50, 73, 6, 7, fill="#b8333b", stroke=INK, stroke_width=3)
    else:
        for x in (36, 64):
            a.ellipse(x, 54, 6.5, 8.5, fill=eye)
            a.circle(x - 2, 51, 2.6, fill="#ffffff")
        a.path("M36 68 Q50 84 64 68 Q50 74 36 68 Z", fill="#b8333b", stroke=INK, stroke_width=3.5)


def pocko(a, mood="happy", arms="up"):
    """Pocko whole: head-body with little hands and feet."""
    a.ellipse(34, 93, 12, 6, fill=darker(POCKO, 0.15), stroke=INK, stroke_width=SW * 0.8)
    a.ellipse(66, 93, 12, 6, fill=darker(POCKO, 0.15), stroke=INK, stroke_width=SW * 0.8)
    if arms == "up":
        a.ellipse(10, 46, 7, 10, fill=POCKO, stroke=INK, stroke_width=SW * 0.8, transform="rotate(-30 10 46)")
        a.ellipse(90, 46, 7, 10, fill=POCKO, stroke=INK, stroke_width=SW * 0.8, transform="rotate(30 90 46)")
    else:
        a.ellipse(10, 72, 7, 10, fill=POCKO, stroke=INK, stroke_width=SW * 0.8, transform="rotate(20 10 72)")
        a.ellipse(90, 72, 7, 10, fill=POCKO, stroke=INK, stroke_width=SW * 0.8, transform="rotate(-20 90 72)")
    a.place(50, 48, 92)
    pockoHead(a, mood)
    a.end()


# Icons --------------------------------------------------------------------------------------------

def magnet(a):
    d = "M20 20 L40 20 L40 56 Q40 68 50 68 Q60 68 60 56 L60 20 L80 20 L80 56 Q80 88 50 88 Q20 88 20 56 Z"
    a.path(d, fill=a.shade("#ff4646", 0.25, 0.25), stroke=INK, stroke_width=SW)
    a.rect(20, 12, 20, 16, fill=a.shade("#d9e4ee", 0.3, 0.2), stroke=INK, stroke_width=SW)
    a.rect(60, 12, 20, 16, fill=a.shade("#d9e4ee", 0.3, 0.2), stroke=INK, stroke_width=SW)
    shine(a, 28, 54, 4, 10, 0.5, 0)


def x2Badge(a, color="#9b5cff"):
    a.circle(50, 50, 44, fill=a.shade(color, 0.3, 0.25), stroke=INK, stroke_width=SW)
    a.circle(50, 50, 34, fill="none", stroke=lighter(color, 0.45), stroke_width=3)
    a.text("x2", 50, 52, 44, fill="#fff36b", stroke=INK, strokeWidth=4, shadow=False)


def clock(a):
    a.circle(50, 54, 40, fill=a.shade("#59b7ff", 0.3, 0.3), stroke=INK, stroke_width=SW)
    a.rect(42, 6, 16, 10, rx=3, fill="#59b7ff", stroke=INK, stroke_width=SW * 0.8)
    a.circle(50, 54, 30, fill="#fffdf5", stroke=INK, stroke_width=SW * 0.7)
    for i in range(12):
        ang = math.radians(i * 30)
        a.line(50 + 24 * math.sin(ang), 54 - 24 * math.cos(ang), 50 + 28 * math.sin(ang), 54 - 28 * math.cos(ang),
               stroke=INK, stroke_width=2.5)
    a.line(50, 54, 50, 34, stroke=INK, stroke_width=5, stroke_linecap="round")
    a.line(50, 54, 64, 60, stroke="#e8344a", stroke_width=4, stroke_linecap="round")
    a.circle(50, 54, 4, fill=INK)


def cup(a):
    a.path("M24 12 L76 12 L72 44 Q68 64 50 66 Q32 64 28 44 Z", fill=a.shade(GOLD, 0.35, 0.25),
           stroke=INK, stroke_width=SW)
    a.path("M24 20 Q6 20 10 36 Q14 48 30 50", fill="none", stroke=INK, stroke_width=SW + 4)
    a.path("M24 20 Q6 20 10 36 Q14 48 30 50", fill="none", stroke=GOLD, stroke_width=SW - 1)
    a.path("M76 20 Q94 20 90 36 Q86 48 70 50", fill="none", stroke=INK, stroke_width=SW + 4)
    a.path("M76 20 Q94 20 90 36 Q86 48 70 50", fill="none", stroke=GOLD, stroke_width=SW - 1)
    a.rect(42, 64, 16, 14, fill="#e0a020", stroke=INK, stroke_width=SW)
    a.rect(28, 78, 44, 12, rx=3, fill=a.shade("#b0703a", 0.3, 0.2), stroke=INK, stroke_width=SW)
    a.poly(starPoints(50, 36, 12, 5.5), fill="#fff6b0", stroke="#c97a10", stroke_width=2)
    shine(a, 36, 26, 4, 9, 0.5, 0)


def padlock(a, color="#ffcc33"):
    a.path("M30 46 L30 30 Q30 10 50 10 Q70 10 70 30 L70 46", fill="none", stroke=INK, stroke_width=SW + 8)
    a.path("M30 46 L30 30 Q30 10 50 10 Q70 10 70 30 L70 46", fill="none", stroke="#c9d4de", stroke_width=SW + 1)
    a.rect(18, 42, 64, 50, rx=10, fill=a.shade(color, 0.3, 0.3), stroke=INK, stroke_width=SW)
    a.circle(50, 62, 7, fill=INK)
    a.rect(47, 64, 6, 14, rx=2, fill=INK)
    shine(a, 30, 52, 4, 7, 0.5, 0)


def speaker(a, on=True, color="#ffffff"):
    a.path("M18 38 L34 38 L54 20 L54 80 L34 62 L18 62 Z", fill=color, stroke=INK, stroke_width=SW)
    if on:
        a.path("M64 34 Q74 50 64 66", fill="none", stroke=color, stroke_width=6, stroke_linecap="round")
        a.path("M72 24 Q88 50 72 76", fill="none", stroke=color, stroke_width=6, stroke_linecap="round")


def musicNote(a, color="#ffffff"):
    a.path("M38 70 L38 22 L78 12 L78 60", fill="none", stroke=INK, stroke_width=SW + 6, stroke_linejoin="round")
    a.path("M38 70 L38 22 L78 12 L78 60", fill="none", stroke=color, stroke_width=SW, stroke_linejoin="round")
    a.ellipse(30, 72, 12, 9, fill=color, stroke=INK, stroke_width=SW, transform="rotate(-20 30 72)")
    a.ellipse(70, 62, 12, 9, fill=color, stroke=INK, stroke_width=SW, transform="rotate(-20 70 62)")


def slash(a):
    a.line(18, 18, 82, 82, stroke=INK, stroke_width=16, stroke_linecap="round")
    a.line(18, 18, 82, 82, stroke="#ff3b3b", stroke_width=9, stroke_linecap="round")


def cross(a, color="#ffffff"):
    for d in ("M28 28 L72 72", "M72 28 L28 72"):
        a.path(d, stroke=INK, stroke_width=22, stroke_linecap="round", fill="none")
    for d in ("M28 28 L72 72", "M72 28 L28 72"):
        a.path(d, stroke=color, stroke_width=12, stroke_linecap="round", fill="none")


def check(a, color="#ffffff"):
    d = "M22 52 L42 72 L80 30"
    a.path(d, stroke=INK, stroke_width=22, stroke_linecap="round", fill="none")
    a.path(d, stroke=color, stroke_width=12, stroke_linecap="round", fill="none")


def playTriangle(a, color="#ffffff"):
    a.path(roundedPolyPath([(32, 18), (82, 50), (32, 82)], 8), fill=color, stroke=INK, stroke_width=SW + 1)


def arrow(a, color="#ffffff"):
    """Arrow pointing right."""
    pts = [(14, 38), (52, 38), (52, 18), (88, 50), (52, 82), (52, 62), (14, 62)]
    a.path(roundedPolyPath(pts, 4), fill=color, stroke=INK, stroke_width=SW + 1)


def backArrow(a, color="#ffffff"):
    """Arrow pointing left, for the buttons that go back."""
    a.place(50, 50, 100, flip=True)
    arrow(a, color)
    a.end()


def retryArrow(a, color="#ffffff"):
    a.path("M76 56 A27 27 0 1 1 66 30", fill="none", stroke=INK, stroke_width=20, stroke_linecap="round")
    a.path("M76 56 A27 27 0 1 1 66 30", fill="none", stroke=color, stroke_width=10, stroke_linecap="round")
    a.path(roundedPolyPath([(56, 14), (86, 24), (66, 46)], 3), fill=color, stroke=INK, stroke_width=SW)


def pauseBars(a, color="#ffffff"):
    a.rect(28, 24, 16, 52, rx=5, fill=color, stroke=INK, stroke_width=SW)
    a.rect(56, 24, 16, 52, rx=5, fill=color, stroke=INK, stroke_width=SW)


def house(a, color="#ffffff"):
    a.path(roundedPolyPath([(50, 14), (88, 48), (78, 48), (78, 84), (22, 84), (22, 48), (12, 48)], 4),
           fill=color, stroke=INK, stroke_width=SW + 1)
    a.rect(42, 60, 16, 24, rx=3, fill="#b06a3a", stroke=INK, stroke_width=SW * 0.7)


def mapIcon(a, color="#ffffff"):
    a.path("M12 24 L36 14 L64 24 L88 14 L88 76 L64 86 L36 76 L12 86 Z", fill="#fff1c7", stroke=INK, stroke_width=SW)
    a.path("M36 14 L36 76 M64 24 L64 86", stroke=INK, stroke_width=3, fill="none")
    a.path("M20 66 Q34 40 50 56 Q62 66 76 34", fill="none", stroke="#e8344a", stroke_width=4, stroke_dasharray="6 5")
    a.path("M72 30 L80 38 M80 30 L72 38", stroke="#e8344a", stroke_width=4)


def cart(a, color="#ffffff"):
    a.path("M8 20 L22 20 L32 64 L78 64", fill="none", stroke=INK, stroke_width=SW + 7, stroke_linecap="round")
    a.path("M8 20 L22 20 L32 64 L78 64", fill="none", stroke=color, stroke_width=SW, stroke_linecap="round")
    a.path(roundedPolyPath([(24, 28), (90, 28), (82, 56), (30, 56)], 4), fill=color, stroke=INK, stroke_width=SW)
    a.circle(38, 80, 8, fill=color, stroke=INK, stroke_width=SW)
    a.circle(72, 80, 8, fill=color, stroke=INK, stroke_width=SW)


def share(a, color="#ffffff"):
    for p, q in (((30, 50), (70, 26)), ((30, 50), (70, 74))):
        a.line(p[0], p[1], q[0], q[1], stroke=INK, stroke_width=14, stroke_linecap="round")
        a.line(p[0], p[1], q[0], q[1], stroke=color, stroke_width=6, stroke_linecap="round")
    for x, y in ((30, 50), (70, 26), (70, 74)):
        a.circle(x, y, 13, fill=color, stroke=INK, stroke_width=SW)


def gear(a, color="#ffffff"):
    pts = []
    for i in range(32):
        r = 44 if (i // 2) % 2 == 0 else 33
        ang = math.radians(i * 360 / 32 + 5.6)
        pts.append((50 + r * math.cos(ang), 50 + r * math.sin(ang)))
    a.path(roundedPolyPath(pts, 2.5), fill=color, stroke=INK, stroke_width=SW)
    a.circle(50, 50, 13, fill="#8a5a3a", stroke=INK, stroke_width=SW)


def gamepad(a, color="#ffffff"):
    a.path("M20 34 Q50 26 80 34 Q96 40 92 70 Q88 84 76 78 L64 66 L36 66 L24 78 Q12 84 8 70 Q4 40 20 34 Z",
           fill=color, stroke=INK, stroke_width=SW)
    a.rect(22, 46, 18, 6, rx=2, fill=INK)
    a.rect(28, 40, 6, 18, rx=2, fill=INK)
    a.circle(66, 44, 5, fill="#e8344a")
    a.circle(76, 54, 5, fill="#3fb950")


def fbLetter(a, color="#3b5bdb"):
    a.rect(10, 10, 80, 80, rx=18, fill=a.shade(color, 0.25, 0.25), stroke=INK, stroke_width=SW)
    a.text("f", 56, 58, 68, fill="#ffffff", stroke=None, shadow=False)


def videoCam(a, color="#ffffff"):
    a.rect(10, 28, 56, 44, rx=8, fill=color, stroke=INK, stroke_width=SW)
    a.path(roundedPolyPath([(66, 44), (90, 28), (90, 72), (66, 56)], 3), fill=color, stroke=INK, stroke_width=SW)
    a.path(roundedPolyPath([(30, 38), (48, 50), (30, 62)], 2), fill="#e8344a")


def cash(a):
    a.rect(8, 26, 84, 48, rx=6, fill=a.shade("#5fd068", 0.3, 0.25), stroke=INK, stroke_width=SW)
    a.rect(16, 34, 68, 32, rx=4, fill="none", stroke="#2f8a3a", stroke_width=3)
    a.circle(50, 50, 12, fill="#c8f5b8", stroke="#2f8a3a", stroke_width=3)
    a.text("$", 50, 51, 20, fill="#2f8a3a", stroke=None, shadow=False)


def logoutDoor(a, color="#ffffff"):
    a.rect(14, 14, 40, 72, rx=4, fill="#c98a4a", stroke=INK, stroke_width=SW)
    a.circle(44, 52, 4, fill=INK)
    arrowPts = [(46, 42), (70, 42), (70, 28), (92, 50), (70, 72), (70, 58), (46, 58)]
    a.path(roundedPolyPath(arrowPts, 3), fill=color, stroke=INK, stroke_width=SW)


def people(a, color="#ffffff"):
    for x, s in ((34, 0.8), (62, 1.0)):
        a.circle(x, 36 - 4 * s, 13 * s, fill=color, stroke=INK, stroke_width=SW)
        a.path("M%s 86 Q%s %s %s %s Q%s %s %s 86 Z" % (x - 24 * s, x - 24 * s, 56 - 4 * s, x, 54 - 4 * s,
                                                      x + 24 * s, 56 - 4 * s, x + 24 * s),
               fill=color, stroke=INK, stroke_width=SW)


def plusSign(a, color="#ffffff"):
    for d in ("M50 20 L50 80", "M20 50 L80 50"):
        a.path(d, stroke=INK, stroke_width=24, stroke_linecap="round", fill="none")
    for d in ("M50 20 L50 80", "M20 50 L80 50"):
        a.path(d, stroke=color, stroke_width=13, stroke_linecap="round", fill="none")


def chest(a, open_=False):
    a.rect(10, 42, 80, 48, rx=6, fill=a.shade("#b8702e", 0.25, 0.3), stroke=INK, stroke_width=SW)
    a.path("M10 46 Q10 14 50 14 Q90 14 90 46 Z", fill=a.shade("#c98038", 0.3, 0.2), stroke=INK, stroke_width=SW)
    for x in (24, 76):
        a.rect(x - 5, 16, 10, 74, fill="#f0c04a", stroke=INK, stroke_width=3)
    a.rect(40, 38, 20, 22, rx=4, fill="#ffd84a", stroke=INK, stroke_width=SW * 0.8)
    a.circle(50, 48, 3.5, fill=INK)


def cloud(a, color="#ffffff"):
    d = ("M18 72 Q4 72 6 60 Q8 48 22 50 Q22 30 42 30 Q52 14 68 26 Q86 24 86 44 Q98 48 94 62 "
         "Q92 72 80 72 Z")
    a.path(d, fill=a.linear([(0, color), (1, mix(color, "#a8c8e8", 0.5))]), stroke=mix(color, "#7aa0c8", 0.6),
           stroke_width=3)
