#pragma once
// Sprite frames by name, read from property-list sheets (one texture and the
// rectangles of the pictures in it) or added one by one. Frames are shared:
// sprites and animations that show a frame hold it.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Value.h"

namespace stage {

class SpriteFrame;
class Texture2D;

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // Reads a sheet found through the search paths; its texture is named in
    // the sheet's metadata, relative to the sheet's folder. Adding a sheet
    // again only brings back the frames removed since. A frame name already
    // taken by another sheet now shows this sheet's picture. False (with a
    // log line) when the sheet or its texture cannot be read.
    bool addSpriteFramesWithFile(const std::string& plist);
    // The same with a texture of the caller's.
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    // Null when missing (logged once per name).
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;

    void removeSpriteFrameByName(const std::string& name);
    // Removes the frames this sheet added (unless another sheet replaced them).
    void removeSpriteFramesFromFile(const std::string& plist);
    // Drops the frames nobody but the cache holds.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();
    std::size_t getSpriteFrameCount() const { return _frames.size(); }

private:
    SpriteFrameCache() = default;
    std::string sheetKey(const std::string& plist) const;
    bool addFramesFromMap(const ValueMap& sheet, Texture2D* texture, const std::string& key, const std::string& plist);
    Texture2D* loadSheetTexture(const ValueMap& sheet, const std::string& plist, const std::string& fullPath) const;
    void eraseFrame(const std::string& name);

    std::unordered_map<std::string, SpriteFrame*> _frames;
    // Which sheet a frame came from ("" for frames added one by one).
    std::unordered_map<std::string, std::string> _origin;
    // Frame names of each loaded sheet, by the sheet's resolved path.
    std::unordered_map<std::string, std::vector<std::string>> _sheets;
    mutable std::unordered_set<std::string> _reportedMissing;
};

} // namespace stage
