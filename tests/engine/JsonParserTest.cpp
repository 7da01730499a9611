// JSON is parsed without recursion and documents nested deeper than any real
// file are refused, by every reader built on the shared parser.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/JsonParser.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/platform/RunReport.h"
#include "engine/skeleton/SkeletonData.h"

using namespace stage;

namespace {

// `depth` arrays (or objects) inside one another around a number.
std::string nested(std::size_t depth, bool objects)
{
    std::string text;
    // An object level takes six characters, five to open and one to close, and an array level only
    // two. Two object levels give 2 * 6 + 1 = 13 characters, the last one being the number.
    text.reserve(depth * 6 + 1);
    for (std::size_t i = 0; i < depth; ++i) text += objects ? "{\"a\":" : "[";
    text += "1";
    for (std::size_t i = 0; i < depth; ++i) text += objects ? "}" : "]";
    return text;
}

// The name also becomes part of the generated test name, so it must be unique and made of letters,
// digits or underscores.
struct NestingCase {
    const char* name;
    std::size_t depth;
    bool objects;
    bool accepted;
};

// Failures name the case, not its bytes.
void PrintTo(const NestingCase& c, std::ostream* out)
{
    *out << c.name;
}

class JsonNesting : public ::testing::TestWithParam<NestingCase> {};

TEST_P(JsonNesting, DeepDocumentsAreRefusedWithoutExhaustingTheStack)
{
    const NestingCase& c = GetParam();
    rapidjson::Document document;
    // Starts as an object so that the null check after a refusal shows that parse cleared the
    // document, not that it was never filled.
    document.SetObject();
    std::string error;
    EXPECT_EQ(JsonParser::parse(nested(c.depth, c.objects), document, error), c.accepted) << error;
    if (c.accepted) {
        EXPECT_TRUE(error.empty()) << error;
        EXPECT_TRUE(c.objects ? document.IsObject() : document.IsArray());
    } else {
        EXPECT_TRUE(document.IsNull());
        // The text spells out the limit, so a change to MAX_DEPTH has to be made here as well.
        EXPECT_NE(error.find("nested deeper than 64 levels"), std::string::npos) << error;
    }
}

// The pairs around MAX_DEPTH pin the exact boundary: the limit itself is accepted and one level
// more is refused. The million-level cases are there to bring down a parser that uses a stack
// frame for each level.
INSTANTIATE_TEST_SUITE_P(Depths, JsonNesting,
                         ::testing::Values(NestingCase{"ArraysAtTheLimit", JsonParser::MAX_DEPTH, false, true},
                                           NestingCase{"ObjectsAtTheLimit", JsonParser::MAX_DEPTH, true, true},
                                           NestingCase{"ArraysOneTooDeep", JsonParser::MAX_DEPTH + 1, false, false},
                                           NestingCase{"ArraysAMillionDeep", 1000000, false, false},
                                           NestingCase{"ObjectsAMillionDeep", 1000000, true, false}),
                         [](const ::testing::TestParamInfo<NestingCase>& param) { return param.param.name; });

TEST(JsonParser, MalformedTextIsRefusedWithTheReasonAndOffset)
{
    // The second string must occur somewhere in the message. Offsets count from zero: in `{"a" 1}`
    // the digit at 5 stands where a colon was expected, while "[1, 2" is five characters long, so
    // its 5 is the end of the text.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[1, 2", "offset 5"},
        {"", "empty"},
        {"{\"a\" 1}", "offset 5"},
        // An unclosed document ends in a plain syntax error, not a depth refusal.
        {std::string(10, '['), "offset 10"},
    };
    for (const auto& [text, part] : cases) {
        rapidjson::Document document;
        std::string error;
        EXPECT_FALSE(JsonParser::parse(text, document, error)) << text;
        EXPECT_TRUE(document.IsNull()) << text;
        EXPECT_NE(error.find(part), std::string::npos) << text << ": " << error;
    }
    // A sound document is read whole.
    rapidjson::Document document;
    std::string error;
    EXPECT_TRUE(JsonParser::parse(std::string("{\"k\": [1, 2, {\"x\": null}]}"), document, error)) << error;
    EXPECT_EQ(document["k"].Size(), 3u);
}

class JsonReaders : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Keeps only warnings and worse, so that tests can count lines without informational
        // output getting in the way. The sink captures this fixture, so TearDown has to remove it
        // before the fixture is destroyed.
        Log::setSink([this](LogLevel level, const std::string&, const std::string& line) {
            if (level >= LogLevel::Warn) lines.push_back(line);
        });
    }
    void TearDown() override
    {
        Log::setSink(nullptr);
        // Sections are registered globally and would otherwise turn up in the report of a later
        // test.
        RunReport::clear();
        AutoreleasePool::getInstance()->clear();
    }
    std::vector<std::string> lines;
};

TEST_F(JsonReaders, SkeletonNestedAMillionDeepIsRefusedInOneLine)
{
    // The outer object is sound, so the refusal has to come from the depth of the value inside it.
    const std::string json = "{\"bones\": " + nested(1000000, false) + "}";
    EXPECT_EQ(SkeletonData::createWithJson(json, nullptr, 1.f, "deep.json"), nullptr);
    // Exactly one line: a refused file must not set off further warnings, and that line has to
    // name the file as well as the reason.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("deep.json"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("nested deeper"), std::string::npos) << lines[0];
}

TEST_F(JsonReaders, StateSectionNestedAMillionDeepIsWrittenAsNull)
{
    RunReport::setSection("deep", [] { return nested(1000000, true); });
    RunReport::setSection("fine", [] { return std::string("{\"n\": 3}"); });
    rapidjson::Document state;
    std::string error;
    // The report as a whole must still parse. A section that is refused turns into null instead of
    // spoiling the document or the sections beside it.
    ASSERT_TRUE(JsonParser::parse(RunReport::makeStateJson(1, "Scene"), state, error)) << error;
    EXPECT_TRUE(state["deep"].IsNull());
    EXPECT_EQ(state["fine"]["n"].GetInt(), 3);
    // Only the refused section is reported; the sound one adds no line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("'deep'"), std::string::npos) << lines[0];
}

} // namespace
