"""Dialog and popup art: boards, titles, mascots, buttons of every popup."""

import motifs
import scenery
import uiparts as ui
from artkit import INK, addFrame, darker, frame, lighter, mix
from scenery import WORLDS

WORLD_COLORS = {1: ui.GREEN, 2: ui.ORANGE, 3: ui.BLUE, 4: ui.PURPLE, 5: ui.RED}
WORLD_NAMES = {1: "Grassland", 2: "Dead Sand", 3: "Mountain Ice", 4: "Darkness Cave", 5: "Abaddon Forest"}


def boardFrame(w, h, wood=ui.WOOD, paper=ui.PAPER):
    return w, h, lambda a: ui.board(a, 0, 0, a.w, a.h, wood=wood, paper=paper)


# Boards: each dialog has its own size; the numbering follows the game's names.
for _name, _w, _h, _wood in (("popup_background_01.png", 440, 300, ui.WOOD),
                             ("popup_background_02.png", 360, 260, ui.WOOD),
                             ("popup_background_03.png", 340, 270, ui.WOOD),
                             ("popup_background_04.png", 320, 300, "#7a8ad8"),
                             ("popup_background_05.png", 380, 250, ui.WOOD),
                             ("popup_background_06.png", 320, 300, "#c0623a"),
                             ("popup_background_07.png", 300, 290, ui.WOOD),
                             ("nomorelife_board.png", 320, 240, "#c0623a"),
                             ("alive_board.png", 300, 220, "#5aa84a"),
                             ("highscore_container_bg.png", 230, 290, "#7a8ad8")):
    addFrame(_name, _w, _h, (lambda wood: lambda a: ui.board(a, 0, 0, a.w, a.h, wood=wood))(_wood))


@frame("popup_connector.png", 30, 64)
def connector(a):
    for y in (10, 42):
        a.rect(0, y, 30, 12, rx=4, fill=a.shade(ui.WOOD, 0.3, 0.3), stroke=INK, stroke_width=2)
        a.circle(6, y + 6, 2.2, fill="#ffe08a", stroke=INK, stroke_width=0.8)
        a.circle(24, y + 6, 2.2, fill="#ffe08a", stroke=INK, stroke_width=0.8)


# Titles -----------------------------------------------------------------------------------------------

for _name, _text, _w, _h, _color in (
        ("lost_life_text.png", "You lost a life!", 280, 44, "#ff7a5a"),
        ("skipe_level_text.png", "Skip this level?", 280, 44, ui.YELLOW),
        ("gov_text.png", "Game Over", 260, 54, "#ff5a4a"),
        ("gov_complete.png", "Level Complete!", 280, 52, ui.YELLOW),
        ("not_enough_gem.png", "Not enough gems!", 280, 42, "#7fe0ff"),
        ("not_enough_coin.png", "Not enough coins!", 280, 42, ui.YELLOW),
        ("quit_level.png", "Quit this level?", 280, 42, ui.YELLOW),
        ("Rate_title.png", "Rate us!", 220, 46, ui.YELLOW),
        ("tiltle_unlock_world.png", "New world unlocked!", 300, 42, ui.YELLOW),
        ("title_nice_job.png", "Nice job!", 240, 50, "#8ad83a"),
        ("dontgiveup.png", "Don't give up!", 340, 62, "#ff9f1c"),
        ("face_text_success.png", "Connected!", 240, 36, "#8ad83a"),
        ("face_text_connection.png", "Connecting...", 240, 36, "#7fc8ff"),
        ("face_text_logout.png", "Logged out", 240, 36, "#ffb0a0"),
        ("highscore_title.png", "High Scores", 190, 36, ui.YELLOW),
        ("notify_tittle.png", "Messages", 200, 38, ui.YELLOW),
        ("invite_friends_title.png", "Invite friends", 230, 38, ui.YELLOW)):
    addFrame(_name, _w, _h, (lambda t, c: lambda a: ui.title(a, t, c))(_text, _color))


