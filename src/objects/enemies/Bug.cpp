/*
 * Runs a walking enemy that charges by rolling. Attack() only marks the bug busy and swaps its
 * look; move() then counts the distance rolled, and when the length is covered it restarts the
 * cooldown and restores the walking look. The looping roll sound is tracked by its id, so each way
 * out of a charge has to stop it: its normal end, death, saving and leaving the scene.
 */
#include "objects/enemies/Bug.h"

#include <box2d/box2d.h>

#include "engine/skeleton/SkeletonAnimation.h"
#include "objects/enemies/EnemyLooks.h"

using namespace stage;

GameObject* Bug::create(TILE_MAP_DATA& record)
{
    return createEnemyKind<Bug>(record, FRAME);
}

bool Bug::selfInit(TILE_MAP_DATA& record)
{
    initFromRecord(record);
    setObjectType(GAME_OBJECT_TYPE_2_BUG);
    const Size size = getContentSize();
    // The plain sprite is hidden only once the skeleton has loaded, so without a skeleton the
    // frame still shows.
    if (loadSkeleton(enemy_looks::skeletonStem(SKELETON), "", "run", Vec2(size.width / 2.f, SKELETON_Y_PT)))
        setOpacity(0);
    // The art faces right.
    if (_currentDirection == MOVE_DIRECTION_LEFT) setScaleX(-getScaleX());
    setAttackRange(ATTACK_RANGE_COLUMNS);
    setBulletType(BULLET_TYPE_NONE);
    setCanShoot(false);
    loadEnemyConfig();
    // Without a cooldown the bug may charge at once.
    startCooldownFromGap();
    placeFromRecord(record, true);
    return true;
}

void Bug::Attack(Ref* target, SEL_CallFuncN member)
{
    // One charge at a time, even if the cooldown ran out meanwhile.
    if (getIsBusy()) return;
    setAttackReceiver(target, member);
    runAttackAnimate();
    _interAttack = static_cast<float>(_reload);
    setIsBusy(true);
    // With a reload of 0 countCooldownFrame() returns early, so only restartCooldown() at the end
    // of the charge allows the next attack.
    setCanAttack(false);
}

void Bug::runAttackAnimate()
{
    enemy_looks::stopSound(_rollingSoundId);
    _rollingSoundId = enemy_looks::playSound(ROLL_SOUND, true);
    if (_skeleton) _skeleton->setAnimation(0, "attacking", true);
    changeFrameKeepingBottom(ROLL_FRAME);
}

void Bug::runDefaultAnimate()
{
    enemy_looks::stopSound(_rollingSoundId);
    if (_skeleton) {
        _skeleton->setAnimation(0, "attack_end", false);
        _skeleton->addAnimation(0, "run", true);
    }
    changeFrameKeepingBottom(FRAME);
}

// Changing the frame alone would move the bottom edge, as the position is the middle of the box.
// Going from a height of 40 to 60 raises the middle by 10. An existing body is rebuilt in its own
// world; without one, none is made.
void Bug::changeFrameKeepingBottom(const char* frame)
{
    const float oldHalfHeight = getContentSize().height / 2.f;
    setSpriteFrame(frame);
    const Size size = getContentSize();
    setPositionY(getPositionY() + size.height / 2.f - oldHalfHeight);
    if (_skeleton) _skeleton->setPositionX(size.width / 2.f);
    if (b2Body* body = getTag()) createBody(body->GetWorld());
}

Vec2 Bug::move()
{
    if (getIsDeath()) return deathFall();
    float s = getSpeed();
    if (getIsBusy()) {
        // A bug that cannot move (no speed in enemy.json) ends its charge at
        // once rather than rolling in place for ever.
        if (_rollDistance < _rollLength && s > 0.f) {
            s *= ROLL_SPEED_FACTOR;
            // At a speed of 2 each frame rolls 6 points, so 288 points take 48 frames and the 49th
            // ends the charge.
            _rollDistance += s;
        } else {
            // The charge is over: this frame the bug walks again.
            restartCooldown();
            runDefaultAnimate();
            _rollDistance = 0.f;
            setIsBusy(false);
        }
    }
    return Vec2(_currentDirection == MOVE_DIRECTION_LEFT ? -s : s, -GROUND_PUSH_PT);
}

void Bug::update(float dt)
{
    countCooldownFrame();
    if (_notHurt > 0.f) _notHurt -= dt;
}

void Bug::runAnimateDeath(Ref* target, SEL_CallFuncN member)
{
    BaseEnemy::runAnimateDeath(target, member);
    enemy_looks::stopSound(_rollingSoundId);
    if (_skeleton) {
        _skeleton->setAnimation(0, "hurt", false);
        _skeleton->addAnimation(0, "death", true);
    }
}

void Bug::saveInstaneState()
{
    // The sound loops, so it would play on after the bug is gone.
    enemy_looks::stopSound(_rollingSoundId);
    BaseEnemy::saveInstaneState();
}

void Bug::onExit()
{
    enemy_looks::stopSound(_rollingSoundId);
    BaseEnemy::onExit();
}
