"""The five bosses: one rig shape, five creatures.

The art faces left. The root stands where the game puts the skeleton in the
boss's 96 x 90 hit box: near its back, 13 points below its bottom, so the
feet are drawn at y = 13 and the head reaches forward to x = -75.
"""

import math

from artkit import INK, darker, lighter, mix, starPoints
from rig import Rig, wave, ramp, lerp
from enemies import eye, fade

FEET_Y = 13

BOSSES = {
    "long_xay_da": dict(color="#5aa84a", belly="#e8e0a0", accent="#f4f0e0", kind="dragon", eyes="#ffe14a"),
    "brakk_lao_dai": dict(color="#d08a46", belly="#f0d0a0", accent="#fff4e0", kind="rhino", eyes="#ffffff"),
    "tesk_dai_ca": dict(color="#e8f0f8", belly="#c8dcf0", accent="#7fb0e0", kind="yeti", eyes="#ffffff"),
    "vomm_sat_thu": dict(color="#5a3a8a", belly="#8a6ab8", accent="#c77dff", kind="bat", eyes="#ffe14a"),
    "zuv_sieu_nhan": dict(color="#a03a3a", belly="#e0a080", accent="#f4e8d0", kind="ogre", eyes="#ffffff"),
}


def bodyArt(s):
    def draw(a):
        c = s["color"]
        a.ellipse(36, 30, 34, 26, fill=a.shade(c, 0.3, 0.3), stroke=INK, stroke_width=2.2)
        a.ellipse(28, 38, 20, 14, fill=a.shade(s["belly"], 0.2, 0.2), opacity=0.95)
        if s["kind"] == "dragon":
            for i in range(5):
                x = 22 + i * 10
                a.poly([(x - 5, 8 + abs(i - 2)), (x, -1 + abs(i - 2) * 2), (x + 5, 8 + abs(i - 2))], fill=s["accent"],
                       stroke=INK, stroke_width=1.4)
        elif s["kind"] == "rhino":
            for x in (24, 38, 52):
                a.path("M%d 10 Q%d 4 %d 10" % (x - 8, x, x + 8), fill="none", stroke=darker(c, 0.35), stroke_width=2)
        elif s["kind"] == "yeti":
            for i in range(9):
                x = 8 + i * 7
                a.path("M%d %d l3 -5 l3 5" % (x, 10 + abs(i - 4) * 1.5), fill="none", stroke="#b8c8dc", stroke_width=1.5)
        elif s["kind"] == "bat":
            a.path("M40 10 Q56 -8 72 6 Q64 10 66 18 Q56 12 48 20 Z", fill=darker(c, 0.2), stroke=INK, stroke_width=1.6)
        else:
            a.path("M12 18 Q36 4 60 18 L56 26 Q36 14 16 26 Z", fill="#3a2a2a", stroke=INK, stroke_width=1.4)
        a.ellipse(20, 14, 8, 3.5, fill="#ffffff", opacity=0.35, transform="rotate(-20 20 14)")
    return draw


def headArt(s):
    def draw(a):
        c = s["color"]
        k = s["kind"]
        if k == "rhino":
            a.path("M6 22 Q-2 8 8 2 Q10 14 14 18 Z", fill=s["accent"], stroke=INK, stroke_width=1.6)
        if k == "bat":
            for x, d in ((24, 1), (36, -1)):
                a.path("M%d 12 L%d -6 L%d 10 Z" % (x - 6, x + d * 2, x + 6), fill=a.shade(c, 0.3, 0.2), stroke=INK,
                       stroke_width=1.5)
        if k in ("dragon", "ogre"):
            big = k == "ogre"
            a.path("M26 8 Q30 %d %d %d Q32 2 30 8 Z" % (-8 if big else -2, 40 if big else 34, -10 if big else -4),
                   fill=s["accent"], stroke=INK, stroke_width=1.4)
        a.ellipse(22, 20, 20, 17, fill=a.shade(c, 0.3, 0.3), stroke=INK, stroke_width=2)
        snout = {"dragon": s["belly"], "rhino": lighter(c, 0.2), "yeti": s["accent"], "bat": lighter(c, 0.25),
                 "ogre": s["belly"]}[k]
        a.ellipse(10, 24, 10, 8, fill=a.shade(snout, 0.2, 0.2), stroke=INK, stroke_width=1.5)
        a.circle(5, 22, 1.5, fill=INK)
        a.circle(10, 21, 1.5, fill=INK)
        a.circle(18, 13, 4.2, fill=s["eyes"], stroke=INK, stroke_width=1.3)
        a.circle(16.5, 13.5, 2.2, fill="#1a1010")
        a.line(12, 7, 24, 10, stroke=INK, stroke_width=2.6, stroke_linecap="round")
        if k == "yeti":
            a.path("M8 4 Q22 -4 38 6 Q30 4 22 6 Q14 2 8 4 Z", fill="#ffffff", stroke="#b8c8dc", stroke_width=1)
        if k == "ogre":
            a.rect(10, 9, 18, 7, rx=3, fill="#2a1a2a", opacity=0.85)
            a.circle(18, 12.5, 2.4, fill="#ffe14a")
    return draw