@frame("not_loginface_text.png", 200, 52)
def notLogin(a):
    a.text("Log in with Facebook", 100, 15, 15, fill="#ffffff", maxWidth=194)
    a.text("to see your friends!", 100, 38, 15, fill="#ffffff", maxWidth=194)


# Mascots ---------------------------------------------------------------------------------------------

@frame("mc_fun.png", 110, 110)
def mcFun(a):
    a.circle(55, 55, 50, fill=a.radial([(0, "#fff6c0", 0.9), (1, "#fff6c0", 0.0)]))
    motifs.drawAt(a, motifs.pocko, 55, 56, 100, "happy", "up")
    motifs.drawAt(a, motifs.star, 14, 18, 18)
    motifs.drawAt(a, motifs.star, 96, 26, 14)


@frame("mc_sad.png", 110, 110)
def mcSad(a):
    motifs.drawAt(a, motifs.pocko, 55, 58, 100, "sad", "down")


# Stars --------------------------------------------------------------------------------------------

addFrame("star.png", 50, 50, lambda a: motifs.drawAt(a, motifs.star, 25, 25, 50))
addFrame("star_bg.png", 50, 50, lambda a: motifs.drawAt(a, motifs.star, 25, 25, 50, filled=False))


# Pre-level popup ----------------------------------------------------------------------------------

def boosterSlot(icon, big=False):
    def draw(a):
        s = a.w
        a.circle(s / 2, s / 2 + 1.5, s / 2 - 1.5, fill="#000000", opacity=0.25)
        a.circle(s / 2, s / 2, s / 2 - 2, fill=a.radial([(0, "#ffffff"), (1, "#d8ecff")]), stroke=INK,
                 stroke_width=2)
        a.circle(s / 2, s / 2, s / 2 - 6, fill="none", stroke="#9ac8f0", stroke_width=2)
        motifs.drawAt(a, icon, s / 2, s / 2, s * 0.6)
    return draw


addFrame("score_icon_namcham_small.png", 56, 56, boosterSlot(motifs.magnet))
addFrame("score_icon_double_small.png", 56, 56, boosterSlot(motifs.x2Badge))
addFrame("score_icon_namcham.png", 96, 96, boosterSlot(motifs.magnet, True))
addFrame("score_icon_double.png", 96, 96, boosterSlot(motifs.x2Badge, True))
addFrame("boosters_nomal.png", 24, 24, lambda a: ui.roundButton(a, motifs.plusSign, ui.ORANGE, iconScale=0.6))
addFrame("boosters_check.png", 24, 24, lambda a: ui.roundButton(a, motifs.check, ui.GREEN, iconScale=0.62))
addFrame("boosters_thieu.png", 24, 24, lambda a: ui.roundButton(a, motifs.cart, ui.GREY, iconScale=0.62))


def vignette(a, world, x, y, w, h, radius=12, label=True):
    """A little framed view of a world (pre-level popup, unlock dialog, tutorial cards)."""
    p = WORLDS[world]
    clip = a.clip('<rect x="%s" y="%s" width="%s" height="%s" rx="%s"/>' % (x, y, w, h, radius))
    a.group(clip=clip)
    a.rect(x, y, w, h, fill=a.linear([(0, p.skyTop), (1, p.skyBottom)]))
    a.group(transform="translate(%s %s) scale(%s)" % (x, y, w / 640.0))
    # Reuse the far background and the near band at a small scale.
    import worlds
    worlds.farBackground(world)(a)
    a.end()
    g = y + h * 0.78
    a.rect(x, g, w, h - (g - y), fill=p.soil)
    a.rect(x, g - 3, w, 7, fill=p.top, stroke=INK, stroke_width=1.5)
    a.end()
    a.rect(x, y, w, h, rx=radius, fill="none", stroke=INK, stroke_width=2.5)
    a.rect(x + 3, y + 3, w - 6, h - 6, rx=radius - 2, fill="none", stroke="#ffffff", stroke_width=1.5, opacity=0.6)


