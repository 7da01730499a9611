/*
 * Checks reading and writing of property lists, both through FileUtils and directly through
 * PlistParser on text. The fixture collects the log lines of each test, because a failed read is
 * expected to return nothing useful and to log exactly one line naming its source, while a good
 * read logs none. Valid input is compared with expected Value trees, and written files are read
 * back and compared with the original. The base64 helpers and the nesting limit are tested on
 * generated input.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/PlistParser.h"
#include "engine/platform/FileUtils.h"

namespace {

namespace fs = std::filesystem;
using stage::PlistParser;
using stage::Value;
using stage::ValueMap;
using stage::ValueVector;

const std::string kFixtures = std::string(POCKO_FIXTURES) + "/plist";

class PlistTest : public testing::Test {
protected:
    void SetUp() override
    {
        stage::Log::setSink([this](stage::LogLevel, const std::string&, const std::string& line) {
            logLines.push_back(line);
        });
    }
    // The sink captures the fixture, which is destroyed after each test, so it must not stay
    // installed.
    void TearDown() override { stage::Log::setSink(nullptr); }

    std::vector<std::string> logLines;
};

TEST_F(PlistTest, ReadsEveryElementType)
{
    ValueMap map = stage::FileUtils::getInstance()->getValueMapFromFile(kFixtures + "/all_types.plist");
    ASSERT_FALSE(map.empty());
    EXPECT_TRUE(logLines.empty());

    const ValueMap& frame = map["frames"].asValueMap().at("hero_run_01.png").asValueMap();
    EXPECT_EQ(frame.at("frame").asString(), "{{2,4},{64,80}}");
    EXPECT_EQ(frame.at("rotated"), Value(false));
    EXPECT_EQ(frame.at("trimmed"), Value(true));

    // Comparing with a Value checks the type as well as the content, so an integer that came back
    // as a real would fail here. The asDouble and asInt lines check only the converted number.
    EXPECT_EQ(map["maxParticles"], Value(120));
    EXPECT_EQ(map["negative"], Value(-3));
    // Past the int range a number is kept whole rather than wrapped.
    EXPECT_EQ(map["huge"].asDouble(), 5000000000.0);
    EXPECT_EQ(map["duration"], Value(-1.5));
    EXPECT_EQ(map["angle"].asInt(), 90);
    EXPECT_EQ(map["emptyString"], Value(""));
    EXPECT_EQ(map["spaces"], Value("  "));
    EXPECT_EQ(map["escaped"], Value("a < b & c"));
    EXPECT_EQ(map["payload"], Value("Hello, world!"));
    EXPECT_EQ(map["created"], Value("2014-05-01T10:00:00Z"));

    const ValueVector& list = map["list"].asValueVector();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], Value(1));
    EXPECT_EQ(list[1], Value("two"));
    // Empty containers must keep their kind: an empty array is not the same as an empty dict.
    EXPECT_EQ(list[2], Value(ValueVector{}));
    EXPECT_EQ(list[3], Value(ValueMap{}));
}

TEST_F(PlistTest, MalformedFileGivesEmptyMapAndALineNamingIt)
{
    const std::string path = kFixtures + "/broken.plist";
    EXPECT_TRUE(stage::FileUtils::getInstance()->getValueMapFromFile(path).empty());
    // Asserted before indexing, as logLines[0] on an empty vector would be undefined. It also
    // fixes the number of lines at one per bad file.
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("broken.plist"), std::string::npos) << logLines[0];
}

TEST_F(PlistTest, StructuralFaultsAreRejected)
{
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not xml", "hello"},
        {"empty", ""},
        {"top is an array", "<plist><array><integer>1</integer></array></plist>"},
        {"key without value", "<plist><dict><key>a</key></dict></plist>"},
        {"two keys in a row", "<plist><dict><key>a</key><key>b</key><true/></dict></plist>"},
        {"value without key", "<plist><dict><string>x</string></dict></plist>"},
        {"unknown element", "<plist><dict><key>a</key><color>red</color></dict></plist>"},
        {"bad integer", "<plist><dict><key>a</key><integer>12abc</integer></dict></plist>"},
        {"bad real", "<plist><dict><key>a</key><real>one</real></dict></plist>"},
        {"bad base64", "<plist><dict><key>a</key><data>@@@@</data></dict></plist>"},
    };
    for (const auto& [what, text] : cases) {
        logLines.clear();
        // Starts with an entry so that the emptiness check below proves a failed read clears the
        // output, rather than leaving old content in it.
        ValueMap out{{"stale", Value(1)}};
        EXPECT_FALSE(PlistParser::readValueMap(text, "case.plist", out)) << what;
        EXPECT_TRUE(out.empty()) << what;
        ASSERT_EQ(logLines.size(), 1u) << what;
        EXPECT_NE(logLines[0].find("case.plist"), std::string::npos) << what;
    }
    // An empty dict is valid, and a bare dict without <plist> is accepted.
    ValueMap out;
    EXPECT_TRUE(PlistParser::readValueMap("<plist version=\"1.0\"><dict/></plist>", "empty.plist", out));
    EXPECT_TRUE(PlistParser::readValueMap("<dict><key>k</key><integer>3</integer></dict>", "bare.plist", out));
    EXPECT_EQ(out.at("k"), Value(3));
}

TEST_F(PlistTest, WrittenFileReadsBackEqual)
{
    // The process id keeps test processes that run at the same time out of each other's files.
    const fs::path dir = fs::path(testing::TempDir()) / ("plist-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const ValueMap original{
        {"name", Value("Pocko & friends <3>")},
        {"lives", Value(5)},
        {"speed", Value(2.25)},
        {"scale", Value(1.5f)},
        {"sound", Value(true)},
        {"music", Value(false)},
        {"levels", Value(ValueVector{Value(1), Value(ValueMap{{"stars", Value(3)}}), Value(ValueVector{})})},
        {"empty", Value(ValueMap{})},
    };
    auto* files = stage::FileUtils::getInstance();
    const std::string path = (dir / "out.plist").string();
    ASSERT_TRUE(files->writeValueMapToFile(original, path));
    ValueMap back = files->getValueMapFromFile(path);

    // Reals come back as doubles; everything else keeps its type.
    ValueMap expected = original;
    // The float 1.5f is written as a real and read as a double. As 1.5 is exact in both types,
    // only the type has to be adjusted in the expected map.
    expected["scale"] = Value(1.5);
    EXPECT_EQ(back, expected);

    const ValueVector list{Value("a"), Value(2), Value(ValueMap{{"k", Value(false)}})};
    ASSERT_TRUE(files->writeValueVectorToFile(list, path));
    EXPECT_EQ(files->getValueVectorFromFile(path), list);
    EXPECT_TRUE(logLines.empty());
    fs::remove_all(dir);
}

TEST(PlistBase64, RoundTripsEveryPaddingLength)
{
    // The explicit length is needed because the first byte is zero, which would otherwise end the
    // string at once. The 12 bytes include the literal's own terminator.
    const std::string bytes("\x00\xff\x10 binary\x7f", 12);
    // Lengths 0 to 12 pass through each remainder of division by three several times: 1 byte needs
    // two padding characters, 2 bytes need one, and 3 need none.
    for (size_t n = 0; n <= bytes.size(); ++n) {
        std::string piece = bytes.substr(0, n);
        std::string decoded;
        ASSERT_TRUE(PlistParser::decodeBase64(PlistParser::encodeBase64(piece), decoded)) << n;
        EXPECT_EQ(decoded, piece) << n;
    }
    EXPECT_EQ(PlistParser::encodeBase64("Hello, world!"), "SGVsbG8sIHdvcmxkIQ==");
}

} // namespace

namespace {

// Sprite sheets and particle files are property lists: one nested past any
// real file is refused in one line, however deep it goes.
TEST_F(PlistTest, NestingBeyondAnyRealFileIsRefusedInOneLine)
{
    const struct {
        const char* what;
        const char* open;
        const char* close;
    } kinds[] = {
        {"dicts", "<dict><key>k</key>", "</dict>"},
        {"arrays", "<array>", "</array>"},
    };
    for (const auto& kind : kinds) {
        // A depth of 300 shows that the limit lies below it. A million shows that refusal does not
        // depend on following the nesting to its end, where a parser recursing once per level
        // could exhaust the stack.
        for (std::size_t depth : {std::size_t(300), std::size_t(1000000)}) {
            std::string text = "<plist><dict><key>top</key>";
            text.reserve(depth * 24);
            for (std::size_t i = 0; i < depth; ++i) text += kind.open;
            text += "<true/>";
            // Every opening gets its closing, so the text is well-formed and depth is the only
            // reason to refuse it.
            for (std::size_t i = 0; i < depth; ++i) text += kind.close;
            text += "</dict></plist>";
            logLines.clear();
            ValueMap out;
            EXPECT_FALSE(PlistParser::readValueMap(text, "deep.plist", out)) << kind.what << " " << depth;
            // Unwinding must not log again at each level, so one line is required at both depths.
            ASSERT_EQ(logLines.size(), 1u) << kind.what << " " << depth;
            EXPECT_NE(logLines[0].find("deep.plist"), std::string::npos) << logLines[0];
            EXPECT_NE(logLines[0].find("nesting deeper"), std::string::npos) << logLines[0];
        }
    }
}

} // namespace
