"""The game's tunes: one loop for the menus, one per world and one for bosses.

A tune is a key, a scale, a tempo, a chord progression (scale degrees, one
chord per bar) and the instruments of its four parts. The melody is written
from the chords by tools/build_sounds.py with a fixed seed, in an A A' B A
phrase shape, so the same description always gives the same tune.
"""

SONGS = {
    "menu_bg": dict(bpm=118, root="C4", scale="major", seed=11,
                    chords=[1, 5, 6, 4, 1, 5, 4, 5], lead="square", leadOctave=1, bass="triangle",
                    arp="pluck", drums="pop", leadVolume=0.22, swing=0.0),
    "World_1": dict(bpm=128, root="G3", scale="major", seed=21,
                    chords=[1, 4, 5, 1, 6, 4, 2, 5], lead="square", leadOctave=1, bass="triangle",
                    arp="pluck", drums="pop", leadVolume=0.22),
    "World_2": dict(bpm=108, root="D4", scale="phrygianDominant", seed=31,
                    chords=[1, 1, 2, 1, 7, 2, 7, 1], lead="sawtooth", leadOctave=1, bass="triangle",
                    arp="pluck", drums="desert", leadVolume=0.14),
    "World_3": dict(bpm=100, root="E4", scale="major", seed=41,
                    chords=[1, 6, 4, 5, 1, 3, 4, 5], lead="triangle", leadOctave=1, bass="sine",
                    arp="bell", drums="soft", leadVolume=0.35),
    "World_4": dict(bpm=92, root="A3", scale="minor", seed=51,
                    chords=[1, 6, 7, 1, 4, 6, 5, 5], lead="triangle", leadOctave=1, bass="sawtooth",
                    arp="bell", drums="cave", leadVolume=0.3, sparse=True),
    "World_5": dict(bpm=116, root="D4", scale="harmonicMinor", seed=61,
                    chords=[1, 6, 4, 5, 1, 6, 2, 5], lead="square", leadOctave=1, bass="sawtooth",
                    arp="pluck", drums="march", leadVolume=0.18),
    "LongXayDaBackground": dict(bpm=148, root="C4", scale="harmonicMinor", seed=71,
                                chords=[1, 1, 6, 5, 1, 1, 6, 7], lead="square", leadOctave=1, bass="sawtooth",
                                arp="pluck", drums="boss", leadVolume=0.18),
}
