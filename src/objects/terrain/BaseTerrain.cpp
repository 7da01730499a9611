#include "objects/terrain/BaseTerrain.h"

#include "game/MapObjectFactory.h"

using namespace stage;

namespace {

const Value* find(const ValueMap& properties, const char* name)
{
    auto it = properties.find(name);
    return it == properties.end() ? nullptr : &it->second;
}

std::string text(const ValueMap& properties, const char* name)
{
    const Value* v = find(properties, name);
    return v ? v->asString() : std::string();
}

} // namespace

void BaseTerrain::parse(const ValueMap& properties, TILE_MAP_DATA& record)
{
    const Value* objectType = find(properties, "ObjectType");
    if (!objectType) return;
    const GAME_OBJECT_TYPE_2 type = getTerrainType(objectType->asString());
    const std::string image = text(properties, "ImageIndex");
    switch (type) {
    case GAME_OBJECT_TYPE_2_COMPLETE:
    case GAME_OBJECT_TYPE_2_START_POINT:
    case GAME_OBJECT_TYPE_2_INVISIBLE:
    case GAME_OBJECT_TYPE_2_LOCK_ROCK:
    case GAME_OBJECT_TYPE_2_TREASURE_SECRET:
    case GAME_OBJECT_TYPE_2_RIVIVAL_POINT:
        record.type = type;
        break;
    case GAME_OBJECT_TYPE_2_ROCK:
    case GAME_OBJECT_TYPE_2_ROPE:
        record.imageName = image;
        if (!image.empty()) record.type = type;
        break;
    case GAME_OBJECT_TYPE_2_ROCK_BG:
    case GAME_OBJECT_TYPE_2_SPINE_ROOT:
        if (!find(properties, "ImageIndex")) break;
        record.imageName = image;
        record.type = type;
        break;
    case GAME_OBJECT_TYPE_2_DEPTH: {
        const Value* smoke = find(properties, "HasSmoke");
        record.flag = smoke ? smoke->asBool() : false;
        record.imageName = image;
        record.type = type;
        break;
    }
    case GAME_OBJECT_TYPE_2_TUTORIAL: {
        const Value* index = find(properties, "Index");
        record.intValue = index ? index->asInt() : 0;
        record.type = type;
        break;
    }
    case GAME_OBJECT_TYPE_2_WEAK_ROCK: {
        const Value* hardness = find(properties, "HardLevel");
        if (!find(properties, "FrameLevel1") || !find(properties, "FrameLevel2") ||
            !find(properties, "FrameLevel3") || !hardness || hardness->asInt() <= 0)
            break;
        record.imageName = text(properties, "FrameLevel1");
        record.secondFrameName = text(properties, "FrameLevel2");
        record.thirdFrameName = text(properties, "FrameLevel3");
        record.intValue = hardness->asInt();
        record.type = type;
        break;
    }
    case GAME_OBJECT_TYPE_2_TREASURE_ROCK: {
        const Value* treasure = find(properties, "Treasure");
        const Value* amount = find(properties, "Amount");
        if (!find(properties, "ImageIndex") || !treasure || !amount) break;
        record.imageName = image;
        record.treasureType = getTreasureType(treasure->asString());
        record.intValue = amount->asInt();
        const Value* key = find(properties, "RandomKey");
        const Value* seed = key && key->asInt() > 0 ? find(properties, "Seed") : nullptr;
        if (key && seed && key->asInt() > 0 && seed->asInt() > 0) {
            record.randomKey = key->asInt();
            record.seed = seed->asInt();
        } else {
            record.randomKey = -1;
            record.seed = -1;
        }
        record.type = type;
        break;
    }
    case GAME_OBJECT_TYPE_2_GHOST_ROCK: {
        const Value* timer = find(properties, "Timer");
        const Value* visible = find(properties, "IsVisible");
        record.imageName = image;
        record.flag = visible ? visible->asBool() : record.flag;
        record.intValue = timer ? timer->asInt() : 0;
        if (record.intValue > 0) record.type = type;
        break;
    }
    case GAME_OBJECT_TYPE_2_ROCK_TO_JUMP:
        record.moveDirection = text(properties, "MoveDirection");
        record.type = type;
        break;
    default:
        break;
    }
}

GameObject* BaseTerrain::create(TILE_MAP_DATA& record)
{
    if (!isTerrainType(record.type)) return nullptr;
    return MapObjectFactory::noFactoryFor(record.type);
}
