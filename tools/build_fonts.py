"""Bitmap fonts (text .fnt + page PNG, sd and hd) and the TrueType files.

Glyph outlines come from the TrueType face through our own reader; each
resolution gets its own layout in whole pixels, so both pages are sharp.
"""

import math
import os
import shutil
import subprocess
import sys

import artkit
import ttf

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FONT_SOURCES = os.path.join(ROOT, "assets", "fonts")
RESOLUTIONS = (("sd", 1), ("hd", 2))
PAGE_WIDTHS = (128, 256, 512, 1024)


def loadDescriptions():
    if FONT_SOURCES not in sys.path:
        sys.path.insert(0, FONT_SOURCES)
    import bitmap_fonts
    return bitmap_fonts


class GlyphBox:
    def __init__(self, char, width, height, xoffset, yoffset, xadvance, originX, baselineY):
        self.char = char
        self.width = width
        self.height = height
        self.xoffset = xoffset
        self.yoffset = yoffset
        self.xadvance = xadvance
        self.originX = originX      # pen origin relative to the glyph box's left edge
        self.baselineY = baselineY  # baseline relative to the glyph box's top edge
        self.x = 0
        self.y = 0


def layoutFont(desc, scale):
    font = ttf.load(desc["face"])
    size = desc["size"] * scale
    k = size / font.unitsPerEm
    pad = desc["outlineWidth"] * scale + 1
    shadow = desc["shadow"] * scale
    base = int(math.ceil(font.ascent * k + pad))
    lineHeight = int(math.ceil((font.ascent - font.descent) * k + 2 * pad + shadow))
    boxes = []
    for ch in desc["chars"]:
        g = font.glyph(ch)
        advance = int(round(g.advance * k + desc["outlineWidth"] * scale * 0.6))
        if not g.contours:
            boxes.append(GlyphBox(ch, 0, 0, 0, 0, advance, 0, 0))
            continue
        xMin, yMin, xMax, yMax = g.bbox
        left = int(math.floor(xMin * k - pad))
        right = int(math.ceil(xMax * k + pad))
        top = int(math.ceil(yMax * k + pad))
        bottom = int(math.floor(yMin * k - pad - shadow))
        width, height = right - left, top - bottom
        boxes.append(GlyphBox(ch, width, height, left, base - top, advance, -left, top))
    return font, size, base, lineHeight, boxes


def packGlyphs(boxes):
    """Shelf packing in the narrowest page width that stays roughly square."""
    gap = 2
    for pageW in PAGE_WIDTHS:
        x = y = gap
        shelf = 0
        for b in sorted(boxes, key=lambda b: (-b.height, b.char)):
            if b.width == 0:
                continue
            if x + b.width + gap > pageW:
                x = gap
                y += shelf + gap
                shelf = 0
            b.x, b.y = x, y
            x += b.width + gap
            shelf = max(shelf, b.height)
        height = y + shelf + gap
        if height <= pageW or pageW == PAGE_WIDTHS[-1]:
            pageH = 1 << max(5, (height - 1).bit_length())
            return pageW, pageH
    raise ValueError("glyphs do not fit")


