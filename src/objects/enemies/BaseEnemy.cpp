/*
 * Turns map properties and records into enemies and supplies the behaviour they share, from set-up
 * to saving. parse fills a record, create passes it to the factory of its type, and the kind's own
 * set-up then uses the helpers here. Attack stores a receiver, and createBullet later calls it
 * with the projectile. Death runs in stages linked by the death flag and _verticalVelocity:
 * runAnimateDeath marks the enemy dead, deathFall supplies the falling steps, and landing in
 * resetVerticalVelocity starts the fade that ends in cleanMe.
 */
#include "objects/enemies/BaseEnemy.h"

#include "engine/actions/Actions.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "game/EnemyConfigInfo.h"
#include "objects/enemies/BaseBullet.h"
#include "objects/enemies/BoxTrap.h"
#include "objects/enemies/BrakkLaoDaiBoss.h"
#include "objects/enemies/BurnObject.h"
#include "objects/enemies/Bug.h"
#include "objects/enemies/CanivorousFlower.h"
#include "objects/enemies/LongXayDa.h"
#include "objects/enemies/PoisonButterfly.h"
#include "objects/enemies/RedFaceMonkey.h"
#include "objects/enemies/SpinePorcupine.h"
#include "objects/enemies/SpineTrap.h"
#include "objects/enemies/SpineTrap1.h"
#include "objects/enemies/SpineTurtle.h"
#include "objects/enemies/TeethFish.h"
#include "objects/enemies/TeskDaiCaBoss.h"
#include "objects/enemies/VommSatThuBoss.h"
#include "objects/enemies/Web.h"
#include "objects/enemies/ZuvSieuNhan.h"

using namespace stage;

void BaseEnemy::parse(const ValueMap& properties, TILE_MAP_DATA& record)
{
    auto name = properties.find("ObjectType");
    if (name == properties.end()) return;
    const GAME_OBJECT_TYPE_2 type = getEnemyType(name->second.asString());
    if (type == GAME_OBJECT_TYPE_2_NONE) return;
    auto direction = properties.find("MoveDirection");
    if (direction != properties.end()) record.moveDirection = direction->second.asString();
    if (type == GAME_OBJECT_TYPE_2_SPINE_TRAP1) {
        // Sliding spikes: seconds in each place, and whether they start out.
        auto timer = properties.find("Timer");
        // An absent Timer or IsVisible leaves the value already in the record.
        if (timer != properties.end()) record.intValue = timer->second.asInt();
        auto visible = properties.find("IsVisible");
        if (visible != properties.end()) record.flag = visible->second.asBool();
    }
    record.type = type;
}

GameObject* BaseEnemy::create(TILE_MAP_DATA& record)
{
    switch (record.type) {
    case GAME_OBJECT_TYPE_2_BUG:
        return Bug::create(record);
    case GAME_OBJECT_TYPE_2_SPINE_TURTLE:
        return SpineTurtle::create(record);
    case GAME_OBJECT_TYPE_2_SPINE_PORCUPINE:
        return SpinePorcupine::create(record);
    case GAME_OBJECT_TYPE_2_POISON_BUTTERFLY:
        return PoisonButterfly::create(record);
    case GAME_OBJECT_TYPE_2_RED_FACE_MONKEY:
        return RedFaceMonkey::create(record);
    case GAME_OBJECT_TYPE_2_CANIVOROUS_FLOWER:
        return CanivorousFlower::create(record);
    case GAME_OBJECT_TYPE_2_TEETH_FISH:
        return TeethFish::create(record);
    case GAME_OBJECT_TYPE_2_BURN_OBJECT:
        return BurnObject::create(record);
    case GAME_OBJECT_TYPE_2_LONG_XAY_DA:
        return LongXayDa::create(record);
    case GAME_OBJECT_TYPE_2_BRAKK_LAO_DAI_BOSS:
        return BrakkLaoDaiBoss::create(record);
    case GAME_OBJECT_TYPE_2_TESK_DAI_CA_BOSS:
        return TeskDaiCaBoss::create(record);
    case GAME_OBJECT_TYPE_2_VOMM_SAT_THU_BOSS:
        return VommSatThuBoss::create(record);
    case GAME_OBJECT_TYPE_2_ZUV_SIEU_NHAN_BOSS:
        return ZuvSieuNhan::create(record);
    case GAME_OBJECT_TYPE_2_BOX_TRAP:
        return BoxTrap::create(record);
    case GAME_OBJECT_TYPE_2_WEB:
        return Web::create(record);
    case GAME_OBJECT_TYPE_2_SPINE_TRAP:
        return SpineTrap::create(record);
    case GAME_OBJECT_TYPE_2_SPINE_TRAP1:
        return SpineTrap1::create(record);
    default:
        return nullptr;
    }
}

