"""Sound effects and music, synthesised with sox into Ogg Vorbis.

Effects are sox recipes (assets/sound/effects.py). Tunes (assets/sound/
music.py) are sequenced here: sox renders each distinct note once, Python
lays the notes on a loop buffer (notes that ring past the end wrap to the
start, so the loop is seamless), and sox adds the room and encodes. Sox runs
in repeatable mode, so the same sources always give the same files.
"""

import array
import hashlib
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import wave
from concurrent.futures import ProcessPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOUND_SOURCES = os.path.join(ROOT, "assets", "sound")
EFFECT_RATE = 44100
MUSIC_RATE = 22050
SOX = "sox"

SCALES = {
    "major": [0, 2, 4, 5, 7, 9, 11],
    "minor": [0, 2, 3, 5, 7, 8, 10],
    "harmonicMinor": [0, 2, 3, 5, 7, 8, 11],
    "phrygianDominant": [0, 1, 4, 5, 7, 8, 10],
}
NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def midi(name):
    m = re.match(r"^([A-G])(#|b)?(-?\d)$", name)
    if not m:
        raise ValueError("bad note name %s" % name)
    n = NOTE_NAMES[m.group(1)] + {"#": 1, "b": -1, None: 0}[m.group(2)]
    return 12 * (int(m.group(3)) + 1) + n


def freq(m):
    return 440.0 * 2 ** ((m - 69) / 12.0)


def sox(args):
    subprocess.run([SOX, "-R"] + args, check=True, stderr=subprocess.PIPE)


def loadSources():
    if SOUND_SOURCES not in sys.path:
        sys.path.insert(0, SOUND_SOURCES)
    import effects
    import music
    return effects, music


def digestOf(obj):
    return hashlib.sha1(repr(obj).encode("utf-8")).hexdigest()


def upToDate(out, key, digest):
    if not os.path.exists(out) or not os.path.exists(key):
        return False
    with open(key) as f:
        return f.read() == digest


def markDone(key, digest):
    with open(key, "w") as f:
        f.write(digest)


def buildOgg(name, outDir, workDir, digest, render):
    """Makes outDir/name.ogg from the wav that render(tmp) writes in a scratch folder, unless the file there
    was already made from `digest`; True when it was made now."""
    out = os.path.join(outDir, name + ".ogg")
    key = os.path.join(workDir, "sound", name + ".key")
    if upToDate(out, key, digest):
        return False
    tmp = tempfile.mkdtemp(dir=os.path.join(workDir, "sound"))
    try:
        encode(render(tmp), out)
        markDone(key, digest)
        return True
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


# Effects -----------------------------------------------------------------------------------------

def buildEffect(name, recipe, outDir, workDir):
    return buildOgg(name, outDir, workDir, digestOf((recipe, EFFECT_RATE, 2)), lambda tmp: mixEffect(recipe, tmp))


def mixEffect(recipe, tmp):
    """The effect's layers made and mixed in tmp: the mixed wav's path."""
    layers = []
    for i, layer in enumerate(recipe["layers"]):
        path = os.path.join(tmp, "l%d.wav" % i)
        words = list(layer["words"])
        if layer.get("delay"):
            words += ["pad", "%.3f" % layer["delay"]]
        sox(["-n", "-r", str(EFFECT_RATE), "-c", "1", "-b", "16", path] + words)
        layers.append(path)
    mixed = os.path.join(tmp, "mix.wav")
    inputs = []
    if len(layers) > 1:
        inputs = ["-m"]
        for path in layers:
            inputs += ["-v", "1", path]
    else:
        inputs = layers
    post = recipe.get("post", "").split()
    if recipe.get("loop"):
        post += ["pad", "0", "%.4f" % recipe["length"], "trim", "0", "%.4f" % recipe["length"]]
    sox(inputs + [mixed] + post + ["gain", "-n", "-2"])
    return mixed


def encode(wavPath, out):
    os.makedirs(os.path.dirname(out), exist_ok=True)
    tmpOut = out + ".tmp.ogg"
    sox([wavPath, "-C", "3", tmpOut])
    os.replace(tmpOut, out)


# Music ----------------------------------------------------------------------------------------------

class NoteCache:
    """Renders each distinct (instrument, pitch, length) once with sox and keeps its samples."""

    def __init__(self, tmp):
        self.tmp = tmp
        self.samples = {}

    def get(self, instrument, m, seconds):
        key = (instrument, m, round(seconds, 4))
        if key not in self.samples:
            path = os.path.join(self.tmp, "n%d.wav" % len(self.samples))
            sox(["-n", "-r", str(MUSIC_RATE), "-c", "1", "-b", "16", path] + instrumentWords(instrument, m, seconds))
            with wave.open(path, "rb") as w:
                data = array.array("h", w.readframes(w.getnframes()))
            if sys.byteorder == "big":
                data.byteswap()
            self.samples[key] = data
        return self.samples[key]


