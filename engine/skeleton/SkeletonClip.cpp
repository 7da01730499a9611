/*
 * Samples an animation's keyframes at a given time and mixes the values into a pose. For each
 * timeline, apply finds the key at or before the time, interpolates towards the next one and moves
 * the pose's current value towards the result by alpha. Because mixing starts from what the pose
 * already holds, the order in which clips are applied matters. A timeline without a key at or
 * before the time leaves its part of the pose alone.
 */
#include "engine/skeleton/SkeletonClip.h"

#include <algorithm>
#include <cmath>

#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonPose.h"

namespace stage {

namespace {

// Brings a turn into -180..180 degrees.
float wrapDegrees(float degrees)
{
    // fmod keeps the sign, so one correction either way is enough: 270 becomes -90 and -270
    // becomes 90.
    degrees = std::fmod(degrees, 360.f);
    if (degrees > 180.f) degrees -= 360.f;
    if (degrees < -180.f) degrees += 360.f;
    return degrees;
}

// Index of the last key at or before `time`, or -1 when `time` is before
// the first key. Keys are sorted by time.
template <class Key>
int keyAt(const std::vector<Key>& keys, float time)
{
    // upper_bound finds the first key later than `time`, and the one before it is wanted. With
    // keys at 0, 1 and 2, time 1 gives index 1; of keys sharing a time the last is taken.
    auto it = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const Key& key) { return t < key.time; });
    return static_cast<int>(it - keys.begin()) - 1;
}

// How far `time` is from key i to key i + 1 (0..1); 0 for the last key or a
// stepped one.
template <class Key>
float progressAt(const std::vector<Key>& keys, int i, float time)
{
    std::size_t index = static_cast<std::size_t>(i);
    // Returning 0 for the last key is what lets the samplers read key i + 1 whenever progress is
    // above 0.
    if (index + 1 >= keys.size() || keys[index].curve == KeyCurve::STEPPED) return 0.f;
    float span = keys[index + 1].time - keys[index].time;
    if (span <= 0.f) return 1.f;
    return std::clamp((time - keys[index].time) / span, 0.f, 1.f);
}

bool sampleAngle(const std::vector<AngleKey>& keys, float time, bool shortestTurn, float& out)
{
    int i = keyAt(keys, time);
    if (i < 0) return false;
    float progress = progressAt(keys, i, time);
    float from = keys[static_cast<std::size_t>(i)].angle;
    if (progress <= 0.f) {
        out = from;
        return true;
    }
    float turn = keys[static_cast<std::size_t>(i) + 1].angle - from;
    // From 350 to 10 the plain difference is -340, which passes 180 halfway; wrapped it is 20,
    // which passes 360.
    if (shortestTurn) turn = wrapDegrees(turn);
    out = from + turn * progress;
    return true;
}

bool samplePair(const std::vector<PairKey>& keys, float time, float& x, float& y)
{
    int i = keyAt(keys, time);
    if (i < 0) return false;
    const PairKey& from = keys[static_cast<std::size_t>(i)];
    float progress = progressAt(keys, i, time);
    x = from.x;
    y = from.y;
    if (progress > 0.f) {
        const PairKey& to = keys[static_cast<std::size_t>(i) + 1];
        x += (to.x - from.x) * progress;
        y += (to.y - from.y) * progress;
    }
    return true;
}

bool sampleColor(const std::vector<ColorKey>& keys, float time, Color4F& out)
{
    int i = keyAt(keys, time);
    if (i < 0) return false;
    const Color4F& from = keys[static_cast<std::size_t>(i)].color;
    float progress = progressAt(keys, i, time);
    out = from;
    if (progress > 0.f) {
        const Color4F& to = keys[static_cast<std::size_t>(i) + 1].color;
        out.r += (to.r - from.r) * progress;
        out.g += (to.g - from.g) * progress;
        out.b += (to.b - from.b) * progress;
        out.a += (to.a - from.a) * progress;
    }
    return true;
}

} // namespace

void SkeletonClip::apply(SkeletonPose& pose, float time, float alpha) const
{
    const auto& boneData = pose.getData()->getBones();
    auto& bones = pose.getBones();
    for (const BoneTimeline& timeline : this->bones) {
        const SkeletonBoneData& setup = boneData[static_cast<std::size_t>(timeline.bone)];
        BonePose& bone = bones[static_cast<std::size_t>(timeline.bone)];
        float x = 0.f;
        float y = 0.f;
        // Here `x` holds an angle relative to the setup pose. Mixing goes the short way round:
        // from 170 towards -170 at alpha 0.5, the wrapped difference is 20 and the bone lands on
        // 180.
        if (sampleAngle(timeline.rotate, time, timeline.shortestTurn, x)) {
            float target = setup.rotation + x;
            bone.rotation = alpha >= 1.f ? target : bone.rotation + wrapDegrees(target - bone.rotation) * alpha;
        }
        if (samplePair(timeline.translate, time, x, y)) {
            bone.x += (setup.x + x - bone.x) * alpha;
            bone.y += (setup.y + y - bone.y) * alpha;
        }
        // Scale keys multiply the setup scale, whereas translate keys add to the setup position.
        // Setup 2 with key 1.5 aims at 3; from 1 at alpha 0.25 that gives 1.5.
        if (samplePair(timeline.scale, time, x, y)) {
            bone.scaleX += (setup.scaleX * x - bone.scaleX) * alpha;
            bone.scaleY += (setup.scaleY * y - bone.scaleY) * alpha;
        }
    }

    auto& slots = pose.getSlots();
    for (const SlotTimeline& timeline : this->slots) {
        SlotPose& slot = slots[static_cast<std::size_t>(timeline.slot)];
        // Attachments cannot be mixed, so the key's choice takes effect whole, whatever alpha is.
        int i = keyAt(timeline.attachment, time);
        if (i >= 0) slot.attachment = timeline.attachment[static_cast<std::size_t>(i)].attachment;
        Color4F color;
        // Colour keys are absolute values and, unlike the bone keys, are not combined with the
        // setup pose.
        if (sampleColor(timeline.color, time, color)) {
            if (alpha >= 1.f) {
                slot.color = color;
            } else {
                slot.color.r += (color.r - slot.color.r) * alpha;
                slot.color.g += (color.g - slot.color.g) * alpha;
                slot.color.b += (color.b - slot.color.b) * alpha;
                slot.color.a += (color.a - slot.color.a) * alpha;
            }
        }
    }
}

} // namespace stage
