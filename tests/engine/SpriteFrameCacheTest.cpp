// Which sheets the frame cache calls loaded while frames come and go: a purge
// between screens, removal by name or by sheet, and sheets that list the same
// frame name. A screen that finds its sheet "loaded" must find its frames.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace stage;

namespace {

namespace fs = std::filesystem;

class SpriteFrameCacheTest : public engine_test::HeadlessFrameTest {
protected:
    SpriteFrameCacheTest() : HeadlessFrameTest(16, 16, Color4B(0, 0, 0, 255)) {}

    void SetUp() override
    {
        HeadlessFrameTest::SetUp();
        dir = fs::path(testing::TempDir()) / ("frame-cache-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::vector<uint8_t> rgba(16 * 16 * 4, 255);
        texture = Texture2D::createWithRGBA(rgba.data(), 16, 16);
        ASSERT_NE(texture, nullptr);
        texture->retain();
        sheetA = writeSheet("a", {"shared", "onlyA"});
        sheetB = writeSheet("b", {"shared", "onlyB"});
        sheetC = writeSheet("c", {"onlyC"});
    }
    void TearDown() override
    {
        for (SpriteFrame* frame : held) frame->release();
        held.clear();
        cache->removeSpriteFrames();
        STAGE_SAFE_RELEASE_NULL(texture);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
        HeadlessFrameTest::TearDown();
    }

    // A sheet of 2 x 2 pixel frames, one after another along the top row.
    std::string writeSheet(const std::string& name, const std::vector<std::string>& frames)
    {
        std::string entries;
        int x = 0;
        for (const std::string& frame : frames) {
            entries += "<key>" + frame + "</key><dict><key>frame</key><string>{{" + std::to_string(x) +
                       ",0},{2,2}}</string><key>offset</key><string>{0,0}</string>"
                       "<key>sourceSize</key><string>{2,2}</string></dict>";
            x += 2;
        }
        const fs::path path = dir / (name + ".plist");
        std::ofstream(path) << "<plist><dict><key>frames</key><dict>" << entries
                            << "</dict><key>metadata</key><dict><key>format</key><integer>1</integer>"
                               "</dict></dict></plist>";
        return path.string();
    }

    bool add(const std::string& sheet) { return cache->addSpriteFramesWithFile(sheet, texture); }
    bool loaded(const std::string& sheet) const { return cache->isSpriteFramesWithFileLoaded(sheet); }
    SpriteFrame* frame(const std::string& name) const { return cache->getSpriteFrameByName(name); }
    // Keeps the frame as a sprite showing it would, past purges.
    SpriteFrame* hold(const std::string& name)
    {
        SpriteFrame* kept = frame(name);
        if (!kept) return nullptr;
        kept->retain();
        held.push_back(kept);
        return kept;
    }
    // What the passage between screens does: the frame ends, then the cache
    // drops what only it holds.
    void purge()
    {
        AutoreleasePool::getInstance()->clear();
        cache->removeUnusedSpriteFrames();
    }

    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    fs::path dir;
    Texture2D* texture = nullptr;
    std::string sheetA, sheetB, sheetC;
    std::vector<SpriteFrame*> held;
};

TEST_F(SpriteFrameCacheTest, PurgedSheetIsNotLoadedUntilAddedAgain)
{
    const std::string sheet = writeSheet("three", {"first", "second", "third"});
    ASSERT_TRUE(add(sheet));
    EXPECT_TRUE(loaded(sheet));
    SpriteFrame* kept = hold("first");
    ASSERT_NE(kept, nullptr);

    purge();
    EXPECT_FALSE(loaded(sheet));
    EXPECT_EQ(frame("first"), kept);
    EXPECT_EQ(frame("second"), nullptr);

    ASSERT_TRUE(add(sheet));
    EXPECT_TRUE(loaded(sheet));
    EXPECT_EQ(frame("first"), kept) << "a frame still shown was replaced";
    EXPECT_NE(frame("second"), nullptr);
    EXPECT_NE(frame("third"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameCount(), 3u);

    // Once whole, adding it again leaves every frame as it is.
    SpriteFrame* second = hold("second");
    ASSERT_TRUE(add(sheet));
    EXPECT_EQ(frame("second"), second);
}

// The sheet read last shows its picture under the shared name; both sheets
// are whole, and adding the first again neither re-reads it nor takes the
// name back (which would leave the other sheet short).
TEST_F(SpriteFrameCacheTest, SheetsSharingANameAreBothWhole)
{
    ASSERT_TRUE(add(sheetA));
    ASSERT_TRUE(add(sheetB));
    EXPECT_TRUE(loaded(sheetA));
    EXPECT_TRUE(loaded(sheetB));
    SpriteFrame* shared = hold("shared");
    ASSERT_NE(shared, nullptr);

    ASSERT_TRUE(add(sheetA));
    EXPECT_EQ(frame("shared"), shared);
    EXPECT_TRUE(loaded(sheetA));
    EXPECT_TRUE(loaded(sheetB));
    EXPECT_EQ(cache->getSpriteFrameCount(), 3u);
}

struct PurgeCase {
    const char* name;
    std::vector<std::string> held;
    bool aLoaded, bLoaded, cLoaded;
};

const PurgeCase PURGE_CASES[] = {
    {"NothingHeld", {}, false, false, false},
    {"OnlySharedHeld", {"shared"}, false, false, false},
    {"SheetAHeld", {"shared", "onlyA"}, true, false, false},
    {"AllButSharedHeld", {"onlyA", "onlyB", "onlyC"}, false, false, true},
    {"EverythingHeld", {"shared", "onlyA", "onlyB", "onlyC"}, true, true, true},
};

class SpriteFramePurge : public SpriteFrameCacheTest, public testing::WithParamInterface<PurgeCase> {};

// A purge unmarks exactly the sheets that lost a frame; adding those again
// makes every sheet whole without touching the frames still shown.
TEST_P(SpriteFramePurge, UnmarksExactlyTheSheetsThatLostAFrame)
{
    const PurgeCase& c = GetParam();
    for (const std::string& sheet : {sheetA, sheetB, sheetC}) ASSERT_TRUE(add(sheet));
    std::vector<SpriteFrame*> kept;
    for (const std::string& name : c.held) kept.push_back(hold(name));

    purge();
    EXPECT_EQ(loaded(sheetA), c.aLoaded);
    EXPECT_EQ(loaded(sheetB), c.bLoaded);
    EXPECT_EQ(loaded(sheetC), c.cLoaded);

    for (const std::string& sheet : {sheetA, sheetB, sheetC}) {
        if (!loaded(sheet)) {
            ASSERT_TRUE(add(sheet));
        }
    }
    for (const std::string& sheet : {sheetA, sheetB, sheetC}) EXPECT_TRUE(loaded(sheet)) << sheet;
    for (const char* name : {"shared", "onlyA", "onlyB", "onlyC"}) EXPECT_NE(frame(name), nullptr) << name;
    for (std::size_t i = 0; i < c.held.size(); ++i) EXPECT_EQ(frame(c.held[i]), kept[i]) << c.held[i];
    EXPECT_EQ(cache->getSpriteFrameCount(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Held, SpriteFramePurge, testing::ValuesIn(PURGE_CASES),
                         [](const testing::TestParamInfo<PurgeCase>& param) { return std::string(param.param.name); });

// Removing the sheet that gave the shared frame leaves the other one short;
// removing the other keeps it whole.
TEST_F(SpriteFrameCacheTest, RemovingASheetUnmarksTheSheetsItLeftShort)
{
    ASSERT_TRUE(add(sheetA));
    ASSERT_TRUE(add(sheetB));
    cache->removeSpriteFramesFromFile(sheetA);
    EXPECT_FALSE(loaded(sheetA));
    EXPECT_TRUE(loaded(sheetB));
    EXPECT_NE(frame("shared"), nullptr);
    EXPECT_EQ(frame("onlyA"), nullptr);

    cache->removeSpriteFramesFromFile(sheetB);
    EXPECT_FALSE(loaded(sheetB));
    EXPECT_EQ(cache->getSpriteFrameCount(), 0u);

    ASSERT_TRUE(add(sheetA));
    ASSERT_TRUE(add(sheetB));
    cache->removeSpriteFramesFromFile(sheetB);
    EXPECT_FALSE(loaded(sheetA));
    ASSERT_TRUE(add(sheetA));
    EXPECT_TRUE(loaded(sheetA));
    EXPECT_NE(frame("shared"), nullptr);
}

// A frame taken out by name unmarks every sheet listing it; a frame put
// back under that name by hand makes them whole again.
TEST_F(SpriteFrameCacheTest, RemovingAFrameByNameUnmarksEverySheetListingIt)
{
    ASSERT_TRUE(add(sheetA));
    ASSERT_TRUE(add(sheetB));
    ASSERT_TRUE(add(sheetC));
    cache->removeSpriteFrameByName("shared");
    EXPECT_FALSE(loaded(sheetA));
    EXPECT_FALSE(loaded(sheetB));
    EXPECT_TRUE(loaded(sheetC));

    cache->addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 2, 2)), "shared");
    EXPECT_TRUE(loaded(sheetA));
    EXPECT_TRUE(loaded(sheetB));
}

} // namespace
