/*
 * Drives a block that gives up one star and then stays in place as a used block that still hops.
 * The record's treasure field carries the used state instead of a content code: selfInit() reads
 * it to choose the picture, and serializedInstanceData() writes it back, so a used block stays
 * used when it is rebuilt. A hit from below raises the force and starts the hop, and the first
 * such hit also switches the state and sends out the star.
 */
#include "objects/terrain/TreasureSecret.h"

#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/LevelScore.h"
#include "objects/bonus/BaseBonus.h"

using namespace stage;

void TreasureSecret::parse(const ValueMap&, TILE_MAP_DATA& record)
{
    record.type = GAME_OBJECT_TYPE_2_TREASURE_SECRET;
}

TreasureSecret* TreasureSecret::create(TILE_MAP_DATA& record)
{
    return createTerrainKind<TreasureSecret>(record, FRAME);
}

std::string TreasureSecret::worldFrame(const char* pattern)
{
    char name[64];
    // The pattern must hold one integer placeholder; a name over 63 characters is cut short.
    std::snprintf(name, sizeof name, pattern, LevelScore::getInstance()->getCurrentWorld());
    return name;
}

void TreasureSecret::selfInit(TILE_MAP_DATA& record)
{
    initFromRecord(record, GAME_OBJECT_TYPE_2_TREASURE_SECRET);
    setGlobalZOrder(TREASURE_GLOBAL_Z);
    _solid = true;
    _treasureState = record.treasureType;
    if (_treasureState == STATE_USED) {
        setSpriteFrame(worldFrame(USED_FRAME));
    } else {
        setSpriteFrame(worldFrame(STAR_FRAME_1));
        runAnim();
    }
}

void TreasureSecret::runAnim()
{
    Animation* animation = Animation::create();
    for (const char* pattern : {STAR_FRAME_1, STAR_FRAME_2}) {
        if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(worldFrame(pattern)))
            animation->addSpriteFrame(frame);
    }
    // With too few frames to alternate, the picture stays still.
    if (animation->getFrames().size() < 2) return;
    animation->setDelayPerUnit(STAR_FRAME_SECONDS);
    runAction(RepeatForever::create(Animate::create(animation)));
}

void TreasureSecret::collideAtBottom(Ref* target, SEL_CallFuncN member)
{
    _force = 1.f;
    if (!target || !_solid) {
        // Nothing hops, so nothing would take the force back: it lasts as
        // long as a hop's rise would.
        if (!_bumping) {
            runAction(
                Sequence::create(DelayTime::create(BUMP_HALF_SECONDS), CallFunc::create([this] { resetForce(); })));
        }
        return;
    }
    handleCollideAtBottom();
    // A used block hops and does no more.
    if (_treasureState == STATE_USED) return;
    // Must follow the hop, whose stopAllActions() ends the star frames; a running swap would paint
    // over the used frame. It also precedes the star, so a star that fails to build is not tried
    // again.
    changeToZero();
    createObjectWhenCollide(target, member);
}

void TreasureSecret::handleCollideAtBottom()
{
    // The hop already running will clear the force that this hit has just set.
    if (_bumping) return;
    // Also drops a pending force reset from an earlier hit; the hop brings its own.
    stopAllActions();
    _bumping = true;
    runAction(Sequence::create(MoveBy::create(BUMP_HALF_SECONDS, Vec2(0.f, BUMP_HEIGHT_PT)),
                               CallFunc::create([this] { resetForce(); }),
                               MoveBy::create(BUMP_HALF_SECONDS, Vec2(0.f, -BUMP_HEIGHT_PT)),
                               // A bump reported while this one ran set the force again.
                               CallFunc::create([this] {
                                   resetForce();
                                   resetMove();
                               })));
}

void TreasureSecret::changeToZero()
{
    _treasureState = STATE_USED;
    setSpriteFrame(worldFrame(USED_FRAME));
}

void TreasureSecret::createObjectWhenCollide(Ref* target, SEL_CallFuncN member)
{
    TILE_MAP_DATA record;
    record.type = GAME_OBJECT_TYPE_2_STAR;
    record.position = getPosition();
    record.row = getInitCoordinate().row;
    record.column = getInitCoordinate().column;
    record.flag = true;
    record.intValue = 0;
    record.treasureType = TREASURE_NONE;
    record.randomKey = -1;
    record.seed = -1;
    GameObject* star = BaseBonus::create(record);
    if (!star) {
        STAGE_LOG_WARN("TreasureSecret: the star could not be built; the block is used all the same");
        return;
    }
    if (target && member) (target->*member)(star);
}

void TreasureSecret::serializedInstanceData(TILE_MAP_DATA& record)
{
    record.type = GAME_OBJECT_TYPE_2_TREASURE_SECRET;
    record.treasureType = _treasureState;
}
