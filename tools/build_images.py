"""Builds every picture of the game: sprite sheets and single images, sd and hd.

The art modules register frames; assets/art/sheets.py says which frames go
into which sheet and which names are single image files. Each sheet becomes
one SVG (every frame nested at its packed place) rasterised once per
resolution. A picture is rasterised again only when its SVG changed.
"""

import hashlib
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

import artkit
import sheetpack

RESOLUTIONS = (("sd", 1), ("hd", 2))


def loadArt(artDir):
    if artDir not in sys.path:
        sys.path.insert(0, artDir)
    import catalogue  # noqa: F401  (registers every frame)
    import sheets
    return sheets


def writeIfChanged(path, data):
    mode = "wb" if isinstance(data, bytes) else "w"
    if os.path.exists(path):
        with open(path, "rb") as f:
            old = f.read()
        if old == (data if isinstance(data, bytes) else data.encode("utf-8")):
            return False
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, mode) as f:
        f.write(data)
    return True


class Job:
    def __init__(self, svg, out, width, height):
        self.svg = svg
        self.out = out
        self.width = width
        self.height = height


def rasterise(job, workDir, rsvg):
    """Renders one SVG unless the same SVG already produced this PNG."""
    digest = hashlib.sha1(("%s|%dx%d" % (job.svg, job.width, job.height)).encode("utf-8")).hexdigest()
    key = os.path.join(workDir, "png", hashlib.sha1(job.out.encode("utf-8")).hexdigest() + ".key")
    if os.path.exists(job.out) and os.path.exists(key):
        with open(key) as f:
            if f.read() == digest:
                return False
    svgPath = key[:-4] + ".svg"
    os.makedirs(os.path.dirname(key), exist_ok=True)
    with open(svgPath, "w") as f:
        f.write(job.svg)
    os.makedirs(os.path.dirname(job.out), exist_ok=True)
    tmp = job.out + ".tmp"
    subprocess.run([rsvg, "-w", str(job.width), "-h", str(job.height), "-f", "png", "-o", tmp, svgPath],
                   check=True)
    os.replace(tmp, job.out)
    with open(key, "w") as f:
        f.write(digest)
    return True


def sheetJobs(name, frameNames, outDir):
    """Packs one sheet; returns raster jobs and writes its plists."""
    entries = [e if isinstance(e, tuple) else (e, e) for e in frameNames]
    missing = [art for _n, art in entries if art not in artkit.FRAMES]
    if missing:
        raise KeyError("sheet %s names unknown frames: %s" % (name, ", ".join(missing)))
    names = [n for n, _art in entries]
    if len(set(names)) != len(names):
        raise ValueError("sheet %s lists a frame twice" % name)
    drawings = {n: artkit.FRAMES[art] for n, art in entries}
    sw, sh, placed = sheetpack.pack({n: (s.width, s.height) for n, s in drawings.items()})
    parts = []
    for n in sorted(placed):
        x, y, w, h = placed[n]
        parts.append('<svg x="%d" y="%d" width="%d" height="%d" viewBox="0 0 %d %d" overflow="hidden">%s</svg>'
                     % (x, y, w, h, w, h, drawings[n].body()))
    body = "".join(parts)
    stem = name[:-len(".plist")]
    texture = os.path.basename(stem) + ".png"
    jobs = []
    for folder, scale in RESOLUTIONS:
        svg = artkit.svgDocument(sw, sh, body)
        jobs.append(Job(svg, os.path.join(outDir, folder, stem + ".png"), sw * scale, sh * scale))
        writeIfChanged(os.path.join(outDir, folder, name), sheetpack.plistText(placed, (sw, sh), texture, scale))
    return jobs, (sw, sh, placed)


def imageJobs(name, outDir):
    drawing = artkit.FRAMES.get(name)
    if drawing is None:
        raise KeyError("image %s has no art" % name)
    return [Job(drawing.svgDocument(), os.path.join(outDir, folder, name), drawing.width * scale, drawing.height * scale)
            for folder, scale in RESOLUTIONS]


def checkNames(sheets):
    """Texture files must not shadow a single image of the same name (also on case-blind disks)."""
    taken = {}
    for name in sheets.IMAGES:
        taken[name.lower()] = "image " + name
    for sheet in sheets.SHEETS:
        tex = (sheet[:-len(".plist")] + ".png").lower()
        if tex in taken:
            raise ValueError("texture of %s collides with %s" % (sheet, taken[tex]))
        taken[tex] = "sheet " + sheet


def build(artDir, outDir, workDir, jobsCount=None, rsvg="rsvg-convert"):
    sheets = loadArt(artDir)
    checkNames(sheets)
    jobs = []
    layouts = {}
    for name, frameNames in sheets.SHEETS.items():
        sheetJobsList, layout = sheetJobs(name, frameNames, outDir)
        jobs += sheetJobsList
        layouts[name] = layout
    for name in sheets.IMAGES:
        jobs += imageJobs(name, outDir)
    # Largest pictures first so the pool ends evenly.
    jobs.sort(key=lambda j: -j.width * j.height)
    workers = jobsCount or os.cpu_count() or 2
    with ThreadPoolExecutor(max_workers=workers) as pool:
        done = list(pool.map(lambda j: rasterise(j, workDir, rsvg), jobs))
    print("images: %d pictures, %d rendered" % (len(jobs), sum(done)))
    return layouts
