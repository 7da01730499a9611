"""The bitmap fonts of the game and their look.

Each font is drawn from a free TrueType face: a fill gradient (top to bottom),
an outline and a drop shadow, at 'size' design points. The TrueType names the
game asks for are mapped to free faces in TRUETYPE.
"""

DIGITS = "0123456789"
ASCII = "".join(chr(c) for c in range(32, 127))

BITMAP_FONTS = {
    # HUD counters, prices, booster counts, wallet bar.
    "font_bubble": dict(face="DejaVuSans-Bold.ttf", size=20, chars=DIGITS + ".,+-x/:% ",
                        fill=("#ffffff", "#fff3a8", "#ffc93c"), outline="#3a2216", outlineWidth=2.6,
                        shadow=1.6),
    # "+N" over picked-up things.
    "font_eatbonus": dict(face="DejaVuSans-Bold.ttf", size=18, chars=DIGITS + "+x ",
                          fill=("#f4ffd8", "#b8f060", "#5cc23a"), outline="#1f4a14", outlineWidth=2.4, shadow=1.4),
    # Level numbers on the world map's level buttons.
    "number_level": dict(face="DejaVuSans-Bold.ttf", size=18, chars=DIGITS + " ",
                         fill=("#ffffff", "#ffffff", "#e0ecff"), outline="#3a2216", outlineWidth=2.4, shadow=1.4),
    # World-map counters (lives, coins, gems, ice creams).
    "number_score": dict(face="DejaVuSans-Bold.ttf", size=18, chars=DIGITS + ".,+-x/: ",
                         fill=("#ffffff", "#e8f6ff", "#9fd4ff"), outline="#16304a", outlineWidth=2.4, shadow=1.4),
    # Free text.
    "text_description": dict(face="DejaVuSans-Bold.ttf", size=14, chars=ASCII,
                             fill=("#ffffff", "#ffffff", "#f0e4d0"), outline="#3a2216", outlineWidth=1.8,
                             shadow=1.0),
    # The pre-level popup's level number and the friend picker's title.
    "title_score": dict(face="DejaVuSans-Bold.ttf", size=30, chars=ASCII,
                        fill=("#fff6c0", "#ffb23c", "#ff7a1c"), outline="#3a2216", outlineWidth=3.2, shadow=2.0),
}

# Name the game uses -> free face shipped under that name.
TRUETYPE = {
    "BerlinSansFBDemi-Bold.ttf": "DejaVuSans-Bold.ttf",
    "arial.ttf": "LiberationSans-Regular.ttf",
    "VNI_LITHOS.TTF": "LiberationSans-Bold.ttf",
}
