/*
 * Holds RandomGenerator and the global Random to fixed sequences, and checks how draws are mapped
 * onto ranges. An integer range leaves out its upper end, a float range includes both ends, and an
 * empty range returns its minimum without using up a draw. kPinned holds the expected sequences,
 * and later tests pick its rows by index. The statistical tests also run from fixed seeds, so a
 * given generator sees the same draws on each run and the tolerances do not make them flaky.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <set>
#include <vector>

#include "platform/core/Random.h"
#include "platform/core/RandomGenerator.h"

namespace engine {
namespace {

// Level layouts are built from these sequences: a change here changes every level of the game.
struct PinnedSequence {
    int seed;
    // Element i of both arrays comes from the same place in the sequence. For seed 0 the first
    // draw is about 0.5488, which gives 54 out of 100 here and -10 + 20 * 0.5488 = 0.976 in
    // floats.
    std::array<int, 8> ints;      // Range(0, 100)
    std::array<float, 8> floats;  // Range(-10.f, 10.f)
};

// Row order matters: index 1 is used elsewhere as seed 10000 and index 2 as seed 10042, so new
// rows belong at the end.
const PinnedSequence kPinned[] = {
    {0,
     {54, 59, 71, 84, 60, 85, 54, 84},
     {0.97627002f, 1.85689235f, 4.30378723f, 6.88531494f, 2.05526733f, 7.15891218f, 0.897663534f,
      6.94503498f}},
    {10000,
     {54, 36, 17, 10, 85, 60, 18, 72},
     {0.909403026f, -2.72930121f, -6.5626936f, -7.88744783f, 7.05863619f, 2.1609211f, -6.39553165f,
      4.58226061f}},
    {10042,
     {65, 58, 28, 47, 55, 65, 89, 57},
     {3.03461456f, 1.76694584f, -4.22083426f, -0.467432171f, 1.03066766f, 3.07747912f, 7.87465954f,
      1.56590998f}},
};

TEST(RandomGeneratorTest, SeedsGiveThePinnedSequences) {
    for (const PinnedSequence& p : kPinned) {
        SCOPED_TRACE(p.seed);
        RandomGenerator ints(p.seed);
        for (int expected : p.ints)
            EXPECT_EQ(ints.Range(0, 100), expected);
        // A second generator is needed because the first has already moved eight draws on.
        RandomGenerator floats(p.seed);
        // Compared exactly, not within a tolerance: nine significant digits are enough to identify
        // a float.
        for (float expected : p.floats)
            EXPECT_EQ(floats.Range(-10.0f, 10.0f), expected);
    }
}

TEST(RandomGeneratorTest, InitStateRestartsTheSequence) {
    RandomGenerator g(10000);
    // Two draws of different kinds move the generator off its start, so leftover state would show
    // after the reseed.
    g.Range(0, 100);
    g.value();
    g.InitState(10042);
    for (int expected : kPinned[2].ints)
        EXPECT_EQ(g.Range(0, 100), expected);
}

TEST(RandomTest, GlobalSequenceFollowsTheSameMappingAsAnIndependentGenerator) {
    Random::InitState(10042);
    RandomGenerator reference(10042);
    // Mixing the three kinds of draw shows up a call that consumes a different number of draws
    // than its counterpart, since what follows would be shifted.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Random::Range(-3, 7), reference.Range(-3, 7));
        EXPECT_EQ(Random::Range(0.5f, 2.5f), reference.Range(0.5f, 2.5f));
        EXPECT_EQ(Random::value(), reference.value());
    }
}

TEST(RandomGeneratorTest, IntegerRangesExcludeTheirUpperEndAndReachEveryValue) {
    struct Case {
        int min, max;
    };
    const Case cases[] = {
        {0, 1}, {0, 2}, {-5, 5}, {1, 4}, {-3, -1}, {INT_MAX - 3, INT_MAX}, {INT_MIN, INT_MIN + 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.min << ", " << c.max << ")");
        RandomGenerator g(7);
        std::set<int> seen;
        // The widest case has 10 values, so 500 draws practically cannot miss one.
        for (int i = 0; i < 500; ++i) {
            const int v = g.Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        // Widened before subtracting so that a very wide case added to the table would not
        // overflow int.
        EXPECT_EQ(static_cast<long long>(seen.size()), static_cast<long long>(c.max) - c.min);
    }
}

TEST(RandomGeneratorTest, FullIntRangeStaysInside) {
    RandomGenerator g(3);
    bool negative = false, positive = false;
    for (int i = 0; i < 200; ++i) {
        // The width, 2^32 - 1, does not fit in an int, so the mapping has to work in a wider or
        // unsigned type.
        const int v = g.Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(RandomGeneratorTest, EmptyRangesGiveTheirMinimumWithoutDrawing) {
    RandomGenerator g(10000);
    EXPECT_EQ(g.Range(5, 5), 5);
    EXPECT_EQ(g.Range(9, 3), 9);
    EXPECT_EQ(g.Range(2.5f, 2.5f), 2.5f);
    EXPECT_EQ(g.Range(4.0f, -1.0f), 4.0f);
    // Ordered comparisons with NaN are false, so a check like max <= min would let this case
    // through, while !(min < max) catches it.
    EXPECT_EQ(g.Range(1.0f, NAN), 1.0f);
    // Nothing was drawn, so the sequence is still at its start.
    EXPECT_EQ(g.Range(0, 100), kPinned[1].ints[0]);
}

// A modulo mapping of a 32-bit draw onto a span of 3 * 2^30 makes the lowest third of the span twice as
// likely as the rest; an unbiased mapping gives each third a third of the draws.
TEST(RandomGeneratorTest, LargeSpansHaveNoModuloBias) {
    RandomGenerator g(10042);
    constexpr int kDraws = 6000;
    // [INT_MIN, 2^30) spans 3 * 2^30 values; its lowest third ends at -2^30.
    constexpr int kThirdEnd = -(1 << 30);
    int lowThird = 0;
    for (int i = 0; i < kDraws; ++i) {
        if (g.Range(INT_MIN, 1 << 30) < kThirdEnd)
            ++lowThird;
    }
    // With 6000 draws the share has a standard deviation of about 0.006, so 0.03 is wide enough
    // for chance yet far from the 0.5 that a modulo mapping gives.
    EXPECT_NEAR(static_cast<double>(lowThird) / kDraws, 1.0 / 3.0, 0.03);
}

TEST(RandomGeneratorTest, FloatRangesIncludeBothEndsAndNothingBeyond) {
    struct Case {
        float min, max;
    };
    // Narrow ranges far from zero and neighbouring floats are where rounding in min + t * (max -
    // min) could step past an end.
    const Case cases[] = {{0.0f, 1.0f},
                          {-10.0f, 10.0f},
                          {0.1f, 0.7f},
                          {-1e-3f, 0.0f},
                          {1000.0f, 1000.5f},
                          {1.0f, std::nextafter(1.0f, 2.0f)},
                          {-3.0f, std::nextafter(-3.0f, 0.0f)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.min << ", " << c.max << "]");
        RandomGenerator g(11);
        for (int i = 0; i < 2000; ++i) {
            const float v = g.Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LE(v, c.max);
        }
    }
}

// Between two neighbouring floats only the ends exist, so both must come up often.
TEST(RandomGeneratorTest, TinyFloatRangesReachBothEnds) {
    const float lows[] = {0.0f, 1.0f, -3.0f, 123.25f};
    for (float low : lows) {
        SCOPED_TRACE(low);
        // Stepping toward 1e9 goes upward for negative values too: from -3 the neighbour lies
        // closer to zero.
        const float high = std::nextafter(low, 1e9f);
        RandomGenerator g(5);
        bool sawLow = false, sawHigh = false;
        for (int i = 0; i < 200 && !(sawLow && sawHigh); ++i) {
            const float v = g.Range(low, high);
            sawLow |= v == low;
            sawHigh |= v == high;
        }
        EXPECT_TRUE(sawLow);
        EXPECT_TRUE(sawHigh);
    }
}

TEST(RandomGeneratorTest, UnitRangeSpreadsEvenly) {
    RandomGenerator g(10000);
    constexpr int kDraws = 20000, kBuckets = 10;
    std::vector<int> buckets(kBuckets, 0);
    double sum = 0;
    for (int i = 0; i < kDraws; ++i) {
        const float v = g.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        sum += v;
        // A draw of exactly 1.0 would give index 10, one past the end, so it is counted in the
        // last bucket.
        ++buckets[std::min(kBuckets - 1, static_cast<int>(v * kBuckets))];
    }
    EXPECT_NEAR(sum / kDraws, 0.5, 0.01);
    for (int count : buckets)
        EXPECT_NEAR(count, kDraws / kBuckets, kDraws / kBuckets / 10);
}

}  // namespace
}  // namespace engine
