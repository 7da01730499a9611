// Empties the engine's caches once every test of the program has run, so
// that what is still held at exit is what a test or the engine leaked: the
// leak check of the sanitizer run sees no cached texture, frame or font as
// lost.
#include <gtest/gtest.h>

#include "engine/core/Ref.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/BMFontConfiguration.h"
#include "engine/ui/TrueTypeFont.h"

namespace {

class EngineCachesEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        stage::Director::getInstance()->reset();
        stage::SpriteFrameCache::getInstance()->removeSpriteFrames();
        stage::TextureCache::getInstance()->removeAllTextures();
        stage::BMFontConfiguration::purgeCachedData();
        stage::TrueTypeFont::purgeCache();
        stage::AutoreleasePool::getInstance()->clear();
    }
};

::testing::Environment* const ENGINE_CACHES = ::testing::AddGlobalTestEnvironment(new EngineCachesEnvironment);

} // namespace
