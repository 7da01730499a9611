"""Sound effects as sox recipes.

A recipe is a list of layers mixed together; each layer is a list of sox
effect words applied to silence ('-n'), starting with a 'synth' and an
optional start delay in seconds. 'post' effects apply to the mix. Looping
effects ('loop': True) last a whole number of periods of every tone and
tremolo in them, so they join seamlessly.
"""


def tone(words, delay=0.0):
    return {"words": words.split(), "delay": delay}


def notes(kind, pitches, step, length=None, volume=0.6, delay=0.0, extra=""):
    """A quick run of notes, each 'step' seconds apart."""
    length = length or step * 1.6
    return [tone("synth %.3f %s %s fade h 0.004 %.3f %.3f vol %.2f %s" % (length, kind, p, length, length * 0.8, volume,
                                                                          extra), delay + i * step)
            for i, p in enumerate(pitches)]


EFFECTS = {
    "Button_click": dict(layers=[tone("synth 0.06 sine 1100:520 fade q 0.002 0.06 0.04 vol 0.8"),
                                 tone("synth 0.02 noise highpass 3000 fade q 0 0.02 0.015 vol 0.25")]),
    "Jump": dict(layers=[tone("synth 0.2 square 260:820 fade q 0.005 0.2 0.12 vol 0.32 lowpass 3500")]),
    "Land": dict(layers=[tone("synth 0.12 sine 140:45 fade q 0 0.12 0.1 vol 0.9"),
                         tone("synth 0.08 brownnoise fade q 0 0.08 0.07 vol 0.6 lowpass 800")]),
    "GoldIceCreamHealthCollect": dict(layers=notes("square", ["B5", "E6"], 0.07, 0.22, 0.28)
                                      + [tone("synth 0.3 sine E7 fade q 0 0.3 0.28 vol 0.08", 0.07)],
                                      post="lowpass 6000 reverb 15"),
    "GemLifeCollect": dict(layers=notes("triangle", ["C6", "E6", "G6", "C7", "E7"], 0.055, 0.3, 0.45),
                           post="reverb 40"),
    "Ngoisao": dict(layers=notes("sine", ["G5", "C6", "E6", "G6", "C7", "E7", "G7"], 0.06, 0.35, 0.4, extra="tremolo 18 40")
                    + notes("square", ["C5", "G5"], 0.2, 0.4, 0.12), post="reverb 50"),
    "CheckPoint": dict(layers=[tone("synth 0.9 pluck G5 fade q 0 0.9 0.8 vol 0.7"),
                               tone("synth 0.9 pluck D6 fade q 0 0.9 0.8 vol 0.6", 0.12),
                               tone("synth 0.9 pluck G6 fade q 0 0.9 0.8 vol 0.5", 0.24),
                               tone("synth 0.6 sine G7 fade q 0 0.6 0.55 vol 0.1", 0.24)], post="reverb 50"),
    "DestroyBrickBlock": dict(layers=[tone("synth 0.22 noise fade q 0 0.22 0.2 bandpass 1200 800 vol 0.9"),
                                      tone("synth 0.15 square 180:60 fade q 0 0.15 0.13 vol 0.35"),
                                      tone("synth 0.1 noise fade q 0 0.1 0.09 highpass 3000 vol 0.3", 0.05)]),
    "WeakRock": dict(layers=[tone("synth 0.07 noise fade q 0 0.07 0.06 highpass 1500 vol 0.9"),
                             tone("synth 0.35 brownnoise fade q 0.01 0.35 0.3 lowpass 500 vol 0.9", 0.03),
                             tone("synth 0.05 noise fade q 0 0.05 0.04 highpass 2500 vol 0.6", 0.12)]),
    "EnemyDie": dict(layers=[tone("synth 0.06 noise fade q 0 0.06 0.05 bandpass 2000 1000 vol 0.7"),
                             tone("synth 0.3 square 700:140 fade q 0 0.3 0.22 vol 0.3 lowpass 3000", 0.02)]),
    "BugRolling": dict(loop=True, length=1.0,
                       layers=[tone("synth 1.0 brownnoise lowpass 400 tremolo 8 60 vol 1.6"),
                               tone("synth 1.0 sine 60 tremolo 8 80 vol 0.4")]),
    "FishChasing": dict(loop=True, length=1.0,
                        layers=[tone("synth 1.0 sine 400 tremolo 12 90 vol 0.25"),
                                tone("synth 1.0 pinknoise bandpass 900 600 tremolo 6 70 vol 0.5")]),
    "FishAttack": dict(layers=[tone("synth 0.08 noise fade q 0 0.08 0.07 lowpass 1800 vol 0.9"),
                               tone("synth 0.08 noise fade q 0 0.08 0.07 lowpass 1800 vol 0.9", 0.11),
                               tone("synth 0.2 square 260:120 fade q 0 0.2 0.18 vol 0.25")]),
    "FlowerAttack": dict(layers=[tone("synth 0.12 sawtooth 150:70 fade q 0 0.12 0.1 vol 0.4 lowpass 1200"),
                                 tone("synth 0.05 noise fade q 0 0.05 0.045 bandpass 2500 1500 vol 0.8")]),
    "PorcupineAttack": dict(layers=[tone("synth 0.12 sine 2200:500 fade q 0 0.12 0.1 vol 0.5"),
                                    tone("synth 0.1 noise fade q 0.02 0.1 0.07 highpass 4000 vol 0.4")]),
    "MonkeyAttack": dict(layers=[tone("synth 0.25 pinknoise fade q 0.05 0.25 0.15 bandpass 1500 1200 vol 0.6"),
                                 tone("synth 0.16 square 420:300 fade q 0.01 0.16 0.1 vol 0.22 lowpass 2000"),
                                 tone("synth 0.16 square 480:340 fade q 0.01 0.16 0.1 vol 0.22 lowpass 2000", 0.18)]),
    "BoxTrapBreak": dict(layers=[tone("synth 0.2 noise fade q 0 0.2 0.18 bandpass 700 500 vol 1.0"),
                                 tone("synth 0.15 sine 110:50 fade q 0 0.15 0.13 vol 0.8")]
                         + notes("square", ["E6", "G6", "B6", "E7"], 0.05, 0.15, 0.18, 0.15), post="reverb 20"),
    "BoxTrapBurn": dict(layers=[tone("synth 0.8 brownnoise fade q 0 0.8 0.75 lowpass 900 vol 1.4 overdrive 10"),
                                tone("synth 0.3 sine 90:30 fade q 0 0.3 0.28 vol 0.9"),
                                tone("synth 0.4 noise fade q 0 0.4 0.38 highpass 2000 vol 0.3", 0.02)],
                        post="reverb 30"),
    "LongXayDaAttack": dict(loop=True, length=1.0,
                            layers=[tone("synth 1.0 sawtooth 70 lowpass 500 tremolo 4 70 vol 0.45"),
                                    tone("synth 1.0 brownnoise lowpass 300 tremolo 4 90 vol 1.2")]),
    "LongXayDaExhausted": dict(loop=True, length=1.0,
                               layers=[tone("synth 1.0 pinknoise bandpass 700 500 tremolo 2 100 vol 0.8"),
                                       tone("synth 1.0 sine 110 tremolo 2 100 vol 0.15")]),
    "LongXayDaHit": dict(layers=[tone("synth 0.1 noise fade q 0 0.1 0.09 lowpass 2500 vol 1.0"),
                                 tone("synth 0.35 square 380:90 fade q 0 0.35 0.3 vol 0.3 lowpass 1800"),
                                 tone("synth 0.2 sine 80:40 fade q 0 0.2 0.18 vol 0.9")]),
    "LongXayDaDie": dict(layers=[tone("synth 1.3 sawtooth 220:40 fade q 0.02 1.3 0.6 lowpass 900 tremolo 9 50 vol 0.5"),
                                 tone("synth 1.2 brownnoise fade q 0.2 1.2 0.8 lowpass 500 vol 1.2", 0.4),
                                 tone("synth 0.4 sine 70:30 fade q 0 0.4 0.35 vol 0.9", 0.9)], post="reverb 40"),
    "Swim": dict(layers=[tone("synth 0.3 pinknoise fade q 0.05 0.3 0.2 bandpass 900 700 vol 0.5")]
                 + notes("sine", ["700", "900", "1200"], 0.05, 0.06, 0.25, 0.05)),
    "Shoot": dict(layers=[tone("synth 0.14 triangle 1300:380 fade q 0.002 0.14 0.1 vol 0.6"),
                          tone("synth 0.06 noise fade q 0 0.06 0.05 highpass 3000 vol 0.2")]),
    "LostHp": dict(layers=[tone("synth 0.12 square 520:380 fade q 0 0.12 0.05 vol 0.3"),
                           tone("synth 0.2 square 400:200 fade q 0 0.2 0.15 vol 0.3", 0.12)],
                   post="lowpass 2500"),
    "LostALife": dict(layers=notes("square", ["G5", "F#5", "F5"], 0.16, 0.18, 0.25)
                      + [tone("synth 0.6 square E5 fade q 0 0.6 0.5 vol 0.25 tremolo 7 40", 0.48)],
                      post="lowpass 3000 reverb 20"),
    "GameOver": dict(layers=notes("triangle", ["C5", "B4", "A#4"], 0.35, 0.4, 0.5)
                     + [tone("synth 1.2 triangle A4 fade q 0 1.2 1.0 vol 0.5 tremolo 5 30", 1.05),
                        tone("synth 1.2 sine A3 fade q 0 1.2 1.0 vol 0.4", 1.05),
                        tone("synth 2.2 sine C3 fade q 0 2.2 1.5 vol 0.25")], post="reverb 40"),
    "GameComplete": dict(layers=notes("square", ["C5", "E5", "G5", "C6"], 0.11, 0.16, 0.22)
                         + notes("square", ["G5", "C6"], 0.16, 0.2, 0.22, 0.55)
                         + [tone("synth 1.1 square E6 fade q 0 1.1 0.8 vol 0.2", 0.9),
                            tone("synth 1.1 triangle C5 fade q 0 1.1 0.8 vol 0.4", 0.9),
                            tone("synth 1.1 triangle G4 fade q 0 1.1 0.8 vol 0.4", 0.9),
                            tone("synth 1.1 triangle C4 fade q 0 1.1 0.8 vol 0.4", 0.9)],
                         post="lowpass 5000 reverb 40"),
    "StarOne": dict(layers=notes("triangle", ["C6", "G6"], 0.06, 0.5, 0.5), post="reverb 40"),
    "StarTwo": dict(layers=notes("triangle", ["E6", "B6"], 0.06, 0.5, 0.5), post="reverb 40"),
    "StarThree": dict(layers=notes("triangle", ["G6", "D7", "G7"], 0.06, 0.6, 0.5), post="reverb 50"),
    "ScoreCounter": dict(loop=True, length=0.5,
                         layers=[tone("synth 0.012 square 1600 fade q 0 0.012 0.008 vol 0.25", i * 0.05)
                                 for i in range(10)]),
    "UnlockWorld": dict(layers=[tone("synth 0.8 sine 300:1800 fade q 0.05 0.8 0.3 vol 0.3 tremolo 20 50")]
                        + notes("triangle", ["C5", "E5", "G5", "C6", "E6", "G6"], 0.08, 0.5, 0.35, 0.5)
                        + [tone("synth 1.2 triangle C6 fade q 0 1.2 1.0 vol 0.3", 1.0),
                           tone("synth 1.2 triangle G5 fade q 0 1.2 1.0 vol 0.3", 1.0)], post="reverb 60"),
}
