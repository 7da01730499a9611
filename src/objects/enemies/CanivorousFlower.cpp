#include "objects/enemies/CanivorousFlower.h"

#include "game/MapObjectFactory.h"

GameObject* CanivorousFlower::create(TILE_MAP_DATA&)
{
    return MapObjectFactory::noFactoryFor(GAME_OBJECT_TYPE_2_CANIVOROUS_FLOWER);
}
