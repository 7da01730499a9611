#pragma once
// The base of everything on a level map: a sprite with a kind, an optional
// Box2D sensor body that only detects touching, and the operations through
// which the map moves it, collides it with cells, saves it when it scrolls
// away and removes it when it leaves play.
#include "engine/core/Callbacks.h"
#include "engine/scene/Sprite.h"
#include "game/GameObjectTypes.h"

class b2Body;
class b2World;
class b2Shape;

class GameObject : public stage::Sprite {
public:
    // Box2D sensor fixture of the default body.
    static constexpr float BODY_DENSITY = 10.f;
    static constexpr float BODY_FRICTION = 0.2f;
    // The score label that rises over a kill or pick-up.
    static constexpr float SCORE_LABEL_FONT_SIZE_PT = 18.f;
    static constexpr float SCORE_LABEL_RISE_PT = 32.f;

    // A plain object with no picture (kinds use their own create).
    static GameObject* create();
    ~GameObject() override;

    // Node tags stay reachable next to the body accessor below.
    using stage::Node::getTag;

    virtual JUMP_DIRECTION getJumpDirection() { return _jumpDirection; }
    virtual void setJumpDirection(JUMP_DIRECTION direction) { _jumpDirection = direction; }
    virtual float getMoveStep() { return _moveStep; }
    virtual void setMoveStep(float step) { _moveStep = step; }
    // A dynamic sensor box the size of the bounding box, following the node.
    virtual void createBody(b2World* world);
    virtual void updateBodyPosition();
    // The contact body (null when none). The node's tag is `getTag() const`.
    virtual b2Body* getTag() { return _body; }
    virtual void clearBody();
    // Leaves play for good: tells the map, then leaves the scene graph.
    virtual void removeInstance();
    // Scrolled out of the active window: the map keeps a record, then the
    // node goes.
    virtual void saveInstaneState();
    virtual void setFrame(int frame);
    // This frame's displacement.
    virtual stage::Vec2 move();
    // Landed; false stops the map's handling of the landing.
    virtual bool resetVerticalVelocity();
    // Blocked sideways; whether the map goes on with the object this frame.
    virtual bool revertDirection();
    virtual CELL_COORDINATE getInitCoordinate() { return _initCoordinate; }
    virtual void setInitCoordinate(CELL_COORDINATE coordinate) { _initCoordinate = coordinate; }
    virtual bool getCanShoot() { return _canShoot; }
    virtual void setCanShoot(bool canShoot) { _canShoot = canShoot; }
    virtual BULLET_TYPE getBulletType() { return _bulletType; }
    virtual void setBulletType(BULLET_TYPE type) { _bulletType = type; }
    virtual MOVE_DIRECTION getCurrentDirection() { return _currentDirection; }
    virtual void setCurrentDirection(MOVE_DIRECTION direction) { _currentDirection = direction; }
    virtual bool getIsHorizalBullet() { return _isHorizalBullet; }
    virtual void setIsHorizalBullet(bool horizontal) { _isHorizalBullet = horizontal; }
    // Edges of the bounding box in the parent's space.
    virtual float getLeft();
    virtual float getTop();
    virtual float getBottom();
    virtual float getRight();
    virtual void cleanMe();
    // Whether a terrain object stops the hero's head.
    virtual bool isAllowCollide();
    virtual bool canCollideWith(GameObject* other);
    virtual bool canCollideTopWith(GameObject* other);
    virtual bool canCollideLeftWith(GameObject* other);
    virtual bool canCollideRightWith(GameObject* other);
    virtual bool canCollideBottomWith(GameObject* other);
    // The map reports a hit and hands over one of its members, which the
    // object calls back (maybe after an animation) with a node.
    virtual void collideAtBottom(stage::Ref* target, stage::SEL_CallFuncN member);
    virtual void collideAtTop(stage::Ref* target, stage::SEL_CallFuncN member);
    virtual void collideAtLeft(stage::Ref* target, stage::SEL_CallFuncN member);
    virtual void collideAtRight(stage::Ref* target, stage::SEL_CallFuncN member);
    // Writes the kind and its state into the record the map keeps.
    virtual void serializedInstanceData(TILE_MAP_DATA& record);
    virtual void runAnimateDeath(stage::Ref* target, stage::SEL_CallFuncN member);
    virtual GAME_OBJECT_TYPE_2 getObjectType() { return _objectType; }
    virtual void setObjectType(GAME_OBJECT_TYPE_2 type) { _objectType = type; }
    virtual bool getIsCollect() { return _isCollect; }
    virtual void setIsCollect(bool collect) { _isCollect = collect; }
    // Where the object's cell is looked up when it is saved or removed.
    virtual stage::Vec2 getSavePosition();
    virtual bool getIsDeath() { return _isDeath; }
    virtual void setIsDeath(bool death) { _isDeath = death; }

    void setSaveInstanceCallback(stage::Ref* target, stage::SEL_CallFuncN member);
    void setCleanInstanceCallback(stage::Ref* target, stage::SEL_CallFuncN member);
    // "+N" rising over the object, N the level score's mark for its kind.
    void runAnimBonusScore();

protected:
    GameObject() = default;
    // Replaces the body with a dynamic one in `world` that carries this
    // object and one sensor fixture of `shape`, placed at the node.
    void createSensorBody(b2World* world, const b2Shape& shape);

    JUMP_DIRECTION _jumpDirection = JUMP_DIRECTION_DOWN;
    float _moveStep = 0.f;
    CELL_COORDINATE _initCoordinate;
    bool _canShoot = false;
    BULLET_TYPE _bulletType = BULLET_TYPE_NONE;
    MOVE_DIRECTION _currentDirection = MOVE_DIRECTION_RIGHT;
    bool _isHorizalBullet = false;
    GAME_OBJECT_TYPE_2 _objectType = GAME_OBJECT_TYPE_2_NONE;
    bool _isCollect = false;
    b2Body* _body = nullptr;
    stage::Ref* _saveInstanceTarget = nullptr;
    stage::SEL_CallFuncN _saveInstanceMember = nullptr;
    stage::Ref* _cleanInstanceTarget = nullptr;
    stage::SEL_CallFuncN _cleanInstanceMember = nullptr;
    bool _isDeath = false;
};
