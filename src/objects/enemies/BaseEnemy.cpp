#include "objects/enemies/BaseEnemy.h"

#include "game/MapObjectFactory.h"

using namespace stage;

void BaseEnemy::parse(const ValueMap& properties, TILE_MAP_DATA& record)
{
    auto name = properties.find("ObjectType");
    if (name == properties.end()) return;
    const GAME_OBJECT_TYPE_2 type = getEnemyType(name->second.asString());
    if (type == GAME_OBJECT_TYPE_2_NONE) return;
    auto direction = properties.find("MoveDirection");
    if (direction != properties.end()) record.moveDirection = direction->second.asString();
    record.type = type;
}

GameObject* BaseEnemy::create(TILE_MAP_DATA& record)
{
    if (!isEnemyType(record.type)) return nullptr;
    return MapObjectFactory::noFactoryFor(record.type);
}