BaseEnemy::~BaseEnemy()
{
    // Balances the retain in loadSkeleton; the parent's hold on its child is separate.
    if (_skeleton) _skeleton->release();
}

// ---------------------------------------------------------------- set-up

void BaseEnemy::selfInit()
{
    // Only the exact text "Left" faces left; an empty or different text faces right.
    _currentDirection = _moveDirection == "Left" ? MOVE_DIRECTION_LEFT : MOVE_DIRECTION_RIGHT;
    _verticalVelocity = 0.f;
    _flippedX = false;
    _flippedY = false;
    _busy = false;
    setGlobalZOrder(static_cast<float>(ENEMY_GLOBAL_Z));
    setCanShoot(false);
}

void BaseEnemy::initFromRecord(const TILE_MAP_DATA& record)
{
    // The text has to be stored first, since selfInit derives the facing from it.
    _moveDirection = record.moveDirection;
    selfInit();
}

void BaseEnemy::placeFromRecord(const TILE_MAP_DATA& record, bool standsOnCell)
{
    setInitCoordinate(CELL_COORDINATE(record.row, record.column));
    if (standsOnCell) {
        // Takes the record's position as the cell's centre, goes down to the cell's floor and up
        // by half the sprite. With a cell of 32 and a sprite 20 high, y changes by -16 + 10 = -6.
        // The frame and scale must be set before this, as the bounding box depends on them.
        setPosition(Vec2(record.position.x, record.position.y - CELL_SIZE / 2.f + getBoundingBox().size.height / 2.f));
    } else {
        setPosition(record.position);
    }
}

void BaseEnemy::loadEnemyConfig()
{
    const EnemyConfigInfo* config = EnemyConfigInfo::getInstance();
    // The values are looked up by object type, so a kind must set its type before calling this.
    const GAME_OBJECT_TYPE_2 type = getObjectType();
    setSpeed(config->getSpeed(type));
    setGap(config->getGapBetweenTwoAttack(type));
    setDamage(config->getDamagePerHit(type));
    setFreeze(config->getFreezeDuration(type));
}

SkeletonAnimation* BaseEnemy::loadSkeleton(const std::string& stem, const std::string& skin,
                                           const std::string& animation, const Vec2& position)
{
    // The old skeleton is dropped and the pointer cleared before loading, so a failed load leaves
    // null and fadeNode falls back to the enemy itself.
    if (_skeleton) {
        _skeleton->removeFromParentAndCleanup(true);
        _skeleton->release();
        _skeleton = nullptr;
    }
    SkeletonAnimation* skeleton = SkeletonAnimation::createWithFile(stem + ".json", stem + ".atlas", SKELETON_SCALE);
    if (!skeleton) return nullptr;
    skeleton->retain();
    _skeleton = skeleton;
    if (!skin.empty() && skin != "default") skeleton->setSkin(skin);
    skeleton->setGlobalZOrder(static_cast<float>(ENEMY_GLOBAL_Z));
    skeleton->setPosition(position);
    if (!animation.empty()) skeleton->setAnimation(0, animation, true);
    addChild(skeleton);
    return skeleton;
}

void BaseEnemy::setAttackReceiver(Ref* target, SEL_CallFuncN member)
{
    // The target is stored as a plain pointer without a retain, so it has to outlive its use in
    // createBullet.
    _attackTarget = target;
    _attackMember = member;
}

// ---------------------------------------------------------------- movement

Vec2 BaseEnemy::move()
{
    return Vec2::ZERO;
}

Vec2 BaseEnemy::deathFall()
{
    // From rest the steps are -0.4, -0.8, -1.2 and so on. After a terrain knock of 4 they begin at
    // 3.6 and reach 0 on the tenth call, a rise of 18 points before the fall.
    _verticalVelocity -= DEATH_FALL_ACCELERATION_PT;
    return Vec2(0.f, _verticalVelocity);
}

bool BaseEnemy::revertDirection()
{
    _currentDirection = _currentDirection == MOVE_DIRECTION_LEFT ? MOVE_DIRECTION_RIGHT : MOVE_DIRECTION_LEFT;
    // Negating keeps the size of a scaled enemy and mirrors its child skeleton along with it.
    setScaleX(-getScaleX());
    return true;
}

