"""Enemy, web and chest skeletons, one colour scheme per world.

Sizes follow each enemy's hit box; the root is where the game puts the
skeleton inside that box. The bug faces right, every other creature left.
"""

import math

from artkit import INK, darker, lighter, mix, starPoints
from rig import Rig, wave, ramp, lerp

WORLDS = (1, 2, 3, 4, 5)


def eye(a, x, y, r, angry=False, look=-0.3):
    a.circle(x, y, r, fill="#ffffff", stroke=INK, stroke_width=max(0.8, r * 0.3))
    a.circle(x + look * r, y + 0.1 * r, r * 0.55, fill="#1a1010")
    a.circle(x + look * r - r * 0.2, y - r * 0.2, r * 0.18, fill="#ffffff")
    if angry:
        a.line(x - r * 1.1, y - r * 1.2 if look < 0 else y - r * 0.6, x + r * 1.1, y - r * 0.6 if look < 0 else y - r * 1.2,
               stroke=INK, stroke_width=r * 0.45, stroke_linecap="round")


def blob(color, outline=1.6):
    def draw(a):
        a.ellipse(a.w / 2, a.h / 2, a.w / 2 - outline, a.h / 2 - outline, fill=a.shade(color, 0.25, 0.25), stroke=INK,
                  stroke_width=outline)
    return draw


def fade(alpha):
    return "ffffff%02x" % int(round(255 * max(0.0, min(1.0, alpha))))


def flash(t, color="ff8080ff"):
    return color if int(t * 16) % 2 == 0 else "ffffffff"


# Bug ---------------------------------------------------------------------------------------------------

BUG = {1: "#7a5ad8", 2: "#c0703a", 3: "#4a8ad8", 4: "#a04ad8", 5: "#c83a3a"}


def bug(w):
    color = BUG[w]
    r = Rig("spine/bolan/bo_lan_%d" % w)
    r.bone("body", "root", 0, 9)
    r.bone("head", "body", 12, -1)
    legs = [("leg_bb", -8), ("leg_bf", 6), ("leg_fb", -4), ("leg_ff", 10)]
    for name, x in legs:
        r.bone(name, "body", x, -6)
    r.bone("ball", "root", 0, 11)

    def leg(a):
        a.path("M3 1 L4 8 L8 10", fill="none", stroke=INK, stroke_width=3.4, stroke_linecap="round")
        a.path("M3 1 L4 8 L8 10", fill="none", stroke=darker(color, 0.45), stroke_width=1.8, stroke_linecap="round")

    def shell(a):
        a.path("M2 16 Q2 2 16 2 Q30 2 30 16 Z", fill=a.shade(color, 0.35, 0.25), stroke=INK, stroke_width=1.6)
        a.line(16, 3, 16, 16, stroke=darker(color, 0.4), stroke_width=1.2)
        a.rect(1, 15, 30, 4, rx=2, fill=darker(color, 0.35), stroke=INK, stroke_width=1.2)
        for x, y in ((9, 8), (22, 9), (12, 12)):
            a.circle(x, y, 1.8, fill=lighter(color, 0.4))
        a.ellipse(9, 5, 4, 1.6, fill="#ffffff", opacity=0.5)

    def head(a):
        a.ellipse(7, 8, 6.5, 6, fill=a.shade("#4a3a3a", 0.3, 0.2), stroke=INK, stroke_width=1.4)
        eye(a, 9, 7, 2.6, angry=True, look=0.35)
        a.path("M5 2 Q6 -2 2 -2", fill="none", stroke=INK, stroke_width=1.2)

    def ball(a):
        a.circle(12, 12, 11, fill=a.shade(color, 0.35, 0.3), stroke=INK, stroke_width=1.6)
        a.path("M3 8 Q12 14 21 8 M3 16 Q12 10 21 16", fill="none", stroke=darker(color, 0.4), stroke_width=1.4)
        a.ellipse(8, 6, 3.5, 1.8, fill="#ffffff", opacity=0.5)

    for name, _x in legs[:2]:
        r.piece(name, name, "leg", 10, 12, leg, x=1, y=-3)
    r.piece("body", "body", "shell", 32, 20, shell)
    r.piece("head", "head", "head", 14, 14, head, x=2, y=-1)
    for name, _x in legs[2:]:
        r.slot(name, name, "leg")
        r.attach(name, "leg", r.parts["leg"], x=1, y=-3)
    r.slot("ball", "ball", None)
    r.attach("ball", "ball", r.part("ball", 24, 24, ball))
    visible = ["body", "head"] + [n for n, _x in legs]

    def pose(t, walk, rolled=False, tint="ffffffff", flip=0.0, rollAngle=0.0, alpha=1.0):
        ph = 2 * math.pi * t / 0.5
        p = {"bones": {"body": {"y": abs(math.sin(ph)) * 1.0 * walk, "rotate": flip},
                       "head": {"rotate": math.sin(ph) * 4 * walk}, "ball": {"rotate": rollAngle}},
             "slots": {}}
        for i, (name, _x) in enumerate(legs):
            p["bones"][name] = {"rotate": math.sin(ph + i * math.pi / 2) * 28 * walk}
        for s in visible:
            p["slots"][s] = {"attachment": None if rolled else ("leg" if s.startswith("leg") else
                                                                   {"body": "shell", "head": "head"}[s]),
                             "color": tint[:6] + "%02x" % int(255 * alpha)}
        p["slots"]["ball"] = {"attachment": "ball" if rolled else None, "color": fade(alpha)}
        return p

    r.anim("run", 0.5, lambda t: pose(t, 1.0))
    r.anim("attacking", 0.4, lambda t: pose(t, 0, rolled=True, rollAngle=-360 * t / 0.4))
    r.anim("attack_end", 0.3, lambda t: pose(t, 0.5, rolled=t < 0.15, rollAngle=-180 * t / 0.3))
    r.anim("hurt", 0.3, lambda t: pose(t, 0, tint=flash(t)))
    r.anim("death", 0.6, lambda t: pose(t, 1.6, flip=180))
    return r


