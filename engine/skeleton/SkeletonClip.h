#pragma once
// One skeletal animation: keyed bone rotations, translations and scales and
// keyed slot attachments and colours, applied to a pose at a given time.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"

namespace stage {

class SkeletonPose;

// How a key moves to the next one.
enum class KeyCurve : uint8_t { LINEAR, STEPPED };

struct AngleKey {
    float time = 0.f;
    float angle = 0.f;        // degrees, counter-clockwise, added to the setup rotation
    KeyCurve curve = KeyCurve::LINEAR;
};

struct PairKey {
    float time = 0.f;
    float x = 0.f;
    float y = 0.f;
    KeyCurve curve = KeyCurve::LINEAR;
};

struct AttachmentKey {
    float time = 0.f;
    int attachment = -1;      // index into the slot's attachment names, -1 hides it
};

struct ColorKey {
    float time = 0.f;
    Color4F color{1.f, 1.f, 1.f, 1.f};
    KeyCurve curve = KeyCurve::LINEAR;
};

struct BoneTimeline {
    int bone = 0;
    // Older files key rotations that turn the short way round between keys;
    // newer ones write the angles already unwrapped.
    bool shortestTurn = true;
    std::vector<AngleKey> rotate;
    std::vector<PairKey> translate;  // added to the setup position
    std::vector<PairKey> scale;      // multiplies the setup scale
};

struct SlotTimeline {
    int slot = 0;
    std::vector<AttachmentKey> attachment;
    std::vector<ColorKey> color;
};

struct SkeletonClip {
    std::string name;
    // The last key time across every timeline, in seconds.
    float duration = 0.f;
    std::vector<BoneTimeline> bones;
    std::vector<SlotTimeline> slots;

    // Poses the keyed bones and slots at `time` (seconds into the clip),
    // moving them `alpha` (0..1) of the way from where they are. Bones and
    // slots before their first key are left as they are.
    void apply(SkeletonPose& pose, float time, float alpha) const;
};

} // namespace stage
