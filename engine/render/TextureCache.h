#pragma once
// Loads images once and shares them: textures are keyed by their resolved
// path (or by a caller's key) and kept until removed.
#include <cstdint>
#include <map>
#include <string>

namespace stage {

class Image;
class Texture2D;

class TextureCache {
public:
    static TextureCache* getInstance();

    // Resolves `path` through the search paths (absolute paths are used as
    // they are); null and a log line when the file is missing or unreadable.
    Texture2D* addImage(const std::string& path);
    // Makes a texture of `image` under `key`; an existing key returns the
    // texture already there.
    Texture2D* addImage(Image* image, const std::string& key);
    // Stores `texture` under `key`, replacing what was there.
    Texture2D* addTexture(Texture2D* texture, const std::string& key);
    Texture2D* getTextureForKey(const std::string& key) const;

    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    // Drops the textures nobody but the cache holds.
    void removeUnusedTextures();
    void removeAllTextures();
    std::size_t getTextureCount() const { return _textures.size(); }

    // The key of encrypted compressed texture archives, four 32-bit parts by
    // index 0 to 3, kept for loaders of that format; other indexes are ignored.
    void setArchiveKeyPart(int index, uint32_t part)
    {
        if (index >= 0 && index < 4) _archiveKey[index] = part;
    }
    uint32_t getArchiveKeyPart(int index) const { return index >= 0 && index < 4 ? _archiveKey[index] : 0u; }
    // Whether compressed GPU textures carry premultiplied alpha.
    void setCompressedTexturesPremultiplied(bool premultiplied) { _compressedPremultiplied = premultiplied; }
    bool isCompressedTexturesPremultiplied() const { return _compressedPremultiplied; }

private:
    TextureCache() = default;
    std::string resolveKey(const std::string& path) const;
    std::map<std::string, Texture2D*> _textures;
    uint32_t _archiveKey[4] = {0u, 0u, 0u, 0u};
    bool _compressedPremultiplied = false;
};

} // namespace stage
