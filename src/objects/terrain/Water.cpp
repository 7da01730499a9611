#include "objects/terrain/Water.h"

#include "game/MapObjectFactory.h"

Water* Water::create(const stage::Rect&)
{
    MapObjectFactory::noFactoryFor(GAME_OBJECT_TYPE_2_WATER);
    return nullptr;
}
