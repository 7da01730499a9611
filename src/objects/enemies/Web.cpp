/*
 * Builds a web that stays where it is placed and switches between two looks, one while it holds
 * the hero and one when it lets go. Both switches do nothing without a skeleton, and the saved
 * position is the record's own.
 */
#include "objects/enemies/Web.h"

#include "engine/actions/Actions.h"
#include "engine/skeleton/SkeletonAnimation.h"

using namespace stage;

Web* Web::create(TILE_MAP_DATA& record)
{
    return createEnemyKind<Web>(record, FRAME);
}

bool Web::selfInit(TILE_MAP_DATA& record)
{
    initFromRecord(record);
    setObjectType(GAME_OBJECT_TYPE_2_WEB);
    // Taken straight from the record, so that saving does not depend on what placeFromRecord()
    // does to the node's position.
    _startPosition = record.position;
    _interAttack = INTER_ATTACK_SECONDS;
    _canAttack = true;
    setBulletType(BULLET_TYPE_NONE);
    const Size size = getContentSize();
    // The frame only gives the web its box when the skeleton draws it.
    if (loadSkeleton(SKELETON_STEM, "", "idle", Vec2(size.width / 2.f, size.height / 2.f))) setOpacity(0);
    loadEnemyConfig();
    placeFromRecord(record, true);
    return true;
}

void Web::setAnimateBinding()
{
    if (_skeleton) _skeleton->setAnimation(0, "move", true);
}

void Web::setNormalAnimate()
{
    if (_skeleton) _skeleton->setAnimation(0, "idle", false);
}

void Web::runAnimateDeath(Ref* target, SEL_CallFuncN member)
{
    BaseEnemy::runAnimateDeath(target, member);
    Node* node = fadeNode();
    node->stopAllActions();
    // removeInstance() comes last in the sequence, so the web stays until its fade has finished.
    node->runAction(Sequence::create(FadeOut::create(DEATH_FADE_SECONDS), CallFunc::create([this] { removeInstance(); })));
}

void Web::serializedInstanceData(TILE_MAP_DATA& record)
{
    record.type = GAME_OBJECT_TYPE_2_WEB;
    record.moveDirection = _moveDirection;
    record.position = _startPosition;
}
