/*
 * Runs a block through its cracks to its end. collideAtTop() takes one point of hardness and
 * starts a cooldown, update() counts that down, and once the hardness is spent it calls crumble().
 * A bump from below joins the same path at the top of its hop. The overlay child plays the crack
 * frames while the block itself shows the frame of its current stage, and the end of the break
 * calls removeInstance().
 */
#include "objects/terrain/WeakRock.h"

#include "engine/actions/Actions.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace stage;

void WeakRock::parse(const ValueMap& properties, TILE_MAP_DATA& record)
{
    const Value* frame1 = findProperty(properties, "FrameLevel1");
    const Value* frame2 = findProperty(properties, "FrameLevel2");
    const Value* frame3 = findProperty(properties, "FrameLevel3");
    const Value* hardness = findProperty(properties, "HardLevel");
    // All checks come before the first write, so an incomplete tile leaves the record untouched.
    if (!frame1 || !frame2 || !frame3 || !hardness || hardness->asInt() <= 0) return;
    record.imageName = frame1->asString();
    record.secondFrameName = frame2->asString();
    record.thirdFrameName = frame3->asString();
    record.intValue = hardness->asInt();
    record.type = GAME_OBJECT_TYPE_2_WEAK_ROCK;
}

WeakRock* WeakRock::create(TILE_MAP_DATA& record)
{
    // An empty name is passed on as empty; getFrame() would turn it into ".png".
    return createTerrainKind<WeakRock>(record, record.imageName.empty() ? std::string() : getFrame(record.imageName));
}

std::string WeakRock::getFrame(const std::string& name)
{
    return name + ".png";
}

void WeakRock::selfInit(TILE_MAP_DATA& record)
{
    initFromRecord(record, GAME_OBJECT_TYPE_2_WEAK_ROCK);
    _hardness = record.intValue;
    _cooldown = 0.f;
    _frameLevel1 = record.imageName;
    _frameLevel2 = record.secondFrameName;
    _frameLevel3 = record.thirdFrameName;
    _solid = true;
    // The sprite was created with the first family's frame, which suits hardness 3 and above. A
    // block that starts at 2 or 1 needs its own stage's frame.
    if (_hardness == 2) setSpriteFrame(getFrame(_frameLevel2));
    else if (_hardness == 1) setSpriteFrame(getFrame(_frameLevel3));
    usePixelFiltering();

    _overlay = Sprite::createWithSpriteFrameName(OVERLAY_FRAME);
    if (!_overlay) {
        STAGE_LOG_WARN("WeakRock: no sprite frame \"%s\"; the block cracks without its overlay", OVERLAY_FRAME);
        return;
    }
    _overlay->setPosition(Vec2(OVERLAY_X_PT, 0.f));
    _overlay->setGlobalZOrder(OVERLAY_GLOBAL_Z);
    _overlay->setVisible(false);
    addChild(_overlay);
}

void WeakRock::collideAtTop(Ref*, SEL_CallFuncN)
{
    if (_cooldown > 0.f || _hardness == 0) return;
    const int old = _hardness;
    _hardness -= 1;
    // The crack from 1 to 0 starts the 1 second wait before crumbling; earlier cracks start the 3
    // second pause.
    _cooldown = old == 1 ? CRUMBLE_DELAY_S : CRACK_COOLDOWN_S;
    playTerrainSound(SOUND);
    if (_hardness == 2) {
        setSpriteFrame(getFrame(_frameLevel2));
        if (_overlay) _overlay->runAction(createWeak1Action());
    } else if (_hardness == 1) {
        setSpriteFrame(getFrame(_frameLevel3));
        if (_overlay) _overlay->runAction(createWeak2Action());
    }
    // Needed after every crack, including one such as 4 to 3 that changes no frame, since update()
    // is what ends the cooldown.
    scheduleUpdate();
}

void WeakRock::collideAtBottom(Ref*, SEL_CallFuncN)
{
    // The force is 1 during the rise and cleared at the top, 0.1 s in. The crack there goes
    // through collideAtTop(), so a running cooldown still blocks it while the hop plays on. The
    // two moves cancel out, leaving the block where it was.
    _force = 1.f;
    runAction(Sequence::create(MoveBy::create(BUMP_HALF_SECONDS, Vec2(0.f, BUMP_HEIGHT_PT)), CallFunc::create([this] {
                                   _force = 0.f;
                                   // The bump cracks the block as a landing does.
                                   if (_hardness > 0) collideAtTop(nullptr, nullptr);
                               }),
                               MoveBy::create(BUMP_HALF_SECONDS, Vec2(0.f, -BUMP_HEIGHT_PT))));
}

