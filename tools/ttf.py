"""A small TrueType reader: character map, metrics and glyph outlines.

It turns glyphs into SVG path data so that every text drawn in the art and in
the bitmap fonts is plain vector geometry: the result does not depend on the
text layout of whatever SVG renderer happens to be installed.
"""

import os
import struct

FONT_DIRS = ("/usr/share/fonts", "/usr/local/share/fonts")


def findFont(fileName):
    """Returns the path of an installed font file, or raises with its name."""
    for root in FONT_DIRS:
        for dirPath, _dirs, files in os.walk(root):
            if fileName in files:
                return os.path.join(dirPath, fileName)
    raise FileNotFoundError("font %s not found under %s" % (fileName, ", ".join(FONT_DIRS)))


class Glyph:
    def __init__(self, advance, bbox, contours):
        self.advance = advance      # font units
        self.bbox = bbox            # (xMin, yMin, xMax, yMax) in font units, y up
        self.contours = contours    # list of [(x, y, onCurve)]


class Font:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        self.path = path
        self.tables = {}
        numTables = struct.unpack(">H", self.data[4:6])[0]
        for i in range(numTables):
            tag, _sum, offset, length = struct.unpack(">4sIII", self.data[12 + 16 * i:28 + 16 * i])
            self.tables[tag.decode("latin-1")] = (offset, length)
        if "glyf" not in self.tables:
            raise ValueError("%s has no TrueType outlines" % path)
        head = self._table("head")
        self.unitsPerEm = struct.unpack(">H", head[18:20])[0]
        self.indexToLocFormat = struct.unpack(">h", head[50:52])[0]
        hhea = self._table("hhea")
        self.ascent, self.descent, self.lineGap = struct.unpack(">hhh", hhea[4:10])
        self.numHMetrics = struct.unpack(">H", hhea[34:36])[0]
        self.numGlyphs = struct.unpack(">H", self._table("maxp")[4:6])[0]
        self._readLoca()
        self._readHmtx()
        self.cmap = self._readCmap()
        self._cache = {}

    def _table(self, tag):
        offset, length = self.tables[tag]
        return self.data[offset:offset + length]

    def _readLoca(self):
        loca = self._table("loca")
        n = self.numGlyphs + 1
        if self.indexToLocFormat == 0:
            self.loca = [v * 2 for v in struct.unpack(">%dH" % n, loca[:2 * n])]
        else:
            self.loca = list(struct.unpack(">%dI" % n, loca[:4 * n]))

    def _readHmtx(self):
        hmtx = self._table("hmtx")
        self.advances = []
        for i in range(self.numHMetrics):
            self.advances.append(struct.unpack(">H", hmtx[4 * i:4 * i + 2])[0])
        last = self.advances[-1]
        self.advances += [last] * (self.numGlyphs - self.numHMetrics)

    def _readCmap(self):
        cmap = self._table("cmap")
        count = struct.unpack(">H", cmap[2:4])[0]
        best = None
        for i in range(count):
            platform, encoding, offset = struct.unpack(">HHI", cmap[4 + 8 * i:12 + 8 * i])
            fmt = struct.unpack(">H", cmap[offset:offset + 2])[0]
            if fmt == 4 and (platform == 3 and encoding == 1 or platform == 0):
                best = offset
                break
        if best is None:
            raise ValueError("%s has no Unicode character map" % self.path)
        sub = cmap[best:]
        segX2 = struct.unpack(">H", sub[6:8])[0]
        segs = segX2 // 2
        ends = struct.unpack(">%dH" % segs, sub[14:14 + segX2])
        starts = struct.unpack(">%dH" % segs, sub[16 + segX2:16 + 2 * segX2])
        deltas = struct.unpack(">%dh" % segs, sub[16 + 2 * segX2:16 + 3 * segX2])
        rangeBase = 16 + 3 * segX2
        ranges = struct.unpack(">%dH" % segs, sub[rangeBase:rangeBase + segX2])
        table = {}
        for s in range(segs):
            for code in range(starts[s], ends[s] + 1):
                if code == 0xFFFF:
                    continue
                if ranges[s] == 0:
                    gid = (code + deltas[s]) & 0xFFFF
                else:
                    at = rangeBase + 2 * s + ranges[s] + 2 * (code - starts[s])
                    gid = struct.unpack(">H", sub[at:at + 2])[0]
                    if gid:
                        gid = (gid + deltas[s]) & 0xFFFF
                if gid:
                    table[code] = gid
        return table

    def glyphIndex(self, char):
        return self.cmap.get(ord(char), 0)

    def glyph(self, char):
        gid = self.glyphIndex(char)
        if gid not in self._cache:
            self._cache[gid] = self._glyph(gid)
        return self._cache[gid]

    def _glyph(self, gid, depth=0):
        start, end = self.loca[gid], self.loca[gid + 1]
        advance = self.advances[gid]
        if end <= start:
            return Glyph(advance, (0, 0, 0, 0), [])
        glyf = self._table("glyf")[start:end]
        numContours, xMin, yMin, xMax, yMax = struct.unpack(">hhhhh", glyf[:10])
        if numContours >= 0:
            return Glyph(advance, (xMin, yMin, xMax, yMax), self._simple(glyf, numContours))
        contours = []
        at = 10
        while depth < 8:
            flags, component = struct.unpack(">HH", glyf[at:at + 4])
            at += 4
            if flags & 0x0001:
                dx, dy = struct.unpack(">hh", glyf[at:at + 4])
                at += 4
            else:
                dx, dy = struct.unpack(">bb", glyf[at:at + 2])
                at += 2
            scale = (1.0, 0.0, 0.0, 1.0)
            if flags & 0x0008:
                s = struct.unpack(">h", glyf[at:at + 2])[0] / 16384.0
                scale = (s, 0.0, 0.0, s)
                at += 2
            elif flags & 0x0040:
                sx, sy = struct.unpack(">hh", glyf[at:at + 4])
                scale = (sx / 16384.0, 0.0, 0.0, sy / 16384.0)
                at += 4
            elif flags & 0x0080:
                a, b, c, d = struct.unpack(">hhhh", glyf[at:at + 8])
                scale = (a / 16384.0, b / 16384.0, c / 16384.0, d / 16384.0)
                at += 8
            part = self._glyph(component, depth + 1)
            for contour in part.contours:
                contours.append([(scale[0] * x + scale[2] * y + dx, scale[1] * x + scale[3] * y + dy, on)
                                 for x, y, on in contour])
            if not flags & 0x0020:
                break
        return Glyph(advance, (xMin, yMin, xMax, yMax), contours)

    @staticmethod
    def _simple(glyf, numContours):
        endPts = struct.unpack(">%dH" % numContours, glyf[10:10 + 2 * numContours])
        at = 10 + 2 * numContours
        instructionLength = struct.unpack(">H", glyf[at:at + 2])[0]
        at += 2 + instructionLength
        count = endPts[-1] + 1 if numContours else 0
        flags = []
        while len(flags) < count:
            flag = glyf[at]
            at += 1
            flags.append(flag)
            if flag & 0x08:
                repeat = glyf[at]
                at += 1
                flags += [flag] * repeat
        flags = flags[:count]

        def coords(shortBit, sameBit):
            nonlocal at
            values, value = [], 0
            for flag in flags:
                if flag & shortBit:
                    delta = glyf[at]
                    at += 1
                    value += delta if flag & sameBit else -delta
                elif not flag & sameBit:
                    value += struct.unpack(">h", glyf[at:at + 2])[0]
                    at += 2
                values.append(value)
            return values

        xs = coords(0x02, 0x10)
        ys = coords(0x04, 0x20)
        contours, begin = [], 0
        for end in endPts:
            contours.append([(xs[i], ys[i], bool(flags[i] & 1)) for i in range(begin, end + 1)])
            begin = end + 1
        return contours

    def textWidth(self, text, size):
        return sum(self.glyph(c).advance for c in text) * size / self.unitsPerEm

    def glyphPath(self, char, x, baseline, size):
        """SVG path data of one glyph, its origin at (x, baseline), y down."""
        k = size / self.unitsPerEm
        parts = []
        for contour in self.glyph(char).contours:
            parts.append(_contourPath(contour, lambda px, py: (x + px * k, baseline - py * k)))
        return "".join(parts)

    def textPath(self, text, x, baseline, size, tracking=0.0):
        parts = []
        for c in text:
            parts.append(self.glyphPath(c, x, baseline, size))
            x += self.glyph(c).advance * size / self.unitsPerEm + tracking
        return "".join(parts)


