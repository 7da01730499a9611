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
    // the sheet's metadata, relative to the sheet's folder. The first reading
    // of a sheet wins every frame name it lists: a name another sheet (or
    // addSpriteFrame) already gave now shows this sheet's picture. Adding a
    // sheet the cache holds whole costs a lookup and changes nothing; adding
    // one that lost frames brings back just the missing names and leaves the
    // frames still there (held by sprites or not) as they are. False (with a
    // log line) when the sheet or its texture cannot be read.
    bool addSpriteFramesWithFile(const std::string& plist);
    // The same with a texture of the caller's.
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    // True while a frame of every name the sheet lists is in the cache, from
    // this sheet or from another listing the same name. A purge, a removal by
    // name or the removal of another sheet that gave one of those frames
    // makes it false until the sheet is added again. Costs the path lookup
    // through the search paths, then constant time.
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    // Null when missing (logged once per name).
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;

    void removeSpriteFrameByName(const std::string& name);
    // Removes the frames this sheet added (unless another sheet replaced
    // them) and forgets the sheet.
    void removeSpriteFramesFromFile(const std::string& plist);
    // Drops the frames nobody but the cache holds; every sheet listing one of
    // them stops counting as loaded.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();
    std::size_t getSpriteFrameCount() const { return _frames.size(); }

private:
    // A sheet read into the cache: the frame names it lists and how many of
    // them the cache lacks now, so "is it loaded" needs no walk over names.
    struct Sheet {
        std::vector<std::string> names;
        std::size_t missing = 0;
    };

    SpriteFrameCache() = default;
    std::string sheetKey(const std::string& plist) const;
    bool addFramesFromMap(const ValueMap& sheet, Texture2D* texture, const std::string& key, const std::string& plist);
    Texture2D* loadSheetTexture(const ValueMap& sheet, const std::string& plist, const std::string& fullPath) const;
    // Puts the frame under the name; a name new to the cache is one fewer
    // missing for each sheet listing it.
    void storeFrame(SpriteFrame* frame, const std::string& name, const std::string& origin);
    // Takes the name out; each sheet listing it misses one more.
    void eraseFrame(const std::string& name);
    // Drops the sheet's entries from _listedBy (the sheet record stays).
    void unlistSheet(Sheet& sheet);

    std::unordered_map<std::string, SpriteFrame*> _frames;
    // Which sheet a frame came from ("" for frames added one by one).
    std::unordered_map<std::string, std::string> _origin;
    // Each loaded sheet, by its resolved path.
    std::unordered_map<std::string, Sheet> _sheets;
    // The sheets listing each frame name (usually one). The pointers stay
    // valid while the sheet is in _sheets: its nodes never move.
    std::unordered_map<std::string, std::vector<Sheet*>> _listedBy;
    mutable std::unordered_set<std::string> _reportedMissing;
};

} // namespace stage
