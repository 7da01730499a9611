/*
 * Checks that one seed fixes the engine's integer and unit draws together with libc's rand and
 * drand48, that integer draws reach both bounds and stay within them, and that unit draws lie in
 * [0, 1). Each test seeds before it draws, so its sequence does not depend on which tests ran
 * earlier.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/core/Random.h"

namespace {

struct Draws {
    std::vector<int> ints;
    std::vector<float> unit;
    std::vector<int> libc;
    std::vector<double> drand;
};

// The generators are called in a fixed interleaving, so the replay compares like with like even if
// some of them share state.
Draws drawAfterSeeding(uint32_t seed)
{
    stage::seedRandom(seed);
    Draws draws;
    for (int i = 0; i < 20; ++i) {
        draws.ints.push_back(stage::randomInt(3, 5));
        draws.unit.push_back(stage::random01());
        draws.libc.push_back(std::rand());
        draws.drand.push_back(::drand48());
    }
    return draws;
}

TEST(Random, OneSeedReplaysEveryGenerator)
{
    Draws first = drawAfterSeeding(1234);
    Draws again = drawAfterSeeding(1234);
    Draws other = drawAfterSeeding(99);
    EXPECT_EQ(first.ints, again.ints);
    EXPECT_EQ(first.unit, again.unit);
    EXPECT_EQ(first.libc, again.libc);
    EXPECT_EQ(first.drand, again.drand);
    EXPECT_NE(first.libc, other.libc);
    EXPECT_NE(first.drand, other.drand);
    EXPECT_NE(first.unit, other.unit);
}

TEST(Random, IntegersCoverBothEndsAndNothingElse)
{
    stage::seedRandom(7);
    // Bounds may be reversed, negative or equal: {5, 3} gives low 3, high 5 and three counters,
    // {6, 6} just one.
    const std::vector<std::pair<int, int>> ranges = {{3, 5}, {2, 4}, {5, 3}, {-2, 1}, {6, 6}};
    for (auto [a, b] : ranges) {
        int low = std::min(a, b);
        int high = std::max(a, b);
        std::vector<int> hits(static_cast<size_t>(high - low + 1), 0);
        for (int i = 0; i < 2000; ++i) {
            int v = stage::randomInt(a, b);
            ASSERT_GE(v, low);
            ASSERT_LE(v, high);
            ++hits[static_cast<size_t>(v - low)];
        }
        for (int count : hits) EXPECT_GT(count, 0) << a << ".." << b;
    }
    // The widest range must not overflow.
    int wide = stage::randomInt(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    (void)wide;
}

TEST(Random, UnitDrawsStayBelowOne)
{
    stage::seedRandom(3);
    float lowest = 1.0f;
    float highest = 0.0f;
    for (int i = 0; i < 10000; ++i) {
        float v = stage::random01();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    // A uniform generator would miss either outer hundredth with chance 0.99^10000, practically
    // zero.
    EXPECT_LT(lowest, 0.01f);
    EXPECT_GT(highest, 0.99f);
}

} // namespace
