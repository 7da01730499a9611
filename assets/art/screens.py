"""Intro, loading, main menu, options and world-map art."""

import math

import motifs
import scenery
import uiparts as ui
from artkit import INK, addFrame, darker, frame, lighter, mix, roundedPolyPath, starPoints
from scenery import WORLDS


def logoLettering(a, cx, cy, size):
    """'Pocko' in big bubble letters over a small 'Adventure' ribbon."""
    letters = "Pocko"
    colors = ["#ff9a3c", "#ffd23f", "#6cc644", "#3ea6ff", "#ff5a7a"]
    import ttf
    f = ttf.load("DejaVuSans-Bold.ttf")
    width = f.textWidth(letters, size) + size * 0.05 * 4
    x = cx - width / 2
    for i, ch in enumerate(letters):
        cw = f.textWidth(ch, size)
        lift = -size * 0.06 if i % 2 else size * 0.02
        grad = a.linear([(0, lighter(colors[i], 0.5)), (0.55, colors[i]), (1, darker(colors[i], 0.2))])
        a.text(ch, x + cw / 2, cy + lift, size, fill=grad, strokeWidth=size * 0.1)
        x += cw + size * 0.05
    return width


@frame("logo.png", 300, 150)
def logo(a):
    logoLettering(a, 150, 58, 84)
    a.group(transform="translate(40 100)")
    sub = ui.YELLOW
    a.path("M0 6 L220 6 L212 22 L220 38 L0 38 L8 22 Z", fill=a.shade("#ff5a4a", 0.25, 0.2), stroke=INK,
           stroke_width=2.5)
    a.text("ADVENTURE", 110, 22, 22, fill="#ffffff", tracking=3)
    a.end()
    motifs.drawAt(a, motifs.star, 276, 30, 30)
    motifs.drawAt(a, motifs.star, 22, 112, 22)


@frame("intro_image.png", 360, 240)
def intro(a):
    a.circle(180, 100, 80, fill=a.radial([(0, "#fff3c0"), (1, "#ffffff", 0.0)]))
    motifs.drawAt(a, motifs.pocko, 180, 96, 120, "happy", "up")
    a.text("Mossvale Games", 180, 200, 30, fill=a.linear([(0, "#8ad85a"), (1, "#3e9a2c")]))
    a.text("presents", 180, 226, 14, fill="#ffffff", stroke="#6a5040", strokeWidth=1.5, shadow=False)


def meadow(a, w, h, groundY, seed=1):
    p = WORLDS[1]
    scenery.sky(a, p, w, h)
    scenery.sunDisc(a, w * 0.85, h * 0.18, 34, p.sun)
    for x, y, s in ((w * 0.12, h * 0.16, 110), (w * 0.45, h * 0.1, 80), (w * 0.7, h * 0.3, 100)):
        scenery.cloudBlob(a, x, y, s, opacity=0.9)
    scenery.periodicRidge(a, w, groundY - 90, h, [(30, 1, 0.5), (14, 3, 1.3)], mix(p.far, p.skyBottom, 0.35))
    for i, x in enumerate(scenery.scatter(seed, 6, 20, w - 20)):
        y = scenery.ridgeY(x, w, groundY - 40, [(16, 2, 0.2), (8, 5, 1.0)])
        scenery.roundTree(a, x, y + 8, 60 + (i * 13) % 30, "#5fb84a")
    scenery.periodicRidge(a, w, groundY - 40, h, [(16, 2, 0.2), (8, 5, 1.0)], p.near, stroke=darker(p.near, 0.35))
    a.rect(0, groundY, w, h - groundY, fill=a.linear([(0, p.soil), (1, p.soilDark)]))
    a.rect(0, groundY - 6, w, 14, fill=a.linear([(0, lighter(p.top, 0.25)), (1, p.top)]), stroke=INK,
           stroke_width=2)


@frame("loading_BG.png", 640, 384)
def loadingBg(a):
    meadow(a, 640, 384, 300)
    # The bar's ten segments start at x 140, 220 points above the bottom (198 on the splash), 39 points
    # apart: one dark track holds both placements.
    top, bottom = 384 - 262, 384 - 190
    a.rect(128, top + 3, 400, bottom - top, rx=(bottom - top) / 2, fill="#000000", opacity=0.2)
    a.rect(128, top, 400, bottom - top, rx=(bottom - top) / 2, fill="#2a1a10", opacity=0.45, stroke=INK,
           stroke_width=2)
    a.text("Loading...", 328, top - 22, 26, fill="#ffffff")
    motifs.drawAt(a, motifs.pocko, 90, 270, 70, "happy", "up")
    motifs.drawAt(a, motifs.coin, 560, 272, 34, 0)
    motifs.drawAt(a, motifs.coin, 596, 260, 30, 2)