def jawArt(s):
    def draw(a):
        a.path("M2 2 Q4 12 18 11 L22 2 Z", fill=a.shade(darker(s["color"], 0.1), 0.2, 0.2), stroke=INK, stroke_width=1.6)
        for x in (6, 11, 16):
            a.poly([(x - 2, 2.5), (x, -2.5), (x + 2, 2.5)], fill="#ffffff", stroke=INK, stroke_width=0.9)
    return draw


def legArt(s, shade):
    def draw(a):
        c = darker(s["color"], shade)
        a.rect(3, 1, 12, 22, rx=6, fill=a.shade(c, 0.25, 0.3), stroke=INK, stroke_width=1.8)
        a.ellipse(8, 23, 8, 4.5, fill=a.shade(darker(c, 0.15), 0.2, 0.2), stroke=INK, stroke_width=1.6)
        for x in (3, 8, 13):
            a.circle(x, 26, 1.6, fill=s["accent"], stroke=INK, stroke_width=0.6)
    return draw


def armArt(s, shade):
    def draw(a):
        c = darker(s["color"], shade)
        a.rect(2, 1, 9, 18, rx=4.5, fill=a.shade(c, 0.25, 0.3), stroke=INK, stroke_width=1.6)
        a.circle(6.5, 19, 5, fill=a.shade(c, 0.2, 0.2), stroke=INK, stroke_width=1.5)
    return draw


def tailArt(s):
    def draw(a):
        c = s["color"]
        if s["kind"] == "bat":
            a.path("M2 10 Q20 2 30 10 Q20 16 2 10 Z", fill=darker(c, 0.2), stroke=INK, stroke_width=1.5)
            return
        a.path("M1 6 Q18 2 30 14 Q20 12 1 16 Z", fill=a.shade(c, 0.25, 0.3), stroke=INK, stroke_width=1.6)
        if s["kind"] == "dragon":
            a.poly([(26, 8), (32, 4), (30, 14)], fill=s["accent"], stroke=INK, stroke_width=1.2)
    return draw


def starsArt(a):
    for k in range(3):
        ang = math.radians(k * 120)
        x, y = a.w / 2 + 14 * math.cos(ang), a.h / 2 + 5 * math.sin(ang)
        a.poly(starPoints(x, y, 5, 2.2), fill="#ffe14a", stroke=INK, stroke_width=0.9)


