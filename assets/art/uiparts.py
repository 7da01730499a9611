"""The game's interface pieces: boards, buttons, badges and title lettering.

All screens use these, so buttons, boards and titles share one look: a warm
wooden frame around cream paper, glossy candy-coloured buttons with a dark
lip, and outlined rounded lettering.
"""

import motifs
from artkit import INK, darker, lighter, mix

GREEN = "#52c234"
RED = "#ff5a4a"
BLUE = "#3ea6ff"
ORANGE = "#ff9f1c"
PURPLE = "#a066ff"
YELLOW = "#ffd23f"
GREY = "#9aa3ad"
WOOD = "#b8753a"
PAPER = "#fff4d8"


def board(a, x, y, w, h, wood=WOOD, paper=PAPER, radius=16, rim=9, studs=True):
    """A wooden frame around a paper panel."""
    a.rect(x + 2, y + 4, w - 4, h - 4, rx=radius, fill="#000000", opacity=0.25)
    a.rect(x + 1, y + 1, w - 2, h - 4, rx=radius, fill=a.shade(wood, 0.3, 0.3), stroke=INK, stroke_width=2.5)
    # Wood grain lines across the frame.
    a.rect(x + 4, y + 3, w - 8, 3, rx=1.5, fill="#ffffff", opacity=0.25)
    inner = (x + rim, y + rim, w - 2 * rim, h - 2 * rim - 3)
    a.rect(*inner, rx=max(radius - rim + 4, 4), fill=a.linear([(0, lighter(paper, 0.4)), (1, darker(paper, 0.06))]),
           stroke=darker(wood, 0.35), stroke_width=2)
    a.rect(inner[0] + 3, inner[1] + 3, inner[2] - 6, inner[3] - 6, rx=max(radius - rim, 3), fill="none",
           stroke=darker(paper, 0.12), stroke_width=1.2, stroke_dasharray="4 3")
    if studs:
        for sx, sy in ((x + rim / 2 + 1, y + rim / 2 + 1), (x + w - rim / 2 - 1, y + rim / 2 + 1),
                       (x + rim / 2 + 1, y + h - rim / 2 - 4), (x + w - rim / 2 - 1, y + h - rim / 2 - 4)):
            a.circle(sx, sy, rim * 0.3, fill="#ffe08a", stroke=INK, stroke_width=1)


def plate(a, x, y, w, h, color, radius=None, outline=2.0, lip=3.0):
    """A glossy rounded plate: the body of every button."""
    r = h / 2 if radius is None else radius
    if lip:
        a.rect(x, y + lip, w, h - lip, rx=r, fill=darker(color, 0.45), stroke=INK, stroke_width=outline)
    a.rect(x, y, w, h - lip, rx=r, fill=a.shade(color, 0.35, 0.2), stroke=INK, stroke_width=outline)
    hh = (h - lip) * 0.38
    a.rect(x + min(r, w / 2) * 0.5, y + (h - lip) * 0.1, w - min(r, w / 2), hh, rx=hh / 2, fill="#ffffff",
           opacity=0.35)


def button(a, label, color=GREEN, pressed=False, icon=None, textSize=None, textColor="#ffffff"):
    """Full-frame pill button with a label and/or an icon motif."""
    w, h = a.w, a.h
    top = 2 if pressed else 0
    color = darker(color, 0.15) if pressed else color
    plate(a, 1, 1 + top, w - 2, h - 2 - top, color, lip=2 if pressed else max(3.0, h * 0.09))
    cy = (h - 4) / 2 + top
    x = w / 2
    if icon is not None:
        size = h * 0.62
        if label:
            ix = h * 0.5 + 2
            motifs.drawAt(a, icon, ix, cy, size)
            x = (ix + size / 2 + w - 6) / 2
        else:
            motifs.drawAt(a, icon, w / 2, cy, size)
    if label:
        size = textSize or h * 0.42
        avail = w - 14 - (h * 0.75 if icon is not None else 0)
        a.text(label, x, cy, size, fill=textColor, maxWidth=avail)


def roundButton(a, icon, color=GREEN, pressed=False, iconScale=0.58, disabled=False):
    w, h = a.w, a.h
    s = min(w, h)
    top = 2 if pressed else 0
    if disabled:
        color = GREY
    color = darker(color, 0.15) if pressed else color
    lip = 2 if pressed else max(3.0, s * 0.07)
    cx = w / 2
    r = s / 2 - 1.5
    a.circle(cx, h / 2 + lip / 2 + top / 2, r - top / 2, fill=darker(color, 0.45), stroke=INK, stroke_width=2)
    cy = h / 2 - lip / 2 + top / 2
    a.circle(cx, cy, r - lip / 2 - top / 2, fill=a.shade(color, 0.35, 0.2), stroke=INK, stroke_width=2)
    a.ellipse(cx, cy - r * 0.45, r * 0.55, r * 0.25, fill="#ffffff", opacity=0.35)
    if icon is not None:
        motifs.drawAt(a, icon, cx, cy, s * iconScale)


