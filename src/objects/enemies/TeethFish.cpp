#include "objects/enemies/TeethFish.h"

#include "game/MapObjectFactory.h"

GameObject* TeethFish::create(TILE_MAP_DATA&)
{
    return MapObjectFactory::noFactoryFor(GAME_OBJECT_TYPE_2_TEETH_FISH);
}
