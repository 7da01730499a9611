"""The one tileset every level uses: which tiles exist, the properties each carries, and its picture.

A tile is a key (what level sources name it by), the custom properties the game
reads for its kind, and a drawing. The drawings reuse the game's own art: terrain
and pickup frames from assets/art, creatures in the setup pose of their rigs from
assets/skeletons, with small badges for what the frame alone does not say (a
direction, an amount, a timer). The picture matters only in the editor: the game
draws every object from its own sprite frames.

Properties are (name, type, value) with type "string", "int" or "bool".
"""

import math

from artkit import FRAMES, INK, Art, darker

CELL = 32
WORLDS = (1, 2, 3, 4, 5)

GROUND_KINDS = ("top", "top_left", "top_right", "top_single", "fill", "left", "right", "bottom", "bottom_left",
                "bottom_right", "float", "float_left", "float_mid", "float_right")
WATER_SCENERY = ("weed_1", "weed_2", "coral", "stones")
GHOST_TIMERS_S = (2, 3)
SLIDING_SPIKE_TIMERS_S = (2, 3)
WALKING_ENEMIES = ("Bug", "SpineTurtle", "SpinePorcupine", "BoxTrap")
OTHER_ENEMIES = ("PoisonButterfly", "RedFaceMonkey", "CanivorousFlower", "TeethFish")
BOSSES = {1: "LongXayDa", 2: "BrakkLaoDaiBoss", 3: "TeskDaiCaBoss", 4: "VommSatThuBoss", 5: "ZuvSieuNhanBoss"}
TUTORIAL_CARDS = 10

# Question-block contents: key suffix -> (Treasure, Amount).
QUESTION_CONTENTS = (("coin3", "Coin", 3), ("coin5", "Coin", 5), ("kem3", "Kem", 3), ("gem1", "Gem", 1),
                     ("life1", "Life", 1), ("blood1", "Blood", 1), ("bug", "Bug", 1), ("turtle", "SpineTurtle", 1),
                     ("porcupine", "SpinePorcupine", 1), ("butterfly", "PoisonButterfly", 1),
                     ("chest", "BoxTrap", 1))
# Random groups: key suffix -> (Treasure, Amount, RandomKey, Seed). Every member of a group uses the
# same tile, so a group can never disagree on its seed.
RANDOM_GROUPS = (("rand1", "Coin", 3, 1, 1), ("rand2", "Coin", 3, 2, 2), ("rand3", "Gem", 1, 3, 1))


class Tile:
    def __init__(self, key, objectType, props, draw, layers):
        self.key = key
        self.objectType = objectType
        self.props = [("ObjectType", "string", objectType)] + list(props)
        self.draw = draw
        self.layers = layers      # TMX layers this tile may be placed on

    def prop(self, name, default=None):
        for n, _t, v in self.props:
            if n == name:
                return v
        return default


TERRAIN = ("Terrain",)
TILES = []
BY_KEY = {}


def add(key, objectType, props, draw, layers=TERRAIN):
    if key in BY_KEY:
        raise ValueError("tile %s defined twice" % key)
    t = Tile(key, objectType, props, draw, layers)
    TILES.append(t)
    BY_KEY[key] = t
    return t


# Drawing helpers -------------------------------------------------------------------------------------

def frameBox(a, name, x=0.0, y=0.0, w=CELL, h=CELL, opacity=None, transform=None):
    """Nests an art frame, kept in proportion, inside a box of the tile."""
    drawing = FRAMES[name]
    open_ = '<g%s%s>' % (' opacity="%.2f"' % opacity if opacity is not None else "",
                         ' transform="%s"' % transform if transform else "")
    a.add('%s<svg x="%.2f" y="%.2f" width="%.2f" height="%.2f" viewBox="0 0 %d %d" '
          'preserveAspectRatio="xMidYMid meet" overflow="visible">%s</svg></g>'
          % (open_, x, y, w, h, drawing.width, drawing.height, drawing.body()))