SEGMENT_COLORS = ["#ff5a4a", "#ff9f1c", "#ffd23f", "#8ad83a", "#3fc46a", "#3ec6d0", "#3ea6ff", "#a066ff"]


def loadingSegment(i, lit):
    color = SEGMENT_COLORS[i - 1]

    def draw(a):
        c = color if lit else mix(color, "#5a4a40", 0.65)
        if lit:
            a.rect(0, 0, 24, 30, rx=10, fill=a.radial([(0, "#ffffff", 0.7), (1, color, 0.0)]))
        a.rect(3, 3, 18, 24, rx=8, fill=a.shade(c, 0.4, 0.2), stroke=INK, stroke_width=1.8)
        a.rect(6, 6, 6, 10, rx=3, fill="#ffffff", opacity=0.5 if lit else 0.2)
    return draw


for _i in range(1, 9):
    addFrame("loading_%d.png" % _i, 24, 30, loadingSegment(_i, False))
    addFrame("loading_%d0.png" % _i, 24, 30, loadingSegment(_i, True))


def spinner(step):
    def draw(a):
        for k in range(8):
            ang = math.radians(k * 45 - 90)
            age = (step * 2 - k) % 8
            r = 3.8 - age * 0.3
            a.circle(20 + 13 * math.cos(ang), 20 + 13 * math.sin(ang), max(r, 1.6), fill=mix("#ffd23f", "#ffffff", age / 10),
                     stroke=INK, stroke_width=1.2, opacity=1.0 - age * 0.09)
    return draw


for _i in range(1, 5):
    addFrame("loading_item_%d.png" % _i, 40, 40, spinner(_i))


# Main menu -------------------------------------------------------------------------------------------

@frame("mainmenuBG.png", 640, 480)
def mainmenuBg(a):
    meadow(a, 640, 480, 400, seed=3)
    # Pocko on a hill on the left, looking toward the logo.
    a.ellipse(150, 402, 120, 30, fill=WORLDS[1].top, stroke=INK, stroke_width=2)
    a.circle(150, 300, 90, fill=a.radial([(0, "#fff7c0", 0.8), (1, "#fff7c0", 0.0)]))
    motifs.drawAt(a, motifs.pocko, 150, 330, 140, "happy", "up")
    for x, y, ph in ((60, 200, 0), (250, 170, 3), (90, 120, 5)):
        motifs.drawAt(a, motifs.coin, x, y, 30, ph)
    motifs.drawAt(a, motifs.gem, 270, 250, 30)
    motifs.drawAt(a, motifs.star, 40, 300, 26)


@frame("btn_play.png", 180, 64)
def btnPlay(a):
    ui.button(a, "PLAY", ui.GREEN, icon=motifs.playTriangle)


@frame("btn_play_selected.png", 180, 64)
def btnPlaySel(a):
    ui.button(a, "PLAY", ui.GREEN, pressed=True, icon=motifs.playTriangle)


for _name, _icon, _color in (("btn_setting", motifs.gear, ui.ORANGE), ("btn_moregame", motifs.gamepad, ui.PURPLE)):
    addFrame(_name + ".png", 56, 56, (lambda i, c: lambda a: ui.roundButton(a, i, c))(_icon, _color))
    addFrame(_name + "_selected.png", 56, 56, (lambda i, c: lambda a: ui.roundButton(a, i, c, pressed=True))(_icon, _color))


def fbButton(disabled=False):
    def draw(a):
        ui.roundButton(a, None, "#3b5bdb", disabled=disabled)
        a.text("f", 28, 26, 34, fill="#ffffff", stroke=INK, strokeWidth=2.2)
    return draw


addFrame("icon_fb.png", 56, 56, fbButton())
addFrame("icon_fb_disabled.png", 56, 56, fbButton(True))


