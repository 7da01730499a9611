"""Tutorial cards "tut/tut<Index>.png": one picture and one line of advice each."""

import motifs
import uiparts as ui
import hud
import worlds
from artkit import INK, addFrame, darker, lighter
from scenery import WORLDS

W, H = 360, 230


def card(caption, scene, world=1):
    def draw(a):
        ui.board(a, 0, 0, W, H)
        p = WORLDS[world]
        x, y, w, h = 16, 14, W - 32, 150
        clip = a.clip('<rect x="%d" y="%d" width="%d" height="%d" rx="10"/>' % (x, y, w, h))
        a.group(clip=clip)
        a.rect(x, y, w, h, fill=a.linear([(0, p.skyTop), (1, p.skyBottom)]))
        ground = y + h - 28
        a.rect(x, ground, w, 28, fill=p.soil)
        a.rect(x, ground - 4, w, 8, fill=p.top, stroke=INK, stroke_width=1.5)
        scene(a, x, y, w, h, ground)
        a.end()
        a.rect(x, y, w, h, rx=10, fill="none", stroke=INK, stroke_width=2.5)
        lines = caption.split("\n")
        for i, line in enumerate(lines):
            a.text(line, W / 2, 186 + i * 22 - (len(lines) - 1) * 11, 17, fill="#ffffff", maxWidth=W - 40)
    return draw


def hero(a, x, ground, size=50, mood="happy"):
    motifs.drawAt(a, motifs.pocko, x, ground - size * 0.48, size, mood, "up")


def pad(a, fn, x, y, size):
    a.place(x, y, size)
    fn(a)
    a.end()


def arrowsScene(a, x, y, w, h, ground):
    hero(a, x + w / 2, ground)
    a.path("M%s %s l-30 0" % (x + w / 2 - 34, ground - 24), stroke="#ffffff", stroke_width=3, stroke_dasharray="5 4")
    a.path("M%s %s l30 0" % (x + w / 2 + 34, ground - 24), stroke="#ffffff", stroke_width=3, stroke_dasharray="5 4")
    a.add('<g transform="translate(%s %s) scale(-1 1)">' % (x + 60, y + 20))
    hud.controlPad(hud.moveArrow, False)(_Box(a, 48))
    a.add("</g>")
    a.add('<g transform="translate(%s %s)">' % (x + w - 60, y + 20))
    hud.controlPad(hud.moveArrow, True)(_Box(a, 48))
    a.add("</g>")


class _Box:
    def __init__(self, art, s):
        self._a = art
        self.w = s
        self.h = s

    def __getattr__(self, k):
        return getattr(self._a, k)


def jumpScene(a, x, y, w, h, ground):
    a.path("M%s %s Q%s %s %s %s" % (x + 70, ground - 10, x + w / 2, y + 10, x + w - 110, ground - 10), fill="none",
           stroke="#ffffff", stroke_width=3, stroke_dasharray="6 5")
    hero(a, x + w / 2, y + 62, 44)
    a.add('<g transform="translate(%s %s)">' % (x + w - 70, y + 20))
    hud.controlPad(hud.jumpArrow, True)(_Box(a, 52))
    a.add("</g>")


def doubleJumpScene(a, x, y, w, h, ground):
    a.path("M%s %s Q%s %s %s %s Q%s %s %s %s" % (x + 40, ground - 10, x + 90, y + 50, x + 140, y + 70,
                                                x + 180, y + 0, x + 240, ground - 10), fill="none", stroke="#ffffff",
           stroke_width=3, stroke_dasharray="6 5")
    hero(a, x + 150, y + 76, 40, "surprised")
    a.text("x2", x + 150, y + 22, 18, fill=ui.YELLOW)


def throwScene(a, x, y, w, h, ground):
    hero(a, x + 70, ground)
    for i, dx in enumerate((40, 80, 120)):
        motifs.drawAt(a, motifs.iceCream, x + 100 + dx, ground - 30, 20, rotate=90, )
    ex = x + w - 60
    a.path("M%s %s Q%s %s %s %s Z" % (ex - 24, ground, ex, ground - 48, ex + 24, ground),
           fill=a.shade("#8a5ad8", 0.3, 0.25), stroke=INK, stroke_width=2)
    for dx in (-8, 6):
        a.circle(ex + dx, ground - 20, 4.5, fill="#ffffff", stroke=INK, stroke_width=1.2)
        a.circle(ex + dx - 1.5, ground - 19.5, 2.2, fill=INK)
    a.path("M%s %s L%s %s M%s %s L%s %s" % (ex - 14, ground - 29, ex - 4, ground - 25, ex + 12, ground - 29,
                                            ex + 2, ground - 25), stroke=INK, stroke_width=2.2)
    a.add('<g transform="translate(%s %s)">' % (x + w - 62, y + 8))
    hud.controlPad(hud.throwIcon, True, iconScale=0.6)(_Box(a, 44))
    a.add("</g>")