# Turtle -------------------------------------------------------------------------------------------------

TURTLE = {1: "#4fae4a", 2: "#c9a04a", 3: "#6ab8e0", 4: "#7a62a8", 5: "#9a3a3a"}


def turtle(w):
    color = TURTLE[w]
    skinColor = {1: "#a8d85a", 2: "#e0c080", 3: "#d0ecf8", 4: "#b8a8e0", 5: "#d88a6a"}[w]
    r = Rig("spine/rua/rua_%d" % w)
    r.bone("shell", "root", 1, 14)
    r.bone("head", "shell", -17, -2)
    for name, x in (("leg_b1", -9), ("leg_b2", 9), ("leg_f1", -5), ("leg_f2", 13)):
        r.bone(name, "shell", x, -9)
    r.bone("tail", "shell", 17, -6)

    def leg(a):
        a.rect(1, 1, 7, 9, rx=3, fill=a.shade(skinColor, 0.25, 0.25), stroke=INK, stroke_width=1.3)

    def shell(a):
        a.path("M2 20 Q2 2 20 2 Q38 2 38 20 Z", fill=a.shade(color, 0.3, 0.3), stroke=INK, stroke_width=1.6)
        for x in (9, 16, 24, 31):
            a.poly([(x - 3.5, 8 if x in (16, 24) else 12), (x, 0 if x in (16, 24) else 4),
                    (x + 3.5, 8 if x in (16, 24) else 12)], fill="#f4f0e0", stroke=INK, stroke_width=1.1)
        a.path("M8 12 L14 8 L26 8 L32 12 L26 17 L14 17 Z", fill="none", stroke=darker(color, 0.35), stroke_width=1.2)
        a.rect(1, 18, 38, 4, rx=2, fill="#f0e0b0", stroke=INK, stroke_width=1.2)

    def head(a):
        a.ellipse(8, 7, 7.5, 6.5, fill=a.shade(skinColor, 0.25, 0.2), stroke=INK, stroke_width=1.4)
        eye(a, 6, 5, 2.4, look=-0.35)
        a.path("M2 10 Q5 11 8 10", fill="none", stroke=INK, stroke_width=1.1)

    def tail(a):
        a.path("M1 2 L8 4 L1 7 Z", fill=skinColor, stroke=INK, stroke_width=1.1)

    r.piece("leg_b1", "leg_b1", "leg", 9, 11, leg, y=-3)
    r.slot("leg_b2", "leg_b2", "leg")
    r.attach("leg_b2", "leg", r.parts["leg"], y=-3)
    r.piece("tail", "tail", "tail", 9, 9, tail, x=3)
    r.piece("shell", "shell", "shell", 40, 23, shell, y=2)
    r.piece("head", "head", "head", 16, 14, head, x=-3)
    for name in ("leg_f1", "leg_f2"):
        r.slot(name, name, "leg")
        r.attach(name, "leg", r.parts["leg"], y=-3)
    r.copySkin("rua_1")
    limbs = ["leg_b1", "leg_b2", "leg_f1", "leg_f2", "head", "tail"]

    def run(t):
        ph = 2 * math.pi * t / 0.6
        p = {"bones": {"shell": {"y": abs(math.sin(ph)) * 0.8, "rotate": 0}, "head": {"x": math.sin(ph) * 1.0},
                       "tail": {"rotate": math.sin(ph) * 15}}, "slots": {}}
        for i, n in enumerate(["leg_b1", "leg_b2", "leg_f1", "leg_f2"]):
            p["bones"][n] = {"rotate": math.sin(ph + i * math.pi) * 25}
        for n in limbs:
            p["slots"][n] = {"attachment": "leg" if n.startswith("leg") else n}
        return p

    def death(t):
        p = {"bones": {"shell": {"rotate": 180 + wave(t, 0.8, 8), "y": 6}, "head": {"x": 0}, "tail": {}},
             "slots": {}}
        for n in ["leg_b1", "leg_b2", "leg_f1", "leg_f2"]:
            p["bones"][n] = {"rotate": wave(t, 0.2, 30)}
        for n in limbs:
            p["slots"][n] = {"attachment": None if n in ("head", "tail") else "leg"}
        return p

    r.anim("run", 0.6, run)
    r.anim("death", 0.8, death)
    return r


