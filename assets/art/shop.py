"""Shop art: background, category tabs, boards, glassware slots and pack icons."""

import motifs
import scenery
import uiparts as ui
from artkit import INK, addFrame, darker, frame, lighter, mix


@frame("shop_bg.png", 640, 480)
def shopBg(a):
    a.rect(0, 0, 640, 480, fill=a.linear([(0, "#ffe0a8"), (1, "#f0b070")]))
    # Striped awning on top and wooden shelves.
    for i in range(0, 640, 64):
        a.path("M%d 0 L%d 0 L%d 56 Q%d 72 %d 56 Z" % (i, i + 32, i + 32, i + 16, i), fill="#ff5a4a")
        a.path("M%d 0 L%d 0 L%d 56 Q%d 72 %d 56 Z" % (i + 32, i + 64, i + 64, i + 48, i + 32), fill="#fff4d8")
    a.line(0, 56, 640, 56, stroke=INK, stroke_width=2)
    for y in (150, 300, 450):
        a.rect(0, y, 640, 12, fill=a.shade("#b8753a", 0.3, 0.3), stroke=INK, stroke_width=1.5)
    for x in range(20, 640, 80):
        a.rect(x, 70, 40, 8, rx=3, fill="#ffffff", opacity=0.25)
    motifs.drawAt(a, motifs.pocko, 70, 410, 80, "happy", "up")


def tab(label, icon, color, selected):
    def draw(a):
        ui.button(a, label, color if not selected else lighter(color, 0.15), pressed=selected, icon=icon)
        if selected:
            a.rect(1, 1, a.w - 2, a.h - 2, rx=a.h / 2, fill="none", stroke="#fff36b", stroke_width=2.5)
    return draw


for _stem, _label, _icon, _color in (("shop_btn_kem", "Ice cream", motifs.iceCream, "#ff7fb0"),
                                     ("shop_btn_life", "Lives", motifs.heart, ui.RED),
                                     ("shop_btn_booster", "Boosters", motifs.magnet, ui.PURPLE),
                                     ("shop_btn_coin", "Coins", motifs.coin, ui.ORANGE)):
    addFrame(_stem + ".png", 140, 52, tab(_label, _icon, _color, False))
    addFrame(_stem + "_selected.png", 140, 52, tab(_label, _icon, _color, True))

addFrame("shop_info_board.png", 320, 90, lambda a: ui.slot(a, 1, 1, a.w - 2, a.h - 2, radius=14))
addFrame("shop_amount_board.png", 120, 40, lambda a: ui.slot(a, 1, 1, a.w - 2, a.h - 2, color="#e8f8ff", radius=18))


@frame("shop_btn_buy_board.png", 160, 60)
def buyBoard(a):
    a.rect(1, 2, 158, 56, rx=28, fill=a.shade(ui.WOOD, 0.3, 0.3), stroke=INK, stroke_width=2)


@frame("shop_btn_watch_video_board.png", 180, 60)
def videoBoard(a):
    a.rect(1, 2, 178, 56, rx=28, fill=a.shade(ui.WOOD, 0.3, 0.3), stroke=INK, stroke_width=2)


addFrame("shop_btn_buy.png", 140, 48, lambda a: ui.button(a, "BUY", ui.GREEN, icon=motifs.cart))
addFrame("shop_btn_watch_video.png", 160, 48, lambda a: ui.button(a, "Free", ui.ORANGE, icon=motifs.videoCam))
addFrame("shop_icon_video.png", 30, 24, lambda a: motifs.drawAt(a, motifs.videoCam, 15, 12, 30))
addFrame("shop_icon_cash.png", 30, 24, lambda a: motifs.drawAt(a, motifs.cash, 15, 12, 30))


addFrame("back_btn.png", 120, 48, lambda a: ui.button(a, "Back", ui.ORANGE, icon=motifs.backArrow))
addFrame("back_btn_selected.png", 120, 48,
         lambda a: ui.button(a, "Back", ui.ORANGE, pressed=True, icon=motifs.backArrow))
addFrame("shop_glassware.png", 100, 124, lambda a: ui.glass(a))
addFrame("shop_glassware_selected.png", 100, 124, lambda a: ui.glass(a, selected=True))


def pile(m, count, size=64):
    """A pack icon: 'count' copies of a motif heaped up (1, 3 or 6)."""
    spots = {1: [(32, 34, 46)],
             2: [(24, 36, 36), (42, 30, 36)],
             3: [(20, 40, 32), (44, 40, 32), (32, 24, 32)],
             6: [(14, 46, 26), (32, 48, 26), (50, 46, 26), (22, 30, 26), (42, 30, 26), (32, 14, 26)]}[count]

    def draw(a):
        a.ellipse(32, 58, 24, 4, fill="#000000", opacity=0.2)
        for x, y, s in spots:
            motifs.drawAt(a, m, x, y, s)
    return draw


SHOP_PACKS = []
for _kind, _motif in (("kem", motifs.iceCream), ("life", motifs.heart), ("coin", motifs.coin), ("gem", motifs.gem)):
    for _tier, _count in ((1, 1), (2, 3), (3, 6)):
        _name = "shop_pack_%s_%d.png" % (_kind, _tier)
        SHOP_PACKS.append(_name)
        addFrame(_name, 64, 64, pile(_motif, _count))
for _name, _motif in (("shop_pack_magnet.png", motifs.magnet), ("shop_pack_x2.png", motifs.x2Badge)):
    SHOP_PACKS.append(_name)
    addFrame(_name, 64, 64, pile(_motif, 1))
