"""In-level art: touch controls, HUD icons, pickups, traps and invisible hit boxes."""

import math

import motifs
import uiparts as ui
from artkit import INK, addFrame, darker, frame, lighter, mix, starPoints, roundedPolyPath

CONTROL = 88  # the move button's side sets the whole control layout


def controlPad(icon, pressed, color="#ffffff", size=CONTROL, iconScale=0.5):
    def draw(a):
        s = a.w
        r = s / 2 - 2
        fill = "#ffffff" if not pressed else "#fff3a0"
        a.circle(s / 2, s / 2 + 2, r, fill="#000000", opacity=0.22)
        a.circle(s / 2, s / 2, r, fill=fill, opacity=0.42 if not pressed else 0.7, stroke=INK, stroke_width=2.5)
        a.circle(s / 2, s / 2, r - 6, fill="none", stroke="#ffffff", stroke_width=2, opacity=0.7)
        motifs.drawAt(a, icon, s / 2, s / 2, s * iconScale, color=color if not pressed else ui.YELLOW)
    return draw


def moveArrow(a, color="#ffffff"):
    a.path(roundedPolyPath([(30, 20), (80, 50), (30, 80)], 8), fill=color, stroke=INK, stroke_width=6)


def jumpArrow(a, color="#ffffff"):
    a.path(roundedPolyPath([(50, 14), (84, 52), (64, 52), (64, 84), (36, 84), (36, 52), (16, 52)], 5), fill=color,
           stroke=INK, stroke_width=6)


def throwIcon(a, color="#ffffff"):
    motifs.iceCream(a)


addFrame("btn_move.png", CONTROL, CONTROL, controlPad(moveArrow, False))
addFrame("right_picked.png", CONTROL, CONTROL, controlPad(moveArrow, True))
addFrame("btn_jump.png", CONTROL, CONTROL, controlPad(jumpArrow, False))
addFrame("jump_picked.png", CONTROL, CONTROL, controlPad(jumpArrow, True))
addFrame("btn_attack.png", 64, 64, controlPad(throwIcon, False, iconScale=0.6))
addFrame("attack_picked.png", 64, 64, controlPad(throwIcon, True, iconScale=0.6))
addFrame("icon_pause.png", 40, 40, lambda a: ui.roundButton(a, motifs.pauseBars, ui.ORANGE, iconScale=0.56))


@frame("icon_life.png", 72, 40)
def hudLife(a):
    # A plate with Pocko's face; the game puts the lives count to its right and five hearts along the bottom.
    a.rect(1, 1, 70, 37, rx=10, fill="#000000", opacity=0.35, stroke=INK, stroke_width=1.5)
    a.rect(2, 28, 68, 11, rx=5.5, fill="#000000", opacity=0.3)
    motifs.drawAt(a, motifs.pockoHead, 16, 13, 24, "happy")
    a.text("x", 34, 12, 12, fill="#ffffff", strokeWidth=1.4, shadow=False)


@frame("icon_life_tim.png", 11, 10)
def heartSmall(a):
    motifs.drawAt(a, motifs.heart, 5.5, 5, 11)


for _name, _motif in (("icon_coin.png", motifs.coin), ("icon_Gem.png", motifs.gem), ("icon_kem.png", motifs.iceCream),
                      ("icon_cup.png", motifs.cup), ("icon_time.png", motifs.clock), ("icon_magnet.png", motifs.magnet),
                      ("icon_x2.png", motifs.x2Badge)):
    addFrame(_name, 28, 28, (lambda m: lambda a: motifs.drawAt(a, m, 14, 14, 28))(_motif))


def activeBooster(m):
    def draw(a):
        a.circle(18, 18, 17, fill=a.radial([(0, "#fff6b0", 0.95), (1, "#ffd23f", 0.0)]))
        a.circle(18, 18, 13, fill="#ffffff", opacity=0.5, stroke=INK, stroke_width=1.5)
        motifs.drawAt(a, m, 18, 18, 22)
    return draw


addFrame("icon_double_dung.png", 36, 36, activeBooster(motifs.x2Badge))
addFrame("icon_namcham_dung.png", 36, 36, activeBooster(motifs.magnet))


# Pickups and projectiles --------------------------------------------------------------------------------------

for _i in range(1, 8):
    addFrame("Coin_%d.png" % _i, 28, 28, (lambda k: lambda a: motifs.drawAt(a, motifs.coin, 14, 14, 28, k - 1))(_i))

addFrame("Gem.png", 28, 28, lambda a: motifs.drawAt(a, motifs.gem, 14, 14, 28))
addFrame("Life.png", 30, 30, lambda a: motifs.drawAt(a, motifs.lifeDrop, 15, 15, 30))
addFrame("Blood.png", 28, 26, lambda a: motifs.drawAt(a, motifs.heart, 14, 13, 28))
addFrame("Kem.png", 22, 30, lambda a: motifs.drawAt(a, motifs.iceCream, 11, 15, 30))
addFrame("banana.png", 24, 24, lambda a: motifs.drawAt(a, motifs.banana, 12, 12, 24))
# The porcupine's art faces left, so its quill flies pointing left.
addFrame("long_nhim.png", 28, 10, lambda a: motifs.drawAt(a, motifs.quill, 14, 5, 28, flip=True))


