#!/usr/bin/env python3
"""Builds the packaged asset tree from the sources in assets/.

    build_assets.py images    --out DIR --work DIR
    build_assets.py fonts     --out DIR --work DIR
    build_assets.py ttf       --out DIR
    build_assets.py sounds    --out DIR --work DIR
    build_assets.py particles --out DIR --work DIR
    build_assets.py skeletons --out DIR --work DIR
    build_assets.py contact   --out PNG --work DIR

Each step writes only its own files and leaves the rest of the tree alone; a
step touches a file only when its content changes.
"""

import argparse
import os
import sys
import time

TOOLS = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(TOOLS)
ART = os.path.join(ROOT, "assets", "art")
sys.path.insert(0, TOOLS)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("step", choices=["images", "fonts", "ttf", "sounds", "particles", "skeletons", "contact"])
    parser.add_argument("--out", required=True)
    parser.add_argument("--work", default=None)
    parser.add_argument("--stamp", default=None, help="file touched when the step succeeds")
    parser.add_argument("--jobs", type=int, default=None)
    parser.add_argument("--rsvg", default="rsvg-convert")
    parser.add_argument("--sox", default="sox")
    args = parser.parse_args(argv)
    work = args.work or os.path.join(args.out, "..", "asset-work")
    os.makedirs(work, exist_ok=True)
    started = time.time()
    if args.step == "images":
        import build_images
        build_images.build(ART, args.out, work, args.jobs, args.rsvg)
    elif args.step == "fonts":
        import build_fonts
        build_fonts.build(args.out, work, args.jobs, args.rsvg)
    elif args.step == "ttf":
        import build_fonts
        build_fonts.copyTrueType(args.out)
    elif args.step == "sounds":
        import build_sounds
        build_sounds.build(args.out, work, args.jobs, args.sox)
    elif args.step == "particles":
        import build_particles
        build_particles.build(args.out, work, args.rsvg)
    elif args.step == "skeletons":
        import build_skeletons
        build_skeletons.build(args.out, work, args.jobs, args.rsvg)
    elif args.step == "contact":
        import contact_sheet
        contact_sheet.build(ART, args.out, work, args.rsvg)
    print("%s: %.1f s" % (args.step, time.time() - started))
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write("ok\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
