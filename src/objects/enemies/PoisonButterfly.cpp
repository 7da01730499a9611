#include "objects/enemies/PoisonButterfly.h"

#include "game/MapObjectFactory.h"

GameObject* PoisonButterfly::create(TILE_MAP_DATA&)
{
    return MapObjectFactory::noFactoryFor(GAME_OBJECT_TYPE_2_POISON_BUTTERFLY);
}