# Porcupine ---------------------------------------------------------------------------------------------------

PORCUPINE = {1: "#8a5a3a", 3: "#c8d8ea", 4: "#5a4a7a", 5: "#4a3a2a"}


def porcupine(w):
    color = PORCUPINE[w]
    r = Rig("spine/nhim/nhim_%d" % w)
    r.bone("body", "root", 1, 13)
    r.bone("quills", "body", 3, 2)
    r.bone("head", "body", -13, -2)
    r.bone("foot_b", "body", 6, -10)
    r.bone("foot_f", "body", -6, -10)

    def quills(a):
        cx, cy = a.w / 2, a.h * 0.62
        for k in range(11):
            ang = math.radians(200 + k * 14)
            a.path("M%f %f L%f %f L%f %f Z" % (cx + 9 * math.cos(ang - 0.2), cy + 9 * math.sin(ang - 0.2),
                                                cx + 21 * math.cos(ang), cy + 21 * math.sin(ang),
                                                cx + 9 * math.cos(ang + 0.2), cy + 9 * math.sin(ang + 0.2)),
                   fill=a.linear([(0, darker(color, 0.4)), (1, "#f4ede0")]), stroke=INK, stroke_width=1.1)

    def body(a):
        a.ellipse(a.w / 2, a.h / 2, a.w / 2 - 1.5, a.h / 2 - 1.5, fill=a.shade(color, 0.25, 0.25), stroke=INK,
                  stroke_width=1.5)
        a.ellipse(a.w / 2 - 4, a.h / 2 + 3, 8, 5, fill=lighter(color, 0.35), opacity=0.8)

    def head(a):
        a.path("M14 3 Q3 4 1 10 Q6 14 14 13 Z", fill=a.shade(lighter(color, 0.3), 0.2, 0.2), stroke=INK,
               stroke_width=1.3)
        a.circle(2, 9.5, 2, fill="#1a1010")
        eye(a, 9, 6.5, 2.2, angry=True, look=-0.4)

    r.piece("quills", "quills", "quills", 44, 30, quills, y=4)
    r.piece("foot_b", "foot_b", "foot", 10, 6, blob(darker(color, 0.3)))
    r.piece("body", "body", "body", 30, 22, body)
    r.piece("head", "head", "head", 16, 16, head, x=-2)
    r.slot("foot_f", "foot_f", "foot")
    r.attach("foot_f", "foot", r.parts["foot"])

    def pose(t, walk=1.0, bristle=0.0, lean=0.0, flip=0.0, alpha=1.0):
        ph = 2 * math.pi * t / 0.6
        return {"bones": {"body": {"y": abs(math.sin(ph)) * walk, "rotate": lean + flip},
                          "quills": {"sx": 1 + 0.3 * bristle, "sy": 1 + 0.4 * bristle},
                          "head": {"rotate": math.sin(ph) * 4 * walk},
                          "foot_b": {"x": math.cos(ph) * 3 * walk}, "foot_f": {"x": -math.cos(ph) * 3 * walk}},
                "slots": {s: {"color": fade(alpha)} for s in ("quills", "body", "head", "foot_b", "foot_f")}}

    r.anim("run", 0.6, lambda t: pose(t))
    r.anim("attack", 0.8, lambda t: pose(t, 0.0, bristle=math.sin(math.pi * min(1.0, t / 0.8)),
                                         lean=-10 * ramp(t, 0, 0.4) + 14 * ramp(t, 0.45, 0.55) - 4 * ramp(t, 0.6, 0.8)))
    r.anim("death", 0.8, lambda t: pose(t, 0.0, flip=180 * ramp(t, 0, 0.4), alpha=1 - ramp(t, 0.5, 0.8)))
    return r


