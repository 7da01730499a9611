/*
 * Links a sprite to an optional Box2D body and supplies default behaviour that derived kinds can
 * override. createBody measures the sprite and passes a box to createSensorBody, which replaces
 * any earlier body and places the new one through updateBodyPosition. Position flows only from
 * node to body, so updateBodyPosition must run again after the node moves. removeInstance and
 * saveInstaneState each notify their own registered target, then detach the node through cleanMe.
 */
#include "game/GameObject.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <numbers>

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/ui/Label.h"
#include "game/LevelScore.h"

using namespace stage;

namespace {

const char* const SCORE_FONT = "BerlinSansFBDemi-Bold.ttf";
constexpr float SCORE_SCALE = 1.2f;
constexpr float SCORE_SCALE_SECONDS = 0.5f;
constexpr float SCORE_RISE_SECONDS = 0.5f;
constexpr float SCORE_HOLD_SECONDS = 0.6f;
constexpr float SCORE_FADE_SECONDS = 0.5f;

} // namespace

GameObject* GameObject::create()
{
    auto* object = new GameObject();
    if (!object->init()) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

// A body is not touched here: it belongs to the map's world, which clears
// every body it made before it goes.
GameObject::~GameObject() = default;

void GameObject::createBody(b2World* world)
{
    if (!world) return;
    const Rect box = getBoundingBox();
    b2PolygonShape shape;
    // Box2D refuses degenerate polygons; an empty sprite still gets a tiny box.
    const float halfWidth = std::max(box.size.width * 0.5f * METRES_PER_POINT, b2_linearSlop);
    const float halfHeight = std::max(box.size.height * 0.5f * METRES_PER_POINT, b2_linearSlop);
    // SetAsBox takes half extents and centres the box on the body's origin, so a sprite 64 points
    // wide passes 32 points converted to metres.
    shape.SetAsBox(halfWidth, halfHeight);
    createSensorBody(world, shape);
}

void GameObject::createSensorBody(b2World* world, const b2Shape& shape)
{
    if (!world) return;
    // The old body has to go first, or it would stay in its world, still pointing at this object,
    // with _body no longer leading to it.
    if (_body) clearBody();
    b2BodyDef def;
    // Box2D makes no contact between two bodies that are both non-dynamic, so a dynamic type lets
    // these sensors meet one another.
    def.type = b2_dynamicBody;
    def.allowSleep = true;
    def.awake = true;
    // Leads from a contact back to this object; it does not keep the object alive.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    _body = world->CreateBody(&def);

    // Bodies only tell the map what touches what: every fixture is a sensor.
    b2FixtureDef fixture;
    // CreateFixture clones the shape, so the local polygon of createBody may go out of scope
    // afterwards.
    fixture.shape = &shape;
    fixture.density = BODY_DENSITY;
    fixture.friction = BODY_FRICTION;
    fixture.restitution = 0.f;
    fixture.isSensor = true;
    fixture.filter.categoryBits = 0x0001;
    // The mask accepts all 16 category bits and group 0 leaves the decision to the masks, so
    // bodies made here pass each other's filter.
    fixture.filter.maskBits = 0xFFFF;
    fixture.filter.groupIndex = 0;
    _body->CreateFixture(&fixture);
    updateBodyPosition();
}

void GameObject::updateBodyPosition()
{
    if (!_body) return;
    const Vec2& p = getPosition();
    // Node rotation is clockwise in degrees, Box2D angles are counter-clockwise in radians: 90
    // becomes about -1.571.
    const float angle = -getRotation() * std::numbers::pi_v<float> / 180.f;
    _body->SetTransform(b2Vec2(p.x * METRES_PER_POINT, p.y * METRES_PER_POINT), angle);
}

void GameObject::clearBody()
{
    if (!_body) return;
    // Box2D does not allow this while the world is stepping, so it must not be reached from inside
    // a contact callback.
    _body->GetWorld()->DestroyBody(_body);
    _body = nullptr;
}

void GameObject::removeInstance()
{
    // The target is told first, while the object still has its parent and position. cleanMe may
    // release the last reference, so nothing may use the object after it.
    if (_cleanInstanceTarget && _cleanInstanceMember) (_cleanInstanceTarget->*_cleanInstanceMember)(this);
    cleanMe();
}

void GameObject::saveInstaneState()
{
    if (_saveInstanceTarget && _saveInstanceMember) (_saveInstanceTarget->*_saveInstanceMember)(this);
    cleanMe();
}

void GameObject::setFrame(int) {}

Vec2 GameObject::move()
{
    return Vec2::ZERO;
}

bool GameObject::resetVerticalVelocity()
{
    return true;
}

bool GameObject::revertDirection()
{
    return true;
}

float GameObject::getLeft()
{
    return getBoundingBox().getMinX();
}

float GameObject::getTop()
{
    return getBoundingBox().getMaxY();
}

float GameObject::getBottom()
{
    return getBoundingBox().getMinY();
}

float GameObject::getRight()
{
    return getBoundingBox().getMaxX();
}

void GameObject::cleanMe()
{
    removeFromParentAndCleanup(true);
}

bool GameObject::isAllowCollide()
{
    return true;
}

bool GameObject::canCollideWith(GameObject*)
{
    return true;
}

bool GameObject::canCollideTopWith(GameObject*)
{
    return true;
}

bool GameObject::canCollideLeftWith(GameObject*)
{
    return true;
}

bool GameObject::canCollideRightWith(GameObject*)
{
    return true;
}

bool GameObject::canCollideBottomWith(GameObject*)
{
    return true;
}

// By default a hit is ignored and the member handed over is not called; a kind that reacts must
// override this and call it itself.
void GameObject::collideAtBottom(Ref*, SEL_CallFuncN) {}

void GameObject::collideAtTop(Ref*, SEL_CallFuncN) {}

void GameObject::collideAtLeft(Ref*, SEL_CallFuncN) {}

void GameObject::collideAtRight(Ref*, SEL_CallFuncN) {}

void GameObject::serializedInstanceData(TILE_MAP_DATA&) {}

// Dropping the body ends further contacts; the default plays nothing and does not call the member.
void GameObject::runAnimateDeath(Ref*, SEL_CallFuncN)
{
    clearBody();
}

Vec2 GameObject::getSavePosition()
{
    return getPosition();
}

// The target is held as a plain pointer without being retained, so it must outlive this object or
// be replaced by null.
void GameObject::setSaveInstanceCallback(Ref* target, SEL_CallFuncN member)
{
    _saveInstanceTarget = target;
    _saveInstanceMember = member;
}

void GameObject::setCleanInstanceCallback(Ref* target, SEL_CallFuncN member)
{
    _cleanInstanceTarget = target;
    _cleanInstanceMember = member;
}

void GameObject::runAnimBonusScore()
{
    const int mark = LevelScore::getInstance()->getMark(getObjectType());
    // A kind worth nothing gets no label, rather than a "+0".
    if (mark == 0) return;
    char text[32];
    std::snprintf(text, sizeof text, "+%d", mark);
    Label* label = Label::createWithTTF(text, SCORE_FONT, SCORE_LABEL_FONT_SIZE_PT, Size::ZERO, TextHAlignment::CENTER);
    if (!label) return;
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    label->setColor(Color3B::WHITE);
    const Rect box = getBoundingBox();
    label->setPosition(Vec2(box.size.width / 2.f, box.size.height));
    addChild(label);
    // Growth runs alongside the sequence below: the label grows during the 0.5 s rise, then holds
    // for 0.6 s and fades for 0.5 s, 1.6 s in all.
    label->runAction(ScaleTo::create(SCORE_SCALE_SECONDS, SCORE_SCALE));
    label->runAction(Sequence::create(MoveBy::create(SCORE_RISE_SECONDS, Vec2(0.f, SCORE_LABEL_RISE_PT)),
                                      DelayTime::create(SCORE_HOLD_SECONDS), FadeOut::create(SCORE_FADE_SECONDS)));
}
