// Sprite sheets whose frames lie outside their picture or are not numbers:
// those frames are skipped, and however many there are the sheet is reported
// in one line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/core/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace stage;

namespace {

namespace fs = std::filesystem;

// Gathers the log lines of Warn and above while a test runs, and gives it a folder named by
// process id, so that test processes running side by side do not share files.
class SpriteSheetHostile : public engine_test::HeadlessFrameTest {
protected:
    SpriteSheetHostile() : HeadlessFrameTest(32, 32, Color4B(0, 0, 0, 255)) {}
    void SetUp() override
    {
        HeadlessFrameTest::SetUp();
        dir = fs::path(testing::TempDir()) / ("sheet-hostile-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        Log::setSink([this](LogLevel level, const std::string&, const std::string& line) {
            if (level >= LogLevel::Warn) lines.push_back(line);
        });
    }
    void TearDown() override
    {
        // The sink captures this fixture, so it goes first, before the cleanup could log into it.
        Log::setSink(nullptr);
        // The cache is one shared instance; frames left in it would reach later tests.
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
        HeadlessFrameTest::TearDown();
    }

    fs::path dir;
    std::vector<std::string> lines;
};

// One plist entry. The rect reads {{x,y},{width,height}}; a rotated frame lies on its side, so in
// the picture its width and height swap.
std::string frame(const std::string& name, const std::string& rect, bool rotated = false)
{
    return "<key>" + name + "</key><dict><key>frame</key><string>" + rect +
           "</string><key>rotated</key><" + (rotated ? "true" : "false") +
           "/><key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{4,4}</string></dict>";
}

TEST_F(SpriteSheetHostile, FramesOutsideThePictureAreSkippedInOneLine)
{
    // Against the 16 x 16 picture: rotated_inside covers 4 x 8 pixels from x 8, so it ends at 12.
    // past_the_right ends at 12 + 8 = 20. rotated_past would fit unrotated, 14 + 2 = 16, but
    // turned it ends at 14 + 8 = 22. 1e39 is beyond the largest float.
    std::string frames = frame("inside", "{{0,0},{8,8}}") + frame("rotated_inside", "{{8,0},{8,4}}", true) +
                         frame("past_the_right", "{{12,0},{8,8}}") + frame("rotated_past", "{{14,0},{2,8}}", true) +
                         frame("negative", "{{-1,0},{2,2}}") + frame("endless", "{{0,0},{1e39,2}}");
    for (int i = 0; i < 5000; ++i) frames += frame("far" + std::to_string(i), "{{100000,0},{4,4}}");
    const std::string text = "<plist><dict><key>frames</key><dict>" + frames +
                             "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
                             "</dict></dict></plist>";
    const fs::path plist = dir / "hostile.plist";
    std::ofstream(plist) << text;

    std::vector<uint8_t> rgba(16 * 16 * 4, 255);
    Texture2D* texture = Texture2D::createWithRGBA(rgba.data(), 16, 16);
    ASSERT_NE(texture, nullptr);
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile(plist.string(), texture));
    EXPECT_EQ(cache->getSpriteFrameCount(), 2u);
    EXPECT_EQ(lines.size(), 1u) << (lines.empty() ? "" : lines.back());
    ASSERT_FALSE(lines.empty());
    // Four bad frames and 5000 far ones make 5004 skipped: one is spelled out, the other 5003 only
    // counted.
    EXPECT_NE(lines[0].find("and 5003 more"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("hostile.plist"), std::string::npos) << lines[0];
    lines.clear();
    EXPECT_NE(cache->getSpriteFrameByName("inside"), nullptr);
    EXPECT_NE(cache->getSpriteFrameByName("rotated_inside"), nullptr);
    EXPECT_TRUE(lines.empty());
}

} // namespace