# Butterfly -------------------------------------------------------------------------------------------------

BUTTERFLY = {1: "#ff7fb0", 2: "#ffb02e", 3: "#7fe0ff", 4: "#c77dff", 5: "#ff5a3c"}


def butterfly(w):
    color = BUTTERFLY[w]
    r = Rig("spine/buom/buom_%d" % w)
    r.bone("body")
    r.bone("wing_b", "body", 1, 2)
    r.bone("wing_f", "body", -1, 2)

    def wing(shade):
        def draw(a):
            c = darker(color, shade)
            a.path("M2 16 Q4 0 20 2 Q26 10 14 16 Q24 20 18 28 Q6 30 2 16 Z", fill=a.shade(c, 0.3, 0.25), stroke=INK,
                   stroke_width=1.4)
            a.circle(13, 9, 3, fill="#ffffff", opacity=0.7)
            a.circle(11, 22, 2.2, fill=darker(c, 0.35))
        return draw

    def body(a):
        a.ellipse(5, 14, 3.5, 11, fill=a.shade("#3a2a3a", 0.3, 0.2), stroke=INK, stroke_width=1.2)
        a.circle(5, 4, 4, fill="#3a2a3a", stroke=INK, stroke_width=1.2)
        eye(a, 3.5, 3.5, 1.6, angry=True, look=-0.4)
        a.path("M4 1 Q2 -3 -1 -3 M6 1 Q8 -3 10 -3", fill="none", stroke=INK, stroke_width=1)

    r.piece("wing_b", "wing_b", "wing_b", 24, 30, wing(0.25), x=10, y=0)
    r.piece("body", "body", "body", 11, 26, body)
    r.piece("wing_f", "wing_f", "wing_f", 24, 30, wing(0.0), x=10, y=0)
    r.copySkin("buom_1")

    def fly(t):
        beat = abs(math.cos(2 * math.pi * t / 0.4))
        return {"bones": {"body": {"y": wave(t, 0.8, 2), "rotate": wave(t, 0.8, 5)},
                          "wing_b": {"sx": 0.35 + 0.65 * beat, "rotate": 8},
                          "wing_f": {"sx": 0.25 + 0.75 * beat, "rotate": -4}},
                "slots": {"body": {"color": "ffffffff"}, "wing_b": {"color": "ffffffff"}, "wing_f": {"color": "ffffffff"}}}

    def death(t):
        return {"bones": {"body": {"y": -2, "rotate": 160 + wave(t, 1.0, 10)},
                          "wing_b": {"sx": 0.5, "rotate": 30}, "wing_f": {"sx": 0.4, "rotate": 20}},
                "slots": {"body": {"color": "c0c0c0ff"}, "wing_b": {"color": "c0c0c0ff"}, "wing_f": {"color": "c0c0c0ff"}}}

    r.anim("fly", 0.8, fly)
    r.anim("death", 1.0, death)
    return r


# Monkey ------------------------------------------------------------------------------------------------------

MONKEY = {1: "#a0683a", 3: "#dfe8f2", 4: "#6a5a8a", 5: "#5a3a2a"}


