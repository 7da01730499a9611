"""Pocko, the hero ("pib/mox"): a round body with a leaf sprout, hands and feet.

Faces right. The root is at the feet; the body is about 36 points across, the
sprout reaches 48 points up. Skin "skin2" is the blinking hit look.
"""

import math

import motifs
from artkit import INK, darker, lighter
from rig import Rig, wave, ramp, lerp, ease

BODY = motifs.POCKO
HIT = "#ffd0d8"


def bodyPart(color):
    def draw(a):
        body = a.radial([(0, lighter(color, 0.35)), (0.7, color), (1, darker(color, 0.2))], 0.42, 0.35, 0.65)
        a.ellipse(19, 19, 17.5, 16.5, fill=body, stroke=INK, stroke_width=2)
        a.ellipse(21, 26, 10, 7, fill=motifs.POCKO_BELLY, opacity=0.85)
        a.ellipse(11, 11, 4, 2.4, fill="#ffffff", opacity=0.55, transform="rotate(-30 11 11)")
        a.ellipse(30, 22, 3, 2, fill="#ff6f6f", opacity=0.55)
        a.ellipse(13, 22, 3, 2, fill="#ff6f6f", opacity=0.45)
    return draw


def eyes(kind):
    def draw(a):
        e = "#2a1a12"
        if kind == "open":
            for x in (8, 18):
                a.ellipse(x, 7, 2.8, 3.6, fill=e)
                a.circle(x + 0.9, 5.6, 1.1, fill="#ffffff")
        elif kind == "closed":
            for x in (8, 18):
                a.path("M%s 7 Q%s 9.5 %s 7" % (x - 3, x, x + 3), fill="none", stroke=e, stroke_width=1.6)
        elif kind == "happy":
            for x in (8, 18):
                a.path("M%s 8 Q%s 4 %s 8" % (x - 3, x, x + 3), fill="none", stroke=e, stroke_width=1.8)
        elif kind == "dead":
            for x in (8, 18):
                a.path("M%s 4.5 L%s 9.5 M%s 4.5 L%s 9.5" % (x - 2.5, x + 2.5, x + 2.5, x - 2.5), stroke=e,
                       stroke_width=1.6)
        elif kind == "wide":
            for x in (8, 18):
                a.circle(x, 7, 3.6, fill="#ffffff", stroke=e, stroke_width=1)
                a.circle(x + 0.8, 7, 1.8, fill=e)
    return draw


def mouth(kind):
    def draw(a):
        if kind == "smile":
            a.path("M3 3 Q7 8 11 3 Q7 5 3 3 Z", fill="#b8333b", stroke=INK, stroke_width=1.2)
        elif kind == "open":
            a.ellipse(7, 5, 3.2, 3.6, fill="#b8333b", stroke=INK, stroke_width=1.2)
        elif kind == "ouch":
            a.path("M3 6 Q7 2 11 6", fill="none", stroke=INK, stroke_width=1.6)
    return draw


def limb(color, rx, ry):
    def draw(a):
        a.ellipse(a.w / 2, a.h / 2, rx, ry, fill=a.shade(color, 0.25, 0.2), stroke=INK, stroke_width=1.5)
    return draw


def sprout(a):
    a.path("M8 20 Q7 14 9 10", fill="none", stroke=INK, stroke_width=2.2)
    a.path("M9 11 Q15 4 21 8 Q16 14 9 11 Z", fill="#7bd14a", stroke=INK, stroke_width=1.3)
    a.path("M8 11 Q3 6 1 10 Q4 14 8 12 Z", fill="#5cb338", stroke=INK, stroke_width=1.3)


