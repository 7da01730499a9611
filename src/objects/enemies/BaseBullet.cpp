/*
 * Picks the projectile for a shooter's bullet type and gives all kinds a common start, sensor
 * body, level flight and removal. Touching terrain, cleaning and saving all lead to
 * removeInstance, where _removed lets the base removal run only once.
 */
#include "objects/enemies/BaseBullet.h"

#include <box2d/box2d.h>

#include "data/ConfigInfo.h"
#include "engine/audio/AudioEngine.h"
#include "objects/enemies/Banana.h"
#include "objects/enemies/Icream.h"
#include "objects/enemies/SpineBullet.h"

using namespace stage;

namespace {

// Metres, counter-clockwise from the top left.
const b2Vec2 SENSOR[BaseBullet::SENSOR_VERTEX_COUNT] = {
    {-0.121875f, 0.465625f}, {-0.396875f, 0.0875f}, {-0.4f, -0.309375f},   {-0.253125f, -0.446875f},
    {0.2375f, -0.459375f},   {0.425f, 0.003125f},   {0.165625f, 0.459375f}};

} // namespace

GameObject* BaseBullet::create(GameObject* shooter)
{
    if (!shooter || !shooter->getCanShoot()) return nullptr;
    switch (shooter->getBulletType()) {
    case BULLET_TYPE_ICREAM:
        return Icream::create(shooter);
    case BULLET_TYPE_SPINE:
        return SpineBullet::create(shooter);
    case BULLET_TYPE_BANANA:
        return Banana::create(shooter);
    default:
        return nullptr;
    }
}

void BaseBullet::playStartSound(const char* file)
{
    // A missing config is treated like sound switched off.
    ConfigInfo* config = ConfigInfo::getInstance();
    if (config && config->getTurnOnSound()) AudioEngine::getInstance()->playEffect(file);
}

void BaseBullet::selfInit()
{
    _verticalSpeed = 0.f;
    _flippedX = false;
    setIsDeath(false);
}

void BaseBullet::flipX()
{
    _flippedX = !_flippedX;
    setFlippedX(_flippedX);
}

void BaseBullet::clean()
{
    removeInstance();
}

void BaseBullet::createBody(b2World* world)
{
    if (!world) return;
    b2PolygonShape shape;
    // Box2D's default limit is eight vertices per polygon, so this outline could take one more.
    shape.Set(SENSOR, SENSOR_VERTEX_COUNT);
    createSensorBody(world, shape);
}

Vec2 BaseBullet::move()
{
    // The step is a size without direction; facing left negates it, so a step of 5 becomes -5.
    const float step = getMoveStep();
    return Vec2(getCurrentDirection() == MOVE_DIRECTION_LEFT ? -step : step, 0.f);
}

bool BaseBullet::resetVerticalVelocity()
{
    removeInstance();
    return false;
}

bool BaseBullet::revertDirection()
{
    removeInstance();
    return false;
}

void BaseBullet::removeInstance()
{
    clearBody();
    if (_removed) return;
    // Set before the base call, so that a removal triggered again from inside it stops at the
    // check above.
    _removed = true;
    GameObject::removeInstance();
}

void BaseBullet::saveInstaneState()
{
    removeInstance();
}
