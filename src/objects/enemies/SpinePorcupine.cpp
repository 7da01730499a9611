#include "objects/enemies/SpinePorcupine.h"

#include "game/MapObjectFactory.h"

GameObject* SpinePorcupine::create(TILE_MAP_DATA&)
{
    return MapObjectFactory::noFactoryFor(GAME_OBJECT_TYPE_2_SPINE_PORCUPINE);
}