def _fmt(v):
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def _contourPath(contour, tr):
    if not contour:
        return ""
    n = len(contour)
    # Start on an on-curve point; a contour of only off-curve points starts
    # at the midpoint of its first two.
    first = next((i for i, p in enumerate(contour) if p[2]), None)
    if first is None:
        a, b = contour[0], contour[1 % n]
        start = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
        order = contour
    else:
        start = contour[first][:2]
        order = contour[first + 1:] + contour[:first + 1]
    sx, sy = tr(*start)
    out = ["M%s %s" % (_fmt(sx), _fmt(sy))]
    pending = None
    for px, py, on in order:
        if on:
            X, Y = tr(px, py)
            if pending is None:
                out.append("L%s %s" % (_fmt(X), _fmt(Y)))
            else:
                cx, cy = tr(*pending)
                out.append("Q%s %s %s %s" % (_fmt(cx), _fmt(cy), _fmt(X), _fmt(Y)))
                pending = None
        else:
            if pending is not None:
                mx, my = (pending[0] + px) / 2, (pending[1] + py) / 2
                cx, cy = tr(*pending)
                X, Y = tr(mx, my)
                out.append("Q%s %s %s %s" % (_fmt(cx), _fmt(cy), _fmt(X), _fmt(Y)))
            pending = (px, py)
    if pending is not None:
        cx, cy = tr(*pending)
        out.append("Q%s %s %s %s" % (_fmt(cx), _fmt(cy), _fmt(sx), _fmt(sy)))
    out.append("Z")
    return "".join(out)


_fonts = {}


def load(fileName):
    if fileName not in _fonts:
        _fonts[fileName] = Font(findFont(fileName))
    return _fonts[fileName]