def stompScene(a, x, y, w, h, ground):
    a.ellipse(x + w / 2, ground - 12, 28, 14, fill="#6aa84a", stroke=INK, stroke_width=2)
    a.circle(x + w / 2 - 10, ground - 18, 3, fill=INK)
    a.circle(x + w / 2 + 10, ground - 18, 3, fill=INK)
    hero(a, x + w / 2, ground - 40, 46)
    a.path("M%s %s l0 22 m-6 -8 l6 8 l6 -8" % (x + w / 2 + 40, ground - 80), fill="none", stroke="#ffffff",
           stroke_width=3)


def blockScene(a, x, y, w, h, ground):
    bx = x + w / 2 - 16
    a.add('<svg x="%s" y="%s" width="32" height="32" viewBox="0 0 32 32">' % (bx, y + 22))
    worlds.questionBlock(1)(a)
    a.add("</svg>")
    motifs.drawAt(a, motifs.coin, x + w / 2, y + 12, 20)
    hero(a, x + w / 2, ground - 20, 46, "surprised")


def checkpointScene(a, x, y, w, h, ground):
    fx = x + w / 2 + 40
    a.rect(fx - 2, ground - 80, 5, 80, fill="#d8d8e0", stroke=INK, stroke_width=1.5)
    a.path("M%s %s l44 12 l-44 12 Z" % (fx + 3, ground - 80), fill=a.shade(ui.GREEN, 0.3, 0.2), stroke=INK,
           stroke_width=2)
    hero(a, x + w / 2 - 40, ground)


def swimScene(a, x, y, w, h, ground):
    a.rect(x, y + 40, w, h - 40, fill="#3fb4ff", opacity=0.55)
    a.path("M%s %s q20 -8 40 0 t40 0 t40 0 t40 0 t40 0 t40 0 t40 0 t40 0" % (x, y + 40), fill="none",
           stroke="#ffffff", stroke_width=3)
    hero(a, x + w / 2, y + 110, 46)
    for dx, dy in ((30, 40), (40, 20), (26, 6)):
        a.circle(x + w / 2 + dx, y + 60 + dy, 4, fill="#ffffff", opacity=0.7)


def glideScene(a, x, y, w, h, ground):
    a.path("M%s %s Q%s %s %s %s" % (x + 30, y + 30, x + w / 2, y + 60, x + w - 40, ground - 30), fill="none",
           stroke="#ffffff", stroke_width=3, stroke_dasharray="6 5")
    hero(a, x + w / 2, y + 92, 44)
    a.ellipse(x + w / 2, y + 38, 34, 10, fill="#ffffff", opacity=0.75, stroke=INK, stroke_width=1.5)


def pickupScene(a, x, y, w, h, ground):
    hero(a, x + 60, ground)
    for i, m in enumerate((motifs.coin, motifs.gem, motifs.iceCream, motifs.heart, motifs.lifeDrop)):
        motifs.drawAt(a, m, x + 120 + i * 40, ground - 28, 26)


CARDS = [
    ("Tap the arrows to walk left and right", arrowsScene),
    ("Tap jump to leap - hold it to go higher", jumpScene),
    ("Jump again in the air for a double jump", doubleJumpScene),
    ("Throw ice cream at enemies to beat them", throwScene),
    ("Jump on an enemy's head to stomp it", stompScene),
    ("Bump blocks from below to open them", blockScene),
    ("Touch a checkpoint to come back there", checkpointScene),
    ("In water, tap jump to swim up", swimScene),
    ("Hold jump while falling to glide", glideScene),
    ("Collect coins, gems, ice cream and hearts", pickupScene),
]

for _i, (_caption, _scene) in enumerate(CARDS, start=1):
    addFrame("tut/tut%d.png" % _i, W, H, card(_caption, _scene))
