/*
 * Drives a fish that swims level, turns to chase and bites. move() adds up the distance swum and
 * allows an attack once it is long enough; revertDirection() resets that distance and starts a
 * timed chase, which update() ends. The chase and the bite have separate flags because they can
 * overlap, and both use track 0 of the skeleton. The looping chase sound is held by its id and is
 * stopped on each way out: chase over, death, saving and leaving the scene.
 */
#include "objects/enemies/TeethFish.h"

#include "engine/actions/Actions.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "objects/enemies/EnemyLooks.h"

using namespace stage;

GameObject* TeethFish::create(TILE_MAP_DATA& record)
{
    return createEnemyKind<TeethFish>(record, FRAME);
}

bool TeethFish::selfInit(TILE_MAP_DATA& record)
{
    initFromRecord(record);
    setObjectType(GAME_OBJECT_TYPE_2_TEETH_FISH);
    const Size size = getContentSize();
    if (loadSkeleton(enemy_looks::skeletonStem(SKELETON), SKIN, "swim", Vec2(size.width / 2.f, 0.f))) setOpacity(0);
    // The art faces left.
    if (_currentDirection == MOVE_DIRECTION_RIGHT) setScaleX(-getScaleX());
    setAttackRange(ATTACK_RANGE_COLUMNS);
    setBulletType(BULLET_TYPE_NONE);
    setCanShoot(false);
    setInterAttack(0.f);
    setCanAttack(true);
    loadEnemyConfig();
    placeFromRecord(record, false);
    return true;
}

Vec2 TeethFish::move()
{
    if (getIsDeath()) return Vec2::ZERO;
    const float s = getSpeed();
    // The speed is added once per call: at 2 points a call the sum passes 160 on the 81st.
    _distance += s;
    if (_distance > TURN_DISTANCE_PT) setCanAttack(true);
    return Vec2(_currentDirection == MOVE_DIRECTION_LEFT ? -s : s, 0.f);
}

bool TeethFish::revertDirection()
{
    _distance = 0.f;
    setCanAttack(false);
    BaseEnemy::revertDirection();
    // The old loop is stopped before its id is overwritten, as no later call could reach it.
    enemy_looks::stopSound(_chaseSoundId);
    _chaseSoundId = enemy_looks::playSound(CHASE_SOUND, true);
    if (_skeleton) _skeleton->setAnimation(0, "attack", true);
    _chaseTimer = 0.f;
    _chasing = true;
    return true;
}

void TeethFish::runAnimateAttack()
{
    if (_attacking || getIsDeath()) return;
    _attacking = true;
    enemy_looks::playSound(BITE_SOUND);
    if (!_skeleton) {
        // Without a skeleton no sequence runs to clear the flag, and the fish could never bite
        // again.
        _attacking = false;
        return;
    }
    _skeleton->setAnimation(0, "attack", false);
    _skeleton->stopAllActions();
    // Runs on the skeleton, so actions on the fish's own node are left alone. The flag stays set
    // for the whole bite and blocks another.
    _skeleton->runAction(Sequence::create(DelayTime::create(BITE_SECONDS), CallFunc::create([this] {
                                              _skeleton->setAnimation(0, "swim", true);
                                              _attacking = false;
                                          })));
}

void TeethFish::update(float dt)
{
    if (!_chasing) return;
    _chaseTimer += dt;
    if (_chaseTimer <= CHASE_SECONDS) return;
    _chasing = false;
    // A bite in progress keeps its animation; its own sequence returns to "swim" later.
    if (_skeleton && !_attacking && !getIsDeath()) _skeleton->setAnimation(0, "swim", true);
    enemy_looks::stopSound(_chaseSoundId);
}

void TeethFish::runAnimateDeath(Ref* target, SEL_CallFuncN member)
{
    BaseEnemy::runAnimateDeath(target, member);
    _chasing = false;
    enemy_looks::stopSound(_chaseSoundId);
    if (_cleanInstanceTarget && _cleanInstanceMember) (_cleanInstanceTarget->*_cleanInstanceMember)(this);
    // Cleared after the call, so the clean-up callback is not invoked a second time through these
    // members.
    _cleanInstanceTarget = nullptr;
    _cleanInstanceMember = nullptr;
    if (_skeleton) _skeleton->setAnimation(0, "death", false);
    Node* node = fadeNode();
    node->stopAllActions();
    node->runAction(Sequence::create(DelayTime::create(DEATH_LINGER_SECONDS), FadeOut::create(DEATH_FADE_SECONDS),
                                     CallFunc::create([this] { cleanMe(); })));
}

void TeethFish::saveInstaneState()
{
    enemy_looks::stopSound(_chaseSoundId);
    BaseEnemy::saveInstaneState();
}

void TeethFish::onExit()
{
    enemy_looks::stopSound(_chaseSoundId);
    BaseEnemy::onExit();
}
