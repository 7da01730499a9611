"""Gameplay data shipped beside the levels: creature tuning, continues, the new player's wallet,
the world map layout and the shop catalogue. world.json is derived from the maps themselves.

files(levels, scoreOf) returns {relative path: JSON value} for the packaged tree.
"""

import math

# Creatures -----------------------------------------------------------------------------------------------

def _enemy(kind, speed, damage=1, gap=5.0, freeze=5, **boss):
    e = {"type": kind, "speed": speed, "damage": damage, "gap": gap, "freeze": freeze}
    e.update(boss)
    return e


def _boss(kind, speed, hp, gap, attack, coins, damage=1, low=0.5, high=1.2):
    return _enemy(kind, speed, damage, gap, 5, attack_range=attack, max_acceleration=high, min_acceleration=low,
                  hp=hp, coin_drop=coins, icecream_drop=5, gem_drop=2, gem_drop_rate=0.3)


ENEMIES = [
    # Bug: gap is its cool-down between rolls.
    _enemy("Bug", 0.8, gap=3.0),
    _enemy("SpineTurtle", 0.6),
    # Porcupine: seconds between quills.
    _enemy("SpinePorcupine", 0.6, gap=2.5),
    # Butterfly: freeze is the seconds of shock.
    _enemy("PoisonButterfly", 0.7, gap=4.0, freeze=2),
    _enemy("RedFaceMonkey", 0.9, gap=2.5),
    _enemy("CanivorousFlower", 0.0, gap=1.5),
    _enemy("TeethFish", 1.4, gap=3.0),
    # Bosses: gap is also how long they stay exhausted, the window for stomps; later worlds
    # hit harder, charge sooner and give a shorter window.
    _boss("LongXayDa", 1.0, 3, 3.5, 5, 20),
    _boss("BrakkLaoDaiBoss", 1.1, 4, 3.2, 5, 25, low=0.6),
    _boss("TeskDaiCaBoss", 1.2, 5, 3.0, 6, 30, low=0.6, high=1.3),
    _boss("VommSatThuBoss", 1.35, 6, 2.8, 6, 40, damage=2, low=0.7, high=1.4),
    _boss("ZuvSieuNhanBoss", 1.5, 8, 2.5, 7, 50, damage=2, low=0.8, high=1.5),
    _enemy("BoxTrap", 0.0),
    # Web: freeze is the taps needed to break free, gap the seconds between lost hearts.
    _enemy("Web", 0.0, gap=1.5, freeze=5),
    _enemy("SpineTrap", 0.0, gap=1.0),
    _enemy("SpineTrap1", 0.0, gap=1.0),
]

# Continues within one level cost more each time; four offers, then the level is lost.
SAVE_ME_GEMS = [5, 10, 20, 40]

PLAYER = {"life": 4, "kem": 15, "gem": 10, "coin": 0, "heath": 5, "magnet": 1, "x2score": 1,
          "freegem_watchvideo": 2}

# World map -------------------------------------------------------------------------------------------------

WORLD_WIDTH_POINTS = 1800
# Level icons climb and dip along each island: 10 stops after the world picture's screen.
ICON_FIRST_X_POINTS = 680
ICON_STEP_X_POINTS = 110
ICON_YS_POINTS = (90, 150, 210, 170, 110, 80, 140, 210, 190, 120)
DECORATIONS = {
    1: [("level/float_cloud.png", 760, 300), ("level/float_cloud.png", 1240, 290), ("level/float_cloud.png", 1620, 305)],
    2: [("level/float_cloud.png", 820, 295), ("level/float_cloud.png", 1420, 300)],
    3: [("level/float_cloud.png", 700, 305), ("level/float_cloud.png", 1150, 290), ("level/float_cloud.png", 1560, 300)],
    4: [("level/float_cloud.png", 900, 300), ("level/float_cloud.png", 1500, 295)],
    5: [("level/float_cloud.png", 760, 290), ("level/float_cloud.png", 1300, 305)],
}


def mapLevel():
    worlds = []
    for w in range(1, 6):
        levels = [{"id": (w - 1) * 10 + i + 1, "x": ICON_FIRST_X_POINTS + i * ICON_STEP_X_POINTS, "y": ICON_YS_POINTS[i]}
                  for i in range(10)]
        worlds.append({"id": w, "width_content": WORLD_WIDTH_POINTS, "world_icon": "level/world_icon_%d.png" % w,
                       "level_icon": "level/level_icon_%d.png" % w, "levels": levels,
                       "decorations": [{"src": s, "x": x, "y": y, "anim": 0, "anim_name": "", "debug_width": 0}
                                       for s, x, y in DECORATIONS[w]]})
    return {"worlds": worlds}


# Shop -------------------------------------------------------------------------------------------------------