def frame(name, **kw):
    return lambda a: frameBox(a, name, **kw)


def badge(a, text, x=24, y=25, size=8.5, fill="#ffffff", back="#3a2216"):
    width = max(9.0, 5.2 * len(text) + 4)
    a.rect(x - width / 2, y - 5.5, width, 11, rx=3, fill=back, opacity=0.85)
    a.text(text, x, y, size, fill=fill, stroke=None, shadow=False, maxWidth=width - 2)


def arrow(a, direction, x=16, y=16, length=18, color="#ffe14a"):
    angle = {"Right": 0, "Down": 90, "Left": 180, "Up": 270}[direction]
    half = length / 2
    a.group(transform="translate(%.2f %.2f) rotate(%d)" % (x, y, angle))
    a.path("M%.2f -2.5 L%.2f -2.5 L%.2f -7 L%.2f 0 L%.2f 7 L%.2f 2.5 L%.2f 2.5 Z"
           % (-half, half - 6, half - 6, half, half - 6, half - 6, -half),
           fill=color, stroke=INK, stroke_width=1.3, stroke_linejoin="round")
    a.end()


def marker(color, label):
    """An editor-only cell: a dashed outline with a label (the game draws nothing there)."""
    def draw(a):
        a.rect(1.5, 1.5, 29, 29, rx=3, fill=color, opacity=0.35, stroke=darker(color, 0.3), stroke_width=1.4,
               stroke_dasharray="4 2.5")
        if label:
            a.text(label, 16, 16, 9, fill="#ffffff", stroke=INK, maxWidth=28)
    return draw


def both(*draws):
    def draw(a):
        for d in draws:
            d(a)
    return draw


# Creatures in the setup pose of their rigs ------------------------------------------------------------

_RIGS = None


def rigs():
    global _RIGS
    if _RIGS is None:
        import skeleton_catalogue
        _RIGS = {}
        for make in skeleton_catalogue.RIG_MAKERS:
            made = make()
            for r in (made if isinstance(made, list) else [made]):
                _RIGS[r.name] = r
    return _RIGS


def _mul(m, n):
    a, b, c, d, e, f = m
    A, B, C, D, E, F = n
    return (a * A + c * B, b * A + d * B, a * C + c * D, b * C + d * D, a * E + c * F + e, b * E + d * F + f)


def _local(x, y, rot):
    r = math.radians(rot)
    return (math.cos(r), math.sin(r), -math.sin(r), math.cos(r), x, y)


def rigPose(rig):
    """The setup pose as SVG markup in points, y up, with its bounding box."""
    world = {}
    for b in rig.bones:
        m = _local(b.get("x", 0.0), b.get("y", 0.0), b.get("rotation", 0.0))
        world[b["name"]] = _mul(world[b["parent"]], m) if "parent" in b else m
    out = []
    box = [1e9, 1e9, -1e9, -1e9]
    for slot in rig.slots:
        name = slot.get("attachment")
        if not name:
            continue
        entry = None
        for skin in ["default"] + sorted(rig.skins):
            entry = rig.skins.get(skin, {}).get(slot["name"], {}).get(name)
            if entry:
                break
        if not entry:
            continue
        part = entry["part"]
        m = _mul(world[slot["bone"]], _local(entry["x"], entry["y"], entry["rotation"]))
        w, h = part.width, part.height
        for cx, cy in ((-w / 2, -h / 2), (w / 2, -h / 2), (-w / 2, h / 2), (w / 2, h / 2)):
            px, py = m[0] * cx + m[2] * cy + m[4], m[1] * cx + m[3] * cy + m[5]
            box = [min(box[0], px), min(box[1], py), max(box[2], px), max(box[3], py)]
        out.append('<g transform="matrix(%.4f %.4f %.4f %.4f %.3f %.3f)"><g transform="scale(1 -1)">'
                   '<svg x="%.2f" y="%.2f" width="%d" height="%d" viewBox="0 0 %d %d" overflow="visible">%s</svg>'
                   '</g></g>' % (m + (-w / 2, -h / 2, w, h, w, h, part.body())))
    return "".join(out), box


