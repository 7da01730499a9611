"""Effect skeletons: dust, portal, checkpoint, block breaks, revival light, pick-up burst, star glow."""

import math

import motifs
import scenery
from artkit import INK, darker, lighter, mix, starPoints
from rig import Rig, wave, ramp, lerp

WORLD_BRICK = {1: "#d9743a", 2: "#d8964c", 3: "#8fb8e0", 4: "#7a62a8", 5: "#8a4a3a"}


def puff(color="#f4ead8"):
    def draw(a):
        a.circle(a.w / 2, a.h / 2, a.w / 2 - 1, fill=a.radial([(0, "#ffffff"), (0.7, color), (1, darker(color, 0.15))]),
                 stroke=darker(color, 0.35), stroke_width=1)
    return draw


def dust():
    r = Rig("pib/effect_bui")
    n = 4
    for i in range(n):
        r.bone("p%d" % i)
        r.piece("p%d" % i, "p%d" % i, "puff_%d" % (i % 2), 10 + 2 * (i % 2), 10 + 2 * (i % 2), puff())

    def burst(duration, paths):
        def f(t):
            k = ramp(t, 0, duration)
            p = {"bones": {}, "slots": {}}
            for i, (x0, y0, x1, y1, s0, s1) in enumerate(paths):
                p["bones"]["p%d" % i] = {"x": lerp(x0, x1, k), "y": lerp(y0, y1, k), "sx": lerp(s0, s1, k),
                                         "sy": lerp(s0, s1, k)}
                p["slots"]["p%d" % i] = {"color": "ffffff%02x" % int(255 * (1 - k) ** 1.2)}
            return p
        return f

    # Landing or jumping: puffs roll out to both sides at the feet.
    r.anim("bui_nhay", 0.4, burst(0.4, [(-4, 2, -22, 6, 0.5, 1.3), (4, 2, 22, 6, 0.5, 1.3), (-2, 2, -12, 10, 0.4, 1.0),
                                        (2, 2, 12, 10, 0.4, 1.0)]))
    # A head bump: a small cloud above the head.
    r.anim("bui_doi_gach", 0.35, burst(0.35, [(-3, 0, -14, 6, 0.4, 1.0), (3, 0, 14, 6, 0.4, 1.0),
                                              (0, 0, -6, 12, 0.3, 0.8), (0, 0, 6, 12, 0.3, 0.8)]))
    # Starting a run: puffs kicked backwards.
    r.anim("bui_chay", 0.4, burst(0.4, [(0, 2, -18, 8, 0.5, 1.2), (0, 2, -10, 12, 0.4, 1.0), (0, 2, -24, 4, 0.3, 0.9),
                                        (0, 2, -6, 4, 0.3, 0.8)]))
    # Clinging to a wall: puffs sliding down the wall.
    r.anim("bui_leo_tuong", 0.4, burst(0.4, [(0, 10, 2, -6, 0.4, 1.1), (0, 20, 3, 2, 0.3, 0.9), (0, 0, 4, -12, 0.3, 1.0),
                                             (0, 14, -2, -2, 0.3, 0.8)]))
    return r


def portal():
    r = Rig("spine/background/congkhonggian")
    r.bone("glow")
    r.bone("ring")
    r.bone("swirl")
    r.bone("sparks")

    def glow(a):
        a.ellipse(a.w / 2, a.h / 2, a.w / 2, a.h / 2, fill=a.radial([(0, "#ffffff", 0.95), (0.5, "#b8f0ff", 0.6),
                                                                      (1, "#6ad0ff", 0.0)]))

    def ring(a):
        a.ellipse(a.w / 2, a.h / 2, a.w / 2 - 3, a.h / 2 - 3, fill="none", stroke=INK, stroke_width=6)
        a.ellipse(a.w / 2, a.h / 2, a.w / 2 - 3, a.h / 2 - 3, fill="none",
                  stroke=a.linear([(0, "#9af0ff"), (0.5, "#a066ff"), (1, "#ff8ad8")]), stroke_width=3.5)

    def swirl(a):
        cx, cy = a.w / 2, a.h / 2
        for k in range(3):
            ang = k * 120
            a.path("M%f %f Q%f %f %f %f" % (cx, cy, cx + 14, cy - 4, cx + 18, cy + 12), fill="none",
                   stroke="#ffffff", stroke_width=3, opacity=0.8, stroke_linecap="round",
                   transform="rotate(%d %f %f)" % (ang, cx, cy))

    def sparks(a):
        for k in range(6):
            ang = math.radians(k * 60)
            motifs_star(a, a.w / 2 + 24 * math.cos(ang), a.h / 2 + 24 * math.sin(ang), 3 + (k % 2))

    r.piece("glow", "glow", "portal_glow", 56, 72, glow)
    r.piece("swirl", "swirl", "portal_swirl", 44, 44, swirl)
    r.piece("ring", "ring", "portal_ring", 50, 68, ring)
    r.piece("sparks", "sparks", "portal_sparks", 60, 60, sparks)

    def anim(t):
        return {"bones": {"glow": {"sx": 1 + wave(t, 1.0, 0.06), "sy": 1 + wave(t, 1.0, 0.06)},
                          "swirl": {"rotate": -360 * t / 2.0, "sy": 1.3},
                          "ring": {"sx": 1 + wave(t, 2.0, 0.03)},
                          "sparks": {"rotate": 360 * t / 2.0, "sx": 0.9 + wave(t, 1.0, 0.1), "sy": 1.15}},
                "slots": {"sparks": {"color": "ffffff%02x" % int(170 + wave(t, 0.5, 80))}}}
    r.anim("animation", 2.0, anim)
    return r


