/*
 * Checks how a variant value converts between kinds, hands out its containers, compares, copies
 * and moves. A table of conversions runs through one parameterized test, with each row named after
 * the value's type and text. The remaining tests take the cases a table can't hold: NaN, container
 * access on the wrong kind, missing keys, deep equality and assigning a value one of its own
 * elements.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>

#include "engine/core/Value.h"

namespace {

using stage::Value;
using stage::ValueMap;
using stage::ValueVector;

// One table row: a value and what each accessor should return. There is no float column because
// asFloat is checked against asDouble narrowed to float.
struct Conversion {
    Value value;
    std::string asString;
    int asInt;
    double asDouble;
    bool asBool;
};

// GoogleTest uses this to print the row when a case fails.
std::ostream& operator<<(std::ostream& out, const Conversion& c)
{
    return out << "Value(\"" << c.value.asString() << "\", type " << static_cast<int>(c.value.getType()) << ")";
}

// "StringMinus2_75", "Double1ePlus20", "Null": the value's type and text.
std::string conversionName(const testing::TestParamInfo<Conversion>& tested)
{
    // Indexed by the numeric value of the type, so the order has to match the Type enum; a type
    // added in the middle would shift the names.
    static const char* const TYPE_NAMES[] = {"Null", "Bool", "Int", "Float", "Double", "String", "Vector", "Map"};
    const Value& value = tested.param.value;
    std::string name = TYPE_NAMES[static_cast<int>(value.getType())];
    if (value.getType() == Value::Type::NONE) return name;
    const std::string text = value.asString();
    // Empty strings, vectors and maps all have empty text, which gives StringEmpty, VectorEmpty
    // and MapEmpty.
    if (text.empty()) return name + "Empty";
    for (char c : text) {
        // GoogleTest accepts only letters, digits and underscores in these names, and they must be
        // unique within the suite. The cast is needed because isalnum is undefined for negative
        // char values.
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
        else if (c == '-') name += "Minus";
        else if (c == '+') name += "Plus";
        else name += '_';
    }
    return name;
}

class ValueConversion : public testing::TestWithParam<Conversion> {};

TEST_P(ValueConversion, GivesTheExpectedReadings)
{
    const Conversion& c = GetParam();
    EXPECT_EQ(c.value.asString(), c.asString);
    // Fractions are cut toward zero, so "-2.75" gives -2. Numbers outside the int range clamp:
    // "99999999999" gives the largest int and -1e20 the smallest.
    EXPECT_EQ(c.value.asInt(), c.asInt);
    // For 0.1f the expected double is the widened float, not 0.1, although the text is still
    // "0.1".
    EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble);
    EXPECT_FLOAT_EQ(c.value.asFloat(), static_cast<float>(c.asDouble));
    // The flag does not follow the integer reading: -0.5 reads as int 0 but is true. Text that is
    // neither a number nor a flag word, such as "banana", is false.
    EXPECT_EQ(c.value.asBool(), c.asBool);
}

// Map properties arrive as text; numbers and flags must read back as the
// map author meant them, and numbers must print without trailing junk.
INSTANTIATE_TEST_SUITE_P(
    ValueTable, ValueConversion,
    testing::Values(
        Conversion{Value("12"), "12", 12, 12.0, true},
        Conversion{Value("-7"), "-7", -7, -7.0, true},
        Conversion{Value(" 42 "), " 42 ", 42, 42.0, true},
        Conversion{Value("1.5"), "1.5", 1, 1.5, true},
        Conversion{Value("-2.75"), "-2.75", -2, -2.75, true},
        Conversion{Value("1e3"), "1e3", 1000, 1000.0, true},
        Conversion{Value("true"), "true", 1, 1.0, true},
        Conversion{Value("TRUE"), "TRUE", 1, 1.0, true},
        Conversion{Value("1"), "1", 1, 1.0, true},
        Conversion{Value("false"), "false", 0, 0.0, false},
        Conversion{Value("0"), "0", 0, 0.0, false},
        Conversion{Value("0.0"), "0.0", 0, 0.0, false},
        Conversion{Value(""), "", 0, 0.0, false},
        Conversion{Value("banana"), "banana", 0, 0.0, false},
        Conversion{Value("99999999999"), "99999999999", std::numeric_limits<int>::max(), 99999999999.0, true},
        Conversion{Value(12), "12", 12, 12.0, true},
        Conversion{Value(0), "0", 0, 0.0, false},
        Conversion{Value(1.5f), "1.5", 1, 1.5, true},
        Conversion{Value(0.1f), "0.1", 0, static_cast<double>(0.1f), true},
        Conversion{Value(1.5), "1.5", 1, 1.5, true},
        Conversion{Value(-0.5), "-0.5", 0, -0.5, true},
        Conversion{Value(3.0), "3", 3, 3.0, true},
        Conversion{Value(1e20), "1e+20", std::numeric_limits<int>::max(), 1e20, true},
        Conversion{Value(-1e20), "-1e+20", std::numeric_limits<int>::min(), -1e20, true},
        Conversion{Value(true), "true", 1, 1.0, true},
        Conversion{Value(false), "false", 0, 0.0, false},
        Conversion{Value(), "", 0, 0.0, false},
        Conversion{Value(ValueVector{Value(1)}), "", 0, 0.0, false},
        Conversion{Value(ValueMap{{"a", Value(1)}}), "", 0, 0.0, false}),
    conversionName);

TEST(Value, NanReadsAsZeroAndFalse)
{
    // Casting NaN to int is undefined in C++, and NaN compares unequal to 0, so a plain cast or a
    // != 0 test would not give these results.
    Value nan(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(nan.asInt(), 0);
    EXPECT_FALSE(nan.asBool());
}

TEST(Value, ContainerAccessOnOtherKindsGivesEmptyAndChangesNothing)
{
    const Value text("x");
    EXPECT_TRUE(text.asValueMap().empty());
    EXPECT_TRUE(text.asValueVector().empty());

    Value mutableText("x");
    // On a string the writable accessors return a scratch container, so this write compiles and
    // runs but must not alter the value.
    mutableText.asValueMap()["k"] = Value(1);
    mutableText.asValueVector().push_back(Value(2));
    EXPECT_EQ(mutableText.getType(), Value::Type::STRING);
    EXPECT_EQ(mutableText.asString(), "x");
    // What was written into the scratch container does not leak into the next caller.
    EXPECT_TRUE(mutableText.asValueMap().empty());
    EXPECT_TRUE(mutableText.asValueVector().empty());

    Value map(ValueMap{});
    // On a real map the same accessor returns the stored container, so the write stays.
    map.asValueMap()["k"] = Value(1);
    EXPECT_EQ(map.asValueMap().at("k").asInt(), 1);
}

TEST(Value, MissingKeyGivesNull)
{
    ValueMap map{{"HasSmoke", Value("true")}};
    EXPECT_TRUE(stage::valueForKey(map, "HasSmoke").asBool());
    const Value& missing = stage::valueForKey(map, "Seed");
    EXPECT_TRUE(missing.isNull());
    // Compares addresses: the shared Null itself is returned, not a temporary, so the reference
    // stays valid.
    EXPECT_EQ(&missing, &Value::Null);
    EXPECT_EQ(missing.asInt(), 0);
    EXPECT_EQ(missing.asString(), "");
}

TEST(Value, EqualityIsDeepAndTypeStrict)
{
    // Builds a fresh tree on each call, so equality has to come from comparing contents.
    auto build = [] {
        return Value(ValueMap{{"list", Value(ValueVector{Value(1), Value("two"), Value(ValueMap{{"x", Value(3.5)}})})},
                              {"flag", Value(true)}});
    };
    EXPECT_EQ(build(), build());
    Value changed = build();
    // Changes only the 3.5 three levels down, which is enough to make the whole trees unequal.
    changed.asValueMap()["list"].asValueVector()[2].asValueMap()["x"] = Value(3.25);
    EXPECT_NE(changed, build());
    // Both sides read as 1 through every accessor, yet differing types make them unequal.
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_NE(Value(1), Value("1"));
    EXPECT_EQ(Value(), Value::Null);
}

TEST(Value, CopiesAreIndependentAndSelfNestedAssignmentIsSafe)
{
    Value original(ValueVector{Value("a"), Value(ValueMap{{"k", Value(1)}})});
    Value copy = original;
    copy.asValueVector()[0] = Value("b");
    EXPECT_EQ(original.asValueVector()[0].asString(), "a");

    // Assigning a value its own element must copy before the old content goes.
    Value nested = original;
    // The right side lives inside the vector that the assignment replaces; freeing that vector
    // first would leave a dangling source.
    nested = nested.asValueVector()[1];
    EXPECT_TRUE(nested.isMap());
    EXPECT_EQ(nested.asValueMap().at("k").asInt(), 1);

    Value moved = std::move(copy);
    EXPECT_EQ(moved.asValueVector().size(), 2u);
    // A moved-from value is expected to be null, not merely unspecified.
    EXPECT_TRUE(copy.isNull());
}

} // namespace
