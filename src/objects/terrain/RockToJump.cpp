/*
 * Reads a direction word from the map and turns it into one solid face for a live boss of the
 * jumping kinds; for other objects both faces stay open.
 */
#include "objects/terrain/RockToJump.h"

using namespace stage;

void RockToJump::parse(const ValueMap& properties, TILE_MAP_DATA& record)
{
    const Value* direction = findProperty(properties, "MoveDirection");
    record.moveDirection = direction ? direction->asString() : std::string();
    record.type = GAME_OBJECT_TYPE_2_ROCK_TO_JUMP;
}

RockToJump* RockToJump::create(TILE_MAP_DATA& record)
{
    return createTerrainKind<RockToJump>(record, FRAME);
}

void RockToJump::selfInit(TILE_MAP_DATA& record)
{
    initFromRecord(record, GAME_OBJECT_TYPE_2_ROCK_TO_JUMP);
    _moveDirection = record.moveDirection;
}

void RockToJump::serializedInstanceData(TILE_MAP_DATA& record)
{
    record.type = GAME_OBJECT_TYPE_2_ROCK_TO_JUMP;
    record.moveDirection = _moveDirection;
}

bool RockToJump::isJumpingBoss(GameObject* object)
{
    if (!object || object->getIsDeath()) return false;
    const int type = object->getObjectType();
    // A range test, so the kinds from the first boss to the last must stay consecutive in the
    // enum, with no other kind between them.
    return type >= GAME_OBJECT_TYPE_2_BRAKK_LAO_DAI_BOSS && type <= GAME_OBJECT_TYPE_2_ZUV_SIEU_NHAN_BOSS;
}

bool RockToJump::blocksAtLeftFace(GameObject* object)
{
    // The word is compared exactly: "Left" makes this face solid and leaves the right one open,
    // while "left" opens both.
    return isJumpingBoss(object) && allowJumpOnLeft();
}

bool RockToJump::blocksAtRightFace(GameObject* object)
{
    STAGE_LOG("COLLIDE RIGHT");
    return isJumpingBoss(object) && allowJumpOnRight();
}