@frame("facebook_icon_notice.png", 72, 72)
def fbNotice(a):
    for k in range(12):
        ang = math.radians(k * 30)
        a.path("M36 36 L%.1f %.1f L%.1f %.1f Z" % (36 + 36 * math.cos(ang - 0.12), 36 + 36 * math.sin(ang - 0.12),
                                                  36 + 36 * math.cos(ang + 0.12), 36 + 36 * math.sin(ang + 0.12)),
               fill="#fff3a0", opacity=0.7)
    a.circle(36, 36, 30, fill=a.radial([(0, "#ffffff", 0.9), (1, "#ffd23f", 0.0)]))


# Options -------------------------------------------------------------------------------------------

@frame("frame.png", 240, 190)
def optionsFrame(a):
    ui.board(a, 0, 20, 240, 170)
    ui.sub(a, 40, 2, 160, 40, ui.ribbon, "Options", ui.BLUE)


@frame("icon_quit.png", 40, 40)
def iconQuit(a):
    ui.roundButton(a, motifs.cross, ui.RED, iconScale=0.5)


@frame("popup_reuse_exit_btn.png", 44, 44)
def exitBtn(a):
    ui.roundButton(a, motifs.cross, ui.RED, iconScale=0.5)


@frame("btn_close_story.png", 40, 40)
def closeStory(a):
    ui.roundButton(a, motifs.cross, ui.RED, iconScale=0.5)


for _on in (True, False):
    _s = "on" if _on else "off"
    addFrame("icon_soundbg_%s.png" % _s, 56, 56, (lambda on: lambda a: ui.toggle(a, motifs.musicNote, on, ui.BLUE))(_on))
    addFrame("icon_soundvfx_%s.png" % _s, 56, 56, (lambda on: lambda a: ui.toggle(a, motifs.speaker, on, ui.BLUE))(_on))
    addFrame("pause_music_%s.png" % _s, 56, 56, (lambda on: lambda a: ui.toggle(a, motifs.musicNote, on, ui.BLUE))(_on))
    addFrame("pause_voice_%s.png" % _s, 56, 56, (lambda on: lambda a: ui.toggle(a, motifs.speaker, on, ui.BLUE))(_on))


@frame("icon_logout.png", 130, 42)
def logout(a):
    ui.button(a, "Log out", "#3b5bdb", icon=motifs.logoutDoor)


@frame("icon_logout_selected.png", 130, 42)
def logoutSel(a):
    ui.button(a, "Log out", "#3b5bdb", pressed=True, icon=motifs.logoutDoor)


@frame("shadow_tile.png", 8, 8)
def shadowTile(a):
    a.rect(0, 0, 8, 8, fill="#000000", opacity=0.55)


# World map ------------------------------------------------------------------------------------------

@frame("level/map_bg.png", 640, 384)
def mapBg(a):
    a.rect(0, 0, 640, 384, fill=a.linear([(0, "#5ec2ff"), (0.7, "#bfeaff"), (1, "#e8f8ff")]))
    scenery.sunDisc(a, 90, 70, 30, "#fff6b0")
    a.rect(0, 330, 640, 54, fill=a.linear([(0, "#7fd0ff"), (1, "#3fa8e8")]))
    for x in range(0, 640, 40):
        a.path("M%d 340 q10 -5 20 0" % x, fill="none", stroke="#ffffff", stroke_width=2, opacity=0.6)
    for x, y, s in ((200, 90, 120), (460, 60, 90), (560, 170, 110), (330, 210, 70)):
        scenery.cloudBlob(a, x, y, s, opacity=0.55)


@frame("level/world_lock.png", 110, 110)
def worldLock(a):
    for d in ("M10 20 L100 90", "M100 20 L10 90"):
        a.path(d, fill="none", stroke=INK, stroke_width=12, stroke_linecap="round")
        a.path(d, fill="none", stroke="#b8c4d0", stroke_width=7, stroke_linecap="round", stroke_dasharray="9 4")
    motifs.drawAt(a, motifs.padlock, 55, 55, 76)


def diamond(highlight):
    def draw(a):
        color = "#ff5ad0" if highlight else "#8a8a9a"
        a.place(13, 15, 28)
        motifs.gem(a, color)
        a.end()
        if highlight:
            a.circle(8, 7, 2, fill="#ffffff")
    return draw


