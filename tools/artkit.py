"""Drawing kit for the game's art: a frame registry and SVG building blocks.

Every picture of the game is a "frame": a name, a size in design points and a
function that draws it into an Art canvas. The art modules under assets/art
register frames with the @frame decorator; the image builder then packs them
into sprite sheets or writes them as single pictures, at 1 and 2 pixels a
point, from the same SVG.
"""

import math
import re

import ttf

FRAMES = {}

# The one outline colour of the whole game: a warm dark brown reads better on
# every world's palette than black.
INK = "#3a2216"


class FrameSpec:
    def __init__(self, name, width, height, draw):
        self.name = name
        self.width = int(width)
        self.height = int(height)
        self.draw = draw
        self._body = None

    def body(self):
        """SVG markup of the frame in its own coordinates (0..width, 0..height, y down)."""
        if self._body is None:
            art = Art(self.name, self.width, self.height)
            self.draw(art)
            self._body = art.markup()
        return self._body

    def svgDocument(self):
        return svgDocument(self.width, self.height, self.body())


def frame(name, width, height):
    def register(fn):
        if name in FRAMES:
            raise ValueError("frame %s registered twice" % name)
        FRAMES[name] = FrameSpec(name, width, height, fn)
        return fn
    return register


def addFrame(name, width, height, fn):
    frame(name, width, height)(fn)


def svgDocument(width, height, body, scale=1.0):
    return ('<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="%s" height="%s" '
            'viewBox="0 0 %s %s">%s</svg>\n' % (_n(width * scale), _n(height * scale), _n(width), _n(height), body))


def _n(v):
    if isinstance(v, int):
        return str(v)
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("", "-0") else s


def slug(name):
    return re.sub(r"[^A-Za-z0-9]", "_", name)


def attrs(**kw):
    out = []
    for key, value in kw.items():
        if value is None:
            continue
        key = key.rstrip("_").replace("_", "-")
        if isinstance(value, float):
            value = _n(value)
        out.append('%s="%s"' % (key, value))
    return " ".join(out)


