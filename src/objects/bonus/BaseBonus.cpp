#include "objects/bonus/BaseBonus.h"

#include "game/MapObjectFactory.h"

using namespace stage;

void BaseBonus::parse(const ValueMap& properties, TILE_MAP_DATA& record)
{
    auto name = properties.find("ObjectType");
    if (name == properties.end()) return;
    const GAME_OBJECT_TYPE_2 type = getBonusType(name->second.asString());
    if (type != GAME_OBJECT_TYPE_2_NONE) record.type = type;
}

GameObject* BaseBonus::create(TILE_MAP_DATA& record)
{
    if (!isBonusType(record.type) && record.type != GAME_OBJECT_TYPE_2_STAR) return nullptr;
    return MapObjectFactory::noFactoryFor(record.type);
}
