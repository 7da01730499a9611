/*
 * Turns the progress of an action into frame changes on a sprite. An Animation holds the frames,
 * the time per frame and the loop count. Animate takes its duration from these once, at init;
 * update then maps progress to a frame index and touches the sprite only when that index changes.
 * startWithTarget has to come before update, since it finds the sprite and saves its frame, and
 * stop puts a saved frame back.
 */
#include "engine/actions/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

namespace stage {

// Animation

Animation* Animation::create()
{
    Animation* animation = new Animation();
    animation->autorelease();
    return animation;
}

Animation* Animation::createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned int loops)
{
    Animation* animation = new Animation();
    if (animation->initWithSpriteFrames(frames, delay, loops)) {
        animation->autorelease();
        return animation;
    }
    delete animation;
    return nullptr;
}

bool Animation::initWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned int loops)
{
    _frames = frames;
    setDelayPerUnit(delay);
    _loops = loops;
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* frame)
{
    if (!frame) {
        STAGE_LOG_WARN("Animation: a missing sprite frame is not added");
        return;
    }
    _frames.pushBack(frame);
}

void Animation::setDelayPerUnit(float delay)
{
    // isfinite also catches NaN, which would pass the comparison with 0 and spread into the
    // durations computed from it.
    if (!std::isfinite(delay) || delay < 0.f) {
        STAGE_LOG_WARN("Animation: frame delay %f is not a valid time, using 0", static_cast<double>(delay));
        delay = 0.f;
    }
    _delayPerUnit = delay;
}

float Animation::getDuration() const
{
    return _delayPerUnit * static_cast<float>(_frames.size());
}

Animation* Animation::clone() const
{
    // initWithSpriteFrames accepts an empty list too, so the copy is not null here.
    Animation* copy = createWithSpriteFrames(_frames, _delayPerUnit, _loops);
    copy->_restoreOriginalFrame = _restoreOriginalFrame;
    return copy;
}

// Animate

Animate* Animate::create(Animation* animation)
{
    Animate* animate = new Animate();
    if (animate->initWithAnimation(animation)) {
        animate->autorelease();
        return animate;
    }
    delete animate;
    return nullptr;
}

bool Animate::initWithAnimation(Animation* animation)
{
    if (!animation) {
        STAGE_LOG_WARN("Animate: no animation given");
        return false;
    }
    // Four frames of 0.1 s with 2 loops give 0.4 × 2 = 0.8 s.
    const unsigned int loops = std::max(1u, animation->getLoops());
    if (!ActionInterval::initWithDuration(animation->getDuration() * static_cast<float>(loops))) return false;
    setAnimation(animation);
    return true;
}

Animate::~Animate()
{
    STAGE_SAFE_RELEASE_NULL(_originalFrame);
    STAGE_SAFE_RELEASE_NULL(_animation);
}

void Animate::setAnimation(Animation* animation)
{
    assignRetained(_animation, animation);
}

Animate* Animate::clone() const
{
    return create(_animation->clone());
}

Animate* Animate::reverse() const
{
    Vector<SpriteFrame*> frames;
    const auto& forward = _animation->getFrames();
    for (std::size_t i = forward.size(); i-- > 0;) frames.pushBack(forward[i]);
    Animation* backwards = Animation::createWithSpriteFrames(frames, _animation->getDelayPerUnit(),
                                                             _animation->getLoops());
    backwards->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return create(backwards);
}

void Animate::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _sprite = dynamic_cast<Sprite*>(target);
    // -1 matches no frame, so the first update of a run sets the sprite's frame even when it is
    // frame 0.
    _shownIndex = -1;
    STAGE_SAFE_RELEASE_NULL(_originalFrame);
    if (!_sprite) {
        if (target) STAGE_LOG_WARN("Animate: node %p is not a sprite, nothing to animate", static_cast<void*>(target));
        return;
    }
    // The setting is read only here; stop goes by the saved frame, so changing the setting during
    // a run does not affect that run.
    if (_animation->getRestoreOriginalFrame()) assignRetained(_originalFrame, _sprite->getSpriteFrame());
}

void Animate::stop()
{
    if (_sprite && _originalFrame) _sprite->setSpriteFrame(_originalFrame);
    STAGE_SAFE_RELEASE_NULL(_originalFrame);
    _sprite = nullptr;
    ActionInterval::stop();
}

void Animate::update(float t)
{
    if (!_sprite) return;
    const auto& frames = _animation->getFrames();
    const std::size_t count = frames.size();
    if (count == 0) return;
    const double delay = static_cast<double>(_animation->getDelayPerUnit());
    const double onePass = delay * static_cast<double>(count);
    const double total = static_cast<double>(_duration);
    std::size_t index;
    // Without a frame time the last frame shows at once, which also keeps the divisions below away
    // from zero.
    if (t >= 1.f || delay <= 0.0) {
        index = count - 1;
    } else {
        // Time into the current pass; a frame boundary reached by a sum of
        // frame steps counts as reached despite rounding.
        const double slack = ActionInterval::TIME_EPSILON_SECONDS + total * 1e-7;
        double now = std::max(0.0, static_cast<double>(t) * total) + slack;
        // Drops the passes already played. With four frames of 0.1 s and 2 loops, t = 0.625 is 0.5
        // s; taking off one pass of 0.4 s leaves 0.1 s, which is index 1. The min below covers a
        // quotient that rounds up to count.
        now -= std::floor(now / onePass) * onePass;
        index = std::min(count - 1, static_cast<std::size_t>(now / delay));
    }
    if (static_cast<long>(index) == _shownIndex) return;
    _shownIndex = static_cast<long>(index);
    _sprite->setSpriteFrame(frames[index]);
}

} // namespace stage
