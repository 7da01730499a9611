#!/usr/bin/env python3
"""Builds the levels: the tileset, Level1.tmx ... Level50.tmx and the gameplay data files.

    build_levels.py --out ASSET_DIR [--work DIR] [--rsvg rsvg-convert] [--stamp FILE]

Writes into ASSET_DIR/sync_assets/: pocko_tiles.tsx and its picture pocko_tiles.png
(128 x 128-pixel tiles, one per kind and variant), one TMX per level compiled from
the sources in assets/levels (world 1 drawn by hand, worlds 2 to 5 put together
from hand-made segments by a seeded generator), world.json (time limits and star
thresholds computed from each map's contents), enemy.json, saveme.json and
json/player.json, json/map_level.json, json/shop.json. Every file is written only
when its content changes, so the build is deterministic and a rebuild is quick.
"""

import argparse
import json
import os
import sys
import time

TOOLS = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(TOOLS)
LEVELS = os.path.join(ROOT, "assets", "levels")
for _p in (TOOLS, os.path.join(ROOT, "assets", "art"), os.path.join(ROOT, "assets", "skeletons"), LEVELS):
    if _p not in sys.path:
        sys.path.insert(0, _p)

import artkit  # noqa: E402
import build_images  # noqa: E402
import check_levels  # noqa: E402
import levelsource  # noqa: E402

TILE_PIXELS = 128
POINTS_PER_CELL = 32
ATLAS_COLUMNS = 20
TILESET_NAME = "pocko_tiles"


def loadTileset():
    import catalogue  # noqa: F401  (registers every art frame)
    import tileset
    tileset.register()
    return tileset


# Tileset ---------------------------------------------------------------------------------------------

def _xml(text):
    return (str(text).replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;"))


def _propertyValue(kind, value):
    if kind == "bool":
        return "true" if value else "false"
    return str(value)


def tsxText(tiles, imageName, width, height):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<tileset version="1.8" tiledversion="1.8.2" name="%s" tilewidth="%d" tileheight="%d" tilecount="%d" '
             'columns="%d">' % (TILESET_NAME, TILE_PIXELS, TILE_PIXELS, len(tiles), ATLAS_COLUMNS),
             ' <image source="%s" width="%d" height="%d"/>' % (imageName, width, height)]
    for i, t in enumerate(tiles):
        lines.append(' <tile id="%d">' % i)
        lines.append('  <properties>')
        for name, kind, value in t.props:
            typed = '' if kind == "string" else ' type="%s"' % kind
            lines.append('   <property name="%s"%s value="%s"/>' % (name, typed, _xml(_propertyValue(kind, value))))
        lines.append('  </properties>')
        lines.append(' </tile>')
    lines.append('</tileset>')
    return "\n".join(lines) + "\n"