def _pack(name, tag, icon, quantity, coins=0, gems=0, money=0.0, product="", text=""):
    return {"name": name, "tag": tag, "icon": icon, "iap_id_ios": product, "iap_id_android": product,
            "iap_id_winphone": product, "quantity": quantity, "coin_price": coins, "gem_price": gems,
            "money_price": money, "description": text}


GEM_PACK_FOR_PLAY = _pack("Pouch of gems", "mox_gem", "shop_pack_gem_2.png", 50, money=2.99, product="mox_gem_50",
                          text="50 gems to keep going.")


def shop():
    return {"categories": [
        {"name": "Ice creams", "tag": "bullet", "items": [
            _pack("Scoop", "mox_ice_cream", "shop_pack_kem_1.png", 10, coins=100, text="10 ice creams to throw."),
            _pack("Cone stack", "mox_ice_cream", "shop_pack_kem_2.png", 30, coins=250, text="30 ice creams to throw."),
            _pack("Party tub", "mox_ice_cream", "shop_pack_kem_3.png", 80, gems=10, text="80 ice creams to throw."),
        ]},
        {"name": "Lives", "tag": "life", "items": [
            _pack("One more try", "mox_life", "shop_pack_life_1.png", 1, gems=5, text="One extra life."),
            _pack("Triple life", "mox_life", "shop_pack_life_2.png", 3, gems=12, text="Three extra lives."),
            _pack("Six lives", "mox_life", "shop_pack_life_3.png", 6, gems=20, text="Six extra lives."),
        ]},
        {"name": "Boosters", "tag": "booster", "items": [
            _pack("Magnet", "mox_magnet", "shop_pack_magnet.png", 1, coins=300,
                  text="Pulls every pickup close by to you for a level."),
            _pack("Magnet trio", "mox_magnet", "shop_pack_magnet.png", 3, gems=6, text="Three magnets."),
            _pack("Double score", "mox_x2score", "shop_pack_x2.png", 1, coins=300,
                  text="Every point counts twice for a level."),
            _pack("Double score trio", "mox_x2score", "shop_pack_x2.png", 3, gems=6, text="Three double scores."),
        ]},
        {"name": "Coins and gems", "tag": "coin", "items": [
            _pack("Coin purse", "mox_coin", "shop_pack_coin_1.png", 500, gems=5, text="500 coins."),
            _pack("Coin chest", "mox_coin", "shop_pack_coin_3.png", 1500, gems=12, text="1500 coins."),
            _pack("Handful of gems", "mox_gem", "shop_pack_gem_1.png", 15, money=0.99, product="mox_gem_15",
                  text="15 gems."),
            GEM_PACK_FOR_PLAY,
            _pack("Heap of gems", "mox_gem", "shop_pack_gem_3.png", 150, money=6.99, product="mox_gem_150",
                  text="150 gems."),
        ]},
        # Never shown (no shop button carries this tag): the pack offered when a continue or a
        # skip costs more gems than the player has.
        {"name": "Gems for play", "tag": "mox_coin", "items": [GEM_PACK_FOR_PLAY]},
    ]}


# Levels -----------------------------------------------------------------------------------------------------

ONE_STAR_SHARE = 0.40
TWO_STAR_SHARE = 0.75
RUN_SPEED_POINTS_PER_S = 3.75 * 60
CELL_POINTS = 32


def timeLimit(level):
    """A relaxed run: three times a straight sprint across the map plus a minute, in tens of seconds."""
    if level.time:
        return level.time
    sprint = level.width * CELL_POINTS / RUN_SPEED_POINTS_PER_S
    extra = 30 if level.number % 10 == 0 else 0
    return int(math.ceil((3 * sprint + 60 + extra) / 10.0) * 10)


def worldEntry(level, score, mandatory):
    """Stars from the part of the score a run can miss: a boss must be beaten to finish, so its
    points are the floor under both thresholds."""
    optional = max(score - mandatory, 0)
    one = mandatory + max(1, int(round(optional * ONE_STAR_SHARE)))
    two = max(one + 1, mandatory + int(round(optional * TWO_STAR_SHARE)))
    return {"world": level.world, "level": level.number, "time": timeLimit(level), "onestar": one, "twostar": two}


def files(levels, scoreOf):
    """scoreOf(level) -> (attainable score, the part of it every finished run scores)."""
    return {
        "sync_assets/world.json": [worldEntry(l, *scoreOf(l)) for l in levels],
        "sync_assets/enemy.json": ENEMIES,
        "sync_assets/saveme.json": [{"times": i + 1, "gems": g} for i, g in enumerate(SAVE_ME_GEMS)],
        "sync_assets/json/player.json": [PLAYER],
        "sync_assets/json/map_level.json": mapLevel(),
        "sync_assets/json/shop.json": shop(),
    }
