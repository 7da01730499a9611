#pragma once
// The spider web (kind 38): it catches a hero that touches it, and lets go
// after the hero has tapped free. The map binds the hero to it; the web only
// changes its look while it holds the hero.
#include "objects/enemies/BaseEnemy.h"

class Web : public BaseEnemy {
public:
    // Holding the hero.
    virtual void setAnimateBinding() {}
    // Let go; the hero calls it back when it breaks free.
    virtual void setNormalAnimate() {}

protected:
    Web() = default;
};