def buildTileset(tileset, outDir, workDir, rsvg):
    tiles = tileset.TILES
    rows = (len(tiles) + ATLAS_COLUMNS - 1) // ATLAS_COLUMNS
    cell = tileset.CELL
    parts = []
    for i, t in enumerate(tiles):
        x, y = (i % ATLAS_COLUMNS) * cell, (i // ATLAS_COLUMNS) * cell
        parts.append('<svg x="%d" y="%d" width="%d" height="%d" viewBox="0 0 %d %d" overflow="hidden">%s</svg>'
                     % (x, y, cell, cell, cell, cell, tileset.tileSvg(t)))
    svg = artkit.svgDocument(ATLAS_COLUMNS * cell, rows * cell, "".join(parts)).replace(
        '<svg xmlns="http://www.w3.org/2000/svg"', '<svg xmlns="http://www.w3.org/2000/svg" '
        'xmlns:xlink="http://www.w3.org/1999/xlink"', 1)
    width, height = ATLAS_COLUMNS * TILE_PIXELS, rows * TILE_PIXELS
    image = TILESET_NAME + ".png"
    rendered = build_images.rasterise(build_images.Job(svg, os.path.join(outDir, image), width, height), workDir, rsvg)
    build_images.writeIfChanged(os.path.join(outDir, TILESET_NAME + ".tsx"), tsxText(tiles, image, width, height))
    return rendered


# Maps ------------------------------------------------------------------------------------------------

LAYER_ORDER = ("Terrain_bg", "WaterFar", "WaterMiddle", "Terrain", "Terrain_water", "Bonus", "Enemy", "WaterNear",
               "Player")


def tmxText(level, gids):
    """A level as TMX: CSV tile layers in drawing order and the water rectangles."""
    width, height = level.width, level.height
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" width="%d" '
             'height="%d" tilewidth="%d" tileheight="%d" infinite="0" nextlayerid="%d" nextobjectid="%d">'
             % (width, height, TILE_PIXELS, TILE_PIXELS, len(LAYER_ORDER) + 2, len(level.water) + 1),
             ' <tileset firstgid="1" source="%s.tsx"/>' % TILESET_NAME]
    layerId = 1
    for name in LAYER_ORDER:
        grid = level.layers.get(name)
        if grid is None:
            continue
        lines.append(' <layer id="%d" name="%s" width="%d" height="%d">' % (layerId, name, width, height))
        lines.append('  <data encoding="csv">')
        rows = []
        for y in range(height):
            rows.append(",".join(str(gids[grid[y][x]]) if grid[y][x] else "0" for x in range(width)))
        lines.append(",\n".join(rows))
        lines.append('  </data>')
        lines.append(' </layer>')
        layerId += 1
    if level.water:
        lines.append(' <objectgroup id="%d" name="Water">' % layerId)
        for i, (x, y, w, h) in enumerate(level.water):
            # Editor pixels of the 128-pixel tiles, y down from the top of the map.
            k = TILE_PIXELS
            lines.append('  <object id="%d" x="%d" y="%d" width="%d" height="%d"/>' % (i + 1, x * k, y * k, w * k, h * k))
        lines.append(' </objectgroup>')
    lines.append('</map>')
    return "\n".join(lines) + "\n"


# Entry -----------------------------------------------------------------------------------------------

def build(outDir, workDir, rsvg="rsvg-convert"):
    started = time.time()
    tileset = loadTileset()
    sync = os.path.join(outDir, "sync_assets")
    os.makedirs(os.path.join(sync, "json"), exist_ok=True)
    rendered = buildTileset(tileset, sync, workDir, rsvg)
    gids = {t.key: i + 1 for i, t in enumerate(tileset.TILES)}
    levels = levelsource.loadAll(tileset)
    written = 0
    for level in levels:
        written += build_images.writeIfChanged(os.path.join(sync, "Level%d.tmx" % level.number), tmxText(level, gids))
    import gamedata
    enemies = {e["type"]: e for e in gamedata.ENEMIES}

    def scoreOf(level):
        # Read back from the written map, by the same rules the level checker uses.
        m = check_levels.TileMap(os.path.join(sync, "Level%d.tmx" % level.number))
        return check_levels.attainableScore(m, enemies), check_levels.mandatoryScore(m, enemies)

    for rel, data in gamedata.files(levels, scoreOf).items():
        written += build_images.writeIfChanged(os.path.join(outDir, rel), json.dumps(data, indent=1) + "\n")
    print("levels: %d tiles (%s), %d maps, %d files changed, %.2f s"
          % (len(tileset.TILES), "rendered" if rendered else "unchanged", len(levels), written, time.time() - started))


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", required=True, help="packaged asset tree")
    parser.add_argument("--work", default=None)
    parser.add_argument("--rsvg", default="rsvg-convert")
    parser.add_argument("--stamp", default=None)
    args = parser.parse_args(argv)
    work = args.work or os.path.join(args.out, "..", "asset-work")
    os.makedirs(work, exist_ok=True)
    build(args.out, work, args.rsvg)
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write("ok\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
