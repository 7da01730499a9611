#pragma once
// A node that plays and draws a skeletal animation. It behaves as an ordinary
// node (position, negative x scale to mirror, global z, visibility, opacity
// and fades, actions); its origin is the skeleton's origin, its content size
// stays zero and the anchor point is not used. It advances with its own
// per-frame update, so it stops while it is not in the running scene;
// animation listeners run inside that update (see SkeletonTracks for the
// exact timing and event order).
#include <memory>
#include <string>

#include "engine/scene/Node.h"
#include "engine/skeleton/TrackEntry.h"

namespace stage {

class SkeletonData;
class SkeletonPose;
class SkeletonTracks;

class SkeletonAnimation : public Node {
public:
    // Loads its own data; null with a log line when a file is missing or bad.
    static SkeletonAnimation* createWithFile(const std::string& jsonPath, const std::string& atlasPath,
                                             float scale = 1.f);
    // Shares `data` (retained while the node lives); null for null data.
    static SkeletonAnimation* createWithData(SkeletonData* data);
    ~SkeletonAnimation() override;

    bool initWithData(SkeletonData* data);
    SkeletonData* getSkeletonData() const { return _data; }

    // Shows the named skin's attachments over the default ones, from the next
    // draw on. "default" goes back to the default attachments only; an
    // unknown name logs and changes nothing (false).
    bool setSkin(const std::string& name);
    const std::string& getSkinName() const { return _skinName; }

    // Track 0 and up; higher tracks override lower ones on what they key.
    TrackEntry* setAnimation(int trackIndex, const std::string& name, bool loop);
    TrackEntry* addAnimation(int trackIndex, const std::string& name, bool loop, float delay = 0.f);
    TrackEntry* getCurrent(int trackIndex = 0) const;
    void clearTrack(int trackIndex = 0);
    void clearTracks();
    // Crossfade seconds between two animations, for this node only.
    void setMix(const std::string& fromAnimation, const std::string& toAnimation, float seconds);
    void setDefaultMix(float seconds);
    // Multiplies the frame time (1 by default).
    void setTimeScale(float scale) { _timeScale = scale; }
    float getTimeScale() const { return _timeScale; }

    // Node-wide listeners, for every entry on every track; each runs after
    // the entry's own listener. The entry tells its track index.
    void setStartListener(TrackEntry::EntryListener listener);
    void setCompleteListener(TrackEntry::CompleteListener listener);
    void setEndListener(TrackEntry::EntryListener listener);
    // An entry's own listeners; a null entry (an animation that was not
    // found) is ignored, so callers need not check it.
    void setTrackStartListener(TrackEntry* entry, TrackEntry::EntryListener listener);
    void setTrackCompleteListener(TrackEntry* entry, TrackEntry::CompleteListener listener);
    void setTrackEndListener(TrackEntry* entry, TrackEntry::EntryListener listener);

    // The pose in the node's own space, brought up to date with the tracks
    // (drawing does this too).
    const SkeletonPose& getPose();
    SkeletonTracks& getTracks() { return *_tracks; }

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    SkeletonAnimation();

private:
    void refreshPose();

    SkeletonData* _data = nullptr;
    std::unique_ptr<SkeletonPose> _pose;
    std::unique_ptr<SkeletonTracks> _tracks;
    std::string _skinName = "default";
    float _timeScale = 1.f;
};

} // namespace stage