def motifs_star(a, x, y, r, color="#fff6b0"):
    a.poly(starPoints(x, y, r, r * 0.45, 4), fill=color)


def checkpoint():
    r = Rig("spine/background/checkpoint")
    r.bone("pole", "root", 0, -16)
    r.bone("flag", "pole", 2, 40)
    r.bone("star", "pole", 1, 46)

    def pole(a):
        a.rect(a.w / 2 - 2, 4, 4, a.h - 4, rx=2, fill=a.linear([(0, "#ffffff"), (1, "#a8b0c0")], 0, 0, 1, 0),
               stroke=INK, stroke_width=1.3)
        a.ellipse(a.w / 2, a.h - 2, 6, 2.5, fill="#7a8290", stroke=INK, stroke_width=1.2)

    def flag(color):
        def draw(a):
            a.path("M1 2 Q12 -1 24 3 Q20 9 24 15 Q12 12 1 16 Z", fill=a.shade(color, 0.3, 0.2), stroke=INK,
                   stroke_width=1.4)
            motifs_star(a, 10, 9, 4, "#ffffff")
        return draw

    def starGlow(a):
        a.circle(a.w / 2, a.h / 2, a.w / 2, fill=a.radial([(0, "#fff6b0", 0.9), (1, "#ffd23f", 0.0)]))
        motifs_star(a, a.w / 2, a.h / 2, 5, "#ffffff")

    r.piece("pole", "pole", "pole", 12, 50, pole, y=22)
    r.slot("flag", "flag", "flag_off")
    r.attach("flag", "flag_off", r.part("flag_off", 26, 18, flag("#a8a8b0")), x=12, y=-2)
    r.attach("flag", "flag_on", r.part("flag_on", 26, 18, flag("#52c234")), x=12, y=-2)
    r.slot("star", "star", None)
    r.attach("star", "star_glow", r.part("star_glow", 20, 20, starGlow))

    def unchecked(t):
        return {"bones": {"flag": {"sy": 1 + wave(t, 1.6, 0.05), "rotate": wave(t, 1.6, 3)}, "star": {}},
                "slots": {"flag": {"attachment": "flag_off"}, "star": {"attachment": None}}}

    def checked(t):
        return {"bones": {"flag": {"sy": 1 + wave(t, 0.8, 0.1), "rotate": wave(t, 0.8, 6)},
                          "star": {"sx": 1 + wave(t, 0.8, 0.25), "sy": 1 + wave(t, 0.8, 0.25), "rotate": 90 * t}},
                "slots": {"flag": {"attachment": "flag_on"}, "star": {"attachment": "star_glow"}}}
    r.anim("chuacheck", 1.6, unchecked)
    r.anim("check", 0.8, checked)
    return r


def blockBreak(world, question):
    stem = ("spine/background/World%d_tile_question_sign" if question else "spine/background/Wolrd%d_tile_dat") % world
    r = Rig(stem)
    color = "#ffb52e" if question else WORLD_BRICK[world]
    pieces = [(-8, 8, -30, 30, 200), (8, 8, 30, 34, -220), (-8, -8, -22, 10, 160), (8, -8, 24, 14, -180)]

    def shard(a):
        a.path("M1 1 L%f 2 L%f %f L3 %f Z" % (a.w - 1, a.w - 2, a.h - 1, a.h - 3), fill=a.shade(color, 0.3, 0.25),
               stroke=INK, stroke_width=1.3)
        a.rect(3, 3, a.w - 8, 2, fill="#ffffff", opacity=0.4)

    for i in range(4):
        r.bone("s%d" % i)
        r.piece("s%d" % i, "s%d" % i, "shard_%d" % (i % 2), 15 - (i % 2) * 2, 14 - (i % 2), shard)
    if question:
        r.bone("mark")

        def mark(a):
            a.text("?", a.w / 2, a.h / 2, 20, fill="#fff3c0", strokeWidth=2)
        r.piece("mark", "mark", "mark", 20, 24, mark)

    def anim(t):
        k = ramp(t, 0, 0.6)
        p = {"bones": {}, "slots": {}}
        for i, (x0, y0, vx, vy, spin) in enumerate(pieces):
            tt = t
            p["bones"]["s%d" % i] = {"x": x0 + vx * tt, "y": y0 + vy * tt - 120 * tt * tt, "rotate": spin * tt}
            p["slots"]["s%d" % i] = {"color": "ffffff%02x" % int(255 * (1 - ramp(t, 0.3, 0.6)))}
        if question:
            p["bones"]["mark"] = {"y": 30 * k, "sx": 1 + 0.3 * k, "sy": 1 + 0.3 * k}
            p["slots"]["mark"] = {"color": "ffffff%02x" % int(255 * (1 - k))}
        return p
    r.anim("animation", 0.6, anim)
    return r


