"""Writes every skeleton rig of assets/skeletons as <stem>.json, <stem>.atlas and <stem>.png."""

import os
import sys
from concurrent.futures import ThreadPoolExecutor

import build_images

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCES = os.path.join(ROOT, "assets", "skeletons")
ART = os.path.join(ROOT, "assets", "art")


def loadRigs():
    for path in (ART, SOURCES):
        if path not in sys.path:
            sys.path.insert(0, path)
    import skeleton_catalogue
    rigs = []
    for make in skeleton_catalogue.RIG_MAKERS:
        made = make()
        rigs += made if isinstance(made, list) else [made]
    names = [r.name for r in rigs]
    if len(set(names)) != len(names):
        raise ValueError("two rigs share a name")
    return rigs


def build(outDir, workDir, jobs=None, rsvg="rsvg-convert"):
    rigs = loadRigs()
    rasterJobs = []
    for rig in rigs:
        layout = rig.layout()
        stem = os.path.join(outDir, rig.name)
        page = os.path.basename(rig.name) + ".png"
        build_images.writeIfChanged(stem + ".atlas", rig.atlasText(page, layout))
        build_images.writeIfChanged(stem + ".json", rig.jsonText())
        svg, w, h = rig.pageSvg(layout)
        rasterJobs.append(build_images.Job(svg, stem + ".png", w, h))
    with ThreadPoolExecutor(max_workers=jobs or os.cpu_count() or 2) as pool:
        done = list(pool.map(lambda j: build_images.rasterise(j, workDir, rsvg), rasterJobs))
    print("skeletons: %d rigs, %d pages rendered" % (len(rigs), sum(done)))