void BaseEnemy::revertDirectionVertical()
{
    _jumpDirection = _jumpDirection == JUMP_DIRECTION_UP ? JUMP_DIRECTION_DOWN : JUMP_DIRECTION_UP;
}

void BaseEnemy::setAniamte(MOVE_DIRECTION direction)
{
    _currentDirection = direction;
}

Node* BaseEnemy::fadeNode()
{
    return _skeleton ? static_cast<Node*>(_skeleton) : static_cast<Node*>(this);
}

bool BaseEnemy::resetVerticalVelocity()
{
    _verticalVelocity = 0.f;
    if (!getIsDeath()) return true;
    // Landed after its death fall: out of the map's lists now, gone once
    // the fade is over. A second landing does not start a second fade.
    if (_cleanInstanceTarget && _cleanInstanceMember) (_cleanInstanceTarget->*_cleanInstanceMember)(this);
    // Clearing the receiver keeps a later landing from reporting the same enemy twice.
    _cleanInstanceTarget = nullptr;
    _cleanInstanceMember = nullptr;
    Node* node = fadeNode();
    // Stopping earlier actions first leaves a single fade, and a single cleanMe, pending on this
    // node.
    node->stopAllActions();
    node->runAction(
        Sequence::create(FadeOut::create(DEATH_FADE_SECONDS), CallFunc::create([this] { cleanMe(); })));
    return true;
}

// ---------------------------------------------------------------- death

void BaseEnemy::runAnimateDeath(Ref*, SEL_CallFuncN)
{
    setIsDeath(true);
    clearBody();
}

void BaseEnemy::runAnimateDeathbyTerrain(Ref* target, SEL_CallFuncN member)
{
    // Set before the death starts, so that deathFall carries the enemy up before it drops.
    setVerticalVelocity(TERRAIN_KNOCK_VELOCITY_PT);
    runAnimateDeath(target, member);
}

void BaseEnemy::applyForce(GameObject* other, float)
{
    clearBody();
    flipY();
    const Vec2 p = getPosition();
    // An enemy at x 100 hit from x 150 gets d = -64: it bends through x 68, 96 points up, and ends
    // at x 36. With no other object, or one at the same x, it goes right.
    const float d = other && p.x < other->getPositionX() ? -KNOCK_OFF_SIDE_PT : KNOCK_OFF_SIDE_PT;
    BezierConfig arc;
    arc.controlPoint_1 = p;
    arc.controlPoint_2 = Vec2(p.x + d / 2.f, p.y + KNOCK_OFF_RISE_PT);
    arc.endPosition = Vec2(p.x + d, KNOCK_OFF_END_Y_PT);
    // Has to come before runAction, or it would cancel the arc as well.
    stopAllActions();
    runAction(Sequence::create(BezierTo::create(KNOCK_OFF_SECONDS, arc), CallFunc::create([this] { clean(); })));
}

void BaseEnemy::flipX()
{
    _flippedX = !_flippedX;
    setFlippedX(_flippedX);
}

void BaseEnemy::flipY()
{
    _flippedY = !_flippedY;
    setFlippedY(_flippedY);
    // The sprite's flip flag does not reach a child node, so the skeleton is turned over through
    // its scale; a second call restores both.
    if (_skeleton) _skeleton->setScaleY(-_skeleton->getScaleY());
}

void BaseEnemy::clean()
{
    removeInstance();
}

// ---------------------------------------------------------------- attacks

void BaseEnemy::Attack(Ref* target, SEL_CallFuncN member)
{
    setAttackReceiver(target, member);
}

void BaseEnemy::createBullet()
{
    // Gives null unless this enemy may shoot. selfInit switches shooting off, so a kind that fires
    // has to switch it on afterwards.
    GameObject* bullet = BaseBullet::create(this);
    if (!bullet) return;
    bullet->setPosition(getPosition());
    if (_attackTarget && _attackMember) (_attackTarget->*_attackMember)(bullet);
}

// ---------------------------------------------------------------- saving

void BaseEnemy::saveInstaneState()
{
    if (getIsDeath()) {
        removeInstance();
        return;
    }
    clearBody();
    GameObject::saveInstaneState();
}

void BaseEnemy::serializedInstanceData(TILE_MAP_DATA& record)
{
    record.type = getObjectType();
    // Writes the stored text, not the current facing. revertDirection leaves that text alone, so
    // an enemy saved after turning round starts again in its first direction.
    record.moveDirection = _moveDirection;
}