def monkey(w):
    fur = MONKEY[w]
    r = Rig("spine/khido/khido_%d" % w)
    r.bone("body", "root", 12, 18)
    r.bone("tail", "body", 6, -8)
    r.bone("arm_b", "body", -2, 8)
    r.bone("leg_b", "body", 2, -10)
    r.bone("head", "body", -2, 11)
    r.bone("arm_f", "body", -7, 6)
    r.bone("leg_f", "body", -6, -10)

    def body(a):
        a.ellipse(a.w / 2, a.h / 2, a.w / 2 - 1.5, a.h / 2 - 1.5, fill=a.shade(fur, 0.25, 0.25), stroke=INK,
                  stroke_width=1.5)
        a.ellipse(a.w / 2 - 2, a.h / 2 + 2, 4.5, 6, fill="#f0d0a8", opacity=0.9)

    def head(a):
        a.circle(4, 9, 3.5, fill=fur, stroke=INK, stroke_width=1.2)
        a.circle(20, 9, 3.5, fill=fur, stroke=INK, stroke_width=1.2)
        a.circle(12, 10, 9, fill=a.shade(fur, 0.25, 0.25), stroke=INK, stroke_width=1.5)
        a.ellipse(10.5, 12, 6.5, 5.5, fill=a.shade("#ff5a5a", 0.2, 0.2), stroke=INK, stroke_width=1.1)
        eye(a, 8.5, 9.5, 2, angry=True, look=-0.4)
        eye(a, 13.5, 9.5, 2, angry=True, look=-0.4)
        a.path("M7 15 Q10 17 13 15", fill="none", stroke=INK, stroke_width=1.1)

    def limb(a):
        a.rect(a.w / 2 - 2.5, 1, 5, a.h - 2, rx=2.5, fill=a.shade(fur, 0.2, 0.3), stroke=INK, stroke_width=1.2)
        a.circle(a.w / 2, a.h - 3, 3, fill="#f0d0a8", stroke=INK, stroke_width=1)

    def tail(a):
        a.path("M2 2 Q12 4 12 14 Q12 22 5 20", fill="none", stroke=INK, stroke_width=4.5, stroke_linecap="round")
        a.path("M2 2 Q12 4 12 14 Q12 22 5 20", fill="none", stroke=fur, stroke_width=2.5, stroke_linecap="round")

    r.piece("tail", "tail", "tail", 15, 24, tail, x=5, y=-8)
    r.piece("arm_b", "arm_b", "limb", 8, 16, limb, y=6)
    r.slot("leg_b", "leg_b", "limb")
    r.attach("leg_b", "limb", r.parts["limb"], y=-5)
    r.piece("body", "body", "body", 18, 24, body)
    r.piece("head", "head", "head", 24, 21, head, y=4)
    r.slot("arm_f", "arm_f", "limb")
    r.attach("arm_f", "limb", r.parts["limb"], y=6)
    r.slot("leg_f", "leg_f", "limb")
    r.attach("leg_f", "limb", r.parts["limb"], y=-5)
    slots = ("tail", "arm_b", "leg_b", "body", "head", "arm_f", "leg_f")

    def pose(t, climb=1.0, throw=0.0, fall=0.0):
        ph = 2 * math.pi * t / 0.6
        return {"bones": {"body": {"y": math.sin(ph) * 2 * climb - 30 * fall, "rotate": 60 * fall},
                          "arm_b": {"rotate": 10 + math.sin(ph) * 25 * climb},
                          "arm_f": {"rotate": -10 - math.sin(ph) * 25 * climb + 150 * throw},
                          "leg_b": {"rotate": -math.sin(ph) * 20 * climb},
                          "leg_f": {"rotate": math.sin(ph) * 20 * climb},
                          "tail": {"rotate": wave(t, 1.2, 12)}, "head": {"rotate": wave(t, 1.2, 5)}},
                "slots": {s: {"color": fade(1 - fall * 0.7)} for s in slots}}

    r.anim("climb", 0.6, lambda t: pose(t))
    r.anim("attack", 0.6, lambda t: pose(t, 0.0, throw=math.sin(math.pi * min(1.0, t / 0.6))))
    r.anim("death", 0.8, lambda t: pose(t, 0.0, fall=ramp(t, 0, 0.8)))
    return r


# Flower ------------------------------------------------------------------------------------------------------

FLOWER = {1: "#ff4d6a", 2: "#ff9f1c", 3: "#7fd0ff", 4: "#c77dff", 5: "#b02a2a"}


