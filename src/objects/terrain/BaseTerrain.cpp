#include "objects/terrain/BaseTerrain.h"

#include "engine/render/Texture2D.h"
#include "game/MapObjectFactory.h"
#include "objects/terrain/Depth.h"
#include "objects/terrain/InvisibleRock.h"
#include "objects/terrain/LockRock.h"
#include "objects/terrain/Rock.h"
#include "objects/terrain/RockWater.h"
#include "objects/terrain/SpineRoot.h"
#include "objects/terrain/StartPoint.h"
#include "objects/terrain/TerrainBg.h"
#include "objects/terrain/Tutorial.h"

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

// The kinds with state of their own are read here until their classes
// carry their own readers.
void parseStatefulKind(GAME_OBJECT_TYPE_2 type, const ValueMap& properties, TILE_MAP_DATA& record)
{
    const std::string image = text(properties, "ImageIndex");
    switch (type) {
    case GAME_OBJECT_TYPE_2_TREASURE_SECRET:
    case GAME_OBJECT_TYPE_2_RIVIVAL_POINT:
        record.type = type;
        break;
    case GAME_OBJECT_TYPE_2_ROPE:
        record.imageName = image;
        if (!image.empty()) record.type = type;
        break;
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
        const Value* seed = find(properties, "Seed");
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

bool isDead(GameObject* object)
{
    return object && object->getIsDeath();
}

int typeOf(GameObject* object)
{
    return object ? static_cast<int>(object->getObjectType()) : GAME_OBJECT_TYPE_2_NONE;
}

// Kinds 3 to 8 stop everyone on every face; cells that are not terrain
// (an empty solid cell) too.
bool solidForEveryone(int type)
{
    return !isTerrainType(type) || (type >= GAME_OBJECT_TYPE_2_ROCK && type <= GAME_OBJECT_TYPE_2_DEPTH);
}

bool ghostRule(GameObject* terrain, GameObject* object)
{
    return terrain && terrain->canCollideWith(object);
}

// Invisible walls turn the walkers and carry only the climbing monkey.
bool invisibleTopBottomRule(GameObject* object)
{
    return !isDead(object) && typeOf(object) == GAME_OBJECT_TYPE_2_RED_FACE_MONKEY;
}

bool invisibleSideRule(GameObject* object)
{
    if (isDead(object)) return false;
    const int type = typeOf(object);
    return type == GAME_OBJECT_TYPE_2_BUG || type == GAME_OBJECT_TYPE_2_SPINE_TURTLE ||
           type == GAME_OBJECT_TYPE_2_SPINE_PORCUPINE;
}

BaseTerrain* asTerrain(GameObject* object)
{
    return dynamic_cast<BaseTerrain*>(object);
}

} // namespace

BaseTerrain::BaseTerrain()
{
    setGlobalZOrder(TERRAIN_GLOBAL_Z);
}

void BaseTerrain::initFromRecord(const TILE_MAP_DATA& record, GAME_OBJECT_TYPE_2 type)
{
    setPosition(record.position);
    setInitCoordinate(CELL_COORDINATE(record.row, record.column));
    setObjectType(type);
    setIsDeath(false);
}

void BaseTerrain::usePixelFiltering()
{
    if (Texture2D* texture = getTexture()) texture->setAliasTexParameters();
}

void BaseTerrain::parse(const ValueMap& properties, TILE_MAP_DATA& record)
{
    const Value* objectType = find(properties, "ObjectType");
    if (!objectType) return;
    const GAME_OBJECT_TYPE_2 type = getTerrainType(objectType->asString());
    switch (type) {
    case GAME_OBJECT_TYPE_2_COMPLETE:
    case GAME_OBJECT_TYPE_2_START_POINT:
        record.type = type;
        break;
    case GAME_OBJECT_TYPE_2_ROCK:
        Rock::parse(properties, record);
        break;
    case GAME_OBJECT_TYPE_2_ROCK_BG:
        TerrainBg::parse(properties, record);
        break;
    case GAME_OBJECT_TYPE_2_INVISIBLE:
        InvisibleRock::parse(properties, record);
        break;
    case GAME_OBJECT_TYPE_2_LOCK_ROCK:
        LockRock::parse(properties, record);
        break;
    case GAME_OBJECT_TYPE_2_DEPTH:
        Depth::parse(properties, record);
        break;
    case GAME_OBJECT_TYPE_2_SPINE_ROOT:
        SpineRoot::parse(properties, record);
        break;
    case GAME_OBJECT_TYPE_2_TUTORIAL:
        Tutorial::parse(properties, record);
        break;
    case GAME_OBJECT_TYPE_2_NONE:
        STAGE_LOG("BaseTerrain::parse: unknown ObjectType \"%s\"; nothing is built", objectType->asString().c_str());
        break;
    default:
        parseStatefulKind(type, properties, record);
        break;
    }
}

GameObject* BaseTerrain::create(TILE_MAP_DATA& record)
{
    switch (record.type) {
    case GAME_OBJECT_TYPE_2_COMPLETE:
    case GAME_OBJECT_TYPE_2_START_POINT:
        return StartPoint::create(record);
    case GAME_OBJECT_TYPE_2_ROCK:
        return Rock::create(record);
    case GAME_OBJECT_TYPE_2_ROCK_WATER:
        return RockWater::create(record);
    case GAME_OBJECT_TYPE_2_ROCK_BG:
        return TerrainBg::create(record);
    case GAME_OBJECT_TYPE_2_INVISIBLE:
        return InvisibleRock::create(record);
    case GAME_OBJECT_TYPE_2_LOCK_ROCK:
        return LockRock::create(record);
    case GAME_OBJECT_TYPE_2_DEPTH:
        return Depth::create(record);
    case GAME_OBJECT_TYPE_2_SPINE_ROOT:
        return SpineRoot::create(record);
    case GAME_OBJECT_TYPE_2_TUTORIAL:
        return Tutorial::create(record);
    default:
        break;
    }
    if (!isTerrainType(record.type)) return nullptr;
    return MapObjectFactory::noFactoryFor(record.type);
}

bool BaseTerrain::canCollideTopWithGameObject(GameObject* terrain, int type, GameObject* object)
{
    if (solidForEveryone(type)) return true;
    if (type == GAME_OBJECT_TYPE_2_INVISIBLE) return invisibleTopBottomRule(object);
    if (type == GAME_OBJECT_TYPE_2_GHOST_ROCK) return ghostRule(terrain, object);
    return false;
}

bool BaseTerrain::canCollideBottomWithGameObject(GameObject* terrain, int type, GameObject* object)
{
    if (solidForEveryone(type) || type == GAME_OBJECT_TYPE_2_RIVIVAL_POINT) return true;
    if (type == GAME_OBJECT_TYPE_2_INVISIBLE) return invisibleTopBottomRule(object);
    if (type == GAME_OBJECT_TYPE_2_GHOST_ROCK) return ghostRule(terrain, object);
    return false;
}

bool BaseTerrain::canCollideLeftWithGameObject(GameObject* terrain, int type, GameObject* object)
{
    if (solidForEveryone(type)) return true;
    if (type == GAME_OBJECT_TYPE_2_INVISIBLE) return invisibleSideRule(object);
    if (type == GAME_OBJECT_TYPE_2_GHOST_ROCK) return ghostRule(terrain, object);
    if (type == GAME_OBJECT_TYPE_2_ROCK_TO_JUMP) {
        BaseTerrain* marker = asTerrain(terrain);
        return marker && !isDead(object) && marker->blocksAtRightFace(object);
    }
    return false;
}

bool BaseTerrain::canCollideRightWithGameObject(GameObject* terrain, int type, GameObject* object)
{
    if (solidForEveryone(type)) return true;
    if (type == GAME_OBJECT_TYPE_2_INVISIBLE) return invisibleSideRule(object);
    if (type == GAME_OBJECT_TYPE_2_GHOST_ROCK) return ghostRule(terrain, object);
    if (type == GAME_OBJECT_TYPE_2_ROCK_TO_JUMP) {
        BaseTerrain* marker = asTerrain(terrain);
        return marker && !isDead(object) && marker->blocksAtLeftFace(object);
    }
    return false;
}