def build():
    r = Rig("pib/mox")
    r.bone("body", "root", 0, 19)
    r.bone("foot_back", "root", -7, 2.5)
    r.bone("foot_front", "root", 7, 2.5)
    r.bone("hand_back", "body", -12, 1)
    r.bone("sprout", "body", -1, 16)
    r.bone("face", "body", 5, 1)
    r.bone("hand_front", "body", 12, 1)
    r.piece("hand_back", "hand_back", "hand_back", 10, 12, limb(darker(BODY, 0.1), 4, 5), y=-7)
    r.piece("foot_back", "foot_back", "foot_back", 16, 9, limb(darker(BODY, 0.2), 7, 3.5))
    r.piece("sprout", "sprout", "sprout", 22, 21, sprout, x=3, y=8)
    body = r.piece("body", "body", "body", 38, 36, bodyPart(BODY))
    r.piece("foot_front", "foot_front", "foot_front", 16, 9, limb(darker(BODY, 0.15), 7, 3.5))
    # Eyes and mouth switch pictures with the mood.
    r.slot("eyes", "face", "eyes_open")
    for kind in ("open", "closed", "happy", "dead", "wide"):
        r.attach("eyes", "eyes_" + kind, r.part("eyes_" + kind, 26, 13, eyes(kind)), x=0, y=3)
    r.slot("mouth", "face", "mouth_smile")
    for kind in ("smile", "open", "ouch"):
        r.attach("mouth", "mouth_" + kind, r.part("mouth_" + kind, 14, 10, mouth(kind)), x=0, y=-6)
    r.piece("hand_front", "hand_front", "hand_front", 10, 12, limb(BODY, 4, 5), y=-7)
    r.copySkin("skin1")
    hitBody = r.part("body_hit", 38, 36, bodyPart(HIT))
    r.copySkin("skin2", {("body", "body"): hitBody})

    def pose(body=None, fb=None, ff=None, hb=None, hf=None, sp=None, eyes="eyes_open", mouth="mouth_smile",
             color=None):
        p = {"bones": {"body": body or {}, "foot_back": fb or {}, "foot_front": ff or {}, "hand_back": hb or {},
                       "hand_front": hf or {}, "sprout": sp or {}, "root": {}},
             "slots": {"eyes": {"attachment": eyes}, "mouth": {"attachment": mouth}}}
        color = color or "ffffffff"
        for slot in ("body", "hand_back", "hand_front", "foot_back", "foot_front", "sprout", "eyes", "mouth"):
            # Only the body takes tints; every part shares the body's alpha so fades are whole.
            tint = color if slot == "body" else "ffffff" + color[6:8]
            p["slots"].setdefault(slot, {})["color"] = tint
        return p

    def idle(t):
        b = wave(t, 1.2, 0.8)
        blink = 1.0 <= t < 1.1
        return pose(body={"y": b, "sx": 1 + wave(t, 1.2, 0.02), "sy": 1 - wave(t, 1.2, 0.02)},
                    hb={"y": b * 0.6, "rotate": wave(t, 1.2, 6)}, hf={"y": b * 0.6, "rotate": -wave(t, 1.2, 6)},
                    sp={"rotate": wave(t, 1.2, 8, 0.25)}, eyes="eyes_closed" if blink else "eyes_open")

    def stride(period, reach, lift, lean):
        def f(t):
            ph = 2 * math.pi * t / period
            return pose(body={"y": abs(math.sin(ph)) * lift, "rotate": -lean},
                        fb={"x": math.cos(ph) * reach, "y": max(0, math.sin(ph)) * lift * 1.6},
                        ff={"x": -math.cos(ph) * reach, "y": max(0, -math.sin(ph)) * lift * 1.6},
                        hb={"rotate": math.cos(ph) * 30}, hf={"rotate": -math.cos(ph) * 30},
                        sp={"rotate": 10 + math.cos(2 * ph) * 6})
        return f

    def jump(t):
        s = ramp(t, 0, 0.12)
        up = 1 - ramp(t, 0.12, 0.5)
        return pose(body={"sx": lerp(1.1, 0.92, s) * (1 - up * 0) if t < 0.12 else lerp(1.0, 0.92, up),
                          "sy": lerp(0.9, 1.1, s) if t < 0.12 else lerp(1.0, 1.1, up)},
                    fb={"y": 4 * s, "x": -2 * s}, ff={"y": 6 * s, "x": 3 * s},
                    hb={"rotate": -120 * s, "y": 4 * s}, hf={"rotate": 120 * s, "y": 4 * s},
                    sp={"rotate": -20 * s}, mouth="mouth_open")

    def falling(t):
        k = ramp(t, 0, 0.2)
        return pose(body={"sy": 1 + 0.04 * k}, fb={"y": -2 * k}, ff={"y": -1 * k},
                    hb={"rotate": -150 * k + wave(t, 0.2, 10)}, hf={"rotate": 150 * k - wave(t, 0.2, 10)},
                    sp={"rotate": 25 * k}, eyes="eyes_wide", mouth="mouth_open")

    def swim(period, strength):
        def f(t):
            ph = 2 * math.pi * t / period
            return pose(body={"rotate": -25, "y": 4 + math.sin(ph) * 1.5},
                        fb={"x": -6 + math.cos(ph) * 4, "y": 6 + math.sin(ph) * 3},
                        ff={"x": -3 - math.cos(ph) * 4, "y": 8 - math.sin(ph) * 3},
                        hb={"rotate": -60 + math.sin(ph) * 50 * strength},
                        hf={"rotate": 60 - math.sin(ph) * 50 * strength}, sp={"rotate": 30})
        return f

    def climb(t):
        k = ramp(t, 0, 0.15)
        return pose(body={"rotate": 10 * k, "x": 2 * k}, fb={"x": 6 * k, "y": 6 * k}, ff={"x": 4 * k, "y": 3 * k},
                    hb={"rotate": 140 * k, "x": 6 * k}, hf={"rotate": 100 * k}, sp={"rotate": -15 * k},
                    eyes="eyes_open", mouth="mouth_ouch")

    def shock(t):
        jitter = 1.5 if int(t * 20) % 2 else -1.5
        flash = "a8f0ffff" if int(t * 10) % 2 else "ffffffff"
        return pose(body={"x": jitter, "sx": 1.05, "sy": 0.95}, hb={"rotate": -160}, hf={"rotate": 160},
                    sp={"rotate": jitter * 10}, eyes="eyes_dead", mouth="mouth_open", color=flash)

    def fly(t):
        flap = wave(t, 0.3, 55)
        return pose(body={"y": 3 + wave(t, 0.6, 1.5)}, hb={"rotate": -90 + flap, "y": 4},
                    hf={"rotate": 90 - flap, "y": 4}, fb={"y": 3}, ff={"y": 2},
                    sp={"sx": math.cos(2 * math.pi * t / 0.15), "rotate": 0}, eyes="eyes_happy", mouth="mouth_smile")

    def flyingBy(k):
        """The first flying pose, k of the way from the rest pose (scales from 1, the rest from 0)."""
        p = fly(0)
        for bone, ch in p["bones"].items():
            for key in list(ch):
                base = 1.0 if key in ("sx", "sy") else 0.0
                ch[key] = base + (ch[key] - base) * k
        return p

    def flyStart(t):
        return flyingBy(ramp(t, 0, 0.25))

    def flyStop(t):
        return flyingBy(1 - ramp(t, 0, 0.25))

    def die(t):
        up = math.sin(math.pi * min(t / 0.6, 1.0))
        return pose(body={"y": 14 * up, "rotate": 0}, hb={"rotate": -150}, hf={"rotate": 150},
                    fb={"y": 10 * up}, ff={"y": 10 * up}, sp={"rotate": wave(t, 0.2, 20)},
                    eyes="eyes_dead", mouth="mouth_open")

    def die2(t):
        k = ramp(t, 0, 0.8)
        return pose(body={"y": -20 * k, "rotate": 90 * k, "sx": 1 - 0.1 * k, "sy": 1 - 0.1 * k},
                    hb={"rotate": -150}, hf={"rotate": 150}, fb={"y": -10 * k}, ff={"y": -10 * k},
                    eyes="eyes_dead", mouth="mouth_ouch",
                    color="ffffff%02x" % int(round(255 * (1 - k))))

    def completed(t):
        hop = abs(math.sin(math.pi * t / 0.8 * 2))
        return pose(body={"y": 8 * hop, "sx": 1 - 0.05 * hop, "sy": 1 + 0.05 * hop},
                    fb={"y": 8 * hop}, ff={"y": 8 * hop}, hb={"rotate": -140 + wave(t, 0.4, 20)},
                    hf={"rotate": 140 - wave(t, 0.4, 20)}, sp={"rotate": wave(t, 0.4, 15)},
                    eyes="eyes_happy", mouth="mouth_open")

    r.anim("idle", 1.2, idle)
    r.anim("walk", 0.8, stride(0.8, 4, 1.2, 0))
    r.anim("run_fast", 0.4, stride(0.4, 7, 2.2, 8))
    r.anim("jump", 0.5, jump)
    r.anim("falling", 0.4, falling)
    r.anim("swim_1", 0.3, swim(0.6, 1.2))
    r.anim("swim_2", 0.8, swim(0.8, 1.0))
    r.anim("swim_3", 0.3, swim(0.6, 1.5))
    r.anim("climb", 0.4, climb)
    r.anim("shock", 0.4, shock)
    r.anim("fly_start", 0.25, flyStart)
    r.anim("fly", 0.6, fly)
    r.anim("fly_stop", 0.25, flyStop)
    r.anim("die", 0.6, die)
    r.anim("die2", 0.8, die2)
    r.anim("completed", 0.8, completed)
    return r


RIGS = [build]