def creature(rigName, flip=False, margin=1.5):
    def draw(a):
        body, (x0, y0, x1, y1) = rigPose(rigs()[rigName])
        w, h = max(x1 - x0, 1), max(y1 - y0, 1)
        k = min((CELL - 2 * margin) / w, (CELL - 2 * margin) / h)
        # Fit the pose into the cell, standing on its bottom, and turn y down.
        cx = (x0 + x1) / 2
        t = "translate(16 %.2f) scale(%.4f %.4f) translate(%.3f %.3f)" % (CELL - margin, -k if flip else k, -k, -cx, -y0)
        a.add('<g transform="%s">%s</g>' % (t, body))
    return draw


# Common tiles ----------------------------------------------------------------------------------------

def _registerCommon():
    add("start", "StartPoint", [], both(creature("spine/background/congkhonggian"),
                                        lambda a: _pockoHead(a), lambda a: badge(a, "START", 16, 27)), ("Player",))
    add("finish", "Complete", [], both(creature("spine/background/congkhonggian"),
                                       lambda a: badge(a, "FINISH", 16, 27, back="#1c6b2a")), ("Player",))
    add("checkpoint", "Revival", [], creature("spine/background/checkpoint"))
    for i in range(1, TUTORIAL_CARDS + 1):
        add("tut:%d" % i, "Tutorial", [("Index", "int", i)],
            both(frame("bang_go_2.png"), lambda a, i=i: badge(a, str(i), 16, 14, size=10)))
    add("invisible", "Invisible", [], marker("#8a8aff", "INV"))
    add("jump:Left", "RockToJump", [("MoveDirection", "string", "Left")],
        both(marker("#ff8a3a", ""), lambda a: arrow(a, "Left"), lambda a: badge(a, "JMP", 16, 26)))
    add("jump:Right", "RockToJump", [("MoveDirection", "string", "Right")],
        both(marker("#ff8a3a", ""), lambda a: arrow(a, "Right"), lambda a: badge(a, "JMP", 16, 26)))
    add("lock", "LockRock", [], both(marker("#ffcc33", ""), lambda a: _padlock(a)))
    add("secret", "TreasureSecret", [], frame("World1_tile_star1.png"))
    add("depth", "Depth", [("HasSmoke", "bool", False)], marker("#d02020", "PIT"))
    add("bush", "SpineRoot", [("ImageIndex", "string", "bui_cay.png")], frame("w1_bush.png", y=4, h=28))
    for kind, art in (("Coin", "Coin_1.png"), ("Kem", "Kem.png"), ("Gem", "Gem.png"), ("Life", "Life.png"),
                      ("Blood", "Blood.png")):
        add(kind.lower(), kind, [], frame(art, x=3, y=3, w=26, h=26), ("Bonus",))
    creatures = {"Bug": "spine/bolan/bo_lan_1", "SpineTurtle": "spine/rua/rua_1", "SpinePorcupine": "spine/nhim/nhim_1",
                 "PoisonButterfly": "spine/buom/buom_1", "RedFaceMonkey": "spine/khido/khido_1",
                 "CanivorousFlower": "spine/hoa_2_spine/hoa_1", "TeethFish": "spine/ca/ca_1"}
    # The bug's rig faces right, every other creature left.
    facesRight = {"Bug"}
    for kind in ("Bug", "SpineTurtle", "SpinePorcupine", "PoisonButterfly", "RedFaceMonkey", "CanivorousFlower",
                 "TeethFish", "BoxTrap"):
        for d in ("Left", "Right"):
            if kind == "BoxTrap":
                draw = both(lambda a: _chest(a), lambda a, d=d: arrow(a, d, 16, 5, 12))
            else:
                flip = (d == "Right") != (kind in facesRight)
                draw = both(creature(creatures[kind], flip=flip), lambda a, d=d: arrow(a, d, 16, 5, 12))
            add("%s:%s" % (kind, d), kind, [("MoveDirection", "string", d)], draw, ("Enemy",))
    add("Web", "Web", [], creature("spine/mangnhen/mang_nhen"), ("Enemy",))
    for d in ("Up", "Down", "Left", "Right"):
        add("spikes:%s" % d, "SpineTrap", [("MoveDirection", "string", d)], lambda a, d=d: _spikes(a, d), ("Enemy",))
    for d in ("Up", "Down"):
        for timer in SLIDING_SPIKE_TIMERS_S:
            add("slide:%s:%d" % (d, timer), "SpineTrap1",
                [("MoveDirection", "string", d), ("Timer", "int", timer), ("IsVisible", "bool", False)],
                lambda a, d=d, timer=timer: (_spikes(a, d, 0.6), badge(a, "%ds" % timer, 16, 16 if d == "Up" else 8)),
                ("Enemy",))
    bossRigs = {1: "long_xay_da", 2: "brakk_lao_dai", 3: "tesk_dai_ca", 4: "vomm_sat_thu", 5: "zuv_sieu_nhan"}
    for w, kind in BOSSES.items():
        for d in ("Left", "Right"):
            add("%s:%s" % (kind, d), kind, [("MoveDirection", "string", d)],
                both(_bossDraw(bossRigs[w], d), lambda a, d=d: arrow(a, d, 16, 5, 12),
                     lambda a, w=w: badge(a, "B%d" % w, 26, 26)), ("Enemy",))


