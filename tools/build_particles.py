"""Particle property lists (the usual particle-designer keys) and their textures.

The lists go to particle/ at the asset root with their textures beside them;
each list names its texture and also carries it inline (gzip + base64), so a
reader may use either.
"""

import base64
import gzip
import os
import plistlib
import subprocess
import sys

import build_images

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCES = os.path.join(ROOT, "assets", "particles")
TEXTURE_PX = 32


def loadSources():
    if SOURCES not in sys.path:
        sys.path.insert(0, SOURCES)
    import particles
    return particles


def emitterDict(desc, textureData):
    out = {}
    for key, value in desc.items():
        if key in ("startColor", "startColorVariance", "finishColor", "finishColorVariance"):
            stem = key.replace("Variance", "")
            suffix = "Variance" if key.endswith("Variance") else ""
            for channel, v in zip(("Red", "Green", "Blue", "Alpha"), value):
                out["%s%s%s" % (stem, suffix, channel)] = float(v)
        elif isinstance(value, str):
            out[key] = value
        elif key in ("emitterType", "maxParticles", "blendFuncSource", "blendFuncDestination"):
            out[key] = int(value)
        else:
            out[key] = float(value)
    out.setdefault("sourcePositionx", 0.0)
    out.setdefault("sourcePositiony", 0.0)
    # mtime=0 keeps the inline picture byte-identical from build to build.
    out["textureImageData"] = base64.b64encode(gzip.compress(textureData, mtime=0)).decode("ascii")
    return out


def build(outDir, workDir, rsvg="rsvg-convert"):
    particles = loadSources()
    target = os.path.join(outDir, "particle")
    for name, body in particles.TEXTURES.items():
        svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 32 32">%s</svg>\n'
               % (TEXTURE_PX, TEXTURE_PX, body))
        build_images.rasterise(build_images.Job(svg, os.path.join(target, name), TEXTURE_PX, TEXTURE_PX), workDir,
                               rsvg)
    for name, desc in particles.EMITTERS.items():
        with open(os.path.join(target, desc["textureFileName"]), "rb") as f:
            texture = f.read()
        data = plistlib.dumps(emitterDict(desc, texture), fmt=plistlib.FMT_XML, sort_keys=True)
        build_images.writeIfChanged(os.path.join(target, name), data)
    print("particles: %d emitters" % len(particles.EMITTERS))
