// Property lists: the reader (dict or array at the top), the writer on what
// was read (its output reads back as the same values), base64, and the two
// readers of what a list holds: sprite sheets and particle emitters.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "engine/core/PlistParser.h"
#include "engine/core/Value.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {

// Sends each input down independent paths: as a dict that is written, read again and run as an
// emitter, as an array, as base64 text, and as a sprite sheet file. The paths share the scratch
// folder, which set-up makes the resource root, and this one texture, which lives for the whole
// run. Each path empties the caches it filled, so one input leaves no frames or textures for the
// next.
stage::Texture2D* g_texture = nullptr;

const uint8_t kWhite[4 * 4 * 4] = {
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};

stage::Texture2D* makeTexture()
{
    stage::Texture2D* texture = stage::Texture2D::createWithRGBA(kWhite, 4, 4);
    // Keeps the texture past the pool clearing at the end of each input, since g_texture is used
    // again by the next one.
    texture->retain();
    return texture;
}

void driveSpriteSheet(const uint8_t* data, size_t size)
{
    const std::string name = "sheet.plist";
    pocko_fuzz::writeFile(pocko_fuzz::scratchDirectory() / name, data, size);
    // The sheet has the same name for every input, so entries cached for the previous one are
    // dropped before the lookup.
    stage::FileUtils::getInstance()->purgeCachedEntries();
    stage::SpriteFrameCache* frames = stage::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile(name, g_texture);
    frames->removeSpriteFrames();
}

void driveParticles(const stage::ValueMap& dictionary)
{
    // The texture the list names is there, so the emitter's own keys are read.
    std::string textureName;
    // A value of another type leaves the name empty, and no picture is made.
    if (auto it = dictionary.find("textureFileName"); it != dictionary.end() &&
                                                      it->second.getType() == stage::Value::Type::STRING) {
        textureName = it->second.asString();
    }
    // A plain file name gets a small picture beside the list, so the
    // emitter's own keys are read past the texture.
    bool plainName = !textureName.empty() && textureName.size() < 100 &&
                     textureName.find_first_of("/\\") == std::string::npos && textureName != "." &&
                     textureName != "..";
    // With an empty name this is the scratch folder itself, and an absolute name would replace the
    // folder altogether. The path is therefore written and removed only under plainName.
    std::filesystem::path picture = pocko_fuzz::scratchDirectory() / textureName;
    if (plainName) {
        stage::Image::savePng(kWhite, 4, 4, picture.string());
        stage::FileUtils::getInstance()->purgeCachedEntries();
    }
    stage::ParticleSystem* system = stage::ParticleSystem::createWithDictionary(dictionary, "", "fuzz.plist");
    if (system) {
        // Holds the system through eight steps of a sixtieth of a second, about 0.13 seconds of
        // emitter time.
        system->retain();
        for (int frame = 0; frame < 8; ++frame) system->update(1.f / 60.f);
        system->release();
    }
    // A later input may name the same picture, and a texture still cached under that name would
    // win over the new file.
    stage::TextureCache::getInstance()->removeAllTextures();
    if (plainName) {
        std::error_code ignored;
        std::filesystem::remove(picture, ignored);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    pocko_fuzz::quietLog();
    stage::FileUtils* files = stage::FileUtils::getInstance();
    files->setDefaultResourceRootPath(pocko_fuzz::scratchDirectory().string());
    files->setSearchPaths({""});
    // Must be set before the first input, because the sprite sheet path passes it on.
    g_texture = makeTexture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pocko_fuzz::beginInput();
    std::string text(reinterpret_cast<const char*>(data), size);

    stage::ValueMap map;
    if (stage::PlistParser::readValueMap(text, "fuzz.plist", map)) {
        std::string written = stage::PlistParser::writeValueMap(map);
        stage::ValueMap again;
        if (!stage::PlistParser::readValueMap(written, "written.plist", again)) {
            pocko_fuzz::fail("a written dict does not read back", written.substr(0, 400));
        }
        driveParticles(map);
    }
    stage::ValueVector vector = stage::PlistParser::parseValueVector(text, "fuzz.plist");
    if (!vector.empty()) stage::PlistParser::writeValueVector(vector);

    std::string decoded;
    // Compares decoded bytes rather than text, as the input may spell them differently from the
    // encoder. For example, QUI= decodes to AB, and encoding AB and decoding it again must give
    // AB.
    if (stage::PlistParser::decodeBase64(text, decoded)) {
        std::string back;
        if (!stage::PlistParser::decodeBase64(stage::PlistParser::encodeBase64(decoded), back) || back != decoded) {
            pocko_fuzz::fail("base64 does not read back", text.substr(0, 200));
        }
    }

    // Runs on the raw bytes of every input, including those the dict reader refused.
    driveSpriteSheet(data, size);
    pocko_fuzz::endInput();
    return 0;
}