def _bossDraw(stem, direction):
    def draw(a):
        creature("spine/%s/%s" % (stem, stem), flip=direction == "Right")(a)
    return draw


def _pockoHead(a):
    import motifs
    motifs.drawAt(a, motifs.pockoHead, 16, 13, 16)


def _padlock(a):
    import motifs
    motifs.drawAt(a, motifs.padlock, 16, 15, 22)


def _chest(a):
    import motifs
    motifs.drawAt(a, motifs.chest, 16, 18, 26)


def _spikes(a, direction, opacity=1.0):
    angle = {"Up": 0, "Right": 90, "Down": 180, "Left": 270}[direction]
    a.group(transform="rotate(%d 16 16)" % angle, opacity=opacity)
    frameBox(a, "chong.png")
    a.end()


def _questionBadge(content):
    icon = {"Coin": "Coin_1.png", "Kem": "Kem.png", "Gem": "Gem.png", "Life": "Life.png", "Blood": "Blood.png"}

    def draw(a, treasure, amount, extra):
        frameBox(a, "tiledauhoi_1.png")
        if treasure in icon:
            frameBox(a, icon[treasure], x=1, y=15, w=14, h=14)
            badge(a, "%s%d" % (extra, amount) if extra else "x%d" % amount, 23, 24)
        else:
            badge(a, content.get(treasure, treasure[:3]).upper(), 16, 25)
    return draw


# Per-world tiles -------------------------------------------------------------------------------------

