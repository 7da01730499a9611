/*
 * Runs a block's whole life from map record to break. A hit goes through open(), which builds the
 * content, hands it to the caller's member function, and then calls removeInstance() to take the
 * block out of play and start its break. Two flags guard against a second opening: the hit from
 * below tests _solid, the side hits test the death flag, and removeInstance() changes both
 * together. The node itself outlives the opening, because the break skeleton plays as its child,
 * and clean() is called only after that.
 */
#include "objects/terrain/TreasureRock.h"

#include <bitset>
#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "game/LevelScore.h"
#include "objects/bonus/BaseBonus.h"
#include "objects/enemies/BaseEnemy.h"

using namespace stage;

namespace {

// A kind the block could not build is named once, not at every block.
void logUnbuiltOnce(GAME_OBJECT_TYPE_2 type)
{
    static std::bitset<GAME_OBJECT_TYPE_2_COUNT> logged;
    // The range test comes first because bitset::test() throws on an index past its size.
    if (type < 0 || type >= GAME_OBJECT_TYPE_2_COUNT || logged.test(static_cast<std::size_t>(type))) return;
    logged.set(static_cast<std::size_t>(type));
    STAGE_LOG_WARN("TreasureRock: kind %d could not be built; the block opens empty", static_cast<int>(type));
}

} // namespace

void TreasureRock::parse(const ValueMap& properties, TILE_MAP_DATA& record)
{
    const Value* image = findProperty(properties, "ImageIndex");
    const Value* treasure = findProperty(properties, "Treasure");
    const Value* amount = findProperty(properties, "Amount");
    // With one of the three missing the record keeps the kind it came with.
    if (!image || !treasure || !amount) return;
    record.imageName = image->asString();
    record.treasureType = ::getTreasureType(treasure->asString());
    record.intValue = amount->asInt();
    const Value* key = findProperty(properties, "RandomKey");
    // Both numbers must be above 0 or neither counts: RandomKey 3 with Seed 7 is kept as 3 and 7,
    // while RandomKey 3 with Seed 0 gives -1 and -1.
    const Value* seed = key && key->asInt() > 0 ? findProperty(properties, "Seed") : nullptr;
    if (key && seed && key->asInt() > 0 && seed->asInt() > 0) {
        record.randomKey = key->asInt();
        record.seed = seed->asInt();
    } else {
        record.randomKey = -1;
        record.seed = -1;
    }
    record.type = GAME_OBJECT_TYPE_2_TREASURE_ROCK;
}

TreasureRock* TreasureRock::create(TILE_MAP_DATA& record)
{
    return createTerrainKind<TreasureRock>(record, record.imageName);
}

GAME_OBJECT_TYPE_2 TreasureRock::getObjectTypeForTreasure(int treasure)
{
    switch (treasure) {
    case TREASURE_COIN:
        return GAME_OBJECT_TYPE_2_COIN;
    case TREASURE_KEM:
        return GAME_OBJECT_TYPE_2_KEM;
    case TREASURE_LIFE:
        return GAME_OBJECT_TYPE_2_LIFE;
    case TREASURE_BLOOD:
        return GAME_OBJECT_TYPE_2_BLOOD;
    case TREASURE_GEM:
        return GAME_OBJECT_TYPE_2_GEM;
    case TREASURE_SPINE_TURTLE:
        return GAME_OBJECT_TYPE_2_SPINE_TURTLE;
    case TREASURE_SPINE_PORCUPINE:
        return GAME_OBJECT_TYPE_2_SPINE_PORCUPINE;
    case TREASURE_BUG:
        return GAME_OBJECT_TYPE_2_BUG;
    case TREASURE_POISON_BUTTERFLY:
        return GAME_OBJECT_TYPE_2_POISON_BUTTERFLY;
    case TREASURE_BOX_TRAP:
        return GAME_OBJECT_TYPE_2_BOX_TRAP;
    // An empty block and an unknown code both end here, and createObjectWhenCollide() then builds
    // nothing.
    default:
        return GAME_OBJECT_TYPE_2_NONE;
    }
}

void TreasureRock::selfInit(TILE_MAP_DATA& record)
{
    initFromRecord(record, GAME_OBJECT_TYPE_2_TREASURE_ROCK);
    setGlobalZOrder(TREASURE_GLOBAL_Z);
    _treasureType = record.treasureType;
    _amount = record.intValue;
    _imageName = record.imageName;
    _solid = true;
    // An empty block keeps the frame it was created with; a full one replaces its own tile with
    // the question frames.
    if (_treasureType != TREASURE_NONE) {
        setSpriteFrame(FULL_FRAME);
        runAnim();
    }
}

void TreasureRock::runAnim()
{
    Animation* animation = Animation::create();
    for (const char* name : {FULL_FRAME, FULL_FRAME_2}) {
        if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name))
            animation->addSpriteFrame(frame);
    }
    // One frame cannot alternate, so the block keeps the still picture selfInit() gave it.
    if (animation->getFrames().size() < 2) return;
    animation->setDelayPerUnit(FULL_FRAME_SECONDS);
    runAction(RepeatForever::create(Animate::create(animation)));
}