def worldCard(world, w, h, caption):
    def draw(a):
        vignette(a, world, 2, 2, w - 4, h - 4)
        hero = min(w, h) * 0.42
        motifs.drawAt(a, motifs.pocko, w * 0.3, h * 0.78 - hero * 0.48, hero, "happy", "up")
        if caption:
            a.text(WORLD_NAMES[world], w / 2, h - 16, h * 0.16, fill="#ffffff", maxWidth=w - 16)
    return draw


for _w in WORLDS:
    addFrame("world%d.png" % _w, 150, 96, worldCard(_w, 150, 96, True))
for _w, _name in ((2, "Dead_Sand.png"), (3, "Mountain_Ice.png"), (4, "Darkness_Cave.png"), (5, "Abaddon_Forest.png")):
    addFrame(_name, 220, 130, worldCard(_w, 220, 130, True))


@frame("play_button_btn_ben.png", 200, 76)
def playBoard(a):
    a.rect(2, 4, 196, 70, rx=35, fill="#000000", opacity=0.2)
    a.rect(2, 2, 196, 68, rx=34, fill=a.shade(ui.WOOD, 0.3, 0.3), stroke=INK, stroke_width=2)


addFrame("play_button_btn.png", 180, 60, lambda a: ui.button(a, "PLAY", ui.GREEN, icon=motifs.playTriangle))


# Buy popup -------------------------------------------------------------------------------------------

@frame("popup_buy_icon_buy_btn_nen.png", 160, 60)
def buyBoard(a):
    a.rect(1, 2, 158, 56, rx=28, fill=a.shade(ui.WOOD, 0.3, 0.3), stroke=INK, stroke_width=2)


addFrame("popup_buy_icon_buy_btn.png", 140, 48, lambda a: ui.button(a, "BUY", ui.GREEN))
addFrame("popup_buy_icon_buy_btn_disable.png", 140, 48, lambda a: ui.button(a, "BUY", ui.GREY, textColor="#e8e8e8"))
addFrame("popup_buy_icon_gem.png", 24, 24, lambda a: motifs.drawAt(a, motifs.gem, 12, 12, 24))
addFrame("popup_buy_icon_cash.png", 30, 24, lambda a: motifs.drawAt(a, motifs.cash, 15, 12, 30))
addFrame("popup_buy_description_nen.png", 270, 76, lambda a: ui.slot(a, 1, 1, a.w - 2, a.h - 2, radius=12))


# Pause, lost a life, skip level ------------------------------------------------------------------------

addFrame("pause_btn_resume.png", 160, 52, lambda a: ui.button(a, "Resume", ui.GREEN, icon=motifs.playTriangle))
addFrame("pause_btn_menu.png", 160, 52, lambda a: ui.button(a, "Menu", ui.ORANGE, icon=motifs.house))
addFrame("lost_life_btn_skip.png", 160, 52, lambda a: ui.button(a, "Skip", ui.PURPLE, icon=motifs.arrow))


@frame("lost_life_gems.png", 110, 46)
def skipPrice(a):
    ui.slot(a, 1, 3, 108, 40, color="#e8f8ff", radius=20)
    motifs.drawAt(a, motifs.gem, 28, 23, 30)
    a.text("15", 72, 23, 26, fill="#ffffff")


addFrame("lost_life_description_bg.png", 270, 64, lambda a: ui.slot(a, 1, 1, a.w - 2, a.h - 2, radius=12))


@frame("pause_paper.png", 290, 130)
def pausePaper(a):
    a.path("M6 8 L284 4 L288 124 L4 126 Z", fill="#fffdf2", stroke=darker(ui.PAPER, 0.4), stroke_width=1.5)
    for y in range(30, 120, 18):
        a.line(16, y, 276, y, stroke="#b8d8f0", stroke_width=1)
    a.line(36, 8, 36, 124, stroke="#ffb0b0", stroke_width=1.2)
    a.rect(130, 0, 30, 12, fill="#fff3a0", opacity=0.8, transform="rotate(-4 145 6)")