addFrame("level/diamon.png", 26, 30, diamond(False))
addFrame("level/diamon_highlight.png", 26, 30, diamond(True))
addFrame("level/star.png", 18, 18, lambda a: motifs.drawAt(a, motifs.star, 9, 9, 18))
addFrame("level/unstar.png", 18, 18, lambda a: motifs.drawAt(a, motifs.star, 9, 9, 18, filled=False))


@frame("level/avata_border.png", 56, 66)
def avatarBorder(a):
    a.path("M28 64 L18 48 L38 48 Z", fill="#ff5a4a", stroke=INK, stroke_width=2)
    a.circle(28, 28, 26, fill=a.shade("#ff5a4a", 0.3, 0.2), stroke=INK, stroke_width=2)
    a.circle(28, 28, 20, fill="#ffffff", stroke=INK, stroke_width=1.5)


addFrame("level/invite_friend_notice.png", 20, 20, lambda a: ui.badge(a, 10, 10, 8.5, ui.RED, "!"))
addFrame("level/float_cloud.png", 130, 64, lambda a: scenery.cloudBlob(a, 62, 40, 110, opacity=0.92))


@frame("level/icon_life.png", 34, 32)
def mapLife(a):
    motifs.drawAt(a, motifs.heart, 17, 16, 32)


addFrame("level/icon_coin.png", 30, 30, lambda a: motifs.drawAt(a, motifs.coin, 15, 15, 30))
addFrame("level/icon_gem.png", 30, 30, lambda a: motifs.drawAt(a, motifs.gem, 15, 15, 30))
addFrame("level/icon_kem.png", 30, 30, lambda a: motifs.drawAt(a, motifs.iceCream, 15, 15, 30))


addFrame("level/level_back_icon.png", 56, 56, lambda a: ui.roundButton(a, motifs.backArrow, ui.ORANGE))


def addFriends(a):
    motifs.people(a)
    a.place(78, 74, 44)
    motifs.plusSign(a, "#8ad83a")
    a.end()


addFrame("level/friend_add_icon.png", 56, 56, lambda a: ui.roundButton(a, addFriends, "#3b5bdb"))
addFrame("level/store_icon.png", 56, 56, lambda a: ui.roundButton(a, motifs.cart, ui.GREEN))


ISLAND_W, ISLAND_H = 520, 306


