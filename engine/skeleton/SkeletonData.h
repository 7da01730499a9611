#pragma once
// Shared, read-only data of one skeleton file: bones, slots, skins with their
// region attachments, and the animations. Loaded once (usually at a scale of
// 0.25) and shared by every skeleton node made from it; ref-counted so the
// game can keep it in a pool.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"

namespace stage {

class Atlas;
class Texture2D;
struct SkeletonClip;

struct SkeletonBoneData {
    std::string name;
    int parent = -1;           // index of the parent bone; parents come first
    float length = 0.f;
    float x = 0.f;
    float y = 0.f;
    float rotation = 0.f;      // degrees, counter-clockwise
    float scaleX = 1.f;
    float scaleY = 1.f;
};

struct SkeletonSlotData {
    std::string name;
    int bone = 0;
    int setupAttachment = -1;  // index into attachmentNames, -1 for none
    Color4F color{1.f, 1.f, 1.f, 1.f};
    BlendMode blend = BlendMode::ALPHA;
    // Every attachment name this slot can show (from the skins and the
    // animations), so poses refer to attachments by index.
    std::vector<std::string> attachmentNames;
};

// A picture fixed to a bone: a textured quad in the bone's space.
struct RegionAttachment {
    std::string name;
    Texture2D* texture = nullptr;  // held by the atlas
    bool premultipliedAlpha = false;
    Color4F color{1.f, 1.f, 1.f, 1.f};
    // Corners in bone space and their texture coordinates, in the renderer's
    // quad order: bottom left, bottom right, top left, top right.
    Vec2 corners[4];
    Vec2 texCoords[4];
};

struct SkeletonSkin {
    std::string name;
    // [slot][attachment name index] -> attachment or null.
    std::vector<std::vector<const RegionAttachment*>> attachments;

    const RegionAttachment* find(int slot, int attachmentName) const
    {
        if (slot < 0 || attachmentName < 0 || static_cast<std::size_t>(slot) >= attachments.size()) return nullptr;
        const auto& names = attachments[static_cast<std::size_t>(slot)];
        if (static_cast<std::size_t>(attachmentName) >= names.size()) return nullptr;
        return names[static_cast<std::size_t>(attachmentName)];
    }
};

class SkeletonData : public Ref {
public:
    // Reads the atlas and the skeleton JSON; `scale` multiplies every length
    // and position (bones, attachments, translate keys). Null with a log line
    // when a file is missing, unreadable or malformed.
    static SkeletonData* createFromFiles(const std::string& jsonPath, const std::string& atlasPath, float scale = 1.f);
    // The same from JSON text in memory, with regions taken from `atlas`.
    static SkeletonData* createWithJson(const std::string& json, Atlas* atlas, float scale,
                                        const std::string& nameForLog);
    ~SkeletonData() override;

    const std::string& getName() const { return _name; }
    Atlas* getAtlas() const { return _atlas; }
    const std::vector<SkeletonBoneData>& getBones() const { return _bones; }
    const std::vector<SkeletonSlotData>& getSlots() const { return _slots; }
    // -1 when there is none of that name.
    int findBone(const std::string& name) const;
    int findSlot(const std::string& name) const;
    int findAttachmentName(int slot, const std::string& name) const;

    // Attachments every skin shares; never null (it may be empty).
    const SkeletonSkin* getDefaultSkin() const { return _skins.front().get(); }
    // Null when there is no skin of that name.
    const SkeletonSkin* findSkin(const std::string& name) const;
    std::vector<std::string> getSkinNames() const;

    // Null when there is no animation of that name.
    const SkeletonClip* findAnimation(const std::string& name) const;
    std::vector<std::string> getAnimationNames() const;

private:
    friend class SkeletonJsonReader;
    SkeletonData();

    std::string _name;
    Atlas* _atlas = nullptr;
    std::vector<SkeletonBoneData> _bones;
    std::vector<SkeletonSlotData> _slots;
    std::unordered_map<std::string, int> _boneIndex;
    std::unordered_map<std::string, int> _slotIndex;
    // _skins[0] is the default skin.
    std::vector<std::unique_ptr<SkeletonSkin>> _skins;
    std::vector<std::unique_ptr<RegionAttachment>> _attachments;
    std::vector<std::unique_ptr<SkeletonClip>> _animations;
};

} // namespace stage
