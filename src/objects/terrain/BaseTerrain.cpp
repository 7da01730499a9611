/*
 * Turns the properties of a map tile into a terrain object and decides which moving objects that
 * terrain stops. The work runs in two steps joined by the record: parse picks the kind from
 * "ObjectType" and lets that kind fill the record, then create reads record.type and hands the
 * record to the matching factory. A record can therefore be kept and built from again without the
 * tile's properties. The four face tests work from the cell's kind number first and ask the live
 * object only for kinds whose answer depends on its state.
 */
#include "objects/terrain/BaseTerrain.h"

#include "data/ConfigInfo.h"
#include "engine/audio/AudioEngine.h"
#include "engine/render/Texture2D.h"
#include "objects/terrain/Depth.h"
#include "objects/terrain/GhostRock.h"
#include "objects/terrain/InvisibleRock.h"
#include "objects/terrain/LockRock.h"
#include "objects/terrain/RevivalPoint.h"
#include "objects/terrain/Rock.h"
#include "objects/terrain/RockToJump.h"
#include "objects/terrain/RockWater.h"
#include "objects/terrain/Rope.h"
#include "objects/terrain/SpineRoot.h"
#include "objects/terrain/StartPoint.h"
#include "objects/terrain/TerrainBg.h"
#include "objects/terrain/TreasureRock.h"
#include "objects/terrain/TreasureSecret.h"
#include "objects/terrain/Tutorial.h"
#include "objects/terrain/WeakRock.h"

using namespace stage;

namespace {

// The result points into the map itself, so it is valid only as long as the map lives and the
// entry stays in it.
const Value* find(const ValueMap& properties, const char* name)
{
    auto it = properties.find(name);
    return it == properties.end() ? nullptr : &it->second;
}

// A null object counts as not dead; callers that need a real object must rule out null by other
// means.
bool isDead(GameObject* object)
{
    return object && object->getIsDeath();
}

// Null reads as the NONE kind, so the rules below can compare kinds without a null check of their
// own.
int typeOf(GameObject* object)
{
    return object ? static_cast<int>(object->getObjectType()) : GAME_OBJECT_TYPE_2_NONE;
}

// Kinds 3 to 8 stop everyone on every face; cells that are not terrain
// (an empty solid cell) too.
bool solidForEveryone(int type)
{
    // The range test leans on the order of the enum: a kind inserted between ROCK and DEPTH
    // becomes solid on every face without further code.
    return !isTerrainType(type) || (type >= GAME_OBJECT_TYPE_2_ROCK && type <= GAME_OBJECT_TYPE_2_DEPTH);
}

// Invisible walls turn the walkers and carry only the climbing monkey.
bool invisibleTopBottomRule(GameObject* object)
{
    return !isDead(object) && typeOf(object) == GAME_OBJECT_TYPE_2_RED_FACE_MONKEY;
}

bool invisibleSideRule(GameObject* object)
{
    // A dead walker is let through, so its body is not held up by a wall that nobody sees.
    if (isDead(object)) return false;
    const int type = typeOf(object);
    return type == GAME_OBJECT_TYPE_2_BUG || type == GAME_OBJECT_TYPE_2_SPINE_TURTLE ||
           type == GAME_OBJECT_TYPE_2_SPINE_PORCUPINE;
}

// Gives null both for a null object and for one that is not terrain, so callers have a single case
// to test.
BaseTerrain* asTerrain(GameObject* object)
{
    return dynamic_cast<BaseTerrain*>(object);
}

} // namespace

BaseTerrain::BaseTerrain()
{
    // Runs before the kind's selfInit, which is why a kind can replace this depth there, as the
    // checkpoint does.
    setGlobalZOrder(TERRAIN_GLOBAL_Z);
}

// The type comes from the caller and not from record.type, so a kind always carries its own number
// whatever the record held.
void BaseTerrain::initFromRecord(const TILE_MAP_DATA& record, GAME_OBJECT_TYPE_2 type)
{
    setPosition(record.position);
    setInitCoordinate(CELL_COORDINATE(record.row, record.column));
    setObjectType(type);
    setIsDeath(false);
}

void BaseTerrain::usePixelFiltering()
{
    // A sprite may have no texture yet; the filter is then left as it was.
    if (Texture2D* texture = getTexture()) texture->setAliasTexParameters();
}

const Value* BaseTerrain::findProperty(const ValueMap& properties, const char* name)
{
    return find(properties, name);
}

void BaseTerrain::playTerrainSound(const char* file)
{
    ConfigInfo* config = ConfigInfo::getInstance();
    // A missing config counts as sound off.
    if (config && config->getTurnOnSound()) AudioEngine::getInstance()->playEffect(file);
}