def flower(w):
    color = FLOWER[w]
    r = Rig("spine/hoa_2_spine/hoa_%d" % w)
    r.bone("stem", "root", 0, 7, 90)
    r.bone("head", "stem", 26, 0, -90)
    r.bone("jaw_top", "head", -2, 2)
    r.bone("jaw_bottom", "head", -2, -2)

    def leaves(a):
        a.path("M16 12 Q4 2 0 10 Q8 16 16 12 Z M16 12 Q28 2 32 10 Q24 16 16 12 Z", fill=a.shade("#4fae4a", 0.3, 0.25),
               stroke=INK, stroke_width=1.3)

    def stem(a):
        a.path("M%f 1 Q%f %f %f %f" % (a.w / 2, a.w / 2 + 3, a.h / 2, a.w / 2, a.h - 1), fill="none", stroke=INK,
               stroke_width=5, stroke_linecap="round")
        a.path("M%f 1 Q%f %f %f %f" % (a.w / 2, a.w / 2 + 3, a.h / 2, a.w / 2, a.h - 1), fill="none",
               stroke="#5cb338", stroke_width=3, stroke_linecap="round")

    def jawTop(a):
        a.path("M24 12 Q24 1 12 1 Q1 2 1 12 Z", fill=a.shade(color, 0.3, 0.25), stroke=INK, stroke_width=1.5)
        for x in (5, 10, 15, 20):
            a.poly([(x - 2, 12), (x, 16), (x + 2, 12)], fill="#ffffff", stroke=INK, stroke_width=0.8)
        for x, y in ((8, 6), (16, 5)):
            a.circle(x, y, 1.8, fill=lighter(color, 0.5))
        eye(a, 12, 6, 2.6, angry=True, look=-0.3)

    def jawBottom(a):
        a.path("M1 2 Q2 11 12 11 Q23 11 24 2 Z", fill=a.shade(darker(color, 0.15), 0.2, 0.25), stroke=INK,
               stroke_width=1.5)
        for x in (7, 13, 19):
            a.poly([(x - 2, 2), (x, -1), (x + 2, 2)], fill="#ffffff", stroke=INK, stroke_width=0.8)

    r.piece("stem", "stem", "stem", 10, 28, stem, x=13, y=0, rotation=-90)
    r.slot("leaves", "root", "leaves")
    r.attach("leaves", "leaves", r.part("leaves", 32, 16, leaves), y=8)
    r.piece("jaw_bottom", "jaw_bottom", "jaw_bottom", 25, 12, jawBottom, y=-5)
    r.piece("jaw_top", "jaw_top", "jaw_top", 25, 17, jawTop, y=7)
    slots = ("stem", "leaves", "jaw_bottom", "jaw_top")

    def pose(t, sway=1.0, open_=0.1, lunge=0.0, droop=0.0, tint="ffffffff"):
        return {"bones": {"stem": {"rotate": wave(t, 1.2, 6) * sway + 15 * lunge - 70 * droop},
                          "head": {"rotate": -wave(t, 1.2, 4) * sway + 40 * droop, "x": 4 * lunge},
                          "jaw_top": {"rotate": -25 * open_}, "jaw_bottom": {"rotate": 20 * open_}},
                "slots": {s: {"color": tint} for s in slots}}

    r.anim("idle", 1.2, lambda t: pose(t, open_=0.15 + wave(t, 1.2, 0.1)))
    r.anim("attack", 0.5, lambda t: pose(t, 0.0, open_=abs(math.sin(2 * math.pi * t / 0.5)),
                                         lunge=math.sin(math.pi * t / 0.5)))
    r.anim("hurt", 0.3, lambda t: pose(t, 0.0, open_=0.6, tint=flash(t)))
    r.anim("death", 1.0, lambda t: pose(t, 0.3, open_=0.5, droop=1.0, tint="a0a0a0ff"))
    return r


# Fish -------------------------------------------------------------------------------------------------------

FISH = {1: "#3fa8ff", 2: "#4fc3c9", 3: "#8fd0ff", 4: "#7a5ad8", 5: "#5aa06a"}


