/*
 * Runs a rooted enemy with a bite and a delayed removal after death. update() counts the cooldown
 * in frames, and runAnimateAttack() bites only when it has run out, then starts it again. Death
 * reports to the clean-up receiver at once, while the flower itself stays to play its animation
 * and fade.
 */
#include "objects/enemies/CanivorousFlower.h"

#include "engine/actions/Actions.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "objects/enemies/EnemyLooks.h"

using namespace stage;

GameObject* CanivorousFlower::create(TILE_MAP_DATA& record)
{
    return createEnemyKind<CanivorousFlower>(record, FRAME);
}

bool CanivorousFlower::selfInit(TILE_MAP_DATA& record)
{
    initFromRecord(record);
    setObjectType(GAME_OBJECT_TYPE_2_CANIVOROUS_FLOWER);
    const Size size = getContentSize();
    // Never mirrored: the flower looks straight out.
    if (loadSkeleton(enemy_looks::skeletonStem(SKELETON), "", "idle", Vec2(size.width / 2.f, SKELETON_Y_PT)))
        setOpacity(0);
    setAttackRange(ATTACK_RANGE_COLUMNS);
    setBulletType(BULLET_TYPE_NONE);
    setCanShoot(false);
    loadEnemyConfig();
    startCooldownFromGap();
    placeFromRecord(record, false);
    // getSavePosition() returns this, so the flower is saved at the record's position, not at the
    // one placeFromRecord() gave it.
    _startPosition = record.position;
    return true;
}

void CanivorousFlower::runAnimateAttack()
{
    if (!getCanAttack() || getIsDeath()) return;
    if (_skeleton) {
        _skeleton->setAnimation(0, "attack", false);
        // Drops a return to idle still pending from an earlier bite, which would cut this one
        // short.
        _skeleton->stopAllActions();
        _skeleton->runAction(Sequence::create(DelayTime::create(BITE_SECONDS), CallFunc::create([this] {
                                                  _skeleton->setAnimation(0, "idle", true);
                                              })));
    }
    enemy_looks::playSound(BITE_SOUND);
    restartCooldown();
}

void CanivorousFlower::update(float)
{
    countCooldownFrame();
}

void CanivorousFlower::runAnimateDeath(Ref* target, SEL_CallFuncN member)
{
    BaseEnemy::runAnimateDeath(target, member);
    if (_cleanInstanceTarget && _cleanInstanceMember) (_cleanInstanceTarget->*_cleanInstanceMember)(this);
    // Cleared after the call so that the receiver is not told twice.
    _cleanInstanceTarget = nullptr;
    _cleanInstanceMember = nullptr;
    if (_skeleton) {
        _skeleton->setAnimation(0, "hurt", false);
        _skeleton->addAnimation(0, "death", true);
    }
    Node* node = fadeNode();
    node->stopAllActions();
    // One second of waiting and one of fading, so cleanMe() runs about two seconds after death.
    node->runAction(Sequence::create(DelayTime::create(DEATH_LINGER_SECONDS), FadeOut::create(DEATH_FADE_SECONDS),
                                     CallFunc::create([this] { cleanMe(); })));
}
