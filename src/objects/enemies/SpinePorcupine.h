#pragma once
// The porcupine (kind 27): walks, and shoots a quill at a hero ahead of it.
#include "objects/enemies/BaseEnemy.h"

class SpinePorcupine : public BaseEnemy {
public:
    // Null when the frame is missing (or while the kind is not built).
    static GameObject* create(TILE_MAP_DATA& record);

protected:
    SpinePorcupine() = default;
};
