#pragma once
// Terrain that meets the hero's box alike on every side (its head, its feet
// and both steps): solid all round or open all round. Other moving objects
// still go by the map's rules (BaseTerrain::canCollide...WithGameObject).
#include "objects/terrain/BaseTerrain.h"

class SolidOrOpenTerrain : public BaseTerrain {
public:
    // Whether the hero's box is stopped by it now.
    virtual bool stopsHero() = 0;

    bool isAllowCollide() override { return stopsHero(); }
    bool canCollideTopWith(GameObject*) override { return stopsHero(); }
    bool canCollideBottomWith(GameObject*) override { return stopsHero(); }
    bool canCollideLeftWith(GameObject*) override { return stopsHero(); }
    bool canCollideRightWith(GameObject*) override { return stopsHero(); }
};

// Terrain the hero goes through: decoration, signs, portals, markers.
class OpenTerrain : public SolidOrOpenTerrain {
public:
    bool stopsHero() override { return false; }
};
