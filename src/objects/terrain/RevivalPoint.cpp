/*
 * Runs a checkpoint that can be reached once and remembers it through the record's flag. parse
 * clears the flag, the first landing sets _checked, and saving writes it back, so a rebuilt
 * checkpoint starts with the checked animation and gets no contact body.
 */
#include "objects/terrain/RevivalPoint.h"

#include "data/GamePreferences.h"
#include "engine/actions/Actions.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/ui/Label.h"

using namespace stage;

void RevivalPoint::parse(const ValueMap&, TILE_MAP_DATA& record)
{
    record.flag = false;
    record.type = GAME_OBJECT_TYPE_2_RIVIVAL_POINT;
}

RevivalPoint* RevivalPoint::create(TILE_MAP_DATA& record)
{
    return createTerrainKind<RevivalPoint>(record, FRAME);
}

void RevivalPoint::selfInit(TILE_MAP_DATA& record)
{
    initFromRecord(record, GAME_OBJECT_TYPE_2_RIVIVAL_POINT);
    setAnchorPoint(Vec2::ZERO);
    setGlobalZOrder(CHECKPOINT_GLOBAL_Z);
    _checked = record.flag;
    _skeleton = SkeletonAnimation::createWithFile(SKELETON_JSON, SKELETON_ATLAS, SKELETON_SCALE);
    if (_skeleton) {
        _skeleton->setPosition(Vec2::ZERO);
        _skeleton->setGlobalZOrder(SKELETON_GLOBAL_Z);
        _skeleton->setAnimation(0, _checked ? CHECKED_ANIMATION : UNCHECKED_ANIMATION, true);
        addChild(_skeleton);
    } else {
        STAGE_LOG_WARN("RevivalPoint: no skeleton \"%s\"; the checkpoint shows nothing", SKELETON_JSON);
    }
    // The caption comes last because the early returns here end the setup; anything added below
    // them would be skipped once the hint is off.
    if (!GamePreferences::getCheckTut()) return;
    _caption = Label::createWithTTF(CAPTION, CAPTION_FONT, CAPTION_FONT_SIZE_PT, Size::ZERO, TextHAlignment::CENTER);
    if (!_caption) return;
    _caption->setColor(Color3B::WHITE);
    _caption->setAnchorPoint(Vec2(0.5f, 0.f));
    _caption->setPosition(Vec2(getContentSize().width / 2.f, CAPTION_Y_PT));
    addChild(_caption, 1);
}

void RevivalPoint::createBody(b2World* world)
{
    // Ordinary terrain has no body, but an unreached checkpoint needs one.
    if (!_checked) GameObject::createBody(world);
}

void RevivalPoint::saveInstaneState()
{
    // The body goes first and in every case, since the base class saves nothing for a dead object.
    clearBody();
    BaseTerrain::saveInstaneState();
}

void RevivalPoint::collideAtTop(Ref*, SEL_CallFuncN)
{
    // Later landings stop here, so the sound and the caption's exit play once.
    if (_checked) return;
    _checked = true;
    if (_skeleton) _skeleton->setAnimation(0, CHECKED_ANIMATION, true);
    if (_caption) {
        // The hint has done its work: later checkpoints, in any level, go
        // without it.
        GamePreferences::setCheckTut(false);
        _caption->runAction(Sequence::create(MoveBy::create(CAPTION_RISE_SECONDS, Vec2(0.f, CAPTION_RISE_PT)),
                                             FadeOut::create(CAPTION_FADE_SECONDS)));
    }
    playTerrainSound(SOUND);
}

void RevivalPoint::serializedInstanceData(TILE_MAP_DATA& record)
{
    record.type = GAME_OBJECT_TYPE_2_RIVIVAL_POINT;
    record.flag = _checked;
}
