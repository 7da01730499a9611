#pragma once
// The surface drawn over one water area (kind 46), in map-local points.
#include "game/GameObject.h"

class Water : public GameObject {
public:
    // Null when the surface cannot be made.
    static Water* create(const stage::Rect& area);

    void createBody(b2World*) override {}
    bool isAllowCollide() override { return false; }
    bool canCollideWith(GameObject*) override { return false; }

protected:
    Water() = default;
};
