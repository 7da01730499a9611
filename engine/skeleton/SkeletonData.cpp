/*
 * Owns the parsed contents of one skeleton and answers lookups by name. createFromFiles loads the
 * atlas and the JSON text and hands both to createWithJson, which lets SkeletonJsonReader fill the
 * private fields and returns the object only if the whole read succeeds. Bones, slots and
 * attachment names are then referred to by index, with -1 for not found, while skins and clips
 * come back as pointers that this object still owns.
 */
#include "engine/skeleton/SkeletonData.h"

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonClip.h"
#include "engine/skeleton/SkeletonJsonReader.h"

namespace stage {

SkeletonData::SkeletonData()
{
    // getDefaultSkin() takes _skins.front() without a check, so one entry has to exist from
    // construction on. A successful read replaces this list with the reader's own, whose first
    // skin is the default one too.
    auto skin = std::make_unique<SkeletonSkin>();
    skin->name = "default";
    _skins.push_back(std::move(skin));
}

SkeletonData::~SkeletonData()
{
    STAGE_SAFE_RELEASE_NULL(_atlas);
}

SkeletonData* SkeletonData::createFromFiles(const std::string& jsonPath, const std::string& atlasPath, float scale)
{
    Atlas* atlas = Atlas::create(atlasPath);
    if (!atlas) {
        STAGE_LOG_ERROR("skeleton \"%s\": its atlas \"%s\" could not be read", jsonPath.c_str(), atlasPath.c_str());
        return nullptr;
    }
    FileUtils* files = FileUtils::getInstance();
    std::string fullPath = files->isAbsolutePath(jsonPath) ? jsonPath : files->fullPathForFilename(jsonPath);
    if (fullPath.empty() || !files->isFileExist(fullPath)) {
        STAGE_LOG_ERROR("skeleton \"%s\" not found", jsonPath.c_str());
        return nullptr;
    }
    std::string json = files->getStringFromFile(fullPath);
    if (json.empty()) {
        STAGE_LOG_ERROR("skeleton \"%s\" is empty or unreadable", jsonPath.c_str());
        return nullptr;
    }
    return createWithJson(json, atlas, scale, jsonPath);
}

SkeletonData* SkeletonData::createWithJson(const std::string& json, Atlas* atlas, float scale,
                                           const std::string& nameForLog)
{
    SkeletonData* data = new SkeletonData();
    SkeletonJsonReader reader(atlas, scale, nameForLog);
    if (!reader.read(json, *data)) {
        // _atlas is still null at this point, so deleting a half-made object takes no reference
        // away from the caller's atlas.
        delete data;
        return nullptr;
    }
    // Region attachments hold plain texture pointers that belong to the atlas, so the data keeps
    // the atlas for as long as it lives.
    assignRetained(data->_atlas, atlas);
    data->autorelease();
    return data;
}

int SkeletonData::findBone(const std::string& name) const
{
    auto it = _boneIndex.find(name);
    return it == _boneIndex.end() ? -1 : it->second;
}

int SkeletonData::findSlot(const std::string& name) const
{
    auto it = _slotIndex.find(name);
    return it == _slotIndex.end() ? -1 : it->second;
}

int SkeletonData::findAttachmentName(int slot, const std::string& name) const
{
    if (slot < 0 || static_cast<std::size_t>(slot) >= _slots.size()) return -1;
    const auto& names = _slots[static_cast<std::size_t>(slot)].attachmentNames;
    // Indices count within one slot, so the same name can have different indices in two slots.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<int>(i);
    }
    return -1;
}

const SkeletonSkin* SkeletonData::findSkin(const std::string& name) const
{
    for (const auto& skin : _skins) {
        if (skin->name == name) return skin.get();
    }
    return nullptr;
}

std::vector<std::string> SkeletonData::getSkinNames() const
{
    std::vector<std::string> names;
    for (const auto& skin : _skins) names.push_back(skin->name);
    return names;
}

const SkeletonClip* SkeletonData::findAnimation(const std::string& name) const
{
    for (const auto& clip : _animations) {
        if (clip->name == name) return clip.get();
    }
    return nullptr;
}

std::vector<std::string> SkeletonData::getAnimationNames() const
{
    std::vector<std::string> names;
    for (const auto& clip : _animations) names.push_back(clip->name);
    return names;
}

} // namespace stage