def badge(a, cx, cy, r, color=RED, text="!"):
    a.circle(cx, cy, r, fill=a.shade(color, 0.3, 0.2), stroke=INK, stroke_width=max(r * 0.15, 1.2))
    if text:
        a.text(text, cx, cy, r * 1.3, fill="#ffffff", stroke=None, shadow=False)


def title(a, text, fill=YELLOW, size=None, stroke=INK):
    """Frame-sized outlined lettering with a warm top-to-bottom gradient."""
    size = size or a.h * 0.72
    grad = a.linear([(0, lighter(fill, 0.55)), (0.5, fill), (1, darker(fill, 0.18))])
    a.text(text, a.w / 2, a.h / 2, size, fill=grad, stroke=stroke, maxWidth=a.w - 8, strokeWidth=max(size * 0.13, 1.4))


def ribbon(a, text, color=RED, textColor="#ffffff"):
    """A banner ribbon with folded ends, carrying a title."""
    w, h = a.w, a.h
    e = h * 0.55
    dark = darker(color, 0.4)
    a.path("M0 %s L%s %s L%s %s L%s %s L%s %s Z" % (h * 0.3, e, h * 0.3, e, h, e * 0.4, h, e * 0.7, h * 0.65),
           fill=dark, stroke=INK, stroke_width=2)
    a.path("M%s %s L%s %s L%s %s L%s %s L%s %s Z" % (w, h * 0.3, w - e, h * 0.3, w - e, h, w - e * 0.4, h,
                                                     w - e * 0.7, h * 0.65), fill=dark, stroke=INK, stroke_width=2)
    a.path("M%s 2 Q%s %s %s 2 L%s %s Q%s %s %s %s Z" % (e * 0.6, w / 2, h * 0.22, w - e * 0.6, w - e * 0.6,
                                                          h * 0.8, w / 2, h * 1.0, e * 0.6, h * 0.8),
           fill=a.shade(color, 0.3, 0.2), stroke=INK, stroke_width=2)
    a.text(text, w / 2, h * 0.47, h * 0.42, fill=textColor, maxWidth=w - 2.6 * e)


def slot(a, x, y, w, h, color="#f3dfb0", radius=8):
    """A sunken paper slot (price boards, description boards, rows)."""
    a.rect(x, y, w, h, rx=radius, fill=a.linear([(0, darker(color, 0.12)), (1, lighter(color, 0.2))]),
           stroke=darker(color, 0.45), stroke_width=1.6)
    a.rect(x + 2, y + 2, w - 4, 3, rx=1.5, fill="#000000", opacity=0.08)


def glass(a, selected=False):
    """The shop's glassware slot that holds a pack."""
    w, h = a.w, a.h
    if selected:
        a.rect(1.5, 1.5, w - 3, h - 3, rx=12, fill="none", stroke="#fff36b", stroke_width=3)
        a.rect(4, 4, w - 8, h - 8, rx=10, fill="none", stroke=INK, stroke_width=1.5)
        a.rect(0.5, 0.5, w - 1, h - 1, rx=13, fill="none", stroke=INK, stroke_width=1)
        return
    a.rect(4, 4, w - 8, h - 8, rx=10, fill=a.linear([(0, "#e8f8ff", 0.85), (1, "#a8d8f0", 0.85)]), stroke=INK,
           stroke_width=2)
    a.rect(8, h - 26, w - 16, 18, rx=8, fill="#000000", opacity=0.18)
    a.path("M12 12 Q%s 8 %s 12 L%s 30 Q%s 26 12 30 Z" % (w / 2, w - 12, w - 16, w / 2), fill="#ffffff", opacity=0.35)


def toggle(a, icon, on=True, color=GREEN):
    roundButton(a, icon, color=color if on else GREY)
    if not on:
        motifs.drawAt(a, motifs.slash, a.w / 2, a.h / 2 - 2, min(a.w, a.h) * 0.6)


def mix3(c, t):
    return mix(c, "#ffffff", t)


class _Sub:
    """Draws a frame-sized helper (ribbon, button) into part of a bigger frame."""

    def __init__(self, art, w, h):
        self._a = art
        self.w = w
        self.h = h

    def __getattr__(self, item):
        return getattr(self._a, item)


def sub(a, x, y, w, h, fn, *args, **kw):
    a.add('<svg x="%s" y="%s" width="%s" height="%s" viewBox="0 0 %s %s" overflow="visible">' % (x, y, w, h, w, h))
    fn(_Sub(a, w, h), *args, **kw)
    a.add("</svg>")
