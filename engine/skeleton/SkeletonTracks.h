#pragma once
// The animation tracks of one skeleton: what plays on each track, what is
// queued after it, crossfade lengths, and the start / complete / end events.
//
// Timing: every update(dt) advances each current entry by dt. An entry set
// before an update (or during one, from a listener) first advances in the
// next update, so an entry of duration D completes in the update where
// n * dt first reaches D (30 updates of 1/60 s for 0.5 s).
//
// Events in one update, per track from 0 up: the start of an entry that had
// not played yet; "complete" each time the entry passes its end (every loop
// when looping, once otherwise), entry listener first, while it is still
// current; then any queued entry whose delay has passed takes over ("end" of
// the old one, "start" of the new one); then a finished entry that does not
// loop and has nothing queued is cleared from its track ("end"), so its end
// comes in the same update as its complete. Replacing an entry
// (setAnimation) or clearing a track ends the old entry at once. Entries
// that were queued but never played get no events.
//
// Listeners may set, queue and clear animations on any track: the update
// re-reads the track after every callback and stops working on an entry
// that is no longer current.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/skeleton/TrackEntry.h"

namespace stage {

class SkeletonData;
class SkeletonPose;

class SkeletonTracks {
public:
    // Track indices above this are refused.
    static constexpr int MAX_TRACKS = 16;

    // `data` must outlive the tracks.
    explicit SkeletonTracks(const SkeletonData* data);
    ~SkeletonTracks();
    SkeletonTracks(const SkeletonTracks&) = delete;
    SkeletonTracks& operator=(const SkeletonTracks&) = delete;

    // Replaces the track's entry (and drops what was queued). An unknown
    // name logs, changes nothing and returns null.
    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    // Queues after the last entry of the track (or plays at once on an empty
    // track). With delay <= 0 the entry takes over when the previous one has
    // played its duration minus the mix between the two, plus `delay`.
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay);
    TrackEntry* getCurrent(int track) const;
    // Ends the current entry; the pose it left stays until something else
    // plays on the track.
    void clearTrack(int track);
    void clearTracks();

    void setMix(const std::string& from, const std::string& to, float seconds);
    // The pair's mix, else the default mix.
    float getMix(const std::string& from, const std::string& to) const;
    void setDefaultMix(float seconds) { _defaultMix = seconds; }
    float getDefaultMix() const { return _defaultMix; }

    // Node-wide listeners, run after the entry's own.
    void setStartListener(TrackEntry::EntryListener listener) { _onStart = std::move(listener); }
    void setCompleteListener(TrackEntry::CompleteListener listener) { _onComplete = std::move(listener); }
    void setEndListener(TrackEntry::EntryListener listener) { _onEnd = std::move(listener); }

    // A negative dt counts as 0.
    void update(float dt);
    // Poses the skeleton: setup pose, then what cleared tracks left, then
    // each track's entry from track 0 up (crossfading over the entry it
    // replaced while the mix lasts).
    void apply(SkeletonPose& pose) const;

private:
    struct Track {
        TrackEntry* current = nullptr;   // retained
        // The pose an ended entry left behind.
        const SkeletonClip* heldClip = nullptr;
        float heldTime = 0.f;
    };

    bool checkTrack(int track, bool create);
    TrackEntry* makeEntry(int track, const std::string& name, bool loop);
    TrackEntry* currentOf(std::size_t track) const;
    void updateTrack(std::size_t track, float dt);
    // False when a listener changed the track.
    bool checkComplete(std::size_t track, TrackEntry* entry);
    void holdPose(Track& track, TrackEntry* entry);
    void fireStart(TrackEntry* entry);
    void fireComplete(TrackEntry* entry, int loops);
    void fireEnd(TrackEntry* entry);
    static void advance(TrackEntry* entry, double seconds);
    static void releaseQueue(TrackEntry* entry);

    const SkeletonData* _data;
    std::vector<Track> _tracks;
    std::unordered_map<std::string, float> _mixes;
    float _defaultMix = 0.f;
    unsigned long _pass = 1;
    bool _updating = false;
    TrackEntry::EntryListener _onStart;
    TrackEntry::CompleteListener _onComplete;
    TrackEntry::EntryListener _onEnd;
};

} // namespace stage