def fish(w):
    color = FISH[w]
    r = Rig("spine/ca/ca_%d" % w)
    r.bone("body", "root", 0, 13)
    r.bone("tail", "body", 14, 0)
    r.bone("fin", "body", 2, 7)
    r.bone("jaw", "body", -12, -3)

    def body(a):
        a.path("M2 11 Q6 1 20 1 Q32 2 34 11 Q32 20 20 21 Q6 21 2 11 Z", fill=a.shade(color, 0.3, 0.3), stroke=INK,
               stroke_width=1.5)
        a.path("M6 14 Q20 19 32 13", fill="none", stroke="#ffffff", stroke_width=1.4, opacity=0.5)
        eye(a, 10, 8, 3, angry=True, look=-0.35)
        for x in (4, 8):
            a.poly([(x, 11), (x + 2, 14.5), (x + 4, 11)], fill="#ffffff", stroke=INK, stroke_width=0.8)

    def tail(a):
        a.path("M1 8 L13 1 Q10 8 13 15 Z", fill=a.shade(darker(color, 0.15), 0.3, 0.2), stroke=INK, stroke_width=1.4)

    def fin(a):
        a.path("M1 8 Q6 -1 12 4 L10 8 Z", fill=darker(color, 0.2), stroke=INK, stroke_width=1.2)

    def jaw(a):
        a.path("M1 1 Q3 7 10 6 L11 1 Z", fill=a.shade(darker(color, 0.1), 0.2, 0.2), stroke=INK, stroke_width=1.2)
        for x in (3, 6, 9):
            a.poly([(x - 1.3, 1.5), (x, -1.5), (x + 1.3, 1.5)], fill="#ffffff", stroke=INK, stroke_width=0.7)

    r.piece("tail", "tail", "tail", 14, 16, tail, x=6)
    r.piece("fin", "fin", "fin", 13, 9, fin, y=3)
    r.piece("body", "body", "body", 36, 22, body)
    r.piece("jaw", "jaw", "jaw", 12, 8, jaw, x=4, y=-2)
    r.copySkin("ca_1")
    slots = ("tail", "fin", "body", "jaw")

    def pose(t, period=0.6, bite=0.0, belly=0.0):
        return {"bones": {"body": {"rotate": wave(t, period, 3) + 180 * belly, "y": wave(t, period * 2, 1.2)},
                          "tail": {"rotate": wave(t, period, 25)}, "fin": {"rotate": wave(t, period, 15, 0.25)},
                          "jaw": {"rotate": -30 * bite}},
                "slots": {s: {"color": "ffffffff" if belly == 0 else "b0b0b0ff"} for s in slots}}

    r.anim("swim", 0.6, lambda t: pose(t))
    r.anim("attack", 0.4, lambda t: pose(t, 0.3, bite=abs(math.sin(2 * math.pi * t / 0.4))))
    r.anim("death", 1.0, lambda t: pose(t, 0.6, belly=ramp(t, 0, 0.5)))
    return r


# Web and chest --------------------------------------------------------------------------------------------------

def web():
    r = Rig("spine/mangnhen/mang_nhen")
    r.bone("web", "root", 0, 48)
    r.bone("spider", "web", 0, -10)

    def webArt(a):
        cx, cy = a.w / 2, a.h * 0.42
        pts = [(cx + 19 * math.cos(math.radians(k * 45)), cy + 40 * math.sin(math.radians(k * 45))) for k in range(8)]
        a.line(cx, 0, cx, cy - 40, stroke="#ffffff", stroke_width=1.4)
        for x, y in pts:
            a.line(cx, cy, x, y, stroke=INK, stroke_width=2.2, opacity=0.5)
            a.line(cx, cy, x, y, stroke="#ffffff", stroke_width=1.2)
        for k in (0.3, 0.55, 0.8, 1.0):
            ring = " ".join("%f,%f" % (cx + (x - cx) * k, cy + (y - cy) * k) for x, y in pts)
            a.add('<polygon points="%s" fill="none" stroke="%s" stroke-width="2.0" opacity="0.45"/>' % (ring, INK))
            a.add('<polygon points="%s" fill="none" stroke="#ffffff" stroke-width="1.1"/>' % ring)

    def spider(a):
        for k in range(4):
            for s in (-1, 1):
                a.path("M%f 8 Q%f %f %f %f" % (a.w / 2, a.w / 2 + s * 8, 2 + k * 3, a.w / 2 + s * 10, 6 + k * 4),
                       fill="none", stroke=INK, stroke_width=1.3)
        a.ellipse(a.w / 2, 9, 5, 6, fill=a.shade("#3a2a4a", 0.3, 0.2), stroke=INK, stroke_width=1.2)
        eye(a, a.w / 2 - 2, 8, 1.5, angry=True, look=0)
        eye(a, a.w / 2 + 2, 8, 1.5, angry=True, look=0)

    r.piece("web", "web", "web", 40, 96, webArt, y=0)
    r.piece("spider", "spider", "spider", 24, 18, spider, y=40)

    def idle(t):
        return {"bones": {"web": {"rotate": wave(t, 2.0, 2), "sx": 1, "sy": 1},
                          "spider": {"y": wave(t, 1.0, 2)}}}

    def move(t):
        return {"bones": {"web": {"rotate": wave(t, 0.3, 4), "sx": 1 + wave(t, 0.3, 0.08),
                                  "sy": 1 - wave(t, 0.3, 0.05)}, "spider": {"y": wave(t, 0.3, 4)}}}

    r.anim("idle", 2.0, idle)
    r.anim("move", 0.6, move)
    return r


