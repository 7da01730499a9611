#pragma once
// A plain sprite of a frame (a missing frame gives an empty sprite, logged):
// the list's focus frame.
#include <string>

#include "engine/scene/Sprite.h"

class SimpleSprite : public stage::Sprite {
public:
    static SimpleSprite* create(const std::string& frameName);

protected:
    SimpleSprite() = default;
};
