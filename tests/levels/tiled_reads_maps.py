#!/usr/bin/env python3
"""Every shipped map opens in Tiled's own renderer, tiles and all.

    tiled_reads_maps.py SYNC_ASSETS_DIR OUT_DIR

Runs tmxrasterizer on Level1.tmx ... Level50.tmx. A map passes when the tool reads
it (exit status 0, a picture written) and the picture shows the tileset's art: a
map whose tileset or tileset image did not resolve comes out in the tool's few
grey placeholder colours. Exits 77 (skipped) when tmxrasterizer is not installed.
"""

import os
import shutil
import struct
import subprocess
import sys
import zlib
from concurrent.futures import ProcessPoolExecutor

SCALE = "0.03125"
MIN_COLOURS = 40


def pngColours(path):
    """Distinct RGB colours of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour = header[0], header[1], header[2], header[3]
    if depth != 8 or colour not in (2, 6):
        raise ValueError("unexpected PNG format (depth %d, colour type %d)" % (depth, colour))
    bpp = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * bpp
    prev = bytearray(stride)
    colours = set()
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        for x in range(0, stride, bpp):
            colours.add(bytes(line[x:x + 3]))
        prev = line
    return colours


def checkMap(job):
    tool, sync, out, n = job
    tmx, png = os.path.join(sync, "Level%d.tmx" % n), os.path.join(out, "Level%d.png" % n)
    if os.path.exists(png):
        os.remove(png)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    run = subprocess.run([tool, "--scale", SCALE, tmx, png], env=env, capture_output=True, text=True)
    if run.returncode != 0 or not os.path.exists(png):
        return "Level%d.tmx: tmxrasterizer could not read it (status %d): %s" % (
            n, run.returncode, (run.stderr or run.stdout).strip())
    colours = len(pngColours(png))
    if colours < MIN_COLOURS:
        return "Level%d.tmx: rendered in only %d colours; its tileset or tileset image did not resolve" % (n, colours)
    return ""


def main(argv):
    sync, out = argv[0], argv[1]
    tool = shutil.which("tmxrasterizer")
    if not tool:
        print("tmxrasterizer is not installed: skipped")
        return 77
    os.makedirs(out, exist_ok=True)
    with ProcessPoolExecutor(max_workers=min(8, os.cpu_count() or 2)) as pool:
        results = list(pool.map(checkMap, [(tool, sync, out, n) for n in range(1, 51)]))
    for line in results:
        if line:
            print(line)
    bad = sum(1 for line in results if line)
    print("%d passed, %d failed" % (50 - bad, bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