addFrame("btn_yes.png", 120, 48, lambda a: ui.button(a, "Yes", ui.GREEN, icon=motifs.check))
addFrame("btn_no.png", 120, 48, lambda a: ui.button(a, "No", ui.RED, icon=motifs.cross))
addFrame("btn_ok.png", 120, 48, lambda a: ui.button(a, "OK", ui.GREEN))


@frame("btn_ok_bg.png", 136, 60)
def okBg(a):
    a.rect(2, 2, 132, 56, rx=28, fill=a.radial([(0, "#fff6b0", 0.9), (1, "#ffd23f", 0.0)]))


# Save me -----------------------------------------------------------------------------------------------

def countDigit(n):
    def draw(a):
        color = {5: "#8ad83a", 4: "#c8e040", 3: ui.YELLOW, 2: ui.ORANGE, 1: ui.RED}[n]
        a.text(str(n), 30, 36, 60, fill=a.linear([(0, lighter(color, 0.5)), (1, color)]), strokeWidth=5)
    return draw


for _n in range(1, 6):
    addFrame("count_down_%ds.png" % _n, 60, 72, countDigit(_n))


@frame("dgu_counter_bg.png", 96, 96)
def counterBg(a):
    a.circle(48, 50, 44, fill="#000000", opacity=0.25)
    a.circle(48, 48, 44, fill=a.shade("#59b7ff", 0.3, 0.3), stroke=INK, stroke_width=2.5)
    a.circle(48, 48, 36, fill="#fffdf5", stroke=INK, stroke_width=2)
    import math
    for i in range(12):
        ang = math.radians(i * 30)
        a.line(48 + 31 * math.sin(ang), 48 - 31 * math.cos(ang), 48 + 34 * math.sin(ang), 48 - 34 * math.cos(ang),
               stroke=INK, stroke_width=2)


@frame("btn_pay2gem.png", 140, 52)
def pay2gem(a):
    ui.button(a, "", ui.PURPLE)
    motifs.drawAt(a, motifs.gem, 30, 24, 30)


addFrame("btn_watchvideo.png", 140, 52, lambda a: ui.button(a, "Watch", ui.ORANGE, icon=motifs.videoCam))
addFrame("btn_watchvideo_disable.png", 140, 52,
         lambda a: ui.button(a, "Watch", ui.GREY, icon=motifs.videoCam, textColor="#e8e8e8"))


# Game over and level complete -------------------------------------------------------------------------------

for _name, _icon, _color in (("gov_btn_share", motifs.share, "#3b5bdb"), ("gov_btn_shop", motifs.cart, ui.GREEN),
                             ("gov_btn_map", motifs.mapIcon, ui.ORANGE), ("gov_btn_retry", motifs.retryArrow, ui.BLUE),
                             ("gov_btn_next", motifs.arrow, ui.GREEN)):
    addFrame(_name + ".png", 60, 60, (lambda i, c: lambda a: ui.roundButton(a, i, c))(_icon, _color))


# High-score table -------------------------------------------------------------------------------------------

addFrame("highscore_item_bg.png", 206, 56, lambda a: ui.slot(a, 1, 1, a.w - 2, a.h - 2, color="#e8eeff", radius=10))


@frame("highscore_face_nen.png", 190, 56)
def faceNen(a):
    a.rect(1, 2, 188, 52, rx=26, fill=a.shade("#7a8ad8", 0.3, 0.3), stroke=INK, stroke_width=2)


@frame("highscore_face.png", 170, 44)
def faceBtn(a):
    ui.button(a, "Connect", "#3b5bdb", icon=lambda b: motifs.fbLetter(b))


@frame("icon_fb2.png", 170, 46)
def fb2(a):
    ui.button(a, "Connect", "#3b5bdb", icon=lambda b: motifs.fbLetter(b))


@frame("icon_fb2_bg.png", 186, 60)
def fb2bg(a):
    a.rect(2, 2, 182, 56, rx=28, fill=a.radial([(0, "#c8d8ff", 0.9), (1, "#3b5bdb", 0.0)]))


