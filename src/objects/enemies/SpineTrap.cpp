/*
 * Sets a fixed row of spikes against one face of its cell, turned and shifted according to the
 * direction, and gives it a sensor body of the frame's size. The record's own position is kept
 * beside the shifted one, and saving writes back the former.
 */
#include "objects/enemies/SpineTrap.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "game/EnemyConfigInfo.h"

using namespace stage;

SpineTrap* SpineTrap::create(TILE_MAP_DATA& record)
{
    return createEnemyKind<SpineTrap>(record, FRAME);
}

bool SpineTrap::selfInit(TILE_MAP_DATA& record)
{
    initFromRecord(record);
    // Kept unshifted: if the shifted position were saved, each reload would push the spikes
    // further.
    _recordPosition = record.position;
    setInitCoordinate(CELL_COORDINATE(record.row, record.column));
    const float h = getContentSize().height;
    Vec2 p = record.position;
    if (_moveDirection == "Left") {
        // With a frame 20 points high, the centre lies half a cell minus 10 plus 5 points from the
        // record's x, so the base reaches 5 points past half a cell.
        p.x = record.position.x + CELL_SIZE / 2.f - h / 2.f + INSET_PT;
        setRotation(-90.f);
    } else if (_moveDirection == "Right") {
        p.x = record.position.x - CELL_SIZE / 2.f + h / 2.f - INSET_PT;
        setRotation(90.f);
    } else if (_moveDirection == "Down") {
        p.y = record.position.y + CELL_SIZE / 2.f - h / 2.f + INSET_PT;
        setRotation(180.f);
    } else {
        p.y = record.position.y - CELL_SIZE / 2.f + h / 2.f - INSET_PT;
        setRotation(0.f);
    }
    setPosition(p);
    _interAttack = 0.f;
    _attackRange = 0;
    setBulletType(BULLET_TYPE_NONE);
    setGlobalZOrder(static_cast<float>(SPIKE_GLOBAL_Z));
    setObjectType(GAME_OBJECT_TYPE_2_SPINE_TRAP);
    setDamage(EnemyConfigInfo::getInstance()->getDamagePerHit(GAME_OBJECT_TYPE_2_SPINE_TRAP));
    return true;
}

void SpineTrap::createBody(b2World* world)
{
    if (!world) return;
    // The body turns with the node, so its box is the unturned frame.
    const Size size = getContentSize();
    b2PolygonShape shape;
    // fabs() keeps the half extents positive under a mirrored scale, and b2_linearSlop keeps the
    // box from collapsing to nothing.
    shape.SetAsBox(std::max(size.width * std::fabs(getScaleX()) * 0.5f * METRES_PER_POINT, b2_linearSlop),
                   std::max(size.height * std::fabs(getScaleY()) * 0.5f * METRES_PER_POINT, b2_linearSlop));
    createSensorBody(world, shape);
}

void SpineTrap::serializedInstanceData(TILE_MAP_DATA& record)
{
    record.type = GAME_OBJECT_TYPE_2_SPINE_TRAP;
    record.moveDirection = _moveDirection;
    record.position = _recordPosition;
}
