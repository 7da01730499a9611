#pragma once
// One animation playing (or queued) on a track of a skeleton node: its
// timing and the listeners told when it starts, completes and ends.
#include <functional>
#include <string>

#include "engine/core/Ref.h"

namespace stage {

struct SkeletonClip;

class TrackEntry : public Ref {
public:
    // `loopCount` is the number of whole passes done so far (1 for an entry
    // that does not loop).
    using CompleteListener = std::function<void(TrackEntry* entry, int loopCount)>;
    using EntryListener = std::function<void(TrackEntry* entry)>;

    // An entry counts as having reached a time this close to it, so key
    // times written with four decimals land on the frame they were meant for.
    static constexpr double TIME_TOLERANCE_SECONDS = 1e-4;

    int getTrackIndex() const { return _trackIndex; }
    const std::string& getAnimationName() const;
    const SkeletonClip* getAnimation() const { return _clip; }
    bool isLoop() const { return _loop; }
    // Seconds on the previous entry's clock after which a queued entry takes
    // over (0 for an entry set directly).
    float getDelay() const { return _delay; }
    // Seconds played so far.
    float getTrackTime() const { return static_cast<float>(_trackTime); }
    // Where in the animation the entry is: wrapped for a looping entry,
    // held at the end for one that is done.
    float getAnimationTime() const;
    // The animation's duration.
    float getEndTime() const;
    // Crossfade length from the entry before it.
    float getMixDuration() const { return _mixDuration; }
    int getLoopCount() const { return _loopsDone; }
    bool isComplete() const { return _loopsDone > 0; }

    // Runs before the node-wide listener of the same event.
    void setStartListener(EntryListener listener) { _onStart = std::move(listener); }
    void setCompleteListener(CompleteListener listener) { _onComplete = std::move(listener); }
    void setEndListener(EntryListener listener) { _onEnd = std::move(listener); }

    ~TrackEntry() override;

private:
    friend class SkeletonTracks;
    TrackEntry() = default;

    int _trackIndex = 0;
    const SkeletonClip* _clip = nullptr;
    bool _loop = false;
    float _delay = 0.f;
    // Left of the delay of an entry added to an empty track.
    double _delayRemaining = 0.0;
    double _trackTime = 0.0;
    float _mixDuration = 0.f;
    double _mixTime = 0.0;
    int _loopsDone = 0;
    bool _started = false;
    // Update pass in which the entry was set; it first plays in the next one.
    unsigned long _setInPass = 0;
    // Retained: the entry queued after this one, and the one fading out under it.
    TrackEntry* _next = nullptr;
    TrackEntry* _mixingFrom = nullptr;

    EntryListener _onStart;
    CompleteListener _onComplete;
    EntryListener _onEnd;
};

} // namespace stage
