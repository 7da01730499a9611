#pragma once
// The wallet, lives and where the player stands: one row of the table
// "player", loaded once into a process-wide record. The wallet fields are
// mirrored in the quantities of the shop items "mox_life", "mox_ice_cream",
// "mox_coin", "mox_gem", "mox_magnet" and "mox_x2score".
#include <cstdint>
#include <string>

#include "data/SqlQuery.h"
#include "engine/core/Ref.h"

class PlayerInfo : public stage::Ref {
public:
    static constexpr const char* TABLE_NAME = "player";
    static constexpr int COLUMN_COUNT = 12;

    // The stored row; on an empty table a new player with the starting wallet
    // of player.json (written to the six wallet items too). Null when the table
    // cannot be created or the new row cannot be inserted (not cached then).
    static PlayerInfo* getInstance();
    static void destroyInstance();

    PlayerInfo() = default;

    int getWorld() const { return _world; }
    void setWorld(int world) { _world = world; }
    int getLevel() const { return _level; }
    void setLevel(int level) { _level = level; }
    int getResetTimes() const { return _resetTimes; }
    void setResetTimes(int times) { _resetTimes = times; }
    int getPassCheckPoint() const { return _passCheckPoint; }
    void setPassCheckPoint(int checkPoint) { _passCheckPoint = checkPoint; }
    int getHp() const { return _hp; }
    void setHp(int hp) { _hp = hp; }
    int getLife() const { return _life; }
    void setLife(int life) { _life = life; }
    int getIceCream() const { return _iceCream; }
    void setIceCream(int iceCream) { _iceCream = iceCream; }
    int getCoin() const { return _coin; }
    void setCoin(int coin) { _coin = coin; }
    int getMagnet() const { return _magnet; }
    void setMagnet(int magnet) { _magnet = magnet; }
    int getX2Score() const { return _x2Score; }
    void setX2Score(int x2Score) { _x2Score = x2Score; }
    int getGem() const { return _gem; }
    void setGem(int gem) { _gem = gem; }
    // Seconds since the epoch of the last level failure.
    int64_t getTimeGameOver() const { return _timeGameOver; }
    void setTimeGameOver(int64_t time) { _timeGameOver = time; }

    // Both return whether the row was written; a failed write leaves the
    // stored row as it was.
    bool insertPlayerInfo();
    bool updatePlayerInfo();

    static std::string getCreateTableQuery();
    static std::string getSelectAllQuery();
    SqlQuery getInsertQuery() const;
    SqlQuery getUpdateQuery() const;

private:
    int _world = 1;
    int _level = 1;
    int _hp = 0;
    int _life = 0;
    int _iceCream = 0;
    int _coin = 0;
    int _gem = 0;
    int _resetTimes = 0;
    int _passCheckPoint = 0;
    int64_t _timeGameOver = 0;
    int _magnet = 0;
    int _x2Score = 0;
};