def chest():
    r = Rig("spine/boxtrap/chest_breaked")
    r.bone("base", "root", 0, 8)
    r.bone("lid", "base", 0, 8)
    r.bone("blast", "root", 0, 14)
    coins = ["c0", "c1", "c2"]
    for c in coins:
        r.bone(c, "root", 0, 12)

    def base(a):
        a.rect(1, 1, a.w - 2, a.h - 2, rx=3, fill=a.shade("#b8702e", 0.25, 0.3), stroke=INK, stroke_width=1.5)
        for x in (6, a.w - 6):
            a.rect(x - 2, 1, 4, a.h - 2, fill="#f0c04a", stroke=INK, stroke_width=0.9)
        a.rect(a.w / 2 - 3.5, 1, 7, 6, rx=1.5, fill="#ffd84a", stroke=INK, stroke_width=1)

    def lid(a):
        a.path("M1 %f Q1 1 %f 1 Q%f 1 %f %f Z" % (a.h - 1, a.w / 2, a.w - 1, a.w - 1, a.h - 1),
               fill=a.shade("#c98038", 0.3, 0.2), stroke=INK, stroke_width=1.5)
        for x in (6, a.w - 6):
            a.rect(x - 2, 2, 4, a.h - 3, fill="#f0c04a", stroke=INK, stroke_width=0.9)

    def coin(a):
        a.circle(5, 5, 4.2, fill=a.shade("#ffc93c", 0.3, 0.2), stroke=INK, stroke_width=1)

    def blast(a):
        pts = starPoints(a.w / 2, a.h / 2, a.w / 2 - 1, a.w / 4, 10)
        a.poly(pts, fill=a.radial([(0, "#ffffff"), (0.4, "#ffe14a"), (1, "#ff5a1c")]), stroke=INK, stroke_width=1.5)

    r.piece("base", "base", "base", 28, 16, base)
    r.piece("lid", "lid", "lid", 28, 12, lid, y=5)
    coinPart = r.part("coin", 10, 10, coin)
    for c in coins:
        r.slot(c, c, None)
        r.attach(c, "coin", coinPart)
    r.slot("blast", "blast", None)
    r.attach("blast", "blast", r.part("blast", 60, 60, blast))

    def breakOpen(t):
        open_ = ramp(t, 0.1, 0.35)
        alpha = 1 - ramp(t, 0.55, 0.8)
        p = {"bones": {"base": {"x": wave(t, 0.1, 1) if t < 0.1 else 0},
                       "lid": {"y": 14 * open_, "x": -8 * open_, "rotate": 50 * open_}, "blast": {}},
             "slots": {"base": {"color": fade(alpha)}, "lid": {"color": fade(alpha)},
                       "blast": {"attachment": None}}}
        for i, c in enumerate(coins):
            k = ramp(t, 0.2 + 0.05 * i, 0.7)
            p["bones"][c] = {"x": (i - 1) * 12 * k, "y": 30 * math.sin(math.pi * k) + 4 * k}
            p["slots"][c] = {"attachment": "coin" if 0.2 + 0.05 * i <= t < 0.75 else None, "color": fade(alpha)}
        return p

    def explode(t):
        shake = wave(t, 0.06, 1.5) if t < 0.3 else 0
        boom = ramp(t, 0.3, 0.5)
        alpha = 1 - ramp(t, 0.45, 0.8)
        p = {"bones": {"base": {"x": shake, "sx": 1 + 0.1 * (t < 0.3)}, "lid": {"y": 20 * boom, "rotate": -90 * boom},
                       "blast": {"sx": 0.3 + boom, "sy": 0.3 + boom, "rotate": 40 * boom}},
             "slots": {"base": {"color": ("ff9090ff" if int(t * 20) % 2 else "ffffffff") if t < 0.3 else fade(alpha)},
                       "lid": {"color": fade(alpha)},
                       "blast": {"attachment": "blast" if t >= 0.3 else None, "color": fade(1 - ramp(t, 0.5, 0.8))}}}
        for c in coins:
            p["bones"][c] = {}
            p["slots"][c] = {"attachment": None, "color": "ffffffff"}
        return p

    r.anim("break", 0.8, breakOpen)
    r.anim("break_dame", 0.8, explode)
    return r


def build():
    rigs = [web(), chest()]
    for w in WORLDS:
        rigs += [bug(w), turtle(w), butterfly(w), flower(w), fish(w)]
        if w != 2:
            rigs += [porcupine(w), monkey(w)]
    return rigs


RIGS = [build]
