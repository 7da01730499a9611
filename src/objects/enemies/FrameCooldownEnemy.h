#pragma once
// An enemy whose cooldown between attacks counts frames rather than seconds:
// enemy.json's gap at 60 frames a second. A kind without a gap may attack at
// once, and again straight after each attack.
#include <cmath>

#include "objects/enemies/BaseEnemy.h"

class FrameCooldownEnemy : public BaseEnemy {
public:
    // Frames between the end of one attack and the next.
    int getReload() const { return _reload; }

protected:
    // The frames of the gap loaded from enemy.json; the cooldown starts.
    void startCooldownFromGap()
    {
        _reload = static_cast<int>(std::lround(getGap() * 60.f));
        restartCooldown();
    }
    void restartCooldown()
    {
        _interAttack = static_cast<float>(_reload);
        setCanAttack(_reload == 0);
    }
    // One frame of the cooldown; the enemy may attack once it has run out.
    void countCooldownFrame()
    {
        if (_interAttack <= 0.f) return;
        _interAttack -= 1.f;
        if (_interAttack <= 0.f) {
            _interAttack = 0.f;
            setCanAttack(true);
        }
    }

    int _reload = 0;
};