@frame("facebook_notice_icon.png", 64, 64)
def fbNoticeIcon(a):
    a.circle(32, 33, 30, fill="#ffffff", stroke=INK, stroke_width=2)
    motifs.drawAt(a, motifs.fbLetter, 32, 32, 48)


addFrame("face_popup_loading_1.png", 14, 14, lambda a: a.circle(7, 7, 5, fill="#c8c0b8", stroke=INK, stroke_width=1.2))
addFrame("face_popup_loading_2.png", 14, 14,
         lambda a: a.circle(7, 7, 6, fill=a.shade(ui.YELLOW, 0.4, 0.2), stroke=INK, stroke_width=1.2))


# Messages and friend picker ---------------------------------------------------------------------------------

for _name, _w, _h, _color in (("content_request_bg.png", 400, 210, "#f3dfb0"), ("content_help_bg.png", 400, 210, "#e0f0d0"),
                              ("notify_friend_item_bg.png", 380, 54, "#fff4d8"),
                              ("send_request_item_bg.png", 270, 54, "#fff4d8"),
                              ("send_request_search_box_bg.png", 250, 30, "#ffffff")):
    addFrame(_name, _w, _h, (lambda c: lambda a: ui.slot(a, 1, 1, a.w - 2, a.h - 2, color=c,
                                                          radius=min(12, a.h / 2 - 1)))(_color))

for _name, _label, _color, _w, _h in (("friend_help_tab.png", "Help", ui.GREEN, 120, 38),
                                      ("friend_request_tab.png", "Requests", ui.BLUE, 120, 38),
                                      ("send_button.png", "Send", ui.GREEN, 84, 36),
                                      ("notify_send_all.png", "Send all", ui.GREEN, 124, 40),
                                      ("notify_accept_all.png", "Accept all", ui.BLUE, 124, 40),
                                      ("send_request_btn_uncheck_all.png", "All", ui.BLUE, 100, 36),
                                      ("send_request_btn_send.png", "Send", ui.GREEN, 100, 36),
                                      ("send_request_btn_send_disabled.png", "Send", ui.GREY, 100, 36),
                                      ("nomorelife_btn_shop.png", "Shop", ui.GREEN, 140, 48),
                                      ("nomorelife_btn_ask_friends.png", "Ask friends", "#3b5bdb", 140, 48),
                                      ("alive_btn_collect.png", "Collect", ui.GREEN, 150, 50)):
    addFrame(_name, _w, _h, (lambda l, c: lambda a: ui.button(a, l, c))(_label, _color))

addFrame("alive_btn_collect_nen.png", 150, 50, lambda a: ui.button(a, "Collect", ui.GREEN, pressed=True))

for _name in ("send_request_btn_bg.png", "send_request_btn_bg2.png"):
    addFrame(_name, 112, 46, lambda a: a.rect(1, 2, 110, 42, rx=21, fill=a.shade(ui.WOOD, 0.3, 0.3), stroke=INK,
                                              stroke_width=2))


def checkBox(ticked):
    def draw(a):
        a.rect(2, 2, 24, 24, rx=6, fill=a.linear([(0, "#ffffff"), (1, "#dde8f0")]), stroke=INK, stroke_width=2)
        if ticked:
            motifs.drawAt(a, motifs.check, 15, 13, 28, color="#5ad03a")
    return draw


# The picker shows "..._unchecked" for a friend who is picked, so that frame carries the tick.
addFrame("send_request_btn_unchecked.png", 28, 28, checkBox(True))
addFrame("send_request_btn_checked.png", 28, 28, checkBox(False))


# Lives popups -----------------------------------------------------------------------------------------------

addFrame("alive_icon_life.png", 50, 50, lambda a: motifs.drawAt(a, motifs.heart, 25, 25, 48))
addFrame("alive_icon_kem.png", 50, 50, lambda a: motifs.drawAt(a, motifs.iceCream, 25, 25, 48))