def revival():
    r = Rig("spine/other/hoisinh")
    r.bone("beam")
    r.bone("ring", "root", 0, 4)
    r.bone("sparkle", "root", 0, 30)

    def beam(a):
        a.rect(0, 0, a.w, a.h, fill=a.linear([(0, "#ffffff", 0.0), (0.3, "#fff6c0", 0.7), (1, "#ffffff", 0.9)]),
               rx=a.w / 2)

    def ring(a):
        a.ellipse(a.w / 2, a.h / 2, a.w / 2 - 2, a.h / 2 - 2, fill="none", stroke="#fff3a0", stroke_width=3)

    def sparkle(a):
        for k in range(5):
            ang = math.radians(k * 72)
            motifs_star(a, a.w / 2 + 14 * math.cos(ang), a.h / 2 + 14 * math.sin(ang), 4)

    r.piece("beam", "beam", "beam", 36, 110, beam, y=55)
    r.piece("ring", "ring", "ring", 50, 16, ring)
    r.piece("sparkle", "sparkle", "sparkle", 40, 40, sparkle)

    def anim(t):
        grow = ramp(t, 0, 0.3)
        fade = 1 - ramp(t, 0.7, 1.0)
        return {"bones": {"beam": {"sx": lerp(0.2, 1.0, grow), "sy": lerp(0.3, 1.0, grow)},
                          "ring": {"sx": lerp(0.3, 1.6, ramp(t, 0, 1.0)), "sy": lerp(0.3, 1.6, ramp(t, 0, 1.0))},
                          "sparkle": {"rotate": 200 * t, "y": 40 * t}},
                "slots": {"beam": {"color": "ffffff%02x" % int(255 * fade)},
                          "ring": {"color": "ffffff%02x" % int(255 * fade)},
                          "sparkle": {"color": "ffffff%02x" % int(255 * fade)}}}
    r.anim("quangsang", 1.0, anim)
    return r


def eatBonus():
    r = Rig("spine/other/eatbonus")
    r.bone("ring")

    def ring(a):
        a.circle(a.w / 2, a.h / 2, a.w / 2 - 2, fill="none", stroke="#fff3a0", stroke_width=3)

    r.piece("ring", "ring", "ring", 40, 40, ring)
    starPart = r.part("star", 12, 12, lambda a: motifs_star(a, 6, 6, 6, "#ffe14a"))
    for k in range(6):
        r.bone("s%d" % k)
        r.slot("s%d" % k, "s%d" % k, "star")
        r.attach("s%d" % k, "star", starPart)

    def anim(t):
        k = ramp(t, 0, 0.5)
        p = {"bones": {"ring": {"sx": lerp(0.3, 1.4, k), "sy": lerp(0.3, 1.4, k)}},
             "slots": {"ring": {"color": "ffffff%02x" % int(255 * (1 - k))}}}
        for i in range(6):
            ang = math.radians(i * 60 + 30)
            d = 26 * k
            p["bones"]["s%d" % i] = {"x": d * math.cos(ang), "y": d * math.sin(ang), "rotate": 180 * k,
                                     "sx": 1.2 - 0.6 * k, "sy": 1.2 - 0.6 * k}
            p["slots"]["s%d" % i] = {"color": "ffffff%02x" % int(255 * (1 - ramp(t, 0.2, 0.5)))}
        return p
    r.anim("sao", 0.5, anim)
    return r


def completeStar():
    r = Rig("spine/complete_star_lighting/complete-star")
    r.bone("rays")
    r.bone("glow")

    def rays(a):
        c = a.w / 2
        for k in range(12):
            ang = math.radians(k * 30)
            a.path("M%f %f L%f %f L%f %f Z" % (c, c, c + c * math.cos(ang - 0.1), c + c * math.sin(ang - 0.1),
                                                c + c * math.cos(ang + 0.1), c + c * math.sin(ang + 0.1)),
                   fill="#fff3a0", opacity=0.55)

    def glow(a):
        a.circle(a.w / 2, a.h / 2, a.w / 2, fill=a.radial([(0, "#ffffff", 0.9), (1, "#ffd23f", 0.0)]))

    r.piece("rays", "rays", "rays", 110, 110, rays)
    r.piece("glow", "glow", "glow", 70, 70, glow)

    def anim(t):
        return {"bones": {"rays": {"rotate": -360 * t / 4.0}, "glow": {"sx": 1 + wave(t, 1.0, 0.12),
                                                                      "sy": 1 + wave(t, 1.0, 0.12)}}}
    r.anim("xoay", 4.0, anim)
    return r


def build():
    rigs = [dust(), portal(), checkpoint(), revival(), eatBonus(), completeStar()]
    for w in range(1, 6):
        rigs.append(blockBreak(w, False))
        rigs.append(blockBreak(w, True))
    return rigs


RIGS = [build]