def pageSvg(desc, font, size, boxes, pageW, pageH, scale):
    parts = []
    defs = []
    fills = desc["fill"]
    capTop = font.ascent * size / font.unitsPerEm * 0.8
    for i, b in enumerate(boxes):
        if b.width == 0:
            continue
        ox, by = b.x + b.originX, b.y + b.baselineY
        d = font.glyphPath(b.char, ox, by, size)
        gid = "g%d" % i
        defs.append('<linearGradient id="%s" gradientUnits="userSpaceOnUse" x1="0" y1="%.2f" x2="0" y2="%.2f">'
                    '<stop offset="0" stop-color="%s"/><stop offset="0.5" stop-color="%s"/>'
                    '<stop offset="1" stop-color="%s"/></linearGradient>' % (gid, by - capTop, by, fills[0], fills[1],
                                                                            fills[2]))
        ow = desc["outlineWidth"] * scale
        parts.append('<path d="%s" fill="%s" stroke="%s" stroke-width="%.2f" stroke-linejoin="round" '
                     'transform="translate(0 %.2f)"/>' % (d, desc["outline"], desc["outline"], ow * 2,
                                                           desc["shadow"] * scale))
        parts.append('<path d="%s" fill="url(#%s)" stroke="%s" stroke-width="%.2f" stroke-linejoin="round" '
                     'paint-order="stroke"/>' % (d, gid, desc["outline"], ow * 2))
        # A soft highlight on the upper half of each glyph.
        parts.append('<path d="%s" fill="#ffffff" opacity="0.18" clip-path="url(#c%d)"/>' % (d, i))
        defs.append('<clipPath id="c%d"><rect x="%d" y="%d" width="%d" height="%.2f"/></clipPath>'
                    % (i, b.x, b.y, b.width, by - capTop * 0.55 - b.y))
    return artkit.svgDocument(pageW, pageH, "<defs>%s</defs>%s" % ("".join(defs), "".join(parts)))


def fntText(name, desc, font, size, base, lineHeight, boxes, pageW, pageH, scale):
    face = os.path.splitext(desc["face"])[0]
    lines = ['info face="%s" size=%d bold=1 italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 '
             'padding=0,0,0,0 spacing=2,2' % (face, int(round(size))),
             'common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0' % (lineHeight, base, pageW, pageH),
             'page id=0 file="%s.png"' % name,
             'chars count=%d' % len(boxes)]
    for b in sorted(boxes, key=lambda b: ord(b.char)):
        lines.append('char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15'
                     % (ord(b.char), b.x, b.y, b.width, b.height, b.xoffset, b.yoffset, b.xadvance))
    lines.append("kernings count=0")
    return "\n".join(lines) + "\n"


def build(outDir, workDir, jobs=None, rsvg="rsvg-convert"):
    import build_images
    descs = loadDescriptions()
    rasterJobs = []
    for name, desc in descs.BITMAP_FONTS.items():
        for folder, scale in RESOLUTIONS:
            font, size, base, lineHeight, boxes = layoutFont(desc, scale)
            pageW, pageH = packGlyphs(boxes)
            svg = pageSvg(desc, font, size, boxes, pageW, pageH, scale)
            out = os.path.join(outDir, folder, "fonts", name + ".png")
            rasterJobs.append(build_images.Job(svg, out, pageW, pageH))
            build_images.writeIfChanged(os.path.join(outDir, folder, "fonts", name + ".fnt"),
                                        fntText(name, desc, font, size, base, lineHeight, boxes, pageW, pageH, scale))
    from concurrent.futures import ThreadPoolExecutor
    with ThreadPoolExecutor(max_workers=jobs or os.cpu_count() or 2) as pool:
        done = list(pool.map(lambda j: build_images.rasterise(j, workDir, rsvg), rasterJobs))
    print("fonts: %d pages, %d rendered" % (len(rasterJobs), sum(done)))


def copyTrueType(outDir):
    descs = loadDescriptions()
    target = os.path.join(outDir, "font_ttf")
    os.makedirs(target, exist_ok=True)
    notes = ["The game's TrueType names are served by these free fonts (DejaVu: Bitstream Vera licence;",
             "Liberation: SIL Open Font Licence 1.1):", ""]
    for gameName, face in sorted(descs.TRUETYPE.items()):
        source = ttf.findFont(face)
        with open(source, "rb") as f:
            data = f.read()
        build_images_write(os.path.join(target, gameName), data)
        notes.append("%s <- %s" % (gameName, face))
    build_images_write(os.path.join(target, "FONTS.txt"), ("\n".join(notes) + "\n").encode("utf-8"))
    print("ttf: %d fonts" % len(descs.TRUETYPE))


def build_images_write(path, data):
    import build_images
    build_images.writeIfChanged(path, data)