def mix(c1, c2, t):
    """Blend two #rrggbb colours; t = 0 gives c1, 1 gives c2."""
    a = [int(c1[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(c2[i:i + 2], 16) for i in (1, 3, 5)]
    return "#%02x%02x%02x" % tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def lighter(c, t=0.35):
    return mix(c, "#ffffff", t)


def darker(c, t=0.35):
    return mix(c, "#000000", t)


class Art:
    """One frame's canvas: collects definitions (gradients, clips) and shapes."""

    def __init__(self, name, width, height):
        self.name = name
        self.w = width
        self.h = height
        self.prefix = slug(name)
        self.counter = 0
        self.defs = []
        self.parts = []

    def uid(self, kind="d"):
        self.counter += 1
        return "%s_%s%d" % (self.prefix, kind, self.counter)

    def markup(self):
        defs = "<defs>%s</defs>" % "".join(self.defs) if self.defs else ""
        return defs + "".join(self.parts)

    def add(self, markup):
        self.parts.append(markup)
        return self

    # Paint servers -----------------------------------------------------------------------------

    def linear(self, stops, x1=0, y1=0, x2=0, y2=1, units="objectBoundingBox"):
        gid = self.uid("g")
        s = _stopsMarkup(stops)
        self.defs.append('<linearGradient id="%s" gradientUnits="%s" x1="%s" y1="%s" x2="%s" y2="%s">%s</linearGradient>'
                         % (gid, units, _n(x1), _n(y1), _n(x2), _n(y2), s))
        return "url(#%s)" % gid

    def radial(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, units="objectBoundingBox"):
        gid = self.uid("g")
        s = _stopsMarkup(stops)
        focus = ""
        if fx is not None:
            focus = ' fx="%s" fy="%s"' % (_n(fx), _n(fy))
        self.defs.append('<radialGradient id="%s" gradientUnits="%s" cx="%s" cy="%s" r="%s"%s>%s</radialGradient>'
                         % (gid, units, _n(cx), _n(cy), _n(r), focus, s))
        return "url(#%s)" % gid

    def shade(self, base, top=0.3, bottom=0.25):
        """The house shading: a vertical gradient from a lit top to a darker base."""
        return self.linear([(0, lighter(base, top)), (0.55, base), (1, darker(base, bottom))])

    def clip(self, markup):
        cid = self.uid("c")
        self.defs.append('<clipPath id="%s">%s</clipPath>' % (cid, markup))
        return "url(#%s)" % cid

    def blur(self, std):
        fid = self.uid("f")
        self.defs.append('<filter id="%s" x="-50%%" y="-50%%" width="200%%" height="200%%">'
                         '<feGaussianBlur stdDeviation="%s"/></filter>' % (fid, _n(std)))
        return "url(#%s)" % fid

    # Shapes -----------------------------------------------------------------------------------

    def rect(self, x, y, w, h, rx=0, **style):
        return self.add("<rect %s/>" % attrs(x=_f(x), y=_f(y), width=_f(w), height=_f(h),
                                             rx=_f(rx) if rx else None, **_style(style)))

    def circle(self, cx, cy, r, **style):
        return self.add("<circle %s/>" % attrs(cx=_f(cx), cy=_f(cy), r=_f(r), **_style(style)))

    def ellipse(self, cx, cy, rx, ry, **style):
        return self.add("<ellipse %s/>" % attrs(cx=_f(cx), cy=_f(cy), rx=_f(rx), ry=_f(ry), **_style(style)))

    def path(self, d, **style):
        return self.add("<path %s/>" % attrs(d=d, **_style(style)))

    def poly(self, points, **style):
        pts = " ".join("%s,%s" % (_n(float(x)), _n(float(y))) for x, y in points)
        return self.add("<polygon %s/>" % attrs(points=pts, **_style(style)))

    def polyline(self, points, **style):
        pts = " ".join("%s,%s" % (_n(float(x)), _n(float(y))) for x, y in points)
        style.setdefault("fill", "none")
        return self.add("<polyline %s/>" % attrs(points=pts, **_style(style)))

    def line(self, x1, y1, x2, y2, **style):
        return self.add("<line %s/>" % attrs(x1=_f(x1), y1=_f(y1), x2=_f(x2), y2=_f(y2), **_style(style)))

    def group(self, transform=None, opacity=None, clip=None, filter_=None):
        """Starts a group; close it with end()."""
        return self.add("<g %s>" % attrs(transform=transform, opacity=_f(opacity) if opacity is not None else None,
                                         clip_path=clip, filter=filter_))

    def end(self):
        return self.add("</g>")

    def place(self, x, y, scale=1.0, rotate=0.0, flip=False):
        """Group that maps a motif's 100 x 100 box (centred on 50, 50) to centre (x, y)."""
        k = scale / 100.0
        t = "translate(%s %s)" % (_n(float(x)), _n(float(y)))
        if rotate:
            t += " rotate(%s)" % _n(float(rotate))
        t += " scale(%s %s)" % (_n(-k if flip else k), _n(k))
        t += " translate(-50 -50)"
        return self.group(transform=t)

    # Text -------------------------------------------------------------------------------------

    def text(self, txt, x, y, size, fill="#ffffff", stroke=INK, strokeWidth=None, anchor="middle",
             font="DejaVuSans-Bold.ttf", tracking=0.0, maxWidth=None, shadow=True, valign="middle"):
        """Outlined text as paths. (x, y) is the anchor point; valign middle centres the capitals on y."""
        f = ttf.load(font)
        width = f.textWidth(txt, size) + tracking * max(len(txt) - 1, 0)
        if maxWidth and width > maxWidth:
            k = maxWidth / width
            size *= k
            tracking *= k
            width = maxWidth
        if anchor == "middle":
            x0 = x - width / 2
        elif anchor == "end":
            x0 = x - width
        else:
            x0 = x
        capHeight = size * 0.73
        baseline = y + capHeight / 2 if valign == "middle" else y
        d = f.textPath(txt, x0, baseline, size, tracking)
        if strokeWidth is None:
            strokeWidth = max(size * 0.16, 1.0)
        if shadow and stroke:
            self.path(d, fill=stroke, stroke=stroke, stroke_width=strokeWidth * 2, stroke_linejoin="round",
                      transform="translate(0 %s)" % _n(max(size * 0.07, 0.8)))
        if stroke:
            self.path(d, fill=fill, stroke=stroke, stroke_width=strokeWidth * 2, stroke_linejoin="round",
                      paint_order="stroke")
        else:
            self.path(d, fill=fill)
        return width


def _f(v):
    return float(v)


def _style(style):
    out = {}
    for k, v in style.items():
        if isinstance(v, int) and not isinstance(v, bool):
            v = float(v)
        out[k] = v
    if "stroke" in out and "stroke_linejoin" not in out:
        out["stroke_linejoin"] = "round"
    return out


def _stops(stops):
    for s in stops:
        if len(s) == 2:
            yield s[0], s[1], None
        else:
            yield s[0], s[1], s[2]


def _stopsMarkup(stops):
    """The <stop> elements of a gradient from (offset, colour[, opacity]) tuples."""
    return "".join('<stop offset="%s" stop-color="%s"%s/>' % (
        _n(o), c, (' stop-opacity="%s"' % _n(op)) if op is not None else "")
        for o, c, op in _stops(stops))


def starPoints(cx, cy, rOuter, rInner, points=5, rotation=-90.0):
    pts = []
    for i in range(points * 2):
        r = rOuter if i % 2 == 0 else rInner
        a = math.radians(rotation + i * 180.0 / points)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def roundedPolyPath(points, radius):
    """Closed path through the points with rounded corners."""
    n = len(points)
    d = []
    for i in range(n):
        p0 = points[i - 1]
        p1 = points[i]
        p2 = points[(i + 1) % n]
        v1 = (p0[0] - p1[0], p0[1] - p1[1])
        v2 = (p2[0] - p1[0], p2[1] - p1[1])
        l1 = math.hypot(*v1) or 1
        l2 = math.hypot(*v2) or 1
        r = min(radius, l1 / 2, l2 / 2)
        a = (p1[0] + v1[0] / l1 * r, p1[1] + v1[1] / l1 * r)
        b = (p1[0] + v2[0] / l2 * r, p1[1] + v2[1] / l2 * r)
        d.append(("M" if i == 0 else "L") + "%s %s" % (_n(a[0]), _n(a[1])))
        d.append("Q%s %s %s %s" % (_n(p1[0]), _n(p1[1]), _n(b[0]), _n(b[1])))
    d.append("Z")
    return "".join(d)


def wavyPath(x0, x1, baseY, amplitude, periods, bottom, phase=0.0, steps=None):
    """A closed band whose top edge is a sine wave; tiles when periods is whole."""
    steps = steps or int(periods * 12) + 1
    d = ["M%s %s" % (_n(float(x0)), _n(float(bottom)))]
    for i in range(steps + 1):
        t = i / steps
        x = x0 + (x1 - x0) * t
        y = baseY + amplitude * math.sin(2 * math.pi * (periods * t) + phase)
        d.append("L%s %s" % (_n(x), _n(y)))
    d.append("L%s %s Z" % (_n(float(x1)), _n(float(bottom))))
    return "".join(d)