def boss(stem, s):
    r = Rig("spine/%s/%s" % (stem, stem))
    r.bone("body", "root", -24, FEET_Y + 40)
    r.bone("tail", "body", 30, -4)
    r.bone("leg_bf", "body", 10, -14)
    r.bone("leg_ff", "body", -22, -14)
    r.bone("arm_b", "body", -24, 2)
    r.bone("leg_b", "body", 16, -16)
    r.bone("leg_f", "body", -16, -16)
    r.bone("head", "body", -32, 16)
    r.bone("jaw", "head", -8, -6)
    r.bone("arm_f", "body", -30, -2)
    r.bone("stars", "head", 2, 22)
    r.piece("tail", "tail", "tail", 33, 18, tailArt(s), x=14)
    r.piece("leg_bf", "leg_bf", "leg_far", 18, 30, legArt(s, 0.25), y=-12)
    r.slot("leg_ff", "leg_ff", "leg_far")
    r.attach("leg_ff", "leg_far", r.parts["leg_far"], y=-12)
    r.piece("arm_b", "arm_b", "arm_far", 13, 25, armArt(s, 0.25), y=-9)
    r.piece("body", "body", "body", 72, 58, bodyArt(s), y=2)
    r.piece("leg_b", "leg_b", "leg", 18, 30, legArt(s, 0.0), y=-12)
    r.slot("leg_f", "leg_f", "leg")
    r.attach("leg_f", "leg", r.parts["leg"], y=-12)
    r.piece("jaw", "jaw", "jaw", 23, 14, jawArt(s), x=-2, y=-4)
    r.piece("head", "head", "head", 44, 40, headArt(s), x=-2, y=6)
    r.piece("arm_f", "arm_f", "arm", 13, 25, armArt(s, 0.0), y=-9)
    r.slot("stars", "stars", None)
    r.attach("stars", "stars", r.part("stars", 40, 18, starsArt))
    tinted = ("tail", "leg_bf", "leg_ff", "arm_b", "body", "leg_b", "leg_f", "jaw", "head", "arm_f")

    def pose(t, period=0.8, stride=20, bob=1.5, lean=0.0, head=0.0, jaw=0.0, arms=0.0, rise=0.0, crouch=0.0,
             tilt=0.0, tint="ffffffff", stars=False, tuck=0.0):
        ph = 2 * math.pi * t / period
        legs = {"leg_b": math.sin(ph), "leg_f": -math.sin(ph), "leg_bf": -math.sin(ph), "leg_ff": math.sin(ph)}
        p = {"bones": {"body": {"y": abs(math.sin(ph)) * bob + rise - crouch, "rotate": lean + tilt},
                       "tail": {"rotate": wave(t, period, 10)},
                       "head": {"rotate": head + wave(t, period, 3)}, "jaw": {"rotate": 30 * jaw},
                       "arm_b": {"rotate": -math.sin(ph) * stride * 0.8 - 100 * arms},
                       "arm_f": {"rotate": math.sin(ph) * stride * 0.8 - 120 * arms},
                       "stars": {"rotate": 0, "sx": 1}},
             "slots": {n: {"color": tint} for n in tinted}}
        for n, v in legs.items():
            p["bones"][n] = {"rotate": v * stride - 40 * tuck, "y": crouch * 0.6}
        p["slots"]["stars"] = {"attachment": "stars" if stars else None}
        return p

    r.anim("walk", 0.8, lambda t: pose(t))
    r.anim("run", 0.5, lambda t: pose(t, 0.5, 35, 3, lean=8, head=6, jaw=0.5))

    def exhale(t):
        p = pose(t, 1.0, 0, 0, head=14 + wave(t, 1.0, 4), jaw=0.6 + wave(t, 1.0, 0.3), crouch=2)
        p["bones"]["body"]["sy"] = 1 + wave(t, 1.0, 0.04)
        p["bones"]["body"]["sx"] = 1 - wave(t, 1.0, 0.03)
        return p
    r.anim("exhale", 1.0, exhale)

    # Played on a second track over the walk: only the head and arms move.
    def angry(t):
        k = math.sin(math.pi * min(1.0, t / 1.0))
        return {"bones": {"head": {"rotate": -12 * k + wave(t, 0.12, 8) * k}, "jaw": {"rotate": 30 * k},
                          "arm_b": {"rotate": -110 * k}, "arm_f": {"rotate": -130 * k}},
                "slots": {"head": {"color": "ff9a9aff" if k > 0.3 and int(t * 12) % 2 else "ffffffff"}}}
    r.anim("angry", 1.0, angry, partial=True)

    def stun(t):
        p = pose(t, 0.8, 0, 0, head=wave(t, 0.8, 10), jaw=0.4, stars=True)
        p["bones"]["stars"] = {"rotate": wave(t, 0.8, 15), "sx": math.cos(2 * math.pi * t / 0.8)}
        return p
    r.anim("stun", 0.8, stun)
    r.anim("slow_motion_death", 1.2, lambda t: pose(t, 1.2, 0, 0, tilt=-18 * ramp(t, 0, 1.2), head=-20 * ramp(t, 0, 1.2),
                                                    jaw=ramp(t, 0, 0.6), arms=0.6 * ramp(t, 0, 1.2),
                                                    tint="ff8080ff" if int(t * 8) % 2 else "ffffffff"))
    def death(t):
        k = ramp(t, 0, 0.5)
        p = pose(t, 0.8, 0, 0, tilt=-18 * (1 - k), rise=-12 * k, head=45 * k, jaw=1.0, arms=0.3, tint="a0a0a0ff")
        p["bones"]["body"]["sy"] = 1 - 0.12 * k
        for n, sign in (("leg_b", -1), ("leg_bf", -1), ("leg_f", 1), ("leg_ff", 1)):
            p["bones"][n]["rotate"] = sign * 70 * k
        return p
    r.anim("death", 0.8, death)

    def jump(t):
        air = math.sin(math.pi * ramp(t, 0.15, 0.7)) if 0.15 <= t <= 0.7 else 0.0
        squat = 6 * (1 - ramp(t, 0, 0.15)) * (t < 0.15) + 6 * ramp(t, 0.7, 0.8) * (t > 0.7)
        return pose(t, 0.8, 0, 0, rise=40 * air, crouch=squat + (6 if t < 0.15 else 0) * ramp(t, 0, 0.15),
                    tuck=air, arms=0.5 * air, jaw=0.5 * air, head=-6 * air)
    r.anim("jump", 0.8, jump)
    return r


def build():
    return [boss(stem, s) for stem, s in BOSSES.items()]


RIGS = [build]