def _registerWorld(w):
    for kind in GROUND_KINDS:
        add("rock:%d:%s" % (w, kind), "Rock", [("ImageIndex", "string", "w%d_ground_%s.png" % (w, kind))],
            frame("w%d_ground_%s.png" % (w, kind)), ("Terrain", "Terrain_water"))
    for kind in ("block", "brick", "water_block"):
        add("rock:%d:%s" % (w, kind), "Rock", [("ImageIndex", "string", "w%d_%s.png" % (w, kind))],
            frame("w%d_%s.png" % (w, kind)), ("Terrain", "Terrain_water"))
    for kind in ("top", "fill"):
        add("bg:%d:%s" % (w, kind), "RockBg", [("ImageIndex", "string", "w%d_bg_%s.png" % (w, kind))],
            frame("w%d_bg_%s.png" % (w, kind)), ("Terrain_bg",))
    add("pit:%d" % w, "Depth", [("ImageIndex", "string", "w%d_pit.png" % w), ("HasSmoke", "bool", False)],
        frame("w%d_pit.png" % w))
    add("rope:%d" % w, "Rope", [("ImageIndex", "string", "w%d_rope.png" % w)],
        frame("w%d_rope.png" % w, x=16, w=12))
    for v in (1, 2):
        add("root:%d:%d" % (w, v), "SpineRoot", [("ImageIndex", "string", "w%d_root_%d.png" % (w, v))],
            frame("w%d_root_%d.png" % (w, v)))
    for visible in (True, False):
        for timer in GHOST_TIMERS_S:
            add("ghost:%d:%s:%d" % (w, "on" if visible else "off", timer), "GhostRock",
                [("ImageIndex", "string", "w%d_ghost.png" % w), ("IsVisible", "bool", visible),
                 ("Timer", "int", timer)],
                both(frame("w%d_ghost.png" % w, opacity=1.0 if visible else 0.45),
                     lambda a, visible=visible, timer=timer: badge(a, "%s%d" % ("+" if visible else "-", timer),
                                                                   23, 25)))
    for hard in (1, 2, 3):
        add("weak:%d:%d" % (w, hard), "WeakRock",
            [("FrameLevel1", "string", "w%d_weak_1" % w), ("FrameLevel2", "string", "w%d_weak_2" % w),
             ("FrameLevel3", "string", "w%d_weak_3" % w), ("HardLevel", "int", hard)],
            both(frame("w%d_weak_%d.png" % (w, 4 - min(hard, 3))), lambda a, hard=hard: badge(a, str(hard), 25, 25)))
    names = {"SpineTurtle": "tur", "SpinePorcupine": "por", "PoisonButterfly": "fly", "BoxTrap": "box", "Bug": "bug"}
    drawQuestion = _questionBadge(names)
    for suffix, treasure, amount in QUESTION_CONTENTS:
        add("q:%d:%s" % (w, suffix), "TreasureRock",
            [("ImageIndex", "string", "w%d_used.png" % w), ("Treasure", "string", treasure), ("Amount", "int", amount)],
            lambda a, t=treasure, n=amount: drawQuestion(a, t, n, ""))
    for suffix, treasure, amount, key, seed in RANDOM_GROUPS:
        add("q:%d:%s" % (w, suffix), "TreasureRock",
            [("ImageIndex", "string", "w%d_used.png" % w), ("Treasure", "string", treasure), ("Amount", "int", amount),
             ("RandomKey", "int", key), ("Seed", "int", seed)],
            both(lambda a, t=treasure, n=amount: drawQuestion(a, t, n, ""),
                 lambda a, key=key, seed=seed: badge(a, "R%d:%d" % (key, seed), 16, 7, back="#6a2ab0")))
    # Any word that is not a content makes an empty block that breaks when hit.
    add("q:%d:brick" % w, "TreasureRock",
        [("ImageIndex", "string", "w%d_brick.png" % w), ("Treasure", "string", "None"), ("Amount", "int", 0)],
        both(frame("w%d_brick.png" % w), lambda a: badge(a, "BRK", 16, 25)))
    for kind in WATER_SCENERY:
        add("env:%d:%s" % (w, kind), "WaterEnvironment", [("ImageIndex", "string", "w%d_%s.png" % (w, kind))],
            frame("w%d_%s.png" % (w, kind)), ("WaterFar", "WaterMiddle", "WaterNear"))


def register():
    if TILES:
        return
    _registerCommon()
    for w in WORLDS:
        _registerWorld(w)


def tileSvg(tile):
    a = Art("tile_" + tile.key, CELL, CELL)
    tile.draw(a)
    return a.markup()