void WeakRock::update(float)
{
    // At 0.0167 a frame, the 3 second cooldown ends on the 180th update and the 1 second delay on
    // the 60th.
    _cooldown -= COOLDOWN_STEP_S;
    if (_cooldown > 0.f) return;
    _cooldown = 0.f;
    unscheduleUpdate();
    // The _solid test keeps the break from being started twice.
    if (_hardness < 1 && _solid) crumble();
}

void WeakRock::crumble()
{
    _solid = false;
    // Dying from here on: the break plays out even when the cell scrolls
    // away, and the block is not saved back into its cell.
    setIsDeath(true);
    setSpriteFrame(CRUMBLED_FRAME);
    if (_overlay) {
        _overlay->runAction(createWeak3Action());
    } else {
        // Without an overlay the block waits 2 * 0.2 = 0.4 s, the length of the two-frame break,
        // and so leaves after the same time.
        runAction(
            Sequence::create(DelayTime::create(2 * CRACK_FRAME_S), CallFunc::create([this] { removeInstance(); })));
    }
}

void WeakRock::serializedInstanceData(TILE_MAP_DATA& record)
{
    record.type = GAME_OBJECT_TYPE_2_WEAK_ROCK;
    record.imageName = _frameLevel1;
    record.secondFrameName = _frameLevel2;
    record.thirdFrameName = _frameLevel3;
    record.intValue = _hardness <= 0 ? 1 : _hardness;
}

FiniteTimeAction* WeakRock::createOverlayFrames(const std::vector<std::string>& stems)
{
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    Vector<SpriteFrame*> frames;
    for (const std::string& stem : stems) {
        if (SpriteFrame* frame = cache->getSpriteFrameByName(getFrame(stem))) frames.pushBack(frame);
        else STAGE_LOG_WARN("WeakRock: no crack frame \"%s\"", getFrame(stem).c_str());
    }
    // One missing frame replaces the whole animation with a plain delay of equal length: four
    // stems give 0.8 s either way, so the steps that follow in the sequence keep their timing.
    if (frames.size() != stems.size())
        return DelayTime::create(CRACK_FRAME_S * static_cast<float>(stems.size()));
    Animation* animation = Animation::createWithSpriteFrames(frames, CRACK_FRAME_S, 1);
    // Keeps the last crack frame showing until the next step hides the overlay or removes the
    // block.
    animation->setRestoreOriginalFrame(false);
    return Animate::create(animation);
}

Action* WeakRock::createWeak1Action()
{
    // Three frames of the old family lead into the first of the next. They take 0.8 s, well inside
    // the 3 second cooldown, so the overlay is hidden again before another crack can start.
    FiniteTimeAction* frames =
        createOverlayFrames({_frameLevel1 + "1", _frameLevel1 + "2", _frameLevel1 + "3", _frameLevel2 + "1"});
    return Sequence::create(CallFunc::create([this] { setChildVisible(); }), frames,
                            CallFunc::create([this] { setChildInVisible(); }));
}

Action* WeakRock::createWeak2Action()
{
    FiniteTimeAction* frames =
        createOverlayFrames({_frameLevel2 + "1", _frameLevel2 + "2", _frameLevel2 + "3", _frameLevel3 + "1"});
    return Sequence::create(CallFunc::create([this] { setChildVisible(); }), frames,
                            CallFunc::create([this] { setChildInVisible(); }));
}

Action* WeakRock::createWeak3Action()
{
    // The break has two frames and ends by removing the block, where the other two actions hide
    // the overlay.
    FiniteTimeAction* frames = createOverlayFrames({_frameLevel3 + "1", _frameLevel3 + "2"});
    return Sequence::create(CallFunc::create([this] { setChildVisible(); }), frames,
                            CallFunc::create([this] { removeInstance(); }));
}

void WeakRock::setChildVisible()
{
    if (_overlay) _overlay->setVisible(true);
}

void WeakRock::setChildInVisible()
{
    if (_overlay) _overlay->setVisible(false);
}
