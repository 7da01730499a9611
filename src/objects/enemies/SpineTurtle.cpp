#include "objects/enemies/SpineTurtle.h"

#include "game/MapObjectFactory.h"

GameObject* SpineTurtle::create(TILE_MAP_DATA&)
{
    return MapObjectFactory::noFactoryFor(GAME_OBJECT_TYPE_2_SPINE_TURTLE);
}
