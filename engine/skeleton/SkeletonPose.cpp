/*
 * Holds a skeleton's changeable bone and slot values, sized from its data, and turns the local
 * bone values into world transforms. A frame resets to the setup pose, lets animations overwrite
 * local values, then calls updateWorldTransform; until that call the world transforms still show
 * the previous pose. Attachment lookup goes through the chosen skin first and then the default
 * one.
 */
#include "engine/skeleton/SkeletonPose.h"

#include <cmath>

#include "engine/skeleton/SkeletonData.h"

namespace stage {

namespace {
constexpr float kRadiansPerDegree = 3.14159265358979323846f / 180.f;
}

SkeletonPose::SkeletonPose(const SkeletonData* data) : _data(data)
{
    _bones.resize(data->getBones().size());
    _slots.resize(data->getSlots().size());
    setToSetupPose();
    updateWorldTransform();
}

void SkeletonPose::setToSetupPose()
{
    const auto& bones = _data->getBones();
    for (std::size_t i = 0; i < bones.size(); ++i) {
        BonePose& bone = _bones[i];
        bone.x = bones[i].x;
        bone.y = bones[i].y;
        bone.rotation = bones[i].rotation;
        bone.scaleX = bones[i].scaleX;
        bone.scaleY = bones[i].scaleY;
    }
    const auto& slots = _data->getSlots();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        _slots[i].attachment = slots[i].setupAttachment;
        _slots[i].color = slots[i].color;
    }
}

void SkeletonPose::updateWorldTransform()
{
    const auto& bones = _data->getBones();
    for (std::size_t i = 0; i < bones.size(); ++i) {
        BonePose& bone = _bones[i];
        float radians = bone.rotation * kRadiansPerDegree;
        float cosine = std::cos(radians);
        float sine = std::sin(radians);
        // The first pair is the turned and scaled x axis, the second the y axis: 90 degrees with
        // scales 2 and 1 gives about (0, 2) and (-1, 0).
        AffineTransform local(cosine * bone.scaleX, sine * bone.scaleX, -sine * bone.scaleY, cosine * bone.scaleY,
                              bone.x, bone.y);
        int parent = bones[i].parent;
        // Reads the parent's world transform from this same pass, so the data must list each
        // parent before its children. A negative parent marks a root.
        bone.world = parent < 0 ? local : local.concat(_bones[static_cast<std::size_t>(parent)].world);
    }
}

const BonePose* SkeletonPose::findBone(const std::string& name) const
{
    int index = _data->findBone(name);
    return index < 0 ? nullptr : &_bones[static_cast<std::size_t>(index)];
}

const SlotPose* SkeletonPose::findSlot(const std::string& name) const
{
    int index = _data->findSlot(name);
    return index < 0 ? nullptr : &_slots[static_cast<std::size_t>(index)];
}

const RegionAttachment* SkeletonPose::getAttachment(int slot) const
{
    // The slot index is not checked here, so callers must pass a valid one.
    int name = _slots[static_cast<std::size_t>(slot)].attachment;
    if (name < 0) return nullptr;
    if (_skin) {
        if (const RegionAttachment* attachment = _skin->find(slot, name)) return attachment;
    }
    return _data->getDefaultSkin()->find(slot, name);
}

} // namespace stage
