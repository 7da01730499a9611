#pragma once
// The first boss; the bosses of the other worlds derive from it. The map
// hands it the hero as soon as it is built.
#include "objects/enemies/BaseEnemy.h"

class Player;

class LongXayDa : public BaseEnemy {
public:
    virtual void setPlayer(Player* hero) { _player = hero; }
    Player* getPlayer() const { return _player; }

protected:
    LongXayDa() = default;
    Player* _player = nullptr;
};
