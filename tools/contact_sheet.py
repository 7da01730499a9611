"""Draws every frame of every sheet into one labelled picture for a quick look.

Each frame appears once, under the first sheet that holds it; the pictures
that are only image files come last. Large frames are shown scaled down.
"""

import os
import subprocess

import artkit
import ttf

CELL_W, CELL_H = 150, 120
LABEL_H = 14
COLUMNS = 10
MARGIN = 10


def _label(text, x, y, size, fill="#222222", font="DejaVuSans.ttf", maxWidth=None):
    f = ttf.load(font)
    width = f.textWidth(text, size)
    if maxWidth and width > maxWidth:
        size *= maxWidth / width
        width = maxWidth
    return '<path d="%s" fill="%s"/>' % (f.textPath(text, x - width / 2, y, size), fill)


def build(artDir, outPng, workDir, rsvg="rsvg-convert"):
    import build_images
    sheets = build_images.loadArt(artDir)
    groups = []
    seen = set()
    for sheet, entries in sheets.SHEETS.items():
        names = []
        for e in entries:
            name, art = e if isinstance(e, tuple) else (e, e)
            if art not in seen:
                seen.add(art)
                names.append((name, art))
        if names:
            groups.append((sheet, names))
    extra = [(n, n) for n in sheets.IMAGES if n not in seen]
    if extra:
        groups.append(("image files", extra))

    width = MARGIN * 2 + COLUMNS * CELL_W
    parts = []
    y = MARGIN
    checker = ('<pattern id="chk" width="16" height="16" patternUnits="userSpaceOnUse">'
               '<rect width="16" height="16" fill="#e6e6e6"/><rect width="8" height="8" fill="#cfcfcf"/>'
               '<rect x="8" y="8" width="8" height="8" fill="#cfcfcf"/></pattern>')
    for title, names in groups:
        parts.append(_label(title, width / 2, y + 20, 18, "#000000", "DejaVuSans-Bold.ttf"))
        y += 30
        for i, (name, art) in enumerate(names):
            col, row = i % COLUMNS, i // COLUMNS
            cx, cy = MARGIN + col * CELL_W, y + row * (CELL_H + LABEL_H)
            drawing = artkit.FRAMES[art]
            k = min(1.0, (CELL_W - 8) / drawing.width, (CELL_H - 8) / drawing.height)
            w, h = drawing.width * k, drawing.height * k
            fx, fy = cx + (CELL_W - w) / 2, cy + (CELL_H - h) / 2
            parts.append('<rect x="%d" y="%d" width="%d" height="%d" fill="url(#chk)"/>'
                         % (cx + 2, cy + 2, CELL_W - 4, CELL_H - 4))
            parts.append('<svg x="%.1f" y="%.1f" width="%.1f" height="%.1f" viewBox="0 0 %d %d">%s</svg>'
                         % (fx, fy, w, h, drawing.width, drawing.height, drawing.body()))
            parts.append(_label(name, cx + CELL_W / 2, cy + CELL_H + 10, 9, maxWidth=CELL_W - 6))
        rows = (len(names) + COLUMNS - 1) // COLUMNS
        y += rows * (CELL_H + LABEL_H) + MARGIN
    height = y + MARGIN
    body = "<defs>%s</defs><rect width=\"%d\" height=\"%d\" fill=\"#ffffff\"/>%s" % (checker, width, height,
                                                                                  "".join(parts))
    svgPath = os.path.join(workDir, "contact-sheet.svg")
    with open(svgPath, "w") as f:
        f.write(artkit.svgDocument(width, height, body))
    os.makedirs(os.path.dirname(os.path.abspath(outPng)), exist_ok=True)
    subprocess.run([rsvg, "-f", "png", "-o", outPng, svgPath], check=True)
    print("contact sheet: %d frames, %d x %d" % (sum(len(n) for _t, n in groups), width, height))
