#include "objects/enemies/RedFaceMonkey.h"

#include "game/MapObjectFactory.h"

GameObject* RedFaceMonkey::create(TILE_MAP_DATA&)
{
    return MapObjectFactory::noFactoryFor(GAME_OBJECT_TYPE_2_RED_FACE_MONKEY);
}
