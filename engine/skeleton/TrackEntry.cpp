/*
 * Answers timing questions from the entry's clip and clock, and releases the linked entries it
 * retains.
 */
#include "engine/skeleton/TrackEntry.h"

#include <cmath>

#include "engine/skeleton/SkeletonClip.h"

namespace stage {

TrackEntry::~TrackEntry()
{
    STAGE_SAFE_RELEASE_NULL(_next);
    STAGE_SAFE_RELEASE_NULL(_mixingFrom);
}

const std::string& TrackEntry::getAnimationName() const
{
    static const std::string kNone;
    return _clip ? _clip->name : kNone;
}

float TrackEntry::getEndTime() const
{
    return _clip ? _clip->duration : 0.f;
}

float TrackEntry::getAnimationTime() const
{
    double duration = getEndTime();
    if (duration <= 0.0) return 0.f;
    // A clock at 1.3 s in a 0.5 s loop gives 0.3; the zero-duration return above keeps the divisor
    // positive.
    if (_loop) return static_cast<float>(std::fmod(_trackTime, duration));
    if (_trackTime + TIME_TOLERANCE_SECONDS >= duration) return static_cast<float>(duration);
    return static_cast<float>(_trackTime);
}

} // namespace stage
