// Skeleton JSON: any text is read or refused with a log line, and a skeleton
// that is read takes each of its skins and plays each of its animations.
// Attachments find their regions in one atlas made of every .atlas file under
// the folders of $POCKO_FUZZ_ATLASES (colon-separated; scripts/fuzz.sh names
// the built skeletons), or
// in a small atlas of its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "AtlasPages.h"
#include "FuzzSupport.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"

namespace {

const char* const kOwnAtlas =
    "fuzz.png\nsize: 64,32\nfilter: Linear,Linear\n"
    "body\n  rotate: false\n  xy: 0, 0\n  size: 32, 32\n  orig: 32, 32\n  offset: 0, 0\n"
    "head\n  rotate: 90\n  xy: 32, 0\n  size: 16, 24\n  orig: 20, 28\n  offset: 2, 2\n";

stage::Atlas* g_atlas = nullptr;
std::unique_ptr<stage::RenderBackend> g_backend;
stage::Renderer* g_renderer = nullptr;

// The skeleton's quads drawn into a tiny headless frame.
void draw(stage::Node* node)
{
    node->visit(g_renderer, stage::AffineTransform::IDENTITY, 0);
    g_renderer->render(stage::Color4B(0, 0, 0, 255));
}

std::string atlasText()
{
    std::string text;
    for (const std::filesystem::path& dir : pocko_fuzz::foldersFrom("POCKO_FUZZ_ATLASES")) {
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, error)) {
            if (entry.path().extension() != ".atlas") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            text += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            text += "\n\n";
        }
    }
    return text.empty() ? std::string(kOwnAtlas) : text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    pocko_fuzz::quietLog();
    std::string text = atlasText();
    pocko_fuzz::registerAtlasPages(text);
    g_atlas = stage::Atlas::createWithText(text, "", "fuzz atlases");
    if (!g_atlas) g_atlas = stage::Atlas::createWithText(kOwnAtlas, "", "fuzz atlas");
    g_atlas->retain();
    g_backend = stage::createHeadlessBackend(16, 16);
    g_renderer = new stage::Renderer();
    g_renderer->setBackend(g_backend.get());
    g_renderer->setViewport(1.f, 1.f, 16.f);
    pocko_fuzz::endInput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pocko_fuzz::beginInput();
    std::string json(reinterpret_cast<const char*>(data), size);
    if (stage::SkeletonData* skeleton = stage::SkeletonData::createWithJson(json, g_atlas, 0.5f, "fuzz.json")) {
        stage::SkeletonAnimation* node = stage::SkeletonAnimation::createWithData(skeleton);
        node->retain();
        for (const std::string& skin : skeleton->getSkinNames()) node->setSkin(skin);
        int track = 0;
        for (const std::string& name : skeleton->getAnimationNames()) {
            node->setAnimation(track % 3, name, track % 2 == 0);
            node->update(0.25f);
            draw(node);
            ++track;
        }
        for (int frame = 0; frame < 4; ++frame) node->update(1.f / 60.f);
        node->clearTracks();
        node->update(1.f / 60.f);
        node->release();
    }
    pocko_fuzz::endInput();
    return 0;
}
