/*
 * Runs animation entries on numbered tracks and writes the result into a pose. setAnimation and
 * addAnimation build entries, update moves their clocks, fires events and promotes queued entries,
 * and apply only reads that state. Each track owns one reference to its current entry, which owns
 * the next queued entry and the one it fades from. Listeners can change tracks in the middle of an
 * update, so state is settled before a callback and the current entry is compared again after it.
 */
#include "engine/skeleton/SkeletonTracks.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/skeleton/SkeletonClip.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonPose.h"

namespace stage {

namespace {

constexpr double kTolerance = TrackEntry::TIME_TOLERANCE_SECONDS;

std::string mixKey(const std::string& from, const std::string& to)
{
    std::string key = from;
    // The separator keeps pairs apart: without it "ab" to "c" and "a" to "bc" would share a key.
    key.push_back('\x1f');
    key += to;
    return key;
}

} // namespace

SkeletonTracks::SkeletonTracks(const SkeletonData* data) : _data(data) {}

SkeletonTracks::~SkeletonTracks()
{
    // Entries still playing are dropped without end events.
    for (Track& track : _tracks) STAGE_SAFE_RELEASE_NULL(track.current);
}

bool SkeletonTracks::checkTrack(int track, bool create)
{
    if (track < 0 || track >= MAX_TRACKS) {
        STAGE_LOG_WARN("skeleton \"%s\": track %d is out of range 0..%d", _data->getName().c_str(), track,
                       MAX_TRACKS - 1);
        return false;
    }
    // Growing can move the Track objects, so a reference into _tracks must not be used after a
    // listener has run.
    if (create && static_cast<std::size_t>(track) >= _tracks.size()) {
        _tracks.resize(static_cast<std::size_t>(track) + 1);
    }
    return true;
}

TrackEntry* SkeletonTracks::makeEntry(int track, const std::string& name, bool loop)
{
    const SkeletonClip* clip = _data->findAnimation(name);
    if (!clip) {
        STAGE_LOG_WARN("skeleton \"%s\": no animation \"%s\"", _data->getName().c_str(), name.c_str());
        return nullptr;
    }
    TrackEntry* entry = new TrackEntry();
    entry->_trackIndex = track;
    entry->_clip = clip;
    entry->_loop = loop;
    // Zero never equals a running pass, because _pass starts at 1 and is raised before use. An
    // entry made by a listener carries the current pass and is skipped until the next update.
    entry->_setInPass = _updating ? _pass : 0;
    return entry;
}

TrackEntry* SkeletonTracks::currentOf(std::size_t track) const
{
    return track < _tracks.size() ? _tracks[track].current : nullptr;
}

TrackEntry* SkeletonTracks::getCurrent(int track) const
{
    if (track < 0) return nullptr;
    return currentOf(static_cast<std::size_t>(track));
}

void SkeletonTracks::releaseQueue(TrackEntry* entry)
{
    // Each queued entry holds the one after it, so letting go of the first lets go of the whole
    // chain.
    STAGE_SAFE_RELEASE_NULL(entry->_next);
}

void SkeletonTracks::holdPose(Track& track, TrackEntry* entry)
{
    // An entry still waiting out its delay never posed anything.
    if (entry->_delayRemaining > 0.0) return;
    track.heldClip = entry->_clip;
    track.heldTime = entry->getAnimationTime();
}

TrackEntry* SkeletonTracks::setAnimation(int track, const std::string& name, bool loop)
{
    if (!checkTrack(track, true)) return nullptr;
    TrackEntry* entry = makeEntry(track, name, loop);
    if (!entry) return nullptr;
    Track& slot = _tracks[static_cast<std::size_t>(track)];
    TrackEntry* old = slot.current;
    slot.heldClip = nullptr;
    slot.current = entry;
    if (!old) return entry;

    releaseQueue(old);
    // The mix is looked up while the old entry is still held, since its name is needed.
    entry->_mixDuration = getMix(old->getAnimationName(), name);
    // Drops the old entry's own fade source, so a crossfade has at most two entries and chains of
    // replaced ones cannot build up.
    STAGE_SAFE_RELEASE_NULL(old->_mixingFrom);
    // An entry that never started has shown nothing to fade from. The extra retain belongs to
    // _mixingFrom; the release below gives up the track's reference.
    if (entry->_mixDuration > 0.f && old->_started) {
        entry->_mixingFrom = old;
        old->retain();
    }
    fireEnd(old);
    old->release();
    return entry;
}

TrackEntry* SkeletonTracks::addAnimation(int track, const std::string& name, bool loop, float delay)
{
    if (!checkTrack(track, true)) return nullptr;
    TrackEntry* entry = makeEntry(track, name, loop);
    if (!entry) return nullptr;
    Track& slot = _tracks[static_cast<std::size_t>(track)];
    if (!slot.current) {
        // With no previous entry to measure against, the delay is counted down by the entry
        // itself, and a held pose stays until it runs out.
        entry->_delay = std::max(delay, 0.f);
        entry->_delayRemaining = entry->_delay;
        if (entry->_delay <= 0.f) slot.heldClip = nullptr;
        slot.current = entry;
        return entry;
    }
    TrackEntry* last = slot.current;
    while (last->_next) last = last->_next;
    entry->_mixDuration = getMix(last->getAnimationName(), name);
    // For a last entry of 1 s and a mix of 0.2 s, delay 0 becomes 0.8 and delay -0.1 becomes 0.7,
    // so the fade ends as the old animation does or earlier.
    if (delay <= 0.f) delay = std::max(0.f, last->getEndTime() - entry->_mixDuration + delay);
    entry->_delay = delay;
    last->_next = entry;
    return entry;
}

void SkeletonTracks::clearTrack(int track)
{
    if (track < 0) return;
    TrackEntry* old = currentOf(static_cast<std::size_t>(track));
    if (!old) return;
    Track& slot = _tracks[static_cast<std::size_t>(track)];
    // The track is emptied and its pose held before the end event, so a listener can start
    // something new without it being overwritten.
    slot.current = nullptr;
    releaseQueue(old);
    holdPose(slot, old);
    STAGE_SAFE_RELEASE_NULL(old->_mixingFrom);
    fireEnd(old);
    old->release();
}

void SkeletonTracks::clearTracks()
{
    for (std::size_t i = 0; i < _tracks.size(); ++i) clearTrack(static_cast<int>(i));
}

void SkeletonTracks::setMix(const std::string& from, const std::string& to, float seconds)
{
    // A stored 0 still overrides the default mix for this pair.
    _mixes[mixKey(from, to)] = std::max(seconds, 0.f);
}

float SkeletonTracks::getMix(const std::string& from, const std::string& to) const
{
    auto it = _mixes.find(mixKey(from, to));
    return it == _mixes.end() ? _defaultMix : it->second;
}

void SkeletonTracks::fireStart(TrackEntry* entry)
{
    // Keeps the entry alive if a listener removes it from its track.
    entry->retain();
    // Copies, so a listener may replace itself while it runs.
    if (TrackEntry::EntryListener own = entry->_onStart) own(entry);
    if (TrackEntry::EntryListener all = _onStart) all(entry);
    entry->release();
}

void SkeletonTracks::fireComplete(TrackEntry* entry, int loops)
{
    entry->retain();
    if (TrackEntry::CompleteListener own = entry->_onComplete) own(entry, loops);
    if (TrackEntry::CompleteListener all = _onComplete) all(entry, loops);
    entry->release();
}

void SkeletonTracks::fireEnd(TrackEntry* entry)
{
    entry->retain();
    if (TrackEntry::EntryListener own = entry->_onEnd) own(entry);
    if (TrackEntry::EntryListener all = _onEnd) all(entry);
    entry->release();
}

void SkeletonTracks::advance(TrackEntry* entry, double seconds)
{
    entry->_trackTime += seconds;
    if (TrackEntry* from = entry->_mixingFrom) {
        // The outgoing entry keeps moving while it fades, but its completion is not checked any
        // more.
        from->_trackTime += seconds;
        entry->_mixTime += seconds;
        if (entry->_mixTime + kTolerance >= entry->_mixDuration) STAGE_SAFE_RELEASE_NULL(entry->_mixingFrom);
    }
}

bool SkeletonTracks::checkComplete(std::size_t track, TrackEntry* entry)
{
    double duration = entry->getEndTime();
    int loops = 1;
    if (entry->_loop) {
        // With a 0.5 s clip and a clock at 1.3 s this gives 2. A step that crosses several ends
        // fires one event with the new total. A zero-length loop counts one pass per update.
        loops = duration > 0.0 ? static_cast<int>(std::floor((entry->_trackTime + kTolerance) / duration))
                               : entry->_loopsDone + 1;
        if (loops <= entry->_loopsDone) return true;
    } else if (entry->_loopsDone > 0 || entry->_trackTime + kTolerance < duration) {
        return true;
    }
    entry->_loopsDone = loops;
    fireComplete(entry, loops);
    return currentOf(track) == entry;
}

void SkeletonTracks::update(float dt)
{
    // Written as a negation so that NaN also becomes 0.
    if (!(dt > 0.f)) dt = 0.f;
    ++_pass;
    _updating = true;
    // The track count is read again each time round: listeners may add tracks.
    for (std::size_t i = 0; i < _tracks.size(); ++i) updateTrack(i, dt);
    _updating = false;
}

void SkeletonTracks::updateTrack(std::size_t track, float dt)
{
    TrackEntry* entry = currentOf(track);
    if (!entry || entry->_setInPass == _pass) return;

    double step = dt;
    if (entry->_delayRemaining > 0.0) {
        entry->_delayRemaining -= step;
        if (entry->_delayRemaining > 0.0) return;
        // Time left after the delay is played at once: 0.1 s remaining and a step of 0.25 s leave
        // 0.15 s.
        step = -entry->_delayRemaining;
        entry->_delayRemaining = 0.0;
        _tracks[track].heldClip = nullptr;
    }
    if (!entry->_started) {
        entry->_started = true;
        fireStart(entry);
        if (currentOf(track) != entry) return;
    }
    advance(entry, step);
    if (!checkComplete(track, entry)) return;

    // Queued entries take over once the previous one's clock passes their delay,
    // carrying the time beyond it so chained durations add up exactly.
    while (TrackEntry* next = entry->_next) {
        if (entry->_trackTime + kTolerance < next->_delay) break;
        // A clock at 0.85 s against a delay of 0.8 s starts the next entry at 0.05 s.
        double overshoot = std::max(0.0, entry->_trackTime - static_cast<double>(next->_delay));
        // The reference held by _next passes to the track, so there is no retain; clearing the
        // link stops the old entry from releasing its successor.
        entry->_next = nullptr;
        _tracks[track].current = next;
        next->_started = true;
        next->_trackTime = overshoot;
        STAGE_SAFE_RELEASE_NULL(entry->_mixingFrom);
        if (next->_mixDuration > 0.f) {
            next->_mixingFrom = entry;
            entry->retain();
            next->_mixTime = overshoot;
        }
        fireEnd(entry);
        entry->release();
        if (currentOf(track) != next) return;
        fireStart(next);
        if (currentOf(track) != next) return;
        // The carried time may already finish a short entry, so several queued entries can pass in
        // one update.
        if (!checkComplete(track, next)) return;
        entry = next;
    }

    if (!entry->_loop && entry->isComplete() && !entry->_next) {
        Track& slot = _tracks[track];
        // Same order as clearTrack: an animation set by the end listener must find the track empty
        // and the held pose already stored.
        slot.current = nullptr;
        holdPose(slot, entry);
        STAGE_SAFE_RELEASE_NULL(entry->_mixingFrom);
        fireEnd(entry);
        entry->release();
    }
}

void SkeletonTracks::apply(SkeletonPose& pose) const
{
    pose.setToSetupPose();
    for (const Track& track : _tracks) {
        // Held poses go first so that every playing track can draw over them.
        if (track.heldClip) track.heldClip->apply(pose, track.heldTime, 1.f);
    }
    for (const Track& track : _tracks) {
        const TrackEntry* entry = track.current;
        if (!entry || entry->_delayRemaining > 0.0) continue;
        float alpha = 1.f;
        if (const TrackEntry* from = entry->_mixingFrom) {
            // The outgoing clip is applied in full and the new one blended over it: 0.1 s into a
            // 0.4 s mix gives alpha 0.25.
            from->_clip->apply(pose, from->getAnimationTime(), 1.f);
            alpha = entry->_mixDuration > 0.f
                        ? std::clamp(static_cast<float>(entry->_mixTime / entry->_mixDuration), 0.f, 1.f)
                        : 1.f;
        }
        entry->_clip->apply(pose, entry->getAnimationTime(), alpha);
    }
    pose.updateWorldTransform();
}

} // namespace stage