GameObject* TreasureRock::createObjectWhenCollide()
{
    // Scored before the content is looked at, so an empty block counts too.
    LevelScore::getInstance()->insertAnObject(GAME_OBJECT_TYPE_2_TREASURE_ROCK, 1);
    GameObject* object = nullptr;
    const GAME_OBJECT_TYPE_2 type = getObjectTypeForTreasure(_treasureType);
    if (type != GAME_OBJECT_TYPE_2_NONE) {
        TILE_MAP_DATA record;
        record.type = type;
        record.position = getPosition();
        record.row = getInitCoordinate().row;
        record.column = getInitCoordinate().column;
        record.moveDirection = "Left";
        record.intValue = _amount;
        record.flag = true;
        record.treasureType = TREASURE_NONE;
        record.randomKey = -1;
        record.seed = -1;
        if (isBonusType(type)) {
            object = BaseBonus::create(record);
            if (auto* bonus = dynamic_cast<BaseBonus*>(object)) bonus->setAmount(_amount);
        } else {
            object = BaseEnemy::create(record);
        }
        if (!object) logUnbuiltOnce(type);
    }
    playTerrainSound(SOUND);
    return object;
}

void TreasureRock::open(Ref* target, SEL_CallFuncN member, bool pop)
{
    GameObject* object = createObjectWhenCollide();
    // An enemy keeps the speed it was built with, and so does a bonus let out by a side hit.
    if (object && pop && isBonusType(object->getObjectType())) {
        if (auto* bonus = dynamic_cast<BaseBonus*>(object)) {
            bonus->setVerticalVelocity(POP_VERTICAL_VELOCITY);
            bonus->setHorizontalVelocity(POP_HORIZONTAL_VELOCITY);
        }
    }
    if (object && target && member) (target->*member)(object);
    // Comes last, and for an empty or unbuilt block too: the content is handed over before the map
    // is told that the block is gone.
    removeInstance();
}

void TreasureRock::collideAtBottom(Ref* target, SEL_CallFuncN member)
{
    if (!_solid) return;
    open(target, member, true);
}

// An ice cream can reach a block only while its cell is solid; an opened
// block is gone from its cell, and releases nothing a second time.
void TreasureRock::collideAtLeft(Ref* target, SEL_CallFuncN member)
{
    if (getIsDeath()) return;
    open(target, member, false);
}

void TreasureRock::collideAtRight(Ref* target, SEL_CallFuncN member)
{
    if (getIsDeath()) return;
    open(target, member, false);
}

void TreasureRock::removeInstance()
{
    if (getIsDeath()) return;
    // Both flags change before the callback runs, so a call back into this method returns at the
    // guard, and the callback already sees shouldRemoveTerrain() answer true.
    setIsDeath(true);
    _solid = false;
    setOpacity(0);
    if (_cleanInstanceTarget && _cleanInstanceMember) (_cleanInstanceTarget->*_cleanInstanceMember)(this);
    runAnimBonusScore();
    runAnimBreak();
}

void TreasureRock::runAnimBreak()
{
    char stem[96];
    // The pattern takes the world number: in world 2 a full block gives the stem
    // "spine/background/World2_tile_question_sign", to which the two file endings are added.
    std::snprintf(stem, sizeof stem, _treasureType == TREASURE_NONE ? EMPTY_BREAK_SKELETON : FULL_BREAK_SKELETON,
                  LevelScore::getInstance()->getCurrentWorld());
    const std::string json = std::string(stem) + ".json";
    _breakSkeleton = SkeletonAnimation::createWithFile(json, std::string(stem) + ".atlas", BREAK_SCALE);
    if (!_breakSkeleton) {
        STAGE_LOG_WARN("TreasureRock: no break skeleton \"%s\"; the block just goes", json.c_str());
        runAction(Sequence::create(DelayTime::create(CLEAN_DELAY_S), CallFunc::create([this] { clean(); })));
        return;
    }
    const Size size = getContentSize();
    _breakSkeleton->setPosition(Vec2(size.width / 2.f, size.height / 2.f));
    addChild(_breakSkeleton);
    TrackEntry* entry = _breakSkeleton->setAnimation(0, "animation", false);
    auto finish = [this] {
        _breakSkeleton->setOpacity(0);
        // Stops the endless frame swap. It must come before runAction(), or it would also stop the
        // wait that leads to clean(), and the node would stay.
        stopAllActions();
        runAction(Sequence::create(DelayTime::create(CLEAN_DELAY_S), CallFunc::create([this] { clean(); })));
    };
    // No entry means no completion to wait for, so the ending is run by hand.
    if (!entry) {
        STAGE_LOG_WARN("TreasureRock: \"%s\" has no animation \"animation\"; the block just goes", json.c_str());
        finish();
        return;
    }
    _breakSkeleton->setTrackCompleteListener(entry, [finish](TrackEntry*, int) { finish(); });
}

void TreasureRock::clean()
{
    cleanMe();
}

void TreasureRock::serializedInstanceData(TILE_MAP_DATA& record)
{
    record.type = GAME_OBJECT_TYPE_2_TREASURE_ROCK;
    record.imageName = _imageName;
    record.treasureType = _treasureType;
    record.intValue = _amount;
    // Any random draw was made when the level was read.
    record.randomKey = -1;
    record.seed = -1;
}