def instrumentWords(instrument, m, d):
    f = "%.3f" % freq(m) if m is not None else "0"
    fade = ["fade", "h", "0.004", "%.4f" % d, "%.4f" % (d * 0.7)]
    table = {
        "square": ["synth", "%.4f" % d, "square", f, "lowpass", "3200"] + fade,
        "sawtooth": ["synth", "%.4f" % d, "sawtooth", f, "lowpass", "1600"] + fade,
        "triangle": ["synth", "%.4f" % d, "triangle", f] + fade,
        "sine": ["synth", "%.4f" % d, "sine", f] + fade,
        "pluck": ["synth", "%.4f" % d, "pluck", f, "fade", "q", "0", "%.4f" % d, "%.4f" % (d * 0.5)],
        "bell": ["synth", "%.4f" % d, "sine", f, "fade", "q", "0.002", "%.4f" % d, "%.4f" % (d * 0.95)],
        "kick": ["synth", "0.22", "sine", "130:42", "fade", "q", "0", "0.22", "0.2"],
        "snare": ["synth", "0.16", "noise", "lowpass", "5000", "highpass", "300", "fade", "q", "0", "0.16", "0.15"],
        "hat": ["synth", "0.04", "noise", "highpass", "7000", "fade", "q", "0", "0.04", "0.035"],
        "shaker": ["synth", "0.07", "noise", "bandpass", "6000", "2000", "fade", "q", "0.02", "0.07", "0.05"],
        "tom": ["synth", "0.25", "sine", "220:110", "fade", "q", "0", "0.25", "0.22"],
        "drip": ["synth", "0.12", "sine", "1800:2600", "fade", "q", "0", "0.12", "0.1"],
    }
    return table[instrument]


