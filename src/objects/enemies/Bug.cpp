#include "objects/enemies/Bug.h"

#include "game/MapObjectFactory.h"

GameObject* Bug::create(TILE_MAP_DATA&)
{
    return MapObjectFactory::noFactoryFor(GAME_OBJECT_TYPE_2_BUG);
}
