#!/usr/bin/env python3
"""The packaged database holds every table the game reads, columns in the game's order, one
settings row and a new player's row with the starting wallet of player.json.

    check_gamedb.py ASSET_DIR
"""

import json
import os
import sqlite3
import sys

# Columns are read by position, so the order matters.
TABLES = {
    "config": ["fb_id", "fb_name", "fb_email", "fb_avatar", "fb_app_id", "fb_token", "on_music", "on_sound",
               "is_first", "max_level", "last_receive_life", "life_received"],
    "player": ["world", "level", "hp", "life", "ice_cream", "coin", "gem", "reset_times", "passed_check_point",
               "time_game_over", "magnet", "x2score"],
    "levels": ["id", "max_score", "lastest_score", "star", "unlocked", "world_id", "pos_x", "pos_y"],
    "worlds": ["id", "content_width", "unlocked", "ask_friends"],
    "shop_categories": ["name", "tag", "is_equip_unique"],
    "shop_items": ["name", "tag", "is_purchased", "is_equipped", "quantity", "category_tag"],
}
WALLET = {"hp": "heath", "life": "life", "ice_cream": "kem", "coin": "coin", "gem": "gem", "magnet": "magnet",
          "x2score": "x2score"}


def main(argv):
    assets = argv[0]
    path = os.path.join(assets, "database", "gamedb")
    faults = []
    if not os.path.exists(path):
        print("database/gamedb: missing")
        return 1
    with open(os.path.join(assets, "sync_assets", "json", "player.json")) as f:
        wallet = json.load(f)[-1]
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    for table, columns in TABLES.items():
        found = [row[1] for row in db.execute("PRAGMA table_info(%s)" % table)]
        if found != columns:
            faults.append("table %s has columns %s, not %s" % (table, found, columns))
    if not faults:
        if db.execute("SELECT COUNT(*) FROM config").fetchone()[0] != 1:
            faults.append("config must hold exactly one settings row")
        players = db.execute("SELECT * FROM player").fetchall()
        if len(players) != 1:
            faults.append("player must hold exactly one row, not %d" % len(players))
        else:
            row = dict(zip(TABLES["player"], players[0]))
            for column, key in WALLET.items():
                if row[column] != wallet.get(key, 0):
                    faults.append("player.%s is %s, but player.json gives %s %s" % (column, row[column], key,
                                                                                  wallet.get(key, 0)))
            if (row["world"], row["level"]) != (1, 1):
                faults.append("a new player starts in world 1, level 1")
    for f in faults:
        print("database/gamedb: " + f)
    print("%d passed, %d failed" % (0 if faults else 1, 1 if faults else 0))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