def chordTones(song, degree):
    scale = SCALES[song["scale"]]
    idx = [degree - 1, degree + 1, degree + 3]
    return idx, [scale[i % 7] + 12 * (i // 7) for i in idx]


def scaleSemis(song, index):
    scale = SCALES[song["scale"]]
    return scale[index % 7] + 12 * (index // 7)


RHYTHMS = [
    [(0, 2), (2, 2), (4, 4), (8, 2), (10, 2), (12, 4)],
    [(0, 4), (4, 2), (6, 2), (8, 6), (14, 2)],
    [(0, 3), (3, 1), (4, 4), (8, 3), (11, 1), (12, 4)],
    [(0, 2), (2, 2), (4, 2), (6, 2), (8, 4), (12, 4)],
    [(0, 6), (6, 2), (8, 4), (12, 2), (14, 2)],
]
ENDINGS = [[(0, 4), (4, 4), (8, 8)], [(0, 2), (2, 2), (4, 4), (8, 8)]]


def composeMelody(song, rnd):
    chords = song["chords"]
    phraseRhythms = [rnd.choice(RHYTHMS), rnd.choice(RHYTHMS)]
    bRhythms = [rnd.choice(RHYTHMS), rnd.choice(RHYTHMS)]
    plan = [phraseRhythms[0], phraseRhythms[1], phraseRhythms[0], rnd.choice(ENDINGS),
            bRhythms[0], bRhythms[1], phraseRhythms[0], ENDINGS[0]]
    events = []
    pos = 4
    memory = {}
    for bar, rhythm in enumerate(plan):
        idx, _ = chordTones(song, chords[bar])
        for step, length in rhythm:
            if song.get("sparse") and step % 8 != 0 and rnd.random() < 0.4:
                continue
            strong = step in (0, 8)
            # The repeated phrase reuses the first phrase's notes where its chord allows it.
            mem = (bar % 4 if bar in (0, 1, 2, 6) else None, step)
            if bar in (2, 6) and (0, step) in memory and rnd.random() < 0.8:
                target = memory[(0, step)]
                pos = min(idx + [i + 7 for i in idx] + [i - 7 for i in idx], key=lambda i: abs(i - target)) \
                    if strong else target
            elif strong:
                candidates = [i + 7 * o for i in idx for o in (-1, 0, 1)]
                candidates = [c for c in candidates if -2 <= c <= 10]
                pos = min(candidates, key=lambda c: (abs(c - pos) + rnd.random() * 2.5))
            else:
                pos += rnd.choice([-2, -1, -1, 1, 1, 2])
                pos = max(-2, min(10, pos))
            if bar == len(plan) - 1 and step == rhythm[-1][0]:
                pos = 7 if pos > 3 else 0
            if mem[0] is not None:
                memory.setdefault(mem, pos)
            events.append((bar * 16 + step, length, pos))
    return events


BASS_PATTERNS = {
    "pop": [(0, 4, 0), (6, 2, 0), (8, 4, 4), (12, 2, 0), (14, 2, 7)],
    "desert": [(0, 6, 0), (6, 2, 4), (8, 8, 0)],
    "soft": [(0, 8, 0), (8, 8, 4)],
    "cave": [(0, 16, 0)],
    "march": [(i * 2, 2, 0 if i % 2 == 0 else 7) for i in range(8)],
    "boss": [(0, 2, 0), (2, 2, 0), (4, 2, 7), (6, 2, 0), (8, 2, 0), (10, 2, 0), (12, 2, 7), (14, 2, 4)],
}

DRUM_PATTERNS = {
    "pop": {"kick": [0, 8, 10], "snare": [4, 12], "hat": list(range(0, 16, 2))},
    "desert": {"kick": [0, 6, 10], "tom": [12], "shaker": list(range(0, 16, 2))},
    "soft": {"kick": [0], "snare": [8], "hat": [4, 12]},
    "cave": {"kick": [0], "drip": [6, 11]},
    "march": {"kick": [0, 4, 8, 12], "snare": [4, 12, 14], "hat": list(range(2, 16, 4))},
    "boss": {"kick": [0, 4, 8, 12, 14], "snare": [4, 12], "hat": list(range(16))},
}
DRUM_GAINS = {"kick": 0.75, "snare": 0.32, "hat": 0.1, "shaker": 0.12, "tom": 0.4, "drip": 0.12}


def renderSong(name, song, tmp):
    rnd = random.Random(song["seed"])
    cache = NoteCache(tmp)
    stepSeconds = 60.0 / song["bpm"] / 4
    bars = len(song["chords"])
    total = int(round(bars * 16 * stepSeconds * MUSIC_RATE))
    buf = array.array("d", bytes(8 * total))
    root = midi(song["root"])

    def place(instrument, m, startStep, lengthSteps, gain, ring=1.0):
        seconds = lengthSteps * stepSeconds * ring
        data = cache.get(instrument, m, seconds)
        start = int(round(startStep * stepSeconds * MUSIC_RATE))
        g = gain / 32768.0
        n = len(data)
        end = start + n
        if end <= total:
            for i in range(n):
                buf[start + i] += data[i] * g
        else:
            for i in range(n):
                buf[(start + i) % total] += data[i] * g

    for bar, degree in enumerate(song["chords"]):
        _idx, semis = chordTones(song, degree)
        base = root - 12 + semis[0]
        for step, length, interval in BASS_PATTERNS[song["drums"]]:
            place(song["bass"], base + interval, bar * 16 + step, length, 0.5, 0.95)
        # Arpeggio through the chord, one octave above the root.
        order = [0, 1, 2, 1] if song["drums"] != "boss" else [0, 1, 2, 1, 2, 1]
        stride = 4 if song["arp"] == "bell" else 2
        for k, step in enumerate(range(0, 16, stride)):
            tone = semis[order[k % len(order)]]
            place(song["arp"], root + tone, bar * 16 + step, stride * (2 if song["arp"] == "bell" else 1.5),
                  0.2 if song["arp"] != "bell" else 0.16)
        for instrument, steps in DRUM_PATTERNS[song["drums"]].items():
            for step in steps:
                if instrument == "kick" and song["drums"] == "cave" and bar % 2:
                    continue
                place(instrument, None, bar * 16 + step, 1, DRUM_GAINS[instrument])
    for startStep, length, pos in composeMelody(song, rnd):
        m = root + 12 * song.get("leadOctave", 1) + scaleSemis(song, pos)
        place(song["lead"], m, startStep, length, song["leadVolume"], 0.9)
    return buf, total


def buildSong(name, song, outDir, workDir):
    return buildOgg(name, outDir, workDir, digestOf((song, MUSIC_RATE, 3)), lambda tmp: loopSong(name, song, tmp))


def loopSong(name, song, tmp):
    """The song rendered in tmp as one seamless loop: the looped wav's path."""
    buf, total = renderSong(name, song, tmp)
    peak = max(1e-6, max(abs(v) for v in buf))
    k = 0.9 / peak * 32767
    pcm = array.array("h", (int(max(-32767, min(32767, v * k))) for v in buf))
    if sys.byteorder == "big":
        pcm.byteswap()
    # Two copies in a row: the room's echo of the first copy rings into the second, and the second
    # copy alone is one loop whose start carries the tail of its own end.
    twice = os.path.join(tmp, "twice.wav")
    with wave.open(twice, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(MUSIC_RATE)
        w.writeframes(pcm.tobytes() * 2)
    looped = os.path.join(tmp, "loop.wav")
    room = ["reverb", "35", "50", "60"] if song["drums"] != "cave" else ["reverb", "70", "50", "100"]
    sox([twice, looped] + room + ["trim", "%ds" % total, "%ds" % total, "gain", "-n", "-1"])
    return looped


def _runTask(task):
    global SOX
    kind, name, recipe, target, workDir, soxPath = task
    SOX = soxPath
    return (buildSong if kind == "song" else buildEffect)(name, recipe, target, workDir)


def build(outDir, workDir, jobs=None, soxPath="sox"):
    effects, music = loadSources()
    target = os.path.join(outDir, "sync_assets", "sound")
    os.makedirs(os.path.join(workDir, "sound"), exist_ok=True)
    # Songs are the long tasks: start them first. Sequencing is Python work, hence processes.
    tasks = [("song", n, s, target, workDir, soxPath) for n, s in music.SONGS.items()]
    tasks += [("effect", n, r, target, workDir, soxPath) for n, r in effects.EFFECTS.items()]
    with ProcessPoolExecutor(max_workers=jobs or os.cpu_count() or 2) as pool:
        done = list(pool.map(_runTask, tasks))
    print("sounds: %d files, %d made" % (len(tasks), sum(done)))