def starPickup(glow):
    def draw(a):
        if glow:
            for k in range(8):
                ang = math.radians(k * 45 + 22.5)
                a.line(15 + 9 * math.cos(ang), 15 + 9 * math.sin(ang), 15 + 14.5 * math.cos(ang),
                       15 + 14.5 * math.sin(ang), stroke="#fff3a0", stroke_width=2, stroke_linecap="round")
        motifs.drawAt(a, motifs.star, 15, 15, 24 if glow else 26)
    return draw


addFrame("star1.png", 30, 30, starPickup(False))
addFrame("star2.png", 30, 30, starPickup(True))


# Traps and map objects ------------------------------------------------------------------------------------------------

@frame("chong.png", 32, 32)
def spikes(a):
    # Points up; the base sits on the cell bottom.
    a.rect(1, 26, 30, 6, rx=2, fill=a.shade("#7a8290", 0.3, 0.3), stroke=INK, stroke_width=1.6)
    for i in range(4):
        x = 4 + i * 8
        a.poly([(x - 3.8, 27), (x, 3), (x + 3.8, 27)], fill=a.linear([(0, "#ffffff"), (0.5, "#c8d0dc"), (1, "#7a8290")], 0, 0, 1, 0),
               stroke=INK, stroke_width=1.5)


@frame("mang_nhen_A_1x3.png", 32, 96)
def web(a):
    cx, cy = 16, 40
    spokes = 8
    pts = []
    for k in range(spokes):
        ang = math.radians(k * 360 / spokes)
        pts.append((cx + 15 * math.cos(ang), cy + 38 * math.sin(ang)))
    for x, y in pts:
        a.line(cx, cy, x, y, stroke="#ffffff", stroke_width=1.4, opacity=0.9)
    for r in (0.3, 0.55, 0.8, 1.0):
        ring = [(cx + (x - cx) * r, cy + (y - cy) * r) for x, y in pts]
        a.poly(ring, fill="none", stroke="#ffffff", stroke_width=1.1, opacity=0.85)
    a.line(16, 0, 16, 4, stroke="#ffffff", stroke_width=1.2)
    a.rect(13, 78, 6, 18, fill="#ffffff", opacity=0.3)


@frame("ruong_1x1.png", 32, 32)
def chestFrame(a):
    motifs.drawAt(a, motifs.chest, 16, 17, 30)


@frame("bang_go_2.png", 40, 48)
def signBoard(a):
    a.rect(17, 20, 6, 28, fill=a.shade("#a0683a", 0.3, 0.3), stroke=INK, stroke_width=1.5)
    a.rect(2, 2, 36, 26, rx=4, fill=a.shade("#d8985a", 0.3, 0.25), stroke=INK, stroke_width=2)
    a.line(6, 10, 34, 10, stroke="#a0683a", stroke_width=1)
    a.line(6, 19, 34, 19, stroke="#a0683a", stroke_width=1)
    a.text("?", 20, 15, 18, fill="#ffffff", strokeWidth=1.6)


@frame("boss_healthbar.png", 80, 10)
def bossBar(a):
    a.rect(0, 0, 80, 10, rx=4, fill=a.linear([(0, "#ff8a7a"), (0.5, "#ff3b3b"), (1, "#b81e1e")]))
    a.rect(2, 1.5, 76, 2.5, rx=1.2, fill="#ffffff", opacity=0.45)


@frame("boss_healthbar_border.png", 88, 18)
def bossBarBorder(a):
    a.path("M8 1 L80 1 Q87 1 87 9 Q87 17 80 17 L8 17 Q1 17 1 9 Q1 1 8 1 Z M8 5 L80 5 Q83 5 83 9 Q83 13 80 13 "
           "L8 13 Q5 13 5 9 Q5 5 8 5 Z", fill=a.shade("#5a4a40", 0.3, 0.2), fill_rule="evenodd", stroke=INK,
           stroke_width=1.5)
    a.circle(6, 9, 5.5, fill="#ffd23f", stroke=INK, stroke_width=1.2)
    a.text("!", 6, 9, 8, fill=INK, stroke=None, shadow=False)


def empty(a):
    pass


# Invisible frames: the game makes them transparent and uses only their size.
for _name, _w, _h in (("player.png", 24, 50), ("TRANSPARENT.png", 32, 32), ("BLANK.png", 32, 32),
                      ("sprite_bolan.png", 32, 26), ("sprite_bolan_attack.png", 28, 28), ("sprite_rua.png", 40, 28),
                      ("sprite_nhim.png", 40, 30), ("sprite_buom.png", 36, 32), ("sprite_khi_do.png", 30, 40),
                      ("sprite_hoa.png", 32, 44), ("sprite_ca.png", 40, 26), ("long_xay_da_frame.png", 96, 90)):
    addFrame(_name, _w, _h, empty)
