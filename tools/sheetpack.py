"""Rectangle packing and the property-list sheet format the engine reads."""

from xml.sax.saxutils import escape

# Space kept around every frame so that filtering never bleeds a neighbour in.
PADDING_PT = 2
BORDER_PT = 1
MAX_SHEET_PT = 1024  # 2048 px at 2 px a point: the largest texture the game may rely on

_SIDES = (32, 64, 128, 192, 256, 320, 384, 448, 512, 640, 768, 896, 1024)


class _MaxRects:
    def __init__(self, width, height):
        self.free = [(0, 0, width, height)]

    def insert(self, w, h):
        best = None
        for fx, fy, fw, fh in self.free:
            if w <= fw and h <= fh:
                score = (min(fw - w, fh - h), max(fw - w, fh - h), fy, fx)
                if best is None or score < best[0]:
                    best = (score, fx, fy)
        if best is None:
            return None
        _, x, y = best
        self._split(x, y, w, h)
        return x, y

    def _split(self, x, y, w, h):
        result = []
        for fx, fy, fw, fh in self.free:
            if x >= fx + fw or x + w <= fx or y >= fy + fh or y + h <= fy:
                result.append((fx, fy, fw, fh))
                continue
            if x > fx:
                result.append((fx, fy, x - fx, fh))
            if x + w < fx + fw:
                result.append((x + w, fy, fx + fw - x - w, fh))
            if y > fy:
                result.append((fx, fy, fw, y - fy))
            if y + h < fy + fh:
                result.append((fx, y + h, fw, fy + fh - y - h))
        # Drop free rectangles contained in another one.
        pruned = []
        for i, r in enumerate(result):
            contained = False
            for j, o in enumerate(result):
                if i != j and r[0] >= o[0] and r[1] >= o[1] and r[0] + r[2] <= o[0] + o[2] \
                        and r[1] + r[3] <= o[1] + o[3] and (r != o or i > j):
                    contained = True
                    break
            if not contained:
                pruned.append(r)
        self.free = pruned


def _tryPack(sizes, width, height):
    packer = _MaxRects(width - 2 * BORDER_PT + PADDING_PT, height - 2 * BORDER_PT + PADDING_PT)
    placed = {}
    for name, (w, h) in sizes:
        spot = packer.insert(w + PADDING_PT, h + PADDING_PT)
        if spot is None:
            return None
        placed[name] = (spot[0] + BORDER_PT, spot[1] + BORDER_PT, w, h)
    return placed


def pack(frames):
    """frames: {name: (w, h)} in points. Returns (sheetW, sheetH, {name: (x, y, w, h)}).

    Tries sheet sizes from the smallest area up and keeps the first that holds
    every frame; raises if the frames cannot fit the largest sheet."""
    order = sorted(frames.items(), key=lambda kv: (-max(kv[1]), -kv[1][0] * kv[1][1], kv[0]))
    total = sum((w + PADDING_PT) * (h + PADDING_PT) for w, h in frames.values())
    widest = max(w for w, _ in frames.values()) + 2 * BORDER_PT
    tallest = max(h for _, h in frames.values()) + 2 * BORDER_PT
    candidates = sorted(((sw * sh, abs(sw - sh), sw, sh) for sw in _SIDES for sh in _SIDES
                         if sw * sh >= total and sw >= widest and sh >= tallest))
    for _area, _skew, sw, sh in candidates:
        placed = _tryPack(order, sw, sh)
        if placed is not None:
            return sw, sh, placed
    raise ValueError("frames do not fit a %d-point sheet" % MAX_SHEET_PT)


def plistText(placed, sheetSize, textureName, scale):
    """The sheet's property list at a given pixel scale."""
    def r(v):
        return int(round(v * scale))

    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
             '<plist version="1.0">', '<dict>', '  <key>frames</key>', '  <dict>']
    for name in sorted(placed):
        x, y, w, h = placed[name]
        lines += ['    <key>%s</key>' % escape(name), '    <dict>',
                  '      <key>frame</key>', '      <string>{{%d,%d},{%d,%d}}</string>' % (r(x), r(y), r(w), r(h)),
                  '      <key>offset</key>', '      <string>{0,0}</string>',
                  '      <key>rotated</key>', '      <false/>',
                  '      <key>sourceColorRect</key>', '      <string>{{0,0},{%d,%d}}</string>' % (r(w), r(h)),
                  '      <key>sourceSize</key>', '      <string>{%d,%d}</string>' % (r(w), r(h)),
                  '    </dict>']
    lines += ['  </dict>', '  <key>metadata</key>', '  <dict>',
              '    <key>format</key>', '    <integer>2</integer>',
              '    <key>size</key>', '    <string>{%d,%d}</string>' % (r(sheetSize[0]), r(sheetSize[1])),
              '    <key>textureFileName</key>', '    <string>%s</string>' % escape(textureName),
              '  </dict>', '</dict>', '</plist>', '']
    return "\n".join(lines)
