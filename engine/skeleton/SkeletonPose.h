#pragma once
// The live state of one skeleton: each bone's local values and world
// transform (in the skeleton node's space), each slot's colour and shown
// attachment, and the skin that attachments are looked up in.
#include <string>
#include <vector>

#include "engine/core/Geometry.h"

namespace stage {

class SkeletonData;
struct RegionAttachment;
struct SkeletonSkin;

struct BonePose {
    float x = 0.f;
    float y = 0.f;
    float rotation = 0.f;   // degrees, counter-clockwise
    float scaleX = 1.f;
    float scaleY = 1.f;
    // Bone space to skeleton space; valid after updateWorldTransform.
    AffineTransform world;

    Vec2 getWorldPosition() const { return {world.tx, world.ty}; }
};

struct SlotPose {
    int attachment = -1;    // index into the slot's attachment names, -1 for none
    Color4F color{1.f, 1.f, 1.f, 1.f};
};

class SkeletonPose {
public:
    // `data` must outlive the pose.
    explicit SkeletonPose(const SkeletonData* data);

    const SkeletonData* getData() const { return _data; }
    void setToSetupPose();
    // Recomputes every bone's world transform, parents before children.
    void updateWorldTransform();

    std::vector<BonePose>& getBones() { return _bones; }
    const std::vector<BonePose>& getBones() const { return _bones; }
    std::vector<SlotPose>& getSlots() { return _slots; }
    const std::vector<SlotPose>& getSlots() const { return _slots; }
    // Null when there is no bone or slot of that name.
    const BonePose* findBone(const std::string& name) const;
    const SlotPose* findSlot(const std::string& name) const;

    // Null means only the default skin's attachments.
    void setSkin(const SkeletonSkin* skin) { _skin = skin; }
    const SkeletonSkin* getSkin() const { return _skin; }
    // The slot's shown attachment: the skin's, else the default skin's.
    const RegionAttachment* getAttachment(int slot) const;

private:
    const SkeletonData* _data;
    const SkeletonSkin* _skin = nullptr;
    std::vector<BonePose> _bones;
    std::vector<SlotPose> _slots;
};

} // namespace stage
