/*
 * Shares textures through a map from key to texture, in which an entry owns one reference. The add
 * and get functions hand back pointers without a reference for the caller, so whoever needs a
 * texture beyond its removal from the cache must retain it. The map holds plain pointers, so the
 * remove functions release an entry's reference themselves as they take it out.
 */
#include "engine/render/TextureCache.h"

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"

namespace stage {

TextureCache* TextureCache::getInstance()
{
    static TextureCache instance;
    return &instance;
}

std::string TextureCache::resolveKey(const std::string& path) const
{
    FileUtils* files = FileUtils::getInstance();
    // An empty string stands for a missing file; addImage tests for it.
    if (files->isAbsolutePath(path)) return files->isFileExist(path) ? path : std::string();
    return files->fullPathForFilename(path);
}

Texture2D* TextureCache::addImage(const std::string& path)
{
    if (path.empty()) {
        STAGE_LOG_WARN("TextureCache: no image name given");
        return nullptr;
    }
    // A texture stored under the name itself (a key given by the game) wins.
    if (auto it = _textures.find(path); it != _textures.end()) return it->second;
    std::string fullPath = resolveKey(path);
    if (fullPath.empty()) {
        STAGE_LOG_WARN("TextureCache: image \"%s\" not found", path.c_str());
        return nullptr;
    }
    // Different spellings of a name can resolve to the same file, so the map is searched again by
    // full path before anything is read and decoded.
    if (auto it = _textures.find(fullPath); it != _textures.end()) return it->second;

    std::vector<uint8_t> bytes = FileUtils::getInstance()->getDataFromFile(fullPath);
    if (bytes.empty()) {
        STAGE_LOG_WARN("TextureCache: image \"%s\" is empty or unreadable", path.c_str());
        return nullptr;
    }
    Texture2D* texture = Texture2D::createWithImageData(bytes.data(), bytes.size(), path);
    // A failed decode leaves nothing in the map, so a later call for the same name reads the file
    // again.
    if (!texture) return nullptr;
    texture->setPath(fullPath);
    // The new texture is autoreleased; this reference is the cache's own and keeps it alive after
    // the pool lets go.
    texture->retain();
    _textures[fullPath] = texture;
    return texture;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key)
{
    if (auto it = _textures.find(key); it != _textures.end()) return it->second;
    Texture2D* texture = Texture2D::createWithImage(image);
    if (!texture) {
        STAGE_LOG_WARN("TextureCache: no texture from the image for \"%s\"", key.c_str());
        return nullptr;
    }
    return addTexture(texture, key);
}

Texture2D* TextureCache::addTexture(Texture2D* texture, const std::string& key)
{
    if (!texture) return nullptr;
    // A new key gets a null slot here; holding it by reference lets one call below serve both a
    // first store and a replacement.
    Texture2D*& slot = _textures[key];
    // A path set earlier stays, so a texture loaded from a file and stored again under a second
    // key still names its file.
    if (texture->getPath().empty()) texture->setPath(key);
    assignRetained(slot, texture);
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const
{
    if (auto it = _textures.find(key); it != _textures.end()) return it->second;
    // Keys are resolved paths; a plain name finds its file's entry too.
    FileUtils* files = FileUtils::getInstance();
    // Only names of existing files are resolved, so a key that is neither stored nor a file gives
    // null without a log line.
    if (!files->isAbsolutePath(key) && files->isFileExist(key)) {
        if (auto it = _textures.find(files->fullPathForFilename(key)); it != _textures.end()) return it->second;
    }
    return nullptr;
}

void TextureCache::removeTexture(Texture2D* texture)
{
    if (!texture) return;
    // The whole map is walked because one texture can sit under several keys, each with its own
    // reference.
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second == texture) {
            it->second->release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key)
{
    Texture2D* texture = getTextureForKey(key);
    if (!texture) return;
    for (auto it = _textures.begin(); it != _textures.end(); ++it) {
        // The lookup may have found the texture through its resolved path, in which case the
        // entry's key differs from the one passed in and equals the texture's path instead.
        if (it->second == texture && (it->first == key || it->first == texture->getPath())) {
            it->second->release();
            _textures.erase(it);
            return;
        }
    }
}

void TextureCache::removeUnusedTextures()
{
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A count of 1 is the cache's own reference, so nobody else holds the texture.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures()
{
    for (auto& entry : _textures) entry.second->release();
    _textures.clear();
}

} // namespace stage
