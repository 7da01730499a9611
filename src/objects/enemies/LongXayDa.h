#pragma once
// The first boss; the bosses of the other worlds derive from it. The map
// hands it the hero as soon as it is built, and hurts it only while it is
// vulnerable (exhausted after a charge): by a stomp, an ice cream or a blast.
#include "objects/enemies/BaseEnemy.h"

class Player;

class LongXayDa : public BaseEnemy {
public:
    // Takes `points` hit points (truncated); the boss is dead (getIsDeath)
    // when none remain. The bare base has no hit points and takes nothing.
    virtual void hit(float points) { (void)points; }
    // Whether a stomp, an ice cream or a blast hurts it now.
    virtual bool getIsVulnerable() { return _vulnerable; }
    // When its death animation ends (seconds after the killing hit).
    virtual float getDyingTime() { return 0.f; }
    virtual void setPlayer(Player* hero) { _player = hero; }
    Player* getPlayer() const { return _player; }

protected:
    LongXayDa() = default;
    Player* _player = nullptr;
    bool _vulnerable = false;
};