def island(world):
    """A world's floating island on the map."""
    p = WORLDS[world]

    def draw(a):
        a.group(transform="scale(%s)" % (ISLAND_W / 560.0))
        w, h = 560, 330
        top = 150
        # Rocky underside
        a.path("M30 %d Q60 270 150 300 Q230 330 290 318 Q380 330 440 292 Q520 262 530 %d Z" % (top + 40, top + 40),
               fill=a.linear([(0, p.soil), (1, darker(p.soilDark, 0.2))]), stroke=INK, stroke_width=3)
        for x, y in ((140, 250), (260, 290), (380, 262), (210, 220), (330, 230), (440, 220)):
            a.ellipse(x, y, 14, 8, fill=darker(p.soil, 0.25))
        # Surface
        a.path("M20 %d Q20 %d 60 %d L500 %d Q540 %d 540 %d Q540 %d 500 %d L60 %d Q20 %d 20 %d Z" % (
            top + 30, top, top, top, top, top + 30, top + 50, top + 52, top + 52, top + 50, top + 30),
            fill=a.linear([(0, lighter(p.top, 0.25)), (1, p.topDark)]), stroke=INK, stroke_width=3)
        a.path("M40 %d Q280 %d 520 %d" % (top + 14, top + 4, top + 14), fill="none", stroke="#ffffff",
               stroke_width=3, opacity=0.4)
        # Theme features behind the surface line
        if world == 1:
            for i, x in enumerate((70, 130, 430, 500)):
                scenery.roundTree(a, x, top + 14, 70 + 10 * (i % 2), "#4fae4a")
            scenery.cloudBlob(a, 280, 70, 90, opacity=0.8)
            _hut(a, 280, top + 12, "#d9743a")
        elif world == 2:
            for x, s in ((150, 70), (250, 100), (340, 60)):
                a.poly([(x - s, top + 16), (x, top + 16 - s), (x + s, top + 16)], fill=a.linear([(0, "#f0c37a"), (1, "#c98a46")], 0, 0, 1, 0),
                       stroke=INK, stroke_width=2.5)
            for x in (70, 470, 520):
                scenery.cactus(a, x, top + 16, 50)
        elif world == 3:
            for x, s in ((130, 110), (260, 150), (400, 120)):
                a.poly([(x - s, top + 16), (x, top + 16 - s), (x + s, top + 16)],
                       fill=a.linear([(0, "#ffffff"), (0.4, "#cfe6f8"), (1, "#8fb0d0")]), stroke=INK, stroke_width=2.5)
                a.poly([(x - s * 0.3, top + 16 - s * 0.7), (x, top + 16 - s), (x + s * 0.3, top + 16 - s * 0.7),
                        (x + s * 0.1, top + 16 - s * 0.62), (x - s * 0.1, top + 16 - s * 0.66)], fill="#ffffff")
            for x in (60, 480, 520):
                scenery.pine(a, x, top + 16, 60, "#3f7a6a", snow=True)
        elif world == 4:
            a.path("M120 %d Q120 %d 280 %d Q440 %d 440 %d Z" % (top + 16, top - 120, top - 130, top - 120, top + 16),
                   fill=a.linear([(0, "#5b4f73"), (1, "#3a3150")]), stroke=INK, stroke_width=3)
            a.path("M210 %d Q210 %d 280 %d Q350 %d 350 %d Z" % (top + 16, top - 50, top - 60, top - 50, top + 16),
                   fill="#140f22", stroke=INK, stroke_width=2.5)
            for x, hh in ((100, 50), (460, 60), (500, 40), (70, 34)):
                scenery.crystal(a, x, top + 16, hh, WORLDS[4].accent)
            for x, y in ((250, top - 20), (300, top - 30), (280, top)):
                a.circle(x, y, 4, fill="#ffe860", opacity=0.9)
        else:
            for i, x in enumerate((70, 140, 210, 360, 430, 500)):
                scenery.deadTree(a, x, top + 16, 90 + (i * 17) % 40, "#3a2a2a")
            for x in (280, 320):
                scenery.mushroom(a, x, top + 16, 40, "#d8443a")
            a.circle(460, 60, 30, fill="#ffe2b0", opacity=0.85)
        # World name on a wooden sign
        ui.sub(a, 180, top + 70, 200, 44, ui.ribbon, ["", "Grassland", "Dead Sand", "Mountain Ice", "Darkness Cave",
                                                   "Abaddon Forest"][world],
            {1: ui.GREEN, 2: ui.ORANGE, 3: ui.BLUE, 4: ui.PURPLE, 5: ui.RED}[world])
        a.end()
    return draw


def _hut(a, x, baseY, roof):
    a.rect(x - 26, baseY - 34, 52, 34, fill="#f5dfb0", stroke=INK, stroke_width=2)
    a.poly([(x - 34, baseY - 32), (x, baseY - 62), (x + 34, baseY - 32)], fill=roof, stroke=INK, stroke_width=2)
    a.rect(x - 8, baseY - 20, 16, 20, rx=3, fill="#8a5a34", stroke=INK, stroke_width=1.5)


for _w in WORLDS:
    addFrame("level/world_icon_%d.png" % _w, ISLAND_W, ISLAND_H, island(_w))


def levelIcon(world):
    color = {1: ui.GREEN, 2: ui.ORANGE, 3: ui.BLUE, 4: ui.PURPLE, 5: ui.RED}[world]

    def draw(a):
        a.ellipse(24, 44, 20, 5, fill="#000000", opacity=0.25)
        a.circle(24, 24, 21, fill=a.shade(color, 0.3, 0.3), stroke=INK, stroke_width=2.2)
        a.circle(24, 22, 16, fill=lighter(color, 0.15))
        a.ellipse(20, 13, 9, 4, fill="#ffffff", opacity=0.45)
    return draw


for _w in WORLDS:
    addFrame("level/level_icon_%d.png" % _w, 48, 50, levelIcon(_w))


@frame("raws/player_avatar.png", 48, 48)
def playerAvatar(a):
    a.circle(24, 24, 23, fill="#bfeaff")
    motifs.drawAt(a, motifs.pockoHead, 24, 27, 40, "happy")


@frame("raws/avatar_notify.png", 48, 48)
def friendAvatar(a):
    a.circle(24, 24, 23, fill="#d8e0ea")
    a.circle(24, 19, 9, fill="#8a9ab0")
    a.path("M8 42 Q10 28 24 28 Q38 28 40 42 Z", fill="#8a9ab0")