void BaseTerrain::parse(const ValueMap& properties, TILE_MAP_DATA& record)
{
    const Value* objectType = find(properties, "ObjectType");
    // Leaving here keeps the record exactly as the caller passed it, so its earlier type still
    // decides what create builds.
    if (!objectType) return;
    const GAME_OBJECT_TYPE_2 type = getTerrainType(objectType->asString());
    switch (type) {
    case GAME_OBJECT_TYPE_2_COMPLETE:
    case GAME_OBJECT_TYPE_2_START_POINT:
        // Both kinds end in the same class, so the record keeps the exact type to tell them apart
        // later.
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
    case GAME_OBJECT_TYPE_2_WEAK_ROCK:
        WeakRock::parse(properties, record);
        break;
    case GAME_OBJECT_TYPE_2_TREASURE_ROCK:
        TreasureRock::parse(properties, record);
        break;
    case GAME_OBJECT_TYPE_2_TREASURE_SECRET:
        TreasureSecret::parse(properties, record);
        break;
    case GAME_OBJECT_TYPE_2_ROPE:
        Rope::parse(properties, record);
        break;
    case GAME_OBJECT_TYPE_2_RIVIVAL_POINT:
        RevivalPoint::parse(properties, record);
        break;
    case GAME_OBJECT_TYPE_2_ROCK_TO_JUMP:
        RockToJump::parse(properties, record);
        break;
    case GAME_OBJECT_TYPE_2_GHOST_ROCK:
        GhostRock::parse(properties, record);
        break;
    default:
        // The record is not touched here either; the log is the only trace of a misspelt name.
        STAGE_LOG("BaseTerrain::parse: unknown ObjectType \"%s\"; nothing is built", objectType->asString().c_str());
        break;
    }
}

// Expects a record already filled by parse or by an object's serializedInstanceData, since the
// factories read their look, flag and numbers from it.
GameObject* BaseTerrain::create(TILE_MAP_DATA& record)
{
    switch (record.type) {
    case GAME_OBJECT_TYPE_2_COMPLETE:
    case GAME_OBJECT_TYPE_2_START_POINT:
        return StartPoint::create(record);
    case GAME_OBJECT_TYPE_2_ROCK:
        return Rock::create(record);
    // The switch in parse has no case for this kind, so it is reached only by records whose type
    // was set to it in another way.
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
    case GAME_OBJECT_TYPE_2_WEAK_ROCK:
        return WeakRock::create(record);
    case GAME_OBJECT_TYPE_2_TREASURE_ROCK:
        return TreasureRock::create(record);
    case GAME_OBJECT_TYPE_2_TREASURE_SECRET:
        return TreasureSecret::create(record);
    case GAME_OBJECT_TYPE_2_ROPE:
        return Rope::create(record);
    case GAME_OBJECT_TYPE_2_RIVIVAL_POINT:
        return RevivalPoint::create(record);
    case GAME_OBJECT_TYPE_2_ROCK_TO_JUMP:
        return RockToJump::create(record);
    case GAME_OBJECT_TYPE_2_GHOST_ROCK:
        return GhostRock::create(record);
    default:
        // Reached by an empty cell's record as well as by kinds outside this family, so callers
        // must accept null.
        return nullptr;
    }
}

// The general rule goes first, so solid kinds stop dead objects too; only the special kinds look
// at who is asking. A kind without a rule here, such as a rope, lets everything through.
bool BaseTerrain::canCollideTopWithGameObject(GameObject* terrain, int type, GameObject* object)
{
    if (solidForEveryone(type)) return true;
    if (type == GAME_OBJECT_TYPE_2_INVISIBLE) return invisibleTopBottomRule(object);
    if (type == GAME_OBJECT_TYPE_2_GHOST_ROCK) return GhostRock::canCollideWithGameObject(terrain, type, object);
    return false;
}

bool BaseTerrain::canCollideBottomWithGameObject(GameObject* terrain, int type, GameObject* object)
{
    // Of the four face tests, this is the one that names the checkpoint kind.
    if (solidForEveryone(type) || type == GAME_OBJECT_TYPE_2_RIVIVAL_POINT) return true;
    if (type == GAME_OBJECT_TYPE_2_INVISIBLE) return invisibleTopBottomRule(object);
    if (type == GAME_OBJECT_TYPE_2_GHOST_ROCK) return GhostRock::canCollideWithGameObject(terrain, type, object);
    return false;
}

bool BaseTerrain::canCollideLeftWithGameObject(GameObject* terrain, int type, GameObject* object)
{
    if (solidForEveryone(type)) return true;
    // Side faces use the walkers' list while top and bottom use the monkey's, so a bug turns at an
    // invisible wall but would not be carried by it.
    if (type == GAME_OBJECT_TYPE_2_INVISIBLE) return invisibleSideRule(object);
    if (type == GAME_OBJECT_TYPE_2_GHOST_ROCK) return GhostRock::canCollideWithGameObject(terrain, type, object);
    if (type == GAME_OBJECT_TYPE_2_ROCK_TO_JUMP) {
        // The marker's own state decides, so a cell whose object is not built stops nobody, and
        // neither does a marker met by a dead object.
        BaseTerrain* marker = asTerrain(terrain);
        return marker && !isDead(object) && marker->blocksAtRightFace(object);
    }
    return false;
}

// Mirrors the left test for an object moving left into the terrain; a rule added to one side
// usually needs its counterpart on the other.
bool BaseTerrain::canCollideRightWithGameObject(GameObject* terrain, int type, GameObject* object)
{
    if (solidForEveryone(type)) return true;
    if (type == GAME_OBJECT_TYPE_2_INVISIBLE) return invisibleSideRule(object);
    if (type == GAME_OBJECT_TYPE_2_GHOST_ROCK) return GhostRock::canCollideWithGameObject(terrain, type, object);
    if (type == GAME_OBJECT_TYPE_2_ROCK_TO_JUMP) {
        BaseTerrain* marker = asTerrain(terrain);
        return marker && !isDead(object) && marker->blocksAtLeftFace(object);
    }
    return false;
}
